// The application frame and the home: sidebar moves, "Volver", the width rules, the refresh
// mechanism, the Argentina clock, the avatar's initials and the section permission on every way in.

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/campos.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/app_sidebar.h"
#include "core/widgets/live_clock.h"
#include "core/widgets/refresco.h"
#include "core/widgets/user_avatar.h"
#include "demo_con_sesion.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "lector_por_bus.h"
#include "providers/caja_providers.h"
#include "providers/notificaciones_providers.h"
#include "providers/quelvara_providers.h"
#include "providers/ventas_providers.h"
#include "registro_pruebas.h"
#include "screens/auth/login_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/widgets/acceso_seccion.h"
#include "screens/home/widgets/home_top_bar.h"
#include "screens/home/widgets/piezas_resumen.h"
#include "screens/home/widgets/resumen_del_dia.h"
#include "screens/comun/notificaciones_boton.h"
#include "screens/pantallas.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QAccessible>
#include <QLabel>
#include <QVBoxLayout>
#include <QLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <ctime>

namespace {

// The main window's page stack with a new home, shown at a width, in a container whose notices
// need no service.
struct Ventana
{
    explicit Ventana(int ancho, int alto = 800, std::optional<UserModel> usuario = std::nullopt)
    {
        testkit::sesionDePrueba(contenedor, std::move(usuario));
        nav.resize(ancho, alto);
        nav.push(crearInicio());
        nav.show();
        QApplication::processEvents();
    }
    state::Container contenedor {state::override(notificacionesProvider, NotificacionesModel {}),
                                 state::override(cajaControllerProvider, std::optional<CajaModel>()),
                                 state::override(resumenResidenciaProvider, ResumenResidenciaModel {}),
                                 state::override(ventasEstadisticasProvider, VentasEstadisticasModel {})};
    AppNavigator nav;

    QWidget *pagina() const { return nav.currentPage(); }
    HomeScreen *home() const { return qobject_cast<HomeScreen *>(nav.currentPage()); }
    AppScaffold *scaffold() const { return qobject_cast<AppScaffold *>(nav.currentPage()); }
    AppSidebar *sidebar() const { return pagina()->findChild<AppSidebar *>(); }
    void tocar(const QString &etiqueta) const
    {
        SidebarTile *tile = sidebar()->tile(etiqueta);
        QVERIFY2(tile, qPrintable(etiqueta));
        QTest::mouseClick(tile, Qt::LeftButton);
        QApplication::processEvents();
    }
};

AccesoSeccion *acceso(HomeScreen *home, const QString &etiqueta)
{
    for (AccesoSeccion *a : home->grilla()->accesos()) {
        if (a->text() == etiqueta)
            return a;
    }
    return nullptr;
}

QStringList etiquetasDe(const QList<SidebarTile *> &tiles)
{
    QStringList etiquetas;
    for (SidebarTile *t : tiles)
        etiquetas << t->text();
    return etiquetas;
}

QStringList etiquetasDe(const QList<AccesoSeccion *> &accesos)
{
    QStringList etiquetas;
    for (AccesoSeccion *a : accesos)
        etiquetas << a->text();
    return etiquetas;
}

} // namespace

class TestFrame : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void sidebarReemplazaEInicioDaHomeNueva();
    void accesosApilanYVolverCierra();
    void volverEnLaUnicaPaginaDaInicio();
    void anchoDelScaffold_data();
    void anchoDelScaffold();
    void columnasDeLaHome_data();
    void columnasDeLaHome();
    void grillaUmbralYAnchosIguales();
    void refrescoConBotonYF5();
    void relojEnHoraArgentina_data();
    void relojEnHoraArgentina();
    void iniciales_data();
    void iniciales();
    void permisoIgualEnTodasLasEntradas_data();
    void permisoIgualEnTodasLasEntradas();
    void accesosSinNuevaVenta();
    void barraSuperior_data();
    void barraSuperior();
    void guardiaDeSesion_data();
    void guardiaDeSesion();
    void cerrarSesionDesdeLaBarra();
    void cadaPaginaPintaSuFondo_data();
    void cadaPaginaPintaSuFondo();
    void seccionBajaQuedaALaVista();
    void etiquetasEnterasYSinScrollVacio_data();
    void etiquetasEnterasYSinScrollVacio();
    void cadaPaginaSeLeeMientrasSeArma();
    void paginaAbiertaConservaLaSeccion();
    void formularioEnfocaSuPrimerCampoYEscVuelve();
    void homeConTabEnOrdenDeLectura();
    void homeAbreConEnterYEspacio_data();
    void homeAbreConEnterYEspacio();
    void nuevaVentaAlcanzableEnCadaAncho_data();
    void nuevaVentaAlcanzableEnCadaAncho();
    void fotosDeLaHome();
};

