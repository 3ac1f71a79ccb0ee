#include "screens/home/home_screen.h"

#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "providers/auth_providers.h"
#include "screens/auth/login_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

HomeScreen::HomeScreen(QWidget *parent)
    : QWidget(parent), container_(state::Container::current()), user_(new QLabel(this))
{
    setObjectName(QStringLiteral("homeScreen"));
    user_->setObjectName(QStringLiteral("homeUser"));
    user_->setAlignment(Qt::AlignCenter);
    user_->setStyleSheet(QStringLiteral("font-size: 18px;"));

    auto *logout = new QPushButton(QStringLiteral("Cerrar sesión"), this);
    logout->setObjectName(QStringLiteral("homeLogout"));
    logout->setProperty("class", QStringLiteral("outlined"));
    connect(logout, &QPushButton::clicked, this, [this]() {
        if (!container_)
            return;
        auto controller = container_->read(authControllerNotifierProvider);
        launch(this, [controller]() { return controller->logout(); });
    });

    auto *layout = new QVBoxLayout(this);
    layout->addStretch(1);
    layout->addWidget(user_);
    layout->addSpacing(16);
    layout->addWidget(logout, 0, Qt::AlignHCenter);
    layout->addStretch(1);

    if (container_)
        sessionWatch_ = state::watch(this, *container_, authControllerProvider,
                                     [this](const AuthState &s) { onSessionState(s); });
}

QString HomeScreen::shownUser() const
{
    return user_->text();
}

void HomeScreen::onSessionState(const AuthState &s)
{
    if (s.hasValue() && s.value().has_value()) {
        const UserModel &user = *s.value();
        user_->setText(user.nombreComercio ? QStringLiteral("%1 · %2").arg(user.name, *user.nombreComercio)
                                           : user.name);
        return;
    }
    if (s.isLoading() || left_)
        return;
    // Signed out: the login becomes the only page.
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav || !nav->pages().contains(this))
        return;
    left_ = true;
    nav->pushAndRemoveUntil(new LoginScreen);
}
