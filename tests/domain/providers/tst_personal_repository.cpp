// PersonalRepository against the fake service serving the stand-in's staff routes: each operation's
// request (method, path, query, body with its keys in order, nulls and omissions), the reading of the
// demo replies, identifiers in paths and failures. Then the state entries: the week and month
// holders, what the roster, menus and payroll entries ask for, and their release.

#include "fake_clock.h"
#include "core/network/http_reply.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "providers/personal_providers.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QTest>

#include <functional>
#include <memory>

using namespace std::chrono_literals;

namespace {

using Query = QList<QPair<QString, QString>>;
using Llamada = std::function<QCoro::Task<qint64>(const PersonalRepository &)>;

// One operation: what it is called with, the request it must send and what it gives: the number
// of elements read, the count the service reported, or -1 for a write.
struct Caso
{
    // Points at a string literal, so it stays valid after the temporary list from casos() is gone.
    const char *nombre;
    Llamada llamar;
    QByteArray metodo;
    QString ruta; // below /gestion/api/quelvara
    Query query;
    Json cuerpo; // null: no body at all; compared with its keys in order
    // The default matches what escritura gives, so the cases for plain writes leave it out.
    qint64 resultado = -1;
};

// What a read gives, measured: elements of a list, people of a roster, shifts present, rows of a month.
template<typename T, typename F>
QCoro::Task<qint64> medida(QCoro::Task<T> tarea, F medir)
{
    // Both parameters are taken by value, so the coroutine keeps them alive while it waits for the
    // reply. An error in the task is thrown again here, and medir is then not called.
    const T valor = co_await std::move(tarea);
    co_return qint64(std::invoke(medir, valor));
}

// Not a coroutine itself: it passes the task on to medida, with the list's size member as the
// measure. std::invoke there accepts a member pointer as well as a plain function.
template<typename T>
QCoro::Task<qint64> cuenta(QCoro::Task<QList<T>> tarea)
{
    return medida(std::move(tarea), &QList<T>::size);
}

qint64 personas(const GrillaTurnosModel &g)
{
    return g.personal.size();
}

// Each has_value() turns into 0 or 1, so the sum runs from 0 (nobody on either shift) to 2 (a
// current and a next shift).
qint64 presentes(const DeTurno &d)
{
    return qint64(d.actual.has_value()) + qint64(d.proxima.has_value());
}

qint64 filas(const NominaModel &n)
{
    return n.data.size();
}

// A write gives -1.
QCoro::Task<qint64> escritura(QCoro::Task<> tarea)
{
    // A refused request throws at this point, so -1 is reached only when the write went through.
    co_await std::move(tarea);
    co_return -1;
}

// Sets the optional fields too, so the creation case sends a body without a single null. The edit
// with the bare minimum is its counterpart.
CuerpoPersonal personaCompleta()
{
    CuerpoPersonal c;
    c.nombre = QStringLiteral("Romina Quiroga");
    c.puesto = QStringLiteral("Chofer"); // a stored position outside the list goes as it is
    c.dni = QStringLiteral("33.908.145");
    c.cuil = QStringLiteral("27-33908145-9");
    c.telefono = QStringLiteral("11 6012-4477");
    c.email = QStringLiteral("romi@example.com");
    c.fechaIngreso = QDate(2021, 5, 3);
    // 250.75 has an exact binary form, so both sides of the text comparison of the bodies print
    // the same digits.
    c.sueldoBase = 250.75;
    c.cbuAlias = QStringLiteral("romina.quiroga");
    c.observaciones = QStringLiteral("Turno mañana");
    // Looks like a number but must be sent as a string: the expected body has "42" in quotes.
    c.userId = QStringLiteral("42");
    c.activo = true;
    return c;
}

// Each call builds the table anew in the same order, so an index taken in operaciones_data still
// finds the same case in operaciones. A case can be added at any position. The lambdas get the
// repository as an argument because the table is built without one.
QList<Caso> casos()
{
    // A Json built without a value is null, which operaciones reads as "the request must have no
    // body". That differs from a body whose fields are null.
    const Json nulo;
    QList<Caso> c;
    // Staff.
    c.append({"personal activo",
              [](const PersonalRepository &r) { return cuenta(r.personal(false)); },
              "GET", "/personal", {{"estado", "activos"}}, nulo, 11});
    // The bool only switches the filter: false asks for "activos" and true for "bajas", on the
    // same path.
    c.append({"personal de baja",
              [](const PersonalRepository &r) { return cuenta(r.personal(true)); },
              "GET", "/personal", {{"estado", "bajas"}}, nulo, 2});
    c.append({"alta de personal",
              [](const PersonalRepository &r) { return escritura(r.guardarPersonal(std::nullopt, personaCompleta())); },
              "POST", "/personal", {},
              Json {{"nombre", "Romina Quiroga"}, {"puesto", "Chofer"}, {"dni", "33.908.145"},
                    {"cuil", "27-33908145-9"}, {"telefono", "11 6012-4477"}, {"email", "romi@example.com"},
                    {"fecha_ingreso", "2021-05-03"}, {"sueldo_base", 250.75}, {"cbu_alias", "romina.quiroga"},
                    {"observaciones", "Turno mañana"}, {"user_id", "42"}, {"activo", true}}});
    // Fields left unset are sent as explicit nulls, not dropped, so the body has the same twelve
    // keys as the creation. The identifier goes in the path and is absent from the body.
    c.append({"edición de personal con lo mínimo",
              [](const PersonalRepository &r) {
                  CuerpoPersonal cuerpo;
                  cuerpo.nombre = QStringLiteral("Jorge Medina");
                  cuerpo.puesto = QStringLiteral("Cuidador/a");
                  cuerpo.activo = false;
                  return escritura(r.guardarPersonal(QStringLiteral("per-04"), cuerpo));
              },
              "PUT", "/personal/per-04", {},
              Json {{"nombre", "Jorge Medina"}, {"puesto", "Cuidador/a"}, {"dni", nullptr}, {"cuil", nullptr},
                    {"telefono", nullptr}, {"email", nullptr}, {"fecha_ingreso", nullptr}, {"sueldo_base", nullptr},
                    {"cbu_alias", nullptr}, {"observaciones", nullptr}, {"user_id", nullptr}, {"activo", false}}});
    c.append({"baja de personal",
              [](const PersonalRepository &r) { return escritura(r.borrarPersonal(QStringLiteral("per-04"))); },
              "DELETE", "/personal/per-04", {}, nulo});
    // The roster.
    c.append({"grilla de la semana",
              [](const PersonalRepository &r) {
                  // Counts the people in the roster, not their shifts. The range is a Monday and
                  // the Sunday after it, both sent in the query.
                  return medida(r.grilla(QDate(2026, 12, 14), QDate(2026, 12, 20)), &personas);
              },
              "GET", "/turnos-personal", {{"desde", "2026-12-14"}, {"hasta", "2026-12-20"}}, nulo, 8});
    c.append({"asignar un turno",
              [](const PersonalRepository &r) {
                  return escritura(r.asignarTurno(QStringLiteral("per-03"), QStringLiteral("fr-2"),
                                                  QDate(2026, 3, 2), true));
              },
              "POST", "/turnos-personal", {},
              Json {{"personal_id", "per-03"}, {"franja_id", "fr-2"}, {"fecha", "2026-03-02"}, {"asignado", true}}});
    // Removing a shift is the same POST as assigning it, with "asignado" false. There is no DELETE
    // for it.
    c.append({"quitar un turno",
              [](const PersonalRepository &r) {
                  return escritura(r.asignarTurno(QStringLiteral("per-03"), QStringLiteral("fr-1"),
                                                  QDate(2026, 3, 2), false));
              },
              "POST", "/turnos-personal", {},
              Json {{"personal_id", "per-03"}, {"franja_id", "fr-1"}, {"fecha", "2026-03-02"}, {"asignado", false}}});
    // The copy already gives a count as qint64, so it needs neither cuenta nor escritura; the
    // result is compared as the service reported it.
    c.append({"copiar la semana de turnos",
              [](const PersonalRepository &r) { return r.copiarSemanaTurnos(QDate(2026, 12, 14)); },
              "POST", "/turnos-personal/copiar-semana", {}, Json {{"desde", "2026-12-14"}}, 31});
    c.append({"franja nueva",
              [](const PersonalRepository &r) {
                  // Red 0x1f, green 0xa6 and blue 0xa6 must be written as "#1FA6A6", with upper
                  // case digits.
                  return escritura(r.guardarFranja(std::nullopt, CuerpoFranja {QStringLiteral("Tarde"),
                                                                               QStringLiteral("14:00"),
                                                                               QStringLiteral("22:00"),
                                                                               QColor(0x1f, 0xa6, 0xa6), 2}));
              },
              "POST", "/franjas", {},
              Json {{"nombre", "Tarde"}, {"hora_inicio", "14:00"}, {"hora_fin", "22:00"}, {"color", "#1FA6A6"},
                    {"orden", 2}}});
    c.append({"franja editada",
              [](const PersonalRepository &r) {
                  // The colour is half transparent: 0x80 is the alpha, followed by 6B, 4E and 9B.
                  // The body must hold "#6B4E9B", with the alpha dropped. The times also cross
                  // midnight, and an end earlier than the start is sent as it is.
                  return escritura(r.guardarFranja(QStringLiteral("fr-3"),
                                                   CuerpoFranja {QStringLiteral("Noche"), QStringLiteral("22:00"),
                                                                 QStringLiteral("06:00"),
                                                                 QColor::fromRgba(0x806B4E9B), 3}));
              },
              "PUT", "/franjas/fr-3", {},
              Json {{"nombre", "Noche"}, {"hora_inicio", "22:00"}, {"hora_fin", "06:00"}, {"color", "#6B4E9B"},
                    {"orden", 3}}});
    c.append({"borrar franja",
              [](const PersonalRepository &r) { return escritura(r.borrarFranja(QStringLiteral("fr-4"))); },
              "DELETE", "/franjas/fr-4", {}, nulo});
    // Two means that both the current and the next shift came in the reply.
    c.append({"de turno ahora",
              [](const PersonalRepository &r) { return medida(r.deTurno(), &presentes); },
              "GET", "/turnos-personal/ahora", {}, nulo, 2});
    // Menus.
    c.append({"menús de la semana",
              [](const PersonalRepository &r) { return cuenta(r.menus(QDate(2026, 12, 14), QDate(2026, 12, 20))); },
              "GET", "/menus", {{"desde", "2026-12-14"}, {"hasta", "2026-12-20"}}, nulo, 81});
    // A week without dishes is an empty list, not an error. The payroll differs: a month without
    // data answers 404, as fallosLleganAlLlamador checks.
    c.append({"menús de una semana sin platos",
              [](const PersonalRepository &r) { return cuenta(r.menus(QDate(2025, 6, 2), QDate(2025, 6, 8))); },
              "GET", "/menus", {{"desde", "2025-06-02"}, {"hasta", "2025-06-08"}}, nulo, 0});
    c.append({"guardar un plato",
              [](const PersonalRepository &r) {
                  // The call takes meal, description, diet and date, while the body lists date,
                  // meal, diet and description. The first three arguments are all strings, so
                  // swapping two of them still compiles and only the body comparison shows it.
                  return escritura(r.guardarMenu(QStringLiteral("almuerzo"), QStringLiteral("Ñoquis con estofado"),
                                                 QStringLiteral("Hiposódica"), QDate(2026, 12, 17)));
              },
              "PUT", "/menus", {},
              Json {{"fecha", "2026-12-17"}, {"comida", "almuerzo"}, {"dieta", "Hiposódica"},
                    {"descripcion", "Ñoquis con estofado"}}});
    // Deleting a dish uses the same PUT as saving one. The null QString has to become a JSON
    // string in the body, not a JSON null.
    c.append({"borrar un plato: descripción vacía",
              [](const PersonalRepository &r) {
                  return escritura(r.guardarMenu(QStringLiteral("cena"), QString(), QStringLiteral("General"),
                                                 QDate(2026, 12, 17)));
              },
              "PUT", "/menus", {},
              Json {{"fecha", "2026-12-17"}, {"comida", "cena"}, {"dieta", "General"}, {"descripcion", ""}}});
    c.append({"copiar la semana de menús",
              [](const PersonalRepository &r) { return r.copiarSemanaMenus(QDate(2026, 12, 21)); },
              "POST", "/menus/copiar-semana", {}, Json {{"desde", "2026-12-21"}}, 35});
    c.append({"dietas",
              [](const PersonalRepository &r) { return cuenta(r.dietas()); },
              "GET", "/menus/dietas", {}, nulo, 4});
    // Payroll.
    c.append({"nómina del mes",
              [](const PersonalRepository &r) { return medida(r.nomina(QStringLiteral("2026-12")), &filas); },
              "GET", "/nomina", {{"periodo", "2026-12"}}, nulo, 11});
    c.append({"cargar sueldos",
              [](const PersonalRepository &r) { return r.generarSueldos(QStringLiteral("2026-12")); },
              "POST", "/nomina/generar", {}, Json {{"periodo", "2026-12"}}, 1});
    c.append({"historial de pagos",
              [](const PersonalRepository &r) { return cuenta(r.historialPagos(QStringLiteral("per-01"))); },
              "GET", "/personal/per-01/pagos", {}, nulo, 3});
    // A person without payments gives an empty list rather than a failure.
    c.append({"historial vacío",
              [](const PersonalRepository &r) { return cuenta(r.historialPagos(QStringLiteral("per-99"))); },
              "GET", "/personal/per-99/pagos", {}, nulo, 0});
    // With a payment date set, the body gains "pagado_at" as its last key; compare the next case,
    // which has none.
    c.append({"pago nuevo ya pagado",
              [](const PersonalRepository &r) {
                  return escritura(r.guardarPago(std::nullopt,
                                                 CuerpoPago {QStringLiteral("per-02"), QStringLiteral("2026-12"),
                                                             QStringLiteral("horas_extra"), 1500.5,
                                                             QStringLiteral("12 horas"), QDate(2026, 12, 16)}));
              },
              "POST", "/nomina/pagos", {},
              Json {{"personal_id", "per-02"}, {"periodo", "2026-12"}, {"concepto", "horas_extra"},
                    {"monto", 1500.5}, {"detalle", "12 horas"}, {"pagado_at", "2026-12-16"}}});
    // The two missing values are treated differently: "detalle" is sent as null, while "pagado_at"
    // is left out of the body altogether.
    c.append({"pago editado sin detalle",
              [](const PersonalRepository &r) {
                  return escritura(r.guardarPago(QStringLiteral("pag-0003"),
                                                 CuerpoPago {QStringLiteral("per-03"), QStringLiteral("2026-12"),
                                                             QStringLiteral("sueldo"), 250.75, std::nullopt,
                                                             std::nullopt}));
              },
              "PUT", "/nomina/pagos/pag-0003", {},
              Json {{"personal_id", "per-03"}, {"periodo", "2026-12"}, {"concepto", "sueldo"}, {"monto", 250.75},
                    {"detalle", nullptr}}});
    c.append({"borrar pago",
              [](const PersonalRepository &r) { return escritura(r.borrarPago(QStringLiteral("pag-0003"))); },
              "DELETE", "/nomina/pagos/pag-0003", {}, nulo});
    // The date and the means of payment are optional and come after "pagado" in the body, in this
    // order.
    c.append({"marcar pagado con fecha y medio",
              [](const PersonalRepository &r) {
                  return escritura(r.marcarPagado(QStringLiteral("pag-0005"), true, QDate(2026, 12, 17),
                                                  QStringLiteral("transferencia")));
              },
              "POST", "/nomina/pagos/pag-0005/pagar", {},
              Json {{"pagado", true}, {"fecha", "2026-12-17"}, {"medio", "transferencia"}}});
    // Without a date and a means, both keys are omitted instead of being sent as null, so the body
    // is just the flag.
    c.append({"volver a pendiente",
              [](const PersonalRepository &r) {
                  return escritura(r.marcarPagado(QStringLiteral("pag-0005"), false, std::nullopt, std::nullopt));
              },
              "POST", "/nomina/pagos/pag-0005/pagar", {}, Json {{"pagado", false}}});
    return c;
}

} // namespace

