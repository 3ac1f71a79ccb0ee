#pragma once
// What the residence operation screens (beds, menus, medication, handover) share beyond the kit's
// pieces (core/widgets/piezas.h): the signed-in user and its permissions.

#include "core/widgets/piezas.h"
#include "models/user_model.h"

#include <QString>

#include <optional>

namespace operaciones {

// The user of the current container's session; none when nobody is signed in.
std::optional<UserModel> usuarioActual();
// The user has the permission (an administrator has every one); false without a user.
bool puede(const QString &permiso);

} // namespace operaciones
