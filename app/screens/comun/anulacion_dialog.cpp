/*
 * Asks why a record is being voided and runs the void with that reason. A page creates its action
 * once with accionDeAnular() and passes it to anular(), which chains the question and the sending
 * on it. The dialog itself is a CampoDialog with fixed texts.
 */
#include "screens/comun/anulacion_dialog.h"

#include "core/widgets/dialogos.h"

#include <QPointer>

AnulacionDialog::AnulacionDialog(const QString &titulo, QWidget *parent)
    : CampoDialog({.titulo = titulo,
                   .ayuda = QString(),
                   .accion = QStringLiteral("Anular"),
                   .nombreCampo = "campoMotivo",
                   .nombreAccion = "anular",
                   .anchoMinimo = 400,
                   .etiqueta = QStringLiteral("Motivo")},
                  parent)
{
    setObjectName(QStringLiteral("dialogoAnulacion"));
}

// Not a coroutine: the dialog is built during the call, so `titulo` need not outlive it.
QCoro::Task<std::optional<QString>> AnulacionDialog::pedir(QWidget *parent, const QString &titulo)
{
    return esperar(new AnulacionDialog(titulo, dialogos::ventana(parent)));
}

AccionGuardar *AnulacionDialog::accionDeAnular(QWidget *pagina, AccionGuardar::Ocupado ocupado,
                                               QList<QWidget *> controles, std::function<void()> releer)
{
    auto *a = new AccionGuardar(pagina, std::move(ocupado), std::move(controles));
    // A lost reply gets its own handling because the void may have gone through, and a blind retry
    // would repeat it.
    a->fallo(QStringLiteral("No se pudo anular: "))
            .sinRespuesta(std::move(releer),
                          QStringLiteral("No hubo respuesta: no sabemos si se anuló. Revisalo antes de reintentar."));
    return a;
}

void AnulacionDialog::anular(AccionGuardar *accion, const QString &titulo,
                             std::function<QCoro::Task<>(QString)> enviar)
{
    // The page is recovered as the action's parent, so the action must have a widget as parent.
    QPointer<QWidget> pagina(qobject_cast<QWidget *>(accion->parent()));
    accion->preguntarYEjecutar<QString>(
            [pagina, titulo]() -> QCoro::Task<std::optional<QString>> {
                QCoro::Task<std::optional<QString>> dialogo = pedir(pagina, titulo);
                std::optional<QString> motivo = co_await std::move(dialogo);
                // An empty reason is turned into the same answer as a cancel. pedir() has trimmed
                // it, so "   " ends here too.
                if (!motivo || motivo->isEmpty())
                    co_return std::nullopt;
                co_return motivo;
            },
            [enviar = std::move(enviar)](QString motivo) -> QCoro::Task<QVariant> {
                QCoro::Task<> envio = enviar(motivo);
                co_await std::move(envio);
                co_return QVariant();
            });
}
