#include "core/offline/sqlite_connection.h"

#include "core/logging.h"

#include <QDir>
#include <QFile>
#include <QMutex>

#include <ctime>

namespace db {

QString escapeLike(const QString &text)
{
    QString out;
    out.reserve(text.size() + 4);
    for (const QChar c : text) {
        if (c == u'\\' || c == u'%' || c == u'_')
            out += u'\\';
        out += c;
    }
    return out;
}

QDateTime LocalOffsets::at(qint64 seconds) const
{
    // localtime_r, unlike localtime, need not read the zone again: it is read here, once.
    if (!zoneRead_) {
        tzset();
        zoneRead_ = true;
    }
    const time_t t = time_t(seconds);
    tm local {};
    if (qint64(t) == seconds && localtime_r(&t, &local))
        return QDateTime::fromSecsSinceEpoch(seconds, Qt::OffsetFromUTC, int(local.tm_gmtoff));
    return fromUnixSeconds(seconds);
}

Where Where::combine(const Where &a, const Where &b, const char *op)
{
    if (a.isEmpty())
        return b;
    if (b.isEmpty())
        return a;
    QList<SqlArg> args = a.args_;
    args.append(b.args_);
    return Where(QByteArray("(" + a.sql_ + ")" + op + "(" + b.sql_ + ")"), std::move(args));
}

void bindNull(sqlite3_stmt *stmt, int index)
{
    sqlite3_bind_null(stmt, index);
}

void bindArg(sqlite3_stmt *stmt, int index, const SqlArg &arg)
{
    if (const auto *i = std::get_if<qint64>(&arg))
        bindValue(stmt, index, *i);
    else if (const auto *s = std::get_if<QString>(&arg))
        bindValue(stmt, index, *s);
    else
        bindNull(stmt, index);
}

void useSystemTemporaryDirectory()
{
    static QMutex mutex;
    static bool done = false;
    QMutexLocker lock(&mutex);
    if (done)
        return;
    const QString dir = QDir::tempPath();
    if (!dir.isEmpty()) {
        char *copy = sqlite3_mprintf("%s", QDir::toNativeSeparators(dir).toUtf8().constData());
        if (!copy)
            throw DatabaseError(QStringLiteral("Sin memoria para la carpeta temporal de SQLite"),
                                SQLITE_NOMEM);
        sqlite3_free(sqlite3_temp_directory);
        sqlite3_temp_directory = copy;
    }
    done = true;
}

// How long a statement waits for another connection's lock before it fails with SQLITE_BUSY.
constexpr int kBusyTimeoutMs = 5000;

// The store holds customers' data: its file is created readable and writable by its owner only, and
// an existing file, journal or WAL is narrowed to that. SQLite gives the journal, WAL and shared-memory
// files it creates later the database file's mode.
namespace {

void restrictToOwner(const QString &path)
{
    if (path.isEmpty() || path == QLatin1String(":memory:") || path.startsWith(QLatin1String("file:")))
        return;
    constexpr QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    QFile file(path);
    if (!file.exists()) {
        if (!file.open(QIODevice::ReadWrite | QIODevice::NewOnly, ownerOnly))
            return; // SQLite reports why the file cannot be opened
        file.close();
    }
    for (const char *suffix : {"", "-journal", "-wal", "-shm"}) {
        QFile existing(path + QLatin1String(suffix));
        if (existing.exists() && !existing.setPermissions(ownerOnly))
            qCWarning(lcDatabase) << "could not narrow the permissions of" << existing.fileName();
    }
}

} // namespace

Connection::Connection(std::shared_ptr<std::atomic<int>> failCountdown)
    : failCountdown_(std::move(failCountdown))
{ }

Connection::~Connection()
{
    close();
}

void Connection::open(const QString &path)
{
    close();
    restrictToOwner(path);
    sqlite3 *db = nullptr;
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        const QString message
                = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close(db);
        throw DatabaseError(QStringLiteral("No se pudo abrir la base local %1: %2").arg(path, message), rc);
    }
    db_ = db;
    sqlite3_extended_result_codes(db_, 1);
    // A LIKE against a bound pattern otherwise makes SQLite plan its statement again each time the
    // pattern is bound, for a prefix optimisation that needs a NOCASE index, which no table has: the
    // kept search statements would be compiled anew on every search. Plans never depend on bound
    // values here (no statistics are gathered), so keeping them changes no plan.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_QPSG, 1, nullptr);
    // Another copy of the program may hold the store for a moment (its own transaction, its opening
    // of a new file): wait for it rather than fail at once with "database is locked".
    sqlite3_busy_timeout(db_, kBusyTimeoutMs);
}

