#pragma once
// The VAT-status picker of the registration: an outlined drop-down labelled "Condición frente al
// IVA" the full width of its column, with the error text under it. It shows no item while the
// form's value is none.

#include "models/tenant_registration.h"

#include <QWidget>

#include <optional>

class QComboBox;
class QLabel;

class CondicionIvaDropdown : public QWidget
{
    Q_OBJECT
public:
    explicit CondicionIvaDropdown(QWidget *parent = nullptr);

    // The items, in order: "Monotributista", "Responsable Inscripto", "Exento".
    static QString etiqueta(CondicionIva condicion);

    std::optional<CondicionIva> value() const;
    void setValue(std::optional<CondicionIva> value);
    void setErrorText(const std::optional<QString> &text);
    std::optional<QString> errorText() const;

    QComboBox *comboBox() const { return combo_; }

Q_SIGNALS:
    void changed(CondicionIva value);

private:
    QComboBox *combo_;
    QLabel *error_;
};
