#include "core/widgets/responsive.h"

#include <QWidget>

int anchoDeVentana(const QWidget *widget)
{
    return widget ? widget->window()->width() : 0;
}
