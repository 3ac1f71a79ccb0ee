/*
 * Paints a logo, optionally followed by two words, as one row that shrinks to fit the widget's
 * width. The full-size measure drives everything: the size hints come from it, the scale compares
 * it with the current width, and painting lays the row out in full-size coordinates under that
 * scale. The measure and the painting must therefore use the same fonts and gaps.
 */
#include "core/widgets/company_title.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QImageReader>
#include <QPainter>
#include <QPixmapCache>

#include <cmath>

namespace {

const QString kLogoPath = QStringLiteral(":/assets/images/logo.png");
const QString kMaker = QStringLiteral("ORVESTA");
const QString kSuffix = QStringLiteral("solutions");

// Read once for the run, by Qt's own PNG reader: left to choose, Qt first loads every image plugin it
// has, and the libraries each one needs, to ask whether one of them reads PNG.
QPixmap logo()
{
    QPixmap pixmap;
    // Pixmaps found in the cache share one decoded image; if the cache has dropped the entry, the
    // logo is decoded and inserted again.
    if (QPixmapCache::find(kLogoPath, &pixmap))
        return pixmap;
    QImageReader reader(kLogoPath, "png");
    reader.setAutoDetectImageFormat(false);
    pixmap = QPixmap::fromImage(reader.read());
    QPixmapCache::insert(kLogoPath, pixmap);
    return pixmap;
}

} // namespace

CompanyTitle::CompanyTitle(int logoSize, int textSize, bool showWords, QWidget *parent)
    : QWidget(parent), logoSize_(logoSize), textSize_(textSize), showWords_(showWords), logo_(logo())
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(showWords ? kMaker + QLatin1Char(' ') + kSuffix : kMaker);
}

QFont CompanyTitle::wordFont(bool bold) const
{
    QFont f(AppTheme::fontFamily());
    f.setPixelSize(textSize_);
    f.setBold(bold);
    f.setLetterSpacing(QFont::AbsoluteSpacing, 1);
    return f;
}

QSizeF CompanyTitle::naturalSize() const
{
    if (!showWords_)
        return QSizeF(logoSize_, logoSize_);
    const QFontMetricsF bold(wordFont(true));
    const QFontMetricsF regular(wordFont(false));
    // The gaps follow the logo's size: a logo of 40 puts 16 before the first word and 12 before
    // the second.
    const qreal w = logoSize_ + 0.4 * logoSize_ + bold.horizontalAdvance(kMaker) + 0.3 * logoSize_
            + regular.horizontalAdvance(kSuffix);
    return QSizeF(w, qMax<qreal>(logoSize_, bold.height()));
}

qreal CompanyTitle::scale() const
{
    const qreal natural = naturalSize().width();
    // The first test also keeps a zero width out of the division below. A row 200 wide in a widget
    // of 150 gives 0.75.
    if (natural <= 0 || width() >= natural)
        return 1.0;
    return qMax<qreal>(0.0, width() / natural);
}

QSize CompanyTitle::sizeHint() const
{
    const QSizeF s = naturalSize();
    return QSize(int(std::ceil(s.width())), int(std::ceil(s.height())));
}

QSize CompanyTitle::minimumSizeHint() const
{
    // With words the width may shrink to nothing, since the scale absorbs it; the height stays at
    // full size even when the row is drawn smaller.
    return QSize(showWords_ ? 0 : logoSize_, sizeHint().height());
}

void CompanyTitle::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);

    const QSizeF natural = naturalSize();
    const qreal k = scale();
    // Centred in the widget, scaled about its own origin.
    p.translate((width() - natural.width() * k) / 2, (height() - natural.height() * k) / 2);
    p.scale(k, k);

    const qreal s = logoSize_;
    // The row can be taller than the logo when the bold font is, so the logo is centred in its
    // height.
    p.drawPixmap(QRectF(0, (natural.height() - s) / 2, s, s), logo_, logo_.rect());
    if (!showWords_)
        return;

    qreal x = s + 0.4 * s;
    const QFont bold = wordFont(true);
    const QFont regular = wordFont(false);
    p.setFont(bold);
    p.setPen(QColor::fromRgba(AppColors::white));
    const QRectF row(0, 0, natural.width(), natural.height());
    p.drawText(row.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, kMaker);
    // Repeats the advance and gap that naturalSize() adds up; if the two differed, the last word
    // would no longer end at the row's edge.
    x += QFontMetricsF(bold).horizontalAdvance(kMaker) + 0.3 * s;
    p.setFont(regular);
    p.setPen(QColor::fromRgba(AppColors::lavender));
    p.drawText(row.adjusted(x, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, kSuffix);
}
