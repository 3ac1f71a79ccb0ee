/*
 * Keeps the button's look in step with its label, action and busy state. Each setter stores its
 * value and calls refresh, which derives the enabled state, text and spinner from all three.
 */
#include "core/widgets/primary_button.h"

#include "core/theme/app_colors.h"
#include "core/widgets/spinner.h"

#include <QStyle>

namespace {

constexpr int kSpinnerSide = 20;

} // namespace

PrimaryButton::PrimaryButton(const QString &label, Action action, QWidget *parent)
    : QPushButton(parent), label_(label), action_(std::move(action)),
      spinner_(new Spinner(QColor::fromRgba(AppColors::white), kSpinnerSide, 2, this))
{
    // The look (48 high, purple, the fading fill while busy, the focus ring) is the theme's.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    spinner_->hide();
    connect(this, &QPushButton::clicked, this, [this]() {
        // Checked at the click too, so the action never runs while busy or when empty.
        if (action_ && !busy_)
            action_();
    });
    refresh();
}

void PrimaryButton::setLabel(const QString &label)
{
    label_ = label;
    refresh();
}

void PrimaryButton::setAction(Action action)
{
    action_ = std::move(action);
    refresh();
}

void PrimaryButton::setBusy(bool busy)
{
    if (busy_ == busy)
        return;
    busy_ = busy;
    setProperty("busy", busy);
    // Style sheet rules that depend on a property are not reapplied when it changes, so the style
    // is removed and applied again.
    style()->unpolish(this);
    style()->polish(this);
    refresh();
}

void PrimaryButton::refresh()
{
    setEnabled(!busy_ && action_);
    setText(busy_ ? QString() : label_);
    // The accessible name keeps the label while the visible text is empty.
    setAccessibleName(label_);
    spinner_->setVisible(busy_);
    update();
}

void PrimaryButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    // The spinner is in no layout, so it is centred by hand at every resize.
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}
