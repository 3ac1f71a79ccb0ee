/*
 * Makes page widgets from screen names, using two tables of functions: one for screens that need
 * nothing, one for pages of a record that need its id. When the application starts,
 * darPaginasAlKit gives the kit the one-argument lookup, the top bar and the session functions, so
 * the kit can open screens through this table. The remaining functions lead into those lookups, or
 * build a page directly when it needs a whole sale or a parent. An unknown name gives a titled
 * blank page in the first lookup and nullptr in the second.
 */
#include "screens/pantallas.h"

#include "core/navigation/app_navigator.h"
#include "core/navigation/paginas.h"
#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "screens/arca/arca_screen.h"
#include "screens/articulos/articulos_list_screen.h"
#include "screens/articulos/stock_faltante_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/caja/caja_historial_screen.h"
#include "screens/caja/caja_screen.h"
#include "screens/caja/dispositivos_list_screen.h"
#include "screens/camas/camas_screen.h"
#include "screens/clientes/cliente_detail_screen.h"
#include "screens/clientes/clientes_list_screen.h"
#include "screens/compras/compra_detail_screen.h"
#include "screens/compras/compras_list_screen.h"
#include "screens/comun/guardia_sesion.h"
#include "screens/empleados/empleados_list_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/widgets/home_top_bar.h"
#include "screens/medicacion/medicacion_screen.h"
#include "screens/menus/menus_screen.h"
#include "screens/notas_credito/nota_credito_form_screen.h"
#include "screens/notas_credito/notas_credito_list_screen.h"
#include "screens/notificaciones/notificaciones_screen.h"
#include "screens/perfil/perfil_screen.h"
#include "screens/personal/personal_screen.h"
#include "screens/point/point_cobros_screen.h"
#include "screens/pos/pos_screen.h"
#include "screens/presupuestos/presupuestos_list_screen.h"
#include "screens/proveedores/proveedores_list_screen.h"
#include "screens/remitos/remitos_list_screen.h"
#include "screens/reportes/reportes_screen.h"
#include "screens/residentes/residente_screen.h"
#include "screens/residentes/residentes_screen.h"
#include "screens/turno/turno_screen.h"
#include "screens/ventas/venta_detail_screen.h"
#include "screens/ventas/ventas_list_screen.h"

#include <QCoreApplication>
#include <QHash>

namespace {

using Fabrica = QWidget *(*)();

// A constructor has no address to store, so this wraps it in a plain function. The instances share
// one signature whatever the screen, which lets them sit in the same table.
template<typename Screen>
QWidget *nueva()
{
    return new Screen;
}

// The screens the program has, by class name. A screen joins by adding its line here.
const QHash<QString, Fabrica> &fabricas()
{
    // Built on the first call and kept for the run. The keys must match the requested names
    // exactly, since a misspelt one raises no error: crearPantalla then shows the blank page.
    static const QHash<QString, Fabrica> tabla {
            {QStringLiteral("ArcaScreen"), &nueva<ArcaScreen>},
            {QStringLiteral("ArticulosListScreen"), &nueva<ArticulosListScreen>},
            {QStringLiteral("CajaHistorialScreen"), &nueva<CajaHistorialScreen>},
            {QStringLiteral("CajaScreen"), &nueva<CajaScreen>},
            {QStringLiteral("CamasScreen"), &nueva<CamasScreen>},
            {QStringLiteral("ClientesListScreen"), &nueva<ClientesListScreen>},
            {QStringLiteral("ComprasListScreen"), &nueva<ComprasListScreen>},
            {QStringLiteral("EmpleadosListScreen"), &nueva<EmpleadosListScreen>},
            {QStringLiteral("DispositivosListScreen"), &nueva<DispositivosListScreen>},
            {QStringLiteral("HomeScreen"), &nueva<HomeScreen>},
            {QStringLiteral("LoginScreen"), &nueva<LoginScreen>},
            {QStringLiteral("MedicacionScreen"), &nueva<MedicacionScreen>},
            {QStringLiteral("MenusScreen"), &nueva<MenusScreen>},
            {QStringLiteral("NotasCreditoListScreen"), &nueva<NotasCreditoListScreen>},
            {QStringLiteral("NotificacionesScreen"), &nueva<NotificacionesScreen>},
            {QStringLiteral("PerfilScreen"), &nueva<PerfilScreen>},
            {QStringLiteral("PersonalScreen"), &nueva<PersonalScreen>},
            {QStringLiteral("PointCobrosScreen"), &nueva<PointCobrosScreen>},
            {QStringLiteral("ProveedoresListScreen"), &nueva<ProveedoresListScreen>},
            {QStringLiteral("RemitosListScreen"), &nueva<RemitosListScreen>},
            {QStringLiteral("PresupuestosListScreen"), &nueva<PresupuestosListScreen>},
            {QStringLiteral("ReportesScreen"), &nueva<ReportesScreen>},
            {QStringLiteral("PosScreen"), &nueva<PosScreen>},
            {QStringLiteral("ResidentesScreen"), &nueva<ResidentesScreen>},
            {QStringLiteral("StockFaltanteScreen"), &nueva<StockFaltanteScreen>},
            {QStringLiteral("TurnoScreen"), &nueva<TurnoScreen>},
            {QStringLiteral("VentasListScreen"), &nueva<VentasListScreen>},
    };
    return tabla;
}

using FabricaDeFicha = QWidget *(*)(const QString &id);

// The same wrapper for screens whose constructor takes a record's id. The id is passed on as it
// comes, with no check here.
template<typename Screen>
QWidget *nuevaFicha(const QString &id)
{
    return new Screen(id);
}

// The pages of one record, by class name; each is made with the record's id.
const QHash<QString, FabricaDeFicha> &fichas()
{
    // A table of its own because these functions take an argument. The one-argument crearPantalla
    // does not look here, so a record page must be asked for together with its id.
    static const QHash<QString, FabricaDeFicha> tabla {
            {QStringLiteral("ClienteDetailScreen"), &nuevaFicha<ClienteDetailScreen>},
            {QStringLiteral("CompraDetailScreen"), &nuevaFicha<CompraDetailScreen>},
            {QStringLiteral("ResidenteScreen"), &nuevaFicha<ResidenteScreen>},
            {QStringLiteral("VentaDetailScreen"), &nuevaFicha<VentaDetailScreen>},
    };
    return tabla;
}

// What tituloDe finds for a blank page. An empty seccion means the page belongs to no section.
struct Titulo
{
    QString titulo;
    std::optional<AppSection> seccion;
};

// The title and section of a page whose screen is missing: a section's label and value, or one of
// the other pages the frame opens.
Titulo tituloDe(const QString &nombre)
{
    // The sections are asked for without a user, so the title found does not depend on who is
    // signed in.
    for (const AppSectionEntry &entrada : buildAppSections(std::nullopt)) {
        if (entrada.screen == nombre)
            return {entrada.label, entrada.section};
    }
    if (nombre == QLatin1String("StockFaltanteScreen"))
        return {QStringLiteral("Stock faltante"), std::nullopt};
    // As a last resort the requested name itself is the title, which makes a missing table entry
    // visible on the page.
    return {nombre, std::nullopt};
}

// The top bar of the framed pages, following the session of the current container.
QWidget *barraSuperior()
{
    // The bar starts with no user and gets one by following the session. Without a current
    // container it stays as built.
    auto *barra = new HomeTopBar(std::nullopt, {});
    if (state::Container *contenedor = state::Container::current())
        barra->seguirSesion(*contenedor);
    return barra;
}

// The kit opens these pages, shows this bar and follows the session through the shell from the
// moment the application exists.
void darPaginasAlKit()
{
    // crearPantalla is overloaded, so the lambda is what selects the version that takes a name
    // alone.
    setPaginas({.crear = [](const QString &nombre) { return crearPantalla(nombre); },
                .barraSuperior = &barraSuperior,
                .seguirAcceso = &seguirAccesoDelUsuario,
                .guardarSesion = &guardarPaginaDeSesion});
}

} // namespace

