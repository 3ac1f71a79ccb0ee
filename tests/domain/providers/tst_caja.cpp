// The cash register: its readers, the requests, the offline paths (rows and queued operations
// together or not at all), the order behind queued operations, and the register's entry.

#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_sync_remote.h"
#include "providers/caja_providers.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QTemporaryDir>
#include <QFile>
#include <QTest>
#include <QUuid>

namespace {

// The device under test. EntornoCaja saves it in the keychain, and local registers with another
// device id must be left alone.
const QString kDevice = QStringLiteral("dev-1");

// The smallest register reply the tests start from: they add, replace or erase single keys to
// reach each case.
Json cajaJson(const char *estado = "abierta")
{
    return Json {{"id", "caja-1"}, {"monto_inicial", 10000}, {"estado", estado}, {"usuario", {{"name", "Ana"}}}};
}

// Everything one test needs: keychain, service, a temporary folder with its database, and the
// repository over them. Members are built in the order declared and destroyed in reverse, so
// cliente can ask servicio for its address and db can use dir. Moving repo above cliente or db
// would build it from pointers not yet set.
struct EntornoCaja
{
    testkit::FakePlatform plataforma;
    FakeService servicio;
    QTemporaryDir dir;
    std::shared_ptr<ApiClient> cliente = std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    CajaRepository repo {std::make_shared<CajaApiService>(cliente), db, QStringLiteral("Almacén Demo")};

    // Saved before any call, because requests carry this id as device_id and the local register is
    // looked up by it.
    EntornoCaja() { plataforma.setKeychainValue(QStringLiteral("device_id"), kDevice); }

    QList<LocalCaja> cajas() { return testkit::run(db->localCajas().select()); }
    QList<LocalCajaMovimiento> movimientos() { return testkit::run(db->localCajaMovimientos().select()); }
    // Sorted by id so that tests can read the queue by position: in detrasDeLaCola index 0 is the
    // opening, 1 the movement and 2 the closing.
    QList<OperacionesPendiente> operaciones()
    {
        return testkit::run(db->operacionesPendientes().select({}, db::Order {"id"}));
    }
    // Writes a row straight to the table, past the repository, so no operation is queued with it.
    // By default it looks like a register pulled by the sync. Its opening amount is 5000, against
    // 10000 in cajaJson, which tells a local register from one sent by the service.
    void cajaLocal(const QString &id, const QString &device, const QString &estado = QStringLiteral("abierta"),
                   bool pendiente = false)
    {
        auto fila = LocalCajasCompanion::insert(id, 5000, estado, device, QDateTime::currentDateTime());
        fila.nombreDispositivo = QStringLiteral("Mostrador");
        fila.pendienteSync = pendiente;
        testkit::run(db->localCajas().insert(fila));
    }
    // value(i) gives a default-made row when i is past the end, so check the size of the queue
    // before trusting what this returns.
    Json payload(int i) { return json::parse(operaciones().value(i).payload.toUtf8()); }
};

// The body as sent, checked to begin with its client-made id (a UUID) and written without it.
std::string sinId(Json cuerpo)
{
    // Json keeps keys in the order written, so begin() is the first key sent. fromString gives a
    // null UUID for text that is not one. On failure the body comes back as text, and the caller's
    // QCOMPARE then prints it.
    if (!cuerpo.is_object() || cuerpo.begin().key() != "id"
        || QUuid::fromString(QString::fromStdString(cuerpo["id"].get<std::string>())).isNull())
        return "sin id: " + cuerpo.dump();
    // The body was passed by value, so the request kept in the service's log still has its id.
    cuerpo.erase("id");
    return cuerpo.dump();
}

// Gives the keys in the order written, so comparing the list catches a missing key, an extra one
// and a changed order at once.
QStringList claves(const Json &o)
{
    QStringList out;
    for (const auto &[k, v] : o.items())
        out << QString::fromStdString(k);
    return out;
}

} // namespace

// Each test except lectores builds its own EntornoCaja, so no register or queued operation passes
// from one to the next, and the tests can be run singly.
class TestCaja : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lectores();
    void enLinea();
    void actualSinRespuesta();
    void sinBaseLocalVaEnLinea_data();
    void sinBaseLocalVaEnLinea();
    void sinRespuestaGuardaConElMismoId_data();
    void sinRespuestaGuardaConElMismoId();
    void abrirOffline_data();
    void abrirOffline();
    void movimientoOffline_data();
    void movimientoOffline();
    void cerrarOffline_data();
    void cerrarOffline();
    void detrasDeLaCola();
    void offlineAtomico_data();
    void offlineAtomico();
    void controlador();
};

