#include "screens/auth/widgets/condicion_iva_dropdown.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
constexpr CondicionIva kOrden[]
        = {CondicionIva::monotributista, CondicionIva::responsableInscripto, CondicionIva::exento};
}

QString CondicionIvaDropdown::etiqueta(CondicionIva condicion)
{
    switch (condicion) {
    case CondicionIva::monotributista:
        return QStringLiteral("Monotributista");
    case CondicionIva::responsableInscripto:
        return QStringLiteral("Responsable Inscripto");
    case CondicionIva::exento:
        return QStringLiteral("Exento");
    }
    return QString();
}

CondicionIvaDropdown::CondicionIvaDropdown(QWidget *parent)
    : QWidget(parent), combo_(new QComboBox), error_(new QLabel)
{
    setObjectName(QStringLiteral("condicionIvaDropdown"));
    const QString deep = QColor::fromRgba(AppColors::deep).name();
    const QString white = QColor::fromRgba(AppColors::white).name();
    const QString lavender = QColor::fromRgba(AppColors::lavender).name();

    auto *label = new QLabel(QStringLiteral("Condición frente al IVA"));
    QFont small(AppTheme::fontFamily());
    small.setPixelSize(12);
    label->setFont(small);
    label->setStyleSheet(QStringLiteral("color: %1;").arg(lavender));

    combo_->setObjectName(QStringLiteral("condicionIva"));
    combo_->setAccessibleName(label->text());
    for (CondicionIva c : kOrden)
        combo_->addItem(etiqueta(c), int(c));
    combo_->setCurrentIndex(-1);
    combo_->setPlaceholderText(QString());
    combo_->setMinimumHeight(48);
    combo_->setStyleSheet(QStringLiteral("QComboBox { color: %2; background: transparent; border: 1px solid "
                                         "rgba(228, 220, 242, 128); border-radius: 4px; padding: 0px 12px; }"
                                         "QComboBox:focus { border: 2px solid %4; }"
                                         "QComboBox QAbstractItemView { background: %1; color: %2; "
                                         "selection-background-color: %3; selection-color: %1; }")
                                  .arg(deep, white, lavender, QColor::fromRgba(AppColors::coral).name()));

    error_->setObjectName(QStringLiteral("condicionIvaError"));
    error_->setFont(small);
    error_->setWordWrap(true);
    error_->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(AppColors::errorOnDark).name()));
    error_->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(combo_);
    layout->addWidget(error_);

    connect(combo_, &QComboBox::activated, this,
            [this](int index) { Q_EMIT changed(CondicionIva(combo_->itemData(index).toInt())); });
}

std::optional<CondicionIva> CondicionIvaDropdown::value() const
{
    if (combo_->currentIndex() < 0)
        return std::nullopt;
    return CondicionIva(combo_->currentData().toInt());
}

void CondicionIvaDropdown::setValue(std::optional<CondicionIva> value)
{
    combo_->setCurrentIndex(value ? combo_->findData(int(*value)) : -1);
}

void CondicionIvaDropdown::setErrorText(const std::optional<QString> &text)
{
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

std::optional<QString> CondicionIvaDropdown::errorText() const
{
    if (error_->isHidden())
        return std::nullopt;
    return error_->text();
}
