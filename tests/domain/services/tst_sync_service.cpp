// The sync run against a fake remote and a real local store: the replay of the queue, the push, the
// pull with its cursor, the business the store belongs to, and the recovery after failures (every
// database statement in turn, a flaky service, a process killed at random moments).

#include "core/clock.h"
#include "core/json/json_reader.h"
#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "core/offline/negocio_local.h"
#include "core/offline/operation_queue.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "fake_sync_remote.h"
#include "registro_pruebas.h"
#include "services/articulos_repository.h"
#include "services/caja_repository.h"
#include "services/clientes_repository.h"
#include "services/secure_storage_service.h"
#include "services/sync_api_service.h"
#include "services/sync_service.h"
#include "services/ventas_repository.h"
#include "test_helpers.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

#include <cstdio>
#include <memory>

namespace {

const QString kNegocio = QStringLiteral("Residencia Los Aromos");
const QString kDevice = QStringLiteral("dev-1");

QDateTime momento()
{
    return QDateTime(QDate(2026, 12, 16), QTime(10, 30));
}

// A local store with its queue, a fake remote and the sync between them.
struct BancoSyncService
{
    explicit BancoSyncService(const QString &carpeta = QString())
        : carpeta_(carpeta.isEmpty() ? dir.path() : carpeta),
          db(std::make_shared<AppDatabase>(carpeta_)),
          client(std::make_shared<ApiClient>(service.url(QStringLiteral("/gestion/api")))),
          sync(db, std::make_shared<SyncApiService>(client), SecureStorageService(), client)
    { }

    QTemporaryDir dir;
    QString carpeta_;
    FakeService service;
    FakeSyncRemote remote {service};
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<ApiClient> client;
    SyncService sync;

    void run(const QString &negocio = kNegocio) { testkit::run(sync.sincronizar(negocio)); }
    // The run's failure text, or empty when it succeeded.
    QString runFails(const QString &negocio = kNegocio)
    {
        try {
            run(negocio);
        } catch (const std::exception &e) {
            return QString::fromUtf8(e.what());
        }
        return {};
    }

    QList<OperacionesPendiente> cola()
    {
        return testkit::run(db->operacionesPendientes().select({}, OperacionesPendientes::id.asc()));
    }
    QStringList estados()
    {
        QStringList out;
        for (const auto &op : cola())
            out.append(op.entidadLocalId + u':' + op.estado);
        return out;
    }
    QStringList aterrizados()
    {
        QStringList out;
        for (const auto &l : remote.landed)
            out.append(l.id.isEmpty() ? l.path : l.id);
        return out;
    }

    // The offline writers' work: the local row, pending, then the queued operation.
    void venta(const QString &id)
    {
        auto fila = LocalVentasCompanion::insert(id, QStringLiteral("efectivo"), QStringLiteral("ticket"), 1000, 0,
                                                 1000, momento());
        fila.pendienteSync = true;
        fila.deviceId = kDevice;
        Json cuerpo = {{"forma_pago", "efectivo"}, {"total", 1000}, {"device_id", kDevice.toStdString()}};
        escribir(fila, QStringLiteral("crear_venta"), id, cuerpo);
    }
    void cliente(const QString &id)
    {
        auto fila = LocalClientesCompanion::insert(id, QStringLiteral("Marta Gómez"));
        fila.pendienteSync = true;
        escribir(fila, QStringLiteral("crear_cliente"), id, Json {{"nombre", "Marta Gómez"}});
    }
    void abrir(const QString &id)
    {
        auto fila = LocalCajasCompanion::insert(id, 5000, QStringLiteral("abierta"), kDevice, momento());
        fila.pendienteSync = true;
        escribir(fila, QStringLiteral("abrir_caja"), id,
                 Json {{"monto_inicial", 5000}, {"device_id", kDevice.toStdString()}});
    }
    void movimiento(const QString &id, const QString &caja)
    {
        auto fila = LocalCajaMovimientosCompanion::insert(id, caja, QStringLiteral("ingreso"), 700, QString(),
                                                          momento());
        fila.pendienteSync = true;
        escribir(fila, QStringLiteral("registrar_movimiento"), id,
                 Json {{"caja_id", caja.toStdString()}, {"tipo", "ingreso"}, {"monto", 700}, {"nota", ""},
                       {"device_id", kDevice.toStdString()}});
    }
    void cerrar(const QString &caja)
    {
        const QDateTime m = momento();
        auto escritura = db->transaction([caja, m](Tx &tx) {
            LocalCajasCompanion cierre;
            cierre.estado = QStringLiteral("cerrada");
            cierre.montoFinalDeclarado = qint64(5700);
            cierre.cerradaEn = m;
            cierre.pendienteSync = true;
            tx.update(LocalCajas::id.eq(caja), cierre);
            encolarOperacion(tx, QStringLiteral("cerrar_caja"), caja,
                             Json {{"caja_id", caja.toStdString()}, {"monto_final_declarado", 5700}, {"device_id", "dev-1"}},
                             m);
        });
        testkit::run(std::move(escritura));
    }
    // A row as no writer of this program queues it.
    void filaCruda(const QString &tipo, const QString &entidad, const QString &payload)
    {
        testkit::run(db->operacionesPendientes().insert(
                OperacionesPendientesCompanion::insert(tipo, entidad, payload, momento())));
    }

    template<typename C>
    void escribir(const C &fila, const QString &tipo, const QString &id, const Json &cuerpo)
    {
        const QDateTime m = momento();
        auto escritura = db->transaction([fila, tipo, id, cuerpo, m](Tx &tx) {
            tx.insert(fila);
            encolarOperacion(tx, tipo, id, cuerpo, m);
        });
        testkit::run(std::move(escritura));
    }

    // A register the service opened for this device (from another program, or online), not pulled.
    void abiertaEnElServicio(const QString &id)
    {
        testkit::run(client->post(QStringLiteral("/caja/abrir"),
                                  Json {{"id", id.toStdString()}, {"monto_inicial", 1000}, {"device_id", "dev-1"}}));
    }
    // The id of the register the service has open for this device; empty when none.
    QString abiertaParaElServicio()
    {
        try {
            const Json caja = testkit::run(client->get(QStringLiteral("/caja/actual"), {{"device_id", "dev-1"}}));
            return QString::fromStdString(caja.value("id", std::string()));
        } catch (const RequestError &) {
            return {};
        }
    }
    // What landed at the remote on each register: "path@register".
    QStringList enCadaCaja()
    {
        QStringList out;
        for (const auto &l : remote.landed)
            if (!l.caja.isEmpty())
                out.append(l.path + u'@' + l.caja);
        return out;
    }
    // The local registers of this device in `estado`.
    QStringList cajasLocales(const QString &estado)
    {
        QStringList out;
        for (const LocalCaja &c : testkit::run(db->localCajas().select(
                     LocalCajas::estado.eq(estado) && LocalCajas::deviceId.eq(kDevice), LocalCajas::id.asc())))
            out.append(c.id);
        return out;
    }

    bool ventaPendiente(const QString &id)
    {
        const auto f = testkit::run(db->localVentas().singleOrNone(LocalVentas::id.eq(id)));
        return f && f->pendienteSync;
    }
    std::optional<LocalCaja> caja(const QString &id)
    {
        return testkit::run(db->localCajas().singleOrNone(LocalCajas::id.eq(id)));
    }
    std::optional<QString> cursor()
    {
        const auto f = testkit::run(db->syncMeta().singleOrNone(SyncMeta::clave.eq(SyncService::kUltimoPull)));
        return f ? std::optional<QString>(f->valor) : std::nullopt;
    }
};

// The offline writers and readers of one business, on a bench's store and service.
struct Negocio
{
    Negocio(BancoSyncService &b, const QString &nombre)
        : ventas(std::make_shared<VentasApiService>(b.client), b.db, nombre),
          clientes(std::make_shared<ClientesApiService>(b.client), b.db, nombre),
          caja(std::make_shared<CajaApiService>(b.client), b.db, nombre),
          articulos(std::make_shared<ArticulosApiService>(b.client), b.db, nombre)
    { }

    VentasRepository ventas;
    ClientesRepository clientes;
    CajaRepository caja;
    ArticulosRepository articulos;

    VentaModel vender()
    {
        ArticuloModel a;
        a.id = QStringLiteral("art-1");
        a.descripcion = QStringLiteral("Yerba 1 kg");
        a.precioVenta = a.precioVigente = 450000;
        return testkit::run(
                ventas.crear({.formaPago = QStringLiteral("efectivo"), .items = {CartItem {a, 2}}}));
    }
    qsizetype articulosLocales()
    {
        return testkit::run(articulos.listar(QStringLiteral("Yerba"))).data.size();
    }
};


FakeResponse conEstado(int status)
{
    return FakeResponse::json(status, Json {{"message", "Respuesta " + std::to_string(status)}});
}

Json pullDeEjemplo()
{
    return Json::parse(R"({
      "changes": {
        "articulos": [
          {"id": "a1", "descripcion": "Yerba 1 kg", "precio_costo": 150000, "precio_venta": 230000,
           "precio_promocional": 1999.9, "activo": null, "stock_actual": 40, "promocion_desde": "2026-12-01"},
          {"id": "a2", "descripcion": "Azúcar", "precio_costo": 50000, "precio_venta": 90000, "version": 4}
        ],
        "clientes": [
          {"id": "c-local", "nombre": "Nombre del servicio"},
          {"id": "c2", "nombre": "Rosa Díaz", "limite_cuenta_corriente": 50000.75}
        ],
        "cajas": [
          {"id": "k1", "monto_inicial": 1000, "estado": "cerrada", "created_at": "2026-12-15T08:00:00-03:00",
           "cerrada_at": "2026-12-15T20:00:00-03:00"}
        ],
        "caja_movimientos": [
          {"id": "m1", "caja_id": "k1", "tipo": "retiro", "monto": -500, "created_at": "2026-12-15T12:00:00Z"},
          {"id": "m2", "caja_id": "k1", "tipo": "venta", "monto": 900, "created_at": "2026-12-15T12:05:00Z"}
        ],
        "ventas": [
          {"id": "v-local", "forma_pago": "tarjeta", "tipo_comprobante": "factura_b", "subtotal": 1, "descuento": 0,
           "total": 1, "created_at": "2026-12-15T12:05:00Z"}
        ],
        "venta_items": [
          {"id": "i1", "venta_id": "v-local", "articulo_id": "a1", "cantidad": 2, "precio_unitario": 500,
           "subtotal": 1000}
        ]
      },
      "server_time": "2026-12-16T13:00:00.123456Z"
    })");
}

