#pragma once
// The local database: one SQLite file, one connection on one worker thread. Every query is a message
// to the worker; its result is awaited on the caller's (UI) thread, which never waits on SQLite.
//
//   auto rows = co_await db.localArticulos().select(LocalArticulos::descripcion.contains(texto));
//   co_await db.localCajas().update(LocalCajas::id.eq(id), cambios);
//   auto escribir = [=](Tx &tx) {                   // runs on the worker; all or nothing
//       tx.insert(venta);
//       encolarOperacion(tx, u"crear_venta"_s, id, payload, ahora);
//   };
//   auto transaccion = db.transaction(escribir);
//   co_await std::move(transaccion);
//
// Build the awaited object first, as above: GCC 12 miscompiles a lambda written inside a co_await
// expression (the heap is corrupted at run time).

#include "core/logging.h"
#include "core/offline/sqlite_connection.h"
#include "core/offline/tables.h"

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <QAbstractEventDispatcher>
#include <QFuture>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QPromise>
#include <QSet>
#include <QString>
#include <QThread>

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>

class AppDatabase;
namespace db {
class DatabaseWorker;
}

// Statements of one job, run synchronously on the worker. Inside AppDatabase::transaction they all
// commit together or not at all; elsewhere each commits by itself. Every write first runs the write
// check of its companion (InvalidDataError, nothing written).
class Tx
{
public:
    template<typename C>
    qint64 insert(const C &companion)
    {
        return write<typename C::Table>(companion, InsertKind::Insert);
    }
    // INSERT OR REPLACE: a row with the same key is removed first, so absent values take their defaults.
    template<typename C>
    qint64 insertOrReplace(const C &companion)
    {
        return write<typename C::Table>(companion, InsertKind::Replace);
    }
    // INSERT, and on a key conflict an update of that row with the present values.
    template<typename C>
    qint64 insertOnConflictUpdate(const C &companion)
    {
        return write<typename C::Table>(companion, InsertKind::Upsert);
    }

    template<typename D>
    QList<typename D::Row> select(const db::Where &where = {}, std::optional<db::Order> order = {})
    {
        return rows<D>(where, order, -1);
    }
    // None, the one matching row, or a DatabaseError when more than one matches.
    template<typename D>
    std::optional<typename D::Row> singleOrNone(const db::Where &where)
    {
        const QList<typename D::Row> found = rows<D>(where, std::nullopt, 2);
        if (found.size() > 1)
            throw DatabaseError(QStringLiteral("Se esperaba a lo sumo una fila de %1 y hay más")
                                        .arg(QLatin1StringView(D::tableName)));
        if (found.isEmpty())
            return std::nullopt;
        return found.first();
    }
    template<typename D>
    qint64 count(const db::Where &where = {})
    {
        QByteArray sql = "SELECT COUNT(*) FROM " + db::quotedTable<D>();
        appendWhere(sql, where);
        conn_.beginStatement();
        sqlite3_stmt *stmt = conn_.prepared(sql);
        db::StatementUse use(stmt);
        conn_.bindArgs(stmt, where.args());
        return conn_.step(stmt) ? sqlite3_column_int64(stmt, 0) : 0;
    }

    // Sets the present values on every matching row; the number of rows changed. A companion with
    // no present value runs nothing and changes nothing.
    template<typename C>
    int update(const db::Where &where, const C &companion)
    {
        using D = typename C::Table;
        check<D>(companion, false);
        const QList<QByteArray> columns = db::presentColumns<D>(db::presenceMask<D>(companion));
        if (columns.isEmpty())
            return 0;
        QByteArray sql = "UPDATE " + db::quotedTable<D>() + " SET ";
        for (qsizetype i = 0; i < columns.size(); ++i)
            sql += QByteArray((i ? ", " : "") + columns.at(i) + " = ?");
        appendWhere(sql, where);
        conn_.beginStatement();
        sqlite3_stmt *stmt = conn_.prepared(sql);
        db::StatementUse use(stmt);
        const int next = db::bindCompanion<D>(stmt, companion, 1);
        conn_.bindArgs(stmt, where.args(), next);
        conn_.step(stmt);
        touched_.insert(D::tableName);
        return conn_.changes();
    }

