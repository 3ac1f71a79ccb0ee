/*
 * Awaits a request and turns its refusal into a message on the page.
 */
#include "screens/comun/enviar_o_avisar.h"

#include "core/errors.h"
#include "core/navigation/app_navigator.h"
#include "core/network/validation_errors.h"
#include "core/widgets/snack_bar.h"

QCoro::Task<bool> enviarOAvisar(QPointer<QWidget> pagina, QCoro::Task<> pedido, QString prefijo)
{
    try {
        co_await std::move(pedido);
        co_return true;
    } catch (const RequestError &e) {
        if (pagina && AppNavigator::muestra(pagina))
            SnackBar::showMessage(pagina, prefijo + ValidationErrors::fromRequestError(e).message());
    }
    co_return false;
}
