#pragma once
// The application's line icons: one-colour SVG drawings under :/assets/icons/<nombre>.svg (24 x 24),
// painted in any colour at any size.

#include <QColor>
#include <QPixmap>
#include <QString>

// The icon `nombre` in `color` (its alpha included), `lado` logical pixels square, for a screen of
// pixel ratio `escala`. An unknown name gives a transparent pixmap.
QPixmap iconoPixmap(const QString &nombre, const QColor &color, int lado, qreal escala = 1.0);

// The icon `nombre` in white on a disc of `fondo`, `lado` square, the icon `ladoIcono` at its centre.
QPixmap iconoEnCirculo(const QString &nombre, const QColor &fondo, int lado, int ladoIcono,
                       qreal escala = 1.0);

class QAction;
class QLineEdit;

// The magnifier at the start of a search field, `lado` square: a button named "Buscar" for a screen
// reader (the icon alone says nothing) that puts the keyboard in the field. A field with no name of
// its own is named by its hint.
QAction *ponerLupa(QLineEdit *campo, int lado = 20);
