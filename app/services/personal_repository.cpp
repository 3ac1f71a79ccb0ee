/*
 * Carries the staff, roster, menu and payroll operations to the service. A method builds its path
 * with ruta(), adds a query or a JSON body where needed and passes them to pedir(). The task then
 * goes through lista<>(), objeto<>(), hecho() or cuenta(), depending on whether the caller needs a
 * list, one model, nothing or a number. Of these steps only cuenta() is a coroutine here; the
 * public methods just return the task.
 */
#include "services/personal_repository.h"

#include "core/form_values.h"
#include "core/json/json_reader.h"
#include "core/network/api_endpoints.h"
#include "core/network/pedido.h"
#include "models/quelvara_model.h"

#include <algorithm>
#include <cmath>

namespace {

using namespace pedido;

// "copiados" / "creados": a JSON number taken as a whole number.
QCoro::Task<qint64> cuenta(QCoro::Task<Json> pedido, const char *clave)
{
    // clave is held as a bare pointer across this await, so it must point to text that outlives
    // the task, as the string literals passed below do.
    const Json respuesta = co_await std::move(pedido);
    const double n = std::trunc(json::number(json::object(respuesta), clave));
    // Clamped before the cast, because converting a double outside the range of qint64 is
    // undefined. The bound lies just under the limit of about 9.22e18: 1e20 becomes
    // 9000000000000000000, while 3.9 was already cut to 3.
    co_return qint64(std::clamp(n, -9.0e18, 9.0e18));
}

// "/quelvara/<a>[/<id>[/<b>]]", the id as one segment.
QString ruta(const char *a, const std::optional<QString> &id = std::nullopt, const char *b = nullptr)
{
    const QString base = QStringLiteral("/quelvara/") + QLatin1String(a);
    // Without an id, b is ignored and the path ends after a.
    if (!id)
        return base;
    const QString resto = b ? QString::fromLatin1(b) : QString();
    // The qualified name is needed: a plain ruta would find this function and hide the one in
    // pedido.
    return pedido::ruta(QStringView(base), *id, QStringView(resto));
}

// The query for a span of days: 2 to 8 June 2025 gives desde=2025-06-02 and hasta=2025-06-08.
Query rango(QDate desde, QDate hasta)
{
    return {{QStringLiteral("desde"), fechaIso(desde)}, {QStringLiteral("hasta"), fechaIso(hasta)}};
}

// A default Json is null, so a field without a value is sent as null with its key present, not
// left out.
Json textoONulo(const std::optional<QString> &valor)
{
    return valor ? Json(json::str(*valor)) : Json();
}

Json soloDesde(QDate desde)
{
    // The double braces make an object with one pair, {"desde": "2025-06-02"}; a single pair of
    // braces would make an array of two texts.
    return Json {{"desde", json::str(fechaIso(desde))}};
}

} // namespace

// Writes all the keys on each save, so an edit must start from the full record: an optional left
// unset goes out as null.
Json CuerpoPersonal::toJson() const
{
    Json j = Json::object();
    j["nombre"] = json::str(nombre);
    j["puesto"] = json::str(puesto);
    j["dni"] = textoONulo(dni);
    j["cuil"] = textoONulo(cuil);
    j["telefono"] = textoONulo(telefono);
    j["email"] = textoONulo(email);
    j["fecha_ingreso"] = textoONulo(fechaApi(fechaIngreso));
    // Tests the optional, not the amount: a base salary of 0 is sent as 0, and only a missing one
    // as null.
    j["sueldo_base"] = sueldoBase ? Json(*sueldoBase) : Json();
    j["cbu_alias"] = textoONulo(cbuAlias);
    j["observaciones"] = textoONulo(observaciones);
    j["user_id"] = textoONulo(userId);
    j["activo"] = activo;
    return j;
}

Json CuerpoFranja::toJson() const
{
    Json j = Json::object();
    j["nombre"] = json::str(nombre);
    j["hora_inicio"] = json::str(horaInicio);
    j["hora_fin"] = json::str(horaFin);
    j["color"] = json::str(hexDesdeColor(color));
    j["orden"] = orden;
    return j;
}

Json CuerpoPago::toJson() const
{
    Json j = Json::object();
    j["personal_id"] = json::str(personalId);
    j["periodo"] = json::str(periodo);
    j["concepto"] = json::str(concepto);
    j["monto"] = monto;
    j["detalle"] = textoONulo(detalle);
    // Unlike detalle, which becomes null, the payment date is left out altogether when there is
    // none.
    if (pagadoAt)
        j["pagado_at"] = json::str(fechaIso(*pagadoAt));
    return j;
}

PersonalRepository::PersonalRepository(std::shared_ptr<ApiClient> api) : api_(std::move(api)) { }

// ---- staff ----

QCoro::Task<QList<PersonalModel>> PersonalRepository::personal(bool bajas) const
{
    Query query {{QStringLiteral("estado"), bajas ? QStringLiteral("bajas") : QStringLiteral("activos")}};
    return lista<PersonalModel>(pedir(api_, Verbo::Get, ruta("personal"), Json(), std::move(query)));
}

QCoro::Task<> PersonalRepository::guardarPersonal(std::optional<QString> id, CuerpoPersonal cuerpo) const
{
    // The one optional picks both verb and path, so they cannot disagree: with an id it is a PUT
    // to "/quelvara/personal/<id>", without one a POST to "/quelvara/personal".
    return hecho(pedir(api_, id ? Verbo::Put : Verbo::Post, ruta("personal", id), cuerpo.toJson()));
}