// Qt runs the function while the application object is being constructed, so the kit has its pages
// before the first window asks for one.
Q_COREAPP_STARTUP_FUNCTION(darPaginasAlKit)

QWidget *crearPantalla(const QString &nombre)
{
    // QHash::value gives a null pointer for a name it does not hold, so one lookup both finds the
    // function and tells whether it exists.
    if (const Fabrica fabrica = fabricas().value(nombre))
        return fabrica();
    const Titulo t = tituloDe(nombre);
    auto *pagina = new AppScaffold(t.titulo, new QWidget, {.seccion = t.seccion});
    // The blank page takes the requested class name as its object name, as NotificacionesScreen
    // and PerfilScreen do for themselves, so it can be found in the same way.
    pagina->setObjectName(nombre);
    return pagina;
}

QWidget *crearPantalla(const QString &nombre, const QString &id)
{
    if (const FabricaDeFicha fabrica = fichas().value(nombre))
        return fabrica(id);
    // Unlike the version without an id there is no blank page here: a caller must be ready for
    // nullptr, as abrirPantalla is.
    return nullptr;
}

void abrirPantalla(QWidget *desde, const QString &nombre, const QString &id)
{
    // The navigator is found first, so no page is built that nothing would take. An unknown name
    // ends quietly as well.
    if (AppNavigator *navegador = AppNavigator::of(desde)) {
        if (QWidget *pagina = crearPantalla(nombre, id))
            navegador->push(pagina);
    }
}

QWidget *crearDetalleVenta(const QString &ventaId)
{
    return crearPantalla(QStringLiteral("VentaDetailScreen"), ventaId);
}

QWidget *crearNotaCredito(const VentaModel &venta)
{
    // The form needs the whole sale and not just an id, so it is made directly and stands in
    // neither table.
    return new NotaCreditoFormScreen(venta);
}

QWidget *crearInicio(QWidget *lugar)
{
    // The table's functions pass no parent, so a home made inside a given place has to be
    // constructed here.
    if (lugar)
        return new HomeScreen(lugar);
    return crearPantalla(QStringLiteral("HomeScreen"));
}

QWidget *pantallaDeSeccion(AppSection seccion, const std::optional<UserModel> &usuario)
{
    // Permission is checked before anything is built. An allowed section that is not in this
    // user's list still ends in nullptr. A listed one gives at least the titled blank page,
    // because crearPantalla with a name alone does not return null.
    if (!seccionPermitida(seccion, usuario))
        return nullptr;
    for (const AppSectionEntry &entrada : buildAppSections(usuario)) {
        if (entrada.section == seccion)
            return crearPantalla(entrada.screen);
    }
    return nullptr;
}