void Connection::close()
{
    for (sqlite3_stmt *s : std::as_const(byText_))
        sqlite3_finalize(s);
    for (sqlite3_stmt *s : std::as_const(byKey_))
        sqlite3_finalize(s);
    byText_.clear();
    byKey_.clear();
    if (db_) {
        const int rc = sqlite3_close(db_);
        if (rc != SQLITE_OK)
            qCWarning(lcDatabase) << "closing the local database failed:" << sqlite3_errstr(rc);
        db_ = nullptr;
    }
}

void Connection::fail(int code, const QString &what) const
{
    const QString detail
            = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString::fromUtf8(sqlite3_errstr(code));
    throw DatabaseError(QString(what + QStringLiteral(": ") + detail), code);
}

sqlite3_stmt *Connection::prepare(const QByteArray &sql)
{
    if (!db_)
        throw DatabaseError(QStringLiteral("La base local no está abierta"), SQLITE_MISUSE);
    sqlite3_stmt *stmt = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT, &stmt,
                                      nullptr);
    if (rc != SQLITE_OK)
        fail(rc, QStringLiteral("No se pudo preparar la sentencia"));
    return stmt;
}

sqlite3_stmt *Connection::prepared(const QByteArray &sql)
{
    if (sqlite3_stmt *s = byText_.value(sql))
        return s;
    // Conditions with sets of values make statements of many shapes: keep the cache bounded.
    if (byText_.size() >= 256) {
        for (sqlite3_stmt *s : std::as_const(byText_))
            sqlite3_finalize(s);
        byText_.clear();
    }
    sqlite3_stmt *s = prepare(sql);
    byText_.insert(sql, s);
    return s;
}

void Connection::beginStatement()
{
    if (!db_)
        throw DatabaseError(QStringLiteral("La base local no está abierta"), SQLITE_MISUSE);
    if (failCountdown_->load(std::memory_order_relaxed) > 0 && failCountdown_->fetch_sub(1) == 1)
        throw DatabaseError(QStringLiteral("Fallo provocado de la base local"), SQLITE_IOERR);
}

bool Connection::step(sqlite3_stmt *stmt)
{
    const int rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    fail(rc, QStringLiteral("La sentencia falló"));
}

bool Connection::hasTable(const char *name)
{
    if (!db_)
        throw DatabaseError(QStringLiteral("La base local no está abierta"), SQLITE_MISUSE);
    // Without a column name SQLite only looks the table up; a view is not a table.
    const int rc = sqlite3_table_column_metadata(db_, nullptr, name, nullptr, nullptr, nullptr, nullptr, nullptr,
                                                 nullptr);
    if (rc == SQLITE_OK)
        return true;
    if (rc == SQLITE_ERROR)
        return false;
    fail(rc, QStringLiteral("No se pudo leer el esquema"));
}

void Connection::rollback()
{
    if (!db_ || sqlite3_get_autocommit(db_))
        return;
    char *message = nullptr;
    if (sqlite3_exec(db_, "ROLLBACK;", nullptr, nullptr, &message) != SQLITE_OK)
        qCWarning(lcDatabase) << "rollback failed:" << message;
    sqlite3_free(message);
}

void Connection::bindArgs(sqlite3_stmt *stmt, const QList<SqlArg> &args, int firstIndex)
{
    for (qsizetype i = 0; i < args.size(); ++i)
        bindArg(stmt, firstIndex + int(i), args.at(i));
}

void Connection::exec(const QByteArray &sql)
{
    beginStatement();
    sqlite3_stmt *stmt = prepared(sql);
    StatementUse use(stmt);
    while (step(stmt)) { }
}

qint64 Connection::queryInteger(const QByteArray &sql)
{
    beginStatement();
    sqlite3_stmt *stmt = prepared(sql);
    StatementUse use(stmt);
    return step(stmt) ? sqlite3_column_int64(stmt, 0) : 0;
}

QString Connection::queryText(const QByteArray &sql)
{
    beginStatement();
    sqlite3_stmt *stmt = prepared(sql);
    StatementUse use(stmt);
    return step(stmt) ? readValue<QString>(stmt, 0) : QString();
}

} // namespace db
