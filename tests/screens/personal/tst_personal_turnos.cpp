// The roster, the shift definitions and the payroll driven offscreen against the fake service: week
// and month headers, coverage, the cell dialog's requests, the palette's turn and "orden", the
// payment dialogs' start values, refusals and bodies, and the payroll's chips.

#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/campos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "screens/personal/equipo.h"
#include "screens/personal/personal_form_screen.h"
#include "screens/personal/personal_screen.h"
#include "providers/empleados_providers.h"
#include "providers/personal_providers.h"
#include "registro_pruebas.h"
#include "screens/personal/grilla_turnos.h"
#include "screens/personal/nomina.h"
#include "screens/comun/de_turno_ahora.h"
#include "screens/personal/widgets/franjas.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QCheckBox>
#include <QTabWidget>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Shared by the routes the fake service registers and by the lookups of what it received, so both
// sides must go through it. The client is built on the shorter /gestion/api; the /quelvara segment
// has to be in the paths the code under test asks for, else a request matches none of these
// routes.
const QString kBasePersonalTurnos = QStringLiteral("/gestion/api/quelvara");
// Wednesday 16 December 2026, in the week of Monday the 14th.
const QDateTime kAhora(QDate(2026, 12, 16), QTime(10, 0));

// Each shift runs 08:00 to 16:00, which is why the expected hours are the same wherever a test
// reads them. The colour is a Json, not a string, so that a caller can pass nullptr for a
// definition with no colour of its own.
Json franja(const char *id, const char *nombre, const Json &color)
{
    return Json {{"id", id}, {"nombre", nombre}, {"hora_inicio", "08:00"}, {"hora_fin", "16:00"}, {"color", color}};
}

Json persona(const char *id, const char *nombre)
{
    return Json {{"id", id}, {"nombre", nombre}, {"puesto", "Enfermería"}};
}

// Shifts A, B, C; Ana works A on Monday, Luis works A and B on Monday; nobody on Tuesday.
Json grillaJson()
{
    // The uneven load is deliberate input for the coverage counts: on Monday fa has two people, fb
    // one and fc none. Luis's two shifts on one day also give a cell with two names, and fc's null
    // colour drives the fallback colours.
    return Json {{"franjas", Json::array({franja("fa", "Alba", "#E8A23C"), franja("fb", "Bruma", "#3D8FD1"),
                                          franja("fc", "Cena", nullptr)})},
                 {"personal", Json::array({persona("p1", "Ana Paz"), persona("p2", "Luis Gil")})},
                 {"turnos", Json::array({Json {{"personal_id", "p1"}, {"fecha", "2026-12-14"}, {"franja_id", "fa"}},
                                         Json {{"personal_id", "p2"}, {"fecha", "2026-12-14"}, {"franja_id", "fa"}},
                                         Json {{"personal_id", "p2"}, {"fecha", "2026-12-14"}, {"franja_id", "fb"}}})}};
}

// The date and the means go together: a paid payment has both, a pending one has null for both.
// The personal_id is p1 even for g2, which nominaJson puts in p2's row; montoRechazado expects p2
// in the body sent, so the id has to come from the row and not from the payment.
Json pagoPersonalTurnos(const char *id, const char *concepto, double monto, bool pagado)
{
    return Json {{"id", id}, {"personal_id", "p1"}, {"periodo", "2026-12"}, {"concepto", concepto}, {"monto", monto},
                 {"detalle", nullptr}, {"pagado_at", pagado ? Json("2026-12-15") : Json()},
                 {"medio", pagado ? Json("transferencia") : Json()}};
}

// The paid sum is derived, so total = pagado + pendiente holds whatever a caller passes: 50000 and
// 0 give 50000 paid, 0.01 and 0.01 give 0 paid.
Json fila(const char *id, const char *nombre, double total, double pendiente, Json pagos, const Json &sueldo)
{
    return Json {{"personal_id", id}, {"nombre", nombre}, {"puesto", "Cocina"}, {"activo", true}, {"total", total},
                 {"pagado", total - pendiente}, {"pendiente", pendiente}, {"pagos", std::move(pagos)},
                 {"antiguedad", nullptr}, {"fecha_ingreso", nullptr}, {"sueldo_base", sueldo}, {"cbu_alias", "ana.mp"}};
}

Json nominaJson()
{
    // One row for each state of a member: Ana all paid, Luis with one cent pending, Eva with
    // nothing loaded. The summary agrees with the rows: 50000 + 0.01 = 50000.01, and Eva is the 1
    // in sin_cargar. Luis's total of 0.01 does not match his payment of 1500.75, so a test can
    // tell whether a text comes from the row's pending sum or from its payments.
    return Json {{"periodo", "2026-12"},
                 {"resumen", {{"total", 50000.01}, {"pagado", 50000.0}, {"pendiente", 0.01}, {"sin_cargar", 1}}},
                 {"data", Json::array({fila("p1", "Ana Paz", 50000, 0, Json::array({pagoPersonalTurnos("g1", "sueldo", 50000, true)}), nullptr),
                                       fila("p2", "Luis Gil", 0.01, 0.01,
                                            Json::array({pagoPersonalTurnos("g2", "bono", 1500.75, false)}), 450.0),
                                       fila("p3", "Eva Sosa", 0, 0, Json::array(), nullptr)})}};
}

// Bodies are compared as dumped text, so the tests fix the order of the keys and the form of the
// numbers as well as the values: a whole amount sent as a double reads 1500.0, not 1500.
QString textoPersonalTurnos(const Json &j)
{
    return QString::fromStdString(j.dump());
}

// One per test, on the stack, so requests, session and clock start afresh each time. The order of
// the fields matters: they are built from top to bottom and destroyed the other way, so the clock
// is in place before the container exists, and the container goes before the service its client
// talks to. Widgets declared after it in a test are destroyed before it.
struct EntornoPersonalTurnos
{
    // Opens the session in the container, then registers the answers. A test that needs another
    // answer registers the same method and path again after this constructor, and relies on that
    // later route being the one used. The default role is the administrator's; cashier tests pass
    // their own.
    explicit EntornoPersonalTurnos(QStringList roles = {"admin_comercio"})
    {
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({}, roles));
        // Covers GET alone: a write that a test triggers needs a route of its own.
        servicio.on("GET", "*").hang(); // whatever a test does not answer stays pending
        servicio.on("GET", kBasePersonalTurnos + "/turnos-personal").respond(200, grillaJson());
        // No current shift and no next one, the plainest answer a reader of this route can get.
        servicio.on("GET", kBasePersonalTurnos + "/turnos-personal/ahora").respond(200, Json {{"actual", nullptr}, {"proxima", nullptr}});
        servicio.on("GET", kBasePersonalTurnos + "/nomina").respond(200, nominaJson());
        servicio.on("POST", kBasePersonalTurnos + "/turnos-personal").respond(FakeResponse::empty(204));
        servicio.on("POST", kBasePersonalTurnos + "/franjas").respond(FakeResponse::empty(201));
        servicio.on("PUT", kBasePersonalTurnos + "/franjas/{id}").respond(FakeResponse::empty(204));
        servicio.on("POST", kBasePersonalTurnos + "/nomina/pagos").respond(FakeResponse::empty(201));
        servicio.on("PUT", kBasePersonalTurnos + "/nomina/pagos/{id}").respond(FakeResponse::empty(204));
        servicio.on("POST", kBasePersonalTurnos + "/nomina/pagos/{id}/pagar").respond(FakeResponse::empty(204));
    }
    // Takes the path without the common prefix and without a query; tests read the query from the
    // returned requests with queryValue. The list is what has arrived so far, so a request still
    // on its way is not in it, and tests wait before they count.
    QList<FakeRequest> pedidos(const QByteArray &metodo, const QString &ruta) const
    {
        return servicio.requestsTo(metodo, (kBasePersonalTurnos + ruta).toUtf8());
    }
    FakeClock reloj {kAhora};
    // Installs the fake clock for as long as this field lives. It has to follow the clock it
    // refers to, and precede the widgets, whose first week or month depends on today's date.
    FakeClock::Installed instalado {reloj};
    FakeService servicio;
    // The lambda keeps this and reads the service's address when the provider is first built, not
    // here. The struct must therefore stay where it was constructed; a copy or a move would leave
    // the lambda pointing at the old one.
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    })};
};

