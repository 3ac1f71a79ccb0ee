/*
 * Paints a grey dot 10 pixels wide in a fixed square of 18. The 8 added in sizeHint is the 4-pixel
 * inset of paintEvent on both sides, so they change together.
 */
#include "core/widgets/sync_status_indicator.h"

#include "core/theme/app_colors.h"

#include <QPainter>

namespace {

constexpr int kPunto = 10;

} // namespace

SyncStatusIndicator::SyncStatusIndicator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("syncStatusIndicator"));
    setFixedSize(sizeHint());
}

QSize SyncStatusIndicator::sizeHint() const
{
    return QSize(kPunto + 8, kPunto + 8);
}

void SyncStatusIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(AppColors::neutral));
    p.drawEllipse(QRectF(4, 4, kPunto, kPunto));
}
