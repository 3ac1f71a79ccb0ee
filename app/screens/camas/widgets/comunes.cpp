/*
 * Answers permission questions from a fresh read of the current container's auth state; with no
 * container or no value in that state there is no user, so the answer is no.
 */
#include "screens/camas/widgets/comunes.h"

#include "core/state/state.h"
#include "providers/auth_providers.h"

namespace operaciones {

std::optional<UserModel> usuarioActual()
{
    state::Container *c = state::Container::current();
    if (!c)
        return std::nullopt;
    const AuthState s = c->read(authControllerProvider);
    return s.hasValue() ? s.value() : std::nullopt;
}

bool puede(const QString &permiso)
{
    const std::optional<UserModel> u = usuarioActual();
    return u && u->hasPermission(permiso);
}

} // namespace operaciones
