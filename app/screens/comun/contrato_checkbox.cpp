/*
 * Shows a consent box beside a sentence whose link opens the contract. FraseContrato tells a click
 * on the link from one on the plain words and passes the latter on to the box, so the box alone
 * holds the state that value() reads and changed reports. The owner sets that state silently with
 * setValue and shows or clears a message below with setErrorText.
 */
#include "screens/comun/contrato_checkbox.h"

#include "core/async.h"
#include "core/widgets/abrir_direccion.h"
#include "core/settings.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QCheckBox>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>

namespace {

// The sentence beside the box: a click on its link opens the contract, a click anywhere else ticks
// or unticks the box, as a check box's own text does.
class FraseContrato : public QLabel
{
public:
    FraseContrato(QCheckBox *box, std::function<void()> abrir) : box_(box), abrir_(std::move(abrir))
    {
        connect(this, &QLabel::linkActivated, this, [this]() {
            enlace_ = true;
            abrir_();
        });
    }

protected:
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Cleared before the base class runs, because QLabel emits linkActivated from within its
        // own release handling. A link opened from the keyboard sets the flag too, and without
        // this reset it would swallow the next plain click.
        enlace_ = false;
        QLabel::mouseReleaseEvent(event);
        // A release outside the sentence or with another button does nothing. Going through
        // click() makes the box emit its signals as if it had been clicked itself.
        if (!enlace_ && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())
            && box_->isEnabled())
            box_->click();
    }

private:
    QCheckBox *box_;
    std::function<void()> abrir_;
    bool enlace_ = false;
};

} // namespace

ContratoCheckbox::ContratoCheckbox(QWidget *parent)
    : QWidget(parent), box_(new QCheckBox), text_(nullptr), error_(new QLabel)
{
    setObjectName(QStringLiteral("contratoCheckbox"));
    box_->setObjectName(QStringLiteral("contratoAceptado"));
    box_->setCursor(Qt::PointingHandCursor);
    box_->setAccessibleName(QStringLiteral("Leí y acepto el contrato de uso."));
    text_ = new FraseContrato(box_, [this]() { abrirContrato(); });
    text_->setObjectName(QStringLiteral("contratoEnlace"));
    text_->setTextFormat(Qt::RichText);
    text_->setWordWrap(true);
    text_->setCursor(Qt::PointingHandCursor);
    text_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // The href is only a marker: the handler ignores it and abrirContrato asks direccionContrato
    // for the real address.
    text_->setText(QStringLiteral("Leí y acepto el <a href=\"contrato\" style=\"color: %1; text-decoration: "
                                  "underline;\">contrato de uso</a>.")
                           .arg(QColor::fromRgba(AppColors::lavender).name()));
    AppTheme::setRole(text_, TextRole::Body);

    error_->setObjectName(QStringLiteral("contratoError"));
    error_->setWordWrap(true);
    AppTheme::setRole(error_, TextRole::Error);
    error_->hide();

    connect(box_, &QCheckBox::stateChanged, this,
            [this](int state) { Q_EMIT changed(state == Qt::Checked); });

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    row->addWidget(box_, 0, Qt::AlignTop);
    row->addWidget(text_, 1, Qt::AlignTop);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(row);
    layout->addWidget(error_);
}

// The box and the sentence's first line share one middle line, whatever sizes the theme gives them.
void ContratoCheckbox::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    const int caja = box_->sizeHint().height();
    const int linea = text_->fontMetrics().height();
    // Only the smaller of the two is pushed down, by half the difference. With a box of 16 and a
    // line of 20, the box gets 2 and the text gets qMax(0, -2), which is 0.
    box_->setContentsMargins(0, qMax(0, (linea - caja) / 2), 0, 0);
    text_->setContentsMargins(0, qMax(0, (caja - linea) / 2), 0, 0);
}

QString ContratoCheckbox::direccionContrato()
{
    return settings::serviceAddress() + QStringLiteral("/contrato");
}

bool ContratoCheckbox::value() const
{
    return box_->isChecked();
}

void ContratoCheckbox::setValue(bool value)
{
    // Blocks the box's signals, so an owner that writes its own state back does not receive
    // changed in return.
    const QSignalBlocker quiet(box_);
    box_->setChecked(value);
}

void ContratoCheckbox::setErrorText(const std::optional<QString> &text)
{
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

std::optional<QString> ContratoCheckbox::errorText() const
{
    // isHidden() looks at the label's own flag, not at whether it is on screen, so an error set
    // before the form is first shown is still reported.
    if (error_->isHidden())
        return std::nullopt;
    return error_->text();
}

void ContratoCheckbox::abrirContrato()
{
    // Where no browser opens, the address is offered to copy.
    launch(this, [self = QPointer<QWidget>(this), url = direccionContrato()]() -> QCoro::Task<> {
        co_await abrirDireccion(self, url);
    });
}