void TestFrame::sidebarReemplazaEInicioDaHomeNueva()
{
    Ventana v(1440, 900);
    QPointer<QWidget> home = v.pagina();
    QVERIFY(v.home());
    QVERIFY(v.sidebar()->isVisible());
    // On the home "Inicio" is highlighted and inert.
    QVERIFY(v.sidebar()->tile("Inicio")->seleccionado());
    v.tocar("Inicio");
    QCOMPARE(v.pagina(), home.data());

    // Without a user: "Inicio" and the eight sections open to everybody.
    QCOMPARE(v.sidebar()->tiles().size(), 1 + 8);

    v.tocar("Residentes");
    QCOMPARE(v.nav.depth(), 1);
    QVERIFY(v.scaffold());
    QCOMPARE(v.scaffold()->titulo(), "Residentes");
    QCOMPARE(v.scaffold()->seccion(), AppSection::residentes);
    QTRY_VERIFY(home.isNull()); // replaced, not kept below

    // The section's own tile is highlighted and inert; another section replaces the page again.
    QPointer<QWidget> residentes = v.pagina();
    QVERIFY(v.sidebar()->tile("Residentes")->seleccionado());
    QVERIFY(!v.sidebar()->tile("Inicio")->seleccionado());
    v.tocar("Residentes");
    QCOMPARE(v.pagina(), residentes.data());
    v.tocar("Caja");
    QCOMPARE(v.nav.depth(), 1);
    QCOMPARE(v.scaffold()->titulo(), "Caja");

    v.tocar("Inicio");
    QCOMPARE(v.nav.depth(), 1);
    QVERIFY(v.home());
    QVERIFY(v.sidebar()->tile("Inicio")->seleccionado());
}

void TestFrame::accesosApilanYVolverCierra()
{
    Ventana v(1440, 900);
    HomeScreen *home = v.home();
    QCOMPARE(etiquetasDe(home->grilla()->accesos()),
             QStringList({"Residentes", "Habitaciones", "Personal", "Menús", "Artículos", "Clientes", "Caja",
                          "Proveedores"}));

    QTest::mouseClick(acceso(home, "Habitaciones"), Qt::LeftButton);
    QCOMPARE(v.nav.depth(), 2);
    QCOMPARE(v.scaffold()->titulo(), "Habitaciones");
    // A page that is not a section's own screen keeps the section it was opened from highlighted.
    v.nav.push(crearPantalla("NotificacionesScreen"));
    QVERIFY(!v.sidebar()->tile("Inicio")->seleccionado());
    QVERIFY(v.sidebar()->tile("Habitaciones")->seleccionado());

    for (int depth : {2, 1}) {
        QTest::mouseClick(v.pagina()->findChild<QToolButton *>("botonVolver"), Qt::LeftButton);
        QCOMPARE(v.nav.depth(), depth);
    }
    QCOMPARE(v.pagina(), home);
}

// "Volver" on the only page opens a new home instead of leaving the window empty.
void TestFrame::volverEnLaUnicaPaginaDaInicio()
{
    Ventana v(1440, 900);
    v.tocar("Clientes");
    QCOMPARE(v.nav.depth(), 1);
    QPointer<QWidget> clientes = v.pagina();
    auto *volver = v.pagina()->findChild<QToolButton *>("botonVolver");
    QCOMPARE(volver->toolTip(), "Volver");
    QTest::mouseClick(volver, Qt::LeftButton);
    QCOMPARE(v.nav.depth(), 1);
    QVERIFY(v.home());
    QTRY_VERIFY(clientes.isNull());
}

void TestFrame::anchoDelScaffold_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<bool>("ancha");
    QTest::newRow("900") << 900 << false;
    QTest::newRow("901") << 901 << true;
}

void TestFrame::anchoDelScaffold()
{
    QFETCH(int, ancho);
    QFETCH(bool, ancha);
    Ventana v(1440, 900);
    v.tocar("Personal");
    v.nav.resize(ancho, 800);
    QApplication::processEvents();
    QCOMPARE(v.scaffold()->ancho(), ancha);
    QCOMPARE(v.sidebar()->isVisible(), ancha);
    QVERIFY(v.scaffold()->barraSuperior()->isVisible());
    QCOMPARE(qobject_cast<HomeTopBar *>(v.scaffold()->barraSuperior())->escritorio(), ancha);
    // The content column is at most 1400 wide, centred.
    v.nav.resize(2000, 800);
    QApplication::processEvents();
    QWidget *columna = v.scaffold()->cuerpo()->parentWidget();
    QCOMPARE(columna->width(), AppScaffold::kAnchoMaximo);
    const int libre = 2000 - AppSidebar::kAncho - AppScaffold::kAnchoMaximo;
    QVERIFY(qAbs(columna->mapTo(v.scaffold(), QPoint(0, 0)).x() - (AppSidebar::kAncho + libre / 2)) <= 1);
}

void TestFrame::columnasDeLaHome_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("columnas");
    QTest::addColumn<int>("margen");
    QTest::newRow("1440") << 1440 << 4 << 28;
    QTest::newRow("901") << 901 << 4 << 28;
    QTest::newRow("900") << 900 << 3 << 16;
    QTest::newRow("500") << 500 << 2 << 16;
}

void TestFrame::columnasDeLaHome()
{
    QFETCH(int, ancho);
    QFETCH(int, columnas);
    QFETCH(int, margen);
    Ventana v(ancho, 700);
    HomeScreen *home = v.home();
    QCOMPARE(home->sidebar()->isVisible(), ancho > 900);
    QCOMPARE(home->barraSuperior()->escritorio(), ancho > 900);
    QCOMPARE(home->grilla()->columnas(), columnas);
    const QList<AccesoSeccion *> tiles = home->grilla()->accesos();
    QCOMPARE(tiles[1]->y(), columnas > 1 ? tiles[0]->y() : tiles[0]->y() + tiles[0]->height() + 12);
    QCOMPARE(tiles[columnas]->x(), tiles[0]->x()); // the row wraps after `columnas` tiles
    QCOMPARE(tiles[columnas]->y(), tiles[0]->y() + tiles[0]->height() + GrillaAccesos::kEspacio);
    const int izquierda
            = home->grilla()->mapTo(home, QPoint(0, 0)).x() - (ancho > 900 ? AppSidebar::kAncho : 0);
    QCOMPARE(izquierda, margen);
}

