/*
 * Reduces a user to the permissions and administrator flag that the section queries take; the
 * overloads for an optional user go through that one conversion, and no user stays nullopt
 * throughout.
 */
#include "models/acceso_secciones.h"

AccesoSecciones accesoSecciones(const UserModel &user)
{
    return {.permisos = user.permissions, .administrador = user.hasRole(UserModel::kAdminRole)};
}

std::optional<AccesoSecciones> accesoSecciones(const std::optional<UserModel> &user)
{
    if (!user)
        return std::nullopt;
    return accesoSecciones(*user);
}

QList<AppSectionEntry> buildAppSections(const std::optional<UserModel> &user)
{
    return buildAppSections(accesoSecciones(user));
}

bool seccionPermitida(AppSection section, const std::optional<UserModel> &user)
{
    return seccionPermitida(section, accesoSecciones(user));
}
