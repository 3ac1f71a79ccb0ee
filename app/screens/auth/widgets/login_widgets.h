#pragma once
// The small views of the login: the "o" between the two ways in, and the Google button.

#include <QPushButton>
#include <QWidget>

#include <functional>

// A row: a thin lavender rule, the letter "o" with 12 on each side, another rule.
class LoginDivider : public QWidget
{
    Q_OBJECT
public:
    explicit LoginDivider(QWidget *parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The outlined "Continuar con Google" button, full width and 48 high, with a "G" glyph; disabled
// while it has no action.
class LoginGoogleButton : public QPushButton
{
    Q_OBJECT
public:
    using Action = std::function<void()>;

    explicit LoginGoogleButton(Action action = {}, QWidget *parent = nullptr);

    void setAction(Action action);
    bool hasAction() const { return bool(action_); }

private:
    Action action_;
};
