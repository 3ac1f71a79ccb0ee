// The business's users, their commissions and the sales reports against the fake service: readings,
// the one-key bodies, the month's period, the session's data, and offscreen the list's rows and
// menus, the commission dialog's input, the new user's form and the permission editor.

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/campos.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "core/theme/app_theme.h"
#include "core/widgets/vista_asincrona.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "metatipos_prueba.h"
#include "preguntas.h"
#include "providers/empleados_providers.h"
#include "providers/reportes_providers.h"
#include "registro_pruebas.h"
#include "screens/empleados/comisiones_screen.h"
#include "screens/empleados/empleado_form_screen.h"
#include "screens/empleados/empleado_permisos_screen.h"
#include "screens/empleados/empleados_list_screen.h"
#include "screens/reportes/reportes_screen.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QApplication>
#include <QAbstractButton>
#include <QCheckBox>
#include <QToolButton>
#include <QComboBox>
#include <QDialog>
#include <QMenu>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kEmpleados = QStringLiteral("/gestion/api/empleados");

Json empleado(const char *id, const char *nombre, const char *rol, Json comision = nullptr,
              const char *estado = "active", Json permisos = Json::array())
{
    return Json {{"id", id},
                 {"name", nombre},
                 {"email", std::string(id) + "@q.com"},
                 {"status", estado},
                 {"roles", Json::array({Json {{"slug", rol}, {"name", rol}}})},
                 {"comision_porcentaje", comision},
                 {"permissions", permisos}};
}

// The tests address these rows by position: 0 is the signed-in user, 1 an employee with a 10%
// commission, 2 another administrator and 3 an employee in a state other than "active". Reordering
// them breaks the menu test.
Json lista()
{
    return Json::array({empleado("7", "Ana Pérez", "admin_comercio"), empleado("8", "Beto", "cajero", 10),
                        empleado("9", "Caro", "admin_comercio"), empleado("10", "Dani", "cajero", nullptr, "baja")});
}

// Amounts are in cents: Beto sold 150000, which is $1500.00, and his 10% is 15000, or $150.00.
// Caro has no commission and no sales, which covers the null percentage and the zero count.
Json reporte()
{
    return Json {{"desde", "2026-12-01"},
                 {"hasta", "2026-12-31"},
                 {"empleados",
                  Json::array({Json {{"user_id", "8"},
                                     {"name", "Beto"},
                                     {"comision_porcentaje", 10},
                                     {"cantidad_ventas", 1},
                                     {"total_vendido", 150000},
                                     {"comision_calculada", 15000}},
                               Json {{"user_id", "9"},
                                     {"name", "Caro"},
                                     {"comision_porcentaje", nullptr},
                                     {"cantidad_ventas", 0},
                                     {"total_vendido", 0},
                                     {"comision_calculada", 0}}})}};
}

// A signed-in administrator, a fake service that already answers the user list, and a navigator to
// push screens on. The navigator is declared last so that it is destroyed first, while the
// container and the service its screens use still exist.
struct Entorno
{
    Entorno()
    {
        // The session is in place before any screen is pushed, because the screens read their data
        // on behalf of that user.
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({}, {QStringLiteral("admin_comercio")}));
        servicio.on("GET", kEmpleados).respond(200, lista());
        nav.resize(1200, 800);
        // A plain page at the bottom, so a screen that closes itself after saving has something to
        // go back to.
        nav.push(new QWidget);
    }

    testkit::FakePlatform plataforma;
    FakeService servicio;
    // The URL is asked for when the client is built, so this relies on the service being declared
    // before the container.
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    })};
    AppNavigator nav;

    std::shared_ptr<EmpleadosRepository> repo() { return contenedor.read(empleadosRepositoryProvider); }
    // Counts requests to exactly this path: a reading of /empleados/comisiones doesn't add to the
    // count for /empleados.
    qsizetype pedidos(const char *metodo, const QString &ruta) const
    {
        return servicio.requestsTo(metodo, ruta.toUtf8()).size();
    }
};

// Gives an empty text when no bar is showing, so a comparison fails, or a wait goes on, instead of
// dereferencing null.
QString mensaje(QWidget *w)
{
    const SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

// Looks through all the application's widgets, so it doesn't matter which widget a dialog hangs
// from. Hidden ones are passed over, since a closed dialog may still exist. Null means not open
// yet, so callers wait for it before using it.
QDialog *dialogo(const char *nombre)
{
    for (QWidget *w : QApplication::allWidgets()) {
        auto *d = qobject_cast<QDialog *>(w);
        if (d && d->isVisible() && d->objectName() == QLatin1String(nombre))
            return d;
    }
    return nullptr;
}

// True only once data is on show; a view that is loading or has failed doesn't count.
bool cargada(VistaAsincrona *v)
{
    return v->estado() == VistaAsincrona::Estado::contenido;
}

QStringList textos(QMenu *menu)
{
    QStringList t;
    for (QAction *a : menu->actions())
        t << a->text();
    return t;
}

} // namespace