QCoro::Task<bool> conResultado(QCoro::Task<> tarea)
{
    co_await std::move(tarea);
    co_return true;
}

// The "id" of a request's JSON body, or empty.
std::string idDeSyncService(const FakeRequest &r)
{
    const Json body = r.json();
    return body.is_object() ? body.value("id", std::string()) : std::string();
}

} // namespace

class TestSyncService : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void replaysInQueueOrderAndStopsWithoutReply();
    void errorRepliesOfTheReplay_data();
    void errorRepliesOfTheReplay();
    void unreadableRowsAreSetAside();
    void pendingMarkWaitsForTheLastOperation();
    void refusedOpeningHoldsItsRegistersOperations_data();
    void refusedOpeningHoldsItsRegistersOperations();
    void lateClosingClosesOnlyItsRegister();
    void pullKeepsOneOpenRegisterPerDevice();
    void refusedOnlineClosingIsJudgedByTheRegister_data();
    void refusedOnlineClosingIsJudgedByTheRegister();
    void anySuccessAcceptsTheOperation_data();
    void anySuccessAcceptsTheOperation();
    void refusedClosingOfAClosedRegisterIsDone_data();
    void refusedClosingOfAClosedRegisterIsDone();
    void pushSendsTheArticleQueue();
    void pullWritesSixTablesAndMovesTheCursor();
    void pulledLineReplacesOnlyItsLine();
    void badElementStopsAtItsTable();
    void malformedPullReplies_data();
    void malformedPullReplies();
    void storeStaysWithItsBusiness();
    void offlineWorkStaysWithItsBusiness();
    void eachStatementFailingInTurnRecovers();
    void longQueueSurvivesAFailedStatement_data();
    void longQueueSurvivesAFailedStatement();
    void flakyServiceDeliversEveryOperationOnce();
    void replayKeepsEachOperationsKey();
    void killedAtRandomMomentsLosesNothing();
    void writeWhoseReplyIsLostIsOneRecord_data();
    void writeWhoseReplyIsLostIsOneRecord();
    void resentWriteIsOneRecord();
    void twoRunsOnOneStoreSendOnce();
    void lockWithoutOwnerIsAbandoned_data();
    void lockWithoutOwnerIsAbandoned();
    void standInDataSyncs();
    void pulledNamesDropNul();

private:
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeClock::Installed> installed_;
    std::unique_ptr<testkit::FakePlatform> platform_;
};

void TestSyncService::init()
{
    clock_ = std::make_unique<FakeClock>();
    installed_ = std::make_unique<FakeClock::Installed>(*clock_);
    platform_ = std::make_unique<testkit::FakePlatform>();
}

void TestSyncService::cleanup()
{
    platform_.reset();
    installed_.reset();
    clock_.reset();
}

void TestSyncService::replaysInQueueOrderAndStopsWithoutReply()
{
    BancoSyncService b;
    b.venta(QStringLiteral("v1"));
    b.cliente(QStringLiteral("c1"));
    b.venta(QStringLiteral("v2"));
    // The customer's request gets no reply: the receive time-out ends it.
    b.service.on("POST", QStringLiteral("/gestion/api/clientes")).hang();

    auto corrida = testkit::start(conResultado(b.sync.sincronizar(kNegocio)));
    QVERIFY(testkit::waitUntil([&] { return b.service.requestsTo("POST", "/gestion/api/clientes").size() == 1; }));
    clock_->advance(b.client->timeouts().receive);
    QVERIFY(testkit::waitUntil([&] { return corrida->done; }));
    QVERIFY(!corrida->error);

    QCOMPARE(b.aterrizados(), QStringList {QStringLiteral("v1")});
    QCOMPARE(b.estados(), (QStringList {QStringLiteral("c1:pendiente"), QStringLiteral("v2:pendiente")}));
    for (const auto &op : b.cola())
        QCOMPARE(op.intentos, 0);
    QVERIFY(!b.ventaPendiente(QStringLiteral("v1")));
    QVERIFY(b.ventaPendiente(QStringLiteral("v2")));
    // v2 was never sent; the run still pulled.
    QCOMPARE(b.service.requestsTo("POST", "/gestion/api/ventas").size(), 1);
    QCOMPARE(b.service.requestsTo("GET", "/gestion/api/sync/pull").size(), 1);
    QCOMPARE(b.cursor(), std::optional<QString>(QStringLiteral("2026-12-16T12:00:00Z")));

    // The payload goes as it was queued, its id and moment included.
    const Json enviado = b.service.requestsTo("POST", "/gestion/api/ventas").first().json();
    QCOMPARE(QString::fromStdString(enviado["id"].get<std::string>()), QStringLiteral("v1"));
    QCOMPARE(QString::fromStdString(enviado["ocurrida_en"].get<std::string>()), ocurridaEnIso(momento()));
}

void TestSyncService::errorRepliesOfTheReplay_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("rechazo"); // the operation itself is refused

    for (int s : {400, 404, 409, 422})
        QTest::addRow("%d refuses", s) << s << true;
    for (int s : {401, 403, 408, 429, 500, 502, 503})
        QTest::addRow("%d: later", s) << s << false;
}

void TestSyncService::errorRepliesOfTheReplay()
{
    QFETCH(int, status);
    QFETCH(bool, rechazo);
    BancoSyncService b;
    b.venta(QStringLiteral("v1"));
    b.venta(QStringLiteral("v2"));
    b.remote.refuse = [status](const FakeRequest &r) -> std::optional<FakeResponse> {
        if (idDeSyncService(r) == "v1")
            return conEstado(status);
        return std::nullopt;
    };

    b.run();

    const auto cola = b.cola();
    if (rechazo) {
        QCOMPARE(b.aterrizados(), QStringList {QStringLiteral("v2")});
        QCOMPARE(b.estados(), QStringList {QStringLiteral("v1:fallida")});
        QCOMPARE(cola.first().intentos, 1);
        QVERIFY(cola.first().ultimoError->contains(QStringLiteral("Respuesta %1").arg(status)));
        QVERIFY(b.ventaPendiente(QStringLiteral("v1"))); // a refused record is never overwritten
    } else {
        QVERIFY(b.aterrizados().isEmpty());
        QCOMPARE(b.estados(), (QStringList {QStringLiteral("v1:pendiente"), QStringLiteral("v2:pendiente")}));
        QCOMPARE(cola.first().intentos, 0);
        QCOMPARE(b.service.requestsTo("POST", "/gestion/api/ventas").size(), 1);
        // Once the service takes requests again, both go, in order.
        b.remote.refuse = {};
        b.run();
        QCOMPARE(b.aterrizados(), (QStringList {QStringLiteral("v1"), QStringLiteral("v2")}));
        QVERIFY(b.cola().isEmpty());
    }
}

void TestSyncService::unreadableRowsAreSetAside()
{
    BancoSyncService b;
    b.filaCruda(QStringLiteral("borrar_todo"), QStringLiteral("x1"), QStringLiteral("{}"));
    b.filaCruda(QStringLiteral("crear_venta"), QStringLiteral("x2"), QStringLiteral("[1, 2]"));
    b.filaCruda(QStringLiteral("crear_venta"), QStringLiteral("x3"), QStringLiteral("{no es json"));
    b.venta(QStringLiteral("v1"));

    QCOMPARE(b.runFails(), QString());
    QCOMPARE(b.aterrizados(), QStringList {QStringLiteral("v1")});
    const auto cola = b.cola();
    QCOMPARE(b.estados(), (QStringList {QStringLiteral("x1:fallida"), QStringLiteral("x2:fallida"),
                                        QStringLiteral("x3:fallida")}));
    QCOMPARE(*cola.at(0).ultimoError, QStringLiteral("Tipo de operación offline desconocido: borrar_todo"));
    QCOMPARE(cola.at(1).intentos, 1);
    // Nothing unreadable was sent.
    QCOMPARE(b.service.requestsTo("POST", "/gestion/api/ventas").size(), 1);
    // And the next run goes through as well.
    b.venta(QStringLiteral("v2"));
    QCOMPARE(b.runFails(), QString());
    QCOMPARE(b.aterrizados().last(), QStringLiteral("v2"));
}