QCoro::Task<> PersonalRepository::borrarPersonal(QString id) const
{
    return hecho(pedir(api_, Verbo::Delete, ruta("personal", id)));
}

// ---- roster ----

QCoro::Task<GrillaTurnosModel> PersonalRepository::grilla(QDate desde, QDate hasta) const
{
    return objeto<GrillaTurnosModel>(pedir(api_, Verbo::Get, ruta("turnos-personal"), Json(), rango(desde, hasta)));
}

QCoro::Task<> PersonalRepository::asignarTurno(QString personalId, QString franjaId, QDate fecha,
                                               bool asignado) const
{
    Json cuerpo = Json::object();
    cuerpo["personal_id"] = json::str(personalId);
    cuerpo["franja_id"] = json::str(franjaId);
    cuerpo["fecha"] = json::str(fechaIso(fecha));
    cuerpo["asignado"] = asignado;
    return hecho(pedir(api_, Verbo::Post, ruta("turnos-personal"), std::move(cuerpo)));
}

QCoro::Task<qint64> PersonalRepository::copiarSemanaTurnos(QDate desde) const
{
    // The slash inside the name is kept because ruta() joins a as it stands; only an id is treated
    // as a segment.
    return cuenta(pedir(api_, Verbo::Post, ruta("turnos-personal/copiar-semana"), soloDesde(desde), {}), "copiados");
}

QCoro::Task<> PersonalRepository::guardarFranja(std::optional<QString> id, CuerpoFranja cuerpo) const
{
    return hecho(pedir(api_, id ? Verbo::Put : Verbo::Post, ruta("franjas", id), cuerpo.toJson()));
}

QCoro::Task<> PersonalRepository::borrarFranja(QString id) const
{
    return hecho(pedir(api_, Verbo::Delete, ruta("franjas", id)));
}

QCoro::Task<DeTurno> PersonalRepository::deTurno() const
{
    return objeto<DeTurno>(pedir(api_, Verbo::Get, ruta("turnos-personal/ahora"), Json(), {}));
}

// ---- menus ----

QCoro::Task<QList<MenuModel>> PersonalRepository::menus(QDate desde, QDate hasta) const
{
    return lista<MenuModel>(pedir(api_, Verbo::Get, ruta("menus"), Json(), rango(desde, hasta)));
}

QCoro::Task<> PersonalRepository::guardarMenu(QString comida, QString descripcion, QString dieta,
                                              QDate fecha) const
{
    Json cuerpo = Json::object();
    cuerpo["fecha"] = json::str(fechaIso(fecha));
    cuerpo["comida"] = json::str(comida);
    cuerpo["dieta"] = json::str(dieta);
    cuerpo["descripcion"] = json::str(descripcion);
    // No id goes in the path: the date, meal and diet travel in the body beside the dish. The
    // three text parameters share a type, so a wrong order at the call would compile.
    return hecho(pedir(api_, Verbo::Put, ruta("menus"), std::move(cuerpo)));
}

QCoro::Task<qint64> PersonalRepository::copiarSemanaMenus(QDate desde) const
{
    return cuenta(pedir(api_, Verbo::Post, ruta("menus/copiar-semana"), soloDesde(desde), {}), "copiados");
}

QCoro::Task<QList<DietaModel>> PersonalRepository::dietas() const
{
    return lista<DietaModel>(pedir(api_, Verbo::Get, ruta("menus/dietas"), Json(), {}));
}

// ---- payroll ----

QCoro::Task<NominaModel> PersonalRepository::nomina(QString periodo) const
{
    return objeto<NominaModel>(pedir(api_, Verbo::Get, ruta("nomina"), Json(), {{QStringLiteral("periodo"), periodo}}));
}

QCoro::Task<qint64> PersonalRepository::generarSueldos(QString periodo) const
{
    // The count comes under "creados" here, not under "copiados" as in the week copies.
    return cuenta(pedir(api_, Verbo::Post, ruta("nomina/generar"), Json {{"periodo", json::str(periodo)}}, {}), "creados");
}

QCoro::Task<QList<PagoModel>> PersonalRepository::historialPagos(QString personalId) const
{
    return lista<PagoModel>(pedir(api_, Verbo::Get, ruta("personal", personalId, "pagos"), Json(), {}));
}

QCoro::Task<> PersonalRepository::guardarPago(std::optional<QString> id, CuerpoPago cuerpo) const
{
    return hecho(pedir(api_, id ? Verbo::Put : Verbo::Post, ruta("nomina/pagos", id), cuerpo.toJson()));
}

QCoro::Task<> PersonalRepository::borrarPago(QString id) const
{
    return hecho(pedir(api_, Verbo::Delete, ruta("nomina/pagos", id)));
}

QCoro::Task<> PersonalRepository::marcarPagado(QString id, bool pagado, std::optional<QDate> fecha,
                                               std::optional<QString> medio) const
{
    Json cuerpo = Json::object();
    cuerpo["pagado"] = pagado;
    // The date and medio are sent only when given, whatever pagado says; with neither, the body is
    // just {"pagado": false} or {"pagado": true}.
    if (fecha)
        cuerpo["fecha"] = json::str(fechaIso(*fecha));
    if (medio)
        cuerpo["medio"] = json::str(*medio);
    return hecho(pedir(api_, Verbo::Post, ruta("nomina/pagos", id, "pagar"), std::move(cuerpo)));
}
