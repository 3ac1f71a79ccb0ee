// The local store under the pull's load: 100,000 catalogue rows written in one batch through
// AppDatabase beside the same rows through a bare prepared statement in one transaction, and the
// catalogue's LIKE search over them, bare and through the article repository's offline search.
//
//   bench_app_database --benchmark_repetitions=5

#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "fake_service.h"
#include "services/articulos_repository.h"
#include "test_helpers.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <memory>

namespace {

constexpr int kRows = 100000;

const QStringList &palabras()
{
    static const QStringList words = [] {
        QStringList w;
        for (const char *p :
             {"yerba",     "azucar",   "harina",  "aceite",    "arroz",      "fideos",      "galletitas",
              "mermelada", "jabon",    "shampoo", "lavandina", "detergente", "pañales",     "algodon",
              "alcohol",   "gasas",    "vendas",  "guantes",   "barbijo",    "termometro",  "leche",
              "manteca",   "queso",    "dulce",   "cafe",      "te",         "mate",        "bombilla",
              "vela",      "fosforos", "pilas",   "cinta",     "papel",      "servilletas", "toallas",
              "esponja",   "escoba",   "balde",   "trapo",     "cepillo",    "pasta",       "crema",
              "talco",     "colonia",  "peine",   "hilo",      "aguja",      "tijera",      "lapiz",
              "cuaderno"})
            w.append(QString::fromUtf8(p));
        return w;
    }();
    return words;
}

// Every column given, as the pull's mapping gives them.
QList<LocalArticulosCompanion> catalogo()
{
    QList<LocalArticulosCompanion> rows;
    rows.reserve(kRows);
    const QDateTime desde(QDate(2025, 1, 1), QTime(0, 0));
    for (int i = 0; i < kRows; ++i) {
        const QString palabra = palabras().at(i % palabras().size());
        auto a = LocalArticulosCompanion::insert(
                QStringLiteral("art-%1").arg(i),
                QStringLiteral("Artículo %1 %2 de marca").arg(palabra).arg(i), 1000 + i, 1500 + i);
        a.codigoBarras = QStringLiteral("779%1").arg(i, 10, 10, QLatin1Char('0'));
        a.codigoInterno = QStringLiteral("INT-%1").arg(i);
        a.marca = QStringLiteral("Marca %1").arg(i % 97);
        a.rubro = QStringLiteral("Rubro %1").arg(i % 13);
        a.imagenUrl = db::sqlNull;
        a.precioPromocional = db::sqlNull;
        a.promocionDesde = desde;
        a.promocionHasta = db::sqlNull;
        a.activo = true;
        a.stockActual = i % 50;
        a.version = 1;
        a.pendienteSync = false;
        rows.append(std::move(a));
    }
    return rows;
}

const QList<LocalArticulosCompanion> &filas()
{
    static const QList<LocalArticulosCompanion> rows = catalogo();
    return rows;
}

void check(int rc, sqlite3 *db)
{
    if (rc != SQLITE_OK && rc != SQLITE_DONE && rc != SQLITE_ROW)
        qFatal("sqlite: %s", sqlite3_errmsg(db));
}

template<typename T>
void bind(sqlite3_stmt *stmt, int index, const db::Value<T> &v)
{
    if (v.isNull())
        sqlite3_bind_null(stmt, index);
    else
        db::bindValue(stmt, index, v.value());
}

void BM_BatchThroughAppDatabase(benchmark::State &state)
{
    QTemporaryDir dir;
    AppDatabase database(dir.path());
    testkit::run(database.localArticulos().count()); // opened before timing
    const auto &rows = filas();
    for (auto _ : state)
        testkit::run(database.batch([&](Batch &b) { b.insertAllOrReplace(rows); }));
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_BatchBareStatement(benchmark::State &state)
{
    QTemporaryDir dir;
    sqlite3 *db = nullptr;
    check(sqlite3_open(QDir(dir.path()).filePath(QStringLiteral("bare.sqlite")).toUtf8().constData(), &db),
          db);
    check(sqlite3_exec(db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr, nullptr),
          db);
    check(sqlite3_exec(db, db::createTableSql<LocalArticulos>().constData(), nullptr, nullptr, nullptr), db);
    sqlite3_stmt *insert = nullptr;
    check(sqlite3_prepare_v2(
                  db,
                  "INSERT OR REPLACE INTO local_articulos (id, codigo_barras, codigo_interno, descripcion, "
                  "marca, rubro, imagen_url, precio_costo, precio_venta, precio_promocional, "
                  "promocion_desde, promocion_hasta, activo, stock_actual, version, pendiente_sync) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                  -1, &insert, nullptr),
          db);
    const auto &rows = filas();
    for (auto _ : state) {
        check(sqlite3_exec(db, "BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), db);
        for (const auto &a : rows) {
            bind(insert, 1, a.id);
            bind(insert, 2, a.codigoBarras);
            bind(insert, 3, a.codigoInterno);
            bind(insert, 4, a.descripcion);
            bind(insert, 5, a.marca);
            bind(insert, 6, a.rubro);
            bind(insert, 7, a.imagenUrl);
            bind(insert, 8, a.precioCosto);
            bind(insert, 9, a.precioVenta);
            bind(insert, 10, a.precioPromocional);
            bind(insert, 11, a.promocionDesde);
            bind(insert, 12, a.promocionHasta);
            bind(insert, 13, a.activo);
            bind(insert, 14, a.stockActual);
            bind(insert, 15, a.version);
            bind(insert, 16, a.pendienteSync);
            check(sqlite3_step(insert), db);
            sqlite3_reset(insert);
        }
        check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
    sqlite3_finalize(insert);
    sqlite3_close(db);
}

// The catalogue's offline search: the word in the description, the barcode or the internal code.
void BM_LikeSearch(benchmark::State &state)
{
    QTemporaryDir dir;
    AppDatabase database(dir.path());
    testkit::run(database.batch([](Batch &b) { b.insertAllOrReplace(filas()); }));
    const QString texto = QStringLiteral("bombilla");
    using A = LocalArticulos;
    const db::Where where = A::descripcion.contains(texto) || A::codigoBarras.contains(texto)
            || A::codigoInterno.contains(texto);
    qsizetype found = 0;
    for (auto _ : state) {
        const auto rows = testkit::run(database.localArticulos().select(where));
        found = rows.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = double(found);
}

// The same search as the article list makes it without a connection: ArticulosRepository.listar
// (the service refuses at once), the query and the mapping of every row to an article.
void BM_LikeSearchThroughRepository(benchmark::State &state)
{
    QTemporaryDir dir;
    auto database = std::make_shared<AppDatabase>(dir.path());
    testkit::run(database->batch([](Batch &b) { b.insertAllOrReplace(filas()); }));
    FakeService servicio;
    servicio.setMode(FakeService::Mode::Refuse);
    const ArticulosRepository repo(
            std::make_shared<ArticulosApiService>(std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")))),
            database, QStringLiteral("Almacén Demo"));
    qsizetype found = 0;
    for (auto _ : state) {
        const auto pagina = testkit::run(repo.listar(QStringLiteral("bombilla")));
        found = pagina.data.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = double(found);
}

// The same search through a bare statement (a word without wildcards needs no ESCAPE), every
// column read, as a floor for the one above.
void BM_LikeSearchBareStatement(benchmark::State &state)
{
    QTemporaryDir dir;
    {
        AppDatabase database(dir.path());
        testkit::run(database.batch([](Batch &b) { b.insertAllOrReplace(filas()); }));
    }
    sqlite3 *db = nullptr;
    check(sqlite3_open(QDir(dir.path()).filePath(QStringLiteral("app_quelvara.sqlite")).toUtf8().constData(),
                       &db),
          db);
    sqlite3_stmt *select = nullptr;
    check(sqlite3_prepare_v2(
                  db,
                  "SELECT * FROM local_articulos WHERE descripcion LIKE ?1 OR codigo_barras LIKE ?1 "
                  "OR codigo_interno LIKE ?1",
                  -1, &select, nullptr),
          db);
    sqlite3_bind_text(select, 1, "%bombilla%", -1, SQLITE_STATIC);
    int found = 0;
    for (auto _ : state) {
        found = 0;
        while (sqlite3_step(select) == SQLITE_ROW) {
            for (int i = 0; i < sqlite3_column_count(select); ++i)
                benchmark::DoNotOptimize(sqlite3_column_text(select, i));
            ++found;
        }
        sqlite3_reset(select);
    }
    state.counters["rows"] = found;
    sqlite3_finalize(select);
    sqlite3_close(db);
}

} // namespace

// Time is wall time; CPU is the whole process's (the worker thread included).
BENCHMARK(BM_BatchThroughAppDatabase)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(5);
BENCHMARK(BM_BatchBareStatement)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(5);
BENCHMARK(BM_LikeSearch)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Repetitions(10)
        ->ReportAggregatesOnly(true);
BENCHMARK(BM_LikeSearchThroughRepository)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Repetitions(10)
        ->ReportAggregatesOnly(true);
BENCHMARK(BM_LikeSearchBareStatement)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Repetitions(10)
        ->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
