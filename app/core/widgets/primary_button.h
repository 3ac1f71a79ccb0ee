#pragma once
// The full-width main button of a form: 48 high, purple with a white label. While busy it is
// disabled, its fill fades to 60 % and a white spinner takes the label's place; when not busy it is
// enabled exactly when it has an action.

#include <QPushButton>

#include <functional>

class Spinner;

class PrimaryButton : public QPushButton
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit PrimaryButton(const QString &label, Action action = {}, QWidget *parent = nullptr);

    QString label() const { return label_; }
    void setLabel(const QString &label);

    // An empty action leaves the button disabled.
    void setAction(Action action);
    bool hasAction() const { return bool(action_); }

    void setBusy(bool busy);
    bool isBusy() const { return busy_; }
    // The spinner shown while busy.
    Spinner *spinner() const { return spinner_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();

    QString label_;
    Action action_;
    bool busy_ = false;
    Spinner *spinner_;
};
