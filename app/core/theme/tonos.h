#pragma once
// The tones of the theme's roles ("exito", "aviso", "error", "marca", "atencion", "info",
// "turquesa"; roles.qss) as colours, for what is painted rather than styled: a tile of a grid, a
// badge drawn by a delegate. A screen names the tone; the colours come from here.

#include <QColor>
#include <QString>

struct ColoresTono
{
    // The tone itself: an icon, a mark, the border under the pointer.
    QColor color;
    // The soft ground of an element in the tone.
    QColor fondo;
    // Its border at rest.
    QColor borde;
    // A bold text on that ground, dark enough to be read there.
    QColor texto;
};

// The colours of `tono`; an empty or unknown tone is the neutral grey.
ColoresTono coloresTono(const QString &tono);
