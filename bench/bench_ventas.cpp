// Registering a sale, each beside a bare baseline in the same run:
//  - without a connection: VentasRepository::crear with five lines (the refused request, the sale's
//    row, its lines and its queued operation in one transaction on the database worker) against a
//    bare refused POST followed by the same rows through prepared sqlite3 statements in one
//    transaction on a file with the same settings (WAL, synchronous=FULL); the statements alone
//    (without the request the program must send first) are printed as a part, with no target;
//  - online: VentasRepository::crear against a bare POST of the same body (built and serialised for
//    each sale) on a QNetworkAccessManager, its reply parsed and read into the sale as the program
//    reads it, both to the fake service on loopback.
// Prints the medians, their ranges and the ratios at the end. Build it optimised for figures that
// mean something.
//
//   bench_ventas

#include "core/json/json_reader.h"
#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "core/offline/operation_queue.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "services/ventas_repository.h"
#include "test_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include <sqlite3.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>

namespace {

const Json kVenta = Json::parse(R"({"id":"v-1","numero":41,"total":3697,"subtotal":3697,"descuento":0,
    "forma_pago":"efectivo","tipo_comprobante":"X","estado":"completada","created_at":"2026-12-16T14:32:10-03:00",
    "vendedor":{"name":"Lucía"},"cliente":null,"point_cobro":null,"comprobante_arca":null,
    "items":[{"id":"i1","articulo":{"descripcion":"Yerba","alicuota_iva":21},"cantidad":2,"precio_unitario":1250,
    "subtotal":2500}]})");

testkit::FakePlatform &plataforma()
{
    static testkit::FakePlatform *p = [] {
        auto *created = new testkit::FakePlatform;
        created->setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1"));
        return created;
    }();
    return *p;
}

FakeService &servicio()
{
    static FakeService *s = [] {
        auto *created = new FakeService;
        created->on("POST", QStringLiteral("/gestion/api/ventas")).respond(201, kVenta);
        return created;
    }();
    return *s;
}

FakeService &sinConexion()
{
    static FakeService *s = [] {
        auto *created = new FakeService;
        created->setMode(FakeService::Mode::Refuse);
        return created;
    }();
    return *s;
}

NuevaVenta cincoLineas()
{
    NuevaVenta v;
    v.formaPago = QStringLiteral("efectivo");
    for (int i = 0; i < 5; ++i) {
        ArticuloModel a;
        a.id = QStringLiteral("art-%1").arg(i);
        a.descripcion = QStringLiteral("Artículo %1").arg(i);
        a.precioVenta = a.precioVigente = 1000 + i * 250;
        v.items.append(CartItem {a, i + 1});
    }
    return v;
}

QString nuevoId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

// Sales made before the first timed one, on each side: the file, its WAL and SQLite's caches are
// warm, as in a shop that has been selling for a while.
constexpr int kCalentamiento = 20;

// The program's side, kept for the whole run: every repetition sells on the same warm store.
struct LadoRepositorio
{
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db;
    std::unique_ptr<VentasRepository> repo;
};

std::unique_ptr<LadoRepositorio> &ladoRepositorio()
{
    static std::unique_ptr<LadoRepositorio> lado;
    return lado;
}

void venderPorRepositorio(const VentasRepository &repo, const NuevaVenta &base)
{
    NuevaVenta venta = base;
    venta.id = nuevoId();
    benchmark::DoNotOptimize(testkit::run(repo.crear(std::move(venta))));
}

LadoRepositorio &repositorioCalentado()
{
    plataforma();
    auto &lado = ladoRepositorio();
    if (!lado) {
        lado = std::make_unique<LadoRepositorio>();
        lado->db = std::make_shared<AppDatabase>(lado->dir.path());
        lado->repo = std::make_unique<VentasRepository>(
                std::make_shared<VentasApiService>(
                        std::make_shared<ApiClient>(sinConexion().url(QStringLiteral("/gestion/api")))),
                lado->db, QStringLiteral("Almacén Demo"));
        for (int i = 0; i < kCalentamiento; ++i)
            venderPorRepositorio(*lado->repo, cincoLineas());
    }
    return *lado;
}