// Starts a coroutine without a result and keeps its outcome.
QCoro::Task<bool> hastaElFin(QCoro::Task<> t)
{
    // The task is a by-value parameter, so it lives in this coroutine's frame until it ends. If it
    // throws, the exception passes through the co_await and true is not returned; the tests check
    // the outcome's error for that.
    co_await std::move(t);
    co_return true;
}
std::shared_ptr<testkit::Outcome<bool>> empezar(QCoro::Task<> t)
{
    // Starts the work and returns at once, which the dialog tests need: the coroutine waits for
    // its dialog to close, and the test has to find and click that dialog in the meantime.
    // testkit::run, used where no dialog opens, waits for the end instead.
    return testkit::start(hastaElFin(std::move(t)));
}

// Looks by type and object name until the child is there and visible, since a coroutine may open
// its dialog some turns of the event loop later. It gives null if no such child turned up, so
// callers check it with QVERIFY. findChild gives a single match: two dialogs of one name under the
// same parent would be confused, which borrarFranja has to deal with.
template<typename T>
T *esperarHijo(QObject *padre, const QString &nombre)
{
    T *hallado = nullptr;
    testkit::waitUntil([&]() {
        hallado = padre->findChild<T *>(nombre);
        return hallado && hallado->isVisible();
    });
    return hallado;
}

} // namespace

// Qt Test runs the private slots in the order declared here and feeds each one from the slot of
// the same name ending in _data, once per row. The texts, the palette and the payment's start
// values are checked straight on functions and models; the rest drive real widgets against an
// EntornoPersonalTurnos of their own, and judge them by what they show and by the requests the
// service received.
class TestPersonalTurnos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void titulos_data();
    void titulos();
    void semanas();
    void grillaYCobertura_data();
    void grillaYCobertura();
    void editarCelda_data();
    void editarCelda();

    void copiarYGenerarAvisan_data();
    void copiarYGenerarAvisan();
    void paleta_data();
    void paleta();
    void guardarFranja_data();
    void guardarFranja();
    void horaIlegibleAvisa();
    void borrarFranja();

    void meses();
    void otroPeriodoQueFalla_data();
    void otroPeriodoQueFalla();
    void chipsYNota();
    void pagoInicial_data();
    void pagoInicial();
    void montoRechazado_data();
    void montoRechazado();
    void marcarPagado();

    void screenshots();
};

void TestPersonalTurnos::titulos_data()
{
    // The first row shows that the two titles use different dates: 31/12/2025 is a Wednesday, its
    // week runs from Monday 29/12 to Sunday 4/1, yet the month is that of the day itself. In the
    // last row the day is already a Monday, so lunesDe has to give it back unchanged.
    QTest::addColumn<QDate>("dia");
    QTest::addColumn<QString>("semana");
    QTest::addColumn<QString>("mes");
    QTest::newRow("cruza el año") << QDate(2025, 12, 31) << "Semana del 29/12 al 4/1" << "Diciembre 2025";
    QTest::newRow("en el mes") << QDate(2026, 12, 16) << "Semana del 14/12 al 20/12" << "Diciembre 2026";
    QTest::newRow("marzo") << QDate(2025, 3, 3) << "Semana del 3/3 al 9/3" << "Marzo 2025";
}

void TestPersonalTurnos::titulos()
{
    QFETCH(QDate, dia);
    QFETCH(QString, semana);
    QFETCH(QString, mes);
    // textoSemana takes the Monday and not just any day of the week, hence the lunesDe; textoMes
    // takes the day as it is.
    QCOMPARE(textoSemana(lunesDe(dia)), semana);
    QCOMPARE(textoMes(dia), mes);
    // "Mar" is the weekday here: 3 November 2026 is a Tuesday. The column header has the day
    // number alone, while diaCorto adds the month.
    QCOMPARE(GrillaTurnos::encabezadoDia(QDate(2026, 11, 3)), "Mar 3");
    QCOMPARE(GrillaTurnos::diaCorto(QDate(2026, 11, 7)), "Sáb 7/11");
    // The table before its first week (the read under way) has its day cells, with no day to name.
    ModeloGrilla sinSemana;
    QCOMPARE(sinSemana.data(sinSemana.index(0, 1), Qt::DisplayRole).toString(), QString());
    QCOMPARE(GrillaTurnos::diaCorto(QDate()), QString());
}

// Walks the weeks as a cashier, who has the same navigation as an administrator. The titles are
// compared right after each click, with no wait, so they must change at once and not when the
// week's read comes back.
void TestPersonalTurnos::semanas()
{
    EntornoPersonalTurnos e({"cajero"});
    GrillaTurnos grilla(false);
    grilla.show();
    QCOMPARE(grilla.titulo()->text(), "Semana del 14/12 al 20/12");
    // The button back to the current week shows only away from it. isHidden tells whether the
    // button itself was hidden, whatever its parents are doing.
    QVERIFY(grilla.estaSemana()->isHidden());
    grilla.siguiente()->click();
    QCOMPARE(grilla.titulo()->text(), "Semana del 21/12 al 27/12");
    QVERIFY(!grilla.estaSemana()->isHidden());
    grilla.estaSemana()->click();
    QCOMPARE(grilla.titulo()->text(), "Semana del 14/12 al 20/12");
    QVERIFY(grilla.estaSemana()->isHidden());
    grilla.anterior()->click();
    // The reads of the weeks passed through may reach the service in any order.
    const auto semana = [&]() {
        // Picks the request by its query and not by its position: the weeks of the 14th and the
        // 21st were asked for too.
        return e.servicio.requestWith("GET", (kBasePersonalTurnos + "/turnos-personal").toUtf8(),
                                      QStringLiteral("desde"), QStringLiteral("2026-12-07"));
    };
    QVERIFY(testkit::waitUntil([&]() { return semana().has_value(); }));
    // The range is inclusive: Monday 7 to Sunday 13, seven days.
    QCOMPARE(semana()->queryValue("hasta"), "2026-12-13");
}

void TestPersonalTurnos::grillaYCobertura_data()
{
    QTest::addColumn<bool>("admin");
    QTest::newRow("administrador") << true;
    QTest::newRow("cajero") << false;
}