// Qt Test runs the private slots as tests, except init and cleanup, which it calls around each
// test and each data row, and the _data slots, which fill the rows for the test of the same name.
// Every row thus starts with a new service, client and repository, and request counts start from
// zero.
class TestPersonalRepository : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void operaciones_data();
    void operaciones();
    void cuentas_data();
    void cuentas();
    void identificadoresEnUnSegmento_data();
    void identificadoresEnUnSegmento();
    void fallosLleganAlLlamador();

    void semanasEmpiezanHoyYSeMuevenPorDias();
    void semanaCruzaCambioDeHora();
    void grillaYMenusSiguenSuSemana();
    void nominaSigueSuMes();
    void entradasSeLiberan();

private:
    std::unique_ptr<state::Container> container();
    // Gives only the GET requests to one path, in the order the service got them, so writes don't
    // disturb the counts. The path is written below the common prefix.
    QList<FakeRequest> pedidos(const QByteArray &ruta) const
    {
        return service_->requestsTo("GET", "/gestion/api/quelvara" + ruta);
    }

    // Declared before installed_, which is built on it, so it is also destroyed after it.
    FakeClock clock_;
    std::unique_ptr<FakeClock::Installed> installed_;
    std::unique_ptr<FakeService> service_;
    // Shared by repo_ and by the containers that the state tests create.
    std::shared_ptr<ApiClient> api_;
    std::unique_ptr<PersonalRepository> repo_;
};