class TestEmpleados : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lecturas();
    void cuerpos();
    void periodo_data();
    void periodo();
    void datosDeLaSesion();
    void filas();
    void menusYCambios();
    void comision_data();
    void comision();
    void formulario();
    void contrasenaFueraDelRegistro();
    void permisos();
    void reportes();
};

void TestEmpleados::lecturas()
{
    const ComisionesReporteModel r = ComisionesReporteModel::fromJson(reporte());
    QCOMPARE(r.hasta, QDate(2026, 12, 31));
    QCOMPARE(r.empleados.size(), 2);
    QCOMPARE(r.empleados[0].comisionCalculada, 15000);
    // A null percentage reads as no value, which is kept apart from a commission of 0.
    QVERIFY(!r.empleados[1].comisionPorcentaje);
    // A missing sales count is an error and not a silent zero. reporte() builds a fresh object on
    // each call, so erasing a key here doesn't affect the next case.
    Json sinVentas = reporte();
    sinVentas["empleados"][0].erase("cantidad_ventas");
    QVERIFY_THROWS_EXCEPTION(FormatError, ComisionesReporteModel::fromJson(sinVentas));
    Json sinHasta = reporte();
    sinHasta.erase("hasta");
    QVERIFY_THROWS_EXCEPTION(FormatError, ComisionesReporteModel::fromJson(sinHasta));

    // Any other state reads, and counts as suspended; both roles make an administrator.
    EmpleadoModel e = EmpleadoModel::fromJson(empleado("1", "X", "cajero", nullptr, "baja"));
    QVERIFY(!e.activo());
    // The administrator role is added second, so the check has to look at the whole list of roles
    // and not just the first.
    Json dos = empleado("2", "Y", "cajero");
    dos["roles"].push_back(Json {{"slug", "admin_comercio"}, {"name", "A"}});
    dos.erase("permissions");
    e = EmpleadoModel::fromJson(dos);
    QVERIFY(e.isAdminComercio());
    // Unlike the sales count, a missing permission list is accepted and reads as empty.
    QVERIFY(e.permissions.isEmpty());

    const ReporteFilaModel f = ReporteFilaModel::fromJson(Json {{"etiqueta", "A"}, {"cantidad", 1}, {"total_vendido", 5}});
    QVERIFY(!f.ganancia);
    // An optional amount may be absent, but when present it must be a whole number: a `costo` of
    // 1.5 rejects the row.
    QVERIFY_THROWS_EXCEPTION(FormatError, ReporteFilaModel::fromJson(Json {{"etiqueta", "A"}, {"cantidad", 1}, {"total_vendido", 5}, {"costo", 1.5}}));
}

// The bodies are compared byte for byte, so the keys and their order count, and an extra key would
// fail. That matters for the updates, where each call sends just the one field it changes.
void TestEmpleados::cuerpos()
{
    Entorno e;
    e.servicio.on("PUT", kEmpleados + "/8").respond(200, empleado("8", "Beto", "cajero"));
    e.servicio.on("POST", kEmpleados).respond(201, empleado("11", "Eva", "cajero"));
    // Reads the latest request each time it is called, which works because each repository call
    // has finished before the next line.
    auto cuerpo = [&]() { return e.servicio.lastRequest().body; };
    testkit::run(e.repo()->cambiarComision(QStringLiteral("8"), std::nullopt));
    // Removing a commission sends an explicit null; leaving the key out would send an empty
    // change.
    QCOMPARE(cuerpo(), QByteArray(R"({"comision_porcentaje":null})"));
    testkit::run(e.repo()->cambiarComision(QStringLiteral("8"), 15));
    QCOMPARE(cuerpo(), QByteArray(R"({"comision_porcentaje":15})"));
    testkit::run(e.repo()->cambiarEstado(QStringLiteral("8"), QStringLiteral("suspended")));
    QCOMPARE(cuerpo(), QByteArray(R"({"status":"suspended"})"));
    testkit::run(e.repo()->cambiarRole(QStringLiteral("8"), QStringLiteral("admin_comercio")));
    QCOMPARE(cuerpo(), QByteArray(R"({"role":"admin_comercio"})"));
    testkit::run(e.repo()->cambiarPermisos(QStringLiteral("8"), {}));
    // No permissions goes as an empty array, so clearing the last one is still a change the
    // service receives.
    QCOMPARE(cuerpo(), QByteArray(R"({"permisos":[]})"));
    testkit::run(e.repo()->crear(QStringLiteral("Eva"), QStringLiteral("eva@q.com"), QStringLiteral(" clave "),
                                 QStringLiteral("cajero"), std::nullopt));
    // The password keeps its blanks at both ends, and a new user without a commission still
    // carries the key, as null.
    QCOMPARE(cuerpo(), QByteArray(R"({"name":"Eva","email":"eva@q.com","password":" clave ","role":"cajero","comision_porcentaje":null})"));
}