void TestSyncService::pendingMarkWaitsForTheLastOperation()
{
    BancoSyncService b;
    b.abrir(QStringLiteral("k1"));
    b.cerrar(QStringLiteral("k1"));
    b.remote.refuse = [](const FakeRequest &r) -> std::optional<FakeResponse> {
        if (r.path.endsWith("/caja/cerrar"))
            return conEstado(503);
        return std::nullopt;
    };
    b.run();
    QCOMPARE(b.aterrizados(), QStringList {QStringLiteral("k1")});
    // The closing still waits: the register keeps its mark, so no pull replaces it with the open one.
    QVERIFY(b.caja(QStringLiteral("k1"))->pendienteSync);
    QCOMPARE(b.caja(QStringLiteral("k1"))->estado, QStringLiteral("cerrada"));

    b.remote.refuse = {};
    b.run();
    QCOMPARE(b.aterrizados(), (QStringList {QStringLiteral("k1"), QStringLiteral("/caja/cerrar")}));
    QVERIFY(!b.caja(QStringLiteral("k1"))->pendienteSync);
    QVERIFY(b.cola().isEmpty());
}


// The service has register r0 open for this device, not pulled yet; offline, the cashier opened k1,
// moved cash and closed it. The opening of k1 is refused: its movements and its closing are never
// sent (they would have landed on r0), they wait with it for the user, who retries or discards them.
void TestSyncService::refusedOpeningHoldsItsRegistersOperations_data()
{
    QTest::addColumn<bool>("reintentar");
    QTest::newRow("discarded") << false;
    QTest::newRow("retried once r0 is closed") << true;
}

void TestSyncService::refusedOpeningHoldsItsRegistersOperations()
{
    QFETCH(bool, reintentar);
    platform_->setKeychainValue(QStringLiteral("device_id"), kDevice);
    BancoSyncService b;
    b.abiertaEnElServicio(QStringLiteral("r0"));
    b.abrir(QStringLiteral("k1"));
    b.movimiento(QStringLiteral("m1"), QStringLiteral("k1"));
    b.movimiento(QStringLiteral("m2"), QStringLiteral("k1"));
    b.cerrar(QStringLiteral("k1"));
    b.venta(QStringLiteral("v1"));

    b.run();
    QCOMPARE(b.aterrizados(), (QStringList {QStringLiteral("r0"), QStringLiteral("v1")}));
    QCOMPARE(b.service.requestsTo("POST", "/gestion/api/caja/movimiento").size(), 0);
    QCOMPARE(b.service.requestsTo("POST", "/gestion/api/caja/cerrar").size(), 0);
    QCOMPARE(b.abiertaParaElServicio(), QStringLiteral("r0"));
    QCOMPARE(b.estados(), (QStringList {QStringLiteral("k1:retenida"), QStringLiteral("m1:retenida"),
                                        QStringLiteral("m2:retenida"), QStringLiteral("k1:retenida")}));
    QCOMPARE(b.cola().first().intentos, 1);
    QCOMPARE(b.cola().at(1).intentos, 0); // never sent
    // k1 is no longer this device's open register; its rows wait, marked, for the decision.
    QCOMPARE(b.caja(QStringLiteral("k1"))->estado, QStringLiteral("cerrada"));
    QVERIFY(b.caja(QStringLiteral("k1"))->pendienteSync);

    // The user sees them, with what the service said.
    Negocio aromos(b, kNegocio);
    const QList<CajaRetenida> retenidas = testkit::run(aromos.caja.retenidas());
    QCOMPARE(retenidas.size(), 1);
    QCOMPARE(retenidas.first().cajaId, QStringLiteral("k1"));
    QCOMPARE(retenidas.first().motivo, QStringLiteral("Ya hay una caja abierta en este dispositivo"));
    QStringList tipos;
    for (const OperacionCajaRetenida &op : retenidas.first().operaciones)
        tipos << op.tipoOperacion + u':' + QString::number(op.monto);
    QCOMPARE(tipos, (QStringList {QStringLiteral("abrir_caja:5000"), QStringLiteral("registrar_movimiento:700"),
                                  QStringLiteral("registrar_movimiento:700"), QStringLiteral("cerrar_caja:5700")}));

    if (!reintentar) {
        // Until then no run sends them, nor a movement of k1 queued meanwhile.
        b.movimiento(QStringLiteral("m3"), QStringLiteral("k1"));
        b.run();
        QCOMPARE(b.aterrizados(), (QStringList {QStringLiteral("r0"), QStringLiteral("v1")}));
        QCOMPARE(b.estados().last(), QStringLiteral("m3:retenida"));
        QCOMPARE(testkit::run(aromos.caja.descartarRetenidas(QStringLiteral("k1"))), 5);
        QVERIFY(b.cola().isEmpty());
        QVERIFY(!b.caja(QStringLiteral("k1")));
        QCOMPARE(testkit::run(b.db->localCajaMovimientos().count()), 0);
        b.run();
        QCOMPARE(b.aterrizados(), (QStringList {QStringLiteral("r0"), QStringLiteral("v1")}));
        QVERIFY(b.enCadaCaja().isEmpty()); // r0 untouched
        QCOMPARE(b.abiertaParaElServicio(), QStringLiteral("r0"));
        return;
    }
    // r0 closed at the service; retried, k1's operations go in their order, each on k1.
    testkit::run(b.client->post(QStringLiteral("/caja/cerrar"),
                                Json {{"caja_id", "r0"}, {"monto_final_declarado", 1000}, {"device_id", "dev-1"}}));
    QCOMPARE(testkit::run(aromos.caja.reintentarRetenidas(QStringLiteral("k1"))), 4);
    b.run();
    QVERIFY(b.cola().isEmpty());
    QCOMPARE(b.enCadaCaja(),
             (QStringList {QStringLiteral("/caja/cerrar@r0"), QStringLiteral("/caja/movimiento@k1"),
                           QStringLiteral("/caja/movimiento@k1"), QStringLiteral("/caja/cerrar@k1")}));
    QVERIFY(!b.caja(QStringLiteral("k1"))->pendienteSync);
}

// An online closing of k1 reaches the service after the client gave up on it: it was queued, and the
// opening of k2 went behind it. The replay closes k1 and opens k2; the late original then finds k1
// closed and touches nothing else.
void TestSyncService::lateClosingClosesOnlyItsRegister()
{
    platform_->setKeychainValue(QStringLiteral("device_id"), kDevice);
    BancoSyncService b;
    Negocio aromos(b, kNegocio);
    const CajaModel k1 = testkit::run(aromos.caja.abrir(1000));
    QVERIFY(!k1.offline);

    bool colgar = true;
    b.service.on("POST", QStringLiteral("/gestion/api/caja/cerrar")).onlyIf([&](const FakeRequest &) { return colgar; }).hang();
    auto cierre = testkit::start(aromos.caja.cerrar(1500));
    QVERIFY(testkit::waitUntil([&] { return b.service.requestsTo("POST", "/gestion/api/caja/cerrar").size() == 1; }));
    colgar = false;
    const FakeRequest original = b.service.requestsTo("POST", "/gestion/api/caja/cerrar").first();
    QCOMPARE(original.json().value("caja_id", std::string()), k1.id.toStdString());
    clock_->advance(b.client->timeouts().receive);
    QVERIFY(testkit::waitUntil([&] { return cierre->done; }));
    QVERIFY(!cierre->error);
    QVERIFY(cierre->value->offline); // queued
    const CajaModel k2 = testkit::run(aromos.caja.abrir(2000));
    QVERIFY(k2.offline); // behind the closing

    b.run();
    QVERIFY(b.cola().isEmpty());
    QCOMPARE(b.abiertaParaElServicio(), k2.id);
    // The late original, under its own key: refused, k2 stays open.
    QVERIFY_THROWS_EXCEPTION(RequestError,
                             testkit::run(b.client->post(QStringLiteral("/caja/cerrar"), original.json(), {},
                                                         QString::fromLatin1(original.header("Idempotency-Key")))));
    QCOMPARE(b.abiertaParaElServicio(), k2.id);
    QCOMPARE(b.enCadaCaja(), QStringList {QStringLiteral("/caja/cerrar@") + k1.id});
}

