#pragma once
// The signed-in user and its permissions, as every screen asks for them: one place that reads the
// session of the state container.

#include "models/user_model.h"

#include <QString>

#include <optional>

namespace state {
class Container;
}

namespace operaciones {

// The user of the session of `contenedor` (the current container when none is given); none when
// nobody is signed in or there is no container.
std::optional<UserModel> usuarioActual(state::Container *contenedor = nullptr);
// The signed-in user has the permission; false without a user.
bool puede(const QString &permiso, state::Container *contenedor = nullptr);
// `usuario` has the permission; false without a user.
bool puede(const std::optional<UserModel> &usuario, const QString &permiso);

} // namespace operaciones
