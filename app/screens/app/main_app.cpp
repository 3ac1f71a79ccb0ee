#include "screens/app/main_app.h"

#include "core/navigation/app_navigator.h"
#include "core/theme/app_theme.h"
#include "screens/actualizacion/actualizacion_gate.h"
#include "screens/auth/splash_screen.h"
#include "screens/contrato/contrato_gate.h"

#include <QVBoxLayout>

#include <utility>

QString MainApp::title()
{
    return QStringLiteral("Gestión Quelvara");
}

MainApp::MainApp(QWidget *parent) : QWidget(parent), navigator_(new AppNavigator)
{
    setObjectName(QStringLiteral("mainApp"));
    setWindowTitle(title());

    // Inside a window, it is shown once its first page stands, and the window draws nothing new
    // until then. A widget shown in a window already on screen asks the X server where the pointer
    // is, and a window drawn again first waits until the server has taken its last frame: the
    // sign-in would otherwise wait twice for the window's first frame (its empty background) before
    // it is drawn.
    if (parent) {
        hide();
        QWidget *window = parent->window();
        if (window->updatesEnabled()) {
            heldWindow_ = window;
            window->setUpdatesEnabled(false);
        }
    }
    AppTheme::light().applyToApplication();

    navigator_->setObjectName(QStringLiteral("appNavigator"));
    auto *splash = new SplashScreen;
    navigator_->push(splash);
    contratoGate_ = new ContratoGate(navigator_);
    actualizacionGate_ = new ActualizacionGate(kBuildNumber, contratoGate_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(actualizacionGate_);

    if (parent)
        connect(splash, &SplashScreen::settled, this, [this]() { release(); }, Qt::SingleShotConnection);
}

MainApp::~MainApp()
{
    if (heldWindow_)
        heldWindow_->setUpdatesEnabled(true);
}

void MainApp::release()
{
    if (heldWindow_)
        std::exchange(heldWindow_, nullptr)->setUpdatesEnabled(true);
    show();
}
