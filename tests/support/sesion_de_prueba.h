#pragma once
// A session state set by hand for tests of screens: no controller, no keychain, no restore. The
// container's authControllerProvider then follows authStateHolderProvider, which the test sets;
// cambiarSesion() also sets the session identity, as the controller does, when the test means
// another user or business to drop what the previous one read.
//
//     state::Container c;
//     testkit::sesionDePrueba(c, testkit::usuarioDePrueba());
//     testkit::cambiarSesion(c, AuthState::data(std::nullopt)); // signed out

#include "providers/auth_providers.h"

#include <optional>

namespace testkit {

// Call before anything in `contenedor` reads the session.
void sesionDePrueba(state::Container &contenedor, std::optional<UserModel> usuario);

// Sets the session state and, in the same batch, the session identity of its user.
void cambiarSesion(state::Container &contenedor, AuthState estado);

// "Ana Pérez" (id "7") of "Residencia Demo", with these permissions and roles.
UserModel usuarioDePrueba(QStringList permisos = {}, QStringList roles = {});

} // namespace testkit