void TestPersonalRepository::init()
{
    // A Wednesday. The state tests rely on it: the week is 14 to 20 December and the payroll month
    // is 2026-12.
    clock_.setNow(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    installed_ = std::make_unique<FakeClock::Installed>(clock_);
    service_ = std::make_unique<FakeService>();
    QString error;
    // If the route files don't load, the check fails here with the loader's message and Qt Test
    // skips the test function, instead of running it against a service without routes.
    QVERIFY2(loadRouteFiles(*service_, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error),
             qPrintable(error));
    // The base stops at /gestion/api. The requests checked below carry a further /quelvara
    // segment, which is added after this base.
    api_ = std::make_shared<ApiClient>(service_->url(QStringLiteral("/gestion/api")));
    api_->setToken(QStringLiteral("demo-token-quelvara"));
    repo_ = std::make_unique<PersonalRepository>(api_);
}

// Takes things down in the reverse order of init: the repository before its client, the client
// before the service it talks to, and the clock last.
void TestPersonalRepository::cleanup()
{
    repo_.reset();
    api_.reset();
    service_.reset();
    installed_.reset();
}

// Replaces the client entry with the test's own client, so the state entries built on it talk to
// the fake service. The lambda holds a copy of the shared pointer and not the test object, which
// keeps the client alive as long as the container needs it.
std::unique_ptr<state::Container> TestPersonalRepository::container()
{
    const auto api = api_;
    return std::make_unique<state::Container>(
            std::initializer_list<state::Override> {state::override(apiClientProvider, [api](state::Ref &) {
                return api;
            })});
}

void TestPersonalRepository::operaciones_data()
{
    QTest::addColumn<int>("indice");
    const QList<Caso> todos = casos();
    // Only the index goes in the column. A test column needs a type known to Qt's meta-type
    // system, which int is without registering anything.
    for (int i = 0; i < todos.size(); ++i)
        QTest::newRow(todos[i].nombre) << i;
}

void TestPersonalRepository::operaciones()
{
    QFETCH(int, indice);
    const Caso caso = casos().at(indice);

    // The operation runs to its end first; the checks below then look at what the service
    // received.
    QCOMPARE(testkit::run(caso.llamar(*repo_)), caso.resultado);

    // Exactly one request: an operation that retried, or read again after writing, would fail
    // here.
    QCOMPARE(service_->requests().size(), 1);
    const FakeRequest r = service_->lastRequest();
    QCOMPARE(r.method, caso.metodo);
    QCOMPARE(QString::fromUtf8(r.path), QStringLiteral("/gestion/api/quelvara") + caso.ruta);
    // The lists are compared element by element, so the order of the query parameters counts too.
    QCOMPARE(r.query().queryItems(QUrl::FullyDecoded), caso.query);
    if (caso.cuerpo.is_null()) {
        QVERIFY2(r.body.isEmpty(), r.body.constData());
    } else {
        QCOMPARE(r.header("Content-Type"), QByteArray("application/json"));
        // Comparing the printed text makes the order of the keys count, and tells a null field
        // from an omitted one.
        QCOMPARE(QString::fromStdString(r.json().dump()), QString::fromStdString(caso.cuerpo.dump()));
    }
}

// The counts of the copies and of the salary generation.
void TestPersonalRepository::cuentas_data()
{
    // The reply is kept as raw bytes, so 3.0 reaches the reader exactly as written here.
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<qint64>("esperado"); // -1: a FormatError
    QTest::newRow("cero") << QByteArray(R"({"copiados": 0})") << qint64(0);
    QTest::newRow("3.0 es 3") << QByteArray(R"({"copiados": 3.0})") << qint64(3);
    QTest::newRow("entre comillas") << QByteArray(R"({"copiados": "3"})") << qint64(-1);
    QTest::newRow("sin la clave") << QByteArray(R"({"creados": 3})") << qint64(-1);
    QTest::newRow("lista suelta") << QByteArray(R"([3])") << qint64(-1);
}

void TestPersonalRepository::cuentas()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(qint64, esperado);
    // Both copy operations get the same reply and must read it alike.
    for (const char *ruta : {"/gestion/api/quelvara/menus/copiar-semana",
                             "/gestion/api/quelvara/turnos-personal/copiar-semana"}) {
        service_->on("POST", QString::fromLatin1(ruta)).respondBytes(200, respuesta, "application/json");
    }
    const QDate lunes(2026, 12, 14);
    // The rows with real counts expect 0 or 3, which leaves -1 free to stand for the error.
    if (esperado < 0) {
        QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(repo_->copiarSemanaMenus(lunes)));
        QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(repo_->copiarSemanaTurnos(lunes)));
    } else {
        QCOMPARE(testkit::run(repo_->copiarSemanaMenus(lunes)), esperado);
        QCOMPARE(testkit::run(repo_->copiarSemanaTurnos(lunes)), esperado);
    }
}

