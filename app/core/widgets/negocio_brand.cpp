/*
 * Paints a clipped band of a looping animation with the product's name under it. Showing the
 * widget loads the animation once and starts a ticker; each tick advances frame_ and asks for a
 * repaint, and paintEvent has renderFrame bring image_ up to that frame before drawing it. Hiding
 * stops the ticker and keeps frame_, so playback resumes where it was. The height reported to
 * layouts and the painting use the same proportions of base_ and the box width, so they must
 * change together.
 */
#include "core/widgets/negocio_brand.h"

#include "core/clock.h"
#include "core/logging.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QFile>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>

#include <rlottie.h>

#include <cmath>

namespace {

using namespace std::chrono_literals;

// Above this the animation is stepped at this rate instead of its own.
constexpr double kMaxFrameRate = 30.0;

std::unique_ptr<rlottie::Animation> loadAnimation()
{
    QFile file(NegocioBrand::kAnimationPath);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcUi) << "Animación de marca no encontrada:" << NegocioBrand::kAnimationPath;
        return nullptr;
    }
    // The key lets rlottie parse the document once for every block of the run.
    auto animation = rlottie::Animation::loadFromData(file.readAll().toStdString(),
                                                      NegocioBrand::kAnimationPath.toStdString());
    // The caller gets null for an unreadable document as for a missing file, and the widget then
    // paints an empty box and the name.
    if (!animation)
        qCWarning(lcUi) << "Animación de marca ilegible:" << NegocioBrand::kAnimationPath;
    return animation;
}

} // namespace

const QString NegocioBrand::kAnimationPath = QStringLiteral(":/assets/lotties/Thinking learning.json");
const QString NegocioBrand::kProductName = QStringLiteral("Gestión Quelvara");

NegocioBrand::NegocioBrand(qreal baseSize, QWidget *parent) : QWidget(parent), base_(baseSize)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setAccessibleName(kProductName);
}

NegocioBrand::~NegocioBrand() = default;

// A block that is never shown (the other arrangement of a page) never builds its animation.
void NegocioBrand::loadOnce()
{
    if (loaded_)
        return;
    // Set before the attempt, so a failed load is not repeated, with its warning, at every paint.
    loaded_ = true;
    animation_ = loadAnimation();
    if (animation_ && animation_->totalFrame() > 0) {
        // Each tick moves one frame, so the interval sets the playing speed. At 24 frames per
        // second it is 1000 / 24, rounded to 42 ms; at 60 the rate is held to 30 and the interval
        // is 33 ms.
        const double rate = qBound(1.0, animation_->frameRate(), kMaxFrameRate);
        const auto interval = std::chrono::milliseconds(qRound(1000.0 / rate));
        ticker_ = new Ticker(
                interval,
                [this]() {
                    // Wraps from the last frame to 0. The ticker exists only when there are
                    // frames, so the divisor is not zero.
                    frame_ = (frame_ + 1) % frameCount();
                    update();
                },
                this);
    }
}

void NegocioBrand::anticiparAnimacion()
{
    QThreadPool::globalInstance()->start([]() { loadAnimation(); });
}

void NegocioBrand::setBaseSize(qreal baseSize)
{
    if (qFuzzyCompare(base_, baseSize))
        return;
    base_ = baseSize;
    // A negative height marks the name as unmeasured; heightForWidth measures it again with the
    // new font size.
    nameHeight_ = -1;
    updateGeometry();
    update();
}

int NegocioBrand::frameCount() const
{
    return animation_ ? int(animation_->totalFrame()) : 0;
}

bool NegocioBrand::isPlaying() const
{
    return ticker_ && ticker_->isActive();
}

qreal NegocioBrand::boxWidthFor(int available) const
{
    // With a base of 50 the box is at most 230 wide: 300 available gives 230, 180 gives 180, and a
    // negative width gives 0.
    return qBound<qreal>(0.0, 4.6 * base_, qMax(0, available));
}

