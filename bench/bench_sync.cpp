// The sync under load, each beside a bare floor:
//  - the replay of 1,000 queued sales against the fake service, beside 1,000 bare sequential POSTs
//    of the same bodies through QNetworkAccessManager; each queued sale names its local record
//    (pending), whose mark both sides clear once the service accepted it;
//  - a pull of 100,000 articles (request, decoding, mapping, one batch), beside the same reply
//    fetched, decoded and written by a bare prepared statement in one transaction. While the pull
//    runs, a 1 ms timer on the UI thread measures the longest stall of that thread ("stall_ms").
// Each runs a few repetitions, interleaved at random; the ratios are taken from the medians, the stall
// is the worst of all. Each repetition of a replay first runs one replay untimed (the connection to
// the service opened, the statements prepared, the store's pages read), so that only replays of a
// warm program are timed. Read the figures of a Release build.
//
//   bench_sync [--benchmark_filter=Pull]
//
// The peak memory of one large pull, in a process of its own (the peak is the process's):
//
//   bench_sync --pico-memoria 1000000

#include "core/json/json_reader.h"
#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "core/offline/busqueda_articulos.h"
#include "core/offline/operation_queue.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "ratio_reporter.h"
#include "services/secure_storage_service.h"
#include "services/sync_api_service.h"
#include "services/sync_service.h"
#include "test_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <sys/resource.h>

#include <memory>
#include <thread>