void TestFrame::grillaUmbralYAnchosIguales()
{
    GrillaAccesos grilla;
    QCOMPARE(grilla.columnas(520), 2);
    QCOMPARE(grilla.columnas(521), 3);
    grilla.setAncho(true);
    QCOMPARE(grilla.columnas(521), 4);

    // 7 tiles in 4 columns: the second row's 3 tiles are as wide as the first row's.
    QList<AccesoSeccion *> tiles;
    for (int i = 0; i < 7; ++i)
        tiles << new AccesoSeccion("bed", QString::number(i), Qt::blue, {});
    grilla.setAccesos(tiles);
    grilla.resize(1000, grilla.heightForWidth(1000));
    grilla.show();
    const int ancho = (1000 - 12 * 3) / 4;
    for (AccesoSeccion *t : tiles)
        QCOMPARE(t->width(), ancho);
    QCOMPARE(tiles[4]->geometry().topLeft(), QPoint(0, tiles[0]->height() + 12));
    QCOMPARE(tiles[6]->x(), tiles[2]->x());
    QCOMPARE(grilla.height(), 2 * tiles[0]->height() + 12);
}

void TestFrame::refrescoConBotonYF5()
{
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    Ventana v(1440, 900);
    int veces = 0;
    bool abierta = false;
    auto *pagina = new AppScaffold("Lista", new QWidget);
    pagina->setRefresco([&]() -> QCoro::Task<> {
        ++veces;
        abierta = true;
        co_await appClock().sleep(std::chrono::seconds(1));
        abierta = false;
    });
    v.nav.push(pagina);
    v.nav.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&v.nav));

    BotonRefrescar *boton = pagina->botonRefrescar();
    QTest::mouseClick(boton, Qt::LeftButton);
    QCOMPARE(veces, 1);
    QVERIFY(boton->ocupado() && !boton->isEnabled());
    QTest::keyClick(&v.nav, Qt::Key_F5); // busy: ignored
    QCOMPARE(veces, 1);
    reloj.advance(std::chrono::seconds(1));
    QVERIFY(!abierta && !boton->ocupado() && boton->isEnabled());

    QTest::keyClick(&v.nav, Qt::Key_F5);
    QCOMPARE(veces, 2);
    reloj.advance(std::chrono::seconds(1));

    // Only the page on top answers F5 (a page of its own: a screen that reads the service would leave
    // its request running into the next test).
    int vecesArriba = 0;
    auto *arriba = new AppScaffold("Otra", new QWidget);
    arriba->setRefresco([&]() -> QCoro::Task<> {
        ++vecesArriba;
        co_return;
    });
    v.nav.push(arriba);
    QTest::keyClick(&v.nav, Qt::Key_F5);
    QCOMPARE(vecesArriba, 1);
    QCOMPARE(veces, 2);
}

void TestFrame::relojEnHoraArgentina_data()
{
    QTest::addColumn<QByteArray>("zona"); // the computer's own zone
    QTest::addColumn<QDateTime>("instante");
    QTest::addColumn<QString>("fecha");
    QTest::addColumn<QString>("hora");
    QTest::addColumn<QString>("fechaSiguiente"); // one second later
    const QDateTime ejemplo(QDate(2025, 1, 1), QTime(2, 30, 5), Qt::UTC);
    const QDateTime cambio(QDate(2025, 1, 1), QTime(2, 59, 59), Qt::UTC);
    QTest::newRow("Tokio") << QByteArray("Asia/Tokyo") << ejemplo << "Martes, 31/12/2024"
                           << "23:30:05"
                           << "Martes, 31/12/2024";
    QTest::newRow("Madrid, cambio de día") << QByteArray("Europe/Madrid") << cambio << "Martes, 31/12/2024"
                                           << "23:59:59"
                                           << "Miércoles, 01/01/2025";
    QTest::newRow("Nueva York en verano")
            << QByteArray("America/New_York") << QDateTime(QDate(2025, 7, 6), QTime(15, 4, 9), Qt::UTC)
            << "Domingo, 06/07/2025"
            << "12:04:09"
            << "Domingo, 06/07/2025";
}

void TestFrame::relojEnHoraArgentina()
{
    QFETCH(QByteArray, zona);
    QFETCH(QDateTime, instante);
    QFETCH(QString, fecha);
    QFETCH(QString, hora);
    QFETCH(QString, fechaSiguiente);
    const QByteArray antes = qgetenv("TZ");
    qputenv("TZ", zona);
    tzset();
    // Widgets of earlier tests that wait for their deletion must not tick on this test's clock.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    FakeClock reloj(instante.toLocalTime());
    FakeClock::Installed instalado(reloj);
    {
        LiveClock reloj1(QFont(), Qt::AlignRight);
        LiveClock reloj2(QFont(), Qt::AlignRight);
        QCOMPARE(reloj1.textoFecha(), fecha);
        QCOMPARE(reloj1.textoHora(), hora);
        reloj.advance(std::chrono::seconds(1));
        QCOMPARE(reloj1.textoFecha(), fechaSiguiente);
        QCOMPARE(reloj2.textoFecha(), fechaSiguiente); // each clock ticks on its own timer
        QVERIFY(reloj.pendingCount() >= 2);
    }
    QCOMPARE(reloj.nextDelay(), -1); // a clock that goes stops its timer
    qputenv("TZ", antes);
    tzset();
}

