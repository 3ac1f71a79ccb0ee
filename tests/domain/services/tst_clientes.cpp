// Customers: the readers, the repository's requests, the payment's body and its reply, and the
// offline creation (row and queued operation together, or neither).

#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_sync_remote.h"
#include "registro_pruebas.h"
#include "services/clientes_repository.h"
#include "test_helpers.h"

#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// A customer as the service sends it, without "porcentaje_descuento", "activo" or a credit limit.
// Those gaps are deliberate input for the reader's defaults, so adding the keys here would empty
// those checks.
Json clienteJson()
{
    return Json {{"id", "c1"},         {"nombre", "Marta Gómez"}, {"dni_cuit", nullptr},
                 {"condicion_iva", "monotributista"}, {"direccion", nullptr}, {"telefono", "3415550000"},
                 {"email", nullptr},   {"zona", "Centro"}};
}

// One test's surroundings. The fake platform comes first, so it exists before the repository is
// built and outlives it. The database takes its path from dir and is shared with the repository,
// which lets filas() and operaciones() see exactly what the repository stored.
struct Entorno
{
    testkit::FakePlatform plataforma;
    FakeService servicio;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    ClientesRepository repo {std::make_shared<ClientesApiService>(
                                     std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")))),
                             db, QStringLiteral("Almacén Demo")};

    // Reads every stored customer, pending or not. The first call also opens the database, which
    // the atomicity test depends on.
    QList<LocalCliente> filas() { return testkit::run(db->localClientes().select()); }
    QList<OperacionesPendiente> operaciones() { return testkit::run(db->operacionesPendientes().select()); }
};

} // namespace

class TestClientes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lectores();
    void pedidos();
    void pago_data();
    void pago();
    void crearOffline_data();
    void crearOffline();
    void crearRechazadoNoGuarda();
    void crearOfflineAtomico_data();
    void crearOfflineAtomico();
};

void TestClientes::lectores()
{
    const ClienteModel c = ClienteModel::fromJson(clienteJson());
    // Missing keys read as no discount, active and no limit.
    QCOMPARE(c.porcentajeDescuento, 0);
    QVERIFY(c.activo);
    QVERIFY(!c.limiteCuentaCorriente);
    QCOMPARE(etiquetaCondicionIva(c.condicionIva), QStringLiteral("Monotributista"));
    QCOMPARE(etiquetaCondicionIva(QStringLiteral("no_categorizado")), QStringLiteral("No categorizado"));

    Json j = clienteJson();
    j["id"] = 12;
    QVERIFY_THROWS_EXCEPTION(FormatError, ClienteModel::fromJson(j));
    j = clienteJson();
    // 10.0 is a decimal to the JSON parser, so it is refused even though its value is whole. The
    // discount must arrive as an integer.
    j["porcentaje_descuento"] = 10.0;
    QVERIFY_THROWS_EXCEPTION(FormatError, ClienteModel::fromJson(j));

    // The extra pair of braces around the movement makes "data" an array holding one object. With
    // one pair fewer, the list would be read as a single object.
    const Json cuenta = {{"saldo", 1500},
                         {"limite", nullptr},
                         {"movimientos",
                          {{"data",
                            {{{"id", "m1"},
                              {"tipo", "venta"},
                              {"monto", 1500},
                              {"created_at", "2026-03-05T12:00:00Z"},
                              {"usuario", {{"name", "Ana"}}},
                              {"nota", nullptr}}}},
                           {"current_page", 1},
                           {"last_page", 1},
                           {"total", 1}}}};
    const auto cc = ClienteCuentaCorrienteModel::fromJson(cuenta);
    QCOMPARE(cc.saldo, 1500);
    QVERIFY(!cc.limite);
    QCOMPARE(cc.movimientos.data.value(0).usuario, QStringLiteral("Ana"));
    Json sinFecha = cuenta;
    // One unreadable date deep in the list fails the whole account; the movement is not dropped
    // silently. The change is made on a copy, so the valid sample stays intact.
    sinFecha["movimientos"]["data"][0]["created_at"] = "ayer";
    QVERIFY_THROWS_EXCEPTION(FormatError, ClienteCuentaCorrienteModel::fromJson(sinFecha));

    const auto est = ClienteEstadisticasModel::fromJson(Json {{"hoy", {{"total", 0}, {"cantidad", 0}}},
                                                              {"mes", {{"total", 2500}, {"cantidad", 2}}},
                                                              {"anio", {{"total", 9900}, {"cantidad", 7}}}});
    QCOMPARE(est.mes.total, 2500);
    QCOMPARE(est.anio.cantidad, 7);
}