void TestCaja::lectores()
{
    Json j = cajaJson("cerrada");
    j["cerrada_at"] = "2026-03-05T21:07:12Z";
    j["diferencia"] = -250;
    // The figures agree: 10000 + 5000 + 0 - 1500 = 13500. total_mercado_pago is null and the
    // current account total is absent; both must read as 0.
    j["resumen"] = {{"monto_inicial", 10000}, {"ventas", 5000}, {"ingresos", 0},        {"retiros", 1500},
                    {"total_efectivo", 13500}, {"total_tarjeta", 200}, {"total_mercado_pago", nullptr}};
    const CajaModel c = CajaModel::fromJson(j);
    QVERIFY(!c.estaAbierta());
    QCOMPARE(c.usuarioNombre, QStringLiteral("Ana"));
    QCOMPARE(c.diferencia, -250);
    // Compared in UTC, so the result does not depend on the time zone of the machine.
    QCOMPARE(c.cerradaAt->toUTC(), QDateTime(QDate(2026, 3, 5), QTime(21, 7, 12), Qt::UTC));
    QCOMPARE(c.resumen->totalEfectivo, 13500);
    QCOMPARE(c.resumen->totalMercadoPago, 0);
    QCOMPARE(c.resumen->totalCuentaCorriente, 0);
    QVERIFY(!c.offline);

    // The user is optional: null leaves usuarioNombre unset instead of rejecting the register.
    Json sinUsuario = cajaJson();
    sinUsuario["usuario"] = nullptr;
    QVERIFY(!CajaModel::fromJson(sinUsuario).usuarioNombre);
    for (const char *clave : {"id", "monto_inicial", "estado"}) {
        // Starts from a whole reply on each pass, so exactly one required key is missing at a
        // time.
        Json falta = cajaJson();
        falta.erase(clave);
        QVERIFY_THROWS_EXCEPTION(FormatError, CajaModel::fromJson(falta));
    }
    // 100.0 is held as a floating-point number although its value is whole. Amounts must be JSON
    // integers, and the reader does not convert.
    Json decimal = cajaJson();
    decimal["monto_inicial"] = 100.0;
    QVERIFY_THROWS_EXCEPTION(FormatError, CajaModel::fromJson(decimal));
    QVERIFY_THROWS_EXCEPTION(FormatError,
                             CajaMovimientoModel::fromJson(Json {{"id", "m"}, {"tipo", "retiro"}, {"monto", "1"}}));
    // The counterpart of the rejected movement: with monto as an integer, null in forma_pago and
    // nota is accepted, and so is a missing created_at.
    QCOMPARE(CajaMovimientoModel::fromJson(
                     Json {{"id", "m"}, {"tipo", "retiro"}, {"monto", 1}, {"forma_pago", nullptr}, {"nota", nullptr}})
                     .id,
             QStringLiteral("m"));
}

