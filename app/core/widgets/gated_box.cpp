#include "core/widgets/gated_box.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QTimer>

GatedBox::GatedBox(QWidget *child, QWidget *parent) : SingleChildBox(child, parent) { }

GatedBox::~GatedBox()
{
    if (blocker_ && qApp)
        qApp->removeEventFilter(this);
}

void GatedBox::block(QWidget *view)
{
    if (blocker_ && blocker_ != view)
        blocker_->deleteLater();
    const bool wasBlocking = isBlocking();
    blocker_ = view;
    view->setParent(this);
    view->setGeometry(rect());
    view->show();
    view->raise();
    child()->setEnabled(false);
    view->setFocus(Qt::OtherFocusReason);
    if (!wasBlocking)
        qApp->installEventFilter(this);
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (dialog && dialog->isVisible() && belongsHere(dialog))
            dismiss(dialog);
    }
}

void GatedBox::unblock()
{
    if (!blocker_)
        return;
    qApp->removeEventFilter(this);
    blocker_->hide();
    blocker_->deleteLater();
    blocker_.clear();
    child()->setEnabled(true);
}

bool GatedBox::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Show && blocker_) {
        auto *dialog = qobject_cast<QDialog *>(watched);
        if (dialog && dialog->isWindow() && belongsHere(dialog)) {
            // Dismissed once its show has finished: hiding inside the show event would be undone.
            QPointer<QDialog> target(dialog);
            QTimer::singleShot(0, this, [this, target]() {
                if (target && blocker_)
                    dismiss(target);
            });
        }
    }
    return SingleChildBox::eventFilter(watched, event);
}

void GatedBox::resizeEvent(QResizeEvent *event)
{
    SingleChildBox::resizeEvent(event);
    if (blocker_)
        blocker_->setGeometry(rect());
}

bool GatedBox::belongsHere(const QDialog *dialog) const
{
    // What the blocking view itself opens (the address of a download to copy) stays.
    const QWidget *opener = dialog->parentWidget();
    if (blocker_ && opener && (opener == blocker_ || blocker_->isAncestorOf(opener)))
        return false;
    const QWidget *mine = window();
    for (const QWidget *p = dialog->parentWidget(); p; p = p->window()->parentWidget()) {
        if (p->window() == mine)
            return true;
    }
    return false;
}

void GatedBox::dismiss(QDialog *dialog)
{
    if (!dialog->isVisible())
        return;
    // reject() ends an awaited or exec()'d dialog the way "Cancelar" would; a dialog that refuses
    // to be rejected is closed all the same.
    dialog->reject();
    if (dialog->isVisible())
        dialog->QDialog::done(QDialog::Rejected);
}
