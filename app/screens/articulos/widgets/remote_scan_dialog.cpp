/*
 * Runs the scan dialog from opening to result. pedir() creates it and waits; the constructor
 * starts the pairing through iniciar(), codigoEscaneado() stores the first code and accepts, and
 * pedir() then reads the stored code and schedules the deletion.
 */
#include "screens/articulos/widgets/remote_scan_dialog.h"

#include "core/state/state.h"
#include "core/widgets/dialogo.h"

#include <stdexcept>

RemoteScanDialog::RemoteScanDialog(state::Container &container, QWidget *parent)
    : QrEmparejamientoDialog(
              Textos {QStringLiteral("Escanear con el celular"),
                      QStringLiteral("Celular ya emparejado — escaneá el código de barras."),
                      QStringLiteral("Después escaneá el código de barras del producto — se completa solo. "
                                     "Queda emparejado para todo el día."),
                      QStringLiteral("No pudimos iniciar el escaneo: "), QStringLiteral("Cancelar"), true},
              container, parent)
{
    setObjectName(QStringLiteral("remoteScanDialog"));
    iniciar();
}

void RemoteScanDialog::codigoEscaneado(const QString &codigo)
{
    if (codigo_)
        return; // only the first code counts
    codigo_ = codigo;
    accept();
}

QCoro::Task<std::optional<QString>> RemoteScanDialog::pedir(QWidget *parent, state::Container *container)
{
    if (!container)
        container = state::Container::current();
    if (!container)
        throw std::logic_error("no hay contenedor de estado");
    // The dialog can be destroyed during the wait, for example along with its parent window; the
    // QPointer then reads null and the answer is no code.
    QPointer<RemoteScanDialog> dialogo = new RemoteScanDialog(*container, parent ? parent->window() : nullptr);
    co_await abrirDialogo(dialogo);
    if (!dialogo)
        co_return std::nullopt;
    // Copied out before deleteLater(); a dialog closed without acceptance gives no code.
    const std::optional<QString> codigo = dialogo->result() == QDialog::Accepted ? dialogo->codigo_ : std::nullopt;
    dialogo->deleteLater();
    co_return codigo;
}
