/*
 * Paints two pieces of the login by hand: a divider with an "o" between two lines, and a Google
 * button whose icon is drawn with vector strokes. Sizes come from the font or from a 28-unit grid,
 * so the drawing follows the text height and the screen's scale. The button holds a replaceable
 * action, and whether it has one decides if it is enabled.
 */
#include "screens/auth/widgets/login_widgets.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kDividerGap = 12;
constexpr int kGlyphSide = 28;

QColor lavender(qreal alpha)
{
    QColor c = QColor::fromRgba(AppColors::lavender);
    c.setAlphaF(alpha);
    return c;
}

// sizeHint and paintEvent both use this font, so the height reserved matches the letter drawn.
QFont dividerFont()
{
    QFont f(AppTheme::fontFamily());
    f.setPixelSize(14);
    return f;
}

// The "G" of Google drawn as a line glyph: an open ring with its bar, in `color`.
QPixmap googleGlyph(const QColor &color, int side, qreal scale)
{
    // With side 28 and scale 2 the pixmap has 56 real pixels a side, while the painter goes on
    // working in 28 logical ones.
    QPixmap pixmap(QSize(side, side) * scale);
    pixmap.setDevicePixelRatio(scale);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal u = side / 28.0;
    const qreal stroke = 3.2 * u;
    const QRectF ring(6 * u, 6 * u, 16 * u, 16 * u);
    QPen pen(color, stroke, Qt::SolidLine, Qt::FlatCap);
    p.setPen(pen);
    // Angles are in sixteenths of a degree, counter-clockwise from three o'clock. The arc starts
    // at 40 and spans 320, ending at three o'clock and leaving the upper right open.
    p.drawArc(ring, 40 * 16, 320 * 16);
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    // The bar runs from the ring's centre at 14 to its right edge at 22, where the arc ends.
    p.drawRect(QRectF(14 * u, 14 * u - stroke / 2, 8 * u, stroke));
    return pixmap;
}

} // namespace

LoginDivider::LoginDivider(QWidget *parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize LoginDivider::sizeHint() const
{
    return {200, QFontMetrics(dividerFont()).height() + 4};
}

void LoginDivider::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFont font = dividerFont();
    const QFontMetrics fm(font);
    const QString o = QStringLiteral("o");
    const int letter = fm.horizontalAdvance(o);
    const int middle = width() / 2;
    const int y = height() / 2;
    p.setPen(QPen(lavender(0.35), 1));
    p.drawLine(0, y, middle - letter / 2 - kDividerGap, y);
    // The half is subtracted from the full width so that an odd letter keeps equal gaps: with
    // width 200 and a letter of 9, the lines stop at 84 and resume at 117, 12 away from a letter
    // spanning 96 to 105.
    p.drawLine(middle + letter - letter / 2 + kDividerGap, y, width(), y);
    p.setFont(font);
    p.setPen(lavender(1.0));
    p.drawText(rect(), Qt::AlignCenter, o);
}

LoginGoogleButton::LoginGoogleButton(Action action, QWidget *parent)
    : QPushButton(QStringLiteral("Continuar con Google"), parent)
{
    setObjectName(QStringLiteral("loginGoogleButton"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    setIcon(googleGlyph(QColor::fromRgba(AppColors::white), kGlyphSide, devicePixelRatioF()));
    setIconSize(QSize(kGlyphSide, kGlyphSide));
    // Outlined in half lavender, white text: the dark theme's look for this button.
    connect(this, &QPushButton::clicked, this, [this]() {
        if (action_)
            action_();
    });
    setAction(std::move(action));
}

// The click handler reads action_ at each click, so replacing it needs no new connection. An empty
// action disables the button.
void LoginGoogleButton::setAction(Action action)
{
    action_ = std::move(action);
    setEnabled(bool(action_));
}