void TestFrame::iniciales_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("iniciales");
    QTest::newRow("varias palabras con blancos") << "  maría  del carmen   lópez "
                                                 << "ML";
    QTest::newRow("una") << "ana"
                         << "A";
    QTest::newRow("Juan") << "Juan"
                          << "J";
    QTest::newRow("dos") << "juan pérez"
                         << "JP";
    QTest::newRow("vacío") << ""
                           << "?";
    QTest::newRow("solo blancos") << " \t  "
                                  << "?";
}

void TestFrame::iniciales()
{
    QFETCH(QString, nombre);
    QFETCH(QString, iniciales);
    QCOMPARE(UserAvatar::iniciales(nombre), iniciales);
}

void TestFrame::permisoIgualEnTodasLasEntradas_data()
{
    QTest::addColumn<QStringList>("permisos");
    QTest::addColumn<bool>("permitida");
    QTest::newRow("sin permiso") << QStringList {"ingresar_ventas"} << false;
    QTest::newRow("ver_historia_clinica") << QStringList {"ver_historia_clinica"} << true;
}

// The medication round and the shift handover open only for who may see their sections, whatever
// the way in.
void TestFrame::permisoIgualEnTodasLasEntradas()
{
    QFETCH(QStringList, permisos);
    QFETCH(bool, permitida);
    const UserModel u = testkit::usuarioDePrueba(permisos);
    for (AppSection s : {AppSection::medicacion, AppSection::turno}) {
        QCOMPARE(seccionPermitida(s, u), permitida);
        std::unique_ptr<QWidget> pagina(pantallaDeSeccion(s, u));
        QCOMPARE(pagina != nullptr, permitida);
        if (pagina)
            QCOMPARE(qobject_cast<AppScaffold *>(pagina.get())->seccion(), s);
    }
    QVERIFY(!pantallaDeSeccion(AppSection::medicacion, std::nullopt));

    // The sidebar and the tiles offer them on the same test.
    Ventana v(1440, 900, u);
    const QStringList laterales = etiquetasDe(v.sidebar()->tiles());
    const QStringList accesos = etiquetasDe(v.home()->grilla()->accesos());
    for (const QString &seccion : {QStringLiteral("Medicación"), QStringLiteral("Pase de turno")}) {
        QCOMPARE(laterales.contains(seccion), permitida);
        QCOMPARE(accesos.contains(seccion), permitida);
    }
}

// The new sale stays out of the tiles even when the sidebar shows it; the rest keep their order.
void TestFrame::accesosSinNuevaVenta()
{
    const UserModel admin = testkit::usuarioDePrueba({}, {UserModel::kAdminRole});
    Ventana v(1440, 900, admin);
    QCOMPARE(v.sidebar()->tiles().size(), 1 + 19);
    QVERIFY(v.sidebar()->tile("Nueva Venta"));
    QStringList esperadas;
    for (const AppSectionEntry &e : buildAppSections(admin)) {
        if (e.section != AppSection::nuevaVenta)
            esperadas << e.label;
    }
    QCOMPARE(etiquetasDe(v.home()->grilla()->accesos()), esperadas);
}

void TestFrame::barraSuperior_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<QString>("comercio"); // empty: none
    QTest::addColumn<QStringList>("roles");
    QTest::newRow("escritorio, comercio y rol") << 1440 << "Residencia Demo" << QStringList {"Administrador"};
    QTest::newRow("escritorio, sin comercio ni rol") << 1440 << "" << QStringList {};
    QTest::newRow("móvil, comercio y dos roles")
            << 900 << "Residencia Demo" << QStringList {"Enfermería", "Caja"};
    QTest::newRow("móvil, sin comercio") << 900 << "" << QStringList {};
}

void TestFrame::barraSuperior()
{
    QFETCH(int, ancho);
    QFETCH(QString, comercio);
    QFETCH(QStringList, roles);
    UserModel u = testkit::usuarioDePrueba();
    u.nombreComercio = comercio.isEmpty() ? std::nullopt : std::optional<QString>(comercio);
    u.roleNames = roles;
    u.roles = QStringList(roles.size(), QStringLiteral("rol"));
    Ventana v(ancho, 800, u);
    HomeTopBar *barra = v.home()->barraSuperior();
    QCOMPARE(barra->escritorio(), ancho > 900);
    QCOMPARE(barra->findChild<QWidget *>("nombreComercio") != nullptr, !comercio.isEmpty());
    auto *rol = barra->findChild<QLabel *>("usuarioRol");
    QCOMPARE(rol != nullptr, !roles.isEmpty());
    if (rol)
        QCOMPARE(rol->text(), roles.join(", "));
    QCOMPARE(barra->findChild<QLabel *>("usuarioNombre")->text(), "Ana Pérez");
    QVERIFY(barra->findChild<LiveClock *>());
    QCOMPARE(barra->findChild<QToolButton *>("botonCerrarSesion")->toolTip(), "Cerrar sesión");
    QCOMPARE(barra->findChild<UserAvatar *>("userAvatar")->radio(), ancho > 900 ? 20 : 18);
}

