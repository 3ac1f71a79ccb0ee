/*
 * Exercises AppDatabase, the SQLite store for offline work, through its public calls, and checks
 * the result from outside by reading the same file over a second plain connection. Each test
 * starts in a fresh temporary folder. It constructs the store, which opens its file at the first
 * statement rather than in the constructor, and drives the returned tasks to their end with
 * testkit::run. Tests of older files, damaged openings or foreign locks first prepare the file
 * with RawDb and then let AppDatabase open it. One test starts this same executable as a child
 * process and kills it, to show that committed rows survive.
 */
#include "core/json/json.h"
#include "core/offline/app_database.h"
#include "core/offline/busqueda_articulos.h"
#include "core/offline/operation_queue.h"
#include "registro_pruebas.h"
#include "test_helpers.h"
#include "zona_local.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <sqlite3.h>

#include <sys/stat.h>

#include <cstdio>
#include <memory>

namespace {

// Completes with true once `tarea` has.
QCoro::Task<bool> hecho(QCoro::Task<> tarea)
{
    // Awaiting rethrows whatever exception the task ended with, so a failure reaches the caller of
    // hecho instead of being turned into false.
    co_await std::move(tarea);
    co_return true;
}

// A second, plain connection to the file, to prepare files and read back what AppDatabase wrote.
class RawDb
{
public:
    // SQLite creates a missing file here, which the tests of older versions rely on to build their
    // starting point. The path goes in as UTF-8, the encoding sqlite3_open expects. A failed open
    // ends the whole run through qFatal, as no later check would mean anything.
    explicit RawDb(const QString &path)
    {
        if (sqlite3_open(path.toUtf8().constData(), &db_) != SQLITE_OK)
            qFatal("cannot open %s", qPrintable(path));
    }
    // sqlite3_close refuses while a prepared statement is alive, so rows() has to finalize its own
    // before it returns. Closing also gives up locks and an unfinished transaction.
    ~RawDb() { sqlite3_close(db_); }

    // Runs one or several statements separated by semicolons, stopping at the first that fails.
    // The failure is recorded against the current test with SQLite's message, but qFail does not
    // by itself leave the calling function.
    void exec(const QByteArray &sql)
    {
        char *message = nullptr;
        if (sqlite3_exec(db_, sql.constData(), nullptr, nullptr, &message) != SQLITE_OK) {
            // The text is copied before the release, because SQLite allocated the message and
            // sqlite3_free takes it back.
            const QString text = QString::fromUtf8(message);
            sqlite3_free(message);
            QTest::qFail(qPrintable(text), __FILE__, __LINE__);
        }
    }
    // Every row, its columns joined by "|", NULL written as "-".
    QStringList rows(const QByteArray &sql)
    {
        QStringList out;
        sqlite3_stmt *stmt = nullptr;
        // Bad SQL comes back as a row of its own, so the comparison in the test fails and prints
        // SQLite's message, instead of an empty list passing for "no rows".
        if (sqlite3_prepare_v2(db_, sql.constData(), -1, &stmt, nullptr) != SQLITE_OK) {
            out.append(QStringLiteral("error: ") + QString::fromUtf8(sqlite3_errmsg(db_)));
            return out;
        }
        while (sqlite3_step(stmt) == SQLITE_ROW) {
            QStringList cols;
            for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
                // The type is asked before the text: sqlite3_column_text may convert the value,
                // after which its type is no longer defined. The dash keeps NULL apart from an
                // empty text, which would otherwise both come out as nothing.
                cols.append(sqlite3_column_type(stmt, i) == SQLITE_NULL
                                    ? QStringLiteral("-")
                                    : QString::fromUtf8(
                                            reinterpret_cast<const char *>(sqlite3_column_text(stmt, i))));
            }
            out.append(cols.join(u'|'));
        }
        sqlite3_finalize(stmt);
        return out;
    }
    QString value(const QByteArray &sql)
    {
        const QStringList r = rows(sql);
        return r.isEmpty() ? QString() : r.first();
    }

private:
    sqlite3 *db_ = nullptr;
};

// The schema as SQLite keeps it, written out by hand: (table, CREATE text, columns as
// "name type notnull default pk").
struct ExpectedTable
{
    // Also used to build SQL text by concatenation, so it has to be a plain identifier without
    // quotes.
    const char *name;
    // Compared character by character with sqlite_master, so spaces and quoting count. The same
    // text is executed to build files of older versions, which keeps both uses in step.
    const char *create;
    // In the form columnsOf produces. For example "id TEXT 1 - 1" is a NOT NULL column without
    // default that is first in the primary key, and "activo INTEGER 1 1 0" is NOT NULL, defaults
    // to 1 and is outside the key.
    const char *columns;
};

// The order of the entries matters: it is the order in which the tables are expected to be
// created, and some tests take the first entry to be local_articulos.
const QList<ExpectedTable> &expectedSchema()
{
    // Built once and handed out by reference. The entries point at string literals, so they stay
    // valid for the whole run.
    static const QList<ExpectedTable>
            tables {
                    {"local_articulos",
                     R"(CREATE TABLE "local_articulos" ("id" TEXT NOT NULL, "codigo_barras" TEXT NULL, "codigo_interno" TEXT NULL, "descripcion" TEXT NOT NULL, "marca" TEXT NULL, "rubro" TEXT NULL, "imagen_url" TEXT NULL, "precio_costo" INTEGER NOT NULL, "precio_venta" INTEGER NOT NULL, "precio_promocional" INTEGER NULL, "promocion_desde" INTEGER NULL, "promocion_hasta" INTEGER NULL, "activo" INTEGER NOT NULL DEFAULT 1 CHECK ("activo" IN (0, 1)), "stock_actual" INTEGER NULL, "version" INTEGER NOT NULL DEFAULT 1, "pendiente_sync" INTEGER NOT NULL DEFAULT 0 CHECK ("pendiente_sync" IN (0, 1)), PRIMARY KEY ("id")))",
                     "id TEXT 1 - 1; codigo_barras TEXT 0 - 0; codigo_interno TEXT 0 - 0; descripcion TEXT 1 "
                     "- 0; "
                     "marca TEXT 0 - 0; rubro TEXT 0 - 0; imagen_url TEXT 0 - 0; precio_costo INTEGER 1 - 0; "
                     "precio_venta INTEGER 1 - 0; precio_promocional INTEGER 0 - 0; promocion_desde INTEGER "
                     "0 - 0; "
                     "promocion_hasta INTEGER 0 - 0; activo INTEGER 1 1 0; stock_actual INTEGER 0 - 0; "
                     "version INTEGER 1 1 0; pendiente_sync INTEGER 1 0 0"},
                    {"local_clientes",
                     R"(CREATE TABLE "local_clientes" ("id" TEXT NOT NULL, "nombre" TEXT NOT NULL, "dni_cuit" TEXT NULL, "condicion_iva" TEXT NOT NULL DEFAULT 'consumidor_final', "direccion" TEXT NULL, "telefono" TEXT NULL, "email" TEXT NULL, "zona" TEXT NULL, "porcentaje_descuento" INTEGER NOT NULL DEFAULT 0, "activo" INTEGER NOT NULL DEFAULT 1 CHECK ("activo" IN (0, 1)), "limite_cuenta_corriente" INTEGER NULL, "version" INTEGER NOT NULL DEFAULT 1, "pendiente_sync" INTEGER NOT NULL DEFAULT 0 CHECK ("pendiente_sync" IN (0, 1)), PRIMARY KEY ("id")))",
                     "id TEXT 1 - 1; nombre TEXT 1 - 0; dni_cuit TEXT 0 - 0; condicion_iva TEXT 1 "
                     "'consumidor_final' 0; "
                     "direccion TEXT 0 - 0; telefono TEXT 0 - 0; email TEXT 0 - 0; zona TEXT 0 - 0; "
                     "porcentaje_descuento INTEGER 1 0 0; activo INTEGER 1 1 0; limite_cuenta_corriente "
                     "INTEGER 0 - 0; "
                     "version INTEGER 1 1 0; pendiente_sync INTEGER 1 0 0"},
                    {"local_cajas",
                     R"(CREATE TABLE "local_cajas" ("id" TEXT NOT NULL, "monto_inicial" INTEGER NOT NULL, "monto_final_declarado" INTEGER NULL, "monto_final_calculado" INTEGER NULL, "diferencia" INTEGER NULL, "estado" TEXT NOT NULL, "device_id" TEXT NOT NULL, "nombre_dispositivo" TEXT NULL, "ocurrida_en" INTEGER NOT NULL, "cerrada_en" INTEGER NULL, "pendiente_sync" INTEGER NOT NULL DEFAULT 0 CHECK ("pendiente_sync" IN (0, 1)), PRIMARY KEY ("id")))",
                     "id TEXT 1 - 1; monto_inicial INTEGER 1 - 0; monto_final_declarado INTEGER 0 - 0; "
                     "monto_final_calculado INTEGER 0 - 0; diferencia INTEGER 0 - 0; estado TEXT 1 - 0; "
                     "device_id TEXT 1 - 0; "
                     "nombre_dispositivo TEXT 0 - 0; ocurrida_en INTEGER 1 - 0; cerrada_en INTEGER 0 - 0; "
                     "pendiente_sync INTEGER 1 0 0"},
                    {"local_caja_movimientos",
                     R"(CREATE TABLE "local_caja_movimientos" ("id" TEXT NOT NULL, "caja_id" TEXT NOT NULL, "tipo" TEXT NOT NULL, "monto" INTEGER NOT NULL, "nota" TEXT NOT NULL, "ocurrida_en" INTEGER NOT NULL, "pendiente_sync" INTEGER NOT NULL DEFAULT 0 CHECK ("pendiente_sync" IN (0, 1)), PRIMARY KEY ("id")))",
                     "id TEXT 1 - 1; caja_id TEXT 1 - 0; tipo TEXT 1 - 0; monto INTEGER 1 - 0; nota TEXT 1 - "
                     "0; "
                     "ocurrida_en INTEGER 1 - 0; pendiente_sync INTEGER 1 0 0"},
                    {"local_ventas",
                     R"(CREATE TABLE "local_ventas" ("id" TEXT NOT NULL, "numero" INTEGER NULL, "cliente_id" TEXT NULL, "forma_pago" TEXT NOT NULL, "tipo_comprobante" TEXT NOT NULL, "subtotal" INTEGER NOT NULL, "descuento" INTEGER NOT NULL, "total" INTEGER NOT NULL, "device_id" TEXT NULL, "ocurrida_en" INTEGER NOT NULL, "pendiente_sync" INTEGER NOT NULL DEFAULT 0 CHECK ("pendiente_sync" IN (0, 1)), PRIMARY KEY ("id")))",
                     "id TEXT 1 - 1; numero INTEGER 0 - 0; cliente_id TEXT 0 - 0; forma_pago TEXT 1 - 0; "
                     "tipo_comprobante TEXT 1 - 0; subtotal INTEGER 1 - 0; descuento INTEGER 1 - 0; total "
                     "INTEGER 1 - 0; "
                     "device_id TEXT 0 - 0; ocurrida_en INTEGER 1 - 0; pendiente_sync INTEGER 1 0 0"},
                    {"local_venta_items",
                     R"(CREATE TABLE "local_venta_items" ("id" TEXT NOT NULL, "venta_id" TEXT NOT NULL, "articulo_id" TEXT NOT NULL, "cantidad" INTEGER NOT NULL, "precio_unitario" INTEGER NOT NULL, "subtotal" INTEGER NOT NULL, PRIMARY KEY ("id")))",
                     "id TEXT 1 - 1; venta_id TEXT 1 - 0; articulo_id TEXT 1 - 0; cantidad INTEGER 1 - 0; "
                     "precio_unitario INTEGER 1 - 0; subtotal INTEGER 1 - 0"},
                    {"sync_queue_items",
                     R"(CREATE TABLE "sync_queue_items" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "tabla" TEXT NOT NULL, "entidad_id" TEXT NOT NULL, "payload" TEXT NOT NULL, "creado_en" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "intentos" INTEGER NOT NULL DEFAULT 0))",
                     "id INTEGER 1 - 1; tabla TEXT 1 - 0; entidad_id TEXT 1 - 0; payload TEXT 1 - 0; "
                     "creado_en INTEGER 1 CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER) 0; intentos "
                     "INTEGER 1 0 0"},
                    {"operaciones_pendientes",
                     R"(CREATE TABLE "operaciones_pendientes" ("id" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "tipo_operacion" TEXT NOT NULL, "entidad_local_id" TEXT NOT NULL, "payload" TEXT NOT NULL, "ocurrida_en" INTEGER NOT NULL, "creada_en" INTEGER NOT NULL DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER)), "intentos" INTEGER NOT NULL DEFAULT 0, "ultimo_error" TEXT NULL, "estado" TEXT NOT NULL DEFAULT 'pendiente'))",
                     "id INTEGER 1 - 1; tipo_operacion TEXT 1 - 0; entidad_local_id TEXT 1 - 0; payload TEXT "
                     "1 - 0; "
                     "ocurrida_en INTEGER 1 - 0; creada_en INTEGER 1 CAST(strftime('%s', CURRENT_TIMESTAMP) "
                     "AS INTEGER) 0; "
                     "intentos INTEGER 1 0 0; ultimo_error TEXT 0 - 0; estado TEXT 1 'pendiente' 0"},
                    {"sync_meta",
                     R"(CREATE TABLE "sync_meta" ("clave" TEXT NOT NULL, "valor" TEXT NOT NULL, PRIMARY KEY ("clave")))",
                     "clave TEXT 1 - 1; valor TEXT 1 - 0"},
            };
    return tables;
}