// Takes one environment through the online path. A later on() for the same method and path takes
// over from the earlier one, so each step depends on the replies set just before it.
void TestCaja::enLinea()
{
    EntornoCaja e;
    // A 404 from this path is an ordinary answer, no open register, and gives an empty result. The
    // 500 further down is an error.
    e.servicio.on("GET", "/gestion/api/caja/actual").respond(404, Json {{"message", "Sin caja"}});
    QVERIFY(!testkit::run(e.repo.actual()));
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("device_id")), kDevice);

    e.servicio.on("GET", "/gestion/api/caja/actual").respond(200, cajaJson());
    QCOMPARE(testkit::run(e.repo.actual())->id, QStringLiteral("caja-1"));
    e.db->failStatementForTesting(1); // the queue cannot be read: the service still answers
    QCOMPARE(testkit::run(e.repo.actual())->id, QStringLiteral("caja-1"));
    // An error status is still a reply from the service, so it is thrown to the caller and the
    // local registers are not consulted.
    e.servicio.on("GET", "/gestion/api/caja/actual").respond(500, Json {{"message", "caído"}});
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(e.repo.actual()));
    // The status is good but the body is not an object, so the failure is one of format and not of
    // the request.
    e.servicio.on("GET", "/gestion/api/caja/actual").respond(200, Json::array());
    QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(e.repo.actual()));

    e.servicio.on("POST", "/gestion/api/caja/abrir").respond(201, cajaJson());
    testkit::run(e.repo.abrir(10000));
    // The text comparison also fixes the key order. With no name saved, the online body sends
    // nombre_dispositivo as null, while the queued payload in abrirOffline leaves the key out.
    QCOMPARE(sinId(e.servicio.lastRequest().json()),
             R"({"monto_inicial":10000,"device_id":"dev-1","nombre_dispositivo":null})");
    // The saved name is trimmed before it is sent: three spaces leave nothing and become null, and
    // " Caja 2 " further down becomes "Caja 2".
    e.plataforma.setKeychainValue(QStringLiteral("device_nombre"), QStringLiteral("   "));
    testkit::run(e.repo.abrir(1));
    QVERIFY(e.servicio.lastRequest().json()["nombre_dispositivo"].is_null());
    e.plataforma.setKeychainValue(QStringLiteral("device_nombre"), QStringLiteral(" Caja 2 "));
    testkit::run(e.repo.abrir(1));
    QCOMPARE(e.servicio.lastRequest().json()["nombre_dispositivo"], "Caja 2");

    e.servicio.on("POST", "/gestion/api/caja/movimiento")
            .respond(201, Json {{"id", "m1"}, {"tipo", "retiro"}, {"monto", 1500}, {"created_at", nullptr}});
    QCOMPARE(testkit::run(e.repo.registrarMovimiento(1500, QString(), QStringLiteral("retiro"), QStringLiteral("caja-1"))).id,
             QStringLiteral("m1"));
    // A null note goes out as an empty string, neither null nor left out.
    QCOMPARE(sinId(e.servicio.lastRequest().json()),
             R"({"caja_id":"caja-1","tipo":"retiro","monto":1500,"nota":"","device_id":"dev-1"})");

    // The closing names its register.
    e.servicio.on("POST", "/gestion/api/caja/cerrar").respond(200, cajaJson("cerrada"));
    QVERIFY(!testkit::run(e.repo.cerrar(9000, QStringLiteral("caja-1"))).estaAbierta());
    // Compared whole, without sinId: a closing carries no id of its own, just the caja_id of the
    // register it closes.
    QCOMPARE(e.servicio.lastRequest().json().dump(),
             R"({"caja_id":"caja-1","monto_final_declarado":9000,"device_id":"dev-1"})");
    // Without one, the register is this device's open one, read first; with none, nothing is sent.
    e.servicio.on("GET", "/gestion/api/caja/actual").respond(200, cajaJson());
    testkit::run(e.repo.cerrar(9000));
    QCOMPARE(e.servicio.lastRequest().json()["caja_id"], "caja-1");
    e.servicio.on("GET", "/gestion/api/caja/actual").respond(404, Json::object());
    // Counted first so that the two failing calls can be measured: each may add its read of the
    // current register and no POST.
    const qsizetype enviados = e.servicio.requests().size();
    QVERIFY_THROWS_EXCEPTION(AppError, testkit::run(e.repo.cerrar(9000)));
    QVERIFY_THROWS_EXCEPTION(AppError, testkit::run(e.repo.registrarMovimiento(1, QString(), QStringLiteral("ingreso"))));
    QCOMPARE(e.servicio.requests().size(), enviados + 2); // the two reads
    QCOMPARE(e.servicio.lastRequest().method, QByteArray("GET"));

    // A refusal is the caller's: nothing local, nothing queued.
    e.servicio.on("POST", "/gestion/api/caja/abrir").respond(422, Json {{"message", "Ya hay una caja abierta"}});
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(e.repo.abrir(1)));
    QVERIFY(e.cajas().isEmpty());
    QVERIFY(e.operaciones().isEmpty());

    e.servicio.on("GET", "/gestion/api/caja/historial")
            .respond(200, Json {{"data", {cajaJson(), cajaJson("cerrada")}}, {"current_page", 1}, {"last_page", 3},
                                {"total", 5}});
    // The size is that of the page received, 2, and not the 5 given as total.
    QCOMPARE(testkit::run(e.repo.historial()).data.size(), 2);
    // Called without arguments, historial sends no query string at all.
    QVERIFY(e.servicio.lastRequest().rawQuery.isEmpty());
    // The same register in a bare array, without the page object around it, is refused.
    e.servicio.on("GET", "/gestion/api/caja/historial").respond(200, Json::array({cajaJson()}));
    QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(e.repo.historial()));
}

