#pragma once
// The page stack of the main window. Pages are QWidgets; the navigator owns them, shows the top-most
// one and deletes a page (later, with deleteLater) once it leaves the stack.
//
// Work that ends after a wait (a request, a dialog) touches its page only while
// AppNavigator::muestra(page) holds: a page that has left the stack may still exist for a while.

#include <QList>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroFwd>

#include <functional>

class QStackedWidget;

class AppNavigator : public QWidget
{
    Q_OBJECT
public:
    using PagePredicate = std::function<bool(QWidget *page)>;

    explicit AppNavigator(QWidget *parent = nullptr);
    ~AppNavigator() override;

    // The navigator that shows `widget` (itself or one of its parents), or nullptr.
    static AppNavigator *of(const QWidget *widget);

    // True while the page that holds `widget` stands in its navigator's stack (shown or covered by
    // another page); false for nullptr and once the page has been removed, although it may not be
    // deleted yet. A widget outside any navigator (a dialog, a lone window) counts while it exists.
    // Takes a QPointer as well: a deleted widget reads as nullptr.
    static bool muestra(const QWidget *widget);

    // The result a page hands to the one that opened it with pushForResult; set it before the page
    // closes.
    static void setResult(QWidget *page, const QVariant &result);

    // Opens `page` on top.
    void push(QWidget *page);
    // Opens `page` on top and ends once it has left the stack, with the result it set (an invalid
    // QVariant when it set none or went without being closed). The caller resumes from the event
    // loop, after the navigation that closed the page has finished.
    QCoro::Task<QVariant> pushForResult(QWidget *page);
    // Closes the current page and shows the one under it; false (nothing done) on the only page.
    bool pop();
    // Replaces the current page with `page`; there is no way back to the old one.
    void replace(QWidget *page);
    // Puts `page` in the place of `old` wherever it stands (under other pages, it shows when they
    // close); false when `old` is not here, and `page` is then deleted.
    bool replace(QWidget *old, QWidget *page);
    // Opens `page` on top, then removes the pages under it, nearest first, until `keep` accepts one.
    // Without a predicate every other page goes and `page` is left alone.
    void pushAndRemoveUntil(QWidget *page, const PagePredicate &keep = {});
    // Closes pages from the top until `keep` accepts the current one; the bottom page always stays.
    void removeUntil(const PagePredicate &keep);
    // Removes `page` wherever it stands; false when it is not here or is the only page.
    bool removePage(QWidget *page);

    bool canPop() const { return pages_.size() > 1; }
    QWidget *currentPage() const { return pages_.isEmpty() ? nullptr : pages_.last(); }
    // Bottom first.
    QList<QWidget *> pages() const { return pages_; }
    int depth() const { return int(pages_.size()); }
    bool isCurrent(const QWidget *page) const { return page && currentPage() == page; }
    // Where the pages live. A page made with it as its parent is not moved when it is opened here,
    // so its widgets are not styled a second time for their new place.
    QWidget *lugarDePaginas() const;

Q_SIGNALS:
    void pagePushed(QWidget *page);
    // `page` has left the stack; it is deleted later.
    void pageRemoved(QWidget *page);
    void currentPageChanged(QWidget *page);

private:
    // Adds `page` on top and shows it; false when it cannot be added.
    bool openOnTop(QWidget *page);
    bool add(QWidget *page);
    void detach(QWidget *page);
    void showTop(QWidget *previousTop);

    QStackedWidget *stack_;
    QList<QWidget *> pages_;
};