QString columnsOf(RawDb &raw, const char *table)
{
    QStringList cols;
    for (const QString &row : raw.rows(QByteArray("PRAGMA table_info(\"") + table + "\");")) {
        // cid|name|type|notnull|dflt_value|pk
        const QStringList f = row.split(u'|');
        // Drops the leading column number: "0|id|TEXT|1|-|1" becomes "id TEXT 1 - 1". The split
        // relies on names, types and defaults having no "|" in them.
        cols.append(QStringList {f[1], f[2], f[3], f[4], f[5]}.join(u' '));
    }
    return cols.join(QStringLiteral("; "));
}

// The smallest article the store accepts: the four values are the NOT NULL columns without a
// default. The other fields stay absent, so SQLite fills in its defaults or NULL, and a test sets
// just those it is about.
LocalArticulosCompanion articulo(const QString &id, const QString &descripcion)
{
    return LocalArticulosCompanion::insert(id, descripcion, 100, 150);
}

// An article with its codes, written by the batch.
void agregar(Batch &b, const char *id, const char *descripcion, std::optional<QString> barras = {},
             std::optional<QString> interno = {})
{
    // The description is decoded as UTF-8 because the samples carry accents, while ids are plain
    // ASCII. A code that is left out ends up as NULL in its column.
    auto a = articulo(QString::fromLatin1(id), QString::fromUtf8(descripcion));
    a.codigoBarras = std::move(barras);
    a.codigoInterno = std::move(interno);
    b.insertOrReplace(a);
}

// A fixed instant with milliseconds on purpose: a queued payload keeps them (21:07:12.345Z) while
// a date-time column stores whole seconds (21:07:12), and the tests check both.
QDateTime momento()
{
    return QDateTime(QDate(2025, 3, 5), QTime(21, 7, 12, 345), Qt::UTC);
}

Json parsed(const char *text)
{
    return Json::parse(text);
}