void TestPersonalTurnos::grillaYCobertura()
{
    QFETCH(bool, admin);
    // The session's role and the constructor's flag are separate inputs, and the test has to set
    // both alike.
    EntornoPersonalTurnos e(admin ? QStringList {"admin_comercio"} : QStringList {"cajero"});
    GrillaTurnos grilla(admin);
    grilla.resize(1200, 700);
    grilla.show();
    QVERIFY(testkit::waitUntil([&]() { return grilla.vista()->estado() == VistaAsincrona::Estado::contenido; }));
    QCOMPARE(grilla.leyenda(), (QStringList {"Alba (08:00 a 16:00)", "Bruma (08:00 a 16:00)", "Cena (08:00 a 16:00)"}));
    const ModeloGrilla *m = grilla.tabla()->modelo();
    // Row 0 holds the day headers, rows 1 and 2 Ana and Luis, row 3 the coverage. Column 0 is the
    // name and 1 to 7 are Monday to Sunday, so index(2, 1) is Luis on Monday and index(1, 2) Ana
    // on Tuesday.
    QCOMPARE(m->rowCount(), 4);
    QCOMPARE(m->index(0, 1).data().toString(), "Lun 14");
    QCOMPARE(m->index(2, 1).data().toString(), "Alba, Bruma");
    QCOMPARE(m->index(1, 2).data().toString(), "");
    // Coverage counts people per shift: Ana and Luis on the first, Luis alone on the second. A
    // shift with nobody is still listed with 0, as is a whole day without turns.
    QCOMPARE(m->index(3, 1).data().toString(), "A: 2\nB: 1\nC: 0");
    QCOMPARE(m->index(3, 2).data().toString(), "A: 0\nB: 0\nC: 0");
    QCOMPARE(m->index(2, 1).data(Qt::ToolTipRole).toString(), "Alba 08:00 a 16:00\nBruma 08:00 a 16:00");
    // The third shift came with a null colour, so this one is the fallback for its definition.
    QCOMPARE(colorDeFranja(m->grilla().franjas.at(2)), QColor(0x6B, 0x4E, 0x9B));
    QCOMPARE(grilla.tabla()->columnWidth(0), TablaGrilla::kAnchoNombre);
    QCOMPARE(grilla.tabla()->columnWidth(7), TablaGrilla::kAnchoDia);
    QCOMPARE(grilla.tabla()->rowHeight(1), TablaGrilla::kAltoFila);
    // On a small window (800 wide, no sidebar) the seven days still fit, Saturday and Sunday too.
    grilla.resize(760, 560);
    // Adds the name column and the seven days. It waits because the columns are fitted when the
    // resize is handled, not inside the call to resize.
    QVERIFY(testkit::waitUntil([&]() {
        int columnas = 0;
        for (int c = 0; c <= 7; ++c)
            columnas += grilla.tabla()->columnWidth(c);
        return columnas <= grilla.tabla()->width();
    }));
    grilla.resize(1200, 700);
    // Back to full width, and waited for, so that the cell's rectangle used for the click below is
    // not one from the narrow layout.
    QVERIFY(testkit::waitUntil([&]() { return grilla.tabla()->columnWidth(7) == TablaGrilla::kAnchoDia; }));
    // The administrator's controls are not merely hidden for a cashier: they are not created, and
    // the accessors give null. Code that uses them has to check first.
    QCOMPARE(grilla.copiar() != nullptr, admin);
    QCOMPARE(grilla.horarios() != nullptr, admin);
    QCOMPARE(grilla.ayuda() != nullptr, admin);
    QVERIFY(grilla.vacio()->isHidden());

    // A click on a cell opens the dialog only for administrators.
    const QRect celda = grilla.tabla()->visualRect(m->index(1, 2));
    // visualRect is in the viewport's coordinates, so the click goes to the viewport and not to
    // the table, which would shift it by the frame and headers.
    QTest::mouseClick(grilla.tabla()->viewport(), Qt::LeftButton, {}, celda.center());
    // Lets whatever the click queued run before the look-up. The cashier's case has no dialog to
    // wait for, so one pass of the event loop is what it gets.
    QCoreApplication::processEvents();
    QDialog *dialogo = grilla.findChild<QDialog *>(QStringLiteral("celdaDialogo"));
    QCOMPARE(dialogo != nullptr, admin);
    if (dialogo) {
        QCOMPARE(dialogo->windowTitle(), "Ana Paz · Mar 15/12");
        // Closes the dialog while the grid under it still exists.
        dialogo->reject();
    }
}

void TestPersonalTurnos::editarCelda_data()
{
    QTest::addColumn<QStringList>("marcadas"); // the ticked shifts when saved
    QTest::addColumn<int>("estado"); // the service's answer to the first cell request
    QTest::addColumn<QStringList>("enviados"); // "<franja>:<asignado>" in order
    QTest::addColumn<bool>("relee");
    // Luis works A and B on Monday.
    QTest::newRow("A fuera y C dentro") << QStringList {"fb", "fc"} << 204 << QStringList {"fa:false", "fc:true"} << true;
    // With nothing changed no cell is sent, yet the roster is still read again: saving leads to
    // the re-read, whether or not there were differences.
    QTest::newRow("sin cambios") << QStringList {"fa", "fb"} << 204 << QStringList {} << true;
    // The first refusal ends the run: fc is not sent after fa failed, and there is no re-read.
    QTest::newRow("la primera falla") << QStringList {"fb", "fc"} << 422 << QStringList {"fa:false"} << false;
}

// Only differences travel. Luis starts with {fa, fb}; saved as {fb, fc}, that gives fa:false and
// fc:true, one request each and in the order of the definitions, with nothing for fb.
void TestPersonalTurnos::editarCelda()
{
    QFETCH(QStringList, marcadas);
    QFETCH(int, estado);
    QFETCH(QStringList, enviados);
    QFETCH(bool, relee);
    EntornoPersonalTurnos e;
    if (estado != 204)
        e.servicio.on("POST", kBasePersonalTurnos + "/turnos-personal").respond(estado, Json {{"message", "Ese turno ya no existe."}});
    AppNavigator nav;
    auto *pagina = new QWidget;
    auto *grilla = new GrillaTurnos(true, pagina);
    // Present so that something reads /turnos-personal/ahora. Its count going from 1 to 2 shows
    // that a save refreshes the strip of who is on duty as well as the grid.
    auto *tira = new DeTurnoAhora(pagina);
    Q_UNUSED(tira);
    nav.push(pagina);
    nav.resize(1200, 800);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() {
        // Both first reads have to be in before the baseline count is taken, or a late one would
        // pass for the re-read.
        return grilla->vista()->estado() == VistaAsincrona::Estado::contenido && e.pedidos("GET", "/turnos-personal/ahora").size() == 1;
    }));
    const int grillas = int(e.pedidos("GET", "/turnos-personal").size());
    const GrillaTurnosModel g = grilla->tabla()->modelo()->grilla();

    auto resultado = empezar(grilla->editarCelda(g, g.personal.at(1), QDate(2026, 12, 14)));
    QDialog *dialogo = esperarHijo<QDialog>(grilla, QStringLiteral("celdaDialogo"));
    QVERIFY(dialogo);
    QCOMPARE(dialogo->windowTitle(), "Luis Gil · Lun 14/12");
    // Sets each box to its final state, whatever the dialog started with, so the requests depend
    // on the dialog's own comparison with the grid it was given.
    for (const char *id : {"fa", "fb", "fc"}) {
        auto *casilla = dialogo->findChild<QCheckBox *>(QStringLiteral("franja_") + QLatin1String(id));
        QVERIFY(casilla);
        casilla->setChecked(marcadas.contains(QLatin1String(id)));
    }
    dialogo->findChild<QPushButton *>(QStringLiteral("guardar"))->click();
    // The coroutine ends only once its requests are answered, so the list of POSTs is complete
    // from here on.
    QVERIFY(testkit::waitUntil([&]() { return resultado->done; }));
    QVERIFY(!resultado->error);

    QStringList hechos;
    for (const FakeRequest &r : e.pedidos("POST", "/turnos-personal")) {
        const Json j = r.json();
        QCOMPARE(QString::fromStdString(j["personal_id"].get<std::string>()), "p2");
        QCOMPARE(QString::fromStdString(j["fecha"].get<std::string>()), "2026-12-14");
        hechos << QString::fromStdString(j["franja_id"].get<std::string>()) + ":" + (j["asignado"].get<bool>() ? "true" : "false");
    }
    QCOMPARE(hechos, enviados);
    if (relee) {
        // The re-read is started by the save but may reach the service after the coroutine's end,
        // hence the wait. Exactly one more of each is expected.
        QVERIFY(testkit::waitUntil([&]() {
            return e.pedidos("GET", "/turnos-personal").size() == grillas + 1 && e.pedidos("GET", "/turnos-personal/ahora").size() == 2;
        }));
    } else {
        QVERIFY(SnackBar::current(grilla));
        QCOMPARE(SnackBar::current(grilla)->text(), "Ese turno ya no existe.");
        QCOMPARE(e.pedidos("GET", "/turnos-personal").size(), grillas);
    }
}

