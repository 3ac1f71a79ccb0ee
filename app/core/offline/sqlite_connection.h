#pragma once
// One SQLite connection, used only on the database's worker thread, so it is opened without SQLite's
// own locking. Keeps its prepared statements for its whole life and counts every statement it runs
// against the failure hook of the tests.

#include "core/offline/table_schema.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <atomic>
#include <memory>

namespace db {

// The key of a cached statement that is not identified by its text (the inserts of a table).
struct StatementKey
{
    const void *table;
    int kind;
    quint64 mask;
    bool operator==(const StatementKey &) const = default;
};
inline size_t qHash(const StatementKey &k, size_t seed = 0)
{
    return qHashMulti(seed, k.table, k.kind, k.mask);
}

class Connection
{
public:
    // `failCountdown`: when positive, the statement that brings it to zero fails (tests).
    explicit Connection(std::shared_ptr<std::atomic<int>> failCountdown);
    ~Connection();
    Connection(const Connection &) = delete;
    Connection &operator=(const Connection &) = delete;

    // Opens (and creates) the file. Throws DatabaseError.
    void open(const QString &path);
    void close();
    bool isOpen() const { return db_ != nullptr; }

    // Runs one statement and steps it to its end, ignoring rows (pragmas, schema, BEGIN/COMMIT).
    void exec(const QByteArray &sql);
    // The first column of the first row as an integer / text.
    qint64 queryInteger(const QByteArray &sql);
    QString queryText(const QByteArray &sql);

    // A statement prepared once and kept (by its text / by a key and a builder of its text).
    sqlite3_stmt *prepared(const QByteArray &sql);
    template<typename BuildSql>
    sqlite3_stmt *prepared(const StatementKey &key, BuildSql &&build)
    {
        if (sqlite3_stmt *s = byKey_.value(key))
            return s;
        sqlite3_stmt *s = prepare(build());
        byKey_.insert(key, s);
        return s;
    }

    // Called once before each statement: counts it and throws the injected failure.
    void beginStatement();
    // One step: true for a row, false at the end. Throws DatabaseError.
    bool step(sqlite3_stmt *stmt);
    void bindArgs(sqlite3_stmt *stmt, const QList<SqlArg> &args, int firstIndex = 1);

    // Whether the file has a table or virtual table of that name, from the schema SQLite already
    // holds (read from the file when it has none yet): no statement runs.
    bool hasTable(const char *name);

    // Ends an open transaction, if any, without counting it as a statement; its failure is only logged.
    void rollback();

    qint64 lastInsertRowid() const { return sqlite3_last_insert_rowid(db_); }
    int changes() const { return sqlite3_changes(db_); }

    [[noreturn]] void fail(int code, const QString &what) const;

private:
    sqlite3_stmt *prepare(const QByteArray &sql);

    sqlite3 *db_ = nullptr;
    QHash<QByteArray, sqlite3_stmt *> byText_;
    QHash<StatementKey, sqlite3_stmt *> byKey_;
    std::shared_ptr<std::atomic<int>> failCountdown_;
};

// Resets a statement when it goes out of use, also after a failure.
class StatementUse
{
public:
    explicit StatementUse(sqlite3_stmt *stmt) : stmt_(stmt) { }
    ~StatementUse() { sqlite3_reset(stmt_); }
    StatementUse(const StatementUse &) = delete;
    StatementUse &operator=(const StatementUse &) = delete;

private:
    sqlite3_stmt *stmt_;
};

// Makes the system's temporary directory SQLite's, once per process.
void useSystemTemporaryDirectory();

} // namespace db
