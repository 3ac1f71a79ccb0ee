#include "screens/auth/register_screen.h"

#include "screens/auth/widgets/auth_layout.h"

#include <QLabel>
#include <QVBoxLayout>

RegisterScreen::RegisterScreen(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("registerScreen"));
    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(AuthLayout::title(QStringLiteral("Registrá tu residencia"), form));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new AuthLayout(form, true, false, this));
}
