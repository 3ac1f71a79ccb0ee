#pragma once
// How a local table is described and what follows from the description: the CREATE statement, the
// reading of a row, the write check of a companion, binding, text forms and hashes.
//
// A table is a struct with the names of its SQL table, row and companion, its key and one static
// column per SQL column (see tables.h). Column objects also build the conditions of the queries:
// `LocalCajas::estado.eq(u"abierta"_s) && LocalCajas::deviceId.eq(id)`.

#include "core/offline/database_errors.h"
#include "core/offline/sql_value.h"

#include <QByteArray>
#include <QDateTime>
#include <QDebug>
#include <QList>
#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <concepts>
#include <cstddef>
#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>

namespace db {

enum class SqlType { Text, Integer, Boolean, DateTime };

template<typename T>
struct SqlTypeOf;
template<>
struct SqlTypeOf<QString>
{
    static constexpr SqlType value = SqlType::Text;
};
template<>
struct SqlTypeOf<qint64>
{
    static constexpr SqlType value = SqlType::Integer;
};
template<>
struct SqlTypeOf<bool>
{
    static constexpr SqlType value = SqlType::Boolean;
};
template<>
struct SqlTypeOf<QDateTime>
{
    static constexpr SqlType value = SqlType::DateTime;
};

template<typename F>
struct Unoptional
{
    using type = F;
    static constexpr bool optional = false;
};
template<typename T>
struct Unoptional<std::optional<T>>
{
    using type = T;
    static constexpr bool optional = true;
};

// Date-times are whole Unix seconds: the whole milliseconds since the epoch divided by 1000, the
// remainder dropped toward zero (-1500 ms is -1). They read back as local date-times.
inline qint64 toUnixSeconds(const QDateTime &moment)
{
    return moment.toMSecsSinceEpoch() / 1000;
}
inline QDateTime fromUnixSeconds(qint64 seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds);
}

// Reads whole Unix seconds as date-times at the local zone's offset at each instant
// (Qt::OffsetFromUTC): the instant, date and time of day of fromUnixSeconds, in another time spec.
// The system's zone is looked up once, at the first value; a local date-time looks it up again on
// every conversion (the C library checks the zone's file each time).
class LocalOffsets
{
public:
    QDateTime at(qint64 seconds) const;

private:
    mutable bool zoneRead_ = false;
};

// How a select makes its date-times: local (fromUnixSeconds), or at the local offset of each instant
// (LocalOffsets), the cheaper form for many rows whose date-times are only shown or compared.
enum class DateTimes { Local, AtLocalOffset };

// A bound parameter.
using SqlArg = std::variant<std::nullptr_t, qint64, QString>;

inline SqlArg toSqlArg(const QString &v)
{
    return v;
}
inline SqlArg toSqlArg(qint64 v)
{
    return v;
}
inline SqlArg toSqlArg(bool v)
{
    return qint64(v ? 1 : 0);
}
inline SqlArg toSqlArg(const QDateTime &v)
{
    return toUnixSeconds(v);
}

// Escapes "\", "%" and "_" so that a LIKE pattern with ESCAPE '\' matches them as themselves.
QString escapeLike(const QString &text);

// A condition of a select, update or delete: SQL built from column names and "?" placeholders
// only; every value is bound. An empty condition matches every row.
class Where
{
public:
    Where() = default;

    bool isEmpty() const { return sql_.isEmpty(); }
    const QByteArray &sql() const { return sql_; }
    const QList<SqlArg> &args() const { return args_; }

    friend Where operator&&(const Where &a, const Where &b) { return combine(a, b, " AND "); }
    friend Where operator||(const Where &a, const Where &b);

private:
    template<typename, typename, typename, typename>
    friend struct Column;
    Where(QByteArray sql, QList<SqlArg> args) : sql_(std::move(sql)), args_(std::move(args)) { }
    static Where combine(const Where &a, const Where &b, const char *op);

    QByteArray sql_;
    QList<SqlArg> args_;
};

inline Where operator||(const Where &a, const Where &b)
{
    if (a.isEmpty() || b.isEmpty())
        return Where(); // one side matches everything
    return Where::combine(a, b, " OR ");
}

// An ascending order by one column.
struct Order
{
    const char *column;
};

// The companion type of a table without one (sync_queue_items).
struct NoCompanion
{
};

template<typename Row, typename Companion, typename T, typename RowField>
struct Column
{
    using Type = T;
    static constexpr bool nullable = Unoptional<RowField>::optional;
    static constexpr SqlType sqlType = SqlTypeOf<T>::value;

    const char *name; // SQL column
    const char *field; // row and companion field
    RowField Row::*rowMember;
    Value<T> Companion::*companionMember;
    const char *defaultSql = nullptr; // as the CREATE statement writes it
    bool autoIncrement = false;