// Gives the message of the exception fn ends with, or an empty text if it ends normally, so a test
// can compare exact wording. Something thrown that is not a std::exception passes through.
template<typename Fn>
QString failureOf(Fn &&fn)
{
    try {
        fn();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init and cleanup around
// each, and takes the slot with the same name plus "_data" as the source of its rows. Renaming one
// of such a pair without the other silently separates them.
class TestAppDatabase : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before each test and before each row of a data-driven one, so rows share no file.
    void init();
    void cleanup();

    void newFileHasTheSchema();
    void missingFolderIsCreated();
    void anotherConnectionsLockIsWaitedFor();
    void failedOpeningIsTriedAgain();
    void versionOneGetsTheSixNewTablesAndKeepsRows();
    void filesAreOwnerOnly_data();
    void filesAreOwnerOnly();
    void currentOrNewerVersionCreatesNothing_data();
    void currentOrNewerVersionCreatesNothing();
    void failedSchemaCheckIsRepeated();

    void insertTakesDefaults();
    void absentValueKeepsAndNullClears();
    void writeCheckListsInvalidFields();
    void updateWithoutValuesRunsNothing();
    void storageOfDateTimesAndBooleans();
    void searchDateTimesAreTheLocalOnes_data();
    void searchDateTimesAreTheLocalOnes();
    void insertOrReplaceAndUpsert();
    void queueIdsAreNeverReused();
    void rowsCompareAndPrint();

    void conditionsAndOrder();
    void singleOrNoneFailsOnTwoRows();
    void likeSearchMatchesWildcardsLiterally_data();
    void likeSearchMatchesWildcardsLiterally();

    void searchIndexGivesTheRowsOfLike_data();
    void searchIndexGivesTheRowsOfLike();
    void searchIndexFollowsWrites();
    void searchStopsAtTheLimit();
    void versionTwoGetsTheSearchIndex();
    void watchedQueriesFollowWrites();
    void batchIsAllOrNothing();
    void transactionCommitsTogether();
    void failureInsideTransactionLeavesNothing_data();
    void failureInsideTransactionLeavesNothing();
    void closedDatabaseFailsStatements();
    void missingDocumentsDirectoryFailsEveryStatement();

    void encolarOperacionPayloads_data();
    void encolarOperacionPayloads();
    void encolarOperacionRefusesBadOperations();

    void queuedOperationSurvivesSigkill();

private:
    // Constructing touches no file yet, which lets a test arm an injected failure or put something
    // in the way first. A second call gives an independent store on the same file, as a new run of
    // the program would.
    std::unique_ptr<AppDatabase> open() { return std::make_unique<AppDatabase>(dir_->path()); }
    // Spelled out rather than taken from AppDatabase::fileName, so that a change of the name,
    // which would lose sight of existing stores, shows up as failing tests.
    QString file() const { return QDir(dir_->path()).filePath(QStringLiteral("app_quelvara.sqlite")); }

    // Held by pointer because each test needs a new folder, and a QTemporaryDir picks its own when
    // it is constructed.
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestAppDatabase::init()
{
    dir_ = std::make_unique<QTemporaryDir>();
    // A failure inside init makes Qt Test skip the test itself, so no test body runs without a
    // folder.
    QVERIFY(dir_->isValid());
}

void TestAppDatabase::cleanup()
{
    // The stores and raw connections of a test are locals of its function, so they are closed by
    // the time the folder and its contents are deleted here.
    dir_.reset();
}

// A new account may have no documents folder: the store makes it instead of failing every statement.
void TestAppDatabase::missingFolderIsCreated()
{
    // A folder apart from dir_, since what matters here is a path whose last two levels, home and
    // Documents, do not exist yet.
    QTemporaryDir base;
    const QString folder = base.filePath(QStringLiteral("home/Documents"));
    // Made for the store, the folder is its owner's alone whatever the umask.
    const mode_t umaskAnterior = ::umask(0);
    // With the umask at 0 a folder made with default permissions would be open to everybody, so
    // the mode checked below can only come from the store asking for it.
    AppDatabase db(folder);
    // This first statement is what makes the folder and the file, so it has to run before the
    // umask is put back.
    QCOMPARE(testkit::run(db.syncMeta().count()), 0);
    ::umask(umaskAnterior);
    QVERIFY(QFile::exists(QDir(folder).filePath(QString::fromLatin1(AppDatabase::fileName))));
    // Qt reports the current user's own access in separate User flags beside the Owner ones. They
    // are masked out so that the comparison is exactly "owner may read, write and enter, nobody
    // else anything".
    QCOMPARE(QFile::permissions(folder) & ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

void TestAppDatabase::anotherConnectionsLockIsWaitedFor()
{
    // Another program holds the store's write lock for a moment: a transaction here waits for it
    // instead of failing at once with "database is locked".
    auto db = open();
    // Opens the store before the lock is taken. It also creates sync_meta, which the other
    // connection writes to.
    QCOMPARE(testkit::run(db->syncMeta().count()), 0);
    auto otro = std::make_unique<RawDb>(file());
    // BEGIN IMMEDIATE takes the write lock straight away instead of at the first write, and
    // without a COMMIT the lock stays held when exec returns.
    otro->exec("BEGIN IMMEDIATE; INSERT INTO sync_meta (clave, valor) VALUES ('otro', '1');");
    // Started without waiting for it, since it cannot finish until the lock is released further
    // down. hecho gives the task a result, as the transaction itself returns none.
    auto escritura = testkit::start(hecho(db->transaction([](Tx &tx) {
        tx.insert(SyncMetaCompanion::insert(QStringLiteral("mia"), QStringLiteral("2")));
    })));
    // A single-shot timer needs this thread's event loop, so the commit happens while waitUntil
    // below is waiting. The store therefore has to sit out the lock for about 100 ms without
    // blocking this thread.
    QTimer::singleShot(100, [&otro]() {
        otro->exec("COMMIT;");
        // Closes the other connection as well, so that nothing of it remains for the count at the
        // end.
        otro.reset();
    });
    QVERIFY(testkit::waitUntil([&] { return escritura->done; }));
    QVERIFY(!escritura->error);
    // Two rows: the one of the other connection and the one that waited for it. Neither write was
    // lost.
    QCOMPARE(testkit::run(db->syncMeta().count()), 2);
}

void TestAppDatabase::failedOpeningIsTriedAgain()
{
    // The store cannot be opened at first (here a folder stands where its file goes); once it can,
    // the next statement opens it: the first failure is not kept for the whole run.
    QVERIFY(QDir().mkpath(file()));
    // The folder in the file's place goes unnoticed at this point, since construction opens
    // nothing.
    auto db = open();
    QVERIFY_THROWS_EXCEPTION(DatabaseError, testkit::run(db->syncMeta().count()));
    // Removes the obstacle while the same AppDatabase object lives on, so the next statement shows
    // a new attempt of that object and not of a fresh one.
    QVERIFY(QDir(file()).removeRecursively());
    // A count of 0 rather than an error also means that the schema was created on this second
    // attempt.
    QCOMPARE(testkit::run(db->syncMeta().count()), 0);
}

void TestAppDatabase::newFileHasTheSchema()
{
    auto db = open();
    // Any statement would do: it opens the file and creates the schema before it runs itself.
    QCOMPARE(testkit::run(db->syncMeta().count()), 0);
    QVERIFY(QFile::exists(file()));

    RawDb raw(file());
    QCOMPARE(raw.value("PRAGMA user_version;"), QStringLiteral("3"));
    // WAL mode is stored in the file itself, so a second connection reports it without having set
    // it.
    QCOMPARE(raw.value("PRAGMA journal_mode;"), QStringLiteral("wal"));
    // Nine tables in schema order (SQLite adds its own sqlite_sequence), then the catalogue's search
    // index (its own tables follow it) and the three triggers that keep it; no view or own index.
    QStringList expectedNames;
    // ORDER BY rowid lists sqlite_master in the order of creation, so this comparison also fixes
    // the sequence of the tables and not just their names.
    for (const auto &t : expectedSchema())
        expectedNames.append(QString::fromLatin1(t.name));
    expectedNames.append(QStringLiteral("local_articulos_busqueda"));
    QCOMPARE(raw.rows("SELECT name FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                      "AND name NOT LIKE 'local_articulos_busqueda_%' ORDER BY rowid;"),
             expectedNames);
    // The automatic indexes left out are those SQLite makes for the TEXT primary keys. Whatever
    // else is not a table, a view or an extra index included, would show up in this list and fail
    // the comparison.
    QCOMPARE(raw.rows("SELECT name FROM sqlite_master WHERE type <> 'table' AND name NOT LIKE "
                      "'sqlite_autoindex_%' ORDER BY name;"),
             (QStringList {QStringLiteral("local_articulos_busqueda_alta"), QStringLiteral("local_articulos_busqueda_baja"),
                           QStringLiteral("local_articulos_busqueda_cambio")}));
    for (const auto &t : expectedSchema()) {
        // SQLite keeps the text of CREATE TABLE as it was given, so a changed CHECK, default or
        // column order is caught here even where table_info would not show it.
        QCOMPARE(raw.value(QByteArray("SELECT sql FROM sqlite_master WHERE name = '") + t.name + "';"),
                 QString::fromUtf8(t.create));
        // Checks the same table as SQLite understood it, which also guards against a slip in the
        // handwritten text above.
        QCOMPARE(columnsOf(raw, t.name), QString::fromUtf8(t.columns));
    }
}

void TestAppDatabase::filesAreOwnerOnly_data()
{
    QTest::addColumn<bool>("oldFiles");
    QTest::newRow("first open") << false;
    QTest::newRow("files of an older version, readable by all") << true;
}

void TestAppDatabase::filesAreOwnerOnly()
{
    QFETCH(bool, oldFiles);
    // The usual 0644 of a file made under a common umask.
    constexpr auto readableByAll = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
            | QFileDevice::ReadOther;
    if (oldFiles) {
        // The temporary connection closes at the end of the statement, leaving a real database
        // with user_version 0 for the store to take over.
        RawDb(file()).exec("CREATE TABLE vieja (x);");
        // The empty suffix stands for the database file itself. Append opens without truncating,
        // so that file keeps its table, while the two side files are created empty if they are not
        // there.
        for (const char *suffix : {"", "-journal", "-wal"}) {
            QFile f(file() + QLatin1String(suffix));
            QVERIFY(f.open(QIODevice::Append));
            f.close();
            QVERIFY(f.setPermissions(readableByAll));
        }
    }
    auto db = open();
    // A write, not just a read, so that the write-ahead log and its shared memory file exist when
    // the folder is listed.
    testkit::run(db->localArticulos().insert(articulo(QStringLiteral("a1"), QStringLiteral("Yerba"))));

    // The file, its WAL and shared memory while open, and whatever older files were there.
    const QStringList names = QDir(dir_->path()).entryList(QDir::Files);
    // Three is the database with its -wal and -shm files. Fewer would mean that the loop below had
    // missed the files it is there to check.
    QVERIFY2(names.size() >= 3, qPrintable(names.join(QLatin1Char(' '))));
    constexpr auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther;
    for (const QString &name : std::as_const(names)) {
        const QFileDevice::Permissions p = QFile::permissions(QDir(dir_->path()).filePath(name));
        // A single bit for group or others fails the test, and the message names the file.
        QVERIFY2(!(p & others), qPrintable(name));
        QVERIFY2(p & QFileDevice::ReadOwner && p & QFileDevice::WriteOwner, qPrintable(name));
    }
}

void TestAppDatabase::versionOneGetsTheSixNewTablesAndKeepsRows()
{
    {
        // The inner block closes this connection before the store opens the file, so the two do
        // not meet.
        RawDb raw(file());
        for (const auto &t : expectedSchema()) {
            const QByteArray name(t.name);
            // The three tables that a file of version 1 has. The remaining six of expectedSchema
            // are left out and have to come from the upgrade.
            if (name == "local_articulos" || name == "sync_queue_items" || name == "sync_meta")
                raw.exec(t.create);
        }
        // The rows leave out the columns with defaults, as the CREATE texts allow. The version is
        // set last and is what tells the store how far the file has got.
        raw.exec("INSERT INTO local_articulos (id, descripcion, precio_costo, precio_venta) VALUES ('a1', "
                 "'Yerba', 1, 2);"
                 "INSERT INTO sync_queue_items (tabla, entidad_id, payload) VALUES ('articulos', 'a1', '{}');"
                 "INSERT INTO sync_meta VALUES ('last_pull_at', '2025-01-01T00:00:00Z');"
                 "PRAGMA user_version = 1;");
    }
    auto db = open();
    // Whole rows are read back through the typed table, which needs each expected column to be
    // there after the upgrade.
    const auto articulos = testkit::run(db->localArticulos().select());
    QCOMPARE(articulos.size(), 1);
    QCOMPARE(articulos.first().descripcion, QStringLiteral("Yerba"));
    QCOMPARE(testkit::run(db->syncQueueItems().select()).size(), 1);
    QCOMPARE(testkit::run(db->syncMeta().singleOrNone(SyncMeta::clave.eq(QStringLiteral("last_pull_at"))))
                     ->valor,
             QStringLiteral("2025-01-01T00:00:00Z"));
    // A count of 0 proves that the table exists, since a missing one would make the statement fail
    // with "no such table".
    QCOMPARE(testkit::run(db->localVentas().count()), 0);
    QCOMPARE(testkit::run(db->operacionesPendientes().count()), 0);
    // The search index was built from the row already there.
    const auto hallados = testkit::run(db->read([](Tx &tx) { return busquedaarticulos::buscar(tx, QStringLiteral("yerba")); }));
    // Found with "yerba" for a stored "Yerba", so the index also ignores ASCII case on rows it
    // took over.
    QCOMPARE(hallados.filas.size(), 1);

    RawDb raw(file());
    QCOMPARE(raw.value("PRAGMA user_version;"), QStringLiteral("3"));
    // Ten is the nine tables of the schema plus the search table. The tables SQLite keeps for the
    // search table's own use are filtered out by their common prefix.
    QCOMPARE(raw.value("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence' "
                       "AND name NOT LIKE 'local_articulos_busqueda_%';"),
             QStringLiteral("10"));
}

void TestAppDatabase::currentOrNewerVersionCreatesNothing_data()
{
    QTest::addColumn<int>("version");
    // At 3, the version a new file gets, there is nothing left to upgrade.
    QTest::newRow("current") << 3;
    // A file written by a later program is left as it is too.
    QTest::newRow("newer") << 4;
}

void TestAppDatabase::currentOrNewerVersionCreatesNothing()
{
    QFETCH(int, version);
    {
        RawDb raw(file());
        // Just local_articulos, the first entry, with a version number that claims a complete
        // schema. A creation step that ran in spite of the number would fill in the other tables
        // and give itself away.
        raw.exec(expectedSchema().first().create);
        raw.exec(QByteArray("PRAGMA user_version = ") + QByteArray::number(version) + ";");
    }
    auto db = open();
    QCOMPARE(testkit::run(db->localArticulos().count()), 0);
    // A table the file lacks stays missing: nothing was created.
    QVERIFY(failureOf([&] {
                // The opening itself succeeded, as the count above shows. Only the statement that
                // needs the absent table fails, with SQLite's own message.
                testkit::run(db->localVentas().count());
            }).contains(QStringLiteral("no such table")));

    RawDb raw(file());
    // The number is not lowered either: a file at 4 still says 4.
    QCOMPARE(raw.value("PRAGMA user_version;"), QString::number(version));
    QCOMPARE(raw.value("SELECT count(*) FROM sqlite_master WHERE type = 'table';"), QStringLiteral("1"));
}

void TestAppDatabase::failedSchemaCheckIsRepeated()
{
    {
        auto db = open();
        // Statements of the opening: journal mode, synchronous, cache size, recursive triggers, user
        // version, then the creates.
        db->failStatementForTesting(7); // the second CREATE
        // Five statements come before the creates, so the seventh statement is the second CREATE.
        // The failure appears in the call that caused the opening, not in the constructor.
        const QString first = failureOf([&] { testkit::run(db->localArticulos().count()); });
        QCOMPARE(first, QStringLiteral("Fallo provocado de la base local"));
        RawDb raw(file());
        // Still 0 because the version is written after the tables. If it were written first, the
        // next opening would believe the schema complete and never create the rest.
        QCOMPARE(raw.value("PRAGMA user_version;"), QStringLiteral("0"));
        // The first table is visible to another connection, so it was not undone with the failure.
        // Repeating the check therefore has to cope with tables that are already there.
        QCOMPARE(raw.rows("SELECT name FROM sqlite_master WHERE type = 'table';"),
                 QStringList {QStringLiteral("local_articulos")});
    }
    // The next statement (of this run or the next) repeats the check; the first CREATE runs again
    // harmlessly.
    auto db = open();
    // A new store on the same half-made file, failing at the same place. That it gets as far as
    // the second CREATE again shows that the first one did no harm.
    db->failStatementForTesting(7);
    QVERIFY(!failureOf([&] { testkit::run(db->localArticulos().count()); }).isEmpty());
    // The injected failure was used up by the call before, so the same object now completes the
    // opening.
    QCOMPARE(testkit::run(db->syncMeta().count()), 0);
    RawDb raw(file());
    QCOMPARE(raw.value("PRAGMA user_version;"), QStringLiteral("3"));
}

void TestAppDatabase::insertTakesDefaults()
{
    auto db = open();
    // Gives just the two values that have no default, leaving the other columns to the database.
    testkit::run(db->localClientes().insert(
            LocalClientesCompanion::insert(QStringLiteral("c1"), QStringLiteral("Ana"))));
    const auto c = testkit::run(db->localClientes().singleOrNone(LocalClientes::id.eq(QStringLiteral("c1"))));
    QVERIFY(c);
    // The expected row is compared as a whole. Fields not set here keep their initial state, so
    // the optional columns have to come back without a value.
    LocalCliente expected;
    expected.id = QStringLiteral("c1");
    expected.nombre = QStringLiteral("Ana");
    expected.condicionIva = QStringLiteral("consumidor_final");
    expected.porcentajeDescuento = 0;
    expected.activo = true;
    expected.version = 1;
    expected.pendienteSync = false;
    QCOMPARE(*c, expected);
}

void TestAppDatabase::absentValueKeepsAndNullClears()
{
    auto db = open();
    auto a = articulo(QStringLiteral("a1"), QStringLiteral("Yerba"));
    a.marca = QStringLiteral("Playadito");
    a.rubro = QStringLiteral("Almacén");
    a.activo = false; // present: beats the default
    testkit::run(db->localArticulos().insert(a));

    LocalArticulosCompanion cambio; // every value absent
    // Two different things in one companion: a field never touched stays out of the UPDATE, while
    // sqlNull puts the column in it with NULL.
    cambio.rubro = db::sqlNull;
    // The result is the number of rows the update reached.
    QCOMPARE(testkit::run(db->localArticulos().update(LocalArticulos::id.eq(QStringLiteral("a1")), cambio)),
             1);

    const auto row = testkit::run(db->localArticulos().select()).first();
    QCOMPARE(row.marca, std::optional<QString>(QStringLiteral("Playadito"))); // absent: kept
    QCOMPARE(row.rubro, std::optional<QString>()); // null: cleared
    QCOMPARE(row.activo, false);
    QCOMPARE(row.stockActual, std::optional<qint64>()); // absent at insert, no default: NULL
}

void TestAppDatabase::writeCheckListsInvalidFields()
{
    auto db = open();
    // Starts complete, then two fields are spoiled in different ways: nota is given but null, and
    // cajaId is not given at all.
    auto mov = LocalCajaMovimientosCompanion::insert(QStringLiteral("m1"), QStringLiteral("c1"),
                                                     QStringLiteral("retiro"), -500, QString(),
                                                     QDateTime::currentDateTime());
    mov.nota = db::sqlNull;
    mov.cajaId = db::Value<QString>::absent();
    try {
        testkit::run(db->localCajaMovimientos().insert(mov));
        QFAIL("the insert was accepted");
    } catch (const InvalidDataError &e) {
        // Both faults are reported in one exception, in the order of the columns and not in the
        // order they were made above.
        QCOMPARE(e.problems(),
                 (QStringList {QStringLiteral("cajaId: falta y es obligatorio"),
                               QStringLiteral("nota: no puede ser nulo")}));
        QVERIFY(e.message().contains(
                QStringLiteral("LocalCajaMovimientosCompanion(id: Value(m1), cajaId: Value.absent()")));
    }
    // An update checks nulls only; a null in a NOT NULL column is refused there too.
    LocalCajaMovimientosCompanion sinNota;
    sinNota.nota = db::sqlNull;
    // An empty Where means every row. cajaId and the other required fields are absent here as
    // well, yet that is no fault in an update, where absent means unchanged.
    QVERIFY_THROWS_EXCEPTION(InvalidDataError,
                             testkit::run(db->localCajaMovimientos().update(db::Where(), sinNota)));
    // The refusals came before anything was written.
    QCOMPARE(testkit::run(db->localCajaMovimientos().count()), 0);

    mov.cajaId = QStringLiteral("c1");
    mov.nota = QString(); // an empty text is a text
    testkit::run(db->localCajaMovimientos().insert(mov));
    // The empty note comes back as text, which the NOT NULL column accepts. Only sqlNull or an
    // absent value would have been refused.
    QCOMPARE(testkit::run(db->localCajaMovimientos().select()).first().nota, QString());
}

void TestAppDatabase::updateWithoutValuesRunsNothing()
{
    auto db = open();
    testkit::run(db->localArticulos().insert(articulo(QStringLiteral("a1"), QStringLiteral("Yerba"))));
    // The armed failure works as a probe: it stays pending until a statement really runs.
    db->failStatementForTesting(1); // would fail the next statement that runs
    // Returns 0 without using up the failure, so no SQL was sent. An UPDATE without a SET part
    // would not even be valid.
    QCOMPARE(testkit::run(db->localArticulos().update(db::Where(), LocalArticulosCompanion())), 0);
    // The pending failure strikes here, which proves that the update above ran nothing. It strikes
    // once, and the same count then works.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, testkit::run(db->localArticulos().count()));
    QCOMPARE(testkit::run(db->localArticulos().count()), 1);

    // Only pendiente_sync changes when it is the one present value.
    auto a2 = articulo(QStringLiteral("a2"), QStringLiteral("Mate"));
    a2.pendienteSync = true;
    a2.stockActual = 7;
    testkit::run(db->localArticulos().insert(a2));
    // The row as it was before the change. Altering one field of this copy gives the expected row,
    // so an unintended change in another column is caught.
    const auto before
            = *testkit::run(db->localArticulos().singleOrNone(LocalArticulos::id.eq(QStringLiteral("a2"))));
    LocalArticulosCompanion limpio;
    limpio.pendienteSync = false;
    testkit::run(db->localArticulos().update(LocalArticulos::id.eq(QStringLiteral("a2")), limpio));
    auto expected = before;
    expected.pendienteSync = false;
    QCOMPARE(*testkit::run(db->localArticulos().singleOrNone(LocalArticulos::id.eq(QStringLiteral("a2")))),
             expected);
}

void TestAppDatabase::storageOfDateTimesAndBooleans()
{
    auto db = open();
    // A local time with 750 ms, to see what is left of it after storage in whole seconds.
    const QDateTime conMilis(QDate(2025, 6, 1), QTime(10, 15, 30, 750));
    auto caja = LocalCajasCompanion::insert(QStringLiteral("k1"), 1000, QStringLiteral("abierta"),
                                            QStringLiteral("d1"), conMilis);
    caja.cerradaEn = QDateTime::fromMSecsSinceEpoch(-1500, Qt::UTC); // 1969-12-31T23:59:58.500Z
    testkit::run(db->localCajas().insert(caja));

    const auto row = testkit::run(db->localCajas().select()).first();
    // The 750 ms are cut off and not rounded up: 10:15:30.750 comes back as 10:15:30.
    QCOMPARE(row.ocurridaEn, QDateTime(QDate(2025, 6, 1), QTime(10, 15, 30)));
    QCOMPARE(row.ocurridaEn.timeSpec(), Qt::LocalTime);
    RawDb raw(file());
    // -1500 ms divided by 1000 and cut toward zero is -1, where rounding down would give -2. The
    // difference only shows before 1970, which is why such a date is used.
    QCOMPARE(raw.value("SELECT cerrada_en FROM local_cajas;"), QStringLiteral("-1")); // toward zero, not -2

    // A boolean written outside the system as 2 reads as true (the CHECK is bypassed for the test).
    raw.exec("PRAGMA ignore_check_constraints = 1; UPDATE local_cajas SET pendiente_sync = 2;");
    // Anything but 0 counts as true when a boolean column is read.
    QCOMPARE(testkit::run(db->localCajas().select()).first().pendienteSync, true);
    // Reading did not tidy the stored value: it is still the integer 2.
    QCOMPARE(raw.value("SELECT typeof(pendiente_sync) || pendiente_sync FROM local_cajas;"),
             QStringLiteral("integer2"));
}

// The search makes its date-times at the local offset of each instant rather than in local time: the
// day, time of day, offset and instant of the local date-time any other read makes, and written back
// they store the same seconds. Zones that change their clocks (both ways), a half-hour zone, a date
// before 1970.
void TestAppDatabase::searchDateTimesAreTheLocalOnes_data()
{
    QTest::addColumn<QByteArray>("zona");
    QTest::addColumn<qint64>("segundos");
    // Writes an instant in UTC and turns it into seconds, so that the rows do not depend on the
    // zone of the machine that runs them.
    const auto utc = [](int y, int mo, int d, int h, int mi, int s = 0) {
        return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::UTC).toSecsSinceEpoch();
    };
    const QByteArray baires = "America/Argentina/Buenos_Aires";
    // At UTC-3, 03:00 UTC is 00:00 of the same day, the first moment at which the local date
    // changes.
    QTest::newRow("Buenos Aires, medianoche") << baires << utc(2025, 3, 5, 3, 0);
    // 02:59:59 UTC on the 6th is still 23:59:59 on the 5th, so an offset that is wrong by one hour
    // gives another date.
    QTest::newRow("Buenos Aires, último segundo del día") << baires << utc(2025, 3, 6, 2, 59, 59);
    // A negative number of seconds, which has to be split into day and time of day without
    // slipping by a day.
    QTest::newRow("Buenos Aires, 1960") << baires << utc(1960, 1, 1, 12, 0);
    // 01:59:59 at UTC+1. One second later, in the next row, the local clock reads 03:00:00 at
    // UTC+2, so the two rows stand on either side of the change.
    QTest::newRow("Berlín, último segundo de invierno") << QByteArray("Europe/Berlin") << utc(2025, 3, 30, 0, 59, 59);
    QTest::newRow("Berlín, primer segundo de verano") << QByteArray("Europe/Berlin") << utc(2025, 3, 30, 1, 0);
    // 00:30 UTC is 02:30 at UTC+2, and in the next row 01:30 UTC is 02:30 at UTC+1. The date and
    // wall clock are the same, so only the offset tells these two instants apart.
    QTest::newRow("Berlín, 02:30 de verano") << QByteArray("Europe/Berlin") << utc(2025, 10, 26, 0, 30);
    QTest::newRow("Berlín, 02:30 repetida de invierno") << QByteArray("Europe/Berlin") << utc(2025, 10, 26, 1, 30);
    // At UTC-3 in the southern summer this is local midnight, so daylight saving in January has to
    // be taken into account.
    QTest::newRow("Santiago, verano austral") << QByteArray("America/Santiago") << utc(2025, 1, 15, 3, 0);
    // UTC+5:30 turns 18:45 into 00:15 of the next day, which arithmetic in whole hours would get
    // wrong.
    QTest::newRow("Calcuta, media hora") << QByteArray("Asia/Kolkata") << utc(2025, 3, 4, 18, 45);
    QTest::newRow("UTC") << QByteArray("UTC") << utc(2025, 3, 5, 0, 0);
}

void TestAppDatabase::searchDateTimesAreTheLocalOnes()
{
    QFETCH(QByteArray, zona);
    QFETCH(qint64, segundos);
    // Declared before the store, so it outlives the store when the function ends.
    ZonaLocal enZona(zona);
    auto db = open();
    auto a = articulo(QStringLiteral("a1"), QStringLiteral("Yerba mate"));
    a.promocionDesde = db::fromUnixSeconds(segundos);
    testkit::run(db->localArticulos().insert(a));
    // The C library last looked at another zone (the system's changed since): the search looks again.
    qputenv("TZ", "Pacific/Kiritimati");
    // Makes the C library load the rules of a zone at UTC+14, far from those under test. TZ is
    // then set back without another tzset, so the library's cached zone is stale and a search that
    // trusted it would be many hours off.
    tzset();
    qputenv("TZ", zona);
    auto busqueda = db->read([](Tx &tx) { return busquedaarticulos::buscar(tx, QStringLiteral("yerba")); });
    // value(0) and value_or turn a missing row or date into a null date-time, so the comparisons
    // below fail in an orderly way instead of reading past the end.
    const QDateTime hallada = testkit::run(std::move(busqueda)).filas.value(0).promocionDesde.value_or(QDateTime());
    // The reference: the same column through an ordinary read, which gives local time.
    const QDateTime local = testkit::run(db->localArticulos().select()).value(0).promocionDesde.value_or(QDateTime());
    QCOMPARE(local.timeSpec(), Qt::LocalTime);
    // Parts are compared before the whole, because equality of QDateTime looks at the instant
    // alone. It would accept the same moment shown with another offset, and so with another clock
    // reading.
    QCOMPARE(hallada.date(), local.date());
    QCOMPARE(hallada.time(), local.time());
    QCOMPARE(hallada.offsetFromUtc(), local.offsetFromUtc());
    QCOMPARE(hallada, local);

    LocalArticulosCompanion cambio;
    // Writes back the value the search made, whose offset is fixed, into a second column that
    // still is empty.
    cambio.promocionHasta = hallada;
    testkit::run(db->localArticulos().update(LocalArticulos::id.eq(QStringLiteral("a1")), cambio));
    RawDb raw(file());
    // The raw number equals the one the test began with, so a round trip through the search moves
    // no date.
    QCOMPARE(raw.value("SELECT promocion_hasta FROM local_articulos;"), QString::number(segundos));
}

void TestAppDatabase::insertOrReplaceAndUpsert()
{
    auto db = open();
    // Values other than the defaults, so that losing them can be seen.
    auto a = articulo(QStringLiteral("a1"), QStringLiteral("Yerba"));
    a.stockActual = 12;
    a.version = 4;
    testkit::run(db->localArticulos().insert(a));
    testkit::run(db->batch([](Batch &b) {
        // Gives only the required values. Replacing deletes the old row and inserts a new one,
        // unlike an update, so what is not given is not kept.
        b.insertOrReplace(articulo(QStringLiteral("a1"), QStringLiteral("Yerba 1kg")));
    }));
    const auto row = testkit::run(db->localArticulos().select()).first();
    QCOMPARE(row.descripcion, QStringLiteral("Yerba 1kg"));
    QCOMPARE(row.stockActual, std::optional<qint64>()); // replaced whole
    // Back from 4 to the column's default.
    QCOMPARE(row.version, 1);

    // The same key twice: the first turn inserts and the second meets the conflict and updates.
    for (const char *when : {"2025-01-01T00:00:00Z", "2025-01-02T00:00:00Z"})
        testkit::run(db->syncMeta().insertOnConflictUpdate(
                SyncMetaCompanion::insert(QStringLiteral("last_pull_at"), QString::fromLatin1(when))));
    const auto meta = testkit::run(db->syncMeta().select());
    // One row holding the later value, where a plain insert would have failed on the primary key.
    QCOMPARE(meta.size(), 1);
    QCOMPARE(meta.first().valor, QStringLiteral("2025-01-02T00:00:00Z"));
}

void TestAppDatabase::queueIdsAreNeverReused()
{
    auto db = open();
    testkit::run(encolarOperacion(*db, QStringLiteral("crear_venta"), QStringLiteral("v1"), Json::object(),
                                  momento()));
    QCOMPARE(testkit::run(db->operacionesPendientes().select()).first().id, 1);
    // Empties the table, the case in which SQLite would start again at 1 for an ordinary integer
    // key.
    testkit::run(db->operacionesPendientes().remove(OperacionesPendientes::id.eq(1)));
    testkit::run(encolarOperacion(*db, QStringLiteral("crear_venta"), QStringLiteral("v2"), Json::object(),
                                  momento()));
    // AUTOINCREMENT remembers the highest id handed out even after its row is gone. An id of an
    // operation that was already dealt with can therefore not come to mean another one.
    QCOMPARE(testkit::run(db->operacionesPendientes().select()).first().id, 2);
}

void TestAppDatabase::rowsCompareAndPrint()
{
    SyncMetaData a {QStringLiteral("k"), QStringLiteral("v")};
    SyncMetaData b = a;
    QCOMPARE(a, b);
    // Equal rows must give equal hashes, or a QSet or QHash would treat them as different. Nothing
    // is asked of unequal ones, as hashes may collide.
    QCOMPARE(qHash(a), qHash(b));
    b.valor = QStringLiteral("w");
    QVERIFY(a != b);
    QCOMPARE(toText(a), QStringLiteral("SyncMetaData(clave: k, valor: v)"));
    SyncMetaCompanion c;
    // Shows that the printed form keeps a null value apart from an absent one, a difference that
    // matters when reading an error message.
    c.valor = db::sqlNull;
    QCOMPARE(toText(c),
             QStringLiteral(
                     "SyncMetaCompanion(clave: Value.absent(), valor: Value(null), rowid: Value.absent())"));
}

void TestAppDatabase::conditionsAndOrder()
{
    auto db = open();
    testkit::run(db->batch([](Batch &b) {
        // The id is the lower-cased description, so ordering by either column gives the same
        // sequence and the expected lists stay easy to follow.
        for (const char *d : {"Yerba", "Azúcar", "Mate", "Bombilla"})
            b.insertOrReplace(articulo(QString::fromUtf8(d).toLower(), QString::fromUtf8(d)));
    }));
    auto descripciones = [](const QList<LocalArticulo> &rows) {
        QStringList out;
        for (const auto &r : rows)
            out.append(r.descripcion);
        return out;
    };
    using A = LocalArticulos;
    // An id without a row ("otro") is passed over silently. The order comes from the second
    // argument and not from the order of the list.
    QCOMPARE(descripciones(testkit::run(db->localArticulos().select(
                     A::id.isIn({QStringLiteral("mate"), QStringLiteral("yerba"), QStringLiteral("otro")}),
                     A::descripcion.asc()))),
             (QStringList {QStringLiteral("Mate"), QStringLiteral("Yerba")}));
    // The brackets hold the alternative together: "mate" matches by id and "B%" adds Bombilla, and
    // both are active by default. The LIKE pattern is used as given here, with % as a wildcard.
    QCOMPARE(descripciones(testkit::run(db->localArticulos().select(
                     (A::id.eq(QStringLiteral("mate")) || A::descripcion.like(QStringLiteral("B%")))
                             && A::activo.eq(true),
                     A::id.asc()))),
             (QStringList {QStringLiteral("Bombilla"), QStringLiteral("Mate")}));
    // An empty list matches no row, rather than being dropped and so matching all of them.
    QCOMPARE(testkit::run(db->localArticulos().count(A::id.isIn({}))), 0);
    // A text that looks like SQL is only a value.
    QCOMPARE(testkit::run(db->localArticulos().count(A::id.eq(QStringLiteral("x' OR '1'='1")))), 0);
    // Removing nothing is no error and reports 0 rows.
    QCOMPARE(testkit::run(db->localArticulos().remove(A::id.eq(QStringLiteral("nada")))), 0);
}

void TestAppDatabase::singleOrNoneFailsOnTwoRows()
{
    auto db = open();
    const QDateTime ahora = QDateTime::currentDateTime();
    auto abierta = [&](const char *id) {
        return LocalCajasCompanion::insert(QString::fromLatin1(id), 0, QStringLiteral("abierta"),
                                           QStringLiteral("d1"), ahora);
    };
    // The condition for "the open till of this device", which by its meaning should fit one row at
    // most.
    const auto deEsteEquipo = LocalCajas::estado.eq(QStringLiteral("abierta"))
            && LocalCajas::deviceId.eq(QStringLiteral("d1"));
    // No match gives an empty optional and not an exception.
    QVERIFY(!testkit::run(db->localCajas().singleOrNone(deEsteEquipo)));
    testkit::run(db->localCajas().insert(abierta("k1")));
    QCOMPARE(testkit::run(db->localCajas().singleOrNone(deEsteEquipo))->id, QStringLiteral("k1"));
    testkit::run(db->localCajas().insert(abierta("k2")));
    // With two matches it refuses to choose. Returning the first would hide that the assumption of
    // a single row is broken.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, testkit::run(db->localCajas().singleOrNone(deEsteEquipo)));
}

void TestAppDatabase::likeSearchMatchesWildcardsLiterally_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("ids");
    // As a wildcard the % would also find a2, "Jabón 1000 natural", since that contains "100" too.
    QTest::newRow("percent") << QStringLiteral("100%") << QStringList {QStringLiteral("a1")};
    // As a wildcard the _ would also match the space in a4, "pack 2 velas".
    QTest::newRow("underscore") << QStringLiteral("_2")
                                << QStringList {QStringLiteral("a3"), QStringLiteral("a5")};
    // The backslash has to be searched for as itself even though escaping the other two characters
    // needs an escape character.
    QTest::newRow("backslash") << QStringLiteral("a\\b") << QStringList {QStringLiteral("a6")};
    QTest::newRow("ascii case") << QStringLiteral(
            "PACK") << QStringList {QStringLiteral("a3"), QStringLiteral("a4"), QStringLiteral("a5")};
    // Each of the two rows has the number in a different column, one as barcode and the other
    // inside its internal code.
    QTest::newRow("barcode or code") << QStringLiteral("7790")
                                     << QStringList {QStringLiteral("a2"), QStringLiteral("a4")};
}

void TestAppDatabase::likeSearchMatchesWildcardsLiterally()
{
    QFETCH(QString, texto);
    QFETCH(QStringList, ids);
    auto db = open();
    testkit::run(db->batch([](Batch &b) {
        agregar(b, "a1", "Jabón 100% natural");
        agregar(b, "a2", "Jabón 1000 natural", QStringLiteral("7790001"));
        agregar(b, "a3", "pack_2 velas");
        agregar(b, "a4", "pack 2 velas", std::nullopt, QStringLiteral("INT-7790"));
        agregar(b, "a5", "Pack_2x fósforos");
        agregar(b, "a6", "ruta a\\b");
    }));
    const QString t = texto.trimmed();
    using A = LocalArticulos;
    // contains() takes the text literally, in contrast to like(). Columns holding NULL make their
    // own part of the condition unknown, and the row can still match through another one.
    const auto rows = testkit::run(db->localArticulos().select(
            A::descripcion.contains(t) || A::codigoBarras.contains(t) || A::codigoInterno.contains(t),
            A::id.asc()));
    QStringList got;
    for (const auto &r : rows)
        got.append(r.id);
    QCOMPARE(got, ids);
}

namespace {

// Keeps the order of the rows, which the comparisons depend on.
QStringList idsOf(const QList<LocalArticulo> &rows)
{
    QStringList ids;
    for (const auto &r : rows)
        ids.append(r.id);
    return ids;
}

// The rows a plain LIKE scan gives, in the table's order.
QStringList likeIds(Tx &tx, const QString &t)
{
    using A = LocalArticulos;
    // Kept in a variable because the SQL text and its arguments are needed separately and have to
    // come from the same condition.
    const db::Where where = A::descripcion.contains(t) || A::codigoBarras.contains(t) || A::codigoInterno.contains(t);
    // Explicitly by rowid, since SQLite promises no order without ORDER BY and the lists are
    // compared item by item.
    return idsOf(tx.selectBySql<A>(db::selectColumnsSql<A>() + " WHERE " + where.sql() + " ORDER BY rowid",
                                   where.args()));
}

// The search's rows beside the scan's, for every text.
QCoro::Task<QList<std::pair<QStringList, QStringList>>> searchAndScan(AppDatabase &db, QStringList texts)
{
    // The list is captured by value, so the function keeps its own copy however long the read is
    // in waiting. Both results of a text are taken inside the same read, so no write of this store
    // falls between them.
    auto consulta = db.read([texts](Tx &tx) {
        QList<std::pair<QStringList, QStringList>> out;
        // A blank text means "no filter" for the search, so its counterpart is a plain select of
        // the whole table instead of a LIKE.
        for (const QString &t : texts)
            out.append({idsOf(busquedaarticulos::buscar(tx, t).filas), t.isEmpty() ? idsOf(tx.select<LocalArticulos>()) : likeIds(tx, t)});
        return out;
    });
    co_return co_await std::move(consulta);
}

// Asks the full-text index to check itself. The INSERT is a command to FTS5 and adds no row, and a
// mismatch makes it fail, which RawDb::exec records as a failure of the current test.
void indexIsWhole(const QString &file)
{
    // With rank 1 the check also compares the index with the rows of local_articulos.
    RawDb(file).exec("INSERT INTO local_articulos_busqueda (local_articulos_busqueda, rank) VALUES "
                     "('integrity-check', 1);");
}

} // namespace

void TestAppDatabase::searchIndexGivesTheRowsOfLike_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QStringList>("ids");
    // Shortens the rows below. The ids are given in the order of insertion, which is also the
    // order the search has to return.
    const auto l = [](std::initializer_list<const char *> ids) {
        QStringList out;
        for (const char *id : ids)
            out.append(QString::fromLatin1(id));
        return out;
    };
    QTest::newRow("word") << "yerba" << l({"a1", "a2", "a9"});
    QTest::newRow("ascii case") << "YERBA MATE" << l({"a1", "a9"});
    // The match may start inside one word and end inside the next, as in "yerBA MAte": the text is
    // a piece of the description and not a list of words.
    QTest::newRow("across words") << "ba ma" << l({"a1", "a9"});
    QTest::newRow("barcode") << "7790001" << l({"a1", "a2"});
    // Stored as "INT-001" and "int-002", so case is ignored in codes as well. "INT-9" lacks the
    // zeros and stays out.
    QTest::newRow("internal code") << "int-00" << l({"a3", "a4"});
    QTest::newRow("accent as typed") << "ñandú" << l({"a5"});
    // SQLite's LIKE folds case for ASCII letters only, so ñ and Ñ are different letters and the
    // search has to agree with it. The row above finds a5 and this one finds a6.
    QTest::newRow("accented capital is another letter") << "ÑANDÚ" << l({"a6"});
    QTest::newRow("no accent finds no accent") << "nandu" << l({});
    QTest::newRow("accented word") << "árbol" << l({"a7"});
    QTest::newRow("accented capitals not folded") << "ÁRBOL" << l({});
    QTest::newRow("percent literal") << "10%" << l({"a8"});
    QTest::newRow("underscore literal") << "_2x" << l({"a4"});
    // As a wildcard the _ would match the space in "yerba mate", giving a1 and a9.
    QTest::newRow("underscore not a wildcard") << "a_m" << l({});
    // A double quote has a meaning of its own in the query language of FTS5, so it has to arrive
    // there as ordinary text.
    QTest::newRow("quote") << "\"x\"" << l({"a10"});
    QTest::newRow("backslash") << "a\\b" << l({"a10"});
    QTest::newRow("one letter") << "%" << l({"a8"});
    // Finds the z in "Azúcar" and the capitals in "árbol de pino ZZ", so a single letter also
    // ignores ASCII case.
    QTest::newRow("one letter, case") << "Z" << l({"a3", "a7"});
    QTest::newRow("two letters") << "_2" << l({"a4"});
    // "dú" fits a5 but not the "DÚ" of a6, for the same reason as with the longer words.
    QTest::newRow("two letters, accent") << "dú" << l({"a5"});
    // a10 comes last although it sorts before a2 as text: the order is that of insertion.
    QTest::newRow("blank gives all") << "" << l({"a1", "a2", "a3", "a4", "a5", "a6", "a7", "a8", "a9", "a10"});
    QTest::newRow("nothing") << "zzzz" << l({});
}

void TestAppDatabase::searchIndexGivesTheRowsOfLike()
{
    QFETCH(QString, texto);
    QFETCH(QStringList, ids);
    auto db = open();
    testkit::run(db->batch([](Batch &b) {
        agregar(b, "a1", "Yerba mate suave 1 kg", QStringLiteral("7790001000"));
        agregar(b, "a2", "Yerba compuesta", QStringLiteral("7790001001"), QStringLiteral("INT-9"));
        agregar(b, "a3", "Azúcar", std::nullopt, QStringLiteral("INT-001"));
        agregar(b, "a4", "Pack_2x velas", std::nullopt, QStringLiteral("int-002"));
        agregar(b, "a5", "Galletitas ñandú");
        agregar(b, "a6", "GALLETITAS ÑANDÚ");
        agregar(b, "a7", "árbol de pino ZZ");
        agregar(b, "a8", "Descuento 10% jubilados");
        agregar(b, "a9", "YERBA MATE");
        agregar(b, "a10", "Cable \"x\" a\\b");
    }));
    // The list holds one text, so the first pair is the whole result. It is copied out, which
    // keeps it valid after the temporary list is gone.
    const auto [hallados, escaneados] = testkit::run(searchAndScan(*db, {texto})).first();
    // Compared twice: with the scan, to show that index and LIKE agree, and then with the
    // handwritten ids, to catch the case where both are wrong in the same way.
    QCOMPARE(hallados, escaneados);
    QCOMPARE(hallados, ids);
}

void TestAppDatabase::searchIndexFollowsWrites()
{
    auto db = open();
    const QStringList texts {QStringLiteral("yerba"), QStringLiteral("arroz"), QStringLiteral("7790"),
                             QStringLiteral("int-")};
    // Called after each write. It compares search and scan for the four texts, checks the ids for
    // the first of them ("yerba") against the list given, and finally has the index verify itself.
    const auto check = [&](const QStringList &yerba) {
        const auto r = testkit::run(searchAndScan(*db, texts));
        for (const auto &[hallados, escaneados] : r)
            QCOMPARE(hallados, escaneados);
        QCOMPARE(r.first().first, yerba);
        indexIsWhole(file());
    };
    auto a = articulo(QStringLiteral("a1"), QStringLiteral("Yerba suave"));
    a.codigoBarras = QStringLiteral("7790001");
    testkit::run(db->localArticulos().insert(a));
    // Not a match for "yerba", but it becomes one through the update that follows.
    testkit::run(db->localArticulos().insert(articulo(QStringLiteral("a2"), QStringLiteral("Arroz"))));
    check({QStringLiteral("a1")});

    LocalArticulosCompanion cambio;
    cambio.descripcion = QStringLiteral("Yerba compuesta");
    // a2 changes from "Arroz" to "Yerba compuesta", so its old words have to leave the index and
    // the new ones enter it.
    testkit::run(db->localArticulos().update(LocalArticulos::id.eq(QStringLiteral("a2")), cambio));
    check({QStringLiteral("a1"), QStringLiteral("a2")});

    LocalArticulosCompanion stock; // a write that leaves the searched columns alone
    stock.stockActual = 3;
    testkit::run(db->localArticulos().update(db::Where(), stock));
    check({QStringLiteral("a1"), QStringLiteral("a2")});

    // The pull writes by INSERT OR REPLACE: the replaced row leaves the index.
    testkit::run(db->batch([](Batch &b) {
        auto r = articulo(QStringLiteral("a1"), QStringLiteral("Fideos"));
        r.codigoInterno = QStringLiteral("INT-1");
        // a1 loses "Yerba" by being replaced, while a3 is new. SQLite fires delete triggers for a
        // row removed by REPLACE only when recursive triggers are on, so without that setting the
        // old text of a1 would stay in the index.
        b.insertAllOrReplace(QList<LocalArticulosCompanion> {r, articulo(QStringLiteral("a3"), QStringLiteral("Yerba"))});
    }));
    check({QStringLiteral("a2"), QStringLiteral("a3")});

    auto upsert = articulo(QStringLiteral("a3"), QStringLiteral("Arroz largo"));
    // Here the conflict becomes an update of the existing row, a different path from the
    // replacement above. "Arroz largo" takes a3 out of the results.
    testkit::run(db->localArticulos().insertOnConflictUpdate(upsert));
    check({QStringLiteral("a2")});

    testkit::run(db->localArticulos().remove(LocalArticulos::id.eq(QStringLiteral("a2"))));
    check({});

    // A transaction that fails leaves the index as the rows are.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, testkit::run(db->transaction([](Tx &tx) {
        // The row reaches both the table and the index before the exception, and undoing the
        // transaction has to remove it from both.
        tx.insert(articulo(QStringLiteral("a4"), QStringLiteral("Yerba")));
        throw std::runtime_error("falla");
    })));
    check({});
}