void TestClientes::pedidos()
{
    Entorno e;
    const Json pagina = {{"data", {clienteJson()}}, {"current_page", 1}, {"last_page", 1}, {"total", 1}};
    e.servicio.on("GET", "/gestion/api/clientes").respond(200, pagina);
    e.servicio.on("GET", "/gestion/api/clientes/{id}").respond(200, clienteJson());
    e.servicio.on("PUT", "/gestion/api/clientes/{id}").respond(200, clienteJson());

    // Blanks count as a search text and are sent unchanged, while an empty text sends no "search"
    // key at all.
    QCOMPARE(testkit::run(e.repo.listar(QStringLiteral("   "))).data.size(), 1);
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("search")), QStringLiteral("   "));
    testkit::run(e.repo.listar(QString()));
    QVERIFY(!e.servicio.lastRequest().hasQueryItem(QStringLiteral("search")));

    testkit::run(e.repo.ver(QStringLiteral("../x")));
    // The service gets the id back whole, so the slash was escaped. Sent raw, "../x" would climb
    // out of the customers path and reach another resource.
    QCOMPARE(e.servicio.lastRequest().params.value(QStringLiteral("id")), QStringLiteral("../x"));
    testkit::run(e.repo.actualizar(QStringLiteral("c1"), Json {{"nombre", "Marta"}}));
    QCOMPARE(e.servicio.lastRequest().json(), (Json {{"nombre", "Marta"}}));

    e.servicio.setMode(FakeService::Mode::Refuse); // updates have no offline path
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(e.repo.actualizar(QStringLiteral("c1"), Json::object())));
}

// A 201 means that the payment was taken, whatever its body says. An unreadable balance therefore
// gives an empty result: throwing would report an accepted payment as failed.
void TestClientes::pago_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<qint64>("saldo"); // -1: none
    QTest::newRow("con saldo") << QByteArray(R"({"saldo": 500})") << 500LL;
    // The balance is read strictly: 500.0 is a decimal and gives none, where 500 gives 500.
    QTest::newRow("saldo decimal: aceptado igual") << QByteArray(R"({"saldo": 500.0})") << -1LL;
    QTest::newRow("saldo 2^64 - 1: aceptado sin saldo") << QByteArray(R"({"saldo": 18446744073709551615})") << -1LL;
    // 2^63 is one above the largest qint64, so the balance is dropped instead of wrapping to a
    // negative number.
    QTest::newRow("saldo 2^63: aceptado sin saldo") << QByteArray(R"({"saldo": 9223372036854775808})") << -1LL;
    QTest::newRow("sin saldo: aceptado igual") << QByteArray(R"({"ok": true})") << -1LL;
    QTest::newRow("sin cuerpo: aceptado igual") << QByteArray() << -1LL;
}

void TestClientes::pago()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(qint64, saldo);
    Entorno e;
    // The payment's body takes its device id from the keychain, so the value must be there before
    // registrarPago runs.
    e.plataforma.setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1"));
    e.servicio.on("POST", "/gestion/api/clientes/{id}/pagos")
            .respond(respuesta.isEmpty() ? FakeResponse::empty(201)
                                         : FakeResponse::bytes(201, respuesta, "application/json"));
    const auto r = testkit::run(e.repo.registrarPago(QStringLiteral("c1"), QStringLiteral("efectivo"), 1250, {}));
    QCOMPARE(r.value_or(-1), saldo);
    // The comparison is by bytes, so it fixes the key order too, and shows that a missing note is
    // sent as null.
    QCOMPARE(e.servicio.lastRequest().body,
             QByteArray(R"({"monto":1250,"forma_pago":"efectivo","nota":null,"device_id":"dev-1"})"));

    // A refused payment is a failure.
    e.servicio.on("POST", "/gestion/api/clientes/{id}/pagos").respond(422, Json {{"message", "No"}});
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(e.repo.registrarPago(QStringLiteral("c1"),
                                                                             QStringLiteral("tarjeta"), 1, {})));
}

void TestClientes::crearOffline_data()
{
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QString>("condicion");
    QTest::addColumn<qint64>("descuento");
    // The body has no tax condition or discount, so the stored customer must get consumidor_final
    // and 0. The complete body supplies both and they must be kept.
    QTest::newRow("cuerpo mínimo") << QByteArray(R"({"nombre":"Luis","telefono":"341"})") << "consumidor_final"
                                   << 0LL;
    QTest::newRow("cuerpo completo")
            << QByteArray(R"({"nombre":"Eva","dni_cuit":"20-1","condicion_iva":"exento","direccion":"Mitre 1",)"
                          R"("email":"e@x","zona":"Sur","porcentaje_descuento":10,"limite_cuenta_corriente":50000})")
            << "exento" << 10LL;
}

