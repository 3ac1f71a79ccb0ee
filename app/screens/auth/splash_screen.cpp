#include "screens/auth/splash_screen.h"

#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/widgets/company_title.h"
#include "core/widgets/negocio_brand.h"
#include "core/widgets/responsive.h"
#include "core/widgets/spinner.h"
#include "providers/auth_providers.h"
#include "screens/auth/login_screen.h"
#include "screens/pantallas.h"

#include <QPointer>
#include <QVBoxLayout>

namespace {

// A session that settles within this wait (a stored session usually does, read from the keychain)
// leads straight to its page: the splash's blocks are neither made, laid out nor drawn, and the
// window keeps its deep background until that page is drawn. One still loading then shows them.
constexpr std::chrono::milliseconds kEsperaDeLosBloques(150);

} // namespace

SplashScreen::SplashScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("splashScreen"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgba(AppColors::deep));
    setPalette(p);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->setSpacing(0);

    if (auto *container = state::Container::current())
        sessionWatch_ = state::watch(this, *container, authControllerProvider,
                                     [this](const AuthState &s) { onSessionState(s); });
    esperaDeLosBloques_ = appClock().schedule(kEsperaDeLosBloques, [this]() { makeBlocks(); });
}

void SplashScreen::makeBlocks(bool evenIfLeaving)
{
    if (brand_ || (leaving_ && !evenIfLeaving))
        return;
    brand_ = new NegocioBrand(88, this);
    spinner_ = new Spinner(QColor::fromRgba(AppColors::coral), 28, 2.5, this);
    company_ = new CompanyTitle(20, 11, true, this);
    brand_->setObjectName(QStringLiteral("splashBrand"));
    spinner_->setObjectName(QStringLiteral("splashProgress"));
    company_->setObjectName(QStringLiteral("splashCompany"));

    auto *column = static_cast<QVBoxLayout *>(layout());
    column->addStretch(1);
    column->addWidget(brand_);
    column->addSpacing(32);
    column->addWidget(spinner_, 0, Qt::AlignHCenter);
    column->addStretch(1);
    column->addWidget(company_);
    updateBrand();
    // Made on a splash already on screen: they show with it now, not on a later turn.
    if (isVisible()) {
        for (QWidget *block : {static_cast<QWidget *>(brand_), static_cast<QWidget *>(spinner_),
                               static_cast<QWidget *>(company_)})
            block->show();
    }
    Q_EMIT settled();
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
    if (brand_)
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
    esperaDeLosBloques_.reset();
    QPointer<SplashScreen> self(this);
    QMetaObject::invokeMethod(
            this,
            [self, signedIn]() {
                AppNavigator *nav = self ? AppNavigator::of(self) : nullptr;
                if (!nav || !nav->pages().contains(self.data())) {
                    // Nowhere to go: it stays, as it looks.
                    if (self)
                        self->makeBlocks(true);
                    return;
                }
                // Made in place: opening it does not move it, nor style its widgets again.
                QWidget *place = nav->lugarDePaginas();
                QWidget *next = signedIn ? static_cast<QWidget *>(crearInicio(place))
                                         : new LoginScreen(place);
                if (nav->isCurrent(self))
                    nav->replace(next);
                else
                    nav->pushAndRemoveUntil(next);
                if (self)
                    Q_EMIT self->settled();
            },
            Qt::QueuedConnection);
}
