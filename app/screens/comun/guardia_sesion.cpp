/*
 * Connects the shell to the session through the container's auth provider: one function signs out,
 * one reports section access and one sends guarded pages to the login screen.
 */
#include "screens/comun/guardia_sesion.h"

#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "models/acceso_secciones.h"
#include "providers/auth_providers.h"

#include <QPointer>

std::function<void()> accionCerrarSesion(state::Container &contenedor)
{
    // The action may be kept longer than the container, in which case it does nothing.
    return [c = QPointer<state::Container>(&contenedor)]() {
        if (!c)
            return;
        auto controlador = c->read(authControllerNotifierProvider);
        launch(nullptr, [controlador]() { return controlador->logout(); });
    };
}

state::Watch seguirAccesoDelUsuario(QObject *dueno, state::Container &contenedor, Paginas::AlCambiarAcceso alCambiar)
{
    return state::watch(dueno, contenedor, authControllerProvider,
                        [alCambiar = std::move(alCambiar)](const AuthState &s) {
                            // A state without a value is treated as having no user.
                            alCambiar(accesoSecciones(s.valueOr(std::nullopt)));
                        });
}

state::Subscription guardarPaginaDeSesion(QWidget *pagina, state::Container &contenedor)
{
    QPointer<QWidget> guardada(pagina);
    return contenedor.listen(authControllerProvider, [guardada](const AuthState &estado) {
        if (!guardada || estado.isLoading() || estado.valueOr(std::nullopt))
            return;
        AppNavigator *navegador = AppNavigator::of(guardada);
        // Every guarded page hears the change; the first one still in the stack acts for all.
        if (!navegador || !navegador->pages().contains(guardada.data()))
            return;
        // This takes the other guarded pages out of the stack, so their listeners stop at the
        // check above and the login screen is not pushed twice.
        navegador->pushAndRemoveUntil(nuevaPagina(QStringLiteral("LoginScreen")));
    });
}