namespace {

constexpr int kOperaciones = 1000;
constexpr int kArticulos = 100000;

Json cuerpoVenta(int i)
{
    return Json {{"cliente_id", nullptr},
                 {"forma_pago", "efectivo"},
                 {"tipo_comprobante", "ticket"},
                 {"items", Json::array({Json {{"articulo_id", "art-1"}, {"cantidad", 2}, {"precio_unitario", 500}}})},
                 {"total", 1000 + i},
                 {"device_id", "dev-1"}};
}

// The sales made offline: each local record, marked pending, and its queued operation in one
// transaction, as the program writes them.
void encolar(AppDatabase &db)
{
    const QDateTime ahora = QDateTime::currentDateTime();
    auto escribir = db.transaction([ahora](Tx &tx) {
        for (int i = 0; i < kOperaciones; ++i) {
            const QString id = QStringLiteral("v-%1").arg(i);
            auto venta = LocalVentasCompanion::insert(id, QStringLiteral("efectivo"), QStringLiteral("ticket"), 1000 + i,
                                                      0, 1000 + i, ahora);
            venta.pendienteSync = true;
            tx.insertOrReplace(venta);
            encolarOperacion(tx, QStringLiteral("crear_venta"), id, cuerpoVenta(i), ahora);
        }
    });
    testkit::run(std::move(escribir));
}

// How many local sales are still marked pending: none once a replay went through.
qint64 ventasPendientes(AppDatabase &db)
{
    return testkit::run(db.read([](Tx &tx) { return tx.count<LocalVentas>(LocalVentas::pendienteSync.eq(true)); }));
}

void BM_ReplayThroughSyncService(benchmark::State &state)
{
    testkit::FakePlatform plataforma;
    FakeService service;
    service.on("POST", QStringLiteral("/gestion/api/ventas")).respond(201, Json {{"ok", true}});
    QTemporaryDir dir;
    auto db = std::make_shared<AppDatabase>(dir.path());
    auto client = std::make_shared<ApiClient>(service.url(QStringLiteral("/gestion/api")));
    SyncService sync(db, std::make_shared<SyncApiService>(client), SecureStorageService(), client);
    encolar(*db);
    testkit::run(sync.reproducirOperacionesPendientes(), std::chrono::minutes(5)); // warm-up
    for (auto _ : state) {
        state.PauseTiming();
        encolar(*db);
        state.ResumeTiming();
        testkit::run(sync.reproducirOperacionesPendientes(), std::chrono::minutes(5));
    }
    if (testkit::run(db->operacionesPendientes().count()) != 0)
        state.SkipWithError("the queue was not emptied");
    if (ventasPendientes(*db) != 0)
        state.SkipWithError("a replayed sale is still marked pending");
    state.SetItemsProcessed(state.iterations() * kOperaciones);
}

void check(int rc, sqlite3 *db);

// The bare baseline of the replay: the same queue written the same way (outside the timer), then,
// timed, what the replay does with the least code: the pending rows read in order from a bare
// connection to the same file, each payload parsed and serialised again, POSTed and its answer
// awaited, and the accepted rows deleted and their sales' pending marks cleared 50 at a time (in one
// transaction, as the program notes them).
void BM_ReplayBarePosts(benchmark::State &state)
{
    FakeService service;
    service.on("POST", QStringLiteral("/gestion/api/ventas")).respond(201, Json {{"ok", true}});
    QNetworkAccessManager manager;
    QTemporaryDir dir;
    auto db = std::make_shared<AppDatabase>(dir.path());
    testkit::run(db->operacionesPendientes().count()); // the file and its schema
    sqlite3 *bare = nullptr;
    check(sqlite3_open(db->path().toUtf8().constData(), &bare), bare);
    check(sqlite3_exec(bare, "PRAGMA synchronous=FULL; PRAGMA cache_size=-32768;", nullptr, nullptr, nullptr), bare);
    sqlite3_stmt *leer = nullptr;
    check(sqlite3_prepare_v2(bare,
                             "SELECT id, payload, entidad_local_id FROM operaciones_pendientes "
                             "WHERE estado = 'pendiente' ORDER BY id",
                             -1, &leer, nullptr),
          bare);
    const QUrl url(service.url(QStringLiteral("/gestion/api/ventas")));
    const auto reproducir = [&] {
        struct Fila
        {
            qint64 id;
            QByteArray payload;
            QByteArray entidad;
        };
        const auto texto = [](sqlite3_stmt *s, int columna) {
            return QByteArray(reinterpret_cast<const char *>(sqlite3_column_text(s, columna)),
                              sqlite3_column_bytes(s, columna));
        };
        QList<Fila> filas;
        while (sqlite3_step(leer) == SQLITE_ROW)
            filas.append({sqlite3_column_int64(leer, 0), texto(leer, 1), texto(leer, 2)});
        check(sqlite3_reset(leer), bare);
        QByteArrayList aceptadas;
        QByteArrayList entidades;
        const auto borrar = [&] {
            if (aceptadas.isEmpty())
                return;
            // The sales' ids are the program's own (made by it, never typed), quoted as SQL text.
            const QByteArray sql = "BEGIN IMMEDIATE; DELETE FROM operaciones_pendientes WHERE id IN ("
                    + aceptadas.join(',') + "); UPDATE local_ventas SET pendiente_sync = 0 WHERE id IN ('"
                    + entidades.join("','") + "'); COMMIT;";
            check(sqlite3_exec(bare, sql.constData(), nullptr, nullptr, nullptr), bare);
            aceptadas.clear();
            entidades.clear();
        };
        for (const auto &[id, payload, entidad] : filas) {
            const QByteArray cuerpo = json::dump(Json::parse(payload.constData(), payload.constData() + payload.size()));
            QNetworkRequest request(url);
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
            request.setRawHeader("Accept", "application/json");
            QNetworkReply *reply = manager.post(request, cuerpo);
            QEventLoop loop;
            QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
            loop.exec();
            benchmark::DoNotOptimize(Json::parse(reply->readAll().toStdString()));
            reply->deleteLater();
            aceptadas.append(QByteArray::number(id));
            entidades.append(entidad);
            if (aceptadas.size() >= 50)
                borrar();
        }
        borrar();
    };
    encolar(*db);
    reproducir(); // warm-up
    for (auto _ : state) {
        state.PauseTiming();
        encolar(*db);
        state.ResumeTiming();
        reproducir();
    }
    sqlite3_finalize(leer);
    sqlite3_close(bare);
    if (testkit::run(db->operacionesPendientes().count()) != 0)
        state.SkipWithError("the queue was not emptied");
    if (ventasPendientes(*db) != 0)
        state.SkipWithError("a replayed sale is still marked pending");
    state.SetItemsProcessed(state.iterations() * kOperaciones);
}

// A fake service answering from a thread of its own, so that what it does to serve 17 MB is not
// counted as a stall of the application's thread.
class ServicioAparte
{
public:
    ServicioAparte(const QByteArray &method, const QString &path, FakeResponse respuesta)
    {
        thread_.start();
        QMetaObject::invokeMethod(
                &holder_,
                [&]() {
                    service_ = new FakeService;
                    service_->on(method, path).respond(std::move(respuesta));
                    url_ = service_->url(QStringLiteral("/gestion/api"));
                },
                Qt::BlockingQueuedConnection);
    }
    ~ServicioAparte()
    {
        QMetaObject::invokeMethod(&holder_, [this]() { delete service_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    QString url() const { return url_; }

private:
    struct Holder : QObject
    {
    };
    QThread thread_;
    Holder holder_;
    FakeService *service_ = nullptr;
    QString url_;
    bool moved_ = [this] {
        holder_.moveToThread(&thread_);
        return true;
    }();
};

// Written out directly, without a JSON tree: the peak of a large pull is then the pull's own.
QByteArray respuestaPullDe(int cantidad)
{
    QByteArray out = R"({"changes":{"articulos":[)";
    out.reserve(qsizetype(cantidad) * 240);
    for (int i = 0; i < cantidad; ++i) {
        if (i > 0)
            out += ',';
        const QByteArray n = QByteArray::number(i);
        out += R"({"id":"art-)" + n + R"(","codigo_barras":"779)" + QByteArray::number(1000000000 + i)
                + R"(","codigo_interno":null,"descripcion":"Artículo de prueba )" + n + R"(","marca":"Marca )"
                + QByteArray::number(i % 97) + R"(","rubro":"Rubro )" + QByteArray::number(i % 13)
                + R"(","precio_costo":)" + QByteArray::number(1000 + i) + R"(,"precio_venta":)"
                + QByteArray::number(1500 + i) + R"(,"precio_promocional":null,"activo":true,"version":1})";
    }
    out += R"(]},"server_time":"2026-12-16T12:00:00Z"})";
    return out;
}

const QByteArray &respuestaPull()
{
    static const QByteArray bytes = respuestaPullDe(kArticulos);
    return bytes;
}

// The process's peak resident size so far, in MB.
double picoMb()
{
    rusage uso {};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_maxrss) / 1024.0;
}

// One pull of `cantidad` articles through the sync service; prints the reply's size and the peak
// memory before and after it.
int medirPicoDeMemoria(int cantidad)
{
    testkit::FakePlatform plataforma;
    QByteArray cuerpo = respuestaPullDe(cantidad);
    const double tamanoMb = double(cuerpo.size()) / (1024.0 * 1024.0);
    ServicioAparte service("GET", QStringLiteral("/gestion/api/sync/pull"),
                           FakeResponse::bytes(200, std::move(cuerpo), "application/json"));
    QTemporaryDir dir;
    auto db = std::make_shared<AppDatabase>(dir.path());
    testkit::run(db->localArticulos().count());
    auto client = std::make_shared<ApiClient>(service.url());
    SyncService sync(db, std::make_shared<SyncApiService>(client), SecureStorageService(), client);
    const double antes = picoMb();
    QElapsedTimer reloj;
    reloj.start();
    testkit::run(sync.pull(), std::chrono::minutes(10));
    const qint64 ms = reloj.elapsed();
    const double despues = picoMb();
    const qint64 filas = testkit::run(db->localArticulos().count());
    std::printf("Pull of %d articles: reply %.1f MB, %lld ms, %lld rows written\n", cantidad, tamanoMb,
                static_cast<long long>(ms), static_cast<long long>(filas));
    std::printf("Peak resident memory: %.0f MB before the pull (the reply built and served), %.0f MB after; "
                "the pull added %.0f MB at most\n",
                antes, despues, despues - antes);
    return filas == cantidad ? 0 : 1;
}

// The longest gap between ticks of a 1 ms timer on this thread while it lives.
class MedidorDeBloqueo
{
public:
    MedidorDeBloqueo()
    {
        reloj_.start();
        QObject::connect(&timer_, &QTimer::timeout, [this]() {
            const qint64 ahora = reloj_.elapsed();
            maximo_ = std::max(maximo_, ahora - ultimo_);
            ultimo_ = ahora;
        });
        timer_.start(1);
    }
    qint64 maximo() const { return maximo_; }

private:
    QTimer timer_;
    QElapsedTimer reloj_;
    qint64 ultimo_ = 0;
    qint64 maximo_ = 0;
};

void BM_PullThroughSyncService(benchmark::State &state)
{
    testkit::FakePlatform plataforma;
    ServicioAparte service("GET", QStringLiteral("/gestion/api/sync/pull"),
                           FakeResponse::bytes(200, respuestaPull(), "application/json"));
    QTemporaryDir dir;
    auto db = std::make_shared<AppDatabase>(dir.path());
    testkit::run(db->localArticulos().count()); // opened before timing
    auto client = std::make_shared<ApiClient>(service.url());
    SyncService sync(db, std::make_shared<SyncApiService>(client), SecureStorageService(), client);
    qint64 bloqueo = 0;
    for (auto _ : state) {
        MedidorDeBloqueo medidor;
        testkit::run(sync.pull(), std::chrono::minutes(5));
        bloqueo = std::max(bloqueo, medidor.maximo());
    }
    if (testkit::run(db->localArticulos().count()) != kArticulos)
        state.SkipWithError("not every article was written");
    state.counters["stall_ms"] = double(bloqueo);
    state.SetItemsProcessed(state.iterations() * kArticulos);
}

// The pull's request alone, through the shared client: what of the stall is the transfer's.
void BM_PullRequestOnly(benchmark::State &state)
{
    ServicioAparte service("GET", QStringLiteral("/gestion/api/sync/pull"),
                           FakeResponse::bytes(200, respuestaPull(), "application/json"));
    auto client = std::make_shared<ApiClient>(service.url());
    SyncApiService api(client);
    qint64 bloqueo = 0;
    for (auto _ : state) {
        MedidorDeBloqueo medidor;
        const Json respuesta = testkit::run(api.pull(std::nullopt), std::chrono::minutes(5));
        bloqueo = std::max(bloqueo, medidor.maximo());
        state.PauseTiming();
        auto *suelta = new Json(std::move(const_cast<Json &>(respuesta)));
        std::thread([suelta]() { delete suelta; }).detach();
        state.ResumeTiming();
    }
    state.counters["stall_ms"] = double(bloqueo);
}

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("sqlite: %s", sqlite3_errmsg(db));
}

