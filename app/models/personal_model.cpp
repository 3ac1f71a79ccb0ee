/*
 * Builds the staff, roster, duty, menu and payroll values from decoded replies, and holds the
 * option lists, date helpers and colour conversions used with them. The readers nest: payroll
 * reads its rows, a row reads its payments, and the roster reads its shifts and staff. Roster
 * assignments sit in one hash under a joined text key, so filling and looking up must write the
 * person and the day alike. The helpers in the unnamed namespace decide which odd values fail a
 * reply and which become none.
 */
#include "models/personal_model.h"

#include "core/json/json_reader.h"
#include "models/quelvara_model.h"

#include <cmath>
#include <limits>

using json::listOf;
using json::optText;
using json::text;

namespace {

// A JSON number taken as a whole number (a fraction cut toward zero); another kind fails.
qint64 entero(const Json *value, const char *key)
{
    // An absent key arrives as a null pointer. mismatch must not return, because the lines below
    // dereference value.
    if (!value || !value->is_number())
        json::mismatch(key, QStringLiteral("un número"), value);
    // Unsigned values go on to the double path, where one above the qint64 range is held at the
    // maximum instead of wrapping to a negative number.
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<qint64>();
    const double d = std::trunc(value->get<double>());
    // As a double this literal rounds to 2^63, one past the largest qint64. That is why the test
    // below is >= and not >: casting 2^63 itself would overflow.
    constexpr double limite = 9223372036854775807.0;
    if (d >= limite)
        return std::numeric_limits<qint64>::max();
    if (d <= -limite)
        return std::numeric_limits<qint64>::min();
    return qint64(d);
}

qint64 entero(const Json &obj, const char *key)
{
    return entero(json::find(obj, key), key);
}

// Decimal pesos: none when absent or null; any JSON number; anything else (a number in quotes
// included) fails.
std::optional<double> num(const Json &obj, const char *key)
{
    return json::optNumber(obj, key);
}

// The seniority of an object {"anios", "meses"} (both required); none for any other value.
std::optional<Antiguedad> leerAntiguedad(const Json &obj, const char *key)
{
    const Json *v = json::find(obj, key);
    if (!v || !v->is_object())
        return std::nullopt;
    return Antiguedad {entero(*v, "anios"), entero(*v, "meses")};
}

// A calendar day with or without a time, taken as written; none when absent, null, empty or
// unparseable. A value that is not a text fails.
std::optional<QDate> dia(const Json &obj, const char *key)
{
    const std::optional<QDateTime> f = json::tryDateTime(obj, key);
    if (!f)
        return std::nullopt;
    // The date is read with no change to local time, so a late hour in another zone does not push
    // an entry day to the next one.
    return f->date();
}

// A scalar written as it reads inside a text; absent and null read "null".
QString enTexto(const Json &obj, const char *key)
{
    const Json *v = json::find(obj, key);
    if (!v || v->is_null())
        return QStringLiteral("null");
    if (v->is_structured())
        json::mismatch(key, QStringLiteral("un texto"), v);
    return json::textForm(*v);
}

// One entry that is not a text fails the whole list; nothing is skipped, so the result has as many
// entries as the reply.
QStringList textos(const Json &obj, const char *key)
{
    QStringList out;
    for (const Json &t : json::list(obj, key)) {
        if (!t.is_string())
            json::mismatch(key, QStringLiteral("una lista de textos"), &t);
        out.append(json::qstr(t.get_ref<const std::string &>()));
    }
    return out;
}

// Pads with a zero on the left: 3 gives "03" and 12 stays "12".
QString dosDigitosPersonal(int n)
{
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The one place that forms the keys of asignaciones, used both when the roster is filled and when
// it is asked. Person "7" on 3 March 2025 gives "7|2025-03-03".
QString clave(const QString &personalId, const QString &fecha)
{
    return personalId + QLatin1Char('|') + fecha;
}

} // namespace

PersonalModel PersonalModel::fromJson(const Json &json)
{
    PersonalModel m;
    m.id = text(json, "id");
    m.nombre = text(json, "nombre");
    m.puesto = text(json, "puesto");
    m.telefono = optText(json, "telefono");
    m.activo = json::flagOr(json, "activo", true);
    m.userId = optText(json, "user_id");
    m.dni = optText(json, "dni");
    m.cuil = optText(json, "cuil");
    m.email = optText(json, "email");
    m.fechaIngreso = dia(json, "fecha_ingreso");
    m.fechaBaja = dia(json, "fecha_baja");
    m.antiguedad = leerAntiguedad(json, "antiguedad");
    m.sueldoBase = num(json, "sueldo_base");
    m.cbuAlias = optText(json, "cbu_alias");
    m.observaciones = optText(json, "observaciones");
    optText(json, "color"); // accepted when a text or null, not kept
    return m;
}

QString FranjaModel::horario() const
{
    return horaInicio + QStringLiteral(" a ") + horaFin;
}

FranjaModel FranjaModel::fromJson(const Json &json)
{
    FranjaModel m;
    m.id = text(json, "id");
    m.nombre = text(json, "nombre");
    m.horaInicio = text(json, "hora_inicio");
    m.horaFin = text(json, "hora_fin");
    m.color = optText(json, "color");
    return m;
}

QSet<QString> GrillaTurnosModel::de(const QString &personalId, const QString &fecha) const
{
    // The day is matched as text, so "2025-3-3" finds nothing where "2025-03-03" would. value()
    // returns an empty set for an unknown key and adds no entry to the hash.
    return asignaciones.value(clave(personalId, fecha));
}

QSet<QString> GrillaTurnosModel::de(const QString &personalId, QDate fecha) const
{
    return de(personalId, fechaIso(fecha));
}

GrillaTurnosModel GrillaTurnosModel::fromJson(const Json &json)
{
    GrillaTurnosModel m;
    m.franjas = listOf<FranjaModel>(json, "franjas", &FranjaModel::fromJson);
    m.personal = listOf<PersonalModel>(json, "personal", &PersonalModel::fromJson);
    // Person and day go through enTexto, so a numeric personal_id of 7 makes the same key as the
    // text "7". The shift's id gets no such leniency and must be a text.
    const auto turnos = listOf<std::pair<QString, QString>>(json, "turnos", [](const Json &t) {
        return std::pair(clave(enTexto(t, "personal_id"), enTexto(t, "fecha")), text(t, "franja_id"));
    });
    // The first shift of a person's day creates the set and later ones join it. Shifts A, B and A
    // again under one key leave {A, B}.
    for (const auto &[k, franja] : turnos)
        m.asignaciones[k].insert(franja);
    return m;
}

std::optional<TurnoAhoraModel> TurnoAhoraModel::fromJson(const Json &json)
{
    if (!json.is_object())
        return std::nullopt;
    TurnoAhoraModel m;
    m.franja = FranjaModel::fromJson(json::child(json, "franja"));
    m.personal = listOf<PersonaDeTurno>(json, "personal", [](const Json &p) {
        return PersonaDeTurno {text(p, "nombre"), text(p, "puesto"), optText(p, "telefono")};
    });
    text(json, "fecha"); // must be there as a text; not kept
    return m;
}

DeTurno DeTurno::fromJson(const Json &json)
{
    // An absent key gives none through the null pointer, and a null value gives none inside
    // TurnoAhoraModel::fromJson. An object with a broken key still fails the reply.
    const auto turno = [&json](const char *key) {
        const Json *v = json::find(json, key);
        return v ? TurnoAhoraModel::fromJson(*v) : std::nullopt;
    };
    return DeTurno {turno("actual"), turno("proxima")};
}

MenuModel MenuModel::fromJson(const Json &json)
{
    return MenuModel {text(json, "fecha"), text(json, "comida"), text(json, "dieta"), text(json, "descripcion")};
}

DietaModel DietaModel::fromJson(const Json &json)
{
    return DietaModel {text(json, "dieta"), entero(json, "cantidad"), textos(json, "residentes")};
}

PagoModel PagoModel::fromJson(const Json &json)
{
    PagoModel m;
    m.id = text(json, "id");
    m.personalId = text(json, "personal_id");
    m.periodo = text(json, "periodo");
    m.concepto = text(json, "concepto");
    m.monto = json::number(json, "monto");
    m.detalle = optText(json, "detalle");
    // pagado() rests on this field alone: none leaves the payment pending, whatever its amount or
    // means.
    m.pagadoAt = json::tryMoment(json, "pagado_at");
    m.medio = optText(json, "medio");
    return m;
}

FilaNominaModel FilaNominaModel::fromJson(const Json &json)
{
    FilaNominaModel m;
    m.personalId = text(json, "personal_id");
    m.nombre = text(json, "nombre");
    m.puesto = text(json, "puesto");
    m.activo = json::flagOr(json, "activo", true);
    m.total = num(json, "total").value_or(0);
    // Kept as none when missing, unlike total and pendiente, so a row with no paid amount reported
    // can be told from one with 0 paid.
    m.pagado = num(json, "pagado");
    m.pendiente = num(json, "pendiente").value_or(0);
    m.pagos = listOf<PagoModel>(json, "pagos", &PagoModel::fromJson);
    m.antiguedad = leerAntiguedad(json, "antiguedad");
    m.fechaIngreso = dia(json, "fecha_ingreso");
    m.sueldoBase = num(json, "sueldo_base");
    m.cbuAlias = optText(json, "cbu_alias");
    return m;
}

NominaModel NominaModel::fromJson(const Json &json)
{
    NominaModel m;
    m.periodo = text(json, "periodo");
    const Json &resumen = json::child(json, "resumen");
    m.total = num(resumen, "total").value_or(0);
    m.pagado = num(resumen, "pagado").value_or(0);
    m.pendiente = num(resumen, "pendiente").value_or(0);
    // Required, while the three amounts above fall back to 0. All four are taken from the summary
    // and not added up from the rows.
    m.sinCargar = entero(resumen, "sin_cargar");
    m.data = listOf<FilaNominaModel>(json, "data", &FilaNominaModel::fromJson);
    return m;
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference. mediosPago and comidasMenu work the same way.
const QList<Opcion> &conceptosPago()
{
    static const QList<Opcion> lista {
            {QStringLiteral("sueldo"), QStringLiteral("Sueldo")},
            {QStringLiteral("aguinaldo"), QStringLiteral("Aguinaldo")},
            {QStringLiteral("vacaciones"), QStringLiteral("Vacaciones")},
            {QStringLiteral("horas_extra"), QStringLiteral("Horas extra")},
            {QStringLiteral("adelanto"), QStringLiteral("Adelanto")},
            {QStringLiteral("bono"), QStringLiteral("Bono")},
            {QStringLiteral("otro"), QStringLiteral("Otro")},
    };
    return lista;
}

const QList<Opcion> &mediosPago()
{
    static const QList<Opcion> lista {
            {QStringLiteral("transferencia"), QStringLiteral("Transferencia")},
            {QStringLiteral("efectivo"), QStringLiteral("Efectivo")},
            {QStringLiteral("cheque"), QStringLiteral("Cheque")},
            {QStringLiteral("otro"), QStringLiteral("Otro")},
    };
    return lista;
}

const QList<Opcion> &comidasMenu()
{
    static const QList<Opcion> lista {
            {QStringLiteral("desayuno"), QStringLiteral("Desayuno")},
            {QStringLiteral("almuerzo"), QStringLiteral("Almuerzo")},
            {QStringLiteral("merienda"), QStringLiteral("Merienda")},
            {QStringLiteral("cena"), QStringLiteral("Cena")},
            {QStringLiteral("colacion"), QStringLiteral("Colación")},
    };
    return lista;
}

// The match is exact, case included: among the concepts "horas_extra" gives "Horas extra", but
// "Horas_extra" gives none.
std::optional<QString> etiquetaDe(const QList<Opcion> &opciones, const QString &valor)
{
    for (const Opcion &o : opciones) {
        if (o.valor == valor)
            return o.etiqueta;
    }
    return std::nullopt;
}

QString nombreDia(int diaDeLaSemana)
{
    static const QStringList nombres {QStringLiteral("Lunes"),   QStringLiteral("Martes"),
                                      QStringLiteral("Miércoles"), QStringLiteral("Jueves"),
                                      QStringLiteral("Viernes"), QStringLiteral("Sábado"),
                                      QStringLiteral("Domingo")};
    // Day 3 reads index 2, "Miércoles". value() gives an empty text for an index outside the list,
    // so 0 and 8 do not crash.
    return nombres.value(diaDeLaSemana - 1);
}

QString textoAntiguedad(const std::optional<Antiguedad> &antiguedad)
{
    if (!antiguedad)
        return QString();
    QStringList partes;
    if (antiguedad->anios > 0) {
        partes << QString::number(antiguedad->anios)
                        + (antiguedad->anios == 1 ? QStringLiteral(" año") : QStringLiteral(" años"));
    }
    // Zero months are dropped when there are years, and kept when there are none, so a new member
    // still gets a text. 2 and 0 give "2 años"; 0 and 0 give "0 meses".
    if (antiguedad->meses > 0 || antiguedad->anios == 0) {
        partes << QString::number(antiguedad->meses)
                        + (antiguedad->meses == 1 ? QStringLiteral(" mes") : QStringLiteral(" meses"));
    }
    return partes.join(QStringLiteral(" y "));
}

QColor colorDesdeHex(const std::optional<QString> &hex, const QColor &fallback)
{
    if (!hex || hex->size() != 7)
        return fallback;
    // Six plain hex digits only (toUInt alone would also take a sign or a "0x").
    const QStringView digitos = QStringView(*hex).mid(1);
    for (const QChar c : digitos) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return fallback;
    }
    // The loop has let through six hex digits and nothing else, so the conversion cannot fail and
    // its success flag is not asked for.
    const uint rgb = digitos.toUInt(nullptr, 16);
    return QColor::fromRgb(0xFF000000u | rgb);
}

QString hexDesdeColor(const QColor &color)
{
    // The mask removes alpha, and the padding to six digits keeps leading zeros: pure blue is
    // "#0000FF", not "#FF". colorDesdeHex needs that fixed length of 7 to read the text back.
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
}

QDate lunesDe(QDate fecha)
{
    // dayOfWeek runs from 1 for Monday to 7 for Sunday. Wednesday 5 March 2025 moves by 1 - 3 = -2
    // days to the 3rd, and Sunday the 9th by -6 to the same Monday.
    return fecha.addDays(1 - fecha.dayOfWeek());
}

QDate lunesDe(const QDateTime &momento)
{
    // Converted to local time before the date is taken: late Sunday in UTC can already be Monday
    // here, which belongs to the next week.
    return lunesDe(momento.toLocalTime().date());
}

QString periodoTexto(QDate fecha)
{
    // The zero-padded month gives the "yyyy-MM" form that payroll periods use, so 9 March 2025
    // becomes "2025-03" and not "2025-3".
    return QString::number(fecha.year()) + QLatin1Char('-') + dosDigitosPersonal(fecha.month());
}
