#include "screens/app/main_app.h"

#include "core/navigation/app_navigator.h"
#include "core/theme/app_theme.h"
#include "screens/actualizacion/actualizacion_gate.h"
#include "screens/auth/splash_screen.h"
#include "screens/contrato/contrato_gate.h"

#include <QVBoxLayout>

QString MainApp::title()
{
    return QStringLiteral("Gestión Quelvara");
}

MainApp::MainApp(QWidget *parent) : QWidget(parent), navigator_(new AppNavigator)
{
    setObjectName(QStringLiteral("mainApp"));
    setWindowTitle(title());
    AppTheme::light().applyToApplication();

    navigator_->setObjectName(QStringLiteral("appNavigator"));
    navigator_->push(new SplashScreen);
    contratoGate_ = new ContratoGate(navigator_);
    actualizacionGate_ = new ActualizacionGate(kBuildNumber, contratoGate_);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(actualizacionGate_);
}
