#include "core/widgets/desplazable.h"

#include "core/widgets/seguir_contenido.h"

QScrollArea *nuevoDesplazable(QWidget *contenido, QWidget *parent)
{
    // No frame and no ground of its own; the thin rounded scroll bar is the theme's.
    auto *area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Not a stop of Tab's: the area shows nothing of its own to focus, and it follows the control
    // inside it that has the keyboard.
    area->setFocusPolicy(Qt::NoFocus);
    area->setWidget(contenido);
    area->viewport()->setAutoFillBackground(false);
    contenido->setAutoFillBackground(false);
    seguirAltoDelContenido(area);
    return area;
}