void bindText(sqlite3_stmt *stmt, int i, const Json &o, const char *key)
{
    const auto it = o.find(key);
    if (it == o.end() || !it->is_string())
        sqlite3_bind_null(stmt, i);
    else
        sqlite3_bind_text(stmt, i, it->get_ref<const std::string &>().c_str(), -1, SQLITE_TRANSIENT);
}

void BM_PullBare(benchmark::State &state)
{
    ServicioAparte service("GET", QStringLiteral("/gestion/api/sync/pull"),
                           FakeResponse::bytes(200, respuestaPull(), "application/json"));
    QNetworkAccessManager manager;
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    check(sqlite3_open(QDir(dir.path()).filePath(QStringLiteral("bare.sqlite")).toUtf8().constData(), &db), db);
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-32768; PRAGMA recursive_triggers=ON;", nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, db::createTableSql<LocalArticulos>().constData(), nullptr, nullptr, nullptr), db);
    // The program's search index, kept by its triggers as the program's pull keeps it.
    for (const QByteArray &sql : busquedaarticulos::esquema())
        check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db);
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(db,
                             "INSERT OR REPLACE INTO local_articulos (id, codigo_barras, codigo_interno, descripcion, "
                             "marca, rubro, imagen_url, precio_costo, precio_venta, precio_promocional, "
                             "promocion_desde, promocion_hasta, activo, version, pendiente_sync) "
                             "VALUES (?, ?, ?, ?, ?, ?, NULL, ?, ?, NULL, NULL, NULL, ?, ?, 0)",
                             -1, &insert, nullptr),
          db);
    const QUrl url(service.url() + QStringLiteral("/sync/pull"));
    for (auto _ : state) {
        QNetworkReply *reply = manager.get(QNetworkRequest(url));
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        const QByteArray bytes = reply->readAll();
        reply->deleteLater();
        const Json respuesta = Json::parse(bytes.constBegin(), bytes.constEnd());
        check(sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), db);
        for (const Json &a : respuesta["changes"]["articulos"]) {
            bindText(insert, 1, a, "id");
            bindText(insert, 2, a, "codigo_barras");
            bindText(insert, 3, a, "codigo_interno");
            bindText(insert, 4, a, "descripcion");
            bindText(insert, 5, a, "marca");
            bindText(insert, 6, a, "rubro");
            sqlite3_bind_int64(insert, 7, a["precio_costo"].get<qint64>());
            sqlite3_bind_int64(insert, 8, a["precio_venta"].get<qint64>());
            sqlite3_bind_int64(insert, 9, a["activo"].get<bool>() ? 1 : 0);
            sqlite3_bind_int64(insert, 10, a["version"].get<qint64>());
            check(sqlite3_step(insert), db);
            sqlite3_reset(insert);
        }
        check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
    }
    state.SetItemsProcessed(state.iterations() * kArticulos);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

} // namespace