void TestFrame::guardiaDeSesion_data()
{
    QTest::addColumn<QString>("desde"); // "home" or a section reached through the sidebar
    QTest::addColumn<QString>("estado");
    QTest::addColumn<bool>("login");
    struct Caso
    {
        const char *nombre;
        const char *estado;
        bool login;
    };
    const Caso casos[] = {{"sin usuario", "ninguno", true},
                          {"error sin usuario", "error sin usuario", true},
                          {"cargando", "cargando", false},
                          {"cargando tras salir", "cargando sin usuario", false},
                          {"error con usuario", "error con usuario", false}};
    for (const char *desde : {"home", "Clientes"}) {
        for (const Caso &c : casos)
            QTest::addRow("%s, %s", desde, c.nombre) << QString(desde) << QString(c.estado) << c.login;
    }
}

// Once nobody is signed in (and the session is not loading), the login screen is the only page,
// whether the home or a section page is showing.
void TestFrame::guardiaDeSesion()
{
    QFETCH(QString, desde);
    QFETCH(QString, estado);
    QFETCH(bool, login);
    const UserModel u = testkit::usuarioDePrueba();
    Ventana v(1440, 900, u);
    if (desde != "home")
        v.tocar(desde);
    v.nav.push(crearPantalla("NotificacionesScreen"));
    QCOMPARE(v.nav.depth(), 2);

    const auto error = std::make_exception_ptr(AppError("sin conexión"));
    const AuthState nuevo = estado == "ninguno" ? AuthState::data(std::nullopt)
            : estado == "error sin usuario"     ? AuthState::data(std::nullopt).asError(error)
            : estado == "cargando"              ? AuthState::loading()
            : estado == "cargando sin usuario"  ? AuthState::data(std::nullopt).asLoading(false)
                                                : AuthState::data(u).asError(error);
    v.contenedor.set(authStateHolderProvider, nuevo);
    QApplication::processEvents();
    if (login) {
        QCOMPARE(v.nav.depth(), 1);
        QVERIFY(qobject_cast<LoginScreen *>(v.pagina()));
    } else {
        QCOMPARE(v.nav.depth(), 2);
    }
}

// The top bar's button signs out through the session controller, without a question.
void TestFrame::cerrarSesionDesdeLaBarra()
{
    testkit::DemoConSesion demo;
    QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
    QVERIFY(demo.sesionLista());
    FakeService &servicio = demo.servicio;
    testkit::FakePlatform &plataforma = demo.plataforma;

    AppNavigator nav;
    nav.resize(1440, 900);
    nav.push(crearInicio());
    nav.show();
    auto *home = qobject_cast<HomeScreen *>(nav.currentPage());
    QCOMPARE(home->barraSuperior()->findChild<QLabel *>("usuarioNombre")->text(), "Demo Quelvara");
    QTest::mouseClick(home->barraSuperior()->findChild<QToolButton *>("botonCerrarSesion"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return qobject_cast<LoginScreen *>(nav.currentPage()) != nullptr; }));
    QCOMPARE(nav.depth(), 1);
    QCOMPARE(servicio.requestsTo("POST", "/gestion/api/logout").size(), 1);
    QVERIFY(!plataforma.keychainValue("auth_token"));
}

void TestFrame::cadaPaginaPintaSuFondo_data()
{
    QTest::addColumn<QString>("pantalla"); // empty: the home
    QTest::addColumn<QPoint>("punto"); // a place where the page shows nothing but its ground
    QTest::newRow("home") << QString() << QPoint(1420, 880);
    QTest::newRow("section") << QStringLiteral("ClientesListScreen") << QPoint(800, 600);
    QTest::newRow("notices") << QStringLiteral("NotificacionesScreen") << QPoint(800, 860);
}

// Under the pages lies the dark root of the window: each page paints the light page colour itself.
void TestFrame::cadaPaginaPintaSuFondo()
{
    QFETCH(QString, pantalla);
    QFETCH(QPoint, punto);
    Ventana v(1440, 900, testkit::usuarioDePrueba());
    QPalette raiz = v.nav.palette();
    raiz.setColor(QPalette::Window, QColor::fromRgba(AppColors::deep));
    v.nav.setPalette(raiz);
    v.nav.setAutoFillBackground(true);
    if (!pantalla.isEmpty())
        v.nav.push(crearPantalla(pantalla));
    QApplication::processEvents();
    const QImage imagen = v.nav.grab().toImage();
    QCOMPARE(imagen.pixelColor(punto * v.nav.devicePixelRatioF()), QColor::fromRgba(AppColors::page));
}

// A section chosen low in the sidebar opens with its highlighted entry in view.
void TestFrame::seccionBajaQuedaALaVista()
{
    Ventana v(1440, 520, testkit::usuarioDePrueba({}, {UserModel::kAdminRole}));
    const QList<SidebarTile *> tiles = v.sidebar()->tiles();
    const QString ultima = tiles.last()->text();
    v.tocar(ultima);
    QCOMPARE(v.scaffold()->titulo(), ultima);
    SidebarTile *tile = v.sidebar()->seleccionado();
    QCOMPARE(tile->text(), ultima);
    QWidget *vista = v.sidebar()->desplazable()->viewport();
    QVERIFY(v.sidebar()->desplazable()->verticalScrollBar()->maximum() > 0);
    QTRY_VERIFY(vista->rect().contains(QRect(tile->mapTo(vista, QPoint(0, 0)), tile->size())));
}