// `paso` is the arrow pressed: -1 back, 1 forward, 0 none. The rows cross the year in both
// directions (January 2025 back gives December 2024) and cover a leap February, which ends on the
// 29th.
void TestEmpleados::periodo_data()
{
    QTest::addColumn<QDate>("mes");
    QTest::addColumn<int>("paso");
    QTest::addColumn<QString>("desde");
    QTest::addColumn<QString>("hasta");
    QTest::newRow("antes de enero") << QDate(2025, 1, 1) << -1 << "2024-12-01" << "2024-12-31";
    QTest::newRow("febrero bisiesto") << QDate(2024, 2, 1) << 0 << "2024-02-01" << "2024-02-29";
    QTest::newRow("después de diciembre") << QDate(2024, 12, 1) << 1 << "2025-01-01" << "2025-01-31";
    QTest::newRow("marzo") << QDate(2025, 3, 1) << 0 << "2025-03-01" << "2025-03-31";
}

void TestEmpleados::periodo()
{
    QFETCH(QDate, mes);
    QFETCH(int, paso);
    QFETCH(QString, desde);
    QFETCH(QString, hasta);
    // The clock stands on the 10th, late in the evening: for January 2025 it reads January 10 at
    // 23:30, and the month must still come out as January 1. It is installed before the
    // environment, so the screen starts from it.
    FakeClock reloj(QDateTime(mes.addDays(9), QTime(23, 30)));
    FakeClock::Installed instalado(reloj);
    Entorno e;
    // The same report answers for every month, so the screen's content can't tell which one was
    // asked for; the request's query does.
    e.servicio.on("GET", kEmpleados + "/comisiones").respond(200, reporte());
    // The month starts as the clock's, and the header's arrows step it.
    auto *pantalla = new ComisionesScreen;
    e.nav.push(pantalla);
    QCOMPARE(e.contenedor.read(comisionesMesProvider), mes);
    QCOMPARE(pantalla->cabecera()->textoTitulo(), textoMesMinuscula(mes));
    if (paso < 0)
        pantalla->cabecera()->anterior()->click();
    else if (paso > 0)
        pantalla->cabecera()->siguiente()->click();
    // The first month's read and the stepped one's may reach the service in either order.
    const auto delMes = [&]() {
        return e.servicio.requestWith("GET", (kEmpleados + "/comisiones").toUtf8(), QStringLiteral("desde"), desde);
    };
    // The request is found by its `desde`, and its `hasta` is checked apart: for February 2024
    // they are 2024-02-01 and 2024-02-29.
    QVERIFY(testkit::waitUntil([&] { return delMes().has_value(); }));
    QCOMPARE(delMes()->queryValue(QStringLiteral("hasta")), hasta);
    QVERIFY(testkit::waitUntil([&] { return cargada(pantalla->vista()); }));
    QCOMPARE(pantalla->filas()->filas().size(), 2);
}

// Three sets of data belong to the session: the commissions, the report and the user list. The
// screens stay on the navigator throughout, so they are all there when the account changes.
void TestEmpleados::datosDeLaSesion()
{
    Entorno e;
    e.servicio.on("GET", kEmpleados + "/comisiones").respond(200, reporte());
    e.servicio.on("GET", "/gestion/api/reportes/ventas-por-rubro").respond(200, Json::array());
    auto *c = new ComisionesScreen;
    e.nav.push(c);
    auto *r = new ReportesScreen;
    e.nav.push(r);
    auto *l = new EmpleadosListScreen;
    e.nav.push(l);
    QVERIFY(testkit::waitUntil([&] { return cargada(c->vista()) && cargada(r->vista()) && cargada(l->vista()); }));
    // Kept while the same user stays: new pages read nothing again.
    auto *c2 = new ComisionesScreen;
    e.nav.push(c2);
    auto *r2 = new ReportesScreen;
    e.nav.push(r2);
    // There is no wait here on purpose: the new pages must show the kept data as soon as they are
    // pushed, without passing through a loading state.
    QVERIFY(cargada(c2->vista()) && cargada(r2->vista()));
    QCOMPARE(e.pedidos("GET", kEmpleados + "/comisiones"), 1);
    QCOMPARE(e.pedidos("GET", QStringLiteral("/gestion/api/reportes/ventas-por-rubro")), 1);
    QCOMPARE(e.pedidos("GET", kEmpleados), 1);
    // Another account: each is read again, the previous business's never shown.
    UserModel otro = testkit::usuarioDePrueba({}, {QStringLiteral("admin_comercio")});
    // A different id is what makes this another account; the role stays the same, so nothing else
    // explains the new readings.
    otro.id = QStringLiteral("99");
    otro.nombreComercio = QStringLiteral("Otro comercio");
    testkit::cambiarSesion(e.contenedor, AuthState::data(otro));
    QVERIFY(testkit::waitUntil([&] {
        // Two screens show the commissions and two the report, yet each path goes from one request
        // to two, not three: the screens share a single reading.
        return e.pedidos("GET", kEmpleados + "/comisiones") == 2
                && e.pedidos("GET", QStringLiteral("/gestion/api/reportes/ventas-por-rubro")) == 2
                && e.pedidos("GET", kEmpleados) == 2;
    }));
}