    // Deletes every matching row; the number deleted.
    template<typename D>
    int remove(const db::Where &where)
    {
        QByteArray sql = "DELETE FROM " + db::quotedTable<D>();
        appendWhere(sql, where);
        conn_.beginStatement();
        sqlite3_stmt *stmt = conn_.prepared(sql);
        db::StatementUse use(stmt);
        conn_.bindArgs(stmt, where.args());
        conn_.step(stmt);
        touched_.insert(D::tableName);
        return conn_.changes();
    }

    // The rows of a statement whose result columns are D's columns in order (db::selectColumnsSql<D>()
    // or db::columnsSql<D>(alias)); every value in `args` is bound, none is written into `sql`.
    template<typename D>
    QList<typename D::Row> selectBySql(const QByteArray &sql, const QList<db::SqlArg> &args = {},
                                       db::DateTimes dates = db::DateTimes::Local)
    {
        conn_.beginStatement();
        sqlite3_stmt *stmt = conn_.prepared(sql);
        db::StatementUse use(stmt);
        conn_.bindArgs(stmt, args);
        std::optional<db::LocalOffsets> offsets;
        if (dates == db::DateTimes::AtLocalOffset)
            offsets.emplace();
        QList<typename D::Row> out;
        while (conn_.step(stmt))
            out.append(db::readRow<D>(stmt, offsets ? &*offsets : nullptr));
        return out;
    }

    // Whether the file has a table or virtual table of that name.
    bool hasTable(const char *name)
    {
        conn_.beginStatement();
        return conn_.hasTable(name);
    }

    // The tables written so far.
    const QSet<const char *> &touched() const { return touched_; }

private:
    friend class AppDatabase;
    friend class db::DatabaseWorker;
    explicit Tx(db::Connection &conn) : conn_(conn) { }

    enum class InsertKind { Insert, Replace, Upsert };

    static void appendWhere(QByteArray &sql, const db::Where &where)
    {
        if (!where.isEmpty())
            sql += " WHERE " + where.sql();
    }

    template<typename D>
    static void check(const typename D::Companion &companion, bool isInsert)
    {
        QStringList problems = db::checkCompanion<D>(companion, isInsert);
        if (!problems.isEmpty())
            throw InvalidDataError(db::companionText<D>(companion), std::move(problems));
    }

    template<typename D>
    QList<typename D::Row> rows(const db::Where &where, std::optional<db::Order> order, int limit)
    {
        QByteArray sql = db::selectColumnsSql<D>();
        appendWhere(sql, where);
        if (order)
            sql += QByteArray(" ORDER BY \"" + QByteArray(order->column) + "\" ASC");
        if (limit > 0)
            sql += " LIMIT " + QByteArray::number(limit);
        return selectBySql<D>(sql, where.args());
    }

    template<typename D>
    qint64 write(const typename D::Companion &companion, InsertKind kind)
    {
        check<D>(companion, true);
        const quint64 mask = db::presenceMask<D>(companion);
        // An upsert that cannot carry its clause (no value at all) is a plain insert.
        if (mask == 0 && kind == InsertKind::Upsert)
            kind = InsertKind::Insert;
        conn_.beginStatement();
        sqlite3_stmt *stmt = conn_.prepared(db::StatementKey {D::tableName, int(kind), mask},
                                            [&] { return insertSql<D>(mask, kind); });
        db::StatementUse use(stmt);
        db::bindCompanion<D>(stmt, companion, 1);
        conn_.step(stmt);
        touched_.insert(D::tableName);
        return conn_.lastInsertRowid();
    }