void TestFrame::etiquetasEnterasYSinScrollVacio_data()
{
    QTest::addColumn<int>("ancho");
    QTest::newRow("1440") << 1440;
    QTest::newRow("901") << 901;
    QTest::newRow("800") << 800;
    QTest::newRow("640") << 640;
}

// Every tile shows its whole label, whatever the width; and the home scrolls no further than its
// content: no band of nothing under the tiles.
void TestFrame::etiquetasEnterasYSinScrollVacio()
{
    QFETCH(int, ancho);
    AppTheme::light().applyToApplication(); // the program's font
    Ventana v(ancho, 700, testkit::usuarioDePrueba({}, {UserModel::kAdminRole}));
    HomeScreen *home = v.home();
    QApplication::processEvents();
    for (AccesoSeccion *tile : home->grilla()->accesos()) {
        QFont fuente = tile->font();
        fuente.setPixelSize(15);
        fuente.setBold(true);
        const int etiqueta = QFontMetrics(fuente).horizontalAdvance(tile->text());
        const int sitio
                = tile->apilado() ? tile->width() - 14 : tile->width() - tile->anchoEnFila() + etiqueta;
        QVERIFY2(etiqueta <= sitio, qPrintable(tile->text()));
    }
    QScrollArea *area = home->desplazable();
    const int finGrilla = home->grilla()->mapTo(area->widget(), QPoint(0, home->grilla()->height())).y();
    const int vacio = area->widget()->height() - finGrilla;
    const int margen = home->ancho() ? 28 : 16;
    QVERIFY2(area->verticalScrollBar()->maximum() == 0 || vacio <= margen,
             qPrintable(QStringLiteral("%1 px under the tiles").arg(vacio)));
}