// Checks the texts straight from the models, without a screen or a service.
void TestEmpleados::filas()
{
    const EmpleadoModel beto = EmpleadoModel::fromJson(empleado("8", "Beto", "cajero", 10, "suspended"));
    QCOMPARE(EmpleadoTile::subtitulo(beto), QStringLiteral("8@q.com · Empleado · 10% comisión · Suspendido"));
    // The second argument marks the signed-in user's own row, which shows "Vos" and offers no
    // action, so users get no menu over themselves.
    QCOMPARE(EmpleadoTile::tarjeta(beto, true).textoFinal, QStringLiteral("Vos"));
    QVERIFY(EmpleadoTile::tarjeta(beto, true).accion.isEmpty());
    QVERIFY(!EmpleadoTile::tarjeta(beto, false).accion.isEmpty());
    const ComisionesReporteModel r = ComisionesReporteModel::fromJson(reporte());
    // Cents become pesos with two decimals, 150000 giving $1500.00, and a count of 1 takes the
    // singular.
    QCOMPARE(ComisionTile::subtitulo(r.empleados[0]), QStringLiteral("10% · 1 venta · $1500.00 vendidos"));
    QCOMPARE(ComisionTile::tarjeta(r.empleados[0]).textoFinal, QStringLiteral("$150.00"));
    // Without a commission this text replaces the whole line, sales included.
    QCOMPARE(ComisionTile::subtitulo(r.empleados[1]), QStringLiteral("Sin comisión configurada"));
    QCOMPARE(textoCantidadVentas(0), QStringLiteral("0 ventas"));
    // A loss of 5 cents reads $-0.05, with the sign after the currency mark. With `ganancia`
    // unset, that part drops out of the line instead of showing as zero.
    ReporteFilaModel f {QStringLiteral("Centro"), 4, 900, std::nullopt, -5};
    QCOMPARE(ReporteTile::subtitulo(f), QStringLiteral("4 ventas · Ganancia: $-0.05"));
    f.ganancia.reset();
    f.cantidad = 1;
    QCOMPARE(ReporteTile::subtitulo(f), QStringLiteral("1 venta"));
    QCOMPARE(ReporteTile::tarjeta(f).textoFinal, QStringLiteral("$9.00"));
}

