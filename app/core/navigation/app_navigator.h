#pragma once
// The page stack of the main window. Pages are QWidgets; the navigator owns them, shows the top-most
// one and deletes a page (later, with deleteLater) once it leaves the stack.

#include <QList>
#include <QWidget>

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

    // Opens `page` on top.
    void push(QWidget *page);
    // Closes the current page and shows the one under it; false (nothing done) on the only page.
    bool pop();
    // Replaces the current page with `page`; there is no way back to the old one.
    void replace(QWidget *page);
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
