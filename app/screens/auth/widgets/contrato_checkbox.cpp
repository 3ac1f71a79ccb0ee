/*
 * Pairs a checkbox with a separate rich-text label whose link opens the contract, and puts an
 * error line below them. Because the text is not the checkbox's own, following the link does not
 * change the acceptance. A user's click on the box is reported through changed, whereas setValue
 * alters it silently. The contract's address is built from the service address at the moment the
 * link is used, and opening it runs as a launched task.
 */
#include "screens/auth/widgets/contrato_checkbox.h"

#include "core/async.h"
#include "core/widgets/abrir_direccion.h"
#include "core/settings.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QCheckBox>
#include <QColor>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

ContratoCheckbox::ContratoCheckbox(QWidget *parent)
    : QWidget(parent), box_(new QCheckBox), text_(new QLabel), error_(new QLabel)
{
    setObjectName(QStringLiteral("contratoCheckbox"));
    box_->setObjectName(QStringLiteral("contratoAceptado"));
    box_->setCursor(Qt::PointingHandCursor);
    const QString white = QColor::fromRgba(AppColors::white).name();
    const QString lavender = QColor::fromRgba(AppColors::lavender).name();
    text_->setObjectName(QStringLiteral("contratoEnlace"));
    text_->setTextFormat(Qt::RichText);
    text_->setWordWrap(true);
    // The link can be reached with Tab and opened with the keyboard as well as with the mouse.
    text_->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    text_->setStyleSheet(QStringLiteral("color: %1;").arg(white));
    // The href "contrato" is only a token that makes the words a link: the handler below ignores
    // it and takes the address from direccionContrato.
    text_->setText(QStringLiteral("Leí y acepto el <a href=\"contrato\" style=\"color: %1; text-decoration: "
                                  "underline;\">contrato de uso</a>.")
                           .arg(lavender));
    connect(text_, &QLabel::linkActivated, this, [this]() { abrirContrato(); });

    QFont small(AppTheme::fontFamily());
    small.setPixelSize(12);
    error_->setObjectName(QStringLiteral("contratoError"));
    error_->setFont(small);
    error_->setWordWrap(true);
    error_->setTextFormat(Qt::PlainText);
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::errorOnDark).name()));
    error_->hide();

    connect(box_, &QCheckBox::stateChanged, this,
            [this](int state) { Q_EMIT changed(state == Qt::Checked); });

    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // Top alignment keeps the box beside the first line when the text wraps.
    row->addWidget(box_, 0, Qt::AlignTop);
    row->addWidget(text_, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addLayout(row);
    layout->addWidget(error_);
}

QString ContratoCheckbox::direccionContrato()
{
    // The path brings its own slash, so the service address is expected to end without one.
    return settings::serviceAddress() + QStringLiteral("/contrato");
}

bool ContratoCheckbox::value() const
{
    return box_->isChecked();
}

void ContratoCheckbox::setValue(bool value)
{
    // Blocks the box's signals until the end of the method, so that a value set by the form does
    // not come back to it as changed.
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
    // The text alone cannot tell: an error set with an empty string is still an error and comes
    // back as an empty string, not as none.
    if (error_->isHidden())
        return std::nullopt;
    return error_->text();
}

void ContratoCheckbox::abrirContrato()
{
    // Where no browser opens, the address is offered to copy.
    launch(this, [self = QPointer<QWidget>(this), url = direccionContrato()]() -> QCoro::Task<> {
        // The task may outlive this widget; the QPointer then reads as null instead of pointing to
        // a deleted object.
        co_await abrirDireccion(self, url);
    });
}
