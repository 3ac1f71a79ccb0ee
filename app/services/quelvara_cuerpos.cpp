#include "services/quelvara_cuerpos.h"

#include "core/form_values.h"
#include "core/json/json_reader.h"

#include <algorithm>

namespace {

Json texto(const QString &valor)
{
    return json::str(valor.trimmed());
}

// A trimmed text, or null when none or blank.
Json textoONulo(const std::optional<QString> &valor)
{
    const std::optional<QString> t = valor ? textoONull(*valor) : std::nullopt;
    return t ? Json(json::str(*t)) : Json();
}

Json fechaONulo(const std::optional<QDate> &valor)
{
    const std::optional<QString> t = fechaApi(valor);
    return t ? Json(json::str(*t)) : Json();
}

template<typename T>
Json numeroONulo(const std::optional<T> &valor)
{
    return valor ? Json(*valor) : Json();
}

} // namespace

Json CuerpoResidente::toJson() const
{
    Json j = Json::object();
    j["nombre"] = texto(nombre);
    j["dni"] = textoONulo(dni);
    j["telefono"] = textoONulo(telefono);
    j["fecha_nacimiento"] = fechaONulo(fechaNacimiento);
    j["sexo"] = textoONulo(sexo);
    j["obra_social"] = textoONulo(obraSocial);
    j["nro_afiliado"] = textoONulo(nroAfiliado);
    j["fecha_ingreso"] = fechaONulo(fechaIngreso);
    j["dieta"] = textoONulo(dieta);
    j["movilidad"] = textoONulo(movilidad);
    j["observaciones"] = textoONulo(observaciones);
    j["cama_id"] = textoONulo(camaId);
    if (clinica) {
        j["medico_cabecera"] = textoONulo(clinica->medicoCabecera);
        j["alergias"] = textoONulo(clinica->alergias);
    }
    if (contacto) {
        Json c = Json::object();
        c["nombre"] = texto(contacto->nombre);
        c["vinculo"] = textoONulo(contacto->vinculo);
        c["telefono"] = textoONulo(contacto->telefono);
        c["email"] = textoONulo(contacto->email);
        j["contacto"] = std::move(c);
    }
    return j;
}

Json CuerpoContacto::toJson() const
{
    Json j = Json::object();
    j["nombre"] = texto(nombre);
    j["vinculo"] = textoONulo(vinculo);
    j["telefono"] = textoONulo(telefono);
    j["email"] = textoONulo(email);
    j["responsable"] = responsable;
    return j;
}

Json CuerpoPrescripcion::toJson() const
{
    QStringList ordenados = horarios;
    std::sort(ordenados.begin(), ordenados.end());
    Json lista = Json::array();
    for (const QString &h : std::as_const(ordenados))
        lista.push_back(json::str(h));

    Json j = Json::object();
    j["medicamento_id"] = numeroONulo(medicamentoId);
    j["medicamento"] = texto(medicamento);
    j["dosis"] = textoONulo(dosis);
    j["via"] = textoONulo(via);
    j["horarios"] = std::move(lista);
    j["desde"] = fechaONulo(desde);
    j["hasta"] = fechaONulo(hasta);
    j["indicaciones"] = textoONulo(indicaciones);
    j["stock_unidades"] = numeroONulo(stockUnidades);
    j["unidades_por_toma"] = unidadesPorToma.value_or(1.0);
    return j;
}

Json CuerpoSignos::toJson() const
{
    Json j = Json::object();
    j["presion_sistolica"] = numeroONulo(presionSistolica);
    j["presion_diastolica"] = numeroONulo(presionDiastolica);
    j["pulso"] = numeroONulo(pulso);
    j["temperatura"] = numeroONulo(temperatura);
    j["saturacion"] = numeroONulo(saturacion);
    j["glucemia"] = numeroONulo(glucemia);
    j["peso_kg"] = numeroONulo(pesoKg);
    j["nota"] = textoONulo(nota);
    return j;
}

Json CuerpoIncidencia::toJson() const
{
    Json j = Json::object();
    j["tipo"] = json::str(tipo);
    j["gravedad"] = json::str(gravedad);
    j["descripcion"] = texto(descripcion);
    j["acciones"] = textoONulo(acciones);
    j["familia_avisada"] = familiaAvisada;
    return j;
}
