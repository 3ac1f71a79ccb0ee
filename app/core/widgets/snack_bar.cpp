#include "core/widgets/snack_bar.h"

#include "core/clock.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>

#include <chrono>

namespace {
constexpr int kMargin = 16;
constexpr int kMaxWidth = 560;
} // namespace

void SnackBar::show(QWidget *context, const QString &text)
{
    if (!context)
        return;
    QWidget *window = context->window();
    if (SnackBar *old = current(window)) {
        old->hide();
        old->deleteLater();
    }
    auto *bar = new SnackBar(window, text);
    bar->place();
    bar->QFrame::show();
    bar->raise();
}

SnackBar *SnackBar::current(const QWidget *context)
{
    if (!context)
        return nullptr;
    const QWidget *window = context->window();
    for (SnackBar *bar : window->findChildren<SnackBar *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (bar->isVisible())
            return bar;
    }
    return nullptr;
}

SnackBar::SnackBar(QWidget *window, const QString &text) : QFrame(window), label_(new QLabel(text))
{
    setObjectName(QStringLiteral("snackBar"));
    setProperty("snackBar", true);
    setAttribute(Qt::WA_StyledBackground, true);
    label_->setWordWrap(true);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->addWidget(label_);
    window->installEventFilter(this);

    QPointer<SnackBar> self(this);
    timer_ = appClock().schedule(std::chrono::milliseconds(kDurationMs), [self]() {
        if (self) {
            self->hide();
            self->deleteLater();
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

void SnackBar::place()
{
    const QWidget *window = parentWidget();
    const int width = qMin(kMaxWidth, window->width() - 2 * kMargin);
    const int height = heightForWidth(width) > 0 ? heightForWidth(width) : sizeHint().height();
    setGeometry((window->width() - width) / 2, window->height() - height - kMargin, width, height);
}
