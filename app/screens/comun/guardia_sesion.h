#pragma once
// The shell's side of the session: sign out from the top bar, and what the kit's frame follows
// (core/navigation/paginas.h) read from the auth provider: the signed-in user's access to the
// sections, and the page that leaves for the login screen once nobody is signed in.

#include "core/navigation/paginas.h"
#include "core/state/state.h"

#include <functional>

class QWidget;

// The top bar's sign-out: AuthController::logout of `contenedor`, not awaited, no question asked.
std::function<void()> accionCerrarSesion(state::Container &contenedor);

// Paginas::seguirAcceso: the access of the session's user, at once and on every change.
[[nodiscard]] state::Watch seguirAccesoDelUsuario(QObject *dueno, state::Container &contenedor,
                                                  Paginas::AlCambiarAcceso alCambiar);

// Paginas::guardarSesion: while the subscription lives, when the session state turns to no user and
// is not loading, the login screen becomes the only page of the navigator that shows `pagina`. A
// loading state, or one that still holds a user, changes nothing.
[[nodiscard]] state::Subscription guardarPaginaDeSesion(QWidget *pagina, state::Container &contenedor);