// A screen reader asks for the window's tree while a page is still being built and its first reads
// arrive: every page, opened from the sidebar, the bell or pushed, is read at once and between
// every event, with no wait, three tours over; over the accessibility bus too, from another thread.
void TestFrame::cadaPaginaSeLeeMientrasSeArma()
{
    testkit::DemoConSesion demo;
    QVERIFY2(demo.error.isEmpty(), qPrintable(demo.error));
    QVERIFY(demo.sesionLista());
    state::Container &contenedor = demo.contenedor;
    const std::optional<UserModel> usuario = contenedor.read(authControllerProvider).valueOr(std::nullopt);

    // And a screen reader over the accessibility bus, asking from its own thread all along (when
    // there is a bus: con_accesibilidad.sh).
    testkit::LectorPorBus lector;
    lector.start();
    AppNavigator nav;
    nav.resize(1440, 900);
    nav.push(crearInicio());
    nav.show();
    // Reads the tree at once, then again after each event handled, until the page's reads settle.
    const auto leerMientras = [&](int vueltas) {
        for (int i = 0; i < vueltas; ++i) {
            testkit::leerArbolAccesible(&nav);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    };
    QStringList pantallas {QStringLiteral("NotificacionesScreen"), QStringLiteral("PerfilScreen")};
    for (const AppSectionEntry &entrada : buildAppSections(usuario))
        pantallas << entrada.screen;
    for (int tour = 0; tour < 3; ++tour) {
        // The bell on the home's top bar.
        auto *campana = nav.currentPage()->findChild<NotificacionesBoton *>();
        QVERIFY(campana);
        QTest::mouseClick(campana, Qt::LeftButton);
        leerMientras(40);
        nav.pop();
        leerMientras(5);
        // Each section from the sidebar, and each page pushed over the home.
        for (const AppSectionEntry &entrada : buildAppSections(usuario)) {
            AppSidebar *sidebar = nav.currentPage()->findChild<AppSidebar *>();
            QVERIFY(sidebar);
            if (SidebarTile *tile = sidebar->tile(entrada.label)) {
                QTest::mouseClick(tile, Qt::LeftButton);
                leerMientras(40);
            }
        }
        for (const QString &pantalla : pantallas) {
            nav.push(crearPantalla(pantalla));
            leerMientras(40);
            nav.pop();
            leerMientras(2);
        }
    }
}

// A page opened from a section (here the notices over "Residentes") keeps that section chosen in
// its sidebar; the chosen entry goes back to the section's page, "Inicio" to the home.
void TestFrame::paginaAbiertaConservaLaSeccion()
{
    Ventana v(1440, 900, testkit::usuarioDePrueba({}, {UserModel::kAdminRole}));
    v.tocar(QStringLiteral("Residentes"));
    QWidget *seccion = v.pagina();
    v.nav.push(crearPantalla(QStringLiteral("NotificacionesScreen")));
    QApplication::processEvents();
    QCOMPARE(v.nav.depth(), 2);
    QCOMPARE(v.sidebar()->seleccionado()->text(), QStringLiteral("Residentes"));
    v.tocar(QStringLiteral("Residentes"));
    QCOMPARE(v.nav.depth(), 1);
    QCOMPARE(v.pagina(), seccion);

    v.tocar(QStringLiteral("Inicio"));
    QVERIFY(v.home());
    v.nav.push(crearPantalla(QStringLiteral("NotificacionesScreen")));
    QApplication::processEvents();
    QCOMPARE(v.sidebar()->seleccionado()->text(), QStringLiteral("Inicio"));
    QWidget *home = v.nav.pages().first();
    v.tocar(QStringLiteral("Inicio"));
    QCOMPARE(v.nav.depth(), 1);
    QCOMPARE(v.pagina(), home);
}

// A form opens with the keyboard in its first field, not in the sidebar (no Tab needed), and Esc
// leaves it as "Volver" does; Esc on the only page does nothing.
void TestFrame::formularioEnfocaSuPrimerCampoYEscVuelve()
{
    Ventana v(1440, 900, testkit::usuarioDePrueba({}, {UserModel::kAdminRole}));
    QApplication::setActiveWindow(&v.nav);
    QVERIFY(QTest::qWaitForWindowActive(&v.nav));
    auto *form = new AppScaffold(QStringLiteral("Nuevo"), new QWidget);
    auto *col = new QVBoxLayout(form->cuerpo());
    auto *nombre = new CampoTexto(QStringLiteral("Nombre"));
    auto *nota = new CampoTexto(QStringLiteral("Nota"));
    auto *guardar = new PrimaryButton(QStringLiteral("Guardar"), []() { });
    col->addWidget(nombre);
    col->addWidget(nota);
    col->addWidget(guardar);
    new AccionGuardar(form, guardar);
    v.nav.push(form);
    QApplication::processEvents();
    QCOMPARE(QApplication::focusWidget(), nombre->editor());
    QTest::keyClick(nombre->editor(), Qt::Key_Escape);
    QCOMPARE(v.nav.depth(), 1);
    QTest::keyClick(v.pagina(), Qt::Key_Escape);
    QCOMPARE(v.nav.depth(), 1);
}

namespace {

// A home with every part of the summary that opens something: the residence figures (with their
// chips), the main button, the cash card and the notices, for a user of the clinic and the shop.
struct HomeConTeclado
{
    explicit HomeConTeclado(int ancho = 1440, int alto = 900)
    {
        AppTheme::installControlDefaults(); // the keys every control shares, as the program has them
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({QStringLiteral("ver_historia_clinica"),
                                                                      QStringLiteral("ingresar_ventas"),
                                                                      QStringLiteral("consultar_ventas")}));
        nav.resize(ancho, alto);
        nav.push(crearInicio());
        nav.show();
        QApplication::setActiveWindow(&nav);
    }
    state::Container contenedor {state::override(notificacionesProvider, NotificacionesModel {}),
                                 state::override(cajaControllerProvider, std::optional<CajaModel>()),
                                 state::override(resumenResidenciaProvider, ResumenResidenciaModel {12, 8, 5, 1, 0, 2}),
                                 state::override(ventasEstadisticasProvider, VentasEstadisticasModel {})};
    AppNavigator nav;
    HomeScreen *home() const { return qobject_cast<HomeScreen *>(nav.currentPage()); }
};

// The summary's parts and the tiles in the order Tab reaches them from the summary's first one.
QStringList paradasDelContenido(HomeScreen *home)
{
    QStringList paradas;
    QWidget *inicio = QApplication::focusWidget();
    QWidget *w = inicio;
    for (int i = 0; i < 60 && w; ++i) {
        if (home->grilla()->isAncestorOf(w) || home->resumen()->isAncestorOf(w) || w == home->botonRefrescar())
            paradas << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName())
                               + QLatin1Char(':') + w->accessibleName();
        QTest::keyClick(w, Qt::Key_Tab);
        w = QApplication::focusWidget();
        if (w == inicio)
            break;
    }
    return paradas;
}

} // namespace

// The home opens with the keyboard on its residents row, and Tab goes through the summary as it reads
// (the panel, its chips, the main button, the cash card, the notices halves), then the refresh and the
// tiles, each named by what it shows; however late each part was made.
void TestFrame::homeConTabEnOrdenDeLectura()
{
    HomeConTeclado h;
    QVERIFY(QTest::qWaitForWindowActive(&h.nav));
    HomeScreen *home = h.home();
    QVERIFY(testkit::waitUntil([&]() {
        QWidget *foco = QApplication::focusWidget();
        return foco && foco->objectName() == QLatin1String("panelFilaResidentes")
                && home->findChildren<Alerta *>().size() == 3;
    }));
    QStringList esperadas {"panelFilaResidentes:12 residentes", "Alerta:", "Alerta:", "Alerta:",
                           "botonPrincipal:", "tarjetaCajaBoton:Caja cerrada. Abrila para empezar a vender",
                           "avisosStock:Stock en orden. Nada llegó a su mínimo",
                           "avisosOtros:Sin otros avisos. Notificaciones", "botonRefrescar:Actualizar"};
    for (AccesoSeccion *a : home->grilla()->accesos())
        esperadas << QStringLiteral("accesoSeccion:") + a->text();
    // Parts made late (the notices halves, shown on the next turn of the event loop) take their place.
    QStringList paradas;
    QVERIFY2(testkit::waitUntil([&]() { return (paradas = paradasDelContenido(home)) == esperadas; }),
             qPrintable(paradas.join(QStringLiteral(" | "))));
    // The chips and the main button are named by their text.
    for (Alerta *a : home->findChildren<Alerta *>())
        QVERIFY(!QAccessible::queryAccessibleInterface(a)->text(QAccessible::Name).isEmpty());
}