    template<typename D>
    static QByteArray insertSql(quint64 mask, InsertKind kind)
    {
        QByteArray sql = kind == InsertKind::Replace ? "INSERT OR REPLACE INTO " : "INSERT INTO ";
        sql += db::quotedTable<D>();
        const QList<QByteArray> columns = db::presentColumns<D>(mask);
        if (columns.isEmpty())
            return sql + " DEFAULT VALUES";
        sql += " (" + columns.join(", ") + ") VALUES (";
        for (qsizetype i = 0; i < columns.size(); ++i)
            sql += i ? ", ?" : "?";
        sql += ')';
        if (kind == InsertKind::Upsert) {
            const QByteArray key = QByteArray("\"" + QByteArray(D::primaryKey) + "\"");
            QByteArrayList sets;
            for (const QByteArray &c : columns) {
                if (c != key)
                    sets.append(QByteArray(c + " = excluded." + c));
            }
            sql += " ON CONFLICT (" + key + ") DO ";
            sql += sets.isEmpty() ? QByteArray("NOTHING") : QByteArray("UPDATE SET " + sets.join(", "));
        }
        return sql;
    }

    db::Connection &conn_;
    QSet<const char *> touched_;
};

// The insert-or-replace statements of one batch, collected on the caller's thread.
class Batch
{
public:
    template<typename C>
    void insertOrReplace(C companion)
    {
        ops_.append([c = std::move(companion)](Tx &tx) { tx.insertOrReplace(c); });
    }
    template<typename C>
    void insertAllOrReplace(QList<C> companions)
    {
        ops_.append([list = std::move(companions)](Tx &tx) {
            for (const C &c : list)
                tx.insertOrReplace(c);
        });
    }

private:
    friend class AppDatabase;
    QList<std::function<void(Tx &)>> ops_;
};

namespace db {

// The outcome of one job, carried from the worker to the thread that awaits it. The worker keeps the
// value or the failure, then sends one queued call to that thread's event dispatcher (it outlives the
// database), which resumes the waiting coroutine: one wake-up of that thread, no lock shared with it.
// The awaiting thread reads the outcome only in that call, after the worker wrote it.
template<typename R>
class Reply : public std::enable_shared_from_this<Reply<R>>
{
public:
    explicit Reply(QObject *receiver) : receiver_(receiver) { }

    // On the worker: the value (none for void) or the failure, then send().
    template<typename... V>
    void keep(V &&...value)
    {
        if constexpr (!std::is_void_v<R>)
            value_.emplace(std::forward<V>(value)...);
    }
    void keepError(std::exception_ptr error) { error_ = std::move(error); }
    void send()
    {
        QMetaObject::invokeMethod(
                receiver_,
                [self = this->shared_from_this()]() {
                    self->sent_ = true;
                    if (self->waiting_)
                        std::exchange(self->waiting_, {}).resume();
                },
                Qt::QueuedConnection);
    }

    // Awaits the reply once, on the thread that made it (the awaiter may be copied: it only points).
    struct Awaiter
    {
        std::shared_ptr<Reply> reply;
        bool await_ready() const noexcept { return reply->sent_; }
        void await_suspend(std::coroutine_handle<> waiting) const noexcept { reply->waiting_ = waiting; }
        R await_resume() const
        {
            if (reply->error_)
                std::rethrow_exception(reply->error_);
            if constexpr (!std::is_void_v<R>)
                return std::move(*reply->value_);
        }
    };

private:
    struct Nothing
    {
    };
    QObject *receiver_;
    std::conditional_t<std::is_void_v<R>, Nothing, std::optional<R>> value_;
    std::exception_ptr error_;
    std::coroutine_handle<> waiting_;
    bool sent_ = false;
};

// A watched query: it stops when its handle goes.
struct WatchState
{
    std::atomic<bool> alive {true};
    std::atomic<bool> queued {false};
    const char *table = nullptr;
    // Runs on the worker: runs the query on `tx` (or takes the failure to open the file) and sends the
    // outcome to the watcher's thread.
    std::function<void(Tx *tx, std::exception_ptr openError)> rerun;
};

class WatchHandle
{
public:
    WatchHandle() = default;
    WatchHandle(std::shared_ptr<WatchState> state, QPointer<AppDatabase> db)
        : state_(std::move(state)), db_(std::move(db))
    { }
    WatchHandle(WatchHandle &&other) noexcept = default;
    WatchHandle &operator=(WatchHandle &&other) noexcept
    {
        if (this != &other) {
            reset();
            state_ = std::move(other.state_);
            db_ = std::move(other.db_);
        }
        return *this;
    }
    ~WatchHandle() { reset(); }
    void reset();

private:
    std::shared_ptr<WatchState> state_;
    QPointer<AppDatabase> db_;
};

using ErrorCallback = std::function<void(const std::exception &)>;

// The accessor object of one table: the awaited operations on it.
template<typename D>
class Table
{
public:
    using Row = typename D::Row;