void TestPersonalRepository::identificadoresEnUnSegmento_data()
{
    QTest::addColumn<int>("operacion");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QByteArray>("ruta");
    // Each reserved character must be escaped: "/" as %2F, "?" as %3F, "=" as %3D and "#" as %23,
    // while the dots stay. Unescaped, the slashes would split the identifier into several segments
    // and the "?" would start a query.
    QTest::newRow("barra y consulta en una persona")
            << 0 << "../a/b?c=1#d" << QByteArray("/gestion/api/quelvara/personal/..%2Fa%2Fb%3Fc%3D1%23d");
    // The ñ is escaped as its two UTF-8 bytes, C3 and B1, and the space as %20, not as a plus
    // sign.
    QTest::newRow("espacio y eñe en una franja") << 1 << "fr 1ñ" << QByteArray("/gestion/api/quelvara/franjas/fr%201%C3%B1");
    // An unescaped "#" would start a fragment, and the /pagar after it would be lost from the
    // path.
    QTest::newRow("almohadilla en un pago") << 2 << "#1" << QByteArray("/gestion/api/quelvara/nomina/pagos/%231/pagar");
    QTest::newRow("barra en un historial")
            << 3 << "p/1" << QByteArray("/gestion/api/quelvara/personal/p%2F1/pagos");
}