// The replay stops (a 503) before the opening of k1, and the pull brings r0, the register the service
// has open for this device. The store keeps one open register: k1, which waits to be sent, with r0
// aside; cash work offline goes on on k1. Once the service refuses k1, r0 is the device's register.
void TestSyncService::pullKeepsOneOpenRegisterPerDevice()
{
    platform_->setKeychainValue(QStringLiteral("device_id"), kDevice);
    BancoSyncService b;
    b.abiertaEnElServicio(QStringLiteral("r0"));
    b.abrir(QStringLiteral("k1"));
    b.movimiento(QStringLiteral("m1"), QStringLiteral("k1"));
    int estadoApertura = 503;
    b.remote.refuse = [&](const FakeRequest &r) -> std::optional<FakeResponse> {
        if (r.path.endsWith("/caja/abrir") && r.json().value("id", std::string()) == "k1")
            return conEstado(estadoApertura);
        return std::nullopt;
    };
    b.remote.pullReply = Json::parse(R"({"changes": {"cajas": [
        {"id": "viejo", "monto_inicial": 100, "estado": "abierta", "device_id": "dev-1", "created_at": "2026-12-01T08:00:00Z"},
        {"id": "r0", "monto_inicial": 1000, "estado": "abierta", "device_id": "dev-1", "created_at": "2026-12-16T08:00:00Z"},
        {"id": "otra", "monto_inicial": 100, "estado": "abierta", "device_id": "dev-2", "created_at": "2026-12-16T08:00:00Z"}
      ]}, "server_time": "2026-12-16T13:00:00Z"})");

    b.run();
    QCOMPARE(b.estados(), (QStringList {QStringLiteral("k1:pendiente"), QStringLiteral("m1:pendiente")}));
    QCOMPARE(b.cajasLocales(QStringLiteral("abierta")), QStringList {QStringLiteral("k1")});
    QCOMPARE(b.cajasLocales(QStringLiteral("abierta_en_servicio")), QStringList {QStringLiteral("r0")});
    QCOMPARE(b.cajasLocales(QStringLiteral("cerrada")), QStringList {QStringLiteral("viejo")});
    QCOMPARE(b.caja(QStringLiteral("otra"))->estado, QStringLiteral("abierta")); // another device's

    // Offline, the register is k1, and its movements and closing are kept.
    Negocio aromos(b, kNegocio);
    b.service.setMode(FakeService::Mode::Refuse);
    QCOMPARE(testkit::run(aromos.caja.actual())->id, QStringLiteral("k1"));
    testkit::run(aromos.caja.registrarMovimiento(300, QStringLiteral("Cambio"), QStringLiteral("ingreso")));
    QCOMPARE(testkit::run(aromos.caja.cerrar(6000)).id, QStringLiteral("k1"));
    QCOMPARE(testkit::run(b.db->localCajaMovimientos().count(LocalCajaMovimientos::cajaId.eq(QStringLiteral("k1")))), 2);
    b.service.setMode(FakeService::Mode::Answer);

    // The service refuses k1: r0 is this device's open register again, here too.
    estadoApertura = 422;
    b.run();
    QCOMPARE(b.cajasLocales(QStringLiteral("abierta")), QStringList {QStringLiteral("r0")});
    QVERIFY(b.cajasLocales(QStringLiteral("abierta_en_servicio")).isEmpty());
    QVERIFY(b.enCadaCaja().isEmpty());
    b.service.setMode(FakeService::Mode::Refuse);
    QCOMPARE(testkit::run(aromos.caja.actual())->id, QStringLiteral("r0"));
}

// An online closing refused because its register is already closed (an earlier try whose reply was
// lost, a close from the devices list) is done: the register as the service keeps it is shown.
void TestSyncService::refusedOnlineClosingIsJudgedByTheRegister_data()
{
    QTest::addColumn<bool>("cerradaAntes"); // the service closed the register before this try
    QTest::newRow("already closed: done") << true;
    QTest::newRow("still open: the refusal stands") << false;
}

void TestSyncService::refusedOnlineClosingIsJudgedByTheRegister()
{
    QFETCH(bool, cerradaAntes);
    platform_->setKeychainValue(QStringLiteral("device_id"), kDevice);
    BancoSyncService b;
    Negocio aromos(b, kNegocio);
    const CajaModel k1 = testkit::run(aromos.caja.abrir(1000));
    if (cerradaAntes) {
        testkit::run(b.client->post(QStringLiteral("/caja/cerrar"),
                                    Json {{"caja_id", k1.id.toStdString()}, {"monto_final_declarado", 900},
                                          {"device_id", "dev-1"}}));
    } else {
        b.remote.refuse = [](const FakeRequest &r) -> std::optional<FakeResponse> {
            if (r.path.endsWith("/caja/cerrar"))
                return FakeResponse::json(422, Json {{"message", "El monto no es válido"}});
            return std::nullopt;
        };
    }
    b.service.on("GET", QStringLiteral("/gestion/api/caja/historial"))
            .respond(200, Json {{"data", {{{"id", k1.id.toStdString()}, {"monto_inicial", 1000}, {"estado", "cerrada"},
                                           {"monto_final_declarado", 900}, {"monto_final_calculado", 1000},
                                           {"diferencia", -100}}}},
                                {"current_page", 1}, {"last_page", 1}, {"total", 1}});

    if (!cerradaAntes) {
        QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(aromos.caja.cerrar(900, k1.id)));
        QCOMPARE(b.abiertaParaElServicio(), k1.id);
        return;
    }
    const CajaModel cerrada = testkit::run(aromos.caja.cerrar(900, k1.id));
    QCOMPARE(cerrada.id, k1.id);
    QVERIFY(!cerrada.estaAbierta());
    QVERIFY(!cerrada.offline);
    QCOMPARE(cerrada.diferencia, std::optional<qint64>(-100));
    QVERIFY(b.cola().isEmpty());
}

void TestSyncService::anySuccessAcceptsTheOperation_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");

    QTest::newRow("text") << 200 << QByteArray("ok") << QByteArray("text/plain");
    QTest::newRow("html") << 201 << QByteArray("<html><body>Creado</body></html>") << QByteArray("text/html");
    QTest::newRow("broken JSON") << 200 << QByteArray("{\"id\": ") << QByteArray("application/json");
    QTest::newRow("empty") << 204 << QByteArray() << QByteArray();
}

void TestSyncService::anySuccessAcceptsTheOperation()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    BancoSyncService b;
    b.venta(QStringLiteral("v1"));
    b.venta(QStringLiteral("v2"));
    b.remote.refuse = [&](const FakeRequest &r) -> std::optional<FakeResponse> {
        if (idDeSyncService(r) == "v1")
            return FakeResponse::bytes(status, body, contentType);
        return std::nullopt;
    };

    QCOMPARE(b.runFails(), QString());
    QVERIFY(b.cola().isEmpty()); // accepted, and the queue behind it went on
    QCOMPARE(b.aterrizados(), QStringList {QStringLiteral("v2")});
    QVERIFY(!b.ventaPendiente(QStringLiteral("v1")));
}

void TestSyncService::refusedClosingOfAClosedRegisterIsDone_data()
{
    QTest::addColumn<bool>("abiertaEnElServicio"); // the service still has the register open
    QTest::addColumn<int>("estadoDeLaConsulta"); // 0: the register's state is read as it is
    QTest::addColumn<QString>("estado");

    QTest::newRow("closed: done") << false << 0 << QString();
    QTest::newRow("another register open: done") << false << -1 << QString();
    QTest::newRow("still open: refused") << true << 0 << QStringLiteral("k1:fallida");
    QTest::newRow("state unknown: later") << false << 503 << QStringLiteral("k1:pendiente");
}

void TestSyncService::refusedClosingOfAClosedRegisterIsDone()
{
    QFETCH(bool, abiertaEnElServicio);
    QFETCH(int, estadoDeLaConsulta);
    QFETCH(QString, estado);
    BancoSyncService b;
    b.abrir(QStringLiteral("k1"));
    b.run(); // the service opened k1
    b.cerrar(QStringLiteral("k1"));
    // The closing is refused (as a repeat of a closing already done would be).
    b.remote.refuse = [&](const FakeRequest &r) -> std::optional<FakeResponse> {
        if (r.path.endsWith("/caja/cerrar"))
            return FakeResponse::json(422, Json {{"message", "No hay una caja abierta en este dispositivo"}});
        if (r.path.endsWith("/caja/actual") && estadoDeLaConsulta < 0)
            return FakeResponse::json(200, Json {{"id", "otra"}, {"monto_inicial", 1}, {"estado", "abierta"}});
        if (r.path.endsWith("/caja/actual") && !abiertaEnElServicio)
            return estadoDeLaConsulta ? conEstado(estadoDeLaConsulta)
                                      : FakeResponse::json(404, Json {{"message", "No hay una caja abierta"}});
        return std::nullopt;
    };
    b.run();

    QCOMPARE(b.estados(), estado.isEmpty() ? QStringList() : QStringList {estado});
    QCOMPARE(b.caja(QStringLiteral("k1"))->pendienteSync, !estado.isEmpty());
    QCOMPARE(b.caja(QStringLiteral("k1"))->estado, QStringLiteral("cerrada"));
    QCOMPARE(b.service.requestsTo("GET", "/gestion/api/caja/actual").size(), 1);
    QCOMPARE(b.service.requestsTo("GET", "/gestion/api/caja/actual").first().queryValue(QStringLiteral("device_id")),
             kDevice);
}

