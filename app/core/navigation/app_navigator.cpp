/*
 * Keeps an ordered list of pages beside a QStackedWidget and makes the widget follow that list,
 * whose last entry is the current page. Opening runs through add and then showTop; closing runs
 * through detach and, when the top may have changed, showTop. Callers note the current page before
 * they touch the list, since showTop compares that pointer with the new top to decide whether to
 * announce a change. pushForResult waits for the pageRemoved signal that detach emits, or for the
 * page's destruction.
 */
#include "core/navigation/app_navigator.h"

#include "core/logging.h"

#include <QCoreApplication>
#include <QPointer>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

#include <coroutine>

namespace {

constexpr char kResultProperty[] = "appNavigatorResult";

// Resumes a coroutine once `page` has left `nav`'s stack (with the result it set) or has been
// destroyed (without one). The coroutine resumes from the event loop, never inside the navigation
// call that removed the page.
class EsperaCierre
{
public:
    EsperaCierre(AppNavigator *nav, QWidget *page) : nav_(nav), page_(page) { }

    // A page already gone would send no further signal and the wait would never end, so the
    // coroutine goes on at once with an invalid result.
    bool await_ready() const noexcept { return !nav_ || !page_ || !nav_->pages().contains(page_.data()); }
    void await_suspend(std::coroutine_handle<> h)
    {
        QWidget *page = page_.data();
        removed_ = QObject::connect(nav_, &AppNavigator::pageRemoved, [this, h, page](QWidget *gone) {
            if (gone != page)
                return;
            result_ = gone->property(kResultProperty);
            finish(h);
        });
        destroyed_ = QObject::connect(page, &QObject::destroyed, [this, h]() { finish(h); });
    }
    QVariant await_resume() const { return result_; }

private:
    void finish(std::coroutine_handle<> h)
    {
        // Both connections go before the resume is queued: detach also schedules the page's
        // deletion, and its destroyed signal would otherwise resume the same coroutine a second
        // time.
        QObject::disconnect(removed_);
        QObject::disconnect(destroyed_);
        QMetaObject::invokeMethod(
                QCoreApplication::instance(), [h]() { h.resume(); }, Qt::QueuedConnection);
    }

    QPointer<AppNavigator> nav_;
    QPointer<QWidget> page_;
    QMetaObject::Connection removed_;
    QMetaObject::Connection destroyed_;
    QVariant result_;
};

} // namespace

AppNavigator::AppNavigator(QWidget *parent) : QWidget(parent), stack_(new QStackedWidget(this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(stack_);
}

AppNavigator::~AppNavigator()
{
    // The pages go with the stack widget; forget them first so no signal reaches a half-gone list.
    for (QWidget *page : std::as_const(pages_))
        disconnect(page, nullptr, this, nullptr);
    pages_.clear();
}

AppNavigator *AppNavigator::of(const QWidget *widget)
{
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        if (auto *nav = qobject_cast<AppNavigator *>(const_cast<QWidget *>(w)))
            return nav;
    }
    return nullptr;
}

bool AppNavigator::muestra(const QWidget *widget)
{
    // The page is the widget two levels under the navigator (navigator, its stack, the page).
    const QWidget *child = nullptr;
    const QWidget *grandchild = nullptr;
    for (const QWidget *w = widget; w; w = w->parentWidget()) {
        // At the navigator, `child` is its stack and `grandchild` the page. The list has to be
        // asked because QStackedWidget::removeWidget leaves the page a child of the stack, so a
        // removed page still leads up to the navigator.
        if (auto *nav = qobject_cast<const AppNavigator *>(w))
            return !grandchild || nav->pages_.contains(const_cast<QWidget *>(grandchild));
        grandchild = child;
        child = w;
    }
    return widget != nullptr;
}

void AppNavigator::setResult(QWidget *page, const QVariant &result)
{
    if (page)
        page->setProperty(kResultProperty, result);
}

QWidget *AppNavigator::lugarDePaginas() const
{
    return stack_;
}

void AppNavigator::push(QWidget *page)
{
    openOnTop(page);
}

