#pragma once
// A box around the application's navigator that can lay a blocking view over everything it holds.
// While the blocking view shows, the child is disabled (no pointer input, no keyboard focus, no
// shortcuts) and every dialog of the main window is dismissed, also one that opens later, so
// nothing gets past the blocking view.

#include "core/widgets/single_child_box.h"

#include <QPointer>

class QDialog;

class GatedBox : public SingleChildBox
{
    Q_OBJECT
public:
    explicit GatedBox(QWidget *child, QWidget *parent = nullptr);
    ~GatedBox() override;

    // Lays `view` (taken over; replaces any earlier one) over the whole box and blocks the child.
    void block(QWidget *view);
    // Removes the blocking view; the child is usable again, as it was.
    void unblock();

    bool isBlocking() const { return !blocker_.isNull(); }
    QWidget *blockingView() const { return blocker_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    // Whether `dialog` belongs to the window this box is in.
    bool belongsHere(const QDialog *dialog) const;
    void dismiss(QDialog *dialog);

    QPointer<QWidget> blocker_;
};
