#include "screens/auth/splash_screen.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/responsive.h"

#include <QLabel>
#include <QVBoxLayout>

SplashScreen::SplashScreen(QWidget *parent)
    : QWidget(parent), name_(new QLabel(QStringLiteral("Gestión Quelvara")))
{
    setObjectName(QStringLiteral("splashScreen"));
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor::fromRgba(AppColors::deep));
    setPalette(p);
    setStyleSheet(QStringLiteral("QLabel { color: %1; }").arg(QColor::fromRgba(AppColors::white).name()));

    name_->setObjectName(QStringLiteral("splashBrandName"));
    name_->setAlignment(Qt::AlignCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 24, 24, 24);
    layout->addStretch(1);
    layout->addWidget(name_);
    layout->addStretch(1);
    updateBrand();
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
    QFont font(AppTheme::fontFamily());
    font.setPixelSize(qRound(0.46 * brandSize()));
    name_->setFont(font);
}