    explicit Table(AppDatabase *db) : db_(db) { }

    QCoro::Task<QList<Row>> select(Where where = {}, std::optional<Order> order = {});
    // None, the one matching row, or a DatabaseError when two or more match.
    QCoro::Task<std::optional<Row>> singleOrNone(Where where);
    QCoro::Task<qint64> count(Where where = {});

    // The current rows at once, then again after every write through this database that touches the
    // table (after the commit, for batches and transactions). Callbacks run on the caller's thread.
    WatchHandle watch(Where where, std::optional<Order> order, std::function<void(const QList<Row> &)> onRows,
                      ErrorCallback onError = {});
    WatchHandle watchCount(Where where, std::function<void(qint64)> onCount, ErrorCallback onError = {});

    // The new rowid.
    template<typename C>
    requires std::same_as<C, typename D::Companion> QCoro::Task<qint64> insert(C companion);
    template<typename C>
    requires std::same_as<C, typename D::Companion> QCoro::Task<qint64> insertOnConflictUpdate(C companion);
    // The number of rows changed.
    template<typename C>
    requires std::same_as<C, typename D::Companion> QCoro::Task<int> update(Where where, C companion);
    // The number of rows deleted.
    QCoro::Task<int> remove(Where where);

private:
    AppDatabase *db_;
};

} // namespace db

class AppDatabase : public QObject
{
    Q_OBJECT
public:
    // 3: the catalogue's search index (local_articulos_busqueda and its triggers).
    static constexpr int schemaVersion = 3;
    static constexpr const char *fileName = "app_quelvara.sqlite";

    // Gives the documents directory; asked once, on a later turn of the event loop or at the first
    // statement. The application passes its path provider; tests pass a folder of their own.
    using DirectorySource = std::function<QCoro::Task<QString>()>;

    explicit AppDatabase(DirectorySource documentsDirectory, QObject *parent = nullptr);
    explicit AppDatabase(const QString &documentsDirectory, QObject *parent = nullptr);
    // Closes if needed and waits for the worker to finish the statements already sent.
    ~AppDatabase() override;

    db::Table<LocalArticulos> &localArticulos();
    db::Table<LocalClientes> &localClientes();
    db::Table<LocalCajas> &localCajas();
    db::Table<LocalCajaMovimientos> &localCajaMovimientos();
    db::Table<LocalVentas> &localVentas();
    db::Table<LocalVentaItems> &localVentaItems();
    db::Table<SyncQueueItems> &syncQueueItems();
    db::Table<OperacionesPendientes> &operacionesPendientes();
    db::Table<SyncMeta> &syncMeta();

    // Runs `body` on the worker inside one transaction: everything it writes is committed together,
    // or, when it throws, rolled back and the failure passed on. The body must not touch objects of
    // other threads; it gets what it needs by copy. Its result is the transaction's.
    template<typename F>
    auto transaction(F body) -> QCoro::Task<std::invoke_result_t<F &, Tx &>>
    {
        using R = std::invoke_result_t<F &, Tx &>;
        return submit<R>(std::function<R(Tx &)>(std::move(body)), Mode::Transaction);
    }

    // Runs `body`, which only reads, on the worker as one job: no other statement runs between its
    // reads. Same rules for the body as above.
    template<typename F>
    auto read(F body) -> QCoro::Task<std::invoke_result_t<F &, Tx &>>
    {
        using R = std::invoke_result_t<F &, Tx &>;
        return submit<R>(std::function<R(Tx &)>(std::move(body)), Mode::Read);
    }

    // Insert-or-replace statements, collected by `build` now, run as one transaction of their own.
    QCoro::Task<> batch(const std::function<void(Batch &)> &build);