void TestClientes::crearOffline()
{
    QFETCH(QByteArray, cuerpo);
    QFETCH(QString, condicion);
    QFETCH(qint64, descuento);
    Entorno e;
    // With no reply from the service, crear builds the customer locally and still returns it as a
    // success.
    e.servicio.setMode(FakeService::Mode::Refuse);
    const Json body = Json::parse(cuerpo.toStdString());
    const ClienteModel c = testkit::run(e.repo.crear(body));

    // The id is made on the device: a random UUID in lower case. It has to be unique without
    // asking the service, since the row and the queued operation are tied by it.
    QCOMPARE(QUuid::fromString(c.id).version(), QUuid::Random);
    QCOMPARE(c.id, c.id.toLower());
    QCOMPARE(c.condicionIva, condicion);
    QCOMPARE(c.porcentajeDescuento, descuento);
    QVERIFY(c.activo);

    const auto filas = e.filas();
    QCOMPARE(filas.size(), 1);
    QCOMPARE(filas[0].id, c.id);
    QCOMPARE(filas[0].nombre, c.nombre);
    QCOMPARE(filas[0].condicionIva, condicion);
    QCOMPARE(filas[0].porcentajeDescuento, descuento);
    QCOMPARE(filas[0].telefono, c.telefono);
    QVERIFY(filas[0].activo);
    // A new local row starts at version 1 and marked as pending, because the service has not
    // confirmed it yet.
    QCOMPARE(filas[0].version, 1);
    QVERIFY(filas[0].pendienteSync);

    const auto ops = e.operaciones();
    QCOMPARE(ops.size(), 1);
    QCOMPARE(ops[0].tipoOperacion, QStringLiteral("crear_cliente"));
    QCOMPARE(ops[0].entidadLocalId, c.id);
    // The body as sent (nothing defaulted added), plus "id" and "ocurrida_en".
    Json payload = Json::parse(ops[0].payload.toStdString());
    // The queued payload carries the same id as the row, so the later creation refers to this very
    // customer.
    QCOMPARE(payload["id"], Json(c.id.toStdString()));
    QVERIFY(payload["ocurrida_en"].get<std::string>().ends_with("Z"));
    // Once the two added keys are removed, the rest must equal the caller's body. A default such
    // as consumidor_final belongs in the row but must not leak into the payload.
    payload.erase("id");
    payload.erase("ocurrida_en");
    QCOMPARE(payload, body);
}

void TestClientes::crearRechazadoNoGuarda()
{
    Entorno e;
    e.servicio.on("POST", "/gestion/api/clientes").respond(422, Json {{"message", "DNI repetido"}});
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(e.repo.crear(Json {{"nombre", "Luis"}})));
    // The service answered and said no, so nothing may be kept: a queued copy would send the
    // refused customer again.
    QVERIFY(e.filas().isEmpty());
    QVERIFY(e.operaciones().isEmpty());

    e.servicio.on("POST", "/gestion/api/clientes").respond(201, clienteJson());
    QCOMPARE(testkit::run(e.repo.crear(Json {{"nombre", "Marta"}})).id, QStringLiteral("c1"));
    // A creation confirmed online is not copied to the local table either, and this leaves it
    // empty for the next step.
    QVERIFY(e.filas().isEmpty());

    // The request carries the new customer's id; with its reply lost, the local customer and its
    // queued creation bear that id, so the replay is the same customer.
    e.servicio.on("POST", "/gestion/api/clientes").handle([](const FakeRequest &) { return replyLost(); });
    const ClienteModel local = testkit::run(e.repo.crear(Json {{"nombre", "Rosa"}}));
    // mid(2) skips the two earlier posts, the 422 and the 201. Whatever attempts remain must all
    // carry the id of the local customer; a fresh id per attempt could create duplicates.
    for (const FakeRequest &r : e.servicio.requestsTo("POST", "/gestion/api/clientes").mid(2))
        QCOMPARE(QString::fromStdString(r.json()["id"].get<std::string>()), local.id);
    QCOMPARE(e.filas().first().id, local.id);
    QCOMPARE(e.operaciones().first().entidadLocalId, local.id);
}

// Each row breaks one statement of the transaction, counted from 1. If crear ran another statement
// before or between these, the numbers would point at the wrong step.
void TestClientes::crearOfflineAtomico_data()
{
    QTest::addColumn<int>("sentencia");
    // BEGIN, the row, the queued operation, COMMIT.
    QTest::newRow("BEGIN") << 1;
    QTest::newRow("la fila") << 2;
    QTest::newRow("la cola") << 3;
    QTest::newRow("COMMIT") << 4;
}

void TestClientes::crearOfflineAtomico()
{
    QFETCH(int, sentencia);
    Entorno e;
    e.servicio.setMode(FakeService::Mode::Refuse);
    e.filas(); // opens the database before counting statements
    e.db->failStatementForTesting(sentencia);
    // The failure must come out of crear. Returning a customer that was not stored would lose it
    // without notice.
    QVERIFY_THROWS_EXCEPTION(std::exception, testkit::run(e.repo.crear(Json {{"nombre", "Luis"}})));
    // Zero switches the forced failure off before the reads below. Both tables must then be empty,
    // even when the row was already written and only the queue or the COMMIT failed.
    e.db->failStatementForTesting(0);
    QVERIFY(e.filas().isEmpty());
    QVERIFY(e.operaciones().isEmpty());
}

QUELVARA_TEST_GUILESS_MAIN(TestClientes)
#include "tst_clientes.moc"