void TestPersonalRepository::identificadoresEnUnSegmento()
{
    QFETCH(int, operacion);
    QFETCH(QString, id);
    QFETCH(QByteArray, ruta);
    // These identifiers aren't meant to exist in the demo data, so every request gets the same
    // answer. The empty list under "data" is there for the history read; the writes only need the
    // 200.
    service_->when([](const FakeRequest &) { return true; }).respond(200, Json {{"data", Json::array()}});
    switch (operacion) {
    case 0:
        testkit::run(repo_->guardarPersonal(id, CuerpoPersonal {}));
        break;
    case 1:
        testkit::run(repo_->borrarFranja(id));
        break;
    case 2:
        testkit::run(repo_->marcarPagado(id, true, std::nullopt, std::nullopt));
        break;
    default:
        testkit::run(repo_->historialPagos(id));
    }
    // Compares the path as it was sent, still escaped; a decoded path would hide the difference
    // between "/" and %2F.
    QCOMPARE(service_->lastRequest().path, ruta);
}

// A refused write and a failed read reach the caller as the client's error, with the reply; nothing
// is retried here.
void TestPersonalRepository::fallosLleganAlLlamador()
{
    service_->on("PUT", QStringLiteral("/gestion/api/quelvara/menus"))
            .respond(422, Json {{"message", "Revisá los datos."}, {"errors", {{"descripcion", {"Muy largo"}}}}});
    try {
        testkit::run(repo_->guardarMenu(QStringLiteral("cena"), QStringLiteral("x"), QStringLiteral("General"),
                                        QDate(2026, 12, 14)));
        // Reached only if the call threw nothing.
        QFAIL("se esperaba un error");
    } catch (const RequestError &e) {
        QCOMPARE(e.status(), 422);
        // The whole reply must travel with the error, including the messages for each field and
        // the accented text.
        QCOMPARE(QString::fromStdString(e.reply()->body.dump()),
                 QStringLiteral(R"({"message":"Revisá los datos.","errors":{"descripcion":["Muy largo"]}})"));
    }
    try {
        testkit::run(repo_->nomina(QStringLiteral("1999-01"))); // a month the demo data lacks
        QFAIL("se esperaba un error");
    } catch (const RequestError &e) {
        QCOMPARE(e.status(), 404);
    }
    QCOMPARE(service_->requests().size(), 2);
}