// With the service refusing connections, actual falls back to the local registers. Rows are added
// step by step so that each condition, device and open state, is seen to matter.
void TestCaja::actualSinRespuesta()
{
    EntornoCaja e;
    e.servicio.setMode(FakeService::Mode::Refuse);
    QVERIFY(!testkit::run(e.repo.actual()));
    e.cajaLocal(QStringLiteral("otra"), QStringLiteral("dev-2")); // another device's register is never taken
    e.cajaLocal(QStringLiteral("vieja"), kDevice, QStringLiteral("cerrada"));
    // Two rows now exist, one of another device and one closed. Neither fits, and the result is
    // empty, not an error.
    QVERIFY(!testkit::run(e.repo.actual()));
    e.cajaLocal(QStringLiteral("mia"), kDevice);
    const auto caja = testkit::run(e.repo.actual());
    QCOMPARE(caja->id, QStringLiteral("mia"));
    QVERIFY(!caja->offline); // pulled by the sync: no longer pending
    // A register read from its local row has no summary, so callers must check resumen before
    // using it.
    QVERIFY(!caja->resumen);
    // A second open row for this device breaks the rule of one open register per device. actual
    // throws instead of choosing between them.
    e.cajaLocal(QStringLiteral("mia-2"), kDevice);
    QVERIFY_THROWS_EXCEPTION(DatabaseError, testkit::run(e.repo.actual()));
}

// ruta does two jobs: it selects the call to make and names the path whose requests are counted at
// the end.
void TestCaja::sinBaseLocalVaEnLinea_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::newRow("abrir") << "/caja/abrir";
    QTest::newRow("movimiento") << "/caja/movimiento";
    QTest::newRow("cerrar") << "/caja/cerrar";
}

void TestCaja::sinBaseLocalVaEnLinea()
{
    // A local store that cannot be read (here: its folder cannot be made) does not stop an online
    // cash operation: the queue it cannot read holds nothing to wait for.
    QFETCH(QString, ruta);
    EntornoCaja e;
    // A plain file stands where a folder is needed, so "archivo/base" cannot be created under it,
    // whatever rights the user running the test has.
    QFile bloqueo(e.dir.filePath(QStringLiteral("archivo")));
    QVERIFY(bloqueo.open(QIODevice::WriteOnly));
    bloqueo.close();
    auto ilegible = std::make_shared<AppDatabase>(e.dir.filePath(QStringLiteral("archivo/base")));
    // Built over the unreadable store but with the environment's client, so its requests land in
    // the same fake service. e.repo would use the working database and prove nothing here.
    CajaRepository repo(std::make_shared<CajaApiService>(e.cliente), ilegible, QStringLiteral("Almacén Demo"));
    e.servicio.on("POST", "/gestion/api/caja/abrir").respond(201, cajaJson());
    e.servicio.on("POST", "/gestion/api/caja/movimiento")
            .respond(201, Json {{"id", "m1"}, {"tipo", "ingreso"}, {"monto", 1}});
    e.servicio.on("POST", "/gestion/api/caja/cerrar").respond(200, cajaJson("cerrada"));

    // offline being false, or the id m1, shows that the result came from the service's reply. The
    // movement and the closing name their register, so neither has to look for one.
    if (ruta == QLatin1StringView("/caja/abrir"))
        QVERIFY(!testkit::run(repo.abrir(1)).offline);
    else if (ruta == QLatin1StringView("/caja/movimiento"))
        QCOMPARE(testkit::run(repo.registrarMovimiento(1, QString(), QStringLiteral("ingreso"), QStringLiteral("caja-1"))).id,
                 QStringLiteral("m1"));
    else
        QVERIFY(!testkit::run(repo.cerrar(1, QStringLiteral("caja-1"))).offline);
    // Exactly one: the failed read of the queue neither drops the request nor repeats it.
    QCOMPARE(e.servicio.requestsTo("POST", ("/gestion/api" + ruta).toUtf8()).size(), 1);
}

// The two operations whose body carries an id made by the client.
void TestCaja::sinRespuestaGuardaConElMismoId_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::newRow("abrir") << "/caja/abrir";
    QTest::newRow("movimiento") << "/caja/movimiento";
}

