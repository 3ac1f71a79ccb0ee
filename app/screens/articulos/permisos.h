#pragma once
// Whether the signed-in user of `contenedor` may change articles ("modificar_articulos"); false
// while nobody is signed in.

namespace state {
class Container;
}

bool puedeModificarArticulos(state::Container *contenedor);
