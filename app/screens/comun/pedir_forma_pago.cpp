/*
 * Carries a document's conversion into a sale from the question to the navigation.
 * convertirEnVenta gives the page's action three steps: ask for the payment method, send it
 * through the caller's enviar, and put the sale's detail in place of the page. An empty answer
 * from the first step stands for both a cancelled dialog and a refused method. The pages' buttons
 * are built here too, but connecting them is left to the caller.
 */
#include "screens/comun/pedir_forma_pago.h"

#include "core/navigation/app_navigator.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/snack_bar.h"
#include "screens/comun/forma_pago_selector.h"
#include "screens/pantallas.h"

#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

QCoro::Task<std::optional<QString>> pedirFormaPagoDeConversion(QWidget *pagina)
{
    auto *d = new MarcoDialogo(QStringLiteral("Convertir en venta"), pagina);
    d->setObjectName(QStringLiteral("dialogoConvertir"));
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setMinimumWidth(420);
    // Shared by the selector's callback and this coroutine, so the choice can still be read after
    // the dialog has closed and whatever has become of the selector.
    auto elegida = std::make_shared<QString>(QStringLiteral("efectivo"));
    // The callback needs the selector that is being constructed with it, so it captures this
    // holder, which is filled once the constructor returns. The inner QPointer does not own the
    // widget, so the selector's callback does not keep the selector alive.
    auto selector = std::make_shared<QPointer<FormaPagoSelector>>();
    *selector = new FormaPagoSelector(
            *elegida,
            [elegida, selector](const QString &valor) {
                *elegida = valor;
                if (*selector)
                    (*selector)->setSeleccionado(valor);
            },
            {QStringLiteral("efectivo"), QStringLiteral("tarjeta"), QStringLiteral("transferencia"),
             QStringLiteral("mercado_pago"), QStringLiteral("cuenta_corriente")},
            true);
    (*selector)->setObjectName(QStringLiteral("formaPago"));
    d->cuerpo()->addWidget(*selector);
    d->acciones({{QStringLiteral("Cancelar"), MarcoDialogo::Cancelar, "cancelar"},
                 {QStringLiteral("Confirmar"), MarcoDialogo::Primaria, "confirmar"}});
    // The dialog deletes itself on close and can also be destroyed with its page during the wait.
    // A null guard is treated as a cancel, whatever the result code.
    QPointer<MarcoDialogo> guardia(d);
    const int r = co_await abrirDialogo(d, d->primaria());
    if (!guardia || r != QDialog::Accepted)
        co_return std::nullopt;
    co_return *elegida;
}

void convertirEnVenta(AccionGuardar *accion, QWidget *pagina, bool conCliente, const QString &sinCliente,
                      std::function<QCoro::Task<std::optional<QString>>(QString)> enviar)
{
    // The page can be destroyed while the dialog or the request is pending, so the steps hold a
    // guarded pointer to it.
    QPointer<QWidget> self(pagina);
    accion->preguntarYEjecutar<QString>(
            [self, conCliente, sinCliente]() -> QCoro::Task<std::optional<QString>> {
                QCoro::Task<std::optional<QString>> dialogo = pedirFormaPagoDeConversion(self);
                const std::optional<QString> forma = co_await std::move(dialogo);
                // Only the current account needs a customer: "efectivo" with conCliente false goes
                // through. conCliente is the value from when the conversion started, not read
                // again after the dialog.
                if (self && forma && *forma == QLatin1String("cuenta_corriente") && !conCliente) {
                    SnackBar::showMessage(self, sinCliente);
                    co_return std::nullopt;
                }
                co_return forma;
            },
            [enviar = std::move(enviar)](QString forma) -> QCoro::Task<QVariant> {
                QCoro::Task<std::optional<QString>> envio = enviar(forma);
                const std::optional<QString> venta = co_await std::move(envio);
                // A reply without an id becomes a null QVariant, which the last step tests to
                // leave the page where it is.
                co_return venta ? QVariant(*venta) : QVariant();
            },
            [self](const QVariant &venta) {
                // The sale takes this page's place, so going back lands on the list; without the
                // sale's id the document, read again, shows what became of it.
                if (venta.isNull())
                    return;
                if (AppNavigator *nav = AppNavigator::of(self))
                    nav->replace(self, crearDetalleVenta(venta.toString())); // this page, wherever it stands
            });
}

BotonesConversion botonesConversion(const QString &nombreConvertir, const QString &nombreAnular)
{
    // Neither button has a parent or a click handler yet; the caller lays them out and connects
    // them.
    BotonesConversion b {new QPushButton(QStringLiteral("Convertir en venta")),
                         new QPushButton(QStringLiteral("Anular"))};
    b.convertir->setObjectName(nombreConvertir);
    b.convertir->setProperty("class", QStringLiteral("primary"));
    b.convertir->setMinimumHeight(48);
    b.anular->setObjectName(nombreAnular);
    b.anular->setProperty("class", QStringLiteral("outlined"));
    AppTheme::darRol(b.anular, QString(), QStringLiteral("error"));
    b.anular->setMinimumHeight(48);
    return b;
}
