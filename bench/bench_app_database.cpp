// The local store under the pull's load: 100,000 catalogue rows written in one batch through
// AppDatabase beside the same rows through a bare prepared statement in one transaction (the same
// schema, search index and page cache), and the catalogue's offline search at 100,000 and 1,000,000
// articles: through the article repository, through a bare statement on the same index, and the bare
// LIKE scan it replaced.
//
//   bench_app_database

#include "core/offline/app_database.h"
#include "core/offline/busqueda_articulos.h"
#include "services/articulos_repository.h"
#include "test_helpers.h"

#include "ratio_reporter.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <map>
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
    // The program's settings and schema: WAL, a synced commit, its page cache and the search index
    // kept by its triggers.
    check(sqlite3_exec(db,
                       "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA cache_size=-32768; "
                       "PRAGMA recursive_triggers=ON;",
                       nullptr, nullptr, nullptr),
          db);
    check(sqlite3_exec(db, db::createTableSql<LocalArticulos>().constData(), nullptr, nullptr, nullptr), db);
    for (const QByteArray &sql : busquedaarticulos::esquema())
        check(sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr), db);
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

// ---- The catalogue's offline search ----
//
// A store of `n` articles (the same rows as above, generated in SQL for the million), written by the
// program's schema (its search index and triggers) and filled through them. Three texts: a word in
// one row of 50, an internal code (one row in 10,000 starts with it) and a text in no row.

struct Almacen
{
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> database;
    std::unique_ptr<ArticulosRepository> repo;
    QString path;
};

// The stores made so far; emptied before the application object goes, as their databases' worker
// threads stop through its event loop.
std::map<int, std::unique_ptr<Almacen>> &almacenes()
{
    static std::map<int, std::unique_ptr<Almacen>> hechos;
    return hechos;
}

Almacen &almacen(int n)
{
    auto &a = almacenes()[n];
    if (a)
        return *a;
    a = std::make_unique<Almacen>();
    a->database = std::make_shared<AppDatabase>(a->dir.path());
    testkit::run(a->database->localArticulos().count()); // the schema, index included
    a->path = a->database->path();
    sqlite3 *db = nullptr;
    check(sqlite3_open(a->path.toUtf8().constData(), &db), db);
    check(sqlite3_exec(db, "PRAGMA recursive_triggers=ON; BEGIN IMMEDIATE;", nullptr, nullptr, nullptr), db);
    QByteArray palabrasSql = "WITH palabras(k, w) AS (VALUES ";
    for (qsizetype i = 0; i < palabras().size(); ++i)
        palabrasSql += (i ? ", (" : "(") + QByteArray::number(i) + ", '" + palabras().at(i).toUtf8() + "')";
    palabrasSql += "), n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i + 1 < " + QByteArray::number(n) + ") ";
    const QByteArray insert = palabrasSql
            + "INSERT INTO local_articulos (id, codigo_barras, codigo_interno, descripcion, marca, rubro, "
              "precio_costo, precio_venta, promocion_desde, activo, stock_actual, version, pendiente_sync) "
              "SELECT 'art-' || i, '779' || printf('%010d', i), 'INT-' || i, 'Artículo ' || w || ' ' || i || "
              "' de marca', 'Marca ' || (i % 97), 'Rubro ' || (i % 13), 1000 + i, 1500 + i, 1735700400, 1, i % 50, "
              "1, 0 FROM n JOIN palabras ON k = i % " + QByteArray::number(palabras().size()) + ";";
    check(sqlite3_exec(db, insert.constData(), nullptr, nullptr, nullptr), db);
    check(sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr), db);
    sqlite3_close(db);
    a->repo = std::make_unique<ArticulosRepository>(nullptr, a->database, QStringLiteral("Almacén Demo"));
    return *a;
}

const QString &textoDe(int cual)
{
    static const QString textos[] = {QStringLiteral("bombilla"), QStringLiteral("INT-7777"), QStringLiteral("zzzz")};
    return textos[cual];
}

// Runs a coroutine to its end, a local event loop spinning meanwhile: testkit::run without its
// time-out timer, whose start and stop on every call are the harness's cost, not the search's.
template<typename T>
T correr(QCoro::Task<T> &&task)
{
    auto outcome = testkit::start(std::move(task));
    if (!outcome->done) {
        QEventLoop loop;
        outcome->loop = &loop;
        loop.exec();
        outcome->loop = nullptr;
    }
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}

