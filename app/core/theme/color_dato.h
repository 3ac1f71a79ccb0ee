#pragma once
// A colour that is data, not theme, on a widget: a shift's colour as the service keeps it, a kind
// of care's own colour. The one way a screen colours a widget itself (screens write no style
// sheets); a text in the colour is darkened as little as needed to be read (AppTheme::legible).

#include <QColor>

class QWidget;

enum class UsoColorDato {
    texto, // the widget's text
    casillaMarcada, // a check box's box while checked
    fondoSuave, // a soft ground of it (stronger under the pointer), its text and focus border in it
};

// `suelo` is the ground a text in the colour is read on (white when not given); the soft ground is
// the colour laid over the page, and its text is made legible on that tint.
void darColorDato(QWidget *widget, const QColor &color, UsoColorDato uso, const QColor &suelo = {});
