/*
 * Shows one transient message per window as a child frame of that window, found again by its
 * object name. showMessage retires the previous bar, places the new one, picks its colours from
 * what lies beneath and shows it. The bar filters the window's events to place itself anew on a
 * resize, and a scheduled callback hides and deletes it when its time is up.
 */
#include "core/widgets/snack_bar.h"

#include "core/clock.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStyle>

namespace {

const QString kObjectName = QStringLiteral("snackBar");
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;

} // namespace

SnackBar *SnackBar::showMessage(QWidget *from, const QString &text, std::chrono::milliseconds duration)
{
    if (!from)
        return nullptr;
    QWidget *window = from->window();
    if (SnackBar *previous = current(window)) {
        previous->hide();
        previous->deleteLater();
        // deleteLater waits for the event loop, so the old bar is still a child here. Without its
        // name, current() no longer finds it.
        previous->setObjectName(QString());
    }
    auto *bar = new SnackBar(window, text, duration);
    bar->place();
    // Over a dark page the bar is light, so that it stands out from the page.
    const QWidget *debajo = window->childAt(bar->geometry().center());
    // This needs the geometry set by place(). Where no child lies under the bar's centre, the
    // calling widget decides.
    bar->setProperty("onDark", AppTheme::isDark(debajo ? debajo : from));
    for (QWidget *w : {static_cast<QWidget *>(bar), static_cast<QWidget *>(bar->label_)}) {
        // A style sheet rule that depends on a property is not evaluated again by itself when the
        // property changes; polishing anew applies it to the bar and its label.
        w->style()->unpolish(w);
        w->style()->polish(w);
    }
    bar->show();
    bar->raise();
    return bar;
}

SnackBar *SnackBar::current(const QWidget *from)
{
    if (!from)
        return nullptr;
    return from->window()->findChild<SnackBar *>(kObjectName, Qt::FindDirectChildrenOnly);
}

SnackBar::SnackBar(QWidget *window, const QString &text, std::chrono::milliseconds duration) : QFrame(window), label_(new QLabel(this))
{
    setObjectName(kObjectName);
    setProperty("snackBar", true);
    setAttribute(Qt::WA_StyledBackground);
    // Floating: a soft shadow lifts it off the page.
    auto *shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor::fromRgba(AppColors::shadow));
    setGraphicsEffect(shadow);
    // Messages carry text from the service and from users: shown as it is, never as markup.
    label_->setTextFormat(Qt::PlainText);
    label_->setText(text);
    label_->setWordWrap(true);
    label_->setTextInteractionFlags(Qt::NoTextInteraction);
    // A click goes through to what is under the message.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(label_);
    window->installEventFilter(this);

    QPointer<SnackBar> self(this);
    expiry_ = appClock().schedule(duration, [self]() {
        if (self) {
            self->hide();
            self->deleteLater();
            self->setObjectName(QString());
        }
    });
}

SnackBar::~SnackBar() = default;

QString SnackBar::text() const
{
    return label_->text();
}

bool SnackBar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == parent() && event->type() == QEvent::Resize)
        place();
    return QFrame::eventFilter(watched, event);
}

// Centred at the bottom of the window, at most 560 wide; raised above any button it would cover.
void SnackBar::place()
{
    const QWidget *window = parentWidget();
    const int w = qMin(kMaxWidth, window->width() - 2 * kMargin);
    const int h = qMax(48, heightForWidth(w) > 0 ? heightForWidth(w) : sizeHint().height());
    QRect zona((window->width() - w) / 2, window->height() - h - kMargin, w, h);
    const QList<QAbstractButton *> botones = window->findChildren<QAbstractButton *>();
    // Each move can bring the bar over another button, so the pass repeats until nothing moves.
    // Moves go strictly upwards and stop at the top margin, so the loop ends. With h 48 and a
    // button at top 540, the bar's bottom goes to 524. A button with no room above it is left
    // covered.
    for (bool movido = true; movido;) {
        movido = false;
        for (const QAbstractButton *b : botones) {
            if (!b->isVisible() || b->visibleRegion().isEmpty() || isAncestorOf(b))
                continue;
            const QRect r(b->mapTo(window, QPoint(0, 0)), b->size());
            if (r.intersects(zona) && r.top() - h - kMargin >= kMargin) {
                zona.moveBottom(r.top() - kMargin);
                movido = true;
            }
        }
    }
    setGeometry(zona);
}