void TestCaja::sinRespuestaGuardaConElMismoId()
{
    // The request reaches the service and its reply is lost: the local record and its queued
    // operation bear the id the request carried.
    QFETCH(QString, ruta);
    EntornoCaja e;
    // Gives the movement a register to be recorded on. It is written without a queued operation,
    // so the call still tries the service first instead of going behind the queue.
    e.cajaLocal(QStringLiteral("caja-local"), kDevice);
    e.servicio.on("POST", "/gestion/api" + ruta).handle([](const FakeRequest &) { return replyLost(); });
    QString id;
    if (ruta == QLatin1StringView("/caja/abrir"))
        id = testkit::run(e.repo.abrir(1)).id;
    else
        id = testkit::run(e.repo.registrarMovimiento(1, QString(), QStringLiteral("ingreso"), QStringLiteral("caja-local"))).id;
    // However many attempts were recorded, each must bear the id that was kept. A new id per
    // attempt would make one operation look like several.
    const auto enviados = e.servicio.requestsTo("POST", ("/gestion/api" + ruta).toUtf8());
    QVERIFY(!enviados.isEmpty());
    for (const FakeRequest &r : enviados)
        QCOMPARE(QString::fromStdString(r.json()["id"].get<std::string>()), id);
    // One operation, whatever the number of attempts. Its entidadLocalId and the id inside its
    // payload are separate copies and must agree.
    QCOMPARE(e.operaciones().size(), 1);
    QCOMPARE(e.operaciones().first().entidadLocalId, id);
    QCOMPARE(QString::fromStdString(e.payload(0)["id"].get<std::string>()), id);
}

void TestCaja::abrirOffline_data()
{
    QTest::addColumn<QString>("nombre"); // "-": none saved
    QTest::addColumn<QString>("esperado"); // "-": null
    QTest::newRow("sin nombre") << "-" << "-";
    // A blank name is saved here, unlike in the row above, yet it must end the same way: trimmed
    // to nothing and stored as null.
    QTest::newRow("nombre en blanco") << "  " << "-";
    QTest::newRow("con nombre") << " Mostrador " << "Mostrador";
}

void TestCaja::abrirOffline()
{
    QFETCH(QString, nombre);
    QFETCH(QString, esperado);
    EntornoCaja e;
    if (nombre != QLatin1String("-"))
        e.plataforma.setKeychainValue(QStringLiteral("device_nombre"), nombre);
    e.servicio.setMode(FakeService::Mode::Refuse);
    const CajaModel caja = testkit::run(e.repo.abrir(10000));
    QVERIFY(caja.offline);
    QVERIFY(caja.estaAbierta());
    // No service has answered to give an id, so the one made on this side must already be a valid
    // UUID.
    QVERIFY(!QUuid::fromString(caja.id).isNull());

    const auto filas = e.cajas();
    QCOMPARE(filas.size(), 1);
    QCOMPARE(filas[0].id, caja.id);
    QCOMPARE(filas[0].montoInicial, 10000);
    QCOMPARE(filas[0].deviceId, kDevice);
    QVERIFY(filas[0].pendienteSync);
    // value_or turns a null column into the "-" that the rows use, so one comparison serves both
    // cases.
    QCOMPARE(filas[0].nombreDispositivo.value_or(QStringLiteral("-")), esperado);
    const auto ops = e.operaciones();
    QCOMPARE(ops.size(), 1);
    QCOMPARE(ops[0].tipoOperacion, QStringLiteral("abrir_caja"));
    QCOMPARE(ops[0].entidadLocalId, caja.id);
    // Row and operation share one instant. Reading the clock once for each could leave them apart.
    QCOMPARE(ops[0].ocurridaEn, filas[0].ocurridaEn);
    const Json p = e.payload(0);
    // Without a name the key is absent, not null, so the list has four keys instead of five.
    QCOMPARE(claves(p), esperado == QLatin1String("-")
                                ? QStringList({"id", "monto_inicial", "device_id", "ocurrida_en"})
                                : QStringList({"id", "monto_inicial", "device_id", "nombre_dispositivo", "ocurrida_en"}));
    QCOMPARE(p["id"], caja.id.toStdString());
    // The final Z marks the time as UTC, so it can be read without knowing this machine's time
    // zone.
    QVERIFY(QString::fromStdString(p["ocurrida_en"]).endsWith(QLatin1Char('Z')));
}

void TestCaja::movimientoOffline_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("conCaja");
    QTest::addColumn<qint64>("local");
    QTest::newRow("retiro: -1500 local, 1500 en cola") << "retiro" << true << -1500LL;
    QTest::newRow("ingreso") << "ingreso" << true << 1500LL;
    // The 0 is never compared: with its register missing, the movement leaves no local row to
    // check.
    QTest::newRow("su caja no está aquí: solo en cola") << "retiro" << false << 0LL;
}

