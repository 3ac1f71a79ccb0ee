/*
 * Reads the residence's replies into value types, from single residents up to the bed map, the
 * medication round and the day's figures. A set of local helpers decides how numbers, flags and
 * dates are accepted, and the fromJson functions combine them with the shared json readers.
 * Container types pass their list elements to the element type's fromJson, so one bad element
 * fails the whole reply. Summary figures are copied from the reply and not recounted from the
 * lists beside them. Choosing between the calendar and the moment helper matters, because only the
 * second converts to local time.
 */
#include "models/quelvara_model.h"

#include "core/clock.h"
#include "core/json/json_reader.h"

#include <cmath>
#include <limits>

using json::listOf;
using json::optText;
using json::text;

namespace {

// A JSON number as a whole number, a fraction cut toward zero; another kind fails.
qint64 enteroCortado(const Json &value, const char *key)
{
    // Must come before the signed test, because is_number_integer is also true for unsigned
    // values. A number above the qint64 maximum would otherwise be converted straight to a signed
    // type and could turn negative.
    if (value.is_number_unsigned()) {
        const auto u = value.get<quint64>();
        return u > quint64(std::numeric_limits<qint64>::max()) ? std::numeric_limits<qint64>::max()
                                                               : qint64(u);
    }
    if (value.is_number_integer())
        return value.get<qint64>();
    if (value.is_number_float()) {
        // Out-of-range values are clamped rather than converted (which would be undefined).
        const double d = std::trunc(value.get<double>());
        // The maximum has no exact double, so this literal rounds up to 2^63. With >=, 2^63 itself
        // is clamped, and the next lower double still fits in qint64. Ordinary values pass
        // through: 2.9 gives 2 and -2.9 gives -2.
        if (d >= 9223372036854775807.0)
            return std::numeric_limits<qint64>::max();
        if (d <= -9223372036854775808.0)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    // Reached for null, text, booleans, lists and objects. The function has no return after this
    // call, so it relies on mismatch throwing.
    json::mismatch(key, QStringLiteral("un número"), &value);
}

// None when absent or null; a number cut toward zero; another kind fails.
std::optional<qint64> enteroOpcional(const Json &obj, const char *key)
{
    const Json *v = json::find(obj, key);
    if (!v || v->is_null())
        return std::nullopt;
    return enteroCortado(*v, key);
}

// None when absent or null; any number as a decimal; another kind fails.
std::optional<double> numeroOpcional(const Json &obj, const char *key)
{
    return json::optNumber(obj, key);
}

// A moment: none when absent, null or unparseable; a value that is not a string fails; converted
// to local time.
std::optional<QDateTime> momentoOpcional(const Json &obj, const char *key)
{
    return json::tryMoment(obj, key);
}

[[noreturn]] void fechaInvalida(const char *key)
{
    const QString k = QString::fromUtf8(key);
    throw FormatError(QStringLiteral("«%1»: fecha y hora inválidas").arg(k), k);
}

// A moment that must be there and parse.
QDateTime momentoRequerido(const Json &obj, const char *key)
{
    // The optional reader gives none for absent, null and unparseable alike, so all three end in
    // the same FormatError naming the key.
    const std::optional<QDateTime> m = momentoOpcional(obj, key);
    if (!m)
        fechaInvalida(key);
    return *m;
}

// A calendar date: none when absent, null or unparseable; no conversion of the moment, but a text
// with an offset gives the UTC value of that moment, as one with "Z" does.
std::optional<QDateTime> fechaCalendario(const Json &obj, const char *key)
{
    std::optional<QDateTime> f = json::tryDateTime(obj, key);
    // Same instant, different clock reading: 22:00 at offset -03:00 on 1 May becomes 01:00 UTC on
    // 2 May. Values without a zone stay local, and those already in UTC stay as they are.
    if (f && f->timeSpec() == Qt::OffsetFromUTC)
        f = f->toUTC();
    return f;
}

// True exactly for the boolean true or the number 1; anything else, absence included, is false.
bool verdaderoOUno(const Json &obj, const char *key)
{
    // This helper never fails on an odd kind: 1 and 1.0 are true, while 2, null and the text "1"
    // are false.
    const Json *v = json::find(obj, key);
    if (!v)
        return false;
    if (v->is_boolean())
        return v->get<bool>();
    if (v->is_number())
        return v->get<double>() == 1.0;
    return false;
}

qint64 enteroO0(const Json &obj, const char *key)
{
    // Only absence or null becomes 0; a value of the wrong kind still fails.
    return enteroOpcional(obj, key).value_or(0);
}

// The text of a value as it reads when pasted into another text: a missing value reads "null".
QString comoTexto(const Json *value)
{
    // Used to build an identifier for an annotation that has none, by joining "at" and
    // "residente_id". A line without a resident therefore gets an identifier ending in "null"
    // instead of failing.
    if (!value || value->is_null())
        return QStringLiteral("null");
    return json::textForm(*value);
}

} // namespace

ContactoModel ContactoModel::fromJson(const Json &json)
{
    ContactoModel m;
    m.id = text(json, "id");
    m.nombre = text(json, "nombre");
    m.vinculo = optText(json, "vinculo");
    m.telefono = optText(json, "telefono");
    m.email = optText(json, "email");
    m.responsable = verdaderoOUno(json, "responsable");
    return m;
}

DiagnosticoModel DiagnosticoModel::fromJson(const Json &json)
{
    DiagnosticoModel m;
    m.id = text(json, "id");
    m.descripcion = text(json, "descripcion");
    m.cie10 = optText(json, "cie10");
    return m;
}

ResidenteModel ResidenteModel::fromJson(const Json &json)
{
    ResidenteModel m;
    m.id = text(json, "id");
    m.clienteId = text(json, "cliente_id");
    m.nombre = text(json, "nombre");
    m.dni = optText(json, "dni");
    m.edad = enteroOpcional(json, "edad");
    m.camaId = optText(json, "cama_id");
    m.cama = optText(json, "cama");
    m.movilidad = optText(json, "movilidad");
    // The three dates of a resident use the calendar helper. Converting midnight UTC to a local
    // time behind UTC would move a birth or admission date to the day before.
    m.fechaIngreso = fechaCalendario(json, "fecha_ingreso");
    m.egresoAt = fechaCalendario(json, "egreso_at");
    m.motivoEgreso = optText(json, "motivo_egreso");
    m.telefono = optText(json, "telefono");
    m.fechaNacimiento = fechaCalendario(json, "fecha_nacimiento");
    m.sexo = optText(json, "sexo");
    m.obraSocial = optText(json, "obra_social");
    m.nroAfiliado = optText(json, "nro_afiliado");
    m.dieta = optText(json, "dieta");
    m.observaciones = optText(json, "observaciones");
    m.veClinica = json::flagOr(json, "ve_clinica", false);
    m.medicoCabecera = optText(json, "medico_cabecera");
    m.alergias = optText(json, "alergias");
    // Missing lists stay empty here, so the result does not tell "none recorded" from "not sent".
    if (json::has(json, "diagnosticos"))
        m.diagnosticos = listOf<DiagnosticoModel>(json, "diagnosticos", &DiagnosticoModel::fromJson);
    if (json::has(json, "contactos"))
        m.contactos = listOf<ContactoModel>(json, "contactos", &ContactoModel::fromJson);
    return m;
}

Cie10Model Cie10Model::fromJson(const Json &json)
{
    return Cie10Model {text(json, "codigo"), text(json, "descripcion")};
}

QString MedicamentoCatalogoModel::descripcion() const
{
    QStringList partes;
    // The list fixes the order of the parts. With presentacion "Comprimidos", no principioActivo
    // and laboratorio "Norte", the result is "Comprimidos · Norte"; with nothing given it is
    // empty.
    for (const auto &parte : {presentacion, principioActivo, laboratorio}) {
        if (parte && !parte->isEmpty())
            partes.append(*parte);
    }
    return partes.join(QStringLiteral(" · "));
}

MedicamentoCatalogoModel MedicamentoCatalogoModel::fromJson(const Json &json)
{
    MedicamentoCatalogoModel m;
    const Json *id = json::find(json, "id");
    // The identifier is required, so absence is caught here, before the pointer is dereferenced
    // below.
    if (!id || !id->is_number())
        json::mismatch("id", QStringLiteral("un número"), id);
    m.id = enteroCortado(*id, "id");
    m.nombreComercial = text(json, "nombre_comercial");
    m.presentacion = optText(json, "presentacion");
    m.principioActivo = optText(json, "principio_activo");
    m.laboratorio = optText(json, "laboratorio");
    return m;
}

CamaModel CamaModel::fromJson(const Json &json)
{
    CamaModel m;
    m.id = text(json, "id");
    m.nombre = text(json, "nombre");
    m.residenteId = optText(json, "residente_id");
    m.residente = optText(json, "residente");
    return m;
}

HabitacionModel HabitacionModel::fromJson(const Json &json)
{
    HabitacionModel m;
    m.id = text(json, "id");
    m.nombre = text(json, "nombre");
    m.piso = optText(json, "piso");
    m.camas = listOf<CamaModel>(json, "camas", &CamaModel::fromJson);
    return m;
}

MapaCamasModel MapaCamasModel::fromJson(const Json &json)
{
    MapaCamasModel m;
    m.data = listOf<HabitacionModel>(json, "data", &HabitacionModel::fromJson);
    // The summary object itself is read without a fallback; only the figures inside it default to
    // 0.
    const Json &resumen = json::child(json, "resumen");
    m.camas = enteroO0(resumen, "camas");
    m.ocupadas = enteroO0(resumen, "ocupadas");
    m.sinCama = listOf<ResidenteSinCama>(json, "sin_cama", [](const Json &r) {
        return ResidenteSinCama {text(r, "id"), text(r, "nombre")};
    });
    return m;
}

PrescripcionModel PrescripcionModel::fromJson(const Json &json)
{
    PrescripcionModel m;
    m.id = text(json, "id");
    m.medicamentoId = enteroOpcional(json, "medicamento_id");
    m.medicamento = text(json, "medicamento");
    m.dosis = optText(json, "dosis");
    m.via = optText(json, "via");
    // Walked by hand so that each entry is checked to be a text; a single number or null in the
    // list fails the prescription.
    for (const Json &h : json::list(json, "horarios")) {
        if (!h.is_string())
            json::mismatch("horarios", QStringLiteral("una lista de textos"), &h);
        m.horarios.append(json::qstr(h.get<std::string>()));
    }
    // Required like a moment and failing with the same error, but read as a calendar date so that
    // the starting day is not shifted to local time.
    const std::optional<QDateTime> desde = fechaCalendario(json, "desde");
    if (!desde)
        fechaInvalida("desde");
    m.desde = *desde;
    m.hasta = fechaCalendario(json, "hasta");
    m.indicaciones = optText(json, "indicaciones");
    m.stockUnidades = numeroOpcional(json, "stock_unidades");
    // The default of 1 replaces only an absent or null value; a 0 that was sent stays 0.
    m.unidadesPorToma = numeroOpcional(json, "unidades_por_toma").value_or(1.0);
    m.diasStock = enteroOpcional(json, "dias_stock");
    m.vigente = json::flagOr(json, "vigente", true);
    return m;
}

StockBajoModel StockBajoModel::fromJson(const Json &json)
{
    StockBajoModel m;
    // The prescription's keys lie in this same object, not in a nested one, so whatever
    // PrescripcionModel requires, such as "desde", is required here too.
    m.prescripcion = PrescripcionModel::fromJson(json);
    m.residente = text(json, "residente");
    m.telefonoFamilia = optText(json, "telefono_familia");
    return m;
}

TomaModel TomaModel::fromJson(const Json &json)
{
    TomaModel m;
    m.prescripcionId = text(json, "prescripcion_id");
    m.residenteId = text(json, "residente_id");
    m.residente = text(json, "residente");
    m.cama = optText(json, "cama");
    m.medicamento = text(json, "medicamento");
    m.dosis = optText(json, "dosis");
    m.via = optText(json, "via");
    m.indicaciones = optText(json, "indicaciones");
    // Day and time are kept as plain text and not parsed, since parsing and formatting again could
    // change what is sent back.
    m.fecha = text(json, "fecha");
    m.horario = text(json, "horario");
    m.estado = text(json, "estado");
    m.nota = optText(json, "nota");
    m.registradaPor = optText(json, "registrada_por");
    m.atrasada = json::flagOr(json, "atrasada", false);
    m.diasStock = enteroOpcional(json, "dias_stock");
    return m;
}

MedicacionDiaModel MedicacionDiaModel::fromJson(const Json &json)
{
    MedicacionDiaModel m;
    m.data = listOf<TomaModel>(json, "data", &TomaModel::fromJson);
    // These counts are independent of data: filtering or changing the doses in memory does not
    // update them.
    const Json &resumen = json::child(json, "resumen");
    m.total = enteroO0(resumen, "total");
    m.dadas = enteroO0(resumen, "dadas");
    m.omitidas = enteroO0(resumen, "omitidas");
    m.atrasadas = enteroO0(resumen, "atrasadas");
    return m;
}

SignoVitalModel SignoVitalModel::fromJson(const Json &json)
{
    SignoVitalModel m;
    m.id = text(json, "id");
    m.tomadoAt = momentoRequerido(json, "tomado_at");
    // Whole-number measures use the shared integer reader, not the local helper that cuts
    // fractions; temperature and weight are kept as decimals.
    m.presionSistolica = json::optInteger(json, "presion_sistolica");
    m.presionDiastolica = json::optInteger(json, "presion_diastolica");
    m.pulso = json::optInteger(json, "pulso");
    m.temperatura = numeroOpcional(json, "temperatura");
    m.saturacion = json::optInteger(json, "saturacion");
    m.glucemia = json::optInteger(json, "glucemia");
    m.pesoKg = numeroOpcional(json, "peso_kg");
    m.nota = optText(json, "nota");
    return m;
}

AnotacionModel AnotacionModel::fromJson(const Json &json)
{
    AnotacionModel m;
    // Feed lines without an identifier of their own get one per moment and resident.
    if (json::has(json, "id"))
        m.id = text(json, "id");
    else
        m.id = comoTexto(json::find(json, "at")) + comoTexto(json::find(json, "residente_id"));
    m.tipo = text(json, "tipo");
    // The first moment key that is present decides; an unparseable one fails without trying the next.
    const char *claveFecha = nullptr;
    // The order sets the priority: with both "registrado_at" and "at" given, "registrado_at" is
    // used. A null key counts as missing and the search goes on.
    for (const char *clave : {"escrita_at", "registrado_at", "at"}) {
        if (json::has(json, clave)) {
            claveFecha = clave;
            break;
        }
    }
    // Must stop here when no key was found, because the next step would pass a null key to the
    // reader.
    if (!claveFecha)
        json::mismatch("at", QStringLiteral("una fecha y hora"), json::find(json, "at"));
    m.fecha = momentoRequerido(json, claveFecha);
    // "detalle" is consulted only when "texto" is absent or null.
    m.texto = optText(json, json::has(json, "texto") ? "texto" : "detalle");
    m.autor = optText(json, "autor");
    m.residenteId = optText(json, "residente_id");
    m.residente = optText(json, "residente");
    m.clase = optText(json, "clase");
    m.gravedad = optText(json, "gravedad");
    return m;
}

AdjuntoResModel AdjuntoResModel::fromJson(const Json &json)
{
    AdjuntoResModel m;
    m.id = text(json, "id");
    m.nombreOriginal = text(json, "nombre_original");
    m.mime = text(json, "mime");
    // The argument of value_or is evaluated even when "created_at" is present, so the clock is
    // read either way. Without that key, reading the same reply twice can give values that compare
    // unequal.
    m.createdAt = momentoOpcional(json, "created_at").value_or(appClock().now().toLocalTime());
    m.descripcion = optText(json, "descripcion");
    return m;
}

IncidenciaModel IncidenciaModel::fromJson(const Json &json)
{
    IncidenciaModel m;
    m.id = text(json, "id");
    m.tipo = text(json, "tipo");
    // Repeats the member's initial value, because the assignment overwrites it; change both
    // together.
    m.gravedad = optText(json, "gravedad").value_or(QStringLiteral("leve"));
    m.descripcion = text(json, "descripcion");
    m.ocurridaAt = momentoRequerido(json, "ocurrida_at");
    m.acciones = optText(json, "acciones");
    m.familiaAvisada = verdaderoOUno(json, "familia_avisada");
    // Kept as a calendar value, while ocurridaAt is local time. Compare the two as instants, not
    // by their displayed hours.
    m.resueltaAt = fechaCalendario(json, "resuelta_at");
    m.autor = optText(json, "autor");
    m.residente = optText(json, "residente");
    // Only the length is kept, and the entries are not inspected; without the key the count stays
    // 0.
    if (json::has(json, "fotos"))
        m.fotos = qint64(json::list(json, "fotos").size());
    return m;
}

CuidadosDelDiaModel CuidadosDelDiaModel::fromJson(const Json &json)
{
    CuidadosDelDiaModel m;
    m.residenteId = text(json, "residente_id");
    m.residente = text(json, "residente");
    // The keys are data here: {"higiene": 2, "comida": 3} gives two entries. QMap sorts them by
    // key, so the order received is lost. A null count fails instead of becoming 0, and the error
    // names "cuidados", not the kind at fault.
    for (const auto &[tipo, cantidad] : json::child(json, "cuidados").items())
        m.cuidados.insert(json::qstr(tipo), enteroCortado(cantidad, "cuidados"));
    return m;
}

ResumenResidenciaModel ResumenResidenciaModel::fromJson(const Json &json)
{
    ResumenResidenciaModel m;
    m.residentes = enteroO0(json, "residentes");
    // The dose figures come from this nested object and the others from the top level. A total of
    // 0 can therefore mean either no doses or a figure that was not sent.
    const Json &tomas = json::child(json, "tomas_hoy");
    m.total = enteroO0(tomas, "total");
    m.dadas = enteroO0(tomas, "dadas");
    m.atrasadas = enteroO0(tomas, "atrasadas");
    m.stockBajo = enteroO0(json, "stock_bajo");
    m.incidenciasAbiertas = enteroO0(json, "incidencias_abiertas");
    return m;
}

