/*
 * Collects the credentials and starts a sign-in, but never takes the outcome from the call itself.
 * submit() and submitGoogle() hand over to the auth controller, and the result comes back through
 * two watched providers: onSessionState() shows the error or opens the home, onPendingSelection()
 * opens the business choice. The browser sign-in enters from outside through static
 * DeepLinkService callbacks, set in the constructor and emptied in the destructor. Both watch
 * handlers use flags to tell the state found at opening from a later change.
 */
#include "screens/auth/login_screen.h"

#include "controllers/mensaje_de_login.h"
#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "services/deep_link_service.h"
#include "core/theme/app_colors.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/iconos.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "providers/auth_providers.h"
#include "screens/auth/forgot_password_screen.h"
#include "screens/auth/register_screen.h"
#include "screens/auth/select_business_screen.h"
#include "screens/auth/widgets/auth_layout.h"
#include "screens/auth/widgets/login_widgets.h"
#include "screens/pantallas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

QPushButton *textButtonLogin(const QString &text, QWidget *parent)
{
    auto *button = new QPushButton(text, parent);
    button->setProperty("class", QStringLiteral("text"));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Gives null when the container is null, so each caller checks the result before using it.
std::shared_ptr<AuthController> controllerIn(state::Container *container)
{
    return container ? container->read(authControllerNotifierProvider) : nullptr;
}

} // namespace

LoginScreen::LoginScreen(QWidget *parent)
    : QWidget(parent), container_(state::Container::current()), mensajes_(new AccionGuardar(this, nullptr))
{
    setObjectName(QStringLiteral("loginScreen"));
    // This helper has no button of its own. It words both a failed browser start and the session
    // errors passed on by onSessionState().
    mensajes_->fallo([](const std::exception_ptr &error) { return mensajeDeLogin(error); });

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    column->addWidget(AuthLayout::secondaryText(QStringLiteral("Iniciar sesión"), form));
    column->addSpacing(16);

    AppTextFieldOptions emailOptions;
    emailOptions.teclado = Teclado::Email;
    emailOptions.accion = AccionTeclado::Siguiente;
    emailOptions.autofillHints = {QStringLiteral("email")};
    email_ = new AppTextField(QStringLiteral("Email"), emailOptions, form);
    email_->setObjectName(QStringLiteral("loginEmail"));
    column->addWidget(email_);
    column->addSpacing(14);

    // Built without a parent or an icon: it is handed to the password field as its suffix below,
    // and showPasswordState() gives it icon, tooltip and accessible name.
    verPassword_ = new QToolButton;
    verPassword_->setObjectName(QStringLiteral("loginShowPassword"));
    verPassword_->setAutoRaise(true);
    verPassword_->setCursor(Qt::PointingHandCursor);
    verPassword_->setIconSize(QSize(22, 22));
    verPassword_->setProperty("class", QStringLiteral("icon"));
    verPassword_->setFixedSize(40, 40);
    connect(verPassword_, &QToolButton::clicked, this, &LoginScreen::flipPasswordShown);

    AppTextFieldOptions passwordOptions;
    passwordOptions.obscure = true;
    passwordOptions.accion = AccionTeclado::Listo;
    passwordOptions.autofillHints = {QStringLiteral("password")};
    passwordOptions.onSubmit = [this]() {
        submit();
    };
    passwordOptions.suffix = verPassword_;
    password_ = new AppTextField(QStringLiteral("Contraseña"), passwordOptions, form);
    password_->setObjectName(QStringLiteral("loginPassword"));
    column->addWidget(password_);
    // The two fields fill together: one autofill group.
    email_->lineEdit()->setProperty("autofillGroup", QStringLiteral("login"));
    password_->lineEdit()->setProperty("autofillGroup", QStringLiteral("login"));

    auto *olvido = textButtonLogin(QStringLiteral("¿Olvidaste tu contraseña?"), form);
    olvido->setObjectName(QStringLiteral("loginForgot"));
    connect(olvido, &QPushButton::clicked, this, [this]() {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(new ForgotPasswordScreen);
    });
    auto *olvidoRow = new QHBoxLayout;
    olvidoRow->setContentsMargins(0, 4, 0, 4);
    olvidoRow->addStretch(1);
    olvidoRow->addWidget(olvido);
    column->addLayout(olvidoRow);

    ingresar_ = new PrimaryButton(
            QStringLiteral("Ingresar"), [this]() { submit(); }, form);
    ingresar_->setObjectName(QStringLiteral("loginSubmit"));
    column->addWidget(ingresar_);
    column->addSpacing(20);
    column->addWidget(new LoginDivider(form));
    column->addSpacing(20);
    // Starts with an empty action. onSessionState() puts submitGoogle() in once a state that is
    // not loading arrives, so without a container the button never gets one.
    google_ = new LoginGoogleButton({}, form);
    column->addWidget(google_);
    column->addSpacing(16);

    auto *registro = textButtonLogin(QStringLiteral("¿No tenés cuenta? Registrá tu residencia"), form);
    registro->setObjectName(QStringLiteral("loginRegister"));
    connect(registro, &QPushButton::clicked, this, [this]() {
        if (AppNavigator *nav = AppNavigator::of(this))
            nav->push(new RegisterScreen);
    });
    column->addWidget(registro, 0, Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthLayout(form, false, true, this));
    setFocusProxy(email_);
    // Has to come after both password_ and verPassword_ exist, since it writes to the two of them.
    showPasswordState();

    // The browser sign-in answers through these while this screen exists.
    QPointer<state::Container> container = container_;
    // The callbacks are held in static slots, outside the widget tree, so they capture weak
    // pointers: a destroyed page or container reads as null instead of dangling.
    QPointer<LoginScreen> self(this);
    // A page already out of the stack (not yet deleted) takes nothing either.
    DeepLinkService::onGoogleToken = [self, container](const QString &token) {
        auto controller = controllerIn(container);
        if (controller && AppNavigator::muestra(self))
            launch(container,
                   [controller, token]() { return controller->completeGoogleLoginDesktop(token); });
    };
    // Only the null check is needed here, because mostrar() itself asks whether the page is still
    // shown.
    DeepLinkService::onGoogleError = [self](const QString &message) {
        if (self)
            self->mostrar(message);
    };
    DeepLinkService::onGoogleTenantSelection
            = [self, container](const QString &ticket, const QList<TenantOption> &tenants) {
                  auto controller = controllerIn(container);
                  if (controller && AppNavigator::muestra(self))
                      controller->pendingGoogleTenantSelectionDesktop(ticket, tenants);
              };

    // With no container there is nothing to watch or to sign in with: the page still draws, but a
    // completed form submits nothing. The watches are kept as members, so they last as long as the
    // page.
    if (container_) {
        sessionWatch_ = state::watch(this, *container_, authControllerProvider,
                                     [this](const AuthState &s) { onSessionState(s); });
        pendingWatch_ = state::watch(
                this, *container_, pendingTenantSelectionProvider,
                [this](const std::optional<PendingTenantSelection> &p) { onPendingSelection(p); });
    }
}