void TestAppDatabase::searchStopsAtTheLimit()
{
    auto db = open();
    QList<LocalArticulosCompanion> rows;
    // Five more than the default limit of 200 asserted below. The last row, "Arroz", does not
    // contain the texts searched for and counts only in the blank search.
    for (int i = 0; i < 205; ++i)
        rows.append(articulo(QStringLiteral("a%1").arg(i), QStringLiteral("Yerba %1").arg(i)));
    rows.append(articulo(QStringLiteral("b"), QStringLiteral("Arroz")));
    testkit::run(db->batch([rows](Batch &b) { b.insertAllOrReplace(rows); }));
    const auto buscar = [&](QString t, int limite) {
        auto consulta = db->read([t, limite](Tx &tx) { return busquedaarticulos::buscar(tx, t, limite); });
        return testkit::run(std::move(consulta));
    };
    // A word, a single letter and a blank text, so that the limit is seen to hold whatever the
    // length of the text.
    for (const QString &t : {QStringLiteral("yerba"), QStringLiteral("y"), QString()}) {
        const auto r = buscar(t, busquedaarticulos::kLimite);
        QCOMPARE(r.filas.size(), busquedaarticulos::kLimite);
        // Tells the caller that matches were left out, since a full page alone could also mean
        // exactly 200.
        QVERIFY(r.hayMas);
        QCOMPARE(r.filas.first().id, QStringLiteral("a0"));
        // With ids from a0 upwards in order of insertion, a199 is the two-hundredth: the limit
        // cuts from the end.
        QCOMPARE(r.filas.last().id, QStringLiteral("a199"));
    }
    // The limit equals the number of matches, the edge at which reporting more would be wrong.
    const auto justo = buscar(QStringLiteral("yerba"), 205);
    QCOMPARE(justo.filas.size(), 205);
    QVERIFY(!justo.hayMas);
}

