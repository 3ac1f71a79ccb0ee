#include "screens/home/home_screen.h"

#include "models/acceso_secciones.h"
#include "core/navigation/app_navigator.h"
#include "core/navigation/paginas.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accesible.h"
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
#include "screens/comun/guardia_sesion.h"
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

    ancho_ = esAncho(this); // the tiles are made for the width the page opens at
    connect(resumen_, &ResumenDelDia::armado, this, &HomeScreen::pedirOrden);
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
    ordenar();
    if (!enfocada_) {
        enfocada_ = true;
        // The home opens with the keyboard on the first thing of its content, not in the top bar.
        for (QWidget *w : ordenDeLectura(pagina_)) {
            if (w->isVisibleTo(this) && w->isEnabled()) {
                w->setFocus(Qt::TabFocusReason);
                break;
            }
        }
    }
}

void HomeScreen::aplicarAncho()
{
    const bool antes = ancho_;
    ancho_ = esAncho(this);
    sidebar_->setVisible(ancho_);
    const int margen = ancho_ ? 28 : 16;
    pagina_->setMargenes(QMargins(margen, margen, margen, margen));
    resumen_->setAncho(ancho_);
    grilla_->setAncho(ancho_);
    if (antes != ancho_)
        ponerAccesos();
    pedirOrden();
}

void HomeScreen::mostrarUsuario(const std::optional<UserModel> &usuario)
{
    usuario_ = usuario;
    barra_->setUsuario(usuario);
    ponerAccesos();
}

QList<AppSectionEntry> HomeScreen::accesosPara(const std::optional<UserModel> &usuario, bool conSidebar)
{
    const QList<AppSectionEntry> todas = buildAppSections(usuario);
    QList<AppSectionEntry> visibles;
    for (const AppSectionEntry &e : todas) {
        if (e.visible)
            visibles.append(e);
    }
    // The new sale has no tile while the sidebar or the main button leads to it; on a narrow window
    // whose main button is the medication round nothing else would, so it keeps its tile there.
    if (conSidebar || ResumenDelDia::pantallaPrincipal(usuario) == QLatin1String("PosScreen"))
        return seccionesDeAcceso(visibles);
    return visibles;
}

void HomeScreen::ponerAccesos()
{
    const QList<AppSectionEntry> entradas = accesosPara(usuario_, ancho_);
    QStringList pantallas;
    for (const AppSectionEntry &e : entradas)
        pantallas << e.screen;
    if (accesosHechos_ && pantallas == pantallasAccesos_)
        return; // the same tiles: none is taken out under a reader or the keyboard
    accesosHechos_ = true;
    pantallasAccesos_ = pantallas;
    QList<AccesoSeccion *> accesos;
    for (const AppSectionEntry &entrada : entradas) {
        accesos.append(new AccesoSeccion(entrada.icon, entrada.label, entrada.color,
                                         [this, pantalla = entrada.screen]() { abrirSeccion(pantalla); }));
    }
    grilla_->setAccesos(accesos);
    pedirOrden();
}

void HomeScreen::pedirOrden()
{
    // Parts are made again at different times (the tiles with the session, the main button, the chips,
    // the top bar with the width): Tab is put back in reading order once they have all been made.
    if (ordenPendiente_)
        return;
    ordenPendiente_ = true;
    QMetaObject::invokeMethod(this, &HomeScreen::ordenar, Qt::QueuedConnection);
}

void HomeScreen::ordenar()
{
    ordenPendiente_ = false;
    ordenarTab(this);
}

void HomeScreen::abrirSeccion(const QString &pantalla)
{
    if (AppNavigator *navegador = AppNavigator::of(this))
        navegador->push(crearPantalla(pantalla));
}