void BM_VentaOfflineRepositorio(benchmark::State &state)
{
    LadoRepositorio &lado = repositorioCalentado();
    const NuevaVenta base = cincoLineas();
    for (auto _ : state)
        venderPorRepositorio(*lado.repo, base);
}

// The parts of the program's offline sale, each by itself (figures without a target: they show
// where its time goes). The request the service refuses, as the sale first sends it:
void BM_ParteRequestRechazado(benchmark::State &state)
{
    VentasApiService api(std::make_shared<ApiClient>(sinConexion().url(QStringLiteral("/gestion/api"))));
    NuevaVenta v = cincoLineas();
    v.id = nuevoId();
    const Json body = VentasRepository::cuerpo(v, QStringLiteral("dev-1"));
    for (auto _ : state) {
        try {
            testkit::run(api.crear(body));
        } catch (const RequestError &) {
        }
    }
}

// Bare POSTs of the sale's body on a QNetworkAccessManager, the body built and serialised for each
// sale as the program must, each reply awaited in a local event loop; a reply that came (online) is
// parsed and read into the sale, as the program reads it.
struct PostDesnudo
{
    explicit PostDesnudo(const QString &url) : request(QUrl(url))
    {
        request.setRawHeader("Accept", "application/json");
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        venta.id = nuevoId();
    }

    void enviar()
    {
        QNetworkReply *reply = manager.post(request, json::dump(VentasRepository::cuerpo(venta, QStringLiteral("dev-1"))));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        reply->deleteLater();
        const QByteArray cuerpo = reply->readAll();
        if (reply->error() == QNetworkReply::NoError)
            benchmark::DoNotOptimize(VentaModel::fromJson(json::parse(cuerpo)));
    }

    QNetworkAccessManager manager;
    QNetworkRequest request;
    NuevaVenta venta = cincoLineas();
};

// The same request refused on a bare QNetworkAccessManager: what Qt itself takes to find out there
// is no connection, the floor of the part above.
void BM_ParteRequestRechazadoDesnudo(benchmark::State &state)
{
    PostDesnudo post(sinConexion().url(QStringLiteral("/gestion/api/ventas")));
    for (auto _ : state)
        post.enviar();
}

// The device's id read from the keychain (a repository reads it once, at its first sale):
void BM_ParteIdDelEquipo(benchmark::State &state)
{
    plataforma();
    const SecureStorageService storage;
    for (auto _ : state)
        benchmark::DoNotOptimize(testkit::run(storage.getOrCreateDeviceId()));
}

// The local write alone: the sale, its lines and its queued operation in one transaction on the
// database worker, awaited back.
void BM_ParteEscrituraLocal(benchmark::State &state)
{
    LadoRepositorio &lado = repositorioCalentado();
    const NuevaVenta base = cincoLineas();
    for (auto _ : state) {
        NuevaVenta v = base;
        v.id = nuevoId();
        const Json body = VentasRepository::cuerpo(v, QStringLiteral("dev-1"));
        benchmark::DoNotOptimize(testkit::run(lado.repo->crearOffline(v, QStringLiteral("dev-1"), body)));
    }
}

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("sqlite: %s", sqlite3_errmsg(db));
}

// The bare side, kept for the whole run like the program's: the file made by AppDatabase (the same
// tables and file settings), then written through prepared sqlite3 statements.
struct LadoDesnudo
{
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    sqlite3_stmt *dueno = nullptr;
    sqlite3_stmt *venta = nullptr;
    sqlite3_stmt *linea = nullptr;
    sqlite3_stmt *operacion = nullptr;

