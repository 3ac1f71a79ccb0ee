#include "core/widgets/responsive.h"

#include <QApplication>

#include <QWidget>

namespace {

QSize tamanoDeVentana(const QWidget *widget)
{
    if (!widget)
        return {};
    const QWidget *ventana = widget->window();
    if (ventana->isVisible() || ventana->testAttribute(Qt::WA_WState_ExplicitShowHide))
        return ventana->size();
    // A page still being built, not yet in a window: it is laid out for the program's window it is
    // about to join (the widest one shown), so that it does not build its views for one width and
    // take them apart again when it is first shown.
    const QWidget *mayor = nullptr;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (w != ventana && w->isVisible() && !(w->windowType() == Qt::Popup || w->windowType() == Qt::ToolTip)
            && (!mayor || w->width() > mayor->width()))
            mayor = w;
    }
    return mayor && mayor->width() > 0 ? mayor->size() : ventana->size();
}

} // namespace

int anchoDeVentana(const QWidget *widget)
{
    return tamanoDeVentana(widget).width();
}

int altoDeVentana(const QWidget *widget)
{
    return tamanoDeVentana(widget).height();
}
