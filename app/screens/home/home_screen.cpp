#include "screens/home/home_screen.h"

#include "models/acceso_secciones.h"
#include "core/navigation/app_navigator.h"
#include "core/navigation/paginas.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_sidebar.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/refresco.h"
#include "core/widgets/responsive.h"
#include "providers/auth_providers.h"
#include "providers/caja_providers.h"
#include "providers/notificaciones_providers.h"
#include "providers/ventas_providers.h"
#include "screens/home/widgets/acceso_seccion.h"
#include "screens/home/widgets/home_top_bar.h"
#include "screens/home/widgets/resumen_del_dia.h"
#include "screens/app/guardia_sesion.h"
#include "screens/pantallas.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoColumna = 1200;

// Reads this device's register again; ends when it has been read (well or not).
QCoro::Task<> refrescarCaja(QPointer<state::Container> contenedor)
{
    if (!contenedor)
        co_return;
    const auto caja = contenedor->read(cajaControllerNotifierProvider);
    co_await caja->refresh();
}

} // namespace

HomeScreen::HomeScreen(QWidget *parent)
    : QWidget(parent), contenedor_(state::Container::current()), barra_(new HomeTopBar(std::nullopt, {})),
      sidebar_(new AppSidebar(std::nullopt)), pagina_(nullptr), desplazable_(nullptr),
      resumen_(new ResumenDelDia(false)), grilla_(new GrillaAccesos), refrescar_(nullptr)
{
    setObjectName(QStringLiteral("homeScreen"));
    AppTheme::paintPage(this);

    auto *columna = new QWidget;
    columna->setObjectName(QStringLiteral("homeColumna"));
    auto *columnaLayout = new QVBoxLayout(columna);
    columnaLayout->setContentsMargins(0, 0, 0, 0);
    columnaLayout->setSpacing(0);

    refrescar_ = new BotonRefrescar(
            this, [this]() { return refrescar(); }, QColor::fromRgba(AppColors::purple));
    auto *cabecera = new QHBoxLayout;
    cabecera->setContentsMargins(0, 0, 0, 0);
    cabecera->addWidget(resumen_, 1);
    cabecera->addWidget(refrescar_, 0, Qt::AlignTop);
    columnaLayout->addLayout(cabecera);
    columnaLayout->addSpacing(24);

    auto *accesos = AppTheme::label(QStringLiteral("Accesos"), TextRole::Subtitle);
    accesos->setObjectName(QStringLiteral("tituloAccesos"));
    columnaLayout->addWidget(accesos);
    columnaLayout->addSpacing(12);
    columnaLayout->addWidget(grilla_);

    pagina_ = new ColumnaCentrada(columna, kAnchoColumna,
                                  {.desplazable = true, .vertical = ColumnaCentrada::Vertical::Arriba});
    pagina_->setObjectName(QStringLiteral("homeContenido"));
    desplazable_ = pagina_->desplazable();
    desplazable_->setObjectName(QStringLiteral("homeDesplazable"));

    auto *fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    fila->addWidget(sidebar_);
    fila->addWidget(pagina_, 1);

    auto *pagina = new QVBoxLayout(this);
    pagina->setContentsMargins(0, 0, 0, 0);
    pagina->setSpacing(0);
    pagina->addWidget(barra_);
    pagina->addLayout(fila, 1);

    if (contenedor_) {
        barra_->setCerrarSesion(accionCerrarSesion(*contenedor_));
        sesion_ = state::watch(this, *contenedor_, authControllerProvider,
                               [this](const AuthState &s) { mostrarUsuario(s.valueOr(std::nullopt)); });
        guardia_ = guardarSesion(this, *contenedor_);
    } else {
        mostrarUsuario(std::nullopt);
    }
    aplicarAncho();
}

HomeScreen::~HomeScreen() = default;

QCoro::Task<> HomeScreen::refrescar()
{
    QPointer<state::Container> contenedor = contenedor_;
    if (contenedor) {
        contenedor->invalidate(notificacionesProvider);
        contenedor->invalidate(ventasEstadisticasProvider);
    }
    co_await refrescarCaja(contenedor);
}

void HomeScreen::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    aplicarAncho();
}

void HomeScreen::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    aplicarAncho();
}

void HomeScreen::aplicarAncho()
{
    ancho_ = esAncho(this);
    sidebar_->setVisible(ancho_);
    const int margen = ancho_ ? 28 : 16;
    pagina_->setMargenes(QMargins(margen, margen, margen, margen));
    resumen_->setAncho(ancho_);
    grilla_->setAncho(ancho_);
}

void HomeScreen::mostrarUsuario(const std::optional<UserModel> &usuario)
{
    barra_->setUsuario(usuario);
    QList<AccesoSeccion *> accesos;
    for (const AppSectionEntry &entrada : seccionesDeAcceso(buildAppSections(usuario))) {
        if (!entrada.visible)
            continue;
        accesos.append(new AccesoSeccion(entrada.icon, entrada.label, entrada.color,
                                         [this, pantalla = entrada.screen]() { abrirSeccion(pantalla); }));
    }
    grilla_->setAccesos(accesos);
}

void HomeScreen::abrirSeccion(const QString &pantalla)
{
    if (AppNavigator *navegador = AppNavigator::of(this))
        navegador->push(crearPantalla(pantalla));
}