void TestSyncService::pushSendsTheArticleQueue()
{
    BancoSyncService b;
    b.run(); // nothing queued: no push
    QVERIFY(b.remote.pushes.isEmpty());
    auto preparar = b.db->transaction([](Tx &tx) {
        auto a = LocalArticulosCompanion::insert(QStringLiteral("a1"), QStringLiteral("Yerba"), 1, 2);
        a.pendienteSync = true;
        tx.insert(a);
        a.id = QStringLiteral("a2");
        tx.insert(a);
    });
    testkit::run(std::move(preparar));
    // The legacy queue has no writer in this program: its rows are written as an older one did.
    sqlite3 *raw = nullptr;
    QCOMPARE(sqlite3_open(b.db->path().toUtf8().constData(), &raw), SQLITE_OK);
    const char *sql = "INSERT INTO sync_queue_items (tabla, entidad_id, payload) VALUES "
                      "('articulos', 'a1', '{\"id\": \"a1\", \"precio_venta\": 3}'), "
                      "('articulos', 'a2', '{\"id\": \"a2\", \"precio_venta\": 4}'), "
                      "('stock', 'a2', '{\"id\": \"a2\", \"stock\": 9}');";
    QCOMPARE(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(raw);

    b.run();
    QCOMPARE(b.remote.pushes.size(), 1);
    const Json push = b.remote.pushes.first();
    QCOMPARE(QString::fromStdString(push["device_id"].get<std::string>()),
             testkit::run(SecureStorageService().getOrCreateDeviceId()));
    QCOMPARE(push["changes"]["articulos"].size(), 2u);
    QCOMPARE(push["changes"]["articulos"][1]["precio_venta"].get<int>(), 4);
    const auto quedan = testkit::run(b.db->syncQueueItems().select());
    QCOMPARE(quedan.size(), 1);
    QCOMPARE(quedan.first().tabla, QStringLiteral("stock"));
    const auto arts = testkit::run(b.db->localArticulos().select({}, LocalArticulos::id.asc()));
    QVERIFY(!arts.at(0).pendienteSync);
    QVERIFY(arts.at(1).pendienteSync); // still has a queued change of another kind
}

void TestSyncService::pullWritesSixTablesAndMovesTheCursor()
{
    BancoSyncService b;
    b.cliente(QStringLiteral("c-local"));
    b.venta(QStringLiteral("v-local"));
    b.remote.refuse = [](const FakeRequest &r) -> std::optional<FakeResponse> {
        if (r.method == "POST")
            return conEstado(503); // keep the local records pending
        return std::nullopt;
    };
    b.remote.pullReply = pullDeEjemplo();

    b.run();
    const auto pull = b.service.requestsTo("GET", "/gestion/api/sync/pull");
    QCOMPARE(pull.size(), 1);
    QVERIFY(pull.first().rawQuery.isEmpty());
    QCOMPARE(b.cursor(), std::optional<QString>(QStringLiteral("2026-12-16T13:00:00.123456Z")));

    const auto a1 = testkit::run(b.db->localArticulos().singleOrNone(LocalArticulos::id.eq(QStringLiteral("a1"))));
    QCOMPARE(a1->precioPromocional, std::optional<qint64>(1999));
    QVERIFY(a1->activo);
    QCOMPARE(a1->stockActual, std::nullopt);
    QCOMPARE(a1->promocionDesde, std::optional<QDateTime>(QDateTime(QDate(2026, 12, 1), QTime(0, 0))));
    QCOMPARE(a1->version, 1);
    const auto clientes = testkit::run(b.db->localClientes().select({}, LocalClientes::id.asc()));
    QCOMPARE(clientes.size(), 2);
    QCOMPARE(clientes.at(0).nombre, QStringLiteral("Marta Gómez")); // pending locally: left alone
    QCOMPARE(clientes.at(1).limiteCuentaCorriente, std::optional<qint64>(50000));
    QCOMPARE(clientes.at(1).condicionIva, QStringLiteral("consumidor_final"));
    const auto k1 = b.caja(QStringLiteral("k1"));
    QCOMPARE(k1->deviceId, QString());
    QCOMPARE(k1->ocurridaEn, QDateTime(QDate(2026, 12, 15), QTime(11, 0), Qt::UTC));
    const auto movs = testkit::run(b.db->localCajaMovimientos().select());
    QCOMPARE(movs.size(), 1);
    QCOMPARE(movs.first().nota, QString());
    QCOMPARE(movs.first().monto, -500);
    QCOMPARE(testkit::run(b.db->localVentas().singleOrNone(LocalVentas::id.eq(QStringLiteral("v-local"))))->total,
             1000);
    QCOMPARE(testkit::run(b.db->localVentaItems().count()), 1); // stored although its sale was skipped

    // The next pull asks from the cursor, as it was received.
    b.remote.pullReply = Json {{"server_time", "2026-12-16T14:00:00Z"}};
    b.run();
    QCOMPARE(b.service.lastRequest().queryValue(QStringLiteral("since")),
             QStringLiteral("2026-12-16T13:00:00.123456Z"));
    QCOMPARE(b.cursor(), std::optional<QString>(QStringLiteral("2026-12-16T14:00:00Z")));
}

// A sale made here sends its lines with the ids it stores them under; the service gives them back
// under those ids, and a pulled line replaces only the line of its id.
void TestSyncService::pulledLineReplacesOnlyItsLine()
{
    BancoSyncService b;
    Negocio aromos(b, kNegocio);
    ArticuloModel yerba;
    yerba.id = QStringLiteral("a1");
    yerba.descripcion = QStringLiteral("Yerba 1 kg");
    yerba.precioVenta = yerba.precioVigente = 450000;
    ArticuloModel azucar = yerba;
    azucar.id = QStringLiteral("a2");
    azucar.precioVenta = azucar.precioVigente = 90000;
    b.service.setMode(FakeService::Mode::Refuse);
    const VentaModel venta = testkit::run(aromos.ventas.crear(
            {.formaPago = QStringLiteral("efectivo"), .items = {CartItem {yerba, 2}, CartItem {azucar, 1}}}));
    QVERIFY(venta.offline);
    b.service.setMode(FakeService::Mode::Answer);
    b.run();

    const auto lineasDe = [&](const QString &v) {
        QStringList out;
        for (const LocalVentaItem &l :
             testkit::run(b.db->localVentaItems().select(LocalVentaItems::ventaId.eq(v), LocalVentaItems::id.asc())))
            out << l.id + u':' + l.articuloId + u'x' + QString::number(l.cantidad);
        return out;
    };
    QStringList ids;
    for (const Json &item : b.remote.landed.first().body["items"])
        ids << QString::fromStdString(item.value("id", std::string()));
    QStringList esperadas {ids.value(0) + QStringLiteral(":a1x2"), ids.value(1) + QStringLiteral(":a2x1")};
    esperadas.sort();
    QCOMPARE(lineasDe(venta.id), esperadas);

    const auto linea = [&](const QString &id, const char *articulo, int cantidad) {
        return Json {{"id", id.toStdString()}, {"venta_id", venta.id.toStdString()}, {"articulo_id", articulo},
                     {"cantidad", cantidad}, {"precio_unitario", 100}, {"subtotal", 100 * cantidad}};
    };
    // Both lines as the service keeps them, then only the one that changed.
    b.remote.pullReply = Json {{"changes", {{"venta_items", {linea(ids[0], "a1", 2), linea(ids[1], "a2", 1)}}}},
                               {"server_time", "2026-12-16T13:00:00Z"}};
    b.run();
    QCOMPARE(lineasDe(venta.id), esperadas);
    b.remote.pullReply = Json {{"changes", {{"venta_items", {linea(ids[0], "a1", 5)}}}},
                               {"server_time", "2026-12-16T14:00:00Z"}};
    b.run();
    QCOMPARE(lineasDe(venta.id).size(), 2);
    QVERIFY(lineasDe(venta.id).contains(ids[0] + QStringLiteral(":a1x5")));
    QVERIFY(lineasDe(venta.id).contains(ids[1] + QStringLiteral(":a2x1")));

    // A service that names the lines itself: the sale ends with its lines, never with both copies.
    b.remote.pullReply = Json {{"changes", {{"venta_items", {linea(QStringLiteral("s1"), "a1", 5), linea(QStringLiteral("s2"), "a2", 1)}}}},
                               {"server_time", "2026-12-16T15:00:00Z"}};
    b.run();
    QCOMPARE(lineasDe(venta.id), (QStringList {QStringLiteral("s1:a1x5"), QStringLiteral("s2:a2x1")}));
}

void TestSyncService::badElementStopsAtItsTable()
{
    BancoSyncService b;
    b.run(); // cursor at 12:00
    Json reply = pullDeEjemplo();
    reply["changes"]["cajas"][0].erase("estado");
    b.remote.pullReply = reply;

    const QString error = b.runFails();
    QVERIFY2(error.contains(QStringLiteral("«cajas», elemento 1")) && error.contains(QStringLiteral("estado")),
             qPrintable(error));
    QCOMPARE(testkit::run(b.db->localArticulos().count()), 2);
    QCOMPARE(testkit::run(b.db->localClientes().count()), 2);
    QCOMPARE(testkit::run(b.db->localCajas().count()), 0);
    QCOMPARE(testkit::run(b.db->localCajaMovimientos().count()), 0);
    QCOMPARE(b.cursor(), std::optional<QString>(QStringLiteral("2026-12-16T12:00:00Z")));

    // The next pull repeats from the old cursor; the repeated rows replace themselves.
    b.remote.pullReply = pullDeEjemplo();
    QCOMPARE(b.runFails(), QString());
    QCOMPARE(b.service.lastRequest().queryValue(QStringLiteral("since")), QStringLiteral("2026-12-16T12:00:00Z"));
    QCOMPARE(testkit::run(b.db->localArticulos().count()), 2);
    QCOMPARE(testkit::run(b.db->localCajas().count()), 1);
}

void TestSyncService::malformedPullReplies_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("error");

    QTest::newRow("a list") << QByteArray("[]") << QStringLiteral("no es un objeto");
    QTest::newRow("changes a text") << QByteArray(R"({"changes": "x", "server_time": "t"})")
                                    << QStringLiteral("«changes»");
    QTest::newRow("no server_time") << QByteArray(R"({"changes": {"articulos": []}})")
                                    << QStringLiteral("«server_time»");
    QTest::newRow("server_time a number") << QByteArray(R"({"server_time": 5})") << QStringLiteral("«server_time»");
    QTest::newRow("articulos an object")
            << QByteArray(R"({"changes": {"articulos": {}}, "server_time": "t"})") << QStringLiteral("«articulos»");
    QTest::newRow("an element a number")
            << QByteArray(R"({"changes": {"articulos": [3]}, "server_time": "t"})") << QStringLiteral("elemento 1");
    QTest::newRow("a date that does not parse")
            << QByteArray(R"({"changes": {"ventas": [{"id": "v9", "forma_pago": "efectivo", "tipo_comprobante": "t",
                 "subtotal": 1, "descuento": 0, "total": 1, "created_at": "ayer"}]}, "server_time": "t"})")
            << QStringLiteral("ayer");
    QTest::newRow("not JSON") << QByteArray("{\"changes\": ") << QString();
}