void TestPersonalTurnos::copiarYGenerarAvisan_data()
{
    // Both actions follow one pattern: one POST, a notice built from the count, and a re-read
    // after a success. A count of 0 is a success with its own wording and still reads again; a
    // failure puts the service's message after a fixed opening and leaves the data alone.
    QTest::addColumn<bool>("nomina"); // the salaries of the month, else the week's copy
    QTest::addColumn<int>("estado");
    QTest::addColumn<int>("cuenta");
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<bool>("relee");
    QTest::newRow("copia") << false << 200 << 3 << "Se copiaron 3 turnos de la semana anterior." << true;
    QTest::newRow("copia vacía") << false << 200 << 0 << "No había nada nuevo para copiar." << true;
    QTest::newRow("copia falla") << false << 500 << 0 << "No se pudo copiar la semana anterior: Se cayó." << false;
    QTest::newRow("sueldos") << true << 200 << 2 << "Se cargó el sueldo de 2 personas, pendiente de pago." << true;
    QTest::newRow("sueldos ya cargados") << true << 200 << 0
                                         << "Todos los que tienen sueldo cargado ya tienen el de este mes." << true;
    QTest::newRow("sueldos falla") << true << 500 << 0 << "No se pudieron cargar los sueldos: Se cayó." << false;
}

void TestPersonalTurnos::copiarYGenerarAvisan()
{
    QFETCH(bool, nomina);
    QFETCH(int, estado);
    QFETCH(int, cuenta);
    QFETCH(QString, aviso);
    QFETCH(bool, relee);
    EntornoPersonalTurnos e;
    const QString ruta = nomina ? QStringLiteral("/nomina/generar") : QStringLiteral("/turnos-personal/copiar-semana");
    // The answer's count has a different key in each case: creados for the salaries, copiados for
    // the copied week.
    e.servicio.on("POST", kBasePersonalTurnos + ruta)
            .respond(estado, estado == 200 ? Json {{nomina ? "creados" : "copiados", cuenta}} : Json {{"message", "Se cayó."}});
    AppNavigator nav;
    QWidget *pestana = nomina ? static_cast<QWidget *>(new Nomina) : new GrillaTurnos(true);
    nav.push(pestana);
    nav.show();
    const QString lectura = nomina ? QStringLiteral("/nomina") : QStringLiteral("/turnos-personal");
    // The first read must have arrived, so that a total of 2 further down can only come from the
    // action.
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", lectura).size() == 1; }));
    QCoro::Task<> tarea = nomina ? static_cast<Nomina *>(pestana)->generarSueldos() : static_cast<GrillaTurnos *>(pestana)->copiarSemanaAnterior();
    // Neither action asks anything first, so the test can simply wait for the end.
    testkit::run(std::move(tarea));
    QVERIFY(SnackBar::current(pestana));
    QCOMPARE(SnackBar::current(pestana)->text(), aviso);
    const QList<FakeRequest> pedidos = e.pedidos("POST", ruta);
    QCOMPARE(pedidos.size(), 1);
    // The salaries are asked for by month, the copy by the Monday of the week shown, which is the
    // one filled, not the one copied from.
    QCOMPARE(textoPersonalTurnos(pedidos.first().json()), nomina ? R"({"periodo":"2026-12"})" : R"({"desde":"2026-12-14"})");
    if (relee)
        QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", lectura).size() == 2; }));
    else
        QCOMPARE(e.pedidos("GET", lectura).size(), 1);
}

void TestPersonalTurnos::paleta_data()
{
    // The start colour depends on how many definitions exist and goes round: 6 gives the same as
    // 0, and 7 gives the second colour. guardarFranja covers 3, the fourth colour.
    QTest::addColumn<int>("cuantas");
    QTest::addColumn<QString>("color");
    QTest::newRow("0") << 0 << "#E8A23C";
    QTest::newRow("6") << 6 << "#E8A23C";
    QTest::newRow("7") << 7 << "#E8896B";
}

void TestPersonalTurnos::paleta()
{
    QFETCH(int, cuantas);
    QFETCH(QString, color);
    QCOMPARE(hexDesdeColor(Franjas::colorInicial(cuantas)), color);
}

void TestPersonalTurnos::guardarFranja_data()
{
    // A new definition goes last: three exist, so "orden" is 4. Its name is trimmed before
    // sending. An edited one goes by its place in the list, index 2 giving 3.
    QTest::addColumn<int>("cual"); // -1: a new one
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QByteArray>("metodo");
    QTest::addColumn<QString>("cuerpo"); // empty: nothing is sent
    QTest::newRow("nueva") << -1 << " Noche " << QByteArray("POST")
                           << R"({"nombre":"Noche","hora_inicio":"08:00","hora_fin":"16:00","color":"#1FA6A6","orden":4})";
    // The third keeps its colour (none: the palette's for the count) and goes as "orden" 3.
    QTest::newRow("la tercera") << 2 << "Cena" << QByteArray("PUT")
                                << R"({"nombre":"Cena","hora_inicio":"08:00","hora_fin":"16:00","color":"#1FA6A6","orden":3})";
    // A blank name ends the edit like the other rows, since the test waits for the outcome here
    // too, but without a request. The method only says where to look for one.
    QTest::newRow("nombre en blanco") << -1 << "  " << QByteArray("POST") << "";
}

