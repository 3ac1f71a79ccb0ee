#pragma once
// The fiscal devices a business can record, with the labels the profile shows, and the lookup from
// a device key to its driver.

#include "core/fiscal_printer/fiscal_printer_driver.h"

#include <QList>
#include <QString>

#include <memory>
#include <optional>

struct MarcaImpresoraFiscal
{
    QString key; // what the business stores ("impresora_fiscal_marca")
    QString label;
};

// The 16 devices, in the order the profile offers them.
const QList<MarcaImpresoraFiscal> &marcasImpresoraFiscal();

// The label of a device key; none when the key is not in the list.
std::optional<QString> etiquetaImpresoraFiscal(const QString &key);

// The driver of a device key. Today every key gets the driver that is not implemented, named with the
// key's label (or the key itself when it is not in the list).
std::unique_ptr<FiscalPrinterDriver> driverParaMarca(const QString &key);
