#include "core/offline/app_database.h"

#include "core/logging.h"
#include "core/offline/busqueda_articulos.h"

#include <QDir>
#include <QFile>
#include <QThread>

namespace db {

// Lives on the worker thread and owns the connection. Everything here runs on that thread.
class DatabaseWorker : public QObject
{
public:
    explicit DatabaseWorker(std::shared_ptr<std::atomic<int>> failCountdown) : conn_(std::move(failCountdown))
    { }

    // Where the file is, or why there is none; sent once the preparation has ended.
    void setTarget(const QString &path, std::exception_ptr error)
    {
        path_ = path;
        openError_ = std::move(error);
    }

    // The open connection; the first call opens the file and checks its schema. A store that has no
    // place is that for good; a failure to open the file (another program holding it locked, a disk
    // that was full) is tried again by the next statement.
    Connection &connection()
    {
        if (closed_)
            throw DatabaseError(QStringLiteral("La base local está cerrada"), SQLITE_MISUSE);
        if (openError_)
            std::rethrow_exception(openError_);
        if (conn_.isOpen())
            return conn_;
        try {
            useSystemTemporaryDirectory();
            conn_.open(path_);
            // WAL with a sync of every commit: a write whose call returned survives a crash.
            const QString mode = conn_.queryText("PRAGMA journal_mode=WAL;");
            if (mode.compare(QLatin1StringView("wal"), Qt::CaseInsensitive) != 0)
                qCWarning(lcDatabase) << "the local database could not use WAL; journal mode:" << mode;
            conn_.exec("PRAGMA synchronous=FULL;");
            // Room for the whole catalogue in SQLite's page cache: the offline search scans it.
            conn_.exec("PRAGMA cache_size=-32768;");
            // The catalogue's search index is kept by triggers: the row an INSERT OR REPLACE removes
            // must fire its delete trigger too.
            conn_.exec("PRAGMA recursive_triggers=ON;");
            checkSchema();
        } catch (...) {
            conn_.close();
            throw;
        }
        return conn_;
    }

    // Re-runs the watches of the written tables (at most one pending re-run per watch).
    void notify(const QSet<const char *> &tables)
    {
        for (const char *table : tables) {
            for (const auto &state : std::as_const(watches_[table])) {
                if (!state->alive || state->queued.exchange(true))
                    continue;
                QMetaObject::invokeMethod(
                        this,
                        [this, state]() {
                            state->queued = false;
                            run(state);
                        },
                        Qt::QueuedConnection);
            }
        }
    }

    void addWatch(const std::shared_ptr<WatchState> &state)
    {
        watches_[state->table].append(state);
        run(state);
    }

    void removeWatch(const std::shared_ptr<WatchState> &state)
    {
        auto it = watches_.find(state->table);
        if (it != watches_.end())
            it->removeAll(state);
    }

    void shutdown()
    {
        closed_ = true;
        watches_.clear();
        conn_.close();
    }

private:
    void run(const std::shared_ptr<WatchState> &state)
    {
        if (!state->alive || closed_)
            return;
        Connection *conn = nullptr;
        try {
            conn = &connection();
        } catch (...) {
            state->rerun(nullptr, std::current_exception());
            return;
        }
        Tx tx(*conn);
        state->rerun(&tx, nullptr);
    }

    template<typename... D>
    void create()
    {
        (conn_.exec(createTableSql<D>()), ...);
    }

    // Brings the file to the current schema. A new file gets the nine tables and the catalogue's
    // search index; a file of version 1 gets the six tables it lacks and keeps the rows of the other
    // three; a file of version 1 or 2 gets the index, filled from the articles it holds. The version
    // is raised only after every step succeeded (each can run again); a file of a newer version
    // keeps its tables and its version.
    void checkSchema()
    {
        const qint64 version = conn_.queryInteger("PRAGMA user_version;");
        if (version == 0) {
            create<LocalArticulos, LocalClientes, LocalCajas, LocalCajaMovimientos, LocalVentas,
                   LocalVentaItems, SyncQueueItems, OperacionesPendientes, SyncMeta>();
            for (const QByteArray &sql : busquedaarticulos::esquema())
                conn_.exec(sql);
        } else if (version < AppDatabase::schemaVersion) {
            if (version < 2)
                create<LocalClientes, LocalCajas, LocalCajaMovimientos, LocalVentas, LocalVentaItems,
                       OperacionesPendientes>();
            conn_.exec("BEGIN IMMEDIATE;");
            try {
                for (const QByteArray &sql : busquedaarticulos::esquema())
                    conn_.exec(sql);
                conn_.exec(busquedaarticulos::reconstruccion());
                conn_.exec("COMMIT;");
            } catch (...) {
                conn_.rollback();
                throw;
            }
        } else if (version > AppDatabase::schemaVersion) {
            qCDebug(lcDatabase).nospace()
                    << "the local database is at schema version " << version << ", above "
                    << AppDatabase::schemaVersion << "; it is used as it is and keeps its version";
        }
        if (version < AppDatabase::schemaVersion)
            conn_.exec(QByteArray("PRAGMA user_version = " + QByteArray::number(AppDatabase::schemaVersion)
                                  + ";"));
    }

