/*
 * Answers no for a null container before the shared permission check runs.
 */
#include "screens/articulos/permisos.h"

#include "screens/comun/permisos.h"

bool puedeModificarArticulos(state::Container *contenedor)
{
    return contenedor && operaciones::puede(QStringLiteral("modificar_articulos"), contenedor);
}