void TestPersonalRepository::semanasEmpiezanHoyYSeMuevenPorDias()
{
    // Set before the holders are first read, since they take their starting week from the clock.
    // Sunday 9 March 2025 belongs to the week that began on Monday the 3rd, not to the one
    // starting a minute later.
    clock_.setNow(QDateTime(QDate(2025, 3, 9), QTime(23, 59))); // a Sunday night
    auto c = container();
    QCOMPARE(c->read(semanaTurnosProvider), QDate(2025, 3, 3));
    QCOMPARE(c->read(semanaMenusProvider), QDate(2025, 3, 3));

    // Each holder moves on its own.
    QCOMPARE(Semana::mover(*c, semanaTurnosProvider, -1), QDate(2025, 2, 24));
    QCOMPARE(c->read(semanaMenusProvider), QDate(2025, 3, 3));
    // Any day is brought back to its Monday: 31 December 2025 is a Wednesday and gives the 29th.
    // One week more lands on 5 January 2026, across the year's end.
    QCOMPARE(Semana::update(*c, semanaMenusProvider, QDate(2025, 12, 31)), QDate(2025, 12, 29));
    QCOMPARE(Semana::mover(*c, semanaMenusProvider, 1), QDate(2026, 1, 5));
    QCOMPARE(c->read(semanaTurnosProvider), QDate(2025, 2, 24));
    // "This week": back to the week of now.
    QCOMPARE(Semana::update(*c, semanaTurnosProvider, clock_.now()), QDate(2025, 3, 3));

    // The payroll month: the current one at start, then by whole months across the year's end.
    QCOMPARE(c->read(periodoNominaProvider), QDate(2025, 3, 1));
    // The month is held as its first day, so the day and the time given are dropped.
    QCOMPARE(Periodo::update(*c, QDateTime(QDate(2025, 12, 15), QTime(10, 30))), QDate(2025, 12, 1));
    QCOMPARE(Periodo::mover(*c, 1), QDate(2026, 1, 1));
    QCOMPARE(Periodo::mover(*c, -1), QDate(2025, 12, 1));
    // From the 31st the holder keeps 1 January, so stepping back a month gives 1 December 2024 and
    // no day needs clipping to a shorter month.
    QCOMPARE(Periodo::update(*c, QDate(2025, 1, 31)), QDate(2025, 1, 1));
    QCOMPARE(Periodo::mover(*c, -1), QDate(2024, 12, 1));
}

