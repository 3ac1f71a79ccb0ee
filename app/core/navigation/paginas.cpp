/*
 * Holds one process-wide table of callbacks and forwards each call to it, with a fallback for an
 * empty entry.
 */
#include "core/navigation/paginas.h"

#include <QString>

namespace {

Paginas &instaladas()
{
    // Built on first use with its functions empty, so calls made before setPaginas get the
    // fallbacks.
    static Paginas paginas;
    return paginas;
}

} // namespace

void setPaginas(Paginas paginas)
{
    // Replaces the whole table; entries left empty lose their earlier function.
    instaladas() = std::move(paginas);
}

QWidget *nuevaPagina(const QString &nombre)
{
    return instaladas().crear ? instaladas().crear(nombre) : nullptr;
}

QWidget *nuevaBarraSuperior()
{
    return instaladas().barraSuperior ? instaladas().barraSuperior() : nullptr;
}

state::Watch seguirAcceso(QObject *dueno, state::Container &contenedor, Paginas::AlCambiarAcceso alCambiar)
{
    if (instaladas().seguirAcceso)
        return instaladas().seguirAcceso(dueno, contenedor, std::move(alCambiar));
    // Runs before the caller has the returned watch.
    alCambiar(std::nullopt);
    return {};
}

state::Subscription guardarSesion(QWidget *pagina, state::Container &contenedor)
{
    return instaladas().guardarSesion ? instaladas().guardarSesion(pagina, contenedor) : state::Subscription();
}
