#include "screens/articulos/permisos.h"

#include "providers/auth_providers.h"

bool puedeModificarArticulos(state::Container *contenedor)
{
    if (!contenedor)
        return false;
    const AuthState s = contenedor->read(authControllerProvider);
    return s.hasValue() && s.value() && s.value()->hasPermission(QStringLiteral("modificar_articulos"));
}
