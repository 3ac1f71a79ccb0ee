#include "screens/auth/splash_screen.h"

#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/widgets/company_title.h"
#include "core/widgets/negocio_brand.h"
#include "core/widgets/responsive.h"
#include "core/widgets/spinner.h"
#include "providers/auth_providers.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"

#include <QPointer>
#include <QVBoxLayout>

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent), brand_(new NegocioBrand(88)),
      spinner_(new Spinner(QColor::fromRgba(AppColors::coral), 28, 2.5)),
      company_(new CompanyTitle(20, 11, true))
{
    setObjectName(QStringLiteral("splashScreen"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgba(AppColors::deep));
    setPalette(p);

    brand_->setObjectName(QStringLiteral("splashBrand"));
    spinner_->setObjectName(QStringLiteral("splashProgress"));
    company_->setObjectName(QStringLiteral("splashCompany"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);
    layout->addStretch(1);
    layout->addWidget(brand_);
    layout->addSpacing(32);
    layout->addWidget(spinner_, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    layout->addWidget(company_);
    updateBrand();

    if (auto *container = state::Container::current())
        sessionWatch_ = state::watch(this, *container, authControllerProvider,
                                     [this](const AuthState &s) { onSessionState(s); });
}

int SplashScreen::brandSize() const
{
    return esEscritorio(this) ? 112 : 88;
}

void SplashScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    updateBrand();
}

void SplashScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    updateBrand();
}

void SplashScreen::updateBrand()
{
    brand_->setBaseSize(brandSize());
}

void SplashScreen::onSessionState(const AuthState &s)
{
    if (s.isLoading() || leaving_)
        return;
    // An error keeps the user it had before; without one the login follows.
    leave(s.hasValue() && s.value().has_value());
}

// Leaves on the next turn of the event loop, so that a state already settled when the splash is
// made waits until the splash stands in the navigator.
void SplashScreen::leave(bool signedIn)
{
    leaving_ = true;
    sessionWatch_.reset();
    QPointer<SplashScreen> self(this);
    QMetaObject::invokeMethod(
            this,
            [self, signedIn]() {
                AppNavigator *nav = self ? AppNavigator::of(self) : nullptr;
                if (!nav || !nav->pages().contains(self.data()))
                    return;
                QWidget *next = signedIn ? static_cast<QWidget *>(new HomeScreen) : new LoginScreen;
                if (nav->isCurrent(self))
                    nav->replace(next);
                else
                    nav->pushAndRemoveUntil(next);
            },
            Qt::QueuedConnection);
}