void TestFrame::homeAbreConEnterYEspacio_data()
{
    QTest::addColumn<QString>("control"); // an object name, or a sidebar entry's label after "sidebar:"
    QTest::addColumn<int>("tecla");
    QTest::addColumn<QString>("pagina");
    const QList<std::pair<const char *, const char *>> controles {
            {"panelFilaResidentes", "ResidentesScreen"}, {"tarjetaCajaBoton", "CajaScreen"},
            {"avisosStock", "StockFaltanteScreen"},       {"avisosOtros", "NotificacionesScreen"},
            {"botonPrincipal", "MedicacionScreen"},       {"chip", "MedicacionScreen"},
            {"sidebar:Clientes", "ClientesListScreen"},   {"acceso:Caja", "CajaScreen"}};
    for (const auto &[control, pagina] : controles) {
        QTest::addRow("%s, Enter", control) << control << int(Qt::Key_Return) << pagina;
        QTest::addRow("%s, Espacio", control) << control << int(Qt::Key_Space) << pagina;
    }
}

// Each part of the home that opens something opens it with Enter and with Space, as with a click.
void TestFrame::homeAbreConEnterYEspacio()
{
    QFETCH(QString, control);
    QFETCH(int, tecla);
    QFETCH(QString, pagina);
    HomeConTeclado h;
    QVERIFY(QTest::qWaitForWindowActive(&h.nav));
    HomeScreen *home = h.home();
    QVERIFY(testkit::waitUntil([&]() { return home->findChildren<Alerta *>().size() == 3; }));
    QWidget *w = nullptr;
    if (control.startsWith(QLatin1String("sidebar:")))
        w = home->sidebar()->tile(control.mid(8));
    else if (control.startsWith(QLatin1String("acceso:")))
        w = acceso(home, control.mid(7));
    else if (control == QLatin1String("chip"))
        w = home->findChildren<Alerta *>().value(0);
    else
        w = home->findChild<QWidget *>(control);
    QVERIFY2(w, qPrintable(control));
    w->setFocus(Qt::TabFocusReason);
    QVERIFY(w->hasFocus());
    QTest::keyClick(w, Qt::Key(tecla));
    QVERIFY(testkit::waitUntil([&]() { return h.nav.currentPage()->objectName() == pagina; }));
}

void TestFrame::nuevaVentaAlcanzableEnCadaAncho_data()
{
    QTest::addColumn<QStringList>("permisos");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("conBotonPrincipal"); // the main button is "Nueva Venta"
    QTest::newRow("administrador") << QStringList {} << QStringList {UserModel::kAdminRole} << false;
    QTest::newRow("clínica y ventas") << QStringList {"ver_historia_clinica", "ingresar_ventas"} << QStringList {} << false;
    QTest::newRow("solo ventas") << QStringList {"ingresar_ventas"} << QStringList {} << true;
}

// The new sale can be reached at every width: from the sidebar on a wide window, from the main button
// when it is "Nueva Venta", else from its own tile, which a narrow window keeps (and a wide one drops
// again); each way opens the point of sale.
void TestFrame::nuevaVentaAlcanzableEnCadaAncho()
{
    QFETCH(QStringList, permisos);
    QFETCH(QStringList, roles);
    QFETCH(bool, conBotonPrincipal);
    Ventana v(1440, 900, testkit::usuarioDePrueba(permisos, roles));
    const auto tile = [&]() { return acceso(v.home(), QStringLiteral("Nueva Venta")); };
    QVERIFY(v.sidebar()->tile(QStringLiteral("Nueva Venta")));
    QVERIFY(!tile());

    v.nav.resize(800, 600);
    QVERIFY(testkit::waitUntil([&]() { return !v.home()->ancho(); }));
    QVERIFY(!v.sidebar()->isVisible());
    auto *principal = v.home()->findChild<BotonNuevaVenta *>();
    QCOMPARE(principal && principal->text() == QLatin1String("Nueva Venta"), conBotonPrincipal);
    QCOMPARE(tile() != nullptr, !conBotonPrincipal);
    QTest::mouseClick(conBotonPrincipal ? static_cast<QWidget *>(principal) : tile(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return v.nav.currentPage()->objectName() == QLatin1String("PosScreen"); }));
    v.nav.pop();

    v.nav.resize(1440, 900);
    QVERIFY(testkit::waitUntil([&]() { return v.home()->ancho(); }));
    QVERIFY(!tile());
}

// Pictures of the home for a look by eye (QUELVARA_SHOTS), at both sizes.
void TestFrame::fotosDeLaHome()
{
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("sin QUELVARA_SHOTS");
    AppTheme::light().applyToApplication();
    for (const QSize &tamano : {QSize(1440, 900), QSize(800, 600)}) {
        HomeConTeclado h(tamano.width(), tamano.height());
        QVERIFY(testkit::waitUntil([&]() { return h.home()->findChildren<Alerta *>().size() == 3; }));
        QVERIFY(testkit::foto(&h.nav, QStringLiteral("home-%1x%2").arg(tamano.width()).arg(tamano.height())));
        h.home()->findChild<QWidget *>(QStringLiteral("avisosStock"))->setFocus(Qt::TabFocusReason);
        QVERIFY(testkit::foto(&h.nav, QStringLiteral("home-foco-%1x%2").arg(tamano.width()).arg(tamano.height())));
    }
}

QUELVARA_TEST_MAIN(TestFrame)
#include "tst_frame.moc"