    // Ends the connection and the worker. Statements already sent run first; later ones fail.
    QCoro::Task<> close();
    bool isClosed() const { return closed_; }

    // The file's path, once the documents directory is known.
    QString path() const { return path_; }

    // Tests: the n-th statement from now (1 = the next one) fails with a DatabaseError.
    void failStatementForTesting(int n) { failCountdown_->store(n); }

    // Plumbing of the table objects; not for callers.
    enum class Mode { Read, Write, Transaction };
    template<typename R>
    QCoro::Task<R> submit(std::function<R(Tx &)> fn, Mode mode);
    template<typename R>
    db::WatchHandle watchQuery(const char *table, std::function<R(Tx &)> query,
                               std::function<void(const R &)> deliver, db::ErrorCallback onError);
    void unregisterWatch(const std::shared_ptr<db::WatchState> &state);

private:
    struct Job
    {
        std::function<void(db::DatabaseWorker &)> run;
        std::function<void(std::exception_ptr)> fail;
    };

    void init();
    void startPreparation();
    QCoro::Task<> prepare();
    void post(Job job);
    void postToWorker(std::function<void(db::DatabaseWorker &)> fn);
    void registerWatch(const std::shared_ptr<db::WatchState> &state);
    static void execute(db::DatabaseWorker &worker, const std::function<void(Tx &)> &body, Mode mode);
    void failWaiting(const std::exception_ptr &error);
    Job shutdownJob(std::shared_ptr<QPromise<void>> promise);

    enum class Preparation { NotStarted, Running, Done };

    DirectorySource directorySource_;
    QString path_;
    Preparation preparation_ = Preparation::NotStarted;
    bool closed_ = false;
    bool shutdownSent_ = false;
    QList<Job> waiting_; // sent before the preparation ended
    QThread *thread_ = nullptr;
    db::DatabaseWorker *worker_ = nullptr;
    std::shared_ptr<std::atomic<int>> failCountdown_ = std::make_shared<std::atomic<int>>(0);

    std::unique_ptr<db::Table<LocalArticulos>> localArticulos_;
    std::unique_ptr<db::Table<LocalClientes>> localClientes_;
    std::unique_ptr<db::Table<LocalCajas>> localCajas_;
    std::unique_ptr<db::Table<LocalCajaMovimientos>> localCajaMovimientos_;
    std::unique_ptr<db::Table<LocalVentas>> localVentas_;
    std::unique_ptr<db::Table<LocalVentaItems>> localVentaItems_;
    std::unique_ptr<db::Table<SyncQueueItems>> syncQueueItems_;
    std::unique_ptr<db::Table<OperacionesPendientes>> operacionesPendientes_;
    std::unique_ptr<db::Table<SyncMeta>> syncMeta_;
};

// ---- templates ----

template<typename R>
QCoro::Task<R> AppDatabase::submit(std::function<R(Tx &)> fn, Mode mode)
{
    if (closed_)
        throw DatabaseError(QStringLiteral("La base local está cerrada"), SQLITE_MISUSE);
    auto reply = std::make_shared<db::Reply<R>>(QAbstractEventDispatcher::instance(thread()));
    Job job;
    job.run = [reply, fn = std::move(fn), mode](db::DatabaseWorker &worker) {
        try {
            if constexpr (std::is_void_v<R>)
                execute(worker, fn, mode);
            else
                execute(
                        worker, [&](Tx &tx) { reply->keep(fn(tx)); }, mode);
        } catch (...) {
            reply->keepError(std::current_exception());
        }
        reply->send();
    };
    job.fail = [reply](std::exception_ptr error) {
        reply->keepError(std::move(error));
        reply->send();
    };
    post(std::move(job));
    typename db::Reply<R>::Awaiter respuesta {std::move(reply)};
    if constexpr (std::is_void_v<R>)
        co_await respuesta;
    else
        co_return co_await respuesta;
}

