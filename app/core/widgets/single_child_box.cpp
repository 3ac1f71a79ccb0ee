/*
 * Fills the box with one child through a layout without margins; a null child is replaced by a 0
 * by 0 widget.
 */
#include "core/widgets/single_child_box.h"

#include <QVBoxLayout>

SingleChildBox::SingleChildBox(QWidget *child, QWidget *parent) : QWidget(parent), child_(child)
{
    if (!child_) {
        child_ = new QWidget;
        child_->setFixedSize(0, 0);
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(child_);
}