    // NOT NULL, no default and not generated: an insert must give it.
    constexpr bool required() const { return !nullable && !defaultSql && !autoIncrement; }

    QByteArray quoted() const { return QByteArray(QByteArray("\"") + name + '"'); }

    Where eq(const T &v) const { return Where(QByteArray(quoted() + " = ?"), {toSqlArg(v)}); }
    Where isIn(const QList<T> &values) const
    {
        if (values.isEmpty())
            return Where(QByteArrayLiteral("0"), {});
        QByteArray sql = quoted() + " IN (";
        QList<SqlArg> args;
        args.reserve(values.size());
        for (qsizetype i = 0; i < values.size(); ++i) {
            sql += i ? ", ?" : "?";
            args.append(toSqlArg(values.at(i)));
        }
        sql += ')';
        return Where(std::move(sql), std::move(args));
    }
    // A LIKE pattern: "%" and "_" are wildcards, "\" escapes them.
    Where like(const QString &pattern) const requires std::same_as<T, QString>
    {
        return Where(QByteArray(quoted() + " LIKE ? ESCAPE '\\'"), {pattern});
    }
    // The text anywhere in the column (ASCII letters of any case); "%" and "_" in it match themselves.
    Where contains(const QString &text) const requires std::same_as<T, QString>
    {
        const QString escaped = escapeLike(text);
        if (escaped.size() == text.size()) // nothing to escape: the ESCAPE clause would only cost time
            return Where(QByteArray(quoted() + " LIKE ?"), {QString(u'%' + text + u'%')});
        return like(QString(u'%' + escaped + u'%'));
    }
    constexpr Order asc() const { return Order {name}; }
};

template<typename R, typename C, typename F, typename T>
constexpr Column<R, C, T, F> column(const char *name, const char *field, F R::*rowMember,
                                    Value<T> C::*companionMember, const char *defaultSql = nullptr)
{
    static_assert(std::is_same_v<typename Unoptional<F>::type, T>);
    return {name, field, rowMember, companionMember, defaultSql, false};
}

template<typename R, typename C, typename F, typename T>
constexpr Column<R, C, T, F> autoIncrementKey(const char *name, const char *field, F R::*rowMember,
                                              Value<T> C::*companionMember)
{
    return {name, field, rowMember, companionMember, nullptr, true};
}

// A column of a table without companion.
template<typename R, typename F>
constexpr Column<R, NoCompanion, typename Unoptional<F>::type, F>
readColumn(const char *name, const char *field, F R::*rowMember, const char *defaultSql = nullptr,
           bool autoIncrement = false)
{
    return {name, field, rowMember, nullptr, defaultSql, autoIncrement};
}

template<typename D>
concept TableDecl = requires
{
    typename D::Row;
    D::tableName;
    D::columns();
};

template<typename D>
constexpr bool hasCompanion = !std::is_same_v<typename D::Companion, NoCompanion>;

template<typename D>
constexpr int columnCount()
{
    return int(std::tuple_size_v<decltype(D::columns())>);
}

template<typename D, typename Fn>
void forEachColumn(Fn &&fn)
{
    std::apply([&](const auto &...c) { (fn(c), ...); }, D::columns());
}

// ---- SQL text ----

template<typename D>
QByteArray quotedTable()
{
    return QByteArray(QByteArray("\"") + D::tableName + '"');
}

template<typename D>
QByteArray createTableSql()
{
    QByteArray sql = "CREATE TABLE IF NOT EXISTS " + quotedTable<D>() + " (";
    bool first = true;
    bool hasAutoIncrement = false;
    forEachColumn<D>([&](const auto &c) {
        using C = std::remove_cvref_t<decltype(c)>;
        if (!first)
            sql += ", ";
        first = false;
        sql += c.quoted();
        sql += C::sqlType == SqlType::Text ? " TEXT" : " INTEGER";
        sql += C::nullable ? " NULL" : " NOT NULL";
        if (c.defaultSql) {
            sql += " DEFAULT ";
            sql += c.defaultSql;
        }
        if (c.autoIncrement) {
            sql += " PRIMARY KEY AUTOINCREMENT";
            hasAutoIncrement = true;
        } else if constexpr (C::sqlType == SqlType::Boolean) {
            sql += " CHECK (" + c.quoted() + " IN (0, 1))";
        }
    });
    if (!hasAutoIncrement)
        sql += ", PRIMARY KEY (\"" + QByteArray(D::primaryKey) + "\")";
    sql += ");";
    return sql;
}

