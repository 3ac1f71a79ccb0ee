// Every write of the shop whose reply is lost after the service did the work (the connection closes
// once the write is done, unanswered): the service holds one record of it, a cash operation lands on
// the register it was made on, and afterwards nothing waits in the queue and nothing was refused.

#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"
#include "core/offline/app_database.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_sync_remote.h"
#include "registro_pruebas.h"
#include "services/articulos_repository.h"
#include "services/caja_repository.h"
#include "services/clientes_repository.h"
#include "services/notas_credito_repository.h"
#include "services/presupuestos_repository.h"
#include "services/proveedores_repository.h"
#include "services/remitos_repository.h"
#include "services/sync_api_service.h"
#include "services/sync_service.h"
#include "services/ventas_repository.h"
#include "test_helpers.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// One name for the repositories that take a store and for sincronizar(), so a write and the sync
// that follows it work for the same business.
const QString kNegocioSinRespuesta = QStringLiteral("Almacén Demo");

// The program's writers of the shop on one store and one client.
struct TiendaSinRespuesta
{
    // The list names neither dir nor db: both come from their own initialisers, and run first
    // because they are declared first. The repositories built without db are the online-only ones,
    // except that cancelling a sale also has to fail without a reply although ventas has the
    // store.
    explicit TiendaSinRespuesta(const QString &url)
        : client(std::make_shared<ApiClient>(url)),
          sync(db, std::make_shared<SyncApiService>(client), SecureStorageService(), client),
          ventas(std::make_shared<VentasApiService>(client), db, kNegocioSinRespuesta),
          clientes(std::make_shared<ClientesApiService>(client), db, kNegocioSinRespuesta),
          caja(std::make_shared<CajaApiService>(client), db, kNegocioSinRespuesta),
          articulos(std::make_shared<ArticulosApiService>(client), db, kNegocioSinRespuesta),
          proveedores(std::make_shared<ProveedoresApiService>(client)),
          compras(std::make_shared<ComprasApiService>(client)),
          notas(std::make_shared<NotasCreditoApiService>(client)),
          remitos(std::make_shared<RemitosApiService>(client)),
          presupuestos(std::make_shared<PresupuestosApiService>(client))
    { }

    // Declared before db so that it exists when db asks for its path and is removed after the
    // members that use the database are gone. Each TiendaSinRespuesta gets a new folder, so no row
    // of the test sees what another one stored.
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    std::shared_ptr<ApiClient> client;
    SyncService sync;
    VentasRepository ventas;
    ClientesRepository clientes;
    CajaRepository caja;
    ArticulosRepository articulos;
    ProveedoresRepository proveedores;
    ComprasRepository compras;
    NotasCreditoRepository notas;
    RemitosRepository remitos;
    PresupuestosRepository presupuestos;
};

// The product of the purchase and of the sale. Its id is the "a1" that the stock, remito and
// presupuesto rows name by id alone.
ArticuloModel articuloSinRespuesta()
{
    ArticuloModel a;
    a.id = QStringLiteral("a1");
    a.descripcion = QStringLiteral("Yerba 1 kg");
    a.precioVenta = a.precioVigente = 450000;
    return a;
}

// One write of the shop: where it goes and how the program makes it.
struct EscrituraDeTienda
{
    const char *nombre;
    // Compared whole with the paths in remote.landed, which come without the base; the handlers
    // and loseReply put the base in front.
    QString ruta; // below the service's base
    // Lets a failure of the write out as an exception, which the test needs in order to tell an
    // online-only write from a kept one.
    std::function<void(TiendaSinRespuesta &)> hacer;
};

