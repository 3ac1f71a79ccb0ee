/*
 * Answers permission questions from the session held in a state container; both checks end in the
 * same test, which is false when no user is found.
 */
#include "screens/comun/permisos.h"

#include "core/state/state.h"
#include "providers/auth_providers.h"

namespace operaciones {

std::optional<UserModel> usuarioActual(state::Container *contenedor)
{
    state::Container *c = contenedor ? contenedor : state::Container::current();
    if (!c)
        return std::nullopt;
    const AuthState s = c->read(authControllerProvider);
    // A session state that holds no value is treated like nobody signed in.
    return s.hasValue() ? s.value() : std::nullopt;
}

bool puede(const QString &permiso, state::Container *contenedor)
{
    return puede(usuarioActual(contenedor), permiso);
}

bool puede(const std::optional<UserModel> &usuario, const QString &permiso)
{
    return usuario && usuario->hasPermission(permiso);
}

} // namespace operaciones