void TestSyncService::malformedPullReplies()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, error);
    BancoSyncService b;
    b.venta(QStringLiteral("v1"));
    b.remote.refuse = [](const FakeRequest &r) -> std::optional<FakeResponse> {
        return r.method == "POST" ? std::optional<FakeResponse>(conEstado(503)) : std::nullopt;
    };
    b.service.on("GET", QStringLiteral("/gestion/api/sync/pull")).respondBytes(200, body, "application/json");

    const QString fallo = b.runFails();
    QVERIFY(!fallo.isEmpty());
    QVERIFY2(fallo.contains(error), qPrintable(fallo));
    QCOMPARE(b.cursor(), std::nullopt);
    QCOMPARE(testkit::run(b.db->localArticulos().count()), 0);
    QCOMPARE(b.estados(), QStringList {QStringLiteral("v1:pendiente")});
}

void TestSyncService::storeStaysWithItsBusiness()
{
    BancoSyncService b;
    b.venta(QStringLiteral("v1"));
    b.remote.refuse = [](const FakeRequest &) -> std::optional<FakeResponse> { return conEstado(503); };
    QVERIFY(!b.runFails(kNegocio).isEmpty()); // the store is now this business's; v1 still waits

    b.remote.refuse = {};
    b.service.clearLog();
    const QString error = b.runFails(QStringLiteral("Otro Negocio"));
    QVERIFY2(error.contains(QStringLiteral("1 operación sin enviar de «Residencia Los Aromos»")), qPrintable(error));
    QVERIFY(b.service.requests().isEmpty()); // nothing sent to, nor pulled from, the other business

    b.run(kNegocio);
    QCOMPARE(b.aterrizados(), QStringList {QStringLiteral("v1")});

    // With nothing left to send, the store passes to the other business, emptied of this one's data.
    b.venta(QStringLiteral("v2"));
    b.remote.refuse = [](const FakeRequest &r) -> std::optional<FakeResponse> {
        return r.method == "POST" ? std::optional<FakeResponse>(conEstado(422)) : std::nullopt;
    };
    b.remote.pullReply = pullDeEjemplo();
    b.run(kNegocio);
    QCOMPARE(b.estados(), QStringList {QStringLiteral("v2:fallida")});
    b.remote.pullReply = Json {{"changes", {{"articulos", Json::array()}}}, {"server_time", "2026-12-16T15:00:00Z"}};
    b.service.clearLog();
    b.run(QStringLiteral("Otro Negocio"));
    QVERIFY(b.service.lastRequest().rawQuery.isEmpty()); // a first pull for this business
    QCOMPARE(testkit::run(b.db->localArticulos().count()), 0);
    QCOMPARE(testkit::run(b.db->localVentas().count()), 0);
    QCOMPARE(b.estados(), QStringList {QStringLiteral("v2:archivada")});
    QCOMPARE(testkit::run(b.db->syncMeta().singleOrNone(SyncMeta::clave.eq(SyncService::kNegocio)))->valor,
             QStringLiteral("Otro Negocio"));
}


void TestSyncService::offlineWorkStaysWithItsBusiness()
{
    BancoSyncService b;
    Negocio aromos(b, kNegocio);
    Negocio otro(b, QStringLiteral("Almacén San Martín"));
    auto articulo = LocalArticulosCompanion::insert(QStringLiteral("art-1"), QStringLiteral("Yerba 1 kg"),
                                                    300000, 450000);
    testkit::run(b.db->localArticulos().insert(articulo));
    b.service.setMode(FakeService::Mode::Refuse);

    // A store without owner becomes the business of its first offline work.
    QVERIFY(aromos.vender().offline);
    QVERIFY(testkit::run(aromos.caja.abrir(500000)).offline);
    QCOMPARE(testkit::run(b.db->syncMeta().singleOrNone(SyncMeta::clave.eq(SyncService::kNegocio)))->valor,
             kNegocio);
    QCOMPARE(aromos.articulosLocales(), 1);

    // Another business neither writes into it nor sees its rows while that work is unsent.
    const QList<std::function<void()>> escrituras {
            [&] { otro.vender(); },
            [&] {
                testkit::run(otro.clientes.crear(Json {{"nombre", "Marta Gómez"}}));
            },
            [&] { testkit::run(otro.caja.abrir(100000)); },
            [&] {
                testkit::run(otro.caja.registrarMovimiento(700, QStringLiteral("Cambio"),
                                                           QStringLiteral("ingreso"), QStringLiteral("k-otro")));
            },
            [&] { testkit::run(otro.caja.cerrar(100000, QStringLiteral("k-otro"))); },
    };
    for (const auto &escribir : escrituras) {
        try {
            escribir();
            QFAIL("an offline write of another business was stored");
        } catch (const negociolocal::OtroNegocioError &e) {
            QCOMPARE(e.dueno(), kNegocio);
            QCOMPARE(e.sinEnviar(), 2);
        }
    }
    QCOMPARE(b.cola().size(), 2);
    QCOMPARE(testkit::run(b.db->localClientes().count()), 0);
    QCOMPARE(otro.articulosLocales(), 0);
    QCOMPARE(testkit::run(otro.caja.actual()), std::nullopt); // not the other business's open register
    QVERIFY(testkit::run(aromos.caja.actual()).has_value());

    // Once its owner's work is sent, the next business's first offline work takes the store.
    b.service.setMode(FakeService::Mode::Answer);
    b.run(kNegocio);
    QVERIFY(b.cola().isEmpty());
    b.service.setMode(FakeService::Mode::Refuse);
    const VentaModel venta = otro.vender();
    QCOMPARE(b.estados(), QStringList {venta.id + QStringLiteral(":pendiente")});
    QCOMPARE(otro.articulosLocales(), 0); // the previous business's copies went with it
    QCOMPARE(testkit::run(b.db->localCajas().count()), 0);
    QCOMPARE(aromos.articulosLocales(), 0);
    QVERIFY(!b.runFails(kNegocio).isEmpty());
    b.service.setMode(FakeService::Mode::Answer);
    b.run(QStringLiteral("Almacén San Martín"));
    QCOMPARE(b.aterrizados().last(), venta.id);
    QVERIFY(b.cola().isEmpty());
}

void TestSyncService::eachStatementFailingInTurnRecovers()
{
    const QStringList esperados {QStringLiteral("c1"), QStringLiteral("k1"), QStringLiteral("m1"),
                                 QStringLiteral("v1"), QStringLiteral("/caja/cerrar")};
    int fallidas = 0;
    for (int n = 1; n <= 60; ++n) {
        BancoSyncService b;
        b.cliente(QStringLiteral("c1"));
        b.abrir(QStringLiteral("k1"));
        b.movimiento(QStringLiteral("m1"), QStringLiteral("k1"));
        b.venta(QStringLiteral("v1"));
        b.cerrar(QStringLiteral("k1"));
        b.remote.pullReply = pullDeEjemplo();

        b.db->failStatementForTesting(n);
        const bool fallo = !b.runFails().isEmpty();
        b.db->failStatementForTesting(0); // past the run's last statement, nothing failed
        if (fallo)
            ++fallidas;
        QCOMPARE(b.runFails(), QString());
        QVERIFY2(b.cola().isEmpty(), qPrintable(QStringLiteral("statement %1: %2").arg(n).arg(b.estados().join(u','))));
        QCOMPARE(b.aterrizados(), esperados);
        // Whatever went twice went with the id it was queued with, and landed once.
        for (const QString &id : b.remote.idsSent)
            QVERIFY(esperados.contains(id));
        QVERIFY(testkit::run(b.db->localVentas().select(LocalVentas::pendienteSync.eq(true))).isEmpty());
        QVERIFY(testkit::run(b.db->localClientes().select(LocalClientes::pendienteSync.eq(true))).isEmpty());
        QVERIFY(!b.caja(QStringLiteral("k1"))->pendienteSync);
        QCOMPARE(b.cursor(), std::optional<QString>(QStringLiteral("2026-12-16T13:00:00.123456Z")));
        QCOMPARE(testkit::run(b.db->localCajas().count()), 1); // the pulled k1 replaced the sent one
    }
    QVERIFY(fallidas > 15); // most statements end the run when they fail
}

void TestSyncService::longQueueSurvivesAFailedStatement_data()
{
    // The accepted operations of a long queue are noted in batches of 50 (about 55 statements
    // each: the deletion, one look at the queue, a mark cleared per record) written while the next
    // ones are sent: the statements below fall before, inside and between those writes, and after
    // the replay.
    QTest::addColumn<int>("n");
    for (int n : {2, 6, 7, 30, 58, 61, 90, 112, 114, 130, 136, 150, 200})
        QTest::addRow("statement %d", n) << n;
}

void TestSyncService::longQueueSurvivesAFailedStatement()
{
    QFETCH(int, n);
    BancoSyncService b;
    QStringList esperados;
    for (int i = 0; i < 120; ++i) {
        b.venta(QStringLiteral("v%1").arg(i));
        esperados << QStringLiteral("v%1").arg(i);
    }
    b.remote.pullReply = pullDeEjemplo();

    b.db->failStatementForTesting(n);
    b.runFails();
    b.db->failStatementForTesting(0);
    QCOMPARE(b.runFails(), QString());
    QVERIFY(b.cola().isEmpty());
    QCOMPARE(b.aterrizados(), esperados);
    // A failed write of sent operations is tried again at once: none of them goes twice.
    QCOMPARE(b.remote.repeats, 0);
    QVERIFY(testkit::run(b.db->localVentas().select(LocalVentas::pendienteSync.eq(true))).isEmpty());
}

