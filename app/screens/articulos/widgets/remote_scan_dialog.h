#pragma once
// Takes one barcode from a paired phone: the first code that arrives closes the dialog and is its
// result; "Cancelar" closes it without one.

#include "screens/comun/qr_emparejamiento_dialog.h"

#include <QCoro/QCoroTask>

#include <optional>

class RemoteScanDialog : public QrEmparejamientoDialog
{
    Q_OBJECT
public:
    RemoteScanDialog(state::Container &container, QWidget *parent = nullptr);

    // Shows the dialog window-modal over `parent`'s window and gives the scanned code, or none.
    static QCoro::Task<std::optional<QString>> pedir(QWidget *parent, state::Container *container = nullptr);

    std::optional<QString> codigo() const { return codigo_; }

protected:
    void codigoEscaneado(const QString &codigo) override;

private:
    std::optional<QString> codigo_;
};