// The list is built on the first call and lives until the program ends, so the reference the test
// takes into it stays valid. The data function and the test both index it, so a position means the
// same entry in both.
const QList<EscrituraDeTienda> &escriturasDeTienda()
{
    static const QList<EscrituraDeTienda> todas {
            {"pago de cliente", ApiEndpoints::clientePagos(QStringLiteral("cl-1")),
             [](TiendaSinRespuesta &t) {
                 testkit::run(t.clientes.registrarPago(QStringLiteral("cl-1"), QStringLiteral("efectivo"), 5000, {}));
             }},
            {"pago a proveedor", ApiEndpoints::proveedorPagos(QStringLiteral("pr-1")),
             [](TiendaSinRespuesta &t) {
                 testkit::run(t.proveedores.registrarPago(QStringLiteral("pr-1"), QStringLiteral("efectivo"), 5000, {}));
             }},
            {"ajuste de stock", ApiEndpoints::articuloAjustarStock(QStringLiteral("a1")),
             [](TiendaSinRespuesta &t) { testkit::run(t.articulos.ajustarStock(QStringLiteral("a1"), 3, QStringLiteral("Recuento"))); }},
            {"nota de crédito", ApiEndpoints::ventaNotasCredito(QStringLiteral("v-1")),
             [](TiendaSinRespuesta &t) {
                 testkit::run(t.notas.crear(QStringLiteral("v-1"), {NotaCreditoItemDraft {QStringLiteral("vi-1"), 1}},
                                            QStringLiteral("Vencido")));
             }},
            {"remito", QStringLiteral("/remitos"),
             [](TiendaSinRespuesta &t) {
                 testkit::run(t.remitos.crear(std::nullopt, {RemitoLineaNueva {QStringLiteral("a1"), 2}}));
             }},
            {"anulación de remito", ApiEndpoints::remitoAnular(QStringLiteral("r-1")),
             [](TiendaSinRespuesta &t) { testkit::run(t.remitos.anular(QStringLiteral("r-1"), QStringLiteral("Error"))); }},
            {"remito a venta", ApiEndpoints::remitoConvertirVenta(QStringLiteral("r-1")),
             [](TiendaSinRespuesta &t) {
                 testkit::run(t.remitos.convertirAVenta(QStringLiteral("r-1"), QStringLiteral("efectivo")));
             }},
            {"compra", QStringLiteral("/compras"),
             [](TiendaSinRespuesta &t) {
                 testkit::run(t.compras.crear(QStringLiteral("pr-1"), QStringLiteral("efectivo"), false, QString(),
                                              {CompraItemDraft {articuloSinRespuesta(), 2, 300000}}));
             }},
            {"anulación de compra", ApiEndpoints::compraAnular(QStringLiteral("c-1")),
             [](TiendaSinRespuesta &t) { testkit::run(t.compras.anular(QStringLiteral("c-1"), QStringLiteral("Error"))); }},
            {"presupuesto", QStringLiteral("/presupuestos"),
             [](TiendaSinRespuesta &t) {
                 testkit::run(t.presupuestos.crear(std::nullopt, 15, {LineaPresupuesto {QStringLiteral("a1"), 2, {}}},
                                                   QString(), 0.0));
             }},
            {"venta", QStringLiteral("/ventas"),
             [](TiendaSinRespuesta &t) {
                 testkit::run(t.ventas.crear({.formaPago = QStringLiteral("efectivo"),
                                              .items = {CartItem {articuloSinRespuesta(), 2}}}));
             }},
            {"anulación de venta", ApiEndpoints::ventaAnular(QStringLiteral("v-1")),
             [](TiendaSinRespuesta &t) { testkit::run(t.ventas.anular(QStringLiteral("v-1"), QStringLiteral("Error"))); }},
            {"apertura de caja", QStringLiteral("/caja/abrir"),
             [](TiendaSinRespuesta &t) { testkit::run(t.caja.abrir(500000)); }},
            {"movimiento de caja", QStringLiteral("/caja/movimiento"),
             [](TiendaSinRespuesta &t) {
                 // This row and the closing one need an open register, which the test opens first
                 // with 500000. Rows share no store, so these 700 are not in the register that the
                 // closing row closes with 500700.
                 testkit::run(t.caja.registrarMovimiento(700, QStringLiteral("Cambio"), QStringLiteral("ingreso")));
             }},
            {"cierre de caja", QStringLiteral("/caja/cerrar"), [](TiendaSinRespuesta &t) { testkit::run(t.caja.cerrar(500700)); }},
    };
    return todas;
}

} // namespace

class TestEscriturasSinRespuesta : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void cadaEscrituraEsUnRegistro_data();
    void cadaEscrituraEsUnRegistro();

private:
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeClock::Installed> installed_;
    std::unique_ptr<testkit::FakePlatform> platform_;
};

void TestEscriturasSinRespuesta::init()
{
    // The clock comes first because Installed holds on to it, and the device id is in the keychain
    // before a test builds its SecureStorageService.
    clock_ = std::make_unique<FakeClock>();
    installed_ = std::make_unique<FakeClock::Installed>(*clock_);
    platform_ = std::make_unique<testkit::FakePlatform>();
    platform_->setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1"));
}

void TestEscriturasSinRespuesta::cleanup()
{
    // Reverse order of init(): Installed refers to *clock_, so it has to go before the clock does.
    platform_.reset();
    installed_.reset();
    clock_.reset();
}