void TestEmpleados::menusYCambios()
{
    Entorno e;
    auto *l = new EmpleadosListScreen;
    e.nav.push(l);
    QVERIFY(testkit::waitUntil([&] { return cargada(l->vista()); }));
    QCOMPARE(l->empleados()->filas().size(), 4);
    // The own row (the signed-in user is "7") reads "Vos" and has no menu.
    QCOMPARE(l->empleados()->tarjeta(0).textoFinal, QStringLiteral("Vos"));
    // A null menu is how the list says a row has no actions.
    QVERIFY(!l->menuDe(0));
    // The caller owns the menu it gets, so it is held here and each reset() deletes the one
    // before. An employee's menu includes "Permisos"; an administrator's, checked next, does not.
    std::unique_ptr<QMenu> menu(l->menuDe(1));
    QCOMPARE(textos(menu.get()), (QStringList {QStringLiteral("Hacer administrador"), QStringLiteral("Permisos"),
                                               QStringLiteral("Editar comisión"), QStringLiteral("Suspender")}));
    menu.reset(l->menuDe(2));
    QCOMPARE(textos(menu.get()), (QStringList {QStringLiteral("Hacer empleado"), QStringLiteral("Editar comisión"),
                                               QStringLiteral("Suspender")}));
    menu.reset(l->menuDe(3));
    // The fourth user's state is "baja", which counts as suspended like any state other than
    // "active", so reactivating is what is offered.
    QVERIFY(textos(menu.get()).contains(QStringLiteral("Reactivar")));

    // A change of someone's rights asks first, naming what it does; "Cancelar" sends nothing.
    e.servicio.on("PUT", kEmpleados + "/8").respond(200, empleado("8", "Beto", "admin_comercio"));
    // Runs the action by its identifier, the way a menu choice would, without opening a menu.
    l->ejecutar(l->empleados()->fila(1), QStringLiteral("hacer_admin"));
    // Pictures are taken only when a folder for them is set. The question stays open and
    // unanswered through both sizes, so the answer below works the same with or without them.
    if (!testkit::carpetaFotos().isEmpty()) {
        AppTheme::light().applyToApplication(); // a picture of the question as it is drawn
        QDialog *pregunta = nullptr;
        QVERIFY(testkit::waitUntil([&] { return (pregunta = dialogo("dialogoPregunta")) != nullptr; }));
        for (const QSize tamano : {QSize(1440, 900), QSize(800, 600)}) {
            e.nav.resize(tamano);
            QVERIFY(testkit::foto(l, QStringLiteral("empleados_%1x%2").arg(tamano.width()).arg(tamano.height())));
            QVERIFY(testkit::foto(pregunta, QStringLiteral("empleados_pregunta_%1x%2").arg(tamano.width()).arg(tamano.height())));
        }
    }
    // Returns the question's title after answering it; `false` is the refusal.
    QCOMPARE(testkit::responderPregunta(l, false), QStringLiteral("Hacer administrador"));
    l->ejecutar(l->empleados()->fila(1), QStringLiteral("suspender"));
    QCOMPARE(testkit::responderPregunta(l, false), QStringLiteral("Suspender a Beto"));
    QCoreApplication::processEvents();
    QCOMPARE(e.pedidos("PUT", kEmpleados + "/8"), 0);
    // The service's count can't show a request that hasn't arrived yet, so the client must have
    // none under way either.
    QCOMPARE(testkit::requestsUnderWay(*e.contenedor.read(apiClientProvider)), 0);
    // Answered yes, the change goes and the list reloads; a refusal says so and keeps it.
    l->ejecutar(l->empleados()->fila(1), QStringLiteral("hacer_admin"));
    QCOMPARE(testkit::responderPregunta(l), QStringLiteral("Hacer administrador"));
    // The first reading came from opening the list; the second shows it was read again after the
    // change.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", kEmpleados) == 2; }));
    // The service keeps answering with the same four users, so after a reload row 1 is still Beto
    // as an employee and the positions used below hold.
    l->ejecutar(l->empleados()->fila(1), QStringLiteral("suspender"));
    QCOMPARE(testkit::responderPregunta(l), QStringLiteral("Suspender a Beto"));
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", kEmpleados) == 3; }));
    e.servicio.on("PUT", kEmpleados + "/9").respond(500, Json {{"message", "Error interno"}});
    l->ejecutar(l->empleados()->fila(2), QStringLiteral("hacer_empleado"));
    QCOMPARE(testkit::responderPregunta(l), QStringLiteral("Quitar el rol de administrador"));
    // The two failures have different openings, one for the role and one for the state, so each
    // wait recognises its own message and not one left over from before.
    QVERIFY(testkit::waitUntil([&] { return mensaje(l).startsWith(QStringLiteral("No se pudo cambiar el rol: ")); }));
    // Reactivating asks no question, so nothing is answered before the failure shows.
    l->ejecutar(l->empleados()->fila(2), QStringLiteral("reactivar"));
    QVERIFY(testkit::waitUntil([&] { return mensaje(l).startsWith(QStringLiteral("No se pudo actualizar: ")); }));
    // Still 3: a refused change doesn't reload the list, and the rows already on show stay.
    QCOMPARE(e.pedidos("GET", kEmpleados), 3);
    QCOMPARE(l->empleados()->filas().size(), 4);

    // The commission dialog: a valid number goes, then the list is read again.
    l->ejecutar(l->empleados()->fila(1), QStringLiteral("comision"));
    QVERIFY(testkit::waitUntil([] { return dialogo("dialogoComision") != nullptr; }));
    auto *campo = dialogo("dialogoComision")->findChild<CampoTexto *>(QStringLiteral("porcentaje"));
    // The dialog opens with the current commission, 10 for Beto, so accepting it untouched doesn't
    // clear the value.
    QCOMPARE(campo->text(), QStringLiteral("10"));
    campo->setText(QStringLiteral(" 15 "));
    // Accepting the dialog stands for pressing its confirm button. The blanks around 15 are
    // dropped and the body carries the number.
    dialogo("dialogoComision")->accept();
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", kEmpleados) == 4; }));
    QCOMPARE(e.servicio.requestsTo("PUT", "/gestion/api/empleados/8").last().body,
             QByteArray(R"({"comision_porcentaje":15})"));
    // A bad one sends nothing.
    const qsizetype puts = e.pedidos("PUT", kEmpleados + "/8");
    l->ejecutar(l->empleados()->fila(1), QStringLiteral("comision"));
    QVERIFY(testkit::waitUntil([] { return dialogo("dialogoComision") != nullptr; }));
    dialogo("dialogoComision")->findChild<CampoTexto *>(QStringLiteral("porcentaje"))->setText(QStringLiteral("15.5"));
    dialogo("dialogoComision")->accept();
    // The message is awaited first: once it is up the input has been rejected, and the count can
    // be compared.
    QVERIFY(testkit::waitUntil([&] { return mensaje(l) == EmpleadosListScreen::kComisionInvalida; }));
    QCOMPARE(e.pedidos("PUT", kEmpleados + "/8"), puts);
}