    Connection conn_;
    QString path_;
    std::exception_ptr openError_;
    bool closed_ = false;
    QHash<const char *, QList<std::shared_ptr<WatchState>>> watches_;
};

void WatchHandle::reset()
{
    if (!state_)
        return;
    state_->alive = false;
    if (db_)
        db_->unregisterWatch(state_);
    state_.reset();
}

} // namespace db

namespace {

QCoro::Task<QString> givenDirectory(QString directory)
{
    co_return directory;
}

std::exception_ptr closedError()
{
    return std::make_exception_ptr(
            DatabaseError(QStringLiteral("La base local está cerrada"), SQLITE_MISUSE));
}

} // namespace

AppDatabase::AppDatabase(DirectorySource documentsDirectory, QObject *parent)
    : QObject(parent), directorySource_(std::move(documentsDirectory))
{
    init();
}

AppDatabase::AppDatabase(const QString &documentsDirectory, QObject *parent)
    : AppDatabase(DirectorySource([documentsDirectory]() { return givenDirectory(documentsDirectory); }),
                  parent)
{ }

void AppDatabase::init()
{
    thread_ = new QThread(this);
    thread_->setObjectName(QStringLiteral("quelvara-database"));
    worker_ = new db::DatabaseWorker(failCountdown_);
    worker_->moveToThread(thread_);
    connect(thread_, &QThread::finished, worker_, &QObject::deleteLater);
    thread_->start();
    // The preparation starts on a later turn of the event loop, or at the first statement.
    QMetaObject::invokeMethod(
            this, [this]() { startPreparation(); }, Qt::QueuedConnection);
}

AppDatabase::~AppDatabase()
{
    closed_ = true;
    if (preparation_ != Preparation::Done) {
        // Nothing reached the worker yet; what waits for the preparation fails.
        failWaiting(closedError());
        shutdownSent_ = false;
    }
    if (!shutdownSent_) {
        shutdownSent_ = true;
        postToWorker(shutdownJob(nullptr).run);
    }
    // Only the statements already sent are left; the worker ends after them.
    thread_->wait();
}

db::Table<LocalArticulos> &AppDatabase::localArticulos()
{
    if (!localArticulos_)
        localArticulos_ = std::make_unique<db::Table<LocalArticulos>>(this);
    return *localArticulos_;
}

db::Table<LocalClientes> &AppDatabase::localClientes()
{
    if (!localClientes_)
        localClientes_ = std::make_unique<db::Table<LocalClientes>>(this);
    return *localClientes_;
}

db::Table<LocalCajas> &AppDatabase::localCajas()
{
    if (!localCajas_)
        localCajas_ = std::make_unique<db::Table<LocalCajas>>(this);
    return *localCajas_;
}

db::Table<LocalCajaMovimientos> &AppDatabase::localCajaMovimientos()
{
    if (!localCajaMovimientos_)
        localCajaMovimientos_ = std::make_unique<db::Table<LocalCajaMovimientos>>(this);
    return *localCajaMovimientos_;
}

db::Table<LocalVentas> &AppDatabase::localVentas()
{
    if (!localVentas_)
        localVentas_ = std::make_unique<db::Table<LocalVentas>>(this);
    return *localVentas_;
}

db::Table<LocalVentaItems> &AppDatabase::localVentaItems()
{
    if (!localVentaItems_)
        localVentaItems_ = std::make_unique<db::Table<LocalVentaItems>>(this);
    return *localVentaItems_;
}

db::Table<SyncQueueItems> &AppDatabase::syncQueueItems()
{
    if (!syncQueueItems_)
        syncQueueItems_ = std::make_unique<db::Table<SyncQueueItems>>(this);
    return *syncQueueItems_;
}

db::Table<OperacionesPendientes> &AppDatabase::operacionesPendientes()
{
    if (!operacionesPendientes_)
        operacionesPendientes_ = std::make_unique<db::Table<OperacionesPendientes>>(this);
    return *operacionesPendientes_;
}

db::Table<SyncMeta> &AppDatabase::syncMeta()
{
    if (!syncMeta_)
        syncMeta_ = std::make_unique<db::Table<SyncMeta>>(this);
    return *syncMeta_;
}