void TestEscriturasSinRespuesta::cadaEscrituraEsUnRegistro_data()
{
    QTest::addColumn<int>("escritura");
    for (int i = 0; i < escriturasDeTienda().size(); ++i)
        QTest::newRow(escriturasDeTienda().at(i).nombre) << i;
}

// Makes one write while its reply is being lost, lets replies through again, syncs, and then
// counts what the service holds. A second record means the write was repeated as new; none means
// it never arrived.
void TestEscriturasSinRespuesta::cadaEscrituraEsUnRegistro()
{
    QFETCH(int, escritura);
    const EscrituraDeTienda &e = escriturasDeTienda().at(escritura);
    const QString base = QStringLiteral("/gestion/api");
    FakeService service;
    // The sales and the register as the service keeps them; every other write recorded by its route.
    FakeSyncRemote remote(service, base);
    // Tells the writes that must survive a lost reply from those that must report it. "/ventas" is
    // compared whole, so creating a sale counts and cancelling one does not; the prefix "/caja/"
    // takes in opening, movement and closing.
    const bool delRemoto = e.ruta == QLatin1StringView("/ventas") || e.ruta.startsWith(QLatin1StringView("/caja/"));
    int registros = 0;
    // Both lambdas below hold it by reference, so clearing it once restores the replies on either
    // path.
    bool perder = true;
    if (!delRemoto) {
        // Added just for the routes that FakeSyncRemote is not asked to keep. The count goes up
        // before the reply is dropped, since the work is done even though nobody hears of it.
        service.on("POST", base + e.ruta).handle([&](const FakeRequest &) {
            ++registros;
            return perder ? replyLost() : FakeResponse::json(200, Json {{"id", "x"}});
        });
    }
    // Matches this write's path alone, so the preparatory opening of the register still gets its
    // answer while perder is true.
    remote.loseReply = [&](const FakeRequest &r) { return perder && r.path == (base + e.ruta).toUtf8(); };
    TiendaSinRespuesta t(service.url(base));
    QString caja;
    // The id is kept so that the movement or closing can be checked against this very register. In
    // the other rows it stays empty and that check is skipped.
    if (e.ruta == QLatin1StringView("/caja/movimiento") || e.ruta == QLatin1StringView("/caja/cerrar"))
        caja = testkit::run(t.caja.abrir(500000)).id;

    // The write: an online-only one is told that no reply came; one that also works offline is kept.
    try {
        e.hacer(t);
        // Reached when nothing was thrown, which is right just for a write that can wait in the
        // local store.
        QVERIFY2(delRemoto, "a write whose reply was lost was taken as done");
    } catch (const RequestError &error) {
        // The error must say that no reply came; one that carries a reply would mean the service
        // refused the write.
        QVERIFY2(!error.hasReply(), qPrintable(error.message()));
        QVERIFY(!delRemoto);
    }
    // Has to come before the sync, or a write sent again would lose its reply a second time and
    // stay pending.
    perder = false;
    // Runs for both kinds of write. A kept one is settled here, and an online-only one must not go
    // out again, which would take registros to 2.
    testkit::run(t.sync.sincronizar(kNegocioSinRespuesta));

    int enElRemoto = 0;
    // In the movement and closing rows the remote also holds the opening, so entries with another
    // path are passed over.
    for (const FakeSyncRemote::Landed &l : remote.landed) {
        if (l.path != e.ruta)
            continue;
        ++enElRemoto;
        if (!caja.isEmpty())
            QCOMPARE(l.caja, caja);
    }
    QCOMPARE(delRemoto ? enElRemoto : registros, 1);
    // Guards against a row that passes without a reply ever having been lost.
    QVERIFY(remote.lostReplies > 0 || registros > 0);
    QCOMPARE(testkit::run(t.db->operacionesPendientes().count()), 0); // nothing waits, nothing refused
    // A count is never negative, so a sum of 0 means that no sale, register or movement is still
    // marked as pending.
    QCOMPARE(testkit::run(t.db->localVentas().count(LocalVentas::pendienteSync.eq(true)))
                     + testkit::run(t.db->localCajas().count(LocalCajas::pendienteSync.eq(true)))
                     + testkit::run(t.db->localCajaMovimientos().count(LocalCajaMovimientos::pendienteSync.eq(true))),
             0);
}

QUELVARA_TEST_GUILESS_MAIN(TestEscriturasSinRespuesta)
#include "tst_escrituras_sin_respuesta.moc"
