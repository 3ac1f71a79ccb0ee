#pragma once
// Sign-in with email and password, or with Google in the external browser; the way to the password
// reset and to the registration. While it exists it owns the browser sign-in callbacks, and empties
// them when it goes. A signed-in user replaces it with the home; a sign-in that needs a business
// choice opens that page on top.

#include "controllers/auth_controller.h"
#include "core/state/state.h"
#include "models/login_result.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class AccionGuardar;
class AppTextField;
class LoginGoogleButton;
class PrimaryButton;
class QPushButton;
class QToolButton;

class LoginScreen : public QWidget
{
    Q_OBJECT
public:
    explicit LoginScreen(QWidget *parent = nullptr);
    ~LoginScreen() override;

    // Shows `text` as a transient message; nothing once the page has closed.
    void mostrar(const QString &text);

    AppTextField *emailField() const { return email_; }
    AppTextField *passwordField() const { return password_; }
    PrimaryButton *submitButton() const { return ingresar_; }
    LoginGoogleButton *googleButton() const { return google_; }
    QToolButton *showPasswordButton() const { return verPassword_; }
    bool isPasswordShown() const { return mostrarPassword_; }

private:
    void submit();
    void submitGoogle();
    void flipPasswordShown();
    void showPasswordState();
    void onSessionState(const AuthState &state);
    void onPendingSelection(const std::optional<PendingTenantSelection> &pending);
    void leave();

    QPointer<state::Container> container_;
    AccionGuardar *mensajes_;
    AppTextField *email_;
    AppTextField *password_;
    QToolButton *verPassword_;
    PrimaryButton *ingresar_;
    LoginGoogleButton *google_;
    bool mostrarPassword_ = false;
    bool sessionHeard_ = false;
    bool pendingHeard_ = false;
    bool hadPending_ = false;
    state::Watch sessionWatch_;
    state::Watch pendingWatch_;
};
