/*
 * Builds the Json bodies for residents, contacts, prescriptions, vital signs and incidents from
 * the values a form has gathered. Optional values pass through json::oNulo, with textoONull or
 * fechaApi in front for texts and dates, so a field left empty is still written. Building a body
 * checks nothing; the one check here is errores(), which a caller has to run itself before
 * toJson().
 */
#include "services/quelvara_cuerpos.h"

#include "core/form_values.h"
#include "core/json/json_reader.h"

#include <algorithm>

namespace {

// For texts that are not optional, such as a name: trimmed, then sent without a check for blank.
Json texto(const QString &valor)
{
    return json::str(valor.trimmed());
}

} // namespace

// Tests nombre as it stands, so a name of spaces would pass here and be trimmed to nothing by
// toJson(); hence the caller trims first. The error is built as a reply body with "message" and
// "errors" and read by ValidationErrors::fromBody, so the form handles it like one from the
// service.
std::optional<ValidationErrors> CuerpoResidente::errores() const
{
    if (!nombre.isEmpty())
        return std::nullopt;
    Json body = Json::object();
    body["message"] = "Revisá los datos.";
    body["errors"]["nombre"] = Json::array({"Poné el nombre."});
    return ValidationErrors::fromBody(body);
}

Json CuerpoResidente::toJson() const
{
    Json j = Json::object();
    j["nombre"] = texto(nombre);
    j["dni"] = json::oNulo(textoONull(dni));
    j["telefono"] = json::oNulo(textoONull(telefono));
    j["fecha_nacimiento"] = json::oNulo(fechaApi(fechaNacimiento));
    j["sexo"] = json::oNulo(textoONull(sexo));
    j["obra_social"] = json::oNulo(textoONull(obraSocial));
    j["nro_afiliado"] = json::oNulo(textoONull(nroAfiliado));
    j["fecha_ingreso"] = json::oNulo(fechaApi(fechaIngreso));
    j["dieta"] = json::oNulo(textoONull(dieta));
    j["movilidad"] = json::oNulo(textoONull(movilidad));
    j["observaciones"] = json::oNulo(textoONull(observaciones));
    j["cama_id"] = json::oNulo(textoONull(camaId));
    // Without clinica both keys stay out of the body, which differs from null: a clinica whose
    // alergias is none sends "alergias": null.
    if (clinica) {
        j["medico_cabecera"] = json::oNulo(textoONull(clinica->medicoCabecera));
        j["alergias"] = json::oNulo(textoONull(clinica->alergias));
    }
    // This nested contact carries no "responsable", unlike the body of CuerpoContacto.
    if (contacto) {
        Json c = Json::object();
        c["nombre"] = texto(contacto->nombre);
        c["vinculo"] = json::oNulo(textoONull(contacto->vinculo));
        c["telefono"] = json::oNulo(textoONull(contacto->telefono));
        c["email"] = json::oNulo(textoONull(contacto->email));
        j["contacto"] = std::move(c);
    }
    return j;
}

Json CuerpoContacto::toJson() const
{
    Json j = Json::object();
    j["nombre"] = texto(nombre);
    j["vinculo"] = json::oNulo(textoONull(vinculo));
    j["telefono"] = json::oNulo(textoONull(telefono));
    j["email"] = json::oNulo(textoONull(email));
    j["responsable"] = responsable;
    return j;
}

Json CuerpoPrescripcion::toJson() const
{
    // Sorts a copy because toJson() is const. Text order equals time order only with two-digit
    // hours: "20:00", "08:00" becomes "08:00", "20:00", but "8:00" would land after "20:00".
    // Duplicates are kept.
    QStringList ordenados = horarios;
    std::sort(ordenados.begin(), ordenados.end());
    Json lista = Json::array();
    for (const QString &h : std::as_const(ordenados))
        lista.push_back(json::str(h));

    Json j = Json::object();
    j["medicamento_id"] = json::oNulo(medicamentoId);
    j["medicamento"] = texto(medicamento);
    j["dosis"] = json::oNulo(textoONull(dosis));
    j["via"] = json::oNulo(textoONull(via));
    j["horarios"] = std::move(lista);
    j["desde"] = json::oNulo(fechaApi(desde));
    j["hasta"] = json::oNulo(fechaApi(hasta));
    j["indicaciones"] = json::oNulo(textoONull(indicaciones));
    j["stock_unidades"] = json::oNulo(stockUnidades);
    // The one optional here that never travels as null. Only a missing value becomes 1; a given 0
    // stays 0.
    j["unidades_por_toma"] = unidadesPorToma.value_or(1.0);
    return j;
}

// A measurement not taken goes as null, never as 0, and no range is checked.
Json CuerpoSignos::toJson() const
{
    Json j = Json::object();
    j["presion_sistolica"] = json::oNulo(presionSistolica);
    j["presion_diastolica"] = json::oNulo(presionDiastolica);
    j["pulso"] = json::oNulo(pulso);
    j["temperatura"] = json::oNulo(temperatura);
    j["saturacion"] = json::oNulo(saturacion);
    j["glucemia"] = json::oNulo(glucemia);
    j["peso_kg"] = json::oNulo(pesoKg);
    j["nota"] = json::oNulo(textoONull(nota));
    return j;
}

Json CuerpoIncidencia::toJson() const
{
    Json j = Json::object();
    // Type and severity go exactly as given, without the trimming that the description gets.
    j["tipo"] = json::str(tipo);
    j["gravedad"] = json::str(gravedad);
    j["descripcion"] = texto(descripcion);
    j["acciones"] = json::oNulo(textoONull(acciones));
    j["familia_avisada"] = familiaAvisada;
    return j;
}