void TestPersonalTurnos::guardarFranja()
{
    QFETCH(int, cual);
    QFETCH(QString, nombre);
    QFETCH(QByteArray, metodo);
    QFETCH(QString, cuerpo);
    EntornoPersonalTurnos e;
    const GrillaTurnosModel g = GrillaTurnosModel::fromJson(grillaJson());
    QWidget ventana;
    ventana.show();
    // Has the window as its parent and goes with it. The window is declared after the environment,
    // so the dialogs are gone before the container and the service are.
    auto *dialogo = new Franjas(g.franjas, &ventana);
    dialogo->show();
    const std::optional<FranjaModel> f = cual < 0 ? std::nullopt : std::optional(g.franjas.at(cual));
    auto resultado = empezar(dialogo->editar(f));
    EditorFranja *editor = esperarHijo<EditorFranja>(dialogo, QStringLiteral("EditorFranja"));
    QVERIFY(editor);
    QCOMPARE(editor->windowTitle(), f ? "Editar turno" : "Nuevo turno");
    // A new definition starts at 08:00, the same hour the fixture's shifts have, so one
    // expectation serves both kinds of row.
    QCOMPARE(editor->entra()->text(), "Entra 08:00");
    QCOMPARE(editor->elegido(), 3); // three definitions already: the palette's fourth
    editor->campoNombre()->setText(nombre);
    editor->findChild<QPushButton *>(QStringLiteral("guardar"))->click();
    QVERIFY(testkit::waitUntil([&]() { return resultado->done; }));
    QVERIFY(!resultado->error);
    // An edit puts the definition's id in the path; the body has none.
    const QString ruta = f ? "/franjas/" + f->id : QStringLiteral("/franjas");
    const QList<FakeRequest> enviados = e.pedidos(metodo, ruta);
    if (cuerpo.isEmpty()) {
        QVERIFY(enviados.isEmpty());
        return;
    }
    QCOMPARE(enviados.size(), 1);
    QCOMPARE(textoPersonalTurnos(enviados.first().json()), cuerpo);
    // The list is read again: the roster of the shown Monday alone.
    const FakeRequest lectura = e.pedidos("GET", "/turnos-personal").last();
    QCOMPARE(lectura.queryValue("desde"), "2026-12-14");
    QCOMPARE(lectura.queryValue("hasta"), "2026-12-14");
}

void TestPersonalTurnos::horaIlegibleAvisa()
{
    EntornoPersonalTurnos e;
    // "2200" lacks the colon and cannot be read as an hour, while the end hour is fine, so an
    // error that quotes 2200 shows which of the two was looked at.
    FranjaModel f {.id = "f1", .nombre = "Noche", .horaInicio = "2200", .horaFin = "06:00", .color = "#123456"};
    QWidget ventana;
    ventana.show();
    EditorFranja editor(f, colorDesdeHex(f.color, Qt::black), &ventana);
    editor.show();
    QCOMPARE(editor.elegido(), -1); // a colour outside the palette marks no circle
    // The argument picks the start hour. The call comes back by itself because no picker opens:
    // the error is shown in its place, and the test then checks that there is no selectorHora. Had
    // one opened, this wait would have nobody to close it.
    testkit::run(editor.elegirHora(true));
    QVERIFY(editor.error()->isVisible());
    QVERIFY(editor.error()->text().contains("2200"));
    QVERIFY(!editor.findChild<QDialog *>(QStringLiteral("selectorHora")));
    // The hour may have one digit, so it is the missing colon that makes 2200 unreadable.
    QCOMPARE(Franjas::leerHora("7:05"), std::optional(QTime(7, 5)));
}

// Asks twice about Bruma, answering "Volver" and then "Borrar", with a service that fails every
// DELETE. That way one count and one error text tell the two answers apart.
void TestPersonalTurnos::borrarFranja()
{
    EntornoPersonalTurnos e;
    e.servicio.on("DELETE", kBasePersonalTurnos + "/franjas/{id}").respond(500, Json {{"message", "Se cayó."}});
    const GrillaTurnosModel g = GrillaTurnosModel::fromJson(grillaJson());
    QWidget ventana;
    ventana.show();
    auto *dialogo = new Franjas(g.franjas, &ventana);
    dialogo->show();
    for (const char *boton : {"volver", "borrar"}) {
        auto resultado = empezar(dialogo->borrar(g.franjas.at(1)));
        // A QPointer because the dialog may be deleted once it is answered; it then turns null and
        // the check below stays valid.
        QPointer<QDialog> pregunta = esperarHijo<QDialog>(dialogo, QStringLiteral("confirmarBorrarFranja"));
        QVERIFY(pregunta);
        QCOMPARE(pregunta->windowTitle(), "¿Borrar el turno Bruma?");
        pregunta->findChild<QPushButton *>(QLatin1String(boton))->click();
        QVERIFY(testkit::waitUntil([&]() { return resultado->done; }));
        // A closed dialog can outlive its coroutine until its deletion is processed. With its name
        // gone, esperarHijo cannot pick it up in place of the next question.
        if (pregunta)
            pregunta->setObjectName(QString()); // the next round finds its own
    }
    // "Volver" sent nothing; "Borrar" sent one request, whose failure is told and keeps the list.
    QCOMPARE(e.pedidos("DELETE", "/franjas/fb").size(), 1);
    QVERIFY(dialogo->error()->isVisible());
    QCOMPARE(dialogo->error()->text(), "No se pudo borrar el turno: Se cayó.");
    // The failed definition is still listed: rows go away only after the service has agreed.
    QCOMPARE(dialogo->franjas().size(), 3);

    // The list's rows: the row's bin (here the Menu key on it) asks about that definition.
    auto *lista = dialogo->findChild<ListaTarjetas *>(QStringLiteral("listaFranjas"));
    QVERIFY(lista);
    QCOMPARE(lista->model()->rowCount(), 3);
    QCOMPARE(lista->model()->index(1, 0).data(roles::RolAccion).toString(), "Borrar Bruma");
    lista->setFocus();
    lista->setCurrentIndex(lista->model()->index(1, 0));
    // The key acts on the current row, so the row is chosen first; index 1 is Bruma, the same
    // definition as above.
    QTest::keyClick(lista, Qt::Key_Menu);
    QPointer<QDialog> pregunta = esperarHijo<QDialog>(dialogo, QStringLiteral("confirmarBorrarFranja"));
    QVERIFY(pregunta);
    QCOMPARE(pregunta->windowTitle(), "¿Borrar el turno Bruma?");
    pregunta->findChild<QPushButton *>(QLatin1String("volver"))->click();
}

void TestPersonalTurnos::meses()
{
    EntornoPersonalTurnos e;
    // The month is shared state in the container, set before the widget is built so that the
    // payroll opens on December 2025. Going forward crosses into 2026, and two steps back end in
    // November, so both directions pass the turn of the year.
    Periodo::update(e.contenedor, QDate(2025, 12, 10));
    Nomina nomina;
    nomina.show();
    QCOMPARE(nomina.titulo()->text(), "Diciembre 2025");
    nomina.siguiente()->click();
    QCOMPARE(nomina.titulo()->text(), "Enero 2026");
    nomina.anterior()->click();
    nomina.anterior()->click();
    QCOMPARE(nomina.titulo()->text(), "Noviembre 2025");
    // The reads of the months passed through may reach the service in any order.
    QVERIFY(testkit::waitUntil([&]() {
        return e.servicio
                .requestWith("GET", (kBasePersonalTurnos + "/nomina").toUtf8(), QStringLiteral("periodo"),
                             QStringLiteral("2025-11"))
                .has_value();
    }));
}

// The next month or week whose read fails: the error page under the new title, and nothing of the
// previous period (cards, "Agregar pago", cells) on screen; "Reintentar" reads the new period.
void TestPersonalTurnos::otroPeriodoQueFalla_data()
{
    QTest::addColumn<bool>("nomina");
    QTest::newRow("payroll, next month") << true;
    QTest::newRow("roster, next week") << false;
}

