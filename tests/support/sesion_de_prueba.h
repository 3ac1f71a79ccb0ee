#pragma once
// A session state set by hand for tests of screens: no controller, no keychain, no restore. The
// container's authControllerProvider then follows authStateHolderProvider, which the test sets.
//
//     state::Container c;
//     testkit::sesionDePrueba(c, testkit::usuarioDePrueba());
//     c.set(authStateHolderProvider, AuthState::data(std::nullopt)); // signed out

#include "providers/auth_providers.h"

#include <optional>

namespace testkit {

// Call before anything in `contenedor` reads the session.
void sesionDePrueba(state::Container &contenedor, std::optional<UserModel> usuario);

// "Ana Pérez" (id "7") of "Residencia Demo", with these permissions and roles.
UserModel usuarioDePrueba(QStringList permisos = {}, QStringList roles = {});

} // namespace testkit
