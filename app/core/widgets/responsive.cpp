#include "core/widgets/responsive.h"

#include <QWidget>

bool esEscritorio(const QWidget *widget)
{
    if (!widget)
        return false;
    return widget->window()->width() >= kAnchoEscritorio;
}

bool esAncho(const QWidget *widget)
{
    if (!widget)
        return false;
    return widget->window()->width() > kAnchoSecciones;
}