void TestAppDatabase::versionTwoGetsTheSearchIndex()
{
    {
        RawDb raw(file());
        // The nine tables in full but neither the search table nor its triggers: this is what
        // version 2 lacks.
        for (const auto &t : expectedSchema())
            raw.exec(t.create);
        // One article has no barcode, so building the index has to accept NULL in a searched
        // column.
        raw.exec("INSERT INTO local_articulos (id, descripcion, codigo_barras, precio_costo, precio_venta) VALUES "
                 "('a1', 'Yerba mate', '7790001', 1, 2), ('a2', 'Arroz', NULL, 1, 2);"
                 "PRAGMA user_version = 2;");
    }
    auto db = open();
    // The second text lies in the middle of the barcode 7790001, which shows that the codes were
    // taken into the index along with the descriptions.
    const auto r = testkit::run(searchAndScan(*db, {QStringLiteral("yerba"), QStringLiteral("0001")}));
    QCOMPARE(r.at(0).first, QStringList {QStringLiteral("a1")});
    QCOMPARE(r.at(1).first, QStringList {QStringLiteral("a1")});
    indexIsWhole(file());
    // Kept from then on.
    testkit::run(db->localArticulos().remove(LocalArticulos::id.eq(QStringLiteral("a1"))));
    // The upgrade must also have added the triggers. With the index alone this removed article
    // would still be found.
    QCOMPARE(testkit::run(searchAndScan(*db, {QStringLiteral("yerba")})).first().first, QStringList());
    indexIsWhole(file());
    QCOMPARE(RawDb(file()).value("PRAGMA user_version;"), QStringLiteral("3"));
}