// Time is wall time; CPU is the whole process's (the worker thread included).
// The replays vary most from one repetition to the next (each commit waits for the disk): more of them.
BENCHMARK(BM_ReplayThroughSyncService)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(9);
BENCHMARK(BM_ReplayBarePosts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(9);
BENCHMARK(BM_PullThroughSyncService)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(5);
BENCHMARK(BM_PullRequestOnly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(5);
BENCHMARK(BM_PullBare)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2)->Repetitions(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "--pico-memoria") == 0)
        return medirPicoDeMemoria(QByteArray(argv[2]).toInt());
    // One debug line per request would measure the terminal.
    QLoggingCategory::setFilterRules(QStringLiteral("quelvara.*.debug=false"));
    RatioReporter reporter;
    if (!correrIntercaladas(argc, argv, reporter))
        return 1;
#ifdef NDEBUG
    std::printf("\nRelease build.\n");
#else
    std::printf("\nDebug build: read the figures of a Release build.\n");
#endif
    reporter.printRatio("Replay of 1,000 queued operations", "BM_ReplayThroughSyncService", "BM_ReplayBarePosts",
                        1.25, "ms");
    reporter.printRatio("Pull of 100,000 articles", "BM_PullThroughSyncService", "BM_PullBare", 1.5, "ms");
    if (const auto stall = reporter.largest("BM_PullThroughSyncService", "stall_ms"))
        std::printf("Longest UI-thread stall during the pull: %.0f ms (target under 50 ms) %s\n", *stall,
                    *stall < 50 ? "met" : "MISSED");
    if (const auto stall = reporter.largest("BM_PullRequestOnly", "stall_ms"))
        std::printf("  of which the request alone: %.0f ms\n", *stall);
    benchmark::Shutdown();
    return 0;
}