void TestCaja::movimientoOffline()
{
    QFETCH(QString, tipo);
    QFETCH(bool, conCaja);
    QFETCH(qint64, local);
    EntornoCaja e;
    if (conCaja)
        e.cajaLocal(QStringLiteral("caja-l"), kDevice);
    // An open register of another device. When caja-l is missing, the movement must not be
    // recorded on this one instead.
    e.cajaLocal(QStringLiteral("ajena"), QStringLiteral("dev-2"));
    e.servicio.setMode(FakeService::Mode::Refuse);
    const auto m = testkit::run(e.repo.registrarMovimiento(1500, QStringLiteral("Cambio"), tipo, QStringLiteral("caja-l")));
    const auto movs = e.movimientos();
    QCOMPARE(movs.size(), conCaja ? 1 : 0);
    if (conCaja) {
        QCOMPARE(movs[0].id, m.id);
        QCOMPARE(movs[0].cajaId, QStringLiteral("caja-l"));
        // The local amount is signed: a retiro of 1500 is stored as -1500 and an ingreso as 1500.
        // The payload holds 1500 for both and leaves the direction to tipo.
        QCOMPARE(movs[0].monto, local);
        QVERIFY(movs[0].pendienteSync);
    }
    QCOMPARE(e.operaciones().size(), 1);
    QCOMPARE(e.operaciones()[0].entidadLocalId, m.id);
    const Json p = e.payload(0);
    QCOMPARE(claves(p), QStringList({"id", "caja_id", "tipo", "monto", "nota", "device_id", "ocurrida_en"}));
    QCOMPARE(p["caja_id"], "caja-l");
    QCOMPARE(p["monto"], 1500);
    // Without a register named nor open here, there is nothing to record it on.
    QCOMPARE(e.operaciones().size(), 1);
    // The only open register left belongs to dev-2, so an unnamed movement has no target. With
    // caja-l present the same call would find it and queue a second operation.
    if (!conCaja)
        QVERIFY_THROWS_EXCEPTION(AppError, testkit::run(e.repo.registrarMovimiento(1, QString(), tipo)));
    // The rejected call must have thrown before queueing anything, so the count is still 1.
    QCOMPARE(e.operaciones().size(), 1);
    QCOMPARE(p["nota"], "Cambio");
}

void TestCaja::cerrarOffline_data()
{
    QTest::addColumn<bool>("conCaja");
    QTest::newRow("con caja local") << true;
    QTest::newRow("su caja no está aquí") << false;
}

void TestCaja::cerrarOffline()
{
    QFETCH(bool, conCaja);
    EntornoCaja e;
    if (conCaja)
        e.cajaLocal(QStringLiteral("caja-l"), kDevice);
    e.servicio.setMode(FakeService::Mode::Refuse);
    // Gives back a closed register in both rows, whether or not there is a local one to update.
    const CajaModel c = testkit::run(e.repo.cerrar(7000, QStringLiteral("caja-l")));
    QCOMPARE(c.estado, QStringLiteral("cerrada"));
    QCOMPARE(c.montoFinalDeclarado, 7000);
    QVERIFY(c.offline);
    QVERIFY(c.cerradaAt);
    QCOMPARE(c.id, QStringLiteral("caja-l"));
    // The opening amount is known only from the local row: 5000 as cajaLocal wrote it, or 0 when
    // there is no row.
    QCOMPARE(c.montoInicial, conCaja ? 5000 : 0);
    const auto ops = e.operaciones();
    QCOMPARE(ops.size(), 1);
    QCOMPARE(ops[0].tipoOperacion, QStringLiteral("cerrar_caja"));
    QCOMPARE(ops[0].entidadLocalId, QStringLiteral("caja-l"));
    if (conCaja) {
        const LocalCaja fila = e.cajas().value(0);
        QCOMPARE(fila.estado, QStringLiteral("cerrada"));
        QCOMPARE(fila.montoFinalDeclarado, 7000);
        QCOMPARE(fila.cerradaEn->toSecsSinceEpoch(), c.cerradaAt->toSecsSinceEpoch()); // stored in seconds
        QVERIFY(fila.pendienteSync);
        // Set by cajaLocal and still there: the closing changes its own columns and must not
        // overwrite the rest of the row.
        QCOMPARE(fila.nombreDispositivo, QStringLiteral("Mostrador"));
    } else {
        // Closing a register that is not held here queues the operation but must not invent a row
        // for it.
        QVERIFY(e.cajas().isEmpty());
    }
    QCOMPARE(claves(e.payload(0)), QStringList({"caja_id", "monto_final_declarado", "device_id", "ocurrida_en"}));
    QCOMPARE(e.payload(0)["caja_id"], "caja-l");
}