// The limits 0 and 100 are both accepted, and 101 and -1 fall just outside. Blank text is valid
// and means no commission, which is different from 0.
void TestEmpleados::comision_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("valido");
    QTest::addColumn<std::optional<qint64>>("valor");
    QTest::newRow("con blancos") << " 15 " << true << std::optional<qint64>(15);
    QTest::newRow("vacío quita") << "  " << true << std::optional<qint64>();
    QTest::newRow("cero") << "0" << true << std::optional<qint64>(0);
    QTest::newRow("cien") << "100" << true << std::optional<qint64>(100);
    QTest::newRow("decimal") << "15.5" << false << std::optional<qint64>();
    QTest::newRow("negativo") << "-1" << false << std::optional<qint64>();
    QTest::newRow("101") << "101" << false << std::optional<qint64>();
    QTest::newRow("letras") << "abc" << false << std::optional<qint64>();
}

void TestEmpleados::comision()
{
    QFETCH(QString, texto);
    QFETCH(bool, valido);
    QFETCH(std::optional<qint64>, valor);
    // Two levels of optional: the outer one is empty when the text is invalid, the inner one when
    // the text is valid but asks for no commission. "  " gives a present result holding nothing,
    // and "abc" gives no result at all.
    const auto leido = EmpleadosListScreen::leerComision(texto);
    QCOMPARE(leido.has_value(), valido);
    // The value is compared only for accepted text; a rejected one has nothing to look at.
    if (leido)
        QCOMPARE(*leido, valor);
}

void TestEmpleados::formulario()
{
    Entorno e;
    e.servicio.on("POST", kEmpleados).respond(422, Json {{"message", "El email ya está en uso."}});
    auto *f = new EmpleadoFormScreen;
    e.nav.push(f);
    f->nombre()->setText(QStringLiteral("Eva"));
    f->email()->setText(QStringLiteral("eva@q.com"));
    // With the blanks counted this is one short of what passes below: "  abcd" has six characters
    // and gets through to the commission check.
    f->password()->setText(QStringLiteral("  abc")); // five characters, blanks counted
    f->guardar();
    QCOMPARE(mensaje(f), EmpleadoFormScreen::kIncompleto);
    f->password()->setText(QStringLiteral("  abcd"));
    f->comision()->setText(QStringLiteral("101"));
    f->guardar();
    // The password is now long enough, so the form goes on to the commission and stops there. The
    // two mistakes are reported one at a time.
    QCOMPARE(mensaje(f), EmpleadosListScreen::kComisionInvalida);
    // Neither rejected attempt reached the service; the form checks everything before sending.
    QCOMPARE(e.pedidos("POST", kEmpleados), 0);
    f->comision()->setText(QString());
    // The second entry of the role list is the administrator, as the body below confirms.
    f->rol()->setCurrentIndex(1);
    f->guardar();
    QVERIFY(testkit::waitUntil([&] { return mensaje(f).startsWith(QStringLiteral("No se pudo guardar: ")); }));
    // The service's own text follows the fixed opening, so the user learns that the email is the
    // problem.
    QCOMPARE(mensaje(f), QStringLiteral("No se pudo guardar: El email ya está en uso."));
    QCOMPARE(e.servicio.lastRequest().body,
             QByteArray(R"({"name":"Eva","email":"eva@q.com","password":"  abcd","role":"admin_comercio","comision_porcentaje":null})"));
    // After a refusal the page stays open with what was typed, including the password and its
    // blanks, ready to be corrected and sent again.
    QCOMPARE(f->password()->text(), QStringLiteral("  abcd"));
    QVERIFY(e.nav.pages().contains(f));
}

