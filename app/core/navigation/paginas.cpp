#include "core/navigation/paginas.h"

#include <QString>

namespace {

Paginas &instaladas()
{
    static Paginas paginas;
    return paginas;
}

} // namespace

void setPaginas(Paginas paginas)
{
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