QFont NegocioBrand::nameFont() const
{
    QFont f(AppTheme::fontFamily());
    // At least 1, because QFont refuses a pixel size of zero or less.
    f.setPixelSize(qMax(1, qRound(0.46 * base_)));
    return f;
}

int NegocioBrand::heightForWidth(int width) const
{
    const qreal w = boxWidthFor(width);
    if (nameHeight_ < 0)
        nameHeight_ = QFontMetricsF(nameFont()).height();
    // With a base of 50 and a width of 300 this is 131.1 for the box, 10 for the gap and the
    // name's height, rounded up so that the last row is not cut.
    return int(std::ceil(0.57 * w + 0.2 * base_ + nameHeight_));
}

QSize NegocioBrand::sizeHint() const
{
    const int w = int(std::ceil(4.6 * base_));
    return {w, heightForWidth(w)};
}

QSize NegocioBrand::minimumSizeHint() const
{
    // At width 0 the box vanishes, leaving the gap and the name as the least height.
    return {0, heightForWidth(0)};
}

void NegocioBrand::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    loadOnce();
    if (ticker_)
        ticker_->start();
}

void NegocioBrand::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    if (ticker_)
        ticker_->stop();
}

// Draws the current frame into the cached image, `side` device pixels square.
void NegocioBrand::renderFrame(int side)
{
    if (image_.width() != side) {
        // A new side, from a resize or another screen scale, needs a new image; resetting
        // imageFrame_ forces a drawing even if the frame is the same.
        image_ = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
        imageFrame_ = -1;
    }
    if (imageFrame_ == frame_)
        return;
    // The image holds the previous frame, or uninitialised memory when new, so it is cleared
    // before drawing.
    image_.fill(Qt::transparent);
    rlottie::Surface surface(reinterpret_cast<uint32_t *>(image_.bits()), size_t(side), size_t(side),
                             size_t(image_.bytesPerLine()));
    animation_->renderSync(size_t(frame_), surface);
    imageFrame_ = frame_;
}

void NegocioBrand::paintEvent(QPaintEvent *)
{
    // A widget can be painted without being shown, as when it is grabbed into a pixmap, so the
    // load is asked for here too.
    loadOnce();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    const qreal w = boxWidth();
    const qreal left = (width() - w) / 2;
    if (w > 0) {
        const QRectF box(left, 0, w, 0.57 * w);
        QPainterPath clip;
        clip.addRoundedRect(box, 0.28 * base_, 0.28 * base_);
        p.save();
        p.setClipPath(clip);
        p.fillRect(box, QColor::fromRgba(AppColors::page));
        // Rendered in device pixels to stay sharp: a box 230 wide at a ratio of 1.5 gives a side
        // of 345.
        const int side = int(std::ceil(w * devicePixelRatioF()));
        if (animation_ && side > 0) {
            renderFrame(side);
            // The square starts 0.35·w above the box and the clip is 0.57·w high, so the band seen
            // runs from 0.35 to 0.92 of the animation's height.
            p.drawImage(QRectF(left, -0.35 * w, w, w), image_);
        }
        // Drops the rounded clip, which would otherwise hide the name below the box.
        p.restore();
    }

    // The name, scaled down as a whole when it is wider than the block.
    const QFont font = nameFont();
    const QFontMetricsF fm(font);
    const qreal textWidth = fm.horizontalAdvance(kProductName);
    // A name 250 wide in a widget 200 wide is scaled by 0.8; one that fits keeps a scale of 1.
    const qreal k = textWidth > width() && textWidth > 0 ? width() / textWidth : 1.0;
    const qreal top = 0.57 * w + 0.2 * base_;
    p.setFont(font);
    p.setPen(QColor::fromRgba(AppColors::white));
    // The origin goes to the top centre of the name before scaling, so a shrunk name stays centred
    // and keeps its top.
    p.translate(width() / 2.0, top);
    p.scale(k, k);
    p.drawText(QRectF(-textWidth / 2, 0, textWidth + 1, fm.height()), Qt::AlignCenter, kProductName);
}