void TestPersonalTurnos::otroPeriodoQueFalla()
{
    QFETCH(bool, nomina);
    EntornoPersonalTurnos e;
    const QString ruta = nomina ? QStringLiteral("/nomina") : QStringLiteral("/turnos-personal");
    const QString clave = nomina ? QStringLiteral("periodo") : QStringLiteral("desde");
    const QString nuevo = nomina ? QStringLiteral("2027-01") : QStringLiteral("2026-12-21");
    // Captures copies because the service keeps it with the route and calls it for later requests.
    // The same test then counts the new period's reads.
    auto delNuevo = [clave, nuevo](const FakeRequest &r) { return r.queryValue(clave) == nuevo; };
    // A 200 with truncated JSON: the failure comes from reading the body, not from the status. The
    // condition limits it to the new period, so the first one still loads from the common route.
    e.servicio.on("GET", kBasePersonalTurnos + ruta).onlyIf(delNuevo).respondBytes(200, "{", "application/json");
    // Without a parent, so the pointer owns it; declared after the environment, it is destroyed
    // before the service and the container.
    std::unique_ptr<QWidget> pestana(nomina ? static_cast<QWidget *>(new Nomina) : new GrillaTurnos(true));
    VistaAsincrona *vista = nomina ? static_cast<Nomina *>(pestana.get())->vista()
                                   : static_cast<GrillaTurnos *>(pestana.get())->vista();
    CabeceraPeriodo *cabecera = nomina ? static_cast<Nomina *>(pestana.get())->cabecera()
                                       : static_cast<GrillaTurnos *>(pestana.get())->cabecera();
    pestana->resize(1100, 800);
    pestana->show();
    // The old period has to be on screen first, or there would be nothing that could wrongly stay.
    QVERIFY(testkit::waitUntil([&]() { return vista->estado() == VistaAsincrona::Estado::contenido; }));
    QWidget *tocable = nullptr;
    if (nomina) {
        tocable = static_cast<Nomina *>(pestana.get())->lista(); // the rows and their "Agregar pago"
    } else {
        tocable = static_cast<GrillaTurnos *>(pestana.get())->tabla();
    }
    QVERIFY(tocable && tocable->isVisible());

    cabecera->siguiente()->click();
    QCOMPARE(cabecera->titulo()->text(), nomina ? QStringLiteral("Enero 2027") : QStringLiteral("Semana del 21/12 al 27/12"));
    // Checked right after the click, before any event is processed: the old rows must go together
    // with the title change. If they stayed until the answer came, a click could act on December
    // under the title of January.
    QCOMPARE(vista->estado(), VistaAsincrona::Estado::cargando);
    QVERIFY(!tocable->isVisible());
    QVERIFY(testkit::waitUntil([&]() { return vista->estado() == VistaAsincrona::Estado::error; }));
    QVERIFY(!tocable->isVisible());
    QCOMPARE(vista->findChild<QLabel *>("vistaErrorTexto")->text(),
             nomina ? QStringLiteral("No pudimos cargar la nómina.") : QStringLiteral("No pudimos cargar los turnos."));
    // The header stays usable on the error page, so the user can go back to a period that does
    // load.
    QVERIFY(cabecera->anterior()->isVisible() && cabecera->anterior()->isEnabled());

    auto pedidosDelNuevo = [&]() {
        const auto todos = e.pedidos("GET", ruta);
        return std::count_if(todos.begin(), todos.end(), delNuevo);
    };
    // Counts the new period's reads alone, so that the retry can be seen as exactly one more,
    // however many came before.
    const auto antes = pedidosDelNuevo();
    // The good answer has to be registered before the click, since the retry reads at once.
    e.servicio.on("GET", kBasePersonalTurnos + ruta).onlyIf(delNuevo).respond(200, nomina ? nominaJson() : grillaJson());
    QTest::mouseClick(vista->findChild<QPushButton *>("botonReintentar"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return vista->estado() == VistaAsincrona::Estado::contenido; }));
    QCOMPARE(pedidosDelNuevo(), antes + 1);
}

void TestPersonalTurnos::chipsYNota()
{
    EntornoPersonalTurnos e;
    Nomina nomina;
    nomina.show();
    // Waits for the three rows of the fixture; before the answer the list has fewer.
    QVERIFY(testkit::waitUntil([&]() { return nomina.personas().size() == 3; }));
    const QList<FilaNominaModel> personas = nomina.personas();
    // Ana owes nothing and has a payment, so she is up to date. Luis's chip follows the row's
    // pending cent, not his payment of 1500.75. Eva owes nothing either but has no payments, and
    // gets no chip at all: a pending sum of 0 is not enough for "Al día".
    QCOMPARE(Nomina::chips(personas.at(0)), QStringList {"Al día"});
    QCOMPARE(Nomina::chips(personas.at(1)), QStringList {"Falta $ 0,01"});
    QCOMPARE(Nomina::chips(personas.at(2)), QStringList {});
    QCOMPARE(Nomina::linea(personas.at(1)), "Cocina · sueldo $ 450");
    // Each member's row is followed by the member's payments; every row carries the month read.
    const ModeloLista<FilaNomina> *filas = nomina.filas();
    // With one payment for Ana, one for Luis and none for Eva this is 3 + 1 + 1 + 0 = 5 rows. A
    // row without a payment is the member's own, as the check on row 0 shows.
    QCOMPARE(filas->rowCount(), 3 + personas.at(0).pagos.size() + personas.at(1).pagos.size() + personas.at(2).pagos.size());
    QVERIFY(!filas->fila(0).pago);
    QCOMPARE(filas->tarjeta(0).chips.size(), 1);
    QCOMPARE(filas->tarjeta(0).chips.first().texto, "Al día");
    for (const FilaNomina &f : filas->filas())
        QCOMPARE(f.periodo, "2026-12");
    // The count comes from the summary's sin_cargar, with its wording in the singular for 1. For 0
    // there is no note, just an empty text.
    QVERIFY(nomina.nota()->text().startsWith("1 persona sin nada cargado"));
    QCOMPARE(nomina.cifras().size(), 3);
    // The third figure is the pending sum, shown down to the cent.
    QCOMPARE(nomina.cifras().at(2)->valor(), "$ 0,01");
    QCOMPARE(nomina.cifras().at(2)->color(), QColor(0xE0, 0x50, 0x5F));
    QCOMPARE(Nomina::notaSinCargar(0), "");
}

void TestPersonalTurnos::pagoInicial_data()
{
    // A new payment proposes the salary with the base salary as its amount, unless the month
    // already has one: then it proposes an advance and no amount. Luis has a payment, but it is a
    // bonus, so he still gets "sueldo" and 450. Without a base salary the amount is left empty. An
    // existing payment keeps its own concept and amount.
    QTest::addColumn<int>("fila");
    QTest::addColumn<bool>("existente"); // the row's first payment, else a new one
    QTest::addColumn<QString>("concepto");
    QTest::addColumn<QString>("monto");
    QTest::newRow("ya tiene sueldo") << 0 << false << "adelanto" << "";
    QTest::newRow("sueldo_base 450") << 1 << false << "sueldo" << "450";
    QTest::newRow("sin sueldo_base") << 2 << false << "sueldo" << "";
    // The amount goes into the field with a decimal comma and no thousands dot, a form that the
    // dialog's own reading takes back as 1500.75.
    QTest::newRow("editar 1500,75") << 1 << true << "bono" << "1500,75";
}