void TestAppDatabase::watchedQueriesFollowWrites()
{
    auto db = open();
    QList<qint64> counts;
    // The watch lives as long as the returned handle. counts is declared before it, so on leaving
    // the function the handle goes first and no delivery writes into a list that is gone.
    auto handle = db->localArticulos().watchCount(db::Where(), [&](qint64 n) { counts.append(n); });
    QList<QStringList> selections;
    auto selection
            = db->localArticulos().watch(LocalArticulos::activo.eq(true), LocalArticulos::descripcion.asc(),
                                         [&](const QList<LocalArticulo> &rows) {
                                             // Keeps each delivery as a list of its own, so both
                                             // the number of deliveries and their content can be
                                             // checked.
                                             QStringList d;
                                             for (const auto &r : rows)
                                                 d.append(r.descripcion);
                                             selections.append(d);
                                         });
    // Deliveries arrive later, through the event loop. It waits until there are as many as
    // expected and then compares the whole history, so a wrong or surplus value fails at once.
    auto expectCounts = [&](const QList<qint64> &expected) {
        return testkit::waitUntil([&] { return counts.size() >= expected.size(); }) && counts == expected;
    };
    // Watching begins with the present state, before any write has happened.
    QVERIFY(expectCounts({0}));

    testkit::run(db->localArticulos().insert(articulo(QStringLiteral("a1"), QStringLiteral("Yerba"))));
    QVERIFY(expectCounts({0, 1}));
    LocalArticulosCompanion cambio;
    cambio.descripcion = QStringLiteral("Yerba 500 g");
    testkit::run(db->localArticulos().update(LocalArticulos::id.eq(QStringLiteral("a1")), cambio));
    // The update leaves the number at 1, and yet it is delivered again: the trigger is a write to
    // the table and not a changed result.
    QVERIFY(expectCounts({0, 1, 1}));
    testkit::run(db->localArticulos().remove(LocalArticulos::id.eq(QStringLiteral("a1"))));
    QVERIFY(expectCounts({0, 1, 1, 0}));
    testkit::run(db->batch([](Batch &b) {
        // Two rows in one batch give a single delivery of 2, with no 1 in between, since watchers
        // hear of the commit and not of each row.
        b.insertAllOrReplace(
                QList<LocalArticulosCompanion> {articulo(QStringLiteral("b"), QStringLiteral("Mate")),
                                                articulo(QStringLiteral("c"), QStringLiteral("Bombilla"))});
    }));
    QVERIFY(expectCounts({0, 1, 1, 0, 2}));
    // The same five occasions as for the counts: the start, the insert, the update, the removal
    // and the batch.
    QVERIFY(testkit::waitUntil([&] { return selections.size() == 5; }));
    QCOMPARE(selections.last(), (QStringList {QStringLiteral("Bombilla"), QStringLiteral("Mate")}));

    // A write to another table, or a failed one, tells nobody here.
    testkit::run(db->syncMeta().insert(SyncMetaCompanion::insert(QStringLiteral("k"), QStringLiteral("v"))));
    // An empty companion lacks the required fields, so it is refused before it can write.
    QVERIFY_THROWS_EXCEPTION(InvalidDataError,
                             testkit::run(db->localArticulos().insert(LocalArticulosCompanion())));
    QCOMPARE(testkit::run(db->localArticulos().count()), 2); // any stray delivery would be in by now
    QCOMPARE(counts.size(), 5);

    // Ends the first watch alone. The second one carries on and serves below as proof that the
    // last write was delivered.
    handle.reset();
    testkit::run(db->localArticulos().remove(db::Where()));
    // Waiting for the sixth selection gives a stray count the time to arrive, which makes the
    // unchanged number in the next check meaningful.
    QVERIFY(testkit::waitUntil([&] { return selections.size() == 6; }));
    QCOMPARE(counts.size(), 5);
}

