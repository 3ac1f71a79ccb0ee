#pragma once
// The request of a password-reset link: the email form, then a confirmation once the link was sent.

#include "core/state/state.h"

#include <QPointer>
#include <QWidget>

class AccionGuardar;
class AppTextField;
class PrimaryButton;
class QPushButton;
class QStackedWidget;

class ForgotPasswordScreen : public QWidget
{
    Q_OBJECT
public:
    explicit ForgotPasswordScreen(QWidget *parent = nullptr);

    AppTextField *emailField() const { return email_; }
    PrimaryButton *sendButton() const { return botonEnviar_; }
    bool isBusy() const;
    bool isSent() const { return sent_; }

private:
    void enviar();
    void setSent();

    QPointer<state::Container> container_;
    QStackedWidget *views_;
    AppTextField *email_;
    PrimaryButton *botonEnviar_;
    AccionGuardar *envio_;
    bool sent_ = false;
};