// While cash operations wait in the queue, the next one goes behind them and the register is the
// local one, even with the service answering.
void TestCaja::detrasDeLaCola()
{
    // The opening is made while the service refuses, which leaves one operation in the queue. From
    // then on the service could answer, and the calls below must still not use it.
    EntornoCaja e;
    e.servicio.setMode(FakeService::Mode::Refuse);
    const CajaModel abierta = testkit::run(e.repo.abrir(10000));
    e.servicio.setMode(FakeService::Mode::Answer);
    // setMode changes just the fake service, so the client is told separately that it answers
    // again.
    testkit::avisarQueResponde(*e.cliente);
    // Replies are ready for each register path, so an empty log further down means that the calls
    // chose the queue, not that nothing could answer them.
    e.servicio.on("*", "/gestion/api/caja/{op}").respond(200, cajaJson());
    e.servicio.on("GET", "/gestion/api/caja/actual").respond(404, Json::object());
    // Drops what was recorded so far, so the later checks count only the requests made after this
    // point.
    e.servicio.clearLog();

    QCOMPARE(testkit::run(e.repo.actual())->id, abierta.id);
    // Neither this call nor the closing names a register: both find the one opened above, which
    // exists only locally.
    testkit::run(e.repo.registrarMovimiento(300, QStringLiteral("x"), QStringLiteral("ingreso")));
    testkit::run(e.repo.cerrar(10300));
    QVERIFY(e.servicio.requests().isEmpty());
    QCOMPARE(testkit::run(e.repo.actual()), std::nullopt); // closed locally
    const auto ops = e.operaciones();
    QCOMPARE(ops.size(), 3);
    QCOMPARE(ops[1].tipoOperacion, QStringLiteral("registrar_movimiento"));
    QCOMPARE(ops[2].tipoOperacion, QStringLiteral("cerrar_caja"));
    QCOMPARE(ops[2].entidadLocalId, abierta.id);

    // Once the queue is replayed (rows gone) or refused, the service answers again.
    testkit::run(e.db->operacionesPendientes().remove(OperacionesPendientes::id.isIn({ops[0].id, ops[1].id})));
    OperacionesPendientesCompanion fallida;
    fallida.estado = QStringLiteral("fallida");
    // The closing stays in the table, but as fallida it no longer counts as waiting. If it did,
    // actual would still be answered locally.
    testkit::run(e.db->operacionesPendientes().update(OperacionesPendientes::id.eq(ops[2].id), fallida));
    QCOMPARE(testkit::run(e.repo.actual()), std::nullopt);
    // The empty result above proves little, since the register closed locally gives the same. The
    // single request shows that the service was asked and its 404 used.
    QCOMPARE(e.servicio.requests().size(), 1);
}

void TestCaja::offlineAtomico_data()
{
    QTest::addColumn<QString>("operacion");
    QTest::newRow("abrir") << "abrir";
    QTest::newRow("movimiento") << "movimiento";
    QTest::newRow("cerrar") << "cerrar";
}

// Fails each statement in turn: the operation either fails leaving everything as it was, or
// completes with its row and its operation.
void TestCaja::offlineAtomico()
{
    QFETCH(QString, operacion);
    // Each statement fails in turn. A failed read of the queue only sends the operation online
    // (here without reply, so it is stored); a failure in the write leaves nothing.
    int fallidas = 0;
    // n is the statement that fails, counted from 1. Each pass needs a fresh environment, because
    // a completed one would leave rows behind. Once n is past the operation's last statement
    // nothing fails and it completes.
    for (int n = 1; n < 12; ++n) {
        EntornoCaja e;
        e.cajaLocal(QStringLiteral("caja-l"), kDevice);
        // Read before the failure is armed, so that this select is not counted as one of the
        // operation's statements.
        const auto antes = e.cajas();
        e.servicio.setMode(FakeService::Mode::Refuse);
        e.db->failStatementForTesting(n);
        bool completo = false;
        // Only DatabaseError is an expected failure. Another exception type would escape the loop
        // and fail the test.
        try {
            if (operacion == QLatin1String("abrir"))
                testkit::run(e.repo.abrir(100));
            else if (operacion == QLatin1String("movimiento"))
                testkit::run(e.repo.registrarMovimiento(100, QString(), QStringLiteral("retiro")));
            else
                testkit::run(e.repo.cerrar(100));
            completo = true;
        } catch (const DatabaseError &) {
            ++fallidas;
        }
        // Turns the failure off before the checks. When n is past the operation's last statement
        // it would still be armed and could hit one of their reads.
        e.db->failStatementForTesting(0);
        if (completo) {
            QCOMPARE(e.operaciones().size(), 1);
            // Opening and closing change the register rows, while a movement leaves them alone and
            // adds a row of its own, so either change will do.
            QVERIFY(e.cajas() != antes || !e.movimientos().isEmpty());
        } else {
            QCOMPARE(e.cajas(), antes);
            QVERIFY(e.movimientos().isEmpty());
            QVERIFY(e.operaciones().isEmpty());
        }
    }
    // Without this the loop could pass with each operation completing, and the branch that checks
    // for leftovers would never run.
    QVERIFY2(fallidas >= 3, "the write's own statements (begin, row, queue, commit) were not all failed");
}