QCoro::Task<QVariant> AppNavigator::pushForResult(QWidget *page)
{
    if (!openOnTop(page))
        co_return QVariant();
    EsperaCierre espera(this, page);
    const QVariant result = co_await espera;
    co_return result;
}

bool AppNavigator::pop()
{
    if (!canPop())
        return false;
    QWidget *top = currentPage();
    detach(top);
    showTop(top);
    return true;
}

void AppNavigator::replace(QWidget *page)
{
    QWidget *previous = currentPage();
    // The new page opens first, so the one under the old page never shows in between, and a
    // refused page leaves the old one in place.
    if (openOnTop(page) && previous)
        detach(previous);
}

bool AppNavigator::replace(QWidget *old, QWidget *page)
{
    const qsizetype lugar = old ? pages_.indexOf(old) : -1;
    if (lugar < 0) {
        if (page)
            page->deleteLater();
        return false;
    }
    if (old == currentPage()) {
        replace(page);
        return true;
    }
    QWidget *previous = currentPage();
    if (!add(page))
        return false;
    // With A, B, C open and D replacing A, the list goes A, B, C, D, then D, A, B, C, then D, B,
    // C. C stays on top, so showTop announces nothing.
    pages_.move(pages_.size() - 1, lugar);
    detach(old);
    showTop(previous);
    return true;
}

void AppNavigator::pushAndRemoveUntil(QWidget *page, const PagePredicate &keep)
{
    if (!openOnTop(page))
        return;
    // The new page is last, so the nearest one below stands at size - 2. The top does not change
    // here, so showTop is not needed again.
    while (pages_.size() > 1) {
        QWidget *below = pages_.at(pages_.size() - 2);
        if (keep && keep(below))
            break;
        detach(below);
    }
}

void AppNavigator::removeUntil(const PagePredicate &keep)
{
    QWidget *previous = currentPage();
    bool removed = false;
    // canPop comes first, so `keep` is not asked about the last remaining page. The new top is
    // announced once, after the loop, however many pages went.
    while (canPop() && !(keep && keep(currentPage()))) {
        detach(currentPage());
        removed = true;
    }
    if (removed)
        showTop(previous);
}

bool AppNavigator::removePage(QWidget *page)
{
    if (!page || !pages_.contains(page) || pages_.size() < 2)
        return false;
    QWidget *previous = currentPage();
    detach(page);
    showTop(previous);
    return true;
}

bool AppNavigator::openOnTop(QWidget *page)
{
    QWidget *previous = currentPage();
    if (!add(page))
        return false;
    showTop(previous);
    return true;
}

bool AppNavigator::add(QWidget *page)
{
    Q_ASSERT(page);
    if (!page || pages_.contains(page)) {
        qCWarning(lcUi) << "Página nula o ya abierta: no se agrega";
        return false;
    }
    pages_.append(page);
    stack_->addWidget(page);
    // A page deleted from outside leaves the stack as if it had been removed.
    connect(page, &QObject::destroyed, this, [this, page]() {
        // Only the address is used, since the page is being destroyed. detach cuts this
        // connection, so its own deletions do not come through here.
        if (!pages_.removeOne(page))
            return;
        QWidget *shown = stack_->currentWidget();
        showTop(shown == page ? nullptr : shown);
    });
    Q_EMIT pagePushed(page);
    return true;
}

void AppNavigator::detach(QWidget *page)
{
    // Taken off the list before the signal goes out, so listeners see the stack without it.
    pages_.removeOne(page);
    disconnect(page, nullptr, this, nullptr);
    stack_->removeWidget(page);
    page->hide();
    Q_EMIT pageRemoved(page);
    page->deleteLater();
}

void AppNavigator::showTop(QWidget *previousTop)
{
    QWidget *top = currentPage();
    if (top && stack_->currentWidget() != top)
        stack_->setCurrentWidget(top);
    if (top == previousTop)
        return;
    // A page that names its first field (its focus proxy) opens with the keyboard there.
    if (top && top->focusProxy())
        top->setFocus(Qt::OtherFocusReason);
    Q_EMIT currentPageChanged(top);
}