// Stepping weeks over a daylight-saving change (run with TZ set to zones that have one) keeps
// landing on Mondays.
void TestPersonalRepository::semanaCruzaCambioDeHora()
{
    auto c = container();
    // All of these are Mondays. European clocks change on 29 March and 25 October 2026, the
    // Sundays that end the weeks of 23 March and 19 October.
    const QList<QDate> lunes {QDate(2026, 3, 23), QDate(2026, 3, 30), QDate(2026, 8, 31), QDate(2026, 9, 7),
                              QDate(2026, 10, 19), QDate(2026, 10, 26), QDate(2026, 4, 6)};
    for (const QDate &l : lunes) {
        // Starts from the Sunday, the last day of the week, which must still give the Monday six
        // days earlier. For 23 March that Sunday is the 29th, the day of the change itself.
        Semana::update(*c, semanaMenusProvider, l.addDays(6));
        QCOMPARE(c->read(semanaMenusProvider), l);
        QCOMPARE(Semana::mover(*c, semanaMenusProvider, 1), l.addDays(7));
        QCOMPARE(Semana::mover(*c, semanaMenusProvider, -1), l);
        // The steps run from the Monday to the next one, back again, and then one week before it,
        // so the same boundary is crossed in both directions.
        QCOMPARE(Semana::mover(*c, semanaMenusProvider, -1), l.addDays(-7));
    }
}

void TestPersonalRepository::grillaYMenusSiguenSuSemana()
{
    auto c = container();
    // Stands for the screen that owns the watches. It and the optional below are declared before
    // the watches, so the callbacks never outlive what they refer to.
    QObject pantalla;
    std::optional<GrillaTurnosModel> grilla;
    auto wg = state::watch(&pantalla, *c, grillaTurnosProvider, [&](const state::AsyncValue<GrillaTurnosModel> &v) {
        if (v.hasData())
            grilla = v.value();
    });
    // Watching is what makes the entry ask for its data. The test looks only at the requests, so
    // the callback does nothing.
    auto wm = state::watch(&pantalla, *c, menusSemanaProvider, [](const auto &) {});
    // Waits for the roster's data as well as for the menus request, so that both first requests
    // are already recorded before they are indexed or counted.
    QVERIFY(testkit::waitUntil([&]() { return grilla.has_value() && pedidos("/menus").size() == 1; }));
    QCOMPARE(pedidos("/turnos-personal").at(0).query().queryItems(QUrl::FullyDecoded),
             (Query {{"desde", "2026-12-14"}, {"hasta", "2026-12-20"}}));
    QCOMPARE(grilla->de(QStringLiteral("per-01"), QDate(2026, 12, 16)), QSet<QString> {QStringLiteral("fr-1")});

    // Another roster week asks for that week only; the menus stay on theirs.
    Semana::mover(*c, semanaTurnosProvider, -1);
    QVERIFY(testkit::waitUntil([&]() { return pedidos("/turnos-personal").size() == 2; }));
    QCOMPARE(pedidos("/turnos-personal").at(1).queryValue(QStringLiteral("desde")), QStringLiteral("2026-12-07"));
    QCOMPARE(pedidos("/turnos-personal").at(1).queryValue(QStringLiteral("hasta")), QStringLiteral("2026-12-13"));
    Semana::mover(*c, semanaMenusProvider, 1);
    QVERIFY(testkit::waitUntil([&]() { return pedidos("/menus").size() == 2; }));
    QCOMPARE(pedidos("/menus").at(1).queryValue(QStringLiteral("desde")), QStringLiteral("2026-12-21"));
    // The other direction: moving the menus week must not read the roster again.
    QCOMPARE(pedidos("/turnos-personal").size(), 2);
}