namespace {
// At namespace scope because Qt takes the message handler and the category filter as plain
// function pointers, which can't carry captured state. Null means no lines are being collected.
QStringList *registro = nullptr;
QtMessageHandler anterior = nullptr;
QLoggingCategory::CategoryFilter filtroAnterior = nullptr;
// Every line of this program's categories, whatever the environment's rules say.
void todoElRegistro(QLoggingCategory *categoria)
{
    // The earlier filter goes first so that its choices are the ones overridden below. It can be
    // null: Qt runs a new filter over the existing categories inside installFilter(), before the
    // returned pointer has been stored.
    if (filtroAnterior)
        filtroAnterior(categoria);
    // The 9 is the length of "quelvara." with its dot, so only categories under that prefix are
    // switched on.
    if (qstrncmp(categoria->categoryName(), "quelvara.", 9) == 0)
        for (QtMsgType t : {QtDebugMsg, QtInfoMsg, QtWarningMsg})
            categoria->setEnabled(t, true);
}
// Keeps a copy of the line and then hands it to the earlier handler, so the test's normal output
// isn't swallowed.
void capturar(QtMsgType tipo, const QMessageLogContext &contexto, const QString &texto)
{
    if (registro)
        registro->append(texto);
    if (anterior)
        anterior(tipo, contexto, texto);
}
} // namespace

void TestEmpleados::contrasenaFueraDelRegistro()
{
    QStringList lineas;
    registro = &lineas;
    // The filter goes in before the handler, so debug lines are enabled by the time collecting
    // starts.
    filtroAnterior = QLoggingCategory::installFilter(todoElRegistro);
    anterior = qInstallMessageHandler(capturar);
    {
        // The environment lives in its own block so that it is torn down while lines are still
        // collected; whatever closing it logs is searched too.
        Entorno e;
        e.servicio.on("POST", kEmpleados).respond(201, empleado("11", "Eva", "cajero"));
        auto *f = new EmpleadoFormScreen;
        e.nav.push(f);
        f->nombre()->setText(QStringLiteral("Eva"));
        f->email()->setText(QStringLiteral("eva@q.com"));
        f->password()->setText(QStringLiteral("Secreto-9931"));
        f->guardar();
        // The page closes once the user has been created, so by then the request and its reply
        // have both been through the log.
        QVERIFY(testkit::waitUntil([&] { return !e.nav.pages().contains(f); }));
    }
    // The earlier handler returns before the pointer is cleared and `lineas` goes out of scope, so
    // no later message is added to a list that no longer exists.
    qInstallMessageHandler(anterior);
    registro = nullptr;
    QLoggingCategory::installFilter(filtroAnterior);
    // Shows first that the request was logged at all. Without it, an empty log would also pass the
    // password check.
    QVERIFY(lineas.join(QLatin1Char('\n')).contains(QStringLiteral("/empleados")));
    QVERIFY(!lineas.join(QLatin1Char('\n')).contains(QStringLiteral("Secreto-9931")));
}