void TestSyncService::flakyServiceDeliversEveryOperationOnce()
{
    BancoSyncService b;
    QStringList esperados;
    for (int i = 0; i < 4; ++i) {
        b.venta(QStringLiteral("v%1").arg(i));
        b.cliente(QStringLiteral("c%1").arg(i));
        esperados << QStringLiteral("v%1").arg(i) << QStringLiteral("c%1").arg(i);
    }
    b.abrir(QStringLiteral("k1"));
    b.movimiento(QStringLiteral("m1"), QStringLiteral("k1"));
    esperados << QStringLiteral("k1") << QStringLiteral("m1");
    b.service.setMode(FakeService::Mode::FailEveryThird);

    int corridas = 0;
    while (!b.cola().isEmpty() && corridas < 30) {
        b.runFails();
        ++corridas;
    }
    QCOMPARE(b.aterrizados(), esperados);
    QVERIFY(b.cola().isEmpty()); // none failed
    // Answers were lost after the remote stored them; their replays went under the same keys, and
    // the service answered them with what it had answered first.
    QVERIFY(b.service.answeredAgain() > 0);
    QCOMPARE(b.remote.repeats, 0);
}

// Each queued operation goes under an idempotency key of its own, the same on every replay of it,
// whichever program sends it.
void TestSyncService::replayKeepsEachOperationsKey()
{
    QTemporaryDir dir;
    QByteArray claveV1;
    QByteArray claveV2;
    {
        BancoSyncService b(dir.path());
        b.venta(QStringLiteral("v1"));
        b.venta(QStringLiteral("v2"));
        b.cliente(QStringLiteral("c1"));
        b.remote.refuse = [](const FakeRequest &r) -> std::optional<FakeResponse> {
            if (idDeSyncService(r) == "v2")
                return conEstado(503);
            return std::nullopt;
        };
        b.runFails();
        QCOMPARE(b.estados(), (QStringList {QStringLiteral("v2:pendiente"), QStringLiteral("c1:pendiente")}));
        const QList<FakeRequest> ventas = b.service.requestsTo("POST", "/gestion/api/ventas");
        QCOMPARE(ventas.size(), 2);
        claveV1 = ventas[0].header("Idempotency-Key");
        claveV2 = ventas[1].header("Idempotency-Key");
        QVERIFY(!claveV1.isEmpty());
        QVERIFY(claveV2 != claveV1);
    }
    // Another program on the same store sends the rest: v2 under the key it went with before.
    BancoSyncService b(dir.path());
    b.run();
    QCOMPARE(b.estados(), QStringList());
    const QList<FakeRequest> ventas = b.service.requestsTo("POST", "/gestion/api/ventas");
    QCOMPARE(ventas.size(), 1);
    QCOMPARE(ventas[0].header("Idempotency-Key"), claveV2);
    const QByteArray claveC1
            = b.service.requestsTo("POST", "/gestion/api/clientes").value(0).header("Idempotency-Key");
    QVERIFY(!claveC1.isEmpty());
    QVERIFY(claveC1 != claveV1 && claveC1 != claveV2);
}

void TestSyncService::killedAtRandomMomentsLosesNothing()
{
    // Each trial: a child process runs one sync against this process's remote and is killed with
    // SIGKILL after a random number of requests and a random pause; a fresh run then finishes.
    const quint32 seed = QRandomGenerator::global()->generate();
    qInfo("seed %u", seed);
    QRandomGenerator azar(seed);
    int cierresRepetidos = 0;
    constexpr int kPruebas = 14;
    for (int prueba = 0; prueba < kPruebas; ++prueba) {
        QTemporaryDir dir;
        QStringList esperados;
        {
            BancoSyncService preparar(dir.path());
            for (int i = 0; i < 3; ++i) {
                preparar.venta(QStringLiteral("v%1").arg(i));
                esperados << QStringLiteral("v%1").arg(i);
            }
            preparar.abrir(QStringLiteral("k1"));
            preparar.movimiento(QStringLiteral("m1"), QStringLiteral("k1"));
            preparar.cliente(QStringLiteral("c1"));
            preparar.cerrar(QStringLiteral("k1"));
            esperados << QStringLiteral("k1") << QStringLiteral("m1") << QStringLiteral("c1");
        }
        BancoSyncService b(dir.path()); // opens the store only when the child is gone
        const int matarTras = int(azar.bounded(7)); // requests seen before the kill
        const int pausaMs = int(azar.bounded(6));
        QProcess hijo;
        bool matado = false;
        QObject::connect(&b.service, &FakeService::requestReceived, &b.service, [&](const FakeRequest &) {
            if (b.service.requests().size() == matarTras + 1 && !matado) {
                matado = true;
                if (pausaMs == 0)
                    hijo.kill(); // before the remote handles this request
                else
                    QTimer::singleShot(pausaMs, &hijo, [&hijo]() { hijo.kill(); });
            }
        });
        hijo.setProgram(QCoreApplication::applicationFilePath());
        hijo.setArguments({QStringLiteral("--sincronizar"), dir.path(), b.service.url(QStringLiteral("/gestion/api"))});
        hijo.start();
        QVERIFY(hijo.waitForStarted());
        QVERIFY(testkit::waitUntil([&] { return hijo.state() == QProcess::NotRunning; }, 20000));

        b.remote.refuse = {};
        b.run();
        const QStringList ids = b.aterrizados();
        QStringList sinCierre = ids;
        sinCierre.removeAll(QStringLiteral("/caja/cerrar"));
        QCOMPARE(sinCierre, esperados);
        QVERIFY(ids.count(QStringLiteral("/caja/cerrar")) == 1);
        for (const QString &id : b.remote.idsSent)
            QVERIFY(esperados.contains(id));
        // Nothing waits any more, and nothing failed: a closing whose answer was lost is refused
        // when sent again, and then found done.
        QCOMPARE(b.estados(), QStringList());
        if (b.service.requestsTo("GET", "/gestion/api/caja/actual").size() > 0)
            ++cierresRepetidos;
    }
    qInfo("closings sent again and found done: %d of %d trials", cierresRepetidos, kPruebas);
}

namespace {

// One run of the program on a store and a service: what a kill drops. The store's folder and the
// service outlive it.
struct Proceso
{
    Proceso(const QString &carpeta, const QString &url)
        : db(std::make_shared<AppDatabase>(carpeta)),
          client(std::make_shared<ApiClient>(url)),
          sync(db, std::make_shared<SyncApiService>(client), SecureStorageService(), client),
          ventas(std::make_shared<VentasApiService>(client), db, kNegocio),
          clientes(std::make_shared<ClientesApiService>(client), db, kNegocio),
          caja(std::make_shared<CajaApiService>(client), db, kNegocio)
    { }

    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<ApiClient> client;
    SyncService sync;
    VentasRepository ventas;
    ClientesRepository clientes;
    CajaRepository caja;

    // One write of the kind `ruta` names; whether it was stored offline.
    bool escribir(const QString &ruta)
    {
        if (ruta == QLatin1StringView("/ventas")) {
            ArticuloModel a;
            a.id = QStringLiteral("art-1");
            a.descripcion = QStringLiteral("Yerba 1 kg");
            a.precioVenta = a.precioVigente = 450000;
            return testkit::run(ventas.crear({.formaPago = QStringLiteral("efectivo"),
                                              .id = QStringLiteral("intento-1"),
                                              .items = {CartItem {a, 2}}}))
                    .offline;
        }
        if (ruta == QLatin1StringView("/clientes")) {
            // Stored offline, the customer is found in the local table under the id it was sent with.
            const ClienteModel c = testkit::run(clientes.crear(Json {{"nombre", "Marta Gómez"}}));
            return testkit::run(db->localClientes().singleOrNone(LocalClientes::id.eq(c.id))).has_value();
        }
        if (ruta == QLatin1StringView("/caja/abrir"))
            return testkit::run(caja.abrir(500000)).offline;
        if (ruta == QLatin1StringView("/caja/movimiento")) {
            testkit::run(caja.registrarMovimiento(700, QStringLiteral("Cambio"), QStringLiteral("ingreso")));
            return testkit::run(cola()).size() == 1;
        }
        return testkit::run(caja.cerrar(500700)).offline;
    }

    QCoro::Task<QList<OperacionesPendiente>> cola() { return db->operacionesPendientes().select(); }
    QStringList estados()
    {
        QStringList out;
        for (const auto &op : testkit::run(cola()))
            out.append(op.tipoOperacion + u':' + op.estado);
        return out;
    }
    // Local records still marked as not sent.
    qint64 pendientesLocales()
    {
        return testkit::run(db->localVentas().count(LocalVentas::pendienteSync.eq(true)))
                + testkit::run(db->localClientes().count(LocalClientes::pendienteSync.eq(true)))
                + testkit::run(db->localCajas().count(LocalCajas::pendienteSync.eq(true)))
                + testkit::run(db->localCajaMovimientos().count(LocalCajaMovimientos::pendienteSync.eq(true)));
    }
};

int registros(const FakeSyncRemote &remote, const QString &ruta)
{
    return int(std::count_if(remote.landed.cbegin(), remote.landed.cend(),
                             [&](const FakeSyncRemote::Landed &l) { return l.path == ruta; }));
}

} // namespace

