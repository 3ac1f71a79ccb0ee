/*
 * Paints an arc whose angle and length derive from one frame counter, step_. A Ticker advances the
 * counter every 33 ms and asks for a repaint; showEvent starts it and hideEvent stops it, so a
 * hidden spinner costs no frames and resumes from the step where it stopped.
 */
#include "core/widgets/spinner.h"

#include "core/clock.h"
#include "core/theme/app_colors.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

using namespace std::chrono_literals;

constexpr auto kFrame = 33ms;
// One turn of the whole indicator, and one grow-and-shrink cycle of the arc, in frames.
constexpr int kTurnFrames = 48;
constexpr int kCycleFrames = 40;

} // namespace

Spinner::Spinner(const QColor &color, int side, qreal stroke, QWidget *parent)
    : QWidget(parent), color_(color), side_(side), stroke_(stroke)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    ticker_ = new Ticker(
            kFrame,
            [this]() {
                ++step_;
                update();
            },
            this);
}

bool Spinner::isSpinning() const
{
    return ticker_->isActive();
}

QSize Spinner::sizeHint() const
{
    return {side_, side_};
}

void Spinner::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    ticker_->start();
}

void Spinner::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    ticker_->stop();
}

void Spinner::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(color_, stroke_);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);

    // The pen is centred on the arc, so half its width would fall outside the widget; the extra
    // half pixel leaves room for antialiasing.
    const qreal inset = stroke_ / 2 + 0.5;
    const QRectF area = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    // The arc's length swings between 20 and 270 degrees while the whole turns.
    const qreal phase = (step_ % kCycleFrames) / qreal(kCycleFrames);
    // At phase 0 the cosine is 1 and the span 20; at phase 0.5 it is -1 and the span 270.
    const qreal span = 20 + 250 * (0.5 - 0.5 * std::cos(phase * 2 * M_PI));
    const qreal start = 90 - 360.0 * (step_ % kTurnFrames) / kTurnFrames - phase * 180;
    // drawArc counts sixteenths of a degree, anticlockwise from three o'clock, hence the factor 16
    // and the negative span for a clockwise arc.
    p.drawArc(area, qRound(start * 16), qRound(-span * 16));
}

QWidget *cargandoCentrado(int margen, QWidget *parent)
{
    auto *caja = new QWidget(parent);
    caja->setObjectName(QStringLiteral("cargandoCentrado"));
    auto *layout = new QVBoxLayout(caja);
    layout->setContentsMargins(margen, margen, margen, margen);
    layout->addWidget(new Spinner(QColor::fromRgba(AppColors::purple), 36, 3), 0, Qt::AlignCenter);
    return caja;
}