QCoro::Task<> AppDatabase::batch(const std::function<void(Batch &)> &build)
{
    Batch b;
    build(b);
    return transaction([ops = std::move(b.ops_)](Tx &tx) {
        for (const auto &op : ops)
            op(tx);
    });
}

AppDatabase::Job AppDatabase::shutdownJob(std::shared_ptr<QPromise<void>> promise)
{
    Job job;
    job.run = [promise](db::DatabaseWorker &worker) {
        worker.shutdown();
        QThread::currentThread()->quit();
        if (promise)
            promise->finish();
    };
    job.fail = [promise](std::exception_ptr error) {
        if (promise) {
            promise->setException(error);
            promise->finish();
        }
    };
    return job;
}

QCoro::Task<> AppDatabase::close()
{
    if (closed_)
        co_return;
    closed_ = true;
    shutdownSent_ = true;
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> future = promise->future();
    post(shutdownJob(promise));
    co_await future;
}

void AppDatabase::startPreparation()
{
    if (preparation_ != Preparation::NotStarted)
        return;
    preparation_ = Preparation::Running;
    auto task = prepare();
    Q_UNUSED(task); // runs on its own; catches every failure
}

QCoro::Task<> AppDatabase::prepare()
{
    QPointer<AppDatabase> self(this);
    QString path;
    std::exception_ptr error;
    try {
        const QString directory = co_await directorySource_();
        if (directory.isEmpty())
            throw DatabaseError(QStringLiteral("No se conoce la carpeta de documentos"));
        // A new account may have no documents folder yet.
        if (!QDir(directory).exists()) {
            if (!QDir().mkpath(directory))
                throw DatabaseError(QStringLiteral("No se pudo crear la carpeta %1").arg(directory));
            // The store holds residents' and customers' data: a folder made for it is its owner's
            // alone, whatever the process's umask.
            if (!QFile::setPermissions(directory, QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                          | QFileDevice::ExeOwner))
                qCWarning(lcDatabase) << "could not narrow the permissions of" << directory;
        }
        path = QDir::toNativeSeparators(QDir(directory).filePath(QLatin1StringView(fileName)));
    } catch (...) {
        error = std::current_exception();
    }
    if (!self)
        co_return;
    if (error) {
        try {
            std::rethrow_exception(error);
        } catch (const std::exception &e) {
            qCWarning(lcDatabase) << "the local database has no place:" << e.what();
        }
    }
    path_ = path;
    preparation_ = Preparation::Done;
    // The worker gets the place first, then what waited for it, in order.
    postToWorker([path, error](db::DatabaseWorker &worker) { worker.setTarget(path, error); });
    const QList<Job> waiting = std::exchange(waiting_, {});
    for (const Job &job : waiting)
        postToWorker(job.run);
}

void AppDatabase::post(Job job)
{
    if (preparation_ == Preparation::Done) {
        postToWorker(std::move(job.run));
        return;
    }
    waiting_.append(std::move(job));
    startPreparation(); // may end at once and send what waits, this job included
}

void AppDatabase::postToWorker(std::function<void(db::DatabaseWorker &)> fn)
{
    QMetaObject::invokeMethod(
            worker_, [worker = worker_, fn = std::move(fn)]() { fn(*worker); }, Qt::QueuedConnection);
}

void AppDatabase::failWaiting(const std::exception_ptr &error)
{
    const QList<Job> waiting = std::exchange(waiting_, {});
    for (const Job &job : waiting)
        job.fail(error);
}

void AppDatabase::execute(db::DatabaseWorker &worker, const std::function<void(Tx &)> &body, Mode mode)
{
    db::Connection &conn = worker.connection();
    Tx tx(conn);
    if (mode == Mode::Transaction) {
        conn.exec("BEGIN IMMEDIATE;");
        try {
            body(tx);
            conn.exec("COMMIT;");
        } catch (...) {
            conn.rollback();
            throw;
        }
    } else {
        body(tx);
    }
    worker.notify(tx.touched());
}

void AppDatabase::registerWatch(const std::shared_ptr<db::WatchState> &state)
{
    if (closed_) {
        state->rerun(nullptr, closedError());
        return;
    }
    Job job;
    job.run = [state](db::DatabaseWorker &worker) {
        worker.addWatch(state);
    };
    job.fail = [state](std::exception_ptr error) {
        state->rerun(nullptr, error);
    };
    post(std::move(job));
}

void AppDatabase::unregisterWatch(const std::shared_ptr<db::WatchState> &state)
{
    if (closed_)
        return;
    Job job;
    job.run = [state](db::DatabaseWorker &worker) {
        worker.removeWatch(state);
    };
    job.fail = [](std::exception_ptr) {
    };
    post(std::move(job));
}