// The column list of D in order, each name after "<alias>.", for a select that joins D.
template<typename D>
QByteArray columnsSql(const char *alias)
{
    QByteArray sql;
    forEachColumn<D>([&](const auto &c) {
        if (!sql.isEmpty())
            sql += ", ";
        sql += alias;
        sql += '.';
        sql += c.quoted();
    });
    return sql;
}

template<typename D>
QByteArray selectColumnsSql()
{
    QByteArray sql = "SELECT ";
    bool first = true;
    forEachColumn<D>([&](const auto &c) {
        if (!first)
            sql += ", ";
        first = false;
        sql += c.quoted();
    });
    sql += " FROM " + quotedTable<D>();
    return sql;
}

// ---- Reading ----

template<typename T>
T readValue(sqlite3_stmt *stmt, int index)
{
    if constexpr (std::is_same_v<T, QString>) {
        const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(stmt, index));
        return QString::fromUtf8(text, sqlite3_column_bytes(stmt, index));
    } else if constexpr (std::is_same_v<T, qint64>) {
        return sqlite3_column_int64(stmt, index);
    } else if constexpr (std::is_same_v<T, bool>) {
        return sqlite3_column_int64(stmt, index) != 0; // any value but 0 is true
    } else {
        return fromUnixSeconds(sqlite3_column_int64(stmt, index));
    }
}

// One row; its date-times local, or made by `offsets` when given.
template<typename D>
typename D::Row readRow(sqlite3_stmt *stmt, const LocalOffsets *offsets = nullptr)
{
    typename D::Row row {};
    int index = 0;
    forEachColumn<D>([&](const auto &c) {
        using C = std::remove_cvref_t<decltype(c)>;
        const int i = index++;
        if (sqlite3_column_type(stmt, i) == SQLITE_NULL) {
            if constexpr (C::nullable)
                row.*c.rowMember = std::nullopt;
            else
                throw DatabaseError(QStringLiteral("La columna %1.%2 tiene NULL y no lo admite")
                                            .arg(QLatin1StringView(D::tableName), QLatin1StringView(c.name)),
                                    SQLITE_CORRUPT);
        } else if constexpr (C::sqlType == SqlType::DateTime) {
            const qint64 seconds = sqlite3_column_int64(stmt, i);
            row.*c.rowMember = offsets ? offsets->at(seconds) : fromUnixSeconds(seconds);
        } else {
            row.*c.rowMember = readValue<typename C::Type>(stmt, i);
        }
    });
    return row;
}

// ---- Companions ----

// The write check: for each present plain null in a NOT NULL column, and (on inserts) each
// absent required column, one line "<field>: <reason>".
template<typename D>
QStringList checkCompanion(const typename D::Companion &companion, bool isInsert)
{
    QStringList problems;
    forEachColumn<D>([&](const auto &c) {
        using C = std::remove_cvref_t<decltype(c)>;
        const auto &v = companion.*c.companionMember;
        if (v.present()) {
            if (v.isNull() && !C::nullable)
                problems.append(QStringLiteral("%1: no puede ser nulo").arg(QLatin1StringView(c.field)));
            if constexpr (C::sqlType == SqlType::DateTime) {
                if (!v.isNull() && !v.value().isValid())
                    problems.append(
                            QStringLiteral("%1: fecha y hora inválida").arg(QLatin1StringView(c.field)));
            }
        } else if (isInsert && c.required()) {
            problems.append(QStringLiteral("%1: falta y es obligatorio").arg(QLatin1StringView(c.field)));
        }
    });
    return problems;
}

// One bit per present value, in column order; the bit after the columns is the rowid value.
template<typename D>
quint64 presenceMask(const typename D::Companion &companion)
{
    static_assert(columnCount<D>() < 63);
    quint64 mask = 0;
    int bit = 0;
    forEachColumn<D>([&](const auto &c) {
        if ((companion.*c.companionMember).present())
            mask |= quint64(1) << bit;
        ++bit;
    });
    if constexpr (!std::is_null_pointer_v<decltype(D::companionRowid)>) {
        if ((companion.*D::companionRowid).present())
            mask |= quint64(1) << bit;
    }
    return mask;
}

// The quoted names of the present values, in column order ("rowid" last).
template<typename D>
QList<QByteArray> presentColumns(quint64 mask)
{
    QList<QByteArray> names;
    int bit = 0;
    forEachColumn<D>([&](const auto &c) {
        if (mask & (quint64(1) << bit))
            names.append(c.quoted());
        ++bit;
    });
    if (mask & (quint64(1) << bit))
        names.append(QByteArrayLiteral("\"rowid\""));
    return names;
}

// Binding. Text is bound as UTF-16 without a copy: the value must outlive the step.
void bindNull(sqlite3_stmt *stmt, int index);
void bindArg(sqlite3_stmt *stmt, int index, const SqlArg &arg);