template<typename R>
db::WatchHandle AppDatabase::watchQuery(const char *table, std::function<R(Tx &)> query,
                                        std::function<void(const R &)> deliver, db::ErrorCallback onError)
{
    auto state = std::make_shared<db::WatchState>();
    state->table = table;
    AppDatabase *self = this; // alive while the worker runs: the destructor waits for it
    std::weak_ptr<db::WatchState> weak = state;
    // The callbacks are only called on this object's thread; the worker passes them on untouched.
    struct Callbacks
    {
        std::function<void(const R &)> deliver;
        db::ErrorCallback onError;
    };
    auto callbacks = std::make_shared<const Callbacks>(Callbacks {std::move(deliver), std::move(onError)});
    state->rerun = [self, weak, callbacks, query = std::move(query)](Tx *tx, std::exception_ptr error) {
        std::optional<R> result;
        if (!error) {
            try {
                result.emplace(query(*tx));
            } catch (...) {
                error = std::current_exception();
            }
        }
        QMetaObject::invokeMethod(
                self,
                [weak, callbacks, result = std::move(result), error]() {
                    const auto s = weak.lock();
                    if (!s || !s->alive)
                        return;
                    if (!error) {
                        callbacks->deliver(*result);
                        return;
                    }
                    try {
                        std::rethrow_exception(error);
                    } catch (const std::exception &e) {
                        if (callbacks->onError)
                            callbacks->onError(e);
                        else
                            qCWarning(lcDatabase) << "a watched query failed:" << e.what();
                    }
                },
                Qt::QueuedConnection);
    };
    registerWatch(state);
    return db::WatchHandle(state, QPointer<AppDatabase>(this));
}

namespace db {

template<typename D>
QCoro::Task<QList<typename D::Row>> Table<D>::select(Where where, std::optional<Order> order)
{
    return db_->submit<QList<Row>>([where, order](Tx &tx) { return tx.select<D>(where, order); },
                                   AppDatabase::Mode::Read);
}

template<typename D>
QCoro::Task<std::optional<typename D::Row>> Table<D>::singleOrNone(Where where)
{
    return db_->submit<std::optional<Row>>([where](Tx &tx) { return tx.singleOrNone<D>(where); },
                                           AppDatabase::Mode::Read);
}

template<typename D>
QCoro::Task<qint64> Table<D>::count(Where where)
{
    return db_->submit<qint64>([where](Tx &tx) { return tx.count<D>(where); }, AppDatabase::Mode::Read);
}

template<typename D>
WatchHandle Table<D>::watch(Where where, std::optional<Order> order,
                            std::function<void(const QList<Row> &)> onRows, ErrorCallback onError)
{
    return db_->watchQuery<QList<Row>>(
            D::tableName, [where, order](Tx &tx) { return tx.select<D>(where, order); }, std::move(onRows),
            std::move(onError));
}

template<typename D>
WatchHandle Table<D>::watchCount(Where where, std::function<void(qint64)> onCount, ErrorCallback onError)
{
    return db_->watchQuery<qint64>(
            D::tableName, [where](Tx &tx) { return tx.count<D>(where); },
            [onCount = std::move(onCount)](const qint64 &n) { onCount(n); }, std::move(onError));
}

template<typename D>
template<typename C>
requires std::same_as<C, typename D::Companion> QCoro::Task<qint64> Table<D>::insert(C companion)
{
    return db_->submit<qint64>([c = std::move(companion)](Tx &tx) { return tx.insert(c); },
                               AppDatabase::Mode::Write);
}

template<typename D>
template<typename C>
requires std::same_as<C, typename D::Companion> QCoro::Task<qint64>
Table<D>::insertOnConflictUpdate(C companion)
{
    return db_->submit<qint64>([c = std::move(companion)](Tx &tx) { return tx.insertOnConflictUpdate(c); },
                               AppDatabase::Mode::Write);
}

template<typename D>
template<typename C>
requires std::same_as<C, typename D::Companion> QCoro::Task<int> Table<D>::update(Where where, C companion)
{
    return db_->submit<int>([where, c = std::move(companion)](Tx &tx) { return tx.update(where, c); },
                            AppDatabase::Mode::Write);
}

template<typename D>
QCoro::Task<int> Table<D>::remove(Where where)
{
    return db_->submit<int>([where](Tx &tx) { return tx.remove<D>(where); }, AppDatabase::Mode::Write);
}

} // namespace db
