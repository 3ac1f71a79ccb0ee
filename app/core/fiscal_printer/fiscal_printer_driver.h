#pragma once
// A fiscal printer or fiscal cash register (a device approved by ARCA) that prints the fiscal ticket
// of a sale. No real driver exists yet: every device gets the one that is not implemented.

#include "core/errors.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

// The connection settings of the business's device, built by the point of sale for each print.
struct FiscalPrinterConfig
{
    QString marca; // the device key
    QString puerto; // "COM3", "/dev/ttyUSB0", ...
    std::optional<qint64> baudRate;
};

// The device has no driver yet; its text is the whole message shown to the user.
class FiscalPrinterNoImplementadoException : public AppError
{
public:
    explicit FiscalPrinterNoImplementadoException(const QString &label);
    const QString &label() const { return label_; }
    // The text shown to the user.
    QString toString() const { return message(); }

private:
    QString label_;
};

class FiscalPrinterDriver
{
public:
    virtual ~FiscalPrinterDriver() = default;
    // Prints the fiscal ticket of the sale identified by `ventaId`, or throws.
    virtual QCoro::Task<> imprimirTicket(QString ventaId, FiscalPrinterConfig config) = 0;
};