template<typename T>
void bindValue(sqlite3_stmt *stmt, int index, const T &v)
{
    if constexpr (std::is_same_v<T, QString>)
        sqlite3_bind_text16(stmt, index, v.utf16(), int(v.size() * sizeof(char16_t)), SQLITE_STATIC);
    else if constexpr (std::is_same_v<T, qint64>)
        sqlite3_bind_int64(stmt, index, v);
    else if constexpr (std::is_same_v<T, bool>)
        sqlite3_bind_int64(stmt, index, v ? 1 : 0);
    else
        sqlite3_bind_int64(stmt, index, toUnixSeconds(v));
}

template<typename T>
void bindPresent(sqlite3_stmt *stmt, int index, const Value<T> &v)
{
    if (v.isNull())
        bindNull(stmt, index);
    else
        bindValue(stmt, index, v.value());
}

// Binds the present values in column order from `index` on; returns the next index.
template<typename D>
int bindCompanion(sqlite3_stmt *stmt, const typename D::Companion &companion, int index)
{
    forEachColumn<D>([&](const auto &c) {
        const auto &v = companion.*c.companionMember;
        if (v.present())
            bindPresent(stmt, index++, v);
    });
    if constexpr (!std::is_null_pointer_v<decltype(D::companionRowid)>) {
        const auto &v = companion.*D::companionRowid;
        if (v.present())
            bindPresent(stmt, index++, v);
    }
    return index;
}

// ---- Text forms and hashes ----

inline QString textOf(const QString &v)
{
    return v;
}
inline QString textOf(qint64 v)
{
    return QString::number(v);
}
inline QString textOf(bool v)
{
    return v ? QStringLiteral("true") : QStringLiteral("false");
}
inline QString textOf(const QDateTime &v)
{
    return v.toString(Qt::ISODateWithMs);
}
template<typename T>
QString textOf(const std::optional<T> &v)
{
    return v ? textOf(*v) : QStringLiteral("null");
}
template<typename T>
QString textOf(const Value<T> &v)
{
    if (!v.present())
        return QStringLiteral("Value.absent()");
    return QString(QStringLiteral("Value(") + textOf(v.presentValue()) + u')');
}

template<typename D>
QString rowText(const typename D::Row &row)
{
    QStringList parts;
    forEachColumn<D>([&](const auto &c) {
        parts.append(QString(QLatin1StringView(c.field) + QStringLiteral(": ") + textOf(row.*c.rowMember)));
    });
    return QString(QLatin1StringView(D::rowName) + u'(' + parts.join(QStringLiteral(", ")) + u')');
}

template<typename D>
QString companionText(const typename D::Companion &companion)
{
    QStringList parts;
    forEachColumn<D>([&](const auto &c) {
        parts.append(QString(QLatin1StringView(c.field) + QStringLiteral(": ")
                             + textOf(companion.*c.companionMember)));
    });
    if constexpr (!std::is_null_pointer_v<decltype(D::companionRowid)>)
        parts.append(QString(QStringLiteral("rowid: ") + textOf(companion.*D::companionRowid)));
    return QString(QLatin1StringView(D::companionName) + u'(' + parts.join(QStringLiteral(", ")) + u')');
}

template<typename T>
size_t hashOf(const T &v, size_t seed)
{
    return qHash(v, seed);
}
template<typename T>
size_t hashOf(const std::optional<T> &v, size_t seed)
{
    return v ? qHash(*v, seed) : seed ^ 0x5bd1e995u;
}

template<typename D>
size_t rowHash(const typename D::Row &row, size_t seed)
{
    forEachColumn<D>([&](const auto &c) {
        seed ^= hashOf(row.*c.rowMember, 0) + 0x9e3779b9u + (seed << 6) + (seed >> 2);
    });
    return seed;
}

} // namespace db

// Text form, hash and debug output of a row type.
#define DB_ROW_FUNCTIONS(RowType) \
    inline size_t qHash(const RowType &row, size_t seed = 0) \
    { \
        return db::rowHash<RowType::Table>(row, seed); \
    } \
    inline QString toText(const RowType &row) \
    { \
        return db::rowText<RowType::Table>(row); \
    } \
    inline QDebug operator<<(QDebug debug, const RowType &row) \
    { \
        QDebugStateSaver saver(debug); \
        debug.noquote().nospace() << toText(row); \
        return debug; \
    }

// Text form of a companion type.
#define DB_COMPANION_FUNCTIONS(CompanionType) \
    inline QString toText(const CompanionType &companion) \
    { \
        return db::companionText<CompanionType::Table>(companion); \
    }
