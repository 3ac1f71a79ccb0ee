#pragma once
// Strict readers of decoded JSON (Json, core/json/json.h). Each mismatch throws a FormatError that
// names the key. Models read replies only through these.

#include "core/errors.h"

#include "core/json/json.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <type_traits>

namespace json {

// Objects and lists nested deeper than this are refused: no reply of the service comes near it, and
// a deeper one would only exhaust the stack of whatever walks it.
inline constexpr int kMaxDepth = 512;

// Decodes bytes; throws FormatError when they are not JSON (a NUL anywhere, or nesting deeper than
// kMaxDepth, included). Empty bytes decode to null.
Json parse(const QByteArray &bytes);
// Encodes compactly (UTF-8), keeping key order and the integer/decimal distinction.
QByteArray dump(const Json &value);

QString qstr(const std::string &s);
std::string str(const QString &s);

// The text form of a scalar: a string as it is, a number as written, a boolean as true/false.
QString textForm(const Json &value);
// A short name of the value's kind, for messages ("texto", "entero", ...).
QString kindName(const Json &value);

// Throws the FormatError of a key whose value (nullptr when absent) is not of the expected kind.
[[noreturn]] void mismatch(const char *key, const QString &expected, const Json *value);

// The value must be an object; `what` names it in the error.
const Json &object(const Json &value, const QString &what = QStringLiteral("respuesta"));

bool has(const Json &obj, const char *key);            // present and not null
const Json *find(const Json &obj, const char *key);    // nullptr when absent

QString text(const Json &obj, const char *key);
std::optional<QString> optText(const Json &obj, const char *key);

// A JSON integer only: 1234.0 is refused.
qint64 integer(const Json &obj, const char *key);
std::optional<qint64> optInteger(const Json &obj, const char *key);

// Any JSON number as a whole number, a fraction cut toward zero; one outside the range of qint64
// is refused as json::integer refuses it. Null or absent gives none.
std::optional<qint64> optWholeNumber(const Json &obj, const char *key);

// Any JSON number.
double number(const Json &obj, const char *key);
std::optional<double> optNumber(const Json &obj, const char *key);

bool flag(const Json &obj, const char *key);
// Absent or null gives the default; another kind than a boolean fails.
bool flagOr(const Json &obj, const char *key, bool fallback);

const Json &list(const Json &obj, const char *key);
const Json &child(const Json &obj, const char *key);   // a nested object

// "2024-05-03" (a date-time's day is taken as written).
QDate date(const Json &obj, const char *key);
std::optional<QDate> optDate(const Json &obj, const char *key);

// An ISO 8601 date-time ("Z", an offset, or none = local), converted to local time.
QDateTime moment(const Json &obj, const char *key);
std::optional<QDateTime> optMoment(const Json &obj, const char *key);

// Parses ISO 8601 text; keeps the zone the text states (UTC for "Z", an offset, else local).
// Fractions of any length are accepted (cut to milliseconds). Invalid QDateTime when unparseable.
QDateTime parseIsoDateTime(const QString &text);
// Lenient optional date-times: none when the key is absent, null or its text does not parse; a value
// that is not a string still fails. tryDateTime keeps the zone the text states (as parseIsoDateTime);
// tryMoment converts the result to local time.
std::optional<QDateTime> tryDateTime(const Json &obj, const char *key);
std::optional<QDateTime> tryMoment(const Json &obj, const char *key);

// UTC ISO 8601 with "Z" and no fraction, the form the service's event times take.
QString isoUtc(const QDateTime &moment);

// The value, or null when none (a text as UTF-8).
template <typename T>
Json oNulo(const std::optional<T> &value)
{
    if (!value)
        return Json();
    if constexpr (std::is_same_v<T, QString>)
        return Json(str(*value));
    else
        return Json(*value);
}

// Reads a list of objects with a reader; any failing element fails the whole list.
template <typename T, typename Reader>
QList<T> listOf(const Json &array, Reader &&reader, const QString &what = QStringLiteral("lista"))
{
    if (!array.is_array())
        throw FormatError(QStringLiteral("Se esperaba una lista en «%1»").arg(what), what);
    QList<T> out;
    out.reserve(qsizetype(array.size()));
    for (const Json &item : array) {
        if (!item.is_object())
            throw FormatError(QStringLiteral("Se esperaba un objeto en «%1»").arg(what), what);
        out.append(reader(item));
    }
    return out;
}

template <typename T, typename Reader>
QList<T> listOf(const Json &obj, const char *key, Reader &&reader)
{
    return listOf<T>(list(obj, key), std::forward<Reader>(reader), QString::fromUtf8(key));
}

} // namespace json
