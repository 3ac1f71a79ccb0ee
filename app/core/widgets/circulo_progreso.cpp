/*
 * Draws a three-quarter arc that turns once a second: the animation's value is the arc's angle,
 * each change asks for a repaint, and showing or hiding the widget starts or stops it.
 */
#include "core/widgets/circulo_progreso.h"

#include <QPainter>
#include <QVariantAnimation>

CirculoProgreso::CirculoProgreso(int lado, const QColor &color, QWidget *parent)
    : QWidget(parent), color_(color), giro_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("circuloProgreso"));
    setFixedSize(lado, lado);
    giro_->setStartValue(0);
    giro_->setEndValue(360);
    giro_->setDuration(1000);
    giro_->setLoopCount(-1);
    connect(giro_, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
}

void CirculoProgreso::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // A side of 32 gives a stroke of about 2.67; below 24 it stays at 2.
    const qreal trazo = qMax(2.0, width() / 12.0);
    QPen pen(color_, trazo);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    const QRectF zona = QRectF(rect()).adjusted(trazo, trazo, -trazo, -trazo);
    // drawArc counts sixteenths of a degree anticlockwise, so the minus sign makes the turn
    // clockwise: 90 gives -1440.
    const int inicio = -giro_->currentValue().toInt() * 16;
    p.drawArc(zona, inicio, 270 * 16);
}

void CirculoProgreso::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    giro_->start();
}

void CirculoProgreso::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    giro_->stop();
}