void TestAppDatabase::batchIsAllOrNothing()
{
    auto db = open();
    QList<LocalArticulosCompanion> rows;
    for (int i = 0; i < 100; ++i)
        rows.append(articulo(QStringLiteral("a%1").arg(i), QStringLiteral("Artículo %1").arg(i)));
    // In the middle of the list, so that there are valid rows before the bad one that could have
    // been written.
    rows[57].descripcion = db::sqlNull;
    try {
        // Capturing by reference is enough because testkit::run does not return until the batch
        // has ended, while rows is still there.
        testkit::run(db->batch([&](Batch &b) { b.insertAllOrReplace(rows); }));
        QFAIL("the batch was accepted");
    } catch (const InvalidDataError &e) {
        QCOMPARE(e.problems(), QStringList {QStringLiteral("descripcion: no puede ser nulo")});
    }
    // None of the 57 valid rows before the bad one was kept.
    QCOMPARE(testkit::run(db->localArticulos().count()), 0);

    rows[57].descripcion = QStringLiteral("Artículo 57");
    // The same list with that one value mended goes in whole, so the refused batch left nothing
    // behind that gets in its way.
    testkit::run(db->batch([&](Batch &b) { b.insertAllOrReplace(rows); }));
    QCOMPARE(testkit::run(db->localArticulos().count()), 100);
}

void TestAppDatabase::transactionCommitsTogether()
{
    auto db = open();
    const QDateTime ahora = QDateTime::currentDateTime();
    // The body is handed over to run later, so it takes its own copy of the time. What it returns
    // becomes the result of the transaction.
    const qint64 total = testkit::run(db->transaction([ahora](Tx &tx) {
        auto venta = LocalVentasCompanion::insert(QStringLiteral("v1"), QStringLiteral("efectivo"),
                                                  QStringLiteral("ticket"), 300, 0, 300, ahora);
        venta.pendienteSync = true;
        tx.insert(venta);
        // The line belongs to the sale by its id alone. Two at 150 make the 300 that the sale
        // gives as its total.
        tx.insert(LocalVentaItemsCompanion::insert(QStringLiteral("i1"), QStringLiteral("v1"),
                                                   QStringLiteral("a1"), 2, 150, 300));
        Json payload = Json::object();
        payload["total"] = 300;
        // The variant that takes the transaction, not the database, so the queued operation is
        // kept or lost together with the sale it describes.
        encolarOperacion(tx, QStringLiteral("crear_venta"), QStringLiteral("v1"), payload, ahora);
        return tx.count<LocalVentaItems>(); // reads see the transaction's own writes
    }));
    QCOMPARE(total, 1);
    // Read after the commit and outside the transaction, unlike the count taken inside it.
    QCOMPARE(testkit::run(db->localVentas().count()), 1);
    QCOMPARE(testkit::run(db->operacionesPendientes().count()), 1);
}

void TestAppDatabase::failureInsideTransactionLeavesNothing_data()
{
    QTest::addColumn<int>("failingStatement"); // 0: none injected
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("throwsAtEnd");
    // Statements: BEGIN, sale, line, queued operation, COMMIT.
    QTest::newRow("BEGIN fails") << 1 << QStringLiteral("crear_venta") << false;
    QTest::newRow("sale fails") << 2 << QStringLiteral("crear_venta") << false;
    QTest::newRow("line fails") << 3 << QStringLiteral("crear_venta") << false;
    QTest::newRow("queue insert fails") << 4 << QStringLiteral("crear_venta") << false;
    // The writes themselves have succeeded by then, so a failed COMMIT must still be followed by
    // undoing them.
    QTest::newRow("COMMIT fails") << 5 << QStringLiteral("crear_venta") << false;
    // The bad type is noticed in encolarOperacion, when the sale and its line have already been
    // inserted.
    QTest::newRow("unknown operation") << 0 << QStringLiteral("borrar_todo") << false;
    QTest::newRow("body throws after writing") << 0 << QStringLiteral("crear_venta") << true;
}

void TestAppDatabase::failureInsideTransactionLeavesNothing()
{
    QFETCH(int, failingStatement);
    QFETCH(QString, tipo);
    QFETCH(bool, throwsAtEnd);
    auto db = open();
    QList<qint64> counts;
    // Watches the queue so that the test can tell whether a failed transaction announces itself.
    auto handle = db->operacionesPendientes().watchCount(db::Where(), [&](qint64 n) { counts.append(n); });
    QVERIFY(testkit::waitUntil([&] { return counts.size() == 1; })); // also opened the file

    // Armed after the opening, whose own statements would otherwise use up the number. Statement 1
    // is now the BEGIN.
    db->failStatementForTesting(failingStatement);
    const QDateTime ahora = QDateTime::currentDateTime();
    // AppError is the common base of what can happen here, whether the database, the check of the
    // operation or the body itself ends the transaction.
    QVERIFY_THROWS_EXCEPTION(
            AppError, testkit::run(db->transaction([=](Tx &tx) {
                tx.insert(LocalVentasCompanion::insert(QStringLiteral("v1"), QStringLiteral("efectivo"),
                                                       QStringLiteral("ticket"), 300, 0, 300, ahora));
                tx.insert(LocalVentaItemsCompanion::insert(QStringLiteral("i1"), QStringLiteral("v1"),
                                                           QStringLiteral("a1"), 2, 150, 300));
                encolarOperacion(tx, tipo, QStringLiteral("v1"), Json::object(), ahora);
                if (throwsAtEnd)
                    throw AppError(QStringLiteral("se cortó"));
            })));
    // Clears what the rows may have left armed, so that the counts below are not hit by it.
    db->failStatementForTesting(0);
    // Working counts also show that no transaction was left half open by the failure.
    QCOMPARE(testkit::run(db->localVentas().count()), 0);
    QCOMPARE(testkit::run(db->localVentaItems().count()), 0);
    QCOMPARE(testkit::run(db->operacionesPendientes().count()), 0);
    // The one entry is the state at the start of the watch.
    QCOMPARE(counts.size(), 1); // nothing committed, nobody told

    // The connection is usable afterwards.
    testkit::run(encolarOperacion(*db, QStringLiteral("crear_venta"), QStringLiteral("v2"), Json::object(),
                                  ahora));
    QCOMPARE(testkit::run(db->operacionesPendientes().count()), 1);
}

void TestAppDatabase::closedDatabaseFailsStatements()
{
    auto db = open();
    QCOMPARE(testkit::run(db->syncMeta().count()), 0);
    // Waits until the close has finished, so the check after it does not depend on timing.
    testkit::run(db->close());
    QVERIFY(db->isClosed());
    // Closing is final. A store whose opening failed tries again at the next statement, but one
    // that was closed is not reopened behind the caller's back.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, testkit::run(db->syncMeta().count()));
}

void TestAppDatabase::missingDocumentsDirectoryFailsEveryStatement()
{
    // The folder comes from a coroutine, so it is asked for when a statement needs it. An empty
    // path stands for a system that names no documents folder.
    AppDatabase db(AppDatabase::DirectorySource([]() -> QCoro::Task<QString> { co_return QString(); }));
    const QString first = failureOf([&] { testkit::run(db.syncMeta().count()); });
    QCOMPARE(first, QStringLiteral("No se conoce la carpeta de documentos"));
    // A second statement, on another table, fails with the same message and not with some later
    // error caused by the first failure.
    QCOMPARE(failureOf([&] { testkit::run(db.localVentas().count()); }), first);
}