void TestEmpleados::permisos()
{
    Entorno e;
    // Beto holds three permissions, in this order: consultar_ventas, ver_agenda and abrir_caja.
    // The order matters because the editor keeps it and sends it back.
    const EmpleadoModel beto = EmpleadoModel::fromJson(empleado(
            "8", "Beto", "cajero", nullptr, "active",
            Json::array({Json {{"slug", "consultar_ventas"}, {"name", "a"}}, Json {{"slug", "ver_agenda"}, {"name", "b"}},
                         Json {{"slug", "abrir_caja"}, {"name", "c"}}})));
    e.servicio.on("PUT", kEmpleados + "/8").respond(500, Json {{"message", "No"}});
    auto *p = new EmpleadoPermisosScreen(beto);
    e.nav.push(p);
    QCOMPARE(p->titulo(), QStringLiteral("Permisos de Beto"));
    // Adds up the boxes of every group in the catalogue, so a permission added or removed there
    // must be reflected in this number.
    int casillas = 0;
    for (const auto &g : EmpleadoPermisosScreen::catalogo())
        casillas += int(g.permisos.size());
    QCOMPARE(casillas, 11);
    QVERIFY(p->casilla(QStringLiteral("consultar_ventas"))->isChecked());
    // A held slug cleared and ticked again goes to the end; a new one too; the unknown one stays.
    p->casilla(QStringLiteral("consultar_ventas"))->setChecked(false);
    p->casilla(QStringLiteral("consultar_ventas"))->setChecked(true);
    p->casilla(QStringLiteral("ver_reportes"))->setChecked(true);
    // Clearing consultar_ventas leaves ver_agenda and abrir_caja; ticking it again appends it, and
    // ver_reportes follows. The box's place on the screen plays no part in the order.
    const QStringList esperado {QStringLiteral("ver_agenda"), QStringLiteral("abrir_caja"),
                                QStringLiteral("consultar_ventas"), QStringLiteral("ver_reportes")};
    QCOMPARE(p->elegidos(), esperado);
    p->guardar();
    // The button changes its text within the call, before any reply can arrive.
    QCOMPARE(p->boton()->text(), QStringLiteral("Guardando..."));
    // The text is fixed here: the service's "No" isn't shown, unlike in the new user's form.
    QVERIFY(testkit::waitUntil([&] { return mensaje(p) == QStringLiteral("No se pudieron guardar los permisos."); }));
    QCOMPARE(e.servicio.lastRequest().body,
             QByteArray(R"({"permisos":["ver_agenda","abrir_caja","consultar_ventas","ver_reportes"]})"));
    // A failed save keeps the choices and their order, so pressing the button again sends the same
    // list.
    QCOMPARE(p->elegidos(), esperado);
    QVERIFY(p->casilla(QStringLiteral("ver_reportes"))->isChecked());
    QCOMPARE(p->boton()->text(), QStringLiteral("Guardar"));

    // All cleared sends [] (the unknown slug too is only kept while held).
    Entorno otro;
    otro.servicio.on("PUT", kEmpleados + "/8").respond(200, empleado("8", "Beto", "cajero"));
    const EmpleadoModel sin = EmpleadoModel::fromJson(empleado(
            "8", "Beto", "cajero", nullptr, "active", Json::array({Json {{"slug", "abrir_caja"}, {"name", "c"}}})));
    auto *q = new EmpleadoPermisosScreen(sin);
    otro.nav.push(q);
    q->casilla(QStringLiteral("abrir_caja"))->setChecked(false);
    q->guardar();
    // A successful save closes the page, and that is the signal that the request has finished and
    // its body can be read.
    QVERIFY(testkit::waitUntil([&] { return !otro.nav.pages().contains(q); }));
    QCOMPARE(otro.servicio.lastRequest().body, QByteArray(R"({"permisos":[]})"));
}

void TestEmpleados::reportes()
{
    // A day in the middle of December, so the period must be widened to the whole month and the
    // next arrow has to cross into another year.
    FakeClock reloj(QDateTime(QDate(2024, 12, 15), QTime(10, 0)));
    FakeClock::Installed instalado(reloj);
    Entorno e;
    const Json filas = Json::array({Json {{"etiqueta", "Centro"}, {"cantidad", 1}, {"total_vendido", 900}}});
    e.servicio.on("GET", "/gestion/api/reportes/ventas-por-rubro").respond(200, filas);
    e.servicio.on("GET", "/gestion/api/reportes/ventas-por-zona").respond(200, filas);
    auto *r = new ReportesScreen;
    e.nav.push(r);
    // The first kind of report is chosen from the start, so the screen loads it without a click.
    QVERIFY(r->tipos().at(0)->isChecked());
    QVERIFY(testkit::waitUntil([&] { return cargada(r->vista()); }));
    const auto pedido = e.servicio.requestsTo("GET", "/gestion/api/reportes/ventas-por-rubro").last();
    QCOMPARE(pedido.queryValue(QStringLiteral("desde")), QStringLiteral("2024-12-01"));
    QCOMPARE(pedido.queryValue(QStringLiteral("hasta")), QStringLiteral("2024-12-31"));
    r->tipos().at(2)->click();
    // Waiting for one such request also makes last() valid on the lines below, as it needs a list
    // that isn't empty.
    QVERIFY(testkit::waitUntil([&] { return !e.servicio.requestsTo("GET", "/gestion/api/reportes/ventas-por-zona").isEmpty(); }));
    // Changing the kind of report keeps the period: the new request still ends on December 31.
    QCOMPARE(e.servicio.requestsTo("GET", "/gestion/api/reportes/ventas-por-zona").last().queryValue(QStringLiteral("hasta")),
             QStringLiteral("2024-12-31"));
    r->cabecera()->siguiente()->click();
    // The title follows the arrow at once, with no wait; only the data comes later.
    QCOMPARE(r->cabecera()->textoTitulo(), QStringLiteral("enero 2025"));
    QVERIFY(testkit::waitUntil([&] {
        // Until the new request arrives last() is still December's, so the wait goes on until one
        // starts on 2025-01-01. It goes to the zone report, so stepping the month keeps the chosen
        // kind.
        return e.servicio.requestsTo("GET", "/gestion/api/reportes/ventas-por-zona").last().queryValue(QStringLiteral("desde"))
                == QStringLiteral("2025-01-01");
    }));
}

QUELVARA_TEST_MAIN(TestEmpleados)
#include "tst_empleados.moc"