// The offline search as the point of sale and the article list make it: the repository's local
// search, from the text to the articles.
void BM_BusquedaRepositorio(benchmark::State &state)
{
    Almacen &a = almacen(int(state.range(0)));
    const QString texto = textoDe(int(state.range(1)));
    qsizetype found = 0;
    for (auto _ : state) {
        const auto pagina = correr(a.repo->listarOffline(texto));
        found = pagina.data.size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["rows"] = double(found);
}

// The floor of every read through AppDatabase: an empty job sent to its worker thread and its
// result awaited back on this thread (not a figure with a target: it shows what part of a short
// search is the hand-over between the threads).
void BM_IdaYVueltaAlTrabajador(benchmark::State &state)
{
    Almacen &a = almacen(100000);
    for (auto _ : state) {
        auto vacio = a.database->read([](Tx &) { return 0; });
        benchmark::DoNotOptimize(correr(std::move(vacio)));
    }
}

sqlite3 *abrirDesnudo(const QString &path)
{
    sqlite3 *db = nullptr;
    check(sqlite3_open(path.toUtf8().constData(), &db), db);
    // The program's page cache.
    check(sqlite3_exec(db, "PRAGMA cache_size=-32768;", nullptr, nullptr, nullptr), db);
    return db;
}

int leerTodo(sqlite3 *db, sqlite3_stmt *select)
{
    int found = 0;
    while (sqlite3_step(select) == SQLITE_ROW) {
        for (int i = 0; i < sqlite3_column_count(select); ++i)
            benchmark::DoNotOptimize(sqlite3_column_text(select, i));
        ++found;
    }
    check(sqlite3_reset(select), db);
    return found;
}

// A bare statement on the store of `n` articles, its parameters bound as text, every row and
// column read on each iteration. Each iteration first reads the store's owner, as the repository
// must before it shows any row (another business's copies are never shown).
void medirDesnudo(benchmark::State &state, const char *sql, const QList<QByteArray> &valores)
{
    Almacen &a = almacen(int(state.range(0)));
    sqlite3 *db = abrirDesnudo(a.path);
    sqlite3_stmt *dueno = nullptr;
    check(sqlite3_prepare_v2(db, "SELECT valor FROM sync_meta WHERE clave = 'negocio'", -1, &dueno, nullptr), db);
    sqlite3_stmt *select = nullptr;
    check(sqlite3_prepare_v2(db, sql, -1, &select, nullptr), db);
    for (int i = 0; i < valores.size(); ++i)
        sqlite3_bind_text(select, i + 1, valores.at(i).constData(), int(valores.at(i).size()), SQLITE_STATIC);
    int found = 0;
    for (auto _ : state) {
        leerTodo(db, dueno);
        found = leerTodo(db, select);
    }
    state.counters["rows"] = found;
    sqlite3_finalize(dueno);
    sqlite3_finalize(select);
    sqlite3_close(db);
}

// The same search through a bare statement on the same index: the same rows (at most 201: the 200
// shown and whether there are more), every column read, and the same LIKE with its escape (the
// repository must escape "%" and "_" so that they match themselves); the floor of the one above.
void BM_BusquedaIndiceDesnudo(benchmark::State &state)
{
    const QByteArray texto = textoDe(int(state.range(1))).toUtf8();
    medirDesnudo(state,
                 "SELECT a.* FROM local_articulos_busqueda AS f JOIN local_articulos AS a ON a.rowid = f.rowid "
                 "WHERE local_articulos_busqueda MATCH ?1 AND (a.descripcion LIKE ?2 ESCAPE '\\' "
                 "OR a.codigo_barras LIKE ?2 ESCAPE '\\' OR a.codigo_interno LIKE ?2 ESCAPE '\\') "
                 "ORDER BY f.rowid LIMIT 201",
                 {'"' + texto + '"', '%' + texto + '%'});
}

// The search as it was, for comparison: a bare LIKE over the whole table (a word without wildcards
// needs no ESCAPE), every column of every hit read.
void BM_BusquedaLikeDesnudo(benchmark::State &state)
{
    medirDesnudo(state,
                 "SELECT * FROM local_articulos WHERE descripcion LIKE ?1 OR codigo_barras LIKE ?1 "
                 "OR codigo_interno LIKE ?1",
                 {'%' + textoDe(int(state.range(1))).toUtf8() + '%'});
}

void busquedas(benchmark::internal::Benchmark *b)
{
    b->ArgNames({"articulos", "texto"});
    for (int n : {100000, 1000000})
        for (int texto = 0; texto < 3; ++texto)
            b->Args({n, texto});
}

} // namespace

// Time is wall time; CPU is the whole process's (the worker thread included).
BENCHMARK(BM_BatchThroughAppDatabase)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(2)
        ->Repetitions(5);
BENCHMARK(BM_BatchBareStatement)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->MeasureProcessCPUTime()
        ->Iterations(2)
        ->Repetitions(5);
BENCHMARK(BM_BusquedaRepositorio)
        ->Apply(busquedas)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5);
BENCHMARK(BM_BusquedaIndiceDesnudo)
        ->Apply(busquedas)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5);
BENCHMARK(BM_IdaYVueltaAlTrabajador)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5);
BENCHMARK(BM_BusquedaLikeDesnudo)
        ->Apply(busquedas)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    RatioReporter informe;
    if (!correrIntercaladas(argc, argv, informe))
        return 1;
    informe.printRatio("pull batch of 100,000 rows, AppDatabase against a bare transaction", "BM_BatchThroughAppDatabase",
                       "BM_BatchBareStatement", 1.25, "ms");
    for (int n : {100000, 1000000}) {
        for (int texto = 0; texto < 3; ++texto) {
            const std::string args = "/articulos:" + std::to_string(n) + "/texto:" + std::to_string(texto);
            const std::string que = "offline search \"" + textoDe(texto).toStdString() + "\" at " + std::to_string(n);
            informe.printFigure((que + ", through the repository").c_str(), "BM_BusquedaRepositorio" + args,
                                n >= 1000000 ? 20.0 : 5.0, "ms");
            informe.printRatio((que + ", repository against the bare indexed statement").c_str(),
                               "BM_BusquedaRepositorio" + args, "BM_BusquedaIndiceDesnudo" + args, 1.25, "ms");
            informe.printRatio((que + ", repository against the bare LIKE of before").c_str(),
                               "BM_BusquedaRepositorio" + args, "BM_BusquedaLikeDesnudo" + args, 1.0, "ms");
        }
    }
    if (const auto ida = informe.median("BM_IdaYVueltaAlTrabajador"))
        std::printf("an empty read job through the database worker and back: %.3f ms (no target)\n", *ida);
    std::fflush(stdout);
    almacenes().clear();
    benchmark::Shutdown();
    return 0;
}
