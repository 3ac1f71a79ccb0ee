/*
 * Renders the SVG icons to pixmaps and builds on them: iconoPixmap() draws and caches one tinted
 * icon, iconoEnCirculo() sets it on a disc, and ponerLupa() makes it a field's leading action.
 * Sizes come in logical pixels and are multiplied by the screen's ratio for the bitmap.
 */
#include "core/widgets/iconos.h"

#include "core/logging.h"
#include "core/theme/app_colors.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <cmath>

QPixmap iconoPixmap(const QString &nombre, const QColor &color, int lado, qreal escala)
{
    // Everything that affects the bitmap must be in the key, or one colour or size would be served
    // for another.
    const QString clave = QStringLiteral("icono:%1:%2:%3:%4")
                                  .arg(nombre, color.name(QColor::HexArgb))
                                  .arg(lado)
                                  .arg(escala);
    QPixmap pixmap;
    if (QPixmapCache::find(clave, &pixmap))
        return pixmap;

    // Rounded up so that a fractional ratio doesn't lose an edge: 15 at 1.5 gives 22.5, hence 23
    // pixels.
    const int fisico = qMax(1, int(std::ceil(lado * escala)));
    pixmap = QPixmap(fisico, fisico);
    pixmap.fill(Qt::transparent);
    QSvgRenderer svg(QStringLiteral(":/assets/icons/%1.svg").arg(nombre));
    if (svg.isValid()) {
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        svg.render(&p, QRectF(0, 0, fisico, fisico));
        // The drawing is black: keep its shape and take the colour.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pixmap.rect(), color);
    } else {
        qCWarning(lcUi) << "Icono desconocido:" << nombre;
    }
    // Set after painting, because the drawing above uses physical pixels; a ratio set earlier
    // would make the painter scale them again.
    pixmap.setDevicePixelRatio(escala);
    QPixmapCache::insert(clave, pixmap);
    return pixmap;
}

QPixmap iconoEnCirculo(const QString &nombre, const QColor &fondo, int lado, int ladoIcono, qreal escala)
{
    const int fisico = qMax(1, int(std::ceil(lado * escala)));
    QPixmap pixmap(fisico, fisico);
    pixmap.fill(Qt::transparent);
    // Here the ratio comes before the painter, so the disc and the icon are placed in logical
    // pixels. With lado 40 and ladoIcono 24, the icon starts at 8, 8.
    pixmap.setDevicePixelRatio(escala);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawEllipse(QRectF(0, 0, lado, lado));
    const qreal borde = (lado - ladoIcono) / 2.0;
    p.drawPixmap(QPointF(borde, borde),
                 iconoPixmap(nombre, QColor::fromRgba(AppColors::white), ladoIcono, escala));
    return pixmap;
}

QAction *ponerLupa(QLineEdit *campo, int lado)
{
    auto *lupa = new QAction(QIcon(iconoPixmap(QStringLiteral("search"), QColor::fromRgba(AppColors::muted), lado,
                                               campo->devicePixelRatioF())),
                             QStringLiteral("Buscar"), campo);
    lupa->setObjectName(QStringLiteral("lupa"));
    QObject::connect(lupa, &QAction::triggered, campo, [campo]() { campo->setFocus(Qt::OtherFocusReason); });
    campo->addAction(lupa, QLineEdit::LeadingPosition);
    // A name already given is kept; the placeholder only fills an empty one.
    if (campo->accessibleName().isEmpty() && !campo->placeholderText().isEmpty())
        campo->setAccessibleName(campo->placeholderText());
    return lupa;
}
