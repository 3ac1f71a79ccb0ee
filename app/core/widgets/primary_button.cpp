#include "core/widgets/primary_button.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/spinner.h"

#include <QStyle>

namespace {

constexpr int kHeight = 48;
constexpr int kSpinnerSide = 20;

QString sheet()
{
    const QColor purple = QColor::fromRgba(AppColors::purple);
    auto rgba = [](const QColor &c, qreal alpha) {
        return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alpha);
    };
    return QStringLiteral("QPushButton { background-color: %1; color: #FFFFFF; border: none;"
                          " border-radius: 10px; padding: 0px 16px; min-height: %6px; max-height: %6px;"
                          " font: 600 15px \"%5\"; }"
                          "QPushButton:hover { background-color: %2; }"
                          "QPushButton:pressed { background-color: %3; }"
                          "QPushButton:disabled { background-color: %4; color: rgba(255, 255, 255, 0.55); }"
                          "QPushButton[busy=\"true\"] { background-color: %7; }")
            .arg(purple.name(), purple.lighter(112).name(), purple.darker(115).name(), rgba(purple, 0.38),
                 AppTheme::fontFamily())
            .arg(kHeight)
            .arg(rgba(purple, 0.6));
}

} // namespace

PrimaryButton::PrimaryButton(const QString &label, Action action, QWidget *parent)
    : QPushButton(parent), label_(label), action_(std::move(action)),
      spinner_(new Spinner(Qt::white, kSpinnerSide, 2, this))
{
    setStyleSheet(sheet());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::PointingHandCursor);
    spinner_->hide();
    connect(this, &QPushButton::clicked, this, [this]() {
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
    style()->unpolish(this);
    style()->polish(this);
    refresh();
}

void PrimaryButton::refresh()
{
    setEnabled(!busy_ && action_);
    setText(busy_ ? QString() : label_);
    setAccessibleName(label_);
    spinner_->setVisible(busy_);
    update();
}

void PrimaryButton::resizeEvent(QResizeEvent *event)
{
    QPushButton::resizeEvent(event);
    spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
}
