/*
 * Decodes reply bytes into a Json tree and takes typed values out of it. The readers look a key up
 * with find, check the kind of what they got and call mismatch, which throws, when it does not
 * fit. The optional ones first turn an absent or null key into none, then convert the value
 * themselves or hand over to their strict counterpart. Dates and date-times start from the key's
 * text, the latter through parseIsoDateTime.
 */
#include "core/json/json_reader.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace json {

// A null `value` means the key is absent and reads as «ausente», while a JSON null reads as
// «null». Readers dereference their pointer right after the check that calls this, which works
// only because it never returns.
void mismatch(const char *key, const QString &expected, const Json *value)
{
    const QString k = QString::fromUtf8(key);
    const QString got = value ? kindName(*value) : QStringLiteral("ausente");
    throw FormatError(QStringLiteral("«%1»: se esperaba %2 y llegó %3").arg(k, expected, got), k);
}

namespace {

// The library's own document builder, refusing objects and lists nested deeper than kMaxDepth.
class DepthLimitedBuilder : public nlohmann::detail::json_sax_dom_parser<Json>
{
public:
    using Base = nlohmann::detail::json_sax_dom_parser<Json>;
    using Base::Base;

    bool start_object(std::size_t len)
    {
        // Counted before the base class builds the object, so a container past the limit is never
        // added to the tree.
        enter();
        return Base::start_object(len);
    }
    bool end_object()
    {
        --depth_;
        return Base::end_object();
    }
    bool start_array(std::size_t len)
    {
        enter();
        return Base::start_array(len);
    }
    bool end_array()
    {
        --depth_;
        return Base::end_array();
    }

private:
    void enter()
    {
        // Objects and lists share one count: `[{` stands at depth 2. The 512th level passes and
        // the 513th throws.
        if (++depth_ > kMaxDepth)
            throw FormatError(QStringLiteral("La respuesta no es JSON válido: anida más de %1 niveles").arg(kMaxDepth));
    }

    int depth_ = 0;
};

} // namespace

Json parse(const QByteArray &bytes)
{
    if (bytes.trimmed().isEmpty())
        return Json();
    // The library takes a NUL for the end of the text: whatever follows would go unread.
    if (bytes.contains('\0'))
        throw FormatError(QStringLiteral("La respuesta no es JSON válido: contiene un carácter nulo"));
    Json result;
    try {
        DepthLimitedBuilder builder(result);
        // The builder fills `result` by reference and, by default, throws on a syntax error, so
        // the returned bool adds nothing.
        Json::sax_parse(bytes.constBegin(), bytes.constEnd(), &builder);
    } catch (const Json::exception &e) {
        throw FormatError(QStringLiteral("La respuesta no es JSON válido: %1").arg(QString::fromUtf8(e.what())));
    }
    return result;
}

QByteArray dump(const Json &value)
{
    // With `replace`, bytes that are not valid UTF-8 become U+FFFD instead of making the dump
    // throw.
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

QString qstr(const std::string &s)
{
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

std::string str(const QString &s)
{
    return s.toStdString();
}

QString textForm(const Json &value)
{
    // Strings leave here first because dump would add quotes and escapes.
    if (value.is_string())
        return qstr(value.get<std::string>());
    if (value.is_null())
        return QString();
    return qstr(value.dump());
}

QString kindName(const Json &value)
{
    switch (value.type()) {
    case Json::value_t::null: return QStringLiteral("null");
    case Json::value_t::object: return QStringLiteral("un objeto");
    case Json::value_t::array: return QStringLiteral("una lista");
    case Json::value_t::string: return QStringLiteral("un texto");
    case Json::value_t::boolean: return QStringLiteral("un valor lógico");
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned: return QStringLiteral("un entero");
    case Json::value_t::number_float: return QStringLiteral("un decimal");
    default: return QStringLiteral("otro valor");
    }
}

const Json &object(const Json &value, const QString &what)
{
    if (!value.is_object())
        throw FormatError(QStringLiteral("Se esperaba un objeto en «%1» y llegó %2").arg(what, kindName(value)), what);
    return value;
}

const Json *find(const Json &obj, const char *key)
{
    // A value that is not an object counts as lacking the key, so readers report «ausente» for it.
    // The pointer returned below leads into the object's own storage: adding or erasing keys there
    // may leave it dangling.
    if (!obj.is_object())
        return nullptr;
    const auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

bool has(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    return v && !v->is_null();
}

QString text(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v || !v->is_string())
        mismatch(key, QStringLiteral("un texto"), v);
    return qstr(v->get_ref<const std::string &>());
}

std::optional<QString> optText(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v || v->is_null())
        return std::nullopt;
    if (!v->is_string())
        mismatch(key, QStringLiteral("un texto"), v);
    return qstr(v->get_ref<const std::string &>());
}

qint64 integer(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    // is_number_integer holds for signed and unsigned storage alike. A literal too large for 64
    // unsigned bits is decoded as a decimal, so it fails this kind check, not the range check.
    if (!v || !v->is_number_integer())
        mismatch(key, QStringLiteral("un entero"), v);
    // Above 2^63 - 1 the reader keeps it unsigned; as a qint64 it would wrap to a negative.
    if (v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max())) {
        const QString k = QString::fromUtf8(key);
        throw FormatError(QStringLiteral("«%1»: el entero %2 está fuera de rango").arg(k, textForm(*v)), k);
    }
    return v->get<qint64>();
}