void TestPersonalTurnos::pagoInicial()
{
    QFETCH(int, fila);
    QFETCH(bool, existente);
    QFETCH(QString, concepto);
    QFETCH(QString, monto);
    const FilaNominaModel f = NominaModel::fromJson(nominaJson()).data.at(fila);
    const std::optional<PagoModel> p = existente ? std::optional(f.pagos.first()) : std::nullopt;
    // The rule is checked on the static functions first, then on the dialog's fields, so a failure
    // tells whether the rule or its use broke.
    QCOMPARE(PagoDialog::conceptoInicial(f, p), concepto);
    QCOMPARE(PagoDialog::montoInicial(f, p), monto);
    PagoDialog d(f, p);
    QCOMPARE(d.concepto()->currentData().toString(), concepto);
    QCOMPARE(d.monto()->text(), monto);
    // Only a new payment can be marked as paid in this dialog, and for an existing one the box is
    // null. Paying those goes through PagarDialog.
    QCOMPARE(d.pagado() != nullptr, !existente);
    QCOMPARE(d.windowTitle(), existente ? QStringLiteral("Editar") : QString("Agregar a " + f.nombre));
}

void TestPersonalTurnos::montoRechazado_data()
{
    // An empty string means that the field is not touched, so "vacío" uses one space to stand for
    // a cleared field. The comma is the decimal sign and a dot separates thousands: "1.500" is
    // 1500. In "1.50.0" the dots do not stand where thousands go, so it is refused and not guessed
    // at.
    QTest::addColumn<QString>("monto");
    QTest::addColumn<QString>("enviado"); // empty: refused, the dialog stays open
    QTest::newRow("coma decimal") << "1500,50" << "1500.5";
    QTest::newRow("sin tocar") << "" << "1500.75";
    QTest::newRow("punto de miles") << "1.500" << "1500.0";
    QTest::newRow("puntos ambiguos") << "1.50.0" << "";
    QTest::newRow("letras") << "abc" << "";
    QTest::newRow("negativo") << "-5" << "";
    QTest::newRow("vacío") << " " << "";
}

// Edits Luis's bonus through the open dialog. A readable amount closes it and sends one PUT; an
// unreadable one keeps it open with the error, the text as typed and the coroutine still waiting.
void TestPersonalTurnos::montoRechazado()
{
    QFETCH(QString, monto);
    QFETCH(QString, enviado);
    EntornoPersonalTurnos e;
    AppNavigator nav;
    auto *nomina = new Nomina;
    nav.push(nomina);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return nomina->personas().size() == 3; }));
    const FilaNominaModel luis = nomina->personas().at(1);
    auto resultado = empezar(nomina->editarPago(luis, QStringLiteral("2026-12"), luis.pagos.first()));
    PagoDialog *d = esperarHijo<PagoDialog>(nomina, QStringLiteral("dialogoPago"));
    QVERIFY(d);
    if (!monto.isEmpty())
        d->monto()->setText(monto);
    d->guardar()->click();
    QCoreApplication::processEvents();
    if (enviado.isEmpty()) {
        QVERIFY(d->isVisible());
        QVERIFY(d->error()->isVisible() && !d->error()->text().isEmpty());
        QCOMPARE(d->monto()->text(), monto);
        QVERIFY(!resultado->done);
        // Ends the waiting coroutine before the widgets it works on are destroyed, and shows that
        // giving up sends nothing.
        d->reject();
        QVERIFY(testkit::waitUntil([&]() { return resultado->done; }));
        QVERIFY(e.pedidos("PUT", "/nomina/pagos/g2").isEmpty());
        return;
    }
    QVERIFY(testkit::waitUntil([&]() { return resultado->done; }));
    const QList<FakeRequest> puts = e.pedidos("PUT", "/nomina/pagos/g2");
    QCOMPARE(puts.size(), 1);
    // The expected amount is pasted in as text, so 1500.0 has to match to the letter. Concept,
    // month and detail go back unchanged with it: the PUT carries the whole payment, not just the
    // edited amount.
    QCOMPARE(textoPersonalTurnos(puts.first().json()),
             R"({"personal_id":"p2","periodo":"2026-12","concepto":"bono","monto":)" + enviado + R"(,"detalle":null})");
}

void TestPersonalTurnos::marcarPagado()
{
    EntornoPersonalTurnos e;
    AppNavigator nav;
    auto *nomina = new Nomina;
    nav.push(nomina);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return nomina->personas().size() == 3; }));
    const FilaNominaModel luis = nomina->personas().at(1);
    auto resultado = empezar(nomina->pagar(luis, luis.pagos.first()));
    PagarDialog *d = esperarHijo<PagarDialog>(nomina, QStringLiteral("dialogoPagar"));
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), "Pagar bono a Luis Gil");
    // The clock says the 16th, so the last day that can be chosen is tomorrow.
    QCOMPARE(d->ultimoDia(), QDate(2026, 12, 17));
    QVERIFY(!d->lineaCbu()->isHidden());
    // In Qt setCurrentIndex does not emit activated, which stands for a choice by the user; the
    // test emits the signal itself. Index 1 is cash, as the body below shows, and for cash the
    // line with the account data goes away.
    d->medios()->activated(1);
    d->medios()->setCurrentIndex(1);
    d->medios()->activated(1);
    QVERIFY(d->lineaCbu()->isHidden());
    d->setFecha(QDate(2026, 12, 17));
    d->findChild<QPushButton *>(QStringLiteral("marcarPagado"))->click();
    QVERIFY(testkit::waitUntil([&]() { return resultado->done; }));
    QList<FakeRequest> pagos = e.pedidos("POST", "/nomina/pagos/g2/pagar");
    QCOMPARE(pagos.size(), 1);
    // The last day allowed is accepted as the date and sent in ISO form.
    QCOMPARE(textoPersonalTurnos(pagos.first().json()), R"({"pagado":true,"fecha":"2026-12-17","medio":"efectivo"})");

    // "Volver a pendiente" is offered on paid payments only and sends no date nor means.
    QVERIFY(testkit::waitUntil([&]() { return nomina->personas().size() == 3; }));
    // Gives a copy, since the model's rows may be replaced when the payroll is read again. For an
    // unknown id it gives an empty row, without a payment.
    auto filaDePago = [&](const QString &id) {
        for (const FilaNomina &f : nomina->filas()->filas()) {
            if (f.pago && f.pago->id == id)
                return f;
        }
        return FilaNomina {};
    };
    QCOMPARE(Nomina::opciones(filaDePago("g1")), (QStringList {"Editar", "Volver a pendiente", "Borrar"}));
    // g2 still counts as pending although it was just paid: the fake service keeps no state and
    // answers each read with the same payroll.
    QCOMPARE(Nomina::opciones(filaDePago("g2")), (QStringList {"Pagar", "Editar", "Borrar"}));
    nomina->elegir(filaDePago("g1"), "Volver a pendiente");
    // elegir gives nothing to wait on, so the request's arrival is the sign that it ran. No
    // question comes in between.
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("POST", "/nomina/pagos/g1/pagar").size() == 1; }));
    QCOMPARE(textoPersonalTurnos(e.pedidos("POST", "/nomina/pagos/g1/pagar").first().json()), R"({"pagado":false})");
}