LoginScreen::~LoginScreen()
{
    leave();
}

// The callbacks are single slots: whoever set them, they are emptied when a login screen goes.
void LoginScreen::leave()
{
    DeepLinkService::clearCallbacks();
}

void LoginScreen::mostrar(const QString &text)
{
    if (AppNavigator::muestra(this))
        SnackBar::showMessage(this, text);
}

void LoginScreen::flipPasswordShown()
{
    mostrarPassword_ = !mostrarPassword_;
    showPasswordState();
}

// Brings the field and the button in line with mostrarPassword_. Icon and tooltip name what the
// next click does, not the present state: while the password is visible they are "visibility_off"
// and "Ocultar contraseña". The button has no text, so the tip also serves as its accessible name.
void LoginScreen::showPasswordState()
{
    password_->setObscure(!mostrarPassword_);
    const QString icon = mostrarPassword_ ? QStringLiteral("visibility_off") : QStringLiteral("visibility");
    verPassword_->setIcon(iconoPixmap(icon, QColor::fromRgba(AppColors::lavender), 22, devicePixelRatioF()));
    const QString tip
            = mostrarPassword_ ? QStringLiteral("Ocultar contraseña") : QStringLiteral("Ver contraseña");
    verPassword_->setToolTip(tip);
    verPassword_->setAccessibleName(tip);
}

void LoginScreen::submit()
{
    // Only the email is trimmed. An email of three blanks counts as empty and brings the message,
    // while a password of three blanks is sent.
    const QString email = email_->text().trimmed();
    const QString password = password_->text(); // sent exactly as typed
    if (email.isEmpty() || password.isEmpty()) {
        mostrar(QStringLiteral("Completá tu email y tu contraseña."));
        return;
    }
    auto controller = controllerIn(container_);
    if (!controller)
        return;
    // The result isn't read here: success, refusal and the loading state all reach the page
    // through the watched providers.
    launch(this, [controller, email, password]() { return controller->login(email, password); });
}

void LoginScreen::submitGoogle()
{
    auto controller = controllerIn(container_);
    if (!controller)
        return;
    // A browser that could not be opened: the page is offered to copy.
    mensajes_->ejecutar([controller]() { return controller->loginWithGoogleDesktop(); });
}

// Runs for every session state. The buttons are updated before any return, so they follow the
// loading state even on the first call or while another page is on top; messages and navigation
// come only after the checks.
void LoginScreen::onSessionState(const AuthState &s)
{
    const bool loading = s.isLoading();
    ingresar_->setBusy(loading);
    // While a sign-in is loading the Google button has no action, so a click can't start a second
    // one.
    if (loading)
        google_->setAction({});
    else
        google_->setAction([this]() { submitGoogle(); });

    // The state as it stood when the screen opened is not news.
    const bool first = !sessionHeard_;
    sessionHeard_ = true;
    if (first || loading)
        return;
    AppNavigator *nav = AppNavigator::of(this);
    // The registration page watches the same provider and can lie on top of this one. Without this
    // check both pages would show its errors and both would open the home.
    if (!nav || !nav->isCurrent(this))
        return;
    if (s.hasError()) {
        mensajes_->mostrarFallo(s.error());
    } else if (s.hasValue() && s.value().has_value()) {
        // Replaces this page instead of covering it, so going back from the home doesn't lead to
        // the login.
        nav->replace(crearInicio());
    }
}

// Opens the business choice when a selection appears; a change from one selection to another, or
// one that was already there when the screen opened, opens nothing.
void LoginScreen::onPendingSelection(const std::optional<PendingTenantSelection> &pending)
{
    // Uses the flags of the previous call, so it must run before they are updated. With calls
    // none, A, B, none, C: the first only sets pendingHeard_, A opens the page, B finds
    // hadPending_ true and opens nothing, the next none clears it, and C opens again.
    const bool opened = pendingHeard_ && pending.has_value() && !hadPending_;
    pendingHeard_ = true;
    hadPending_ = pending.has_value();
    if (!opened)
        return;
    if (AppNavigator *nav = AppNavigator::of(this))
        nav->push(new SelectBusinessScreen);
}
