#include "core/widgets/responsive.h"

#include <QApplication>

#include <algorithm>

#include <QWidget>

int anchoDeVentana(const QWidget *widget)
{
    if (!widget)
        return 0;
    const QWidget *ventana = widget->window();
    if (ventana->isVisible() || ventana->testAttribute(Qt::WA_WState_ExplicitShowHide))
        return ventana->width();
    // A page still being built, not yet in a window: it is laid out for the program's window it is
    // about to join (the widest one shown), so that it does not build its views for one width and
    // take them apart again when it is first shown.
    int ancho = 0;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (w != ventana && w->isVisible() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip))
            ancho = std::max(ancho, w->width());
    }
    return ancho > 0 ? ancho : ventana->width();
}