// Pictures for a look by eye, with the stand-in's demo data, written only when QUELVARA_SHOTS names a
// folder: the section's tabs as an administrator and as a cashier, the staff form and the dialogs.
void TestPersonalTurnos::screenshots()
{
    // Skips before anything is touched. The theme set next applies to the whole application, and
    // this slot is the last one declared, so the other tests run without it.
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    AppTheme::light().applyToApplication();
    FakeClock reloj(kAhora);
    FakeClock::Installed instalado(reloj);
    FakeService servicio;
    QString error;
    // Loads the routes from files in place of EntornoPersonalTurnos, whose three people would make
    // for bare pictures. A file that cannot be loaded stops the test with its message.
    QVERIFY2(loadRouteFiles(servicio, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error), qPrintable(error));
    state::Container contenedor {state::override(apiClientProvider, [&](state::Ref &) {
        auto api = std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
        api->setToken(QStringLiteral("demo-token-quelvara"));
        return api;
    })};
    testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({}, {"admin_comercio"}));

    AppNavigator nav;
    nav.resize(1440, 900);
    auto *pantalla = new PersonalScreen;
    nav.push(pantalla);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla->grilla()->vista()->estado() == VistaAsincrona::Estado::contenido; }));
    QVERIFY(testkit::foto(&nav, QStringLiteral("personal-turnos-admin")));

    GrillaTurnos *grilla = pantalla->grilla();
    const GrillaTurnosModel g = grilla->tabla()->modelo()->grilla();
    auto celda = empezar(grilla->editarCelda(g, g.personal.first(), QDate(2026, 12, 16)));
    QDialog *dialogo = esperarHijo<QDialog>(grilla, QStringLiteral("celdaDialogo"));
    QVERIFY(dialogo);
    QVERIFY(testkit::foto(dialogo, QStringLiteral("personal-celda")));
    // Each dialog is closed and its coroutine awaited before the next step, so no picture shows a
    // leftover dialog and no coroutine outlives the widgets.
    dialogo->reject();
    QVERIFY(testkit::waitUntil([&]() { return celda->done; }));

    auto franjas = empezar(grilla->abrirFranjas());
    Franjas *lista = esperarHijo<Franjas>(grilla, QStringLiteral("Franjas"));
    QVERIFY(lista);
    QVERIFY(testkit::foto(lista, QStringLiteral("personal-franjas")));
    // Opened from the list of definitions, so two dialogs are stacked here. The inner one has to
    // close first, then the list, and only then does abrirFranjas end.
    auto editar = empezar(lista->editar(lista->franjas().first()));
    EditorFranja *editor = esperarHijo<EditorFranja>(lista, QStringLiteral("EditorFranja"));
    QVERIFY(editor);
    QVERIFY(testkit::foto(editor, QStringLiteral("personal-franja-editar")));
    editor->reject();
    QVERIFY(testkit::waitUntil([&]() { return editar->done; }));
    lista->accept();
    QVERIFY(testkit::waitUntil([&]() { return franjas->done; }));

    // For an administrator the tabs are 0 the roster, 1 the team and 2 the payroll.
    pantalla->pestanas()->setCurrentIndex(1);
    QVERIFY(testkit::waitUntil([&]() { return pantalla->equipo()->personas()->rowCount() > 0; }));
    QVERIFY(testkit::foto(&nav, QStringLiteral("personal-equipo-admin")));
    pantalla->pestanas()->setCurrentIndex(2);
    Nomina *nomina = pantalla->nomina();
    QVERIFY(testkit::waitUntil([&]() { return !nomina->personas().isEmpty(); }));
    QVERIFY(testkit::foto(&nav, QStringLiteral("personal-nomina")));

    const FilaNominaModel primera = nomina->personas().first();
    std::optional<PagoModel> pendiente;
    // Keeps the first unpaid payment: once one is found, the condition fails and the value is
    // assigned to itself. The demo data must have one for the first member, as the next check
    // demands.
    for (const PagoModel &p : primera.pagos)
        pendiente = !p.pagado() && !pendiente ? std::optional(p) : pendiente;
    QVERIFY(pendiente);
    auto pagar = empezar(nomina->pagar(primera, *pendiente));
    PagarDialog *dp = esperarHijo<PagarDialog>(nomina, QStringLiteral("dialogoPagar"));
    QVERIFY(dp);
    QVERIFY(testkit::foto(dp, QStringLiteral("personal-pagar")));
    dp->reject();
    QVERIFY(testkit::waitUntil([&]() { return pagar->done; }));
    auto agregar = empezar(nomina->editarPago(primera, nomina->filas()->fila(0).periodo, std::nullopt));
    PagoDialog *dpago = esperarHijo<PagoDialog>(nomina, QStringLiteral("dialogoPago"));
    QVERIFY(dpago);
    // One of the amounts that montoRechazado shows to be refused, so the picture has the dialog
    // with its error.
    dpago->monto()->setText(QStringLiteral("1.50.0"));
    dpago->guardar()->click();
    QVERIFY(testkit::foto(dpago, QStringLiteral("personal-pago-rechazado")));
    dpago->reject();
    QVERIFY(testkit::waitUntil([&]() { return agregar->done; }));
    auto historial = empezar(nomina->historial(primera));
    QDialog *dh = esperarHijo<QDialog>(nomina, QStringLiteral("historialPagos"));
    QVERIFY(dh);
    // Content or error will do; only the loading state would spoil the picture.
    QVERIFY(testkit::waitUntil([&]() {
        auto *vista = dh->findChild<VistaAsincrona *>();
        return vista && vista->estado() != VistaAsincrona::Estado::cargando;
    }));
    QVERIFY(testkit::foto(dh, QStringLiteral("personal-historial")));
    dh->reject();
    QVERIFY(testkit::waitUntil([&]() { return historial->done; }));

    auto *form = new PersonalFormScreen(pantalla->equipo()->personas()->fila(0));
    nav.push(form);
    // The form also uses the list of employees, so the picture waits until that read has finished,
    // well or badly.
    QVERIFY(testkit::waitUntil([&]() { return !contenedor.read(empleadosListProvider).isLoading(); }));
    QVERIFY(testkit::foto(&nav, QStringLiteral("personal-formulario")));
    nav.pop();

    // A cashier: the roster without its controls, and the team.
    testkit::cambiarSesion(contenedor, AuthState::data(testkit::usuarioDePrueba({}, {"cajero"})));
    QVERIFY(testkit::waitUntil([&]() { return pantalla->pestanas()->count() == 2 && !pantalla->admin(); }));
    pantalla->pestanas()->setCurrentIndex(0);
    // The roster is looked up again through the screen, not through the pointer taken earlier, as
    // the change of role may have replaced it.
    QVERIFY(testkit::waitUntil([&]() { return pantalla->grilla()->vista()->estado() == VistaAsincrona::Estado::contenido; }));
    QVERIFY(testkit::foto(&nav, QStringLiteral("personal-turnos-cajero")));
    pantalla->pestanas()->setCurrentIndex(1);
    QVERIFY(testkit::waitUntil([&]() { return pantalla->equipo()->personas()->rowCount() > 0; }));
    QVERIFY(testkit::foto(&nav, QStringLiteral("personal-equipo-cajero")));
}

// Supplies the program's entry point for this class. The .moc include below has to stay after the
// class, because a Q_OBJECT class defined in a .cpp gets its generated code that way.
QUELVARA_TEST_MAIN(TestPersonalTurnos)
#include "tst_personal_turnos.moc"
