/*
 * Presents one sale in two forms that share the same texts: a standalone row widget and a card
 * description for a list model. The title and subtitle are static functions of the sale, so both
 * forms read the same, and a voided sale switches both the icon and its colour. The widget keeps
 * nothing of the sale after construction, only the action to run when it is tapped.
 */
#include "screens/comun/venta_historial_item.h"

#include "core/theme/app_colors.h"
#include "core/widgets/iconos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace {

// "$2.50": cents as pesos with two decimals and a point, no thousands separator.
QString pesosConDecimales(qint64 centavos)
{
    // The sign is taken off first because C++ division and remainder keep it: -250 % 100 is -50,
    // which would put a second minus after the point.
    const qint64 absoluto = centavos < 0 ? -centavos : centavos;
    // The remainder is padded to two digits, so 205 gives "$2.05" and -250 gives "$-2.50".
    return QStringLiteral("$") + (centavos < 0 ? QStringLiteral("-") : QString())
            + QStringLiteral("%1.%2").arg(absoluto / 100).arg(absoluto % 100, 2, 10, QLatin1Char('0'));
}

} // namespace

QString VentaHistorialItem::titulo(const VentaModel &v)
{
    // A sale without a number keeps the "#" with nothing after it: "Venta # · $2.50".
    return QStringLiteral("Venta #") + (v.numero ? QString::number(*v.numero) : QString()) + QStringLiteral(" · ")
            + pesosConDecimales(v.total);
}

QString VentaHistorialItem::subtitulo(const VentaModel &v)
{
    // The date keeps its place even when absent, as an empty first part, so the joined text then
    // starts with the separator.
    QStringList partes {v.createdAt ? v.createdAt->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString(),
                        etiquetaFormaPago(v.formaPago)};
    if (v.cobradaConPoint)
        partes.append(QStringLiteral("Cobrada con Mercado Pago"));
    if (v.estaAnulada())
        partes.append(QStringLiteral("Anulada"));
    return partes.join(QStringLiteral(" · "));
}

DatosTarjeta VentaHistorialItem::tarjeta(const VentaModel &v)
{
    const bool anulada = v.estaAnulada();
    return DatosTarjeta {.titulo = titulo(v),
                         .subtitulo = subtitulo(v),
                         .icono = anulada ? QStringLiteral("block") : QStringLiteral("long_receipt"),
                         .tinte = QColor::fromRgba(anulada ? AppColors::error : AppColors::success),
                         .chevron = true};
}

VentaHistorialItem::VentaHistorialItem(const VentaModel &venta, std::function<void()> alTocar, QWidget *parent)
    : QWidget(parent), alTocar_(std::move(alTocar))
{
    setCursor(Qt::PointingHandCursor);
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(16, 8, 16, 8);
    fila->setSpacing(16);
    auto *icono = new QLabel(this);
    icono->setObjectName(QStringLiteral("ventaIcono"));
    const bool anulada = venta.estaAnulada();
    // The pixmap does not carry the name it was drawn from, so the name is kept as a property.
    icono->setProperty("icono", anulada ? QStringLiteral("block") : QStringLiteral("long_receipt"));
    icono->setPixmap(iconoPixmap(anulada ? QStringLiteral("block") : QStringLiteral("long_receipt"),
                                 QColor::fromRgba(anulada ? AppColors::error : AppColors::success), 24,
                                 devicePixelRatioF()));
    fila->addWidget(icono);
    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    auto *t = new QLabel(titulo(venta), this);
    t->setObjectName(QStringLiteral("ventaTitulo"));
    textos->addWidget(t);
    auto *s = new QLabel(subtitulo(venta), this);
    s->setObjectName(QStringLiteral("ventaSubtitulo"));
    s->setProperty("secondary", true);
    textos->addWidget(s);
    fila->addLayout(textos, 1);
}

void VentaHistorialItem::mouseReleaseEvent(QMouseEvent *event)
{
    // A press that is dragged off the row and released outside does nothing, and an empty action
    // is skipped.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && alTocar_)
        alTocar_();
    QWidget::mouseReleaseEvent(event);
}
