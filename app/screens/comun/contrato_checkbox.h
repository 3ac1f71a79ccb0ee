#pragma once
// The contract acceptance box: "Leí y acepto el contrato de uso." with a link that opens the
// contract page in the browser, and an optional error text under it. A click on the sentence ticks
// the box, a click on its link opens the contract. Used by the registration and
// the contract screen; the form keeps the value and sets it back with setValue().

#include <QWidget>

#include <optional>

class QCheckBox;
class QLabel;

class ContratoCheckbox : public QWidget
{
    Q_OBJECT
public:
    explicit ContratoCheckbox(QWidget *parent = nullptr);

    // The contract page: the service address followed by "/contrato" (not under the REST base).
    static QString direccionContrato();

    bool value() const;
    void setValue(bool value);
    // Shown under the row in red, small; none hides it.
    void setErrorText(const std::optional<QString> &text);
    std::optional<QString> errorText() const;

    QCheckBox *checkBox() const { return box_; }
    QLabel *link() const { return text_; }

Q_SIGNALS:
    // The box was ticked or unticked by the user (an undetermined state counts as false).
    void changed(bool value);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void abrirContrato();

    QCheckBox *box_;
    QLabel *text_;
    QLabel *error_;
};
