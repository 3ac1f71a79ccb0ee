/*
 * Works out bar geometry and labels from a list of monthly totals and paints them. columnas()
 * derives everything from the stored months, the reference date and the widget's present size, and
 * both the painting and the accessible description read its result. No geometry is cached, so a
 * resize takes effect at the next paint. The painting computes the column width again with the
 * same formula, so the two must change together.
 */
#include "screens/ventas/widgets/grafico_mensual.h"

#include "core/theme/app_colors.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace {

// Height of one band of labels. There is one band above the bars and one below, so the layout and
// both size hints count it twice.
constexpr qreal kAltoTexto = 18;
constexpr qreal kEntreBarras = 0.18; // of a column's width, on each side together

QFont fuenteGrafico(const QWidget *w, bool negrita)
{
    QFont f = w->font();
    f.setPixelSize(11);
    f.setBold(negrita);
    return f;
}

} // namespace

GraficoMensual::GraficoMensual(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("graficoMensual"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void GraficoMensual::setMeses(const QList<EstadisticaMensualModel> &meses, QDate hoy)
{
    meses_ = meses;
    hoy_ = hoy;
    QStringList partes;
    // Only the texts are used here, and they do not depend on the widget's size, so this also
    // works before the first layout. A month of zero is announced as "$0" although nothing is
    // painted above its bar.
    for (const Columna &c : columnas())
        partes << c.mes + QLatin1Char(' ') + (c.monto.isEmpty() ? QStringLiteral("$0") : c.monto);
    setAccessibleDescription(partes.join(QStringLiteral(", ")));
    update();
}

qreal GraficoMensual::altoBarra(qint64 total, qint64 maximo)
{
    // Without a positive maximum the smallest fraction applies, which also avoids a division by
    // zero. With a maximum of 200, a total of 50 gives 0.25 and 27.5 px; with a maximum of 1000, a
    // total of 1 is raised to 0.02, which is 2.2 px, and then to 3 px.
    const qreal fraccion = maximo > 0 ? std::clamp(qreal(total) / qreal(maximo), kMinimaFraccion, 1.0) : kMinimaFraccion;
    return std::max(kMinimoAlto, fraccion * kAltoBarras);
}

QString GraficoMensual::montoEntero(qint64 centavos)
{
    if (centavos == 0)
        return QString();
    // Halves round away from zero: 123450 centavos give "$1235". An amount under half a peso, such
    // as 40 centavos, gives "$0", while an exact zero has already returned empty text.
    return QStringLiteral("$") + QString::number(std::llround(double(centavos) / 100.0));
}

QString GraficoMensual::abreviatura(qint64 mes)
{
    static const QStringList nombres {QStringLiteral("Ene"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                                      QStringLiteral("Abr"), QStringLiteral("May"), QStringLiteral("Jun"),
                                      QStringLiteral("Jul"), QStringLiteral("Ago"), QStringLiteral("Sep"),
                                      QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dic")};
    // The range is tested first because at() needs a valid position.
    return mes >= 1 && mes <= 12 ? nombres.at(int(mes - 1)) : QString();
}

QList<GraficoMensual::Columna> GraficoMensual::columnas() const
{
    QList<Columna> out;
    if (meses_.isEmpty())
        return out;
    qint64 maximo = 0;
    for (const EstadisticaMensualModel &m : meses_)
        maximo = std::max(maximo, m.total);
    const qreal ancho = qreal(width()) / qreal(meses_.size());
    // Value labels, the bar area, the baseline and the month labels, centred in the height.
    const qreal alto = kAltoTexto + kAltoBarras + 4 + kAltoTexto;
    // At a height of 200 the content takes 150, so 25 is left above it and the baseline falls at
    // 25 + 18 + 110 = 153. In a lower widget the offset stays at 0, so the bottom is cut and not
    // the top.
    const qreal base = std::max<qreal>(0, (height() - alto) / 2) + kAltoTexto + kAltoBarras;
    for (int i = 0; i < meses_.size(); ++i) {
        const EstadisticaMensualModel &m = meses_.at(i);
        const qreal h = altoBarra(m.total, maximo);
        // For a width of 300 and six months a column is 50 wide, the margin 4.5 on each side and
        // the bar 41.
        const qreal margen = ancho * kEntreBarras / 2;
        Columna c;
        c.barra = QRectF(i * ancho + margen, base - h, ancho - 2 * margen, h);
        c.monto = montoEntero(m.total);
        c.mes = abreviatura(m.mes);
        // An invalid date marks no column as current.
        c.actual = hoy_.isValid() && m.anio == hoy_.year() && m.mes == hoy_.month();
        out.append(c);
    }
    return out;
}

QSize GraficoMensual::sizeHint() const
{
    return QSize(320, int(2 * kAltoTexto + kAltoBarras + 24));
}

QSize GraficoMensual::minimumSizeHint() const
{
    // This is 150, the same sum as `alto` in columnas(), so nothing is cut at the minimum height.
    // Change both together.
    return QSize(120, int(2 * kAltoTexto + kAltoBarras + 4));
}

void GraficoMensual::paintEvent(QPaintEvent *)
{
    const QList<Columna> cols = columnas();
    if (cols.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor teal = QColor::fromRgba(AppColors::teal);
    QColor tenue = teal;
    tenue.setAlphaF(0.4);
    const QColor gris = QColor::fromRgba(AppColors::muted);
    const qreal ancho = qreal(width()) / qreal(cols.size());
    // Each bar ends on the common baseline, so the first one is enough to find it.
    const qreal base = cols.first().barra.bottom();
    for (int i = 0; i < cols.size(); ++i) {
        const Columna &c = cols.at(i);
        // Rounded top corners, square bottom.
        const qreal radio = std::min<qreal>(6, std::min(c.barra.width(), c.barra.height()) / 2);
        QPainterPath camino;
        // The rounded rectangle and the lower half added next overlap. Under the default odd-even
        // rule that overlap would be a hole.
        camino.setFillRule(Qt::WindingFill);
        camino.addRoundedRect(c.barra, radio, radio);
        camino.addRect(c.barra.adjusted(0, c.barra.height() / 2, 0, 0));
        p.fillPath(camino.simplified(), c.actual ? teal : tenue);

        const QRectF columna(i * ancho, 0, ancho, height());
        // Set before fontMetrics() is read below, so that the amount is shortened by the width of
        // the font it is drawn in, bold or not.
        p.setFont(fuenteGrafico(this, c.actual));
        p.setPen(gris);
        const QRectF arriba(columna.x() + 2, c.barra.top() - kAltoTexto, ancho - 4, kAltoTexto);
        p.drawText(arriba, Qt::AlignHCenter | Qt::AlignBottom,
                   p.fontMetrics().elidedText(c.monto, Qt::ElideRight, int(arriba.width())));
        p.setPen(c.actual ? teal : gris);
        const QRectF abajo(columna.x(), base + 4, ancho, kAltoTexto);
        p.drawText(abajo, Qt::AlignHCenter | Qt::AlignTop, c.mes);
    }
    p.setPen(QPen(QColor::fromRgba(AppColors::border), 1));
    p.drawLine(QPointF(0, base + 1), QPointF(width(), base + 1));
}
