/*
 * Builds the tab pages and replaces them when the signed-in user's administrator flag changes. The
 * constructor creates an empty tab widget, and the watch on authControllerProvider feeds armar(),
 * which fills it. armar() is the one place that sets the page pointers, and refrescar() compares
 * the current tab with them to decide what to reload.
 */
#include "screens/personal/personal_screen.h"

#include "core/theme/app_theme.h"
#include "core/app_sections.h"
#include "core/theme/app_colors.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vista_asincrona.h"
#include "providers/auth_providers.h"
#include "screens/personal/equipo.h"
#include "screens/personal/grilla_turnos.h"
#include "screens/personal/nomina.h"

#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// A state with no value, or with a null user, counts as not an administrator.
bool esAdmin(const AuthState &s)
{
    return s.hasValue() && s.value() && s.value()->hasRole(QStringLiteral("admin_comercio"));
}

QIcon iconoPestana(const QString &nombre)
{
    return QIcon(iconoPixmap(nombre, QColor::fromRgba(AppColors::purple), 20));
}

} // namespace

PersonalScreen::PersonalScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Personal"), new QWidget, {.seccion = AppSection::personal}, parent)
{
    setObjectName(QStringLiteral("PersonalScreen"));
    pestanas_ = new QTabWidget;
    pestanas_->setObjectName(QStringLiteral("pestanasPersonal"));
    pestanas_->setDocumentMode(true);
    AppTheme::darRol(pestanas_, QStringLiteral("pestanasBlancas"));
    auto *col = new QVBoxLayout(cuerpo());
    col->setContentsMargins(0, 0, 0, 0);
    col->addWidget(pestanas_);
    setRefresco([this]() { return refrescar(); });

    if (state::Container *c = state::Container::current()) {
        usuario_ = state::watch(this, *c, authControllerProvider, [this](const AuthState &s) { armar(esAdmin(s)); });
    } else {
        armar(false);
    }
}

PersonalScreen::~PersonalScreen() = default;

void PersonalScreen::armar(bool admin)
{
    // armado_ lets the first call through: admin_ starts false, so armar(false) would otherwise
    // look unchanged and leave no tabs.
    if (armado_ && admin == admin_)
        return;
    armado_ = true;
    admin_ = admin;
    const int actual = pestanas_->currentIndex();
    while (pestanas_->count() > 0) {
        QWidget *w = pestanas_->widget(0);
        pestanas_->removeTab(0);
        // removeTab() only detaches the page and does not delete it.
        w->deleteLater();
    }
    grilla_ = new GrillaTurnos(admin);
    equipo_ = new Equipo(admin);
    pestanas_->addTab(grilla_, iconoPestana(QStringLiteral("calendar_week")), QStringLiteral("Turnos"));
    pestanas_->addTab(equipo_, iconoPestana(QStringLiteral("people")), QStringLiteral("Equipo"));
    nomina_ = nullptr;
    if (admin) {
        nomina_ = new Nomina;
        pestanas_->addTab(nomina_, iconoPestana(QStringLiteral("payments")), QStringLiteral("Nómina"));
    }
    // An administrator on tab 2 who loses the role has two tabs left, so the index falls back to
    // 0; the first build starts from -1 and also gives 0.
    pestanas_->setCurrentIndex(actual >= 0 && actual < pestanas_->count() ? actual : 0);
}

QCoro::Task<> PersonalScreen::refrescar()
{
    QWidget *w = pestanas_->currentWidget();
    if (w == grilla_)
        co_await grilla_->refrescar();
    else if (w == nomina_)
        co_await nomina_->refrescar();
    else if (w == equipo_)
        co_await equipo_->vista()->refrescar();
}
