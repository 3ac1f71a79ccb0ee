/*
 * Wraps a combo box so that the form deals in an optional CondicionIva instead of item indexes.
 * Each item stores its enum value as an int, and value and setValue translate between that data
 * and the current index, with -1 standing for no choice. A choice by the user is announced through
 * changed, while setValue stays silent. The error is kept in the label itself, whose hidden flag
 * tells whether there is one.
 */
#include "screens/auth/widgets/condicion_iva_dropdown.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"

#include <QAbstractItemView>
#include <QColor>
#include <QComboBox>
#include <QLabel>
#include <QVBoxLayout>

namespace {
// Sets the order of the items, whatever the numeric order of the enum. A new condition needs an
// entry here and a case in etiqueta.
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
    QLabel *label = AppTheme::label(QStringLiteral("Condición frente al IVA"), TextRole::Caption);

    combo_->setObjectName(QStringLiteral("condicionIva"));
    combo_->setAccessibleName(label->text());
    for (CondicionIva c : kOrden)
        combo_->addItem(etiqueta(c), int(c));
    // Adding the first item to an empty combo box selects it, so the choice is cleared after the
    // loop, not before.
    combo_->setCurrentIndex(-1);
    combo_->setPlaceholderText(QString());
    combo_->setMinimumHeight(48);

    error_->setObjectName(QStringLiteral("condicionIvaError"));
    error_->setWordWrap(true);
    AppTheme::setRole(error_, TextRole::Error);
    error_->hide();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(label);
    layout->addWidget(combo_);
    layout->addWidget(error_);

    // The activated signal comes from user interaction alone, including picking the current item
    // again.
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
    // A value without an item gives -1 from findData and so ends up as no choice.
    combo_->setCurrentIndex(value ? combo_->findData(int(*value)) : -1);
}

void CondicionIvaDropdown::setErrorText(const std::optional<QString> &text)
{
    error_->setText(text.value_or(QString()));
    error_->setVisible(text.has_value());
}

std::optional<QString> CondicionIvaDropdown::errorText() const
{
    // isHidden reads the label's own flag; isVisible would also be false while the page around it
    // is not shown.
    if (error_->isHidden())
        return std::nullopt;
    return error_->text();
}