void TestPersonalRepository::nominaSigueSuMes()
{
    auto c = container();
    QObject pantalla;
    std::optional<NominaModel> nomina;
    auto w = state::watch(&pantalla, *c, nominaProvider, [&](const state::AsyncValue<NominaModel> &v) {
        if (v.hasData())
            nomina = v.value();
    });
    QVERIFY(testkit::waitUntil([&]() { return nomina.has_value(); }));
    // The holder keeps a date, 1 December 2026, but the service is asked for the month as
    // "2026-12".
    QCOMPARE(nomina->periodo, QStringLiteral("2026-12"));
    QCOMPARE(pedidos("/nomina").at(0).queryValue(QStringLiteral("periodo")), QStringLiteral("2026-12"));

    Periodo::mover(*c, -1);
    // Reading through the optional is fine here because the wait above left a value in it; until
    // November arrives it still holds December.
    QVERIFY(testkit::waitUntil([&]() { return nomina->periodo == QLatin1String("2026-11"); }));
    Periodo::update(*c, QDate(2026, 11, 30)); // the same month: nothing asked
    // Gives a new read that might be pending the chance to run before counting. Without it the
    // count could pass simply because nothing had been sent yet.
    QCoreApplication::processEvents();
    QCOMPARE(pedidos("/nomina").size(), 2);
}

// The reads are released when their screen goes and read again when it comes back; the week and
// month holders stay.
void TestPersonalRepository::entradasSeLiberan()
{
    auto c = container();
    // Held by pointer so that it can be destroyed halfway through the test, like a screen being
    // closed.
    auto pantalla = std::make_unique<QObject>();
    int vistas = 0;
    // Generic, because the five entries deliver different types. It counts only updates that carry
    // data, so loading states don't add to the total.
    const auto contar = [&](const auto &v) {
        if (v.hasData())
            ++vistas;
    };
    std::vector<state::Watch> watches;
    watches.push_back(state::watch(pantalla.get(), *c, personalProvider(false), contar));
    // The argument is part of the entry's identity: active and former staff are two entries, each
    // with its own request.
    watches.push_back(state::watch(pantalla.get(), *c, personalProvider(true), contar));
    watches.push_back(state::watch(pantalla.get(), *c, dietasProvider, contar));
    watches.push_back(state::watch(pantalla.get(), *c, deTurnoProvider, contar));
    watches.push_back(state::watch(pantalla.get(), *c, historialPagosProvider(QStringLiteral("per-01")), contar));
    // One delivery of data for each of the five watches.
    QVERIFY(testkit::waitUntil([&]() { return vistas == 5; }));
    // Moves the week away from its starting value, so that the check after the release can tell a
    // kept holder from one built anew.
    Semana::mover(*c, semanaTurnosProvider, 2);

    // Drops the watches and then their owner. The events must be processed before the entries are
    // checked, since the release may wait for the event loop.
    watches.clear();
    pantalla.reset();
    QCoreApplication::processEvents();
    QVERIFY(!c->exists(personalProvider(false)));
    QVERIFY(!c->exists(dietasProvider));
    QVERIFY(!c->exists(deTurnoProvider));
    QVERIFY(!c->exists(historialPagosProvider(QStringLiteral("per-01"))));
    // Two weeks after 14 December. A holder that had been released would start again from the
    // clock and give the 14th.
    QCOMPARE(c->read(semanaTurnosProvider), QDate(2026, 12, 28));

    QObject otra;
    auto w = state::watch(&otra, *c, personalProvider(false), contar);
    QVERIFY(testkit::waitUntil([&]() { return vistas == 6; }));
    // Two reads from the first round and one more now: the released entry was read from the
    // service again, not served from an old value.
    QCOMPARE(pedidos("/personal").size(), 3);
    // The first two were sent together and may arrive in either order; the third is the new read.
    QStringList estados;
    for (const FakeRequest &r : pedidos("/personal"))
        estados << r.queryValue(QStringLiteral("estado"));
    QCOMPARE(estados.last(), QStringLiteral("activos"));
    // With the new read taken off, sorting the other two makes the comparison independent of which
    // arrived first.
    estados.removeLast();
    estados.sort();
    QCOMPARE(estados, (QStringList {QStringLiteral("activos"), QStringLiteral("bajas")}));
}

// The class with Q_OBJECT is defined in this .cpp, so the moc output has to be included after it,
// as the last line does.
QUELVARA_TEST_GUILESS_MAIN(TestPersonalRepository)
#include "tst_personal_repository.moc"
