/*
 * Draws an icon button from a symbol name, a colour and a side length. The constructor, setColor()
 * and a change of the enabled state all end in pintar(), which renders the pixmap again from the
 * stored values.
 */
#include "core/widgets/boton_icono.h"

#include "core/widgets/iconos.h"

#include <QEvent>

BotonIcono::BotonIcono(const QString &icono, const QColor &color, const QString &ayuda, int lado,
                       QWidget *parent)
    : QToolButton(parent), icono_(icono), color_(color), lado_(lado)
{
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setToolTip(ayuda);
    setAccessibleName(ayuda);
    setIconSize(QSize(lado, lado));
    setFixedSize(lado + 18, lado + 18);
    // Flat and round, with a hover shade and a focus ring: the theme's "icon" button.
    setProperty("class", QStringLiteral("icon"));
    pintar();
}

void BotonIcono::setColor(const QColor &color)
{
    color_ = color;
    pintar();
}

void BotonIcono::changeEvent(QEvent *event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        pintar();
}

void BotonIcono::pintar()
{
    QColor color = color_;
    // A disabled button gets 40% of the colour's own opacity, so 1.0 becomes 0.4 and 0.5 becomes
    // 0.2; color_ is left as it was, and enabling restores it.
    if (!isEnabled())
        color.setAlphaF(color.alphaF() * 0.4);
    setIcon(QIcon(iconoPixmap(icono_, color, lado_, devicePixelRatioF())));
}
