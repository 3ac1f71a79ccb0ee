#pragma once
// What the home and the section frames do with the session: sign out from the top bar, and leave
// for the login screen once nobody is signed in.

#include "core/state/state.h"

#include <functional>

class QWidget;

// The top bar's sign-out: AuthController::logout of `contenedor`, not awaited, no question asked.
std::function<void()> accionCerrarSesion(state::Container &contenedor);

// While the subscription lives: when the session state turns to no user and is not loading, the
// login screen becomes the only page of the navigator that shows `pagina`. A loading state, or one
// that still holds a user, changes nothing.
[[nodiscard]] state::Subscription guardarSesion(QWidget *pagina, state::Container &contenedor);