    LadoDesnudo()
    {
        {
            AppDatabase schema(dir.path());
            testkit::run(schema.localVentas().count());
        }
        check(sqlite3_open(QDir(dir.path()).filePath(QStringLiteral("app_quelvara.sqlite")).toUtf8().constData(),
                           &db),
              db);
        check(sqlite3_exec(db,
                           "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-32768; "
                           "PRAGMA recursive_triggers=ON; "
                           "INSERT INTO sync_meta (clave, valor) VALUES ('negocio', 'Almacén Demo');",
                           nullptr, nullptr, nullptr),
              db);
        // The store's owner, read in the sale's transaction as every offline write must first.
        check(sqlite3_prepare_v2(db, "SELECT valor FROM sync_meta WHERE clave = 'negocio'", -1, &dueno, nullptr),
              db);
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO local_ventas (id, numero, cliente_id, forma_pago, tipo_comprobante, "
                                 "subtotal, descuento, total, device_id, ocurrida_en, pendiente_sync) "
                                 "VALUES (?, NULL, NULL, 'efectivo', 'X', ?, 0, ?, 'dev-1', ?, 1)",
                                 -1, &venta, nullptr),
              db);
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO local_venta_items (id, venta_id, articulo_id, cantidad, "
                                 "precio_unitario, subtotal) VALUES (?, ?, ?, ?, ?, ?)",
                                 -1, &linea, nullptr),
              db);
        check(sqlite3_prepare_v2(db,
                                 "INSERT INTO operaciones_pendientes (tipo_operacion, entidad_local_id, payload, "
                                 "ocurrida_en) VALUES ('crear_venta', ?, ?, ?)",
                                 -1, &operacion, nullptr),
              db);
    }
    ~LadoDesnudo()
    {
        for (sqlite3_stmt *s : {dueno, venta, linea, operacion})
            sqlite3_finalize(s);
        sqlite3_close(db);
    }

    void vender(const NuevaVenta &base)
    {
        const QByteArray id = nuevoId().toUtf8();
        const qint64 ahora = QDateTime::currentSecsSinceEpoch();
        NuevaVenta v = base;
        v.id = QString::fromUtf8(id);
        const QByteArray payload = json::dump(
                payloadOperacion(QStringLiteral("crear_venta"), *v.id,
                                 VentasRepository::cuerpo(v, QStringLiteral("dev-1")), QDateTime::currentDateTime()));
        qint64 subtotal = 0;
        for (const CartItem &i : base.items)
            subtotal += i.subtotalCentavos();
        check(sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), db);
        if (sqlite3_step(dueno) != SQLITE_ROW)
            qFatal("the bare store has no owner");
        benchmark::DoNotOptimize(sqlite3_column_text(dueno, 0));
        sqlite3_reset(dueno);
        sqlite3_bind_text(venta, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(venta, 2, subtotal);
        sqlite3_bind_int64(venta, 3, subtotal);
        sqlite3_bind_int64(venta, 4, ahora);
        check(sqlite3_step(venta), db);
        sqlite3_reset(venta);
        for (const CartItem &i : base.items) {
            const QByteArray lineaId = nuevoId().toUtf8();
            const QByteArray articulo = i.articulo.id.toUtf8();
            sqlite3_bind_text(linea, 1, lineaId.constData(), int(lineaId.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(linea, 2, id.constData(), int(id.size()), SQLITE_TRANSIENT);
            sqlite3_bind_text(linea, 3, articulo.constData(), int(articulo.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(linea, 4, i.cantidad);
            sqlite3_bind_int64(linea, 5, i.articulo.precioVigente);
            sqlite3_bind_int64(linea, 6, i.subtotalCentavos());
            check(sqlite3_step(linea), db);
            sqlite3_reset(linea);
        }
        sqlite3_bind_text(operacion, 1, id.constData(), int(id.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(operacion, 2, payload.constData(), int(payload.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int64(operacion, 3, ahora);
        check(sqlite3_step(operacion), db);
        sqlite3_reset(operacion);
        check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
    }
};

std::unique_ptr<LadoDesnudo> &ladoDesnudo()
{
    static std::unique_ptr<LadoDesnudo> lado;
    return lado;
}

LadoDesnudo &desnudoCalentado(const NuevaVenta &base)
{
    auto &lado = ladoDesnudo();
    if (!lado) {
        lado = std::make_unique<LadoDesnudo>();
        for (int i = 0; i < kCalentamiento; ++i)
            lado->vender(base);
    }
    return *lado;
}

void BM_VentaOfflineSqlite(benchmark::State &state)
{
    const NuevaVenta base = cincoLineas();
    LadoDesnudo &lado = desnudoCalentado(base);
    for (auto _ : state)
        lado.vender(base);
}

// The bare refused POST, then the bare statements: the same work as an offline sale, which must try
// the request first; the two cost more one after the other than apart.
void BM_ParteRequestYEscrituraDesnudos(benchmark::State &state)
{
    const NuevaVenta base = cincoLineas();
    LadoDesnudo &lado = desnudoCalentado(base);
    PostDesnudo post(sinConexion().url(QStringLiteral("/gestion/api/ventas")));
    for (auto _ : state) {
        post.enviar();
        lado.vender(base);
    }
}

void BM_VentaEnLineaRepositorio(benchmark::State &state)
{
    plataforma();
    QTemporaryDir dir;
    const VentasRepository repo(std::make_shared<VentasApiService>(
                                        std::make_shared<ApiClient>(servicio().url(QStringLiteral("/gestion/api")))),
                                std::make_shared<AppDatabase>(dir.path()), QStringLiteral("Almacén Demo"));
    NuevaVenta venta = cincoLineas();
    venta.id = nuevoId();
    for (auto _ : state)
        benchmark::DoNotOptimize(testkit::run(repo.crear(venta)));
    servicio().clearLog();
}

void BM_VentaEnLineaPostDesnudo(benchmark::State &state)
{
    PostDesnudo post(servicio().url(QStringLiteral("/gestion/api/ventas")));
    for (auto _ : state)
        post.enviar();
    servicio().clearLog();
}

// Interleaved repetitions (Intercaladas); the ratio is taken from the medians, which shrug off the odd slow run.
// Each offline sale ends in a synced commit, whose time follows the disk's load from moment to moment:
// many short repetitions on warm stores interleave the two sides finely, so both meet the same load.
BENCHMARK(BM_VentaOfflineSqlite)->UseRealTime()->MinTime(0.1)->Repetitions(31)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VentaOfflineRepositorio)->UseRealTime()->MinTime(0.1)->Repetitions(31)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParteRequestYEscrituraDesnudos)->UseRealTime()->MinTime(0.1)->Repetitions(31)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParteRequestRechazado)->UseRealTime()->MinTime(0.1)->Repetitions(11)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParteRequestRechazadoDesnudo)->UseRealTime()->MinTime(0.1)->Repetitions(11)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParteIdDelEquipo)->UseRealTime()->MinTime(0.1)->Repetitions(11)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParteEscrituraLocal)->UseRealTime()->MinTime(0.1)->Repetitions(11)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VentaEnLineaPostDesnudo)->UseRealTime()->MinTime(0.5)->Repetitions(7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_VentaEnLineaRepositorio)->UseRealTime()->MinTime(0.5)->Repetitions(7)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("quelvara.*.debug=false"));
    RatioReporter reporter;
    if (!correrIntercaladas(argc, argv, reporter))
        return 1;
    std::printf("\n");
    // The program must try the request before it writes locally, so the baseline doing the same work is
    // the bare refused POST followed by the bare statements; the statements alone are printed too.
    reporter.printRatio("Offline sale, five lines, against the bare refused POST then the bare statements",
                        "BM_VentaOfflineRepositorio", "BM_ParteRequestYEscrituraDesnudos", 1.5, "us");
    reporter.printRatio("Online sale, against a bare POST whose reply is read into the sale",
                        "BM_VentaEnLineaRepositorio", "BM_VentaEnLineaPostDesnudo", 1.25, "us");
    for (const auto &[que, nombre] : {std::pair {"the bare statements alone (no request)", "BM_VentaOfflineSqlite"},
                                      std::pair {"the refused request", "BM_ParteRequestRechazado"},
                                      std::pair {"the same request refused on a bare QNetworkAccessManager",
                                                 "BM_ParteRequestRechazadoDesnudo"},
                                      std::pair {"the device id from the keychain (once per repository)",
                                                 "BM_ParteIdDelEquipo"},
                                      std::pair {"the local write alone", "BM_ParteEscrituraLocal"}}) {
        if (reporter.median(nombre))
            std::printf("  · offline sale, part: %s: %s (no target)\n", que, reporter.describe(nombre, "us").c_str());
    }
    std::fflush(stdout);
    // The stores close while the application object still runs their database's worker.
    ladoRepositorio().reset();
    ladoDesnudo().reset();
    benchmark::Shutdown();
    return 0;
}
