/*
 * Asks for an email and requests the reset link, then swaps the form for a confirmation. Both
 * views are built up front in one stack, and sent_ mirrors which one shows. enviar() runs the
 * request inside envio_, which also supplies the busy state and the failure text; setSent() is
 * reached only when the request ends without an exception. Nothing turns the stack back to the
 * form, so another request needs a new screen.
 */
#include "screens/auth/forgot_password_screen.h"

#include "controllers/mensaje_de_login.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/iconos.h"
#include "core/widgets/primary_button.h"
#include "providers/auth_providers.h"
#include "screens/auth/widgets/auth_layout.h"

#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kMailIcon = 72;

} // namespace

ForgotPasswordScreen::ForgotPasswordScreen(QWidget *parent)
    : QWidget(parent), container_(state::Container::current())
{
    setObjectName(QStringLiteral("forgotPasswordScreen"));

    // The form.
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(AuthLayout::title(QStringLiteral("¿Olvidaste tu contraseña?"), form));
    column->addSpacing(8);
    column->addWidget(AuthLayout::secondaryText(
            QStringLiteral("Escribí tu email y te mandamos un enlace para elegir una nueva."), form));
    column->addSpacing(24);
    AppTextFieldOptions options;
    options.teclado = Teclado::Email;
    options.accion = AccionTeclado::Listo;
    options.autofillHints = {QStringLiteral("email")};
    // Submitting from the keyboard and clicking the button both end in enviar(), so its checks
    // hold for either way.
    options.onSubmit = [this]() {
        enviar();
    };
    email_ = new AppTextField(QStringLiteral("Email"), options, form);
    email_->setObjectName(QStringLiteral("forgotEmail"));
    column->addWidget(email_);
    column->addSpacing(20);
    botonEnviar_ = new PrimaryButton(
            QStringLiteral("Enviar enlace"), [this]() { enviar(); }, form);
    botonEnviar_->setObjectName(QStringLiteral("forgotSend"));
    column->addWidget(botonEnviar_);
    envio_ = new AccionGuardar(this, botonEnviar_);
    // A failed request is worded by mensajeDeLogin(), as on the login page, and leaves the form in
    // view with the typed address.
    envio_->fallo([](const std::exception_ptr &error) { return mensajeDeLogin(error); });

    // The confirmation.
    auto *sent = new QWidget;
    sent->setObjectName(QStringLiteral("forgotSent"));
    auto *sentColumn = new QVBoxLayout(sent);
    sentColumn->setContentsMargins(0, 0, 0, 0);
    sentColumn->setSpacing(0);
    auto *icon = new QLabel(sent);
    icon->setPixmap(iconoPixmap(QStringLiteral("mark_email_read"), QColor::fromRgba(AppColors::coral),
                                kMailIcon, devicePixelRatioF()));
    icon->setAlignment(Qt::AlignCenter);
    sentColumn->addWidget(icon);
    sentColumn->addSpacing(20);
    auto *text = new QLabel(
            QStringLiteral(
                    "Si el correo está registrado, te llegará un enlace para elegir una contraseña nueva."),
            sent);
    text->setObjectName(QStringLiteral("forgotSentText"));
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    AppTheme::setRole(text, TextRole::Body);
    sentColumn->addWidget(text);
    sentColumn->addSpacing(20);
    auto *volver = new QPushButton(QStringLiteral("Volver a ingresar"), sent);
    volver->setObjectName(QStringLiteral("forgotBackToLogin"));
    volver->setProperty("class", QStringLiteral("text"));
    volver->setCursor(Qt::PointingHandCursor);
    // pop() is called on the navigator, not on this page. The isCurrent() check keeps a repeated
    // click, arriving once this page is no longer the current one, from popping another page.
    connect(volver, &QPushButton::clicked, this, [this]() {
        if (AppNavigator *nav = AppNavigator::of(this); nav && nav->isCurrent(this))
            nav->pop();
    });
    sentColumn->addWidget(volver, 0, Qt::AlignHCenter);

    // The order of insertion matters: the form is index 0 and shows first, the confirmation is
    // index 1, the number setSent() uses. The stack takes ownership of both.
    views_ = new QStackedWidget;
    views_->addWidget(form);
    views_->addWidget(sent);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthLayout(views_, true, true, this));
    // Focus given to the screen goes on to the email field.
    setFocusProxy(email_);
}

bool ForgotPasswordScreen::isBusy() const
{
    return envio_->ocupada();
}

void ForgotPasswordScreen::setSent()
{
    sent_ = true;
    views_->setCurrentIndex(1);
}

void ForgotPasswordScreen::enviar()
{
    // An address made only of blanks trims to nothing and is dropped without a message. container_
    // is null when the screen was built with no current container or that container has since been
    // destroyed.
    const QString email = email_->text().trimmed();
    if (email.isEmpty() || !container_)
        return;
    auto repository = container_->read(authRepositoryProvider);
    QPointer<ForgotPasswordScreen> self(this);
    // The task holds its own copy of the address, so editing the field meanwhile doesn't change
    // the request.
    envio_->ejecutar([self, repository, email]() -> QCoro::Task<> {
        co_await repository->forgotPassword(email);
        // The page may have been closed or deleted while the request ran, so this is asked after
        // the wait and through the weak pointer, before any member is touched.
        if (AppNavigator::muestra(self))
            self->setSent();
    });
}