void TestAppDatabase::encolarOperacionPayloads_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QByteArray>("body"); // the online request's body
    QTest::addColumn<QDateTime>("ocurridaEn");
    QTest::addColumn<QByteArray>("expected"); // the stored payload
    const QDateTime utc = momento();
    // 18:07:12.345 at UTC-3 is the same instant as momento(), 21:07:12.345 UTC, so the payload
    // must not depend on how the time was expressed.
    const QDateTime offset(QDate(2025, 3, 5), QTime(18, 7, 12, 345), Qt::OffsetFromUTC, -3 * 3600);
    // The base case: the local id goes first, the moment goes last, and what lies between is
    // untouched. A null cliente_id is kept as null.
    QTest::newRow("crear_venta")
            << QStringLiteral("crear_venta")
            << QByteArray(
                       R"({"cliente_id":null,"forma_pago":"efectivo","items":[{"articulo_id":"a1","cantidad":2}],"total":2500})")
            << utc
            << QByteArray(
                       R"({"id":"L-1","cliente_id":null,"forma_pago":"efectivo","items":[{"articulo_id":"a1","cantidad":2}],"total":2500,"ocurrida_en":"2025-03-05T21:07:12.345Z"})");
    // Uses the time given with an offset, which has to be written in UTC with a final Z.
    QTest::newRow("abrir_caja with a name")
            << QStringLiteral("abrir_caja")
            << QByteArray(R"({"monto_inicial":10000,"device_id":"d1","nombre_dispositivo":"Caja 1"})")
            << offset
            << QByteArray(
                       R"({"id":"L-1","monto_inicial":10000,"device_id":"d1","nombre_dispositivo":"Caja 1","ocurrida_en":"2025-03-05T21:07:12.345Z"})");
    // A null device name is left out of the payload altogether, unlike the null client of a sale,
    // which stays.
    QTest::newRow("abrir_caja without a name")
            << QStringLiteral("abrir_caja")
            << QByteArray(R"({"monto_inicial":0,"device_id":"d1","nombre_dispositivo":null})") << utc
            << QByteArray(
                       R"({"id":"L-1","monto_inicial":0,"device_id":"d1","ocurrida_en":"2025-03-05T21:07:12.345Z"})");
    // An empty note is kept as an empty text and is not treated as missing.
    QTest::newRow("registrar_movimiento withdrawal")
            << QStringLiteral("registrar_movimiento")
            << QByteArray(R"({"caja_id":"k1","tipo":"retiro","monto":500,"nota":"","device_id":"d1"})") << utc
            << QByteArray(
                       R"({"id":"L-1","caja_id":"k1","tipo":"retiro","monto":500,"nota":"","device_id":"d1","ocurrida_en":"2025-03-05T21:07:12.345Z"})");
    // This type of operation carries no id of its own, so one found in the body ("x") is taken out
    // and the local id is not put in.
    QTest::newRow("cerrar_caja has no id")
            << QStringLiteral("cerrar_caja")
            << QByteArray(R"({"id":"x","caja_id":"k1","monto_final_declarado":12000,"device_id":"d1"})") << utc
            << QByteArray(
                       R"({"caja_id":"k1","monto_final_declarado":12000,"device_id":"d1","ocurrida_en":"2025-03-05T21:07:12.345Z"})");
    // The body already has both added fields. The id is not doubled, and the moment "antes" gives
    // way to the real one, which moves to the end.
    QTest::newRow("crear_venta sent with its id first")
            << QStringLiteral("crear_venta")
            << QByteArray(
                       R"({"id":"L-1","tipo_comprobante":"X","ocurrida_en":"antes","items":[{"articulo_id":"a1","cantidad":2}]})")
            << utc
            << QByteArray(
                       R"({"id":"L-1","tipo_comprobante":"X","items":[{"articulo_id":"a1","cantidad":2}],"ocurrida_en":"2025-03-05T21:07:12.345Z"})");
    // The local id wins over one given in the body, because the queue entry refers to the record
    // under its local id.
    QTest::newRow("crear_cliente with the service's id first")
            << QStringLiteral("crear_cliente") << QByteArray(R"({"id":"del-servicio","nombre":"Muñoz"})") << utc
            << QByteArray(R"({"id":"L-1","nombre":"Muñoz","ocurrida_en":"2025-03-05T21:07:12.345Z"})");
    // Again no id, and a moment in the middle of the body is dropped there and written anew at the
    // end.
    QTest::newRow("cerrar_caja without id, with a moment of its own")
            << QStringLiteral("cerrar_caja")
            << QByteArray(R"({"caja_id":"k1","monto_final_declarado":1,"ocurrida_en":"antes","device_id":"d1"})") << utc
            << QByteArray(R"({"caja_id":"k1","monto_final_declarado":1,"device_id":"d1","ocurrida_en":"2025-03-05T21:07:12.345Z"})");
    // The foreign id stands between other fields here, so the result shows that it is removed from
    // there and not just overwritten when it comes first.
    QTest::newRow("crear_cliente keeps the local id")
            << QStringLiteral("crear_cliente")
            << QByteArray(R"({"nombre":"Muñoz","id":"del-servicio","dni_cuit":"20-1"})") << utc
            << QByteArray(
                       R"({"id":"L-1","nombre":"Muñoz","dni_cuit":"20-1","ocurrida_en":"2025-03-05T21:07:12.345Z"})");
}

void TestAppDatabase::encolarOperacionPayloads()
{
    QFETCH(QString, tipo);
    QFETCH(QByteArray, body);
    QFETCH(QDateTime, ocurridaEn);
    QFETCH(QByteArray, expected);
    auto db = open();
    testkit::run(
            encolarOperacion(*db, tipo, QStringLiteral("L-1"), Json::parse(body.constData()), ocurridaEn));
    const auto rows = testkit::run(db->operacionesPendientes().select());
    QCOMPARE(rows.size(), 1);
    const OperacionesPendiente &op = rows.first();
    // Compared as text and not as parsed JSON, so the order of the keys, the spacing and the
    // unescaped "ñ" are part of what is checked.
    QCOMPARE(op.payload, QString::fromUtf8(expected));
    QCOMPARE(op.tipoOperacion, tipo);
    QCOMPARE(op.entidadLocalId, QStringLiteral("L-1"));
    // The column holds whole seconds, so the 345 ms survive in the payload alone. Comparing
    // QDateTime values goes by the instant, whatever zone each is expressed in.
    QCOMPARE(op.ocurridaEn, QDateTime(QDate(2025, 3, 5), QTime(21, 7, 12), Qt::UTC));
    QCOMPARE(op.estado, QStringLiteral("pendiente"));
    QCOMPARE(op.intentos, 0);
    QCOMPARE(op.ultimoError, std::nullopt);
    // This time is filled in by the database's own default and cannot be known exactly, so being
    // within a minute of now is accepted.
    QVERIFY(qAbs(op.creadaEn.secsTo(QDateTime::currentDateTime())) < 60);
}

void TestAppDatabase::encolarOperacionRefusesBadOperations()
{
    auto db = open();
    QCOMPARE(failureOf([&] {
                 testkit::run(encolarOperacion(*db, QStringLiteral("borrar_todo"), QStringLiteral("x"),
                                               Json::object(), momento()));
             }),
             QStringLiteral("Tipo de operación offline desconocido: borrar_todo"));
    try {
        // Two required fields are missing and the note is null. The type and the amount are good,
        // so they must not appear among the problems.
        testkit::run(encolarOperacion(*db, QStringLiteral("registrar_movimiento"), QStringLiteral("m1"),
                                      parsed(R"({"tipo":"ingreso","monto":1,"nota":null})"), momento()));
        QFAIL("accepted");
    } catch (const InvalidDataError &e) {
        // The missing fields and the wrong type arrive together in one exception, so the caller
        // sees everything there is to correct.
        QCOMPARE(e.problems(),
                 (QStringList {QStringLiteral("caja_id: falta"), QStringLiteral("device_id: falta"),
                               QStringLiteral("nota: debe ser un texto")}));
    }
    // Neither refusal left an entry in the queue.
    QCOMPARE(testkit::run(db->operacionesPendientes().count()), 0);
}

void TestAppDatabase::queuedOperationSurvivesSigkill()
{
    QProcess child;
    // Starts this same program again. The first argument sends it into encolarYEsperar and the
    // second gives it the folder of this test.
    child.setProgram(QCoreApplication::applicationFilePath());
    child.setArguments({QStringLiteral("--encolar-y-esperar"), dir_->path()});
    child.start();
    QVERIFY(child.waitForStarted());
    // Waits for the "ok" or for the child's early end, so that a child which dies does not cost
    // the full 20 seconds. The following check tells the two outcomes apart.
    QVERIFY(testkit::waitUntil(
            [&] {
                return child.readAllStandardOutput().contains("ok") || child.state() == QProcess::NotRunning;
            },
            20000));
    QCOMPARE(child.state(), QProcess::Running);
    child.kill(); // SIGKILL: no clean close, no checkpoint
    QVERIFY(child.waitForFinished());
    // CrashExit confirms that the signal ended the process and that it did not leave by itself
    // just before.
    QCOMPARE(child.exitStatus(), QProcess::CrashExit);
    // The rows are still only in the write-ahead log: the next opening must recover them from it.
    QVERIFY(QFileInfo(file() + QStringLiteral("-wal")).size() > 0);

    auto db = open();
    const auto rows = testkit::run(db->operacionesPendientes().select());
    // Both halves of the transaction are there, the queued operation here and its sale below.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first().entidadLocalId, QStringLiteral("v-sigkill"));
    QCOMPARE(testkit::run(db->localVentas().count()), 1);
}

// The child of queuedOperationSurvivesSigkill: writes a sale and its queued operation, says "ok"
// and waits to be killed.
static int encolarYEsperar(int argc, char **argv)
{
    // Needed for the event loop, which the tasks use and which later keeps the process waiting.
    QCoreApplication app(argc, argv);
    // The argument after the switch is the folder, decoded with the system's encoding as it comes
    // from the command line.
    AppDatabase db(QString::fromLocal8Bit(argv[2]));
    const QDateTime ahora = QDateTime::currentDateTime();
    // Returns after the commit, so the "ok" that follows is a promise that the rows are in the
    // file or its log.
    testkit::run(db.transaction([ahora](Tx &tx) {
        auto venta = LocalVentasCompanion::insert(QStringLiteral("v-sigkill"), QStringLiteral("efectivo"),
                                                  QStringLiteral("ticket"), 100, 0, 100, ahora);
        venta.pendienteSync = true;
        tx.insert(venta);
        encolarOperacion(tx, QStringLiteral("crear_venta"), QStringLiteral("v-sigkill"), Json::object(),
                         ahora);
    }));
    std::fputs("ok\n", stdout);
    // Output to a pipe is buffered, so without the flush the parent would wait for an "ok" that
    // never leaves this process.
    std::fflush(stdout);
    // Stays in the event loop with the database still open. Returning would close it in good
    // order, and the parent would then be testing an ordinary exit.
    return app.exec();
}

// One executable plays both parts: started with the switch it becomes the waiting child, and
// otherwise it runs the tests. The switch has to match the one queuedOperationSurvivesSigkill
// passes.
QUELVARA_TEST_MAIN_CON_HIJO(TestAppDatabase, ::testkit::AppDePrueba::SinVentanas, "--encolar-y-esperar", 3, encolarYEsperar)

#include "tst_app_database.moc"