std::optional<qint64> optInteger(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v || v->is_null())
        return std::nullopt;
    return integer(obj, key);
}

std::optional<qint64> optWholeNumber(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v || v->is_null())
        return std::nullopt;
    // Whole numbers skip the double, which would lose digits above 2^53: 9007199254740993 would
    // become 9007199254740992.
    if (v->is_number_integer())
        return integer(obj, key);
    if (!v->is_number_float())
        mismatch(key, QStringLiteral("un número"), v);
    // 2^63 is the first double past the range; below it every double converts exactly.
    const double d = std::trunc(v->get<double>());
    // NaN compares false with both bounds, so it needs the finite test. The lower bound is
    // inclusive because -2^63 fits a qint64. By now -12.9 has become -12.
    if (!std::isfinite(d) || d >= 9223372036854775808.0 || d < -9223372036854775808.0) {
        const QString k = QString::fromUtf8(key);
        throw FormatError(QStringLiteral("«%1»: el número %2 está fuera de rango").arg(k, textForm(*v)), k);
    }
    return qint64(d);
}

double number(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v || !v->is_number())
        mismatch(key, QStringLiteral("un número"), v);
    return v->get<double>();
}

std::optional<double> optNumber(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v || v->is_null())
        return std::nullopt;
    return number(obj, key);
}

bool flag(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v || !v->is_boolean())
        mismatch(key, QStringLiteral("un valor lógico"), v);
    return v->get<bool>();
}

bool flagOr(const Json &obj, const char *key, bool fallback)
{
    const Json *v = find(obj, key);
    if (!v || v->is_null())
        return fallback;
    return flag(obj, key);
}

// Returns the list inside `obj` without copying, so the reference lasts only while `obj` lives and
// its keys stay put.
const Json &list(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v || !v->is_array())
        mismatch(key, QStringLiteral("una lista"), v);
    return *v;
}

const Json &child(const Json &obj, const char *key)
{
    const Json *v = find(obj, key);
    if (!v || !v->is_object())
        mismatch(key, QStringLiteral("un objeto"), v);
    return *v;
}

QDate date(const Json &obj, const char *key)
{
    const QString t = text(obj, key);
    // Cutting at ten characters keeps the written day without a zone shift: `2024-05-03T23:30:00Z`
    // gives 3 May wherever it is read. What follows the day is not examined.
    const QDate d = QDate::fromString(t.left(10), Qt::ISODate);
    if (!d.isValid())
        throw FormatError(QStringLiteral("«%1»: fecha inválida").arg(QString::fromUtf8(key)), QString::fromUtf8(key));
    return d;
}

std::optional<QDate> optDate(const Json &obj, const char *key)
{
    if (!has(obj, key))
        return std::nullopt;
    return date(obj, key);
}

QDateTime parseIsoDateTime(const QString &text)
{
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction and 8 the zone. A group that
    // took no part reads as empty and converts to 0, so a bare date means midnight.
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d+))?)?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?$)"));
    const auto m = re.match(text.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    // The pattern checks digits only: 2024-02-30 matches it and is turned away here.
    if (!d.isValid())
        return {};
    int ms = 0;
    // Padding makes the fraction milliseconds: `5` becomes `500`, `05` becomes `0500` and then
    // `050`, and `123456` is cut to `123`.
    if (!m.captured(7).isEmpty())
        ms = QString(m.captured(7) + QStringLiteral("00")).left(3).toInt();
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt(), ms);
    if (!t.isValid())
        return {};
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(d, t); // local
    if (zone == QLatin1String("Z") || zone == QLatin1String("z"))
        return QDateTime(d, t, Qt::UTC);
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    QString digits = zone.mid(1);
    digits.remove(QLatin1Char(':'));
    // `-03:30` leaves `0330`: 3 hours and 30 minutes, times -1, give -12600 seconds. `+05` has no
    // minute digits and counts as 0 minutes.
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
    return QDateTime(d, t, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60));
}

QString isoUtc(const QDateTime &moment)
{
    // Milliseconds are dropped, not rounded: 10:15:30.900 at +02:00 becomes 08:15:30Z.
    return moment.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

QDateTime moment(const Json &obj, const char *key)
{
    const QDateTime m = parseIsoDateTime(text(obj, key));
    if (!m.isValid())
        throw FormatError(QStringLiteral("«%1»: fecha y hora inválidas").arg(QString::fromUtf8(key)), QString::fromUtf8(key));
    return m.toLocalTime();
}

std::optional<QDateTime> optMoment(const Json &obj, const char *key)
{
    if (!has(obj, key))
        return std::nullopt;
    return moment(obj, key);
}

std::optional<QDateTime> tryDateTime(const Json &obj, const char *key)
{
    const std::optional<QString> t = optText(obj, key);
    if (!t)
        return std::nullopt;
    const QDateTime m = parseIsoDateTime(*t);
    if (!m.isValid())
        return std::nullopt;
    return m;
}

std::optional<QDateTime> tryMoment(const Json &obj, const char *key)
{
    const std::optional<QDateTime> m = tryDateTime(obj, key);
    if (!m)
        return std::nullopt;
    return m->toLocalTime();
}

} // namespace json
