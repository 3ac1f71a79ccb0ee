/*
 * Draws a model row as a tile of fixed size and answers its tooltip. In a view, paint settles the
 * rectangle and the focus state and passes the row's data to pintar, which is static and works
 * without a model or a view.
 */
#include "core/widgets/baldosa.h"

#include "core/theme/app_theme.h"
#include "core/theme/tonos.h"
#include "core/widgets/iconos.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>

namespace {

constexpr int kRadioBaldosa = 12;
constexpr int kIconoBaldosa = 22;

DatosTarjeta datosBaldosa(const QModelIndex &index)
{
    // A row without DatosTarjeta still gets a tile: its display text becomes the bold line and the
    // other fields keep their defaults.
    const QVariant v = index.data(roles::RolTarjeta);
    if (v.canConvert<DatosTarjeta>())
        return v.value<DatosTarjeta>();
    return DatosTarjeta {.titulo = index.data(Qt::DisplayRole).toString()};
}

} // namespace

DelegadoBaldosa::DelegadoBaldosa(QSize tamano, Ayuda ayuda, QObject *parent)
    : QStyledItemDelegate(parent), tamano_(tamano), ayuda_(std::move(ayuda))
{ }

bool DelegadoBaldosa::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                                const QModelIndex &index)
{
    if (event->type() != QEvent::ToolTip || !view)
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    const QString texto = ayuda(index);
    if (texto.isEmpty()) {
        // Removes a tooltip still showing from a tile the pointer was on before.
        QToolTip::hideText();
        return false;
    }
    // With the tile's rectangle given, Qt hides the tooltip once the pointer leaves it.
    QToolTip::showText(event->globalPos(), texto, view->viewport(), option.rect);
    return true;
}

QSize DelegadoBaldosa::sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const
{
    return tamano_;
}

void DelegadoBaldosa::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyle::State estado = option.state;
    const auto *vista = qobject_cast<const QAbstractItemView *>(option.widget);
    // The ring is drawn only while the view itself has the keyboard focus.
    if (vista && !vista->hasFocus())
        estado &= ~QStyle::State_HasFocus;
    // The tile keeps its own size at the top left of the cell it is given.
    const QRect rect(option.rect.topLeft(), tamano_.boundedTo(option.rect.size()));
    pintar(painter, rect, datosBaldosa(index), estado, option.widget);
}

void DelegadoBaldosa::pintar(QPainter *p, const QRect &rect, const DatosTarjeta &t, QStyle::State estado,
                             const QWidget *widget)
{
    // The tint is turned back into its tone's name to get that tone's whole set of colours; an
    // invalid tint gives an empty name, the neutral set.
    const ColoresTono colores = coloresTono(t.tinte.isValid() ? AppTheme::nombreTono(t.tinte) : QString());
    const bool encima = estado & QStyle::State_MouseOver;
    const bool foco = estado & QStyle::State_HasFocus;
    const qreal escala = widget ? widget->devicePixelRatioF() : 1.0;

    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // Half a pixel inwards puts the 1 px pen on pixel centres, which keeps the straight edges
    // sharp.
    const QRectF caja = QRectF(rect).adjusted(0.5, 0.5, -0.5, -0.5);
    p->setPen(QPen(encima ? colores.color : colores.borde, 1));
    p->setBrush(colores.fondo);
    p->drawRoundedRect(caja, kRadioBaldosa, kRadioBaldosa);
    if (foco)
        AppTheme::drawFocusRing(*p, widget, QRectF(rect).adjusted(1, 1, -1, -1), kRadioBaldosa - 1);

    // On a tile of 104 by 76 the texts are 96 wide and the icon starts 41 from the left. Icon,
    // small line and bold line take y 8 to 30, 32 to 48 and 50 to 68; these offsets do not scale,
    // so a tile needs at least 68 px of height.
    const int ancho = rect.width() - 8;
    if (!t.icono.isEmpty()) {
        const QRect icono(rect.x() + (rect.width() - kIconoBaldosa) / 2, rect.y() + 8, kIconoBaldosa, kIconoBaldosa);
        p->drawPixmap(icono, iconoPixmap(t.icono, colores.color, kIconoBaldosa, escala));
    }
    QFont fuente = QApplication::font();
    fuente.setPixelSize(11);
    fuente.setBold(false);
    p->setFont(fuente);
    p->setPen(coloresTono(QString()).texto);
    const QRect nombre(rect.x() + 4, rect.y() + 32, ancho, 16);
    p->drawText(nombre, Qt::AlignCenter | Qt::TextSingleLine,
                QFontMetrics(fuente).elidedText(t.subtitulo, Qt::ElideRight, ancho));
    // Size and weight are set before the title is measured: bold text is wider, and the ellipsis
    // must be worked out with the font that is drawn.
    fuente.setPixelSize(12);
    fuente.setBold(true);
    p->setFont(fuente);
    p->setPen(colores.texto);
    const QRect linea(rect.x() + 4, rect.y() + 50, ancho, 18);
    p->drawText(linea, Qt::AlignCenter | Qt::TextSingleLine,
                QFontMetrics(fuente).elidedText(t.titulo, Qt::ElideRight, ancho));
    p->restore();
}