void TestSyncService::writeWhoseReplyIsLostIsOneRecord_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<int>("replaysPerdidos"); // runs whose replay also loses its reply, each then killed

    for (const char *ruta : {"/ventas", "/clientes", "/caja/abrir", "/caja/movimiento", "/caja/cerrar"}) {
        QTest::addRow("%s", ruta) << QString::fromLatin1(ruta) << 0;
        QTest::addRow("%s, replay lost too", ruta) << QString::fromLatin1(ruta) << 1;
    }
}

void TestSyncService::writeWhoseReplyIsLostIsOneRecord()
{
    // The service does the write and its reply is lost (with every resend of the HTTP layer): the
    // program stores the write offline, and is killed once that is committed. The next program
    // replays it. Each attempt must be one record at the service, and nothing may be left.
    QFETCH(QString, ruta);
    QFETCH(int, replaysPerdidos);
    QTemporaryDir dir;
    FakeService service;
    FakeSyncRemote remote(service);
    const QString url = service.url(QStringLiteral("/gestion/api"));
    if (ruta == QLatin1StringView("/caja/movimiento") || ruta == QLatin1StringView("/caja/cerrar")) {
        Proceso p(dir.path(), url);
        QVERIFY(!testkit::run(p.caja.abrir(500000)).offline);
    }
    const int antes = registros(remote, ruta);
    remote.loseReply = [ruta](const FakeRequest &r) { return r.path.endsWith(ruta.toUtf8()); };
    {
        Proceso p(dir.path(), url);
        QVERIFY(p.escribir(ruta));
        QCOMPARE(p.estados().size(), 1);
    } // killed after the commit
    QCOMPARE(registros(remote, ruta) - antes, 1); // the service did the work
    for (int i = 0; i < replaysPerdidos; ++i) {
        Proceso p(dir.path(), url);
        testkit::run(p.sync.sincronizar(kNegocio));
        QCOMPARE(p.estados().size(), 1);
        QVERIFY(p.estados().first().endsWith(QStringLiteral(":pendiente")));
    }

    remote.loseReply = {};
    Proceso p(dir.path(), url);
    testkit::run(p.sync.sincronizar(kNegocio));
    qInfo("%s: %d record(s) for one attempt", qPrintable(ruta), registros(remote, ruta) - antes);
    QCOMPARE(registros(remote, ruta) - antes, 1);
    QCOMPARE(p.estados(), QStringList()); // nothing pending, nothing "fallida"
    QCOMPARE(p.pendientesLocales(), 0);
    QVERIFY(remote.lostReplies > 0);
}

void TestSyncService::resentWriteIsOneRecord()
{
    BancoSyncService b;
    // The same write sent twice (a resend of the HTTP layer, a retry): one record, and the second
    // answer is the stored record.
    const Json cuerpo {{"id", "c-1"}, {"nombre", "Marta Gómez"}};
    const Json primera = testkit::run(b.client->post(QStringLiteral("/clientes"), cuerpo));
    const Json segunda = testkit::run(b.client->post(QStringLiteral("/clientes"), cuerpo));
    QCOMPARE(b.aterrizados(), QStringList {QStringLiteral("c-1")});
    QCOMPARE(b.remote.repeats, 1);
    QCOMPARE(json::dump(segunda), json::dump(primera));

    // The first reply lost once: whether the HTTP layer sends the request again by itself or the
    // program stores it offline and replays it, the service holds one customer.
    Negocio aromos(b, kNegocio);
    int perdidas = 0;
    b.remote.loseReply = [&perdidas](const FakeRequest &) { return perdidas++ == 0; };
    const ClienteModel cliente = testkit::run(aromos.clientes.crear(Json {{"nombre", "Rosa Díaz"}}));
    qInfo("requests that reached the service for one creation: %d",
          int(b.service.requestsTo("POST", "/gestion/api/clientes").size()) - 2);
    b.remote.loseReply = {};
    b.run();
    QCOMPARE(b.aterrizados(), (QStringList {QStringLiteral("c-1"), cliente.id}));
    QVERIFY(b.cola().isEmpty());
}

void TestSyncService::twoRunsOnOneStoreSendOnce()
{
    BancoSyncService b;
    for (int i = 0; i < 3; ++i)
        b.venta(QStringLiteral("v%1").arg(i));
    auto otraBase = std::make_shared<AppDatabase>(b.dir.path()); // another program on the same store
    SyncService otra(otraBase, std::make_shared<SyncApiService>(b.client), SecureStorageService(), b.client);
    b.service.setDelay(std::chrono::milliseconds(5)); // every answer waits for the clock

    // The runs overlap: the second starts while the first one's first send waits for its answer.
    auto primera = testkit::start(conResultado(b.sync.sincronizar(kNegocio)));
    QVERIFY(testkit::waitUntil([&] { return !b.service.requests().isEmpty(); }));
    auto segunda = testkit::start(conResultado(otra.sincronizar(kNegocio)));
    QVERIFY(testkit::waitUntil([&] { return !b.service.requestsTo("GET", "/gestion/api/sync/pull").isEmpty(); }));
    QVERIFY(!primera->done);
    // Then the answers go, each when its moment comes (the client's own time-outs stay far off).
    QVERIFY(testkit::waitUntil([&] {
        const qint64 siguiente = clock_->nextDelay();
        if (siguiente >= 0 && siguiente <= 5)
            clock_->advance(std::chrono::milliseconds(siguiente));
        return primera->done && segunda->done;
    }));
    b.service.setDelay(std::chrono::milliseconds(0));
    QVERIFY(!primera->error);
    QVERIFY(!segunda->error);

    QCOMPARE(b.remote.idsSent, (QList<QString> {QStringLiteral("v0"), QStringLiteral("v1"), QStringLiteral("v2")}));
    QVERIFY(b.cola().isEmpty());
    QCOMPARE(b.service.requestsTo("GET", "/gestion/api/sync/pull").size(), 2); // both pulled
    // Once the first run is over, the other sends.
    b.venta(QStringLiteral("v3"));
    testkit::run(otra.sincronizar(kNegocio));
    QCOMPARE(b.remote.idsSent.last(), QStringLiteral("v3"));
    testkit::run(otraBase->close());
}

// A sending lock left empty by a power cut names no owner: once it is a few seconds old it is taken
// as abandoned and the queue goes; a younger one may be a run writing its name, and is waited for.
void TestSyncService::lockWithoutOwnerIsAbandoned_data()
{
    QTest::addColumn<int>("edad"); // seconds since the lock was written
    QTest::addColumn<bool>("envia");
    QTest::newRow("recién escrito") << 0 << false;
    QTest::newRow("de hace un minuto") << 60 << true;
}

void TestSyncService::lockWithoutOwnerIsAbandoned()
{
    QFETCH(int, edad);
    QFETCH(bool, envia);
    BancoSyncService b;
    b.venta(QStringLiteral("v0"));
    QFile cerrojo(b.db->path() + QStringLiteral(".envio.lock"));
    QVERIFY(cerrojo.open(QIODevice::WriteOnly)); // empty
    QVERIFY(cerrojo.setFileTime(QDateTime::currentDateTime().addSecs(-edad), QFileDevice::FileModificationTime));
    cerrojo.close();
    b.run();
    QCOMPARE(b.remote.idsSent, envia ? QList<QString> {QStringLiteral("v0")} : QList<QString> {});
    QCOMPARE(b.cola().isEmpty(), envia);
    QCOMPARE(b.service.requestsTo("GET", "/gestion/api/sync/pull").size(), 1); // it pulls either way
    if (envia)
        QVERIFY(!QFile::exists(cerrojo.fileName())); // and lets the lock go when done
}

void TestSyncService::standInDataSyncs()
{
    BancoSyncService b;
    b.service.clearRoutes();
    QString error;
    QVERIFY2(loadRouteFiles(b.service, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error),
             qPrintable(error));
    b.client->setToken(QStringLiteral("demo-token-quelvara"));
    QCOMPARE(b.runFails(), QString());
    QCOMPARE(testkit::run(b.db->localArticulos().count()), 9);
    QCOMPARE(testkit::run(b.db->localClientes().count()), 5);
    QVERIFY(b.cursor());
}

// The child of killedAtRandomMomentsLosesNothing: one sync run against the given remote.
static int sincronizarHijo(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    testkit::FakePlatform plataforma;
    auto db = std::make_shared<AppDatabase>(QString::fromLocal8Bit(argv[2]));
    auto client = std::make_shared<ApiClient>(QString::fromLocal8Bit(argv[3]));
    SyncService sync(db, std::make_shared<SyncApiService>(client), SecureStorageService(), client);
    try {
        testkit::run(sync.sincronizar(kNegocio));
    } catch (const std::exception &) {
    }
    return 0;
}

// A NUL that the service's JSON carries ("\u0000") is not stored: it would cut the text short
// wherever it is shown, searched or printed.
void TestSyncService::pulledNamesDropNul()
{
    const Json articulo = Json::parse(R"({"id": "a1", "descripcion": "Agua\u0000 mineral", "precio_costo": 1,
                                          "precio_venta": 2, "marca": "Vi\u0000lla", "rubro": null})");
    const LocalArticulosCompanion c = companionArticuloFromServerJson(articulo);
    QCOMPARE(c.descripcion.value(), QStringLiteral("Agua mineral"));
    QCOMPARE(c.marca.value(), QStringLiteral("Villa"));
    QVERIFY(c.rubro.isNull());
}

QUELVARA_TEST_MAIN_CON_HIJO(TestSyncService, ::testkit::AppDePrueba::SinVentanas, "--sincronizar", 4, sincronizarHijo)

#include "tst_sync_service.moc"