void TestCaja::controlador()
{
    EntornoCaja e;
    // The three overrides put the fakes under the providers. The lambdas hold e by reference, so
    // the container must be declared after it and is destroyed before it.
    state::Container contenedor {state::override(apiClientProvider, [&](state::Ref &) { return e.cliente; }),
                                 state::override(appDatabaseProvider, [&](state::Ref &) { return e.db; }),
                                 state::override(negocioActualProvider,
                                                 [](state::Ref &) { return QStringLiteral("Almacén Demo"); })};
    // The reference is kept so that the same route can be given new replies and asked how often it
    // was hit.
    auto &actual = e.servicio.on("GET", "/gestion/api/caja/actual").respond(404, Json::object());
    QCOMPARE(testkit::run(contenedor.refresh(cajaControllerProvider)), std::nullopt);

    const auto caja = contenedor.read(cajaControllerNotifierProvider);
    e.servicio.setMode(FakeService::Mode::Refuse);
    const CajaModel abierta = testkit::run(caja->abrir(10000));
    QVERIFY(abierta.offline);
    QCOMPARE(contenedor.read(cajaControllerProvider).value()->id, abierta.id); // from the local register

    e.servicio.setMode(FakeService::Mode::Answer);
    testkit::avisarQueResponde(*e.cliente);
    e.servicio.on("POST", "/gestion/api/caja/cerrar").respond(200, cajaJson("cerrada"));
    // With the opening still queued, the closing would go behind it and never reach the service.
    testkit::run(e.db->operacionesPendientes().remove({})); // replayed meanwhile
    const int lecturas = actual.hits();
    // caja-1 is the id in the service's reply, not the one made for the local opening, so the
    // closing did go online.
    QCOMPARE(testkit::run(caja->cerrar(9000)).id, QStringLiteral("caja-1"));
    // Two separate facts: the state holds data, and that data is that no register is open.
    QVERIFY(contenedor.read(cajaControllerProvider).hasData());
    QCOMPARE(contenedor.read(cajaControllerProvider).value(), std::nullopt);
    QCOMPARE(actual.hits(), lecturas); // not asked again

    // An operation refused leaves the state as it was and reaches the caller.
    actual.respond(200, cajaJson());
    // No register is named, so the repository first reads caja-1 through actual and then posts.
    // The 422 comes from that POST.
    e.servicio.on("POST", "/gestion/api/caja/movimiento").respond(422, Json {{"message", "Sin caja"}});
    QVERIFY_THROWS_EXCEPTION(RequestError,
                             testkit::run(caja->registrarMovimiento(1, QString(), QStringLiteral("ingreso"))));
    // The service would now give caja-1, so a state that is still empty shows that the refusal did
    // not store what was read.
    QCOMPARE(contenedor.read(cajaControllerProvider).value(), std::nullopt);

    // refresh never throws: an unreadable reply ends in the error state.
    actual.respond(200, Json::array());
    testkit::run(caja->refresh());
    QVERIFY(contenedor.read(cajaControllerProvider).hasError());
    // The error state is not final: the next refresh with a readable reply replaces it.
    actual.respond(200, cajaJson());
    testkit::run(caja->refresh());
    QCOMPARE(contenedor.read(cajaControllerProvider).value()->id, QStringLiteral("caja-1"));

    // Invalidated from elsewhere (a remote close): read again.
    actual.respond(404, Json::object());
    contenedor.invalidate(cajaControllerProvider);
    // invalidate hands back nothing to wait on, so the test polls until the new read has put data
    // in the state.
    QVERIFY(testkit::waitUntil([&] { return contenedor.read(cajaControllerProvider).hasData(); }));
    QCOMPARE(contenedor.read(cajaControllerProvider).value(), std::nullopt);
}

QUELVARA_TEST_MAIN(TestCaja)
#include "tst_caja.moc"
