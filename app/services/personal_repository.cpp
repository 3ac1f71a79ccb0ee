#include "services/personal_repository.h"

#include "core/form_values.h"
#include "core/json/json_reader.h"
#include "core/network/api_endpoints.h"
#include "models/quelvara_model.h"

#include <algorithm>
#include <cmath>

namespace {

using Query = ApiClient::Query;

enum class Verbo { Get, Post, Put, Delete };

// One request and the reading of its reply. The frame holds the client until the reply is in; the
// reader runs on the decoded body.
template<typename T>
QCoro::Task<T> solicitar(std::shared_ptr<ApiClient> api, Verbo verbo, QString path, Json cuerpo, Query query,
                         T (*leer)(const Json &))
{
    Json respuesta;
    switch (verbo) {
    case Verbo::Get:
        respuesta = co_await api->get(std::move(path), std::move(query));
        break;
    case Verbo::Post:
        respuesta = co_await api->post(std::move(path), std::move(cuerpo), std::move(query));
        break;
    case Verbo::Put:
        respuesta = co_await api->put(std::move(path), std::move(cuerpo), std::move(query));
        break;
    case Verbo::Delete:
        respuesta = co_await api->del(std::move(path), std::move(cuerpo), std::move(query));
        break;
    }
    co_return leer(respuesta);
}

bool ignorar(const Json &)
{
    return true;
}

// A write: completes on a success status, the reply is not looked at.
QCoro::Task<> escribir(std::shared_ptr<ApiClient> api, Verbo verbo, QString path, Json cuerpo = Json())
{
    auto pedido = solicitar<bool>(std::move(api), verbo, std::move(path), std::move(cuerpo), {}, &ignorar);
    co_await std::move(pedido);
}

// Readers of reply bodies.
template<typename T>
T objeto(const Json &respuesta)
{
    return T::fromJson(json::object(respuesta));
}

template<typename T>
QList<T> lista(const Json &respuesta)
{
    return json::listOf<T>(json::object(respuesta), "data", &T::fromJson);
}

// "copiados" / "creados": a JSON number taken as a whole number.
template<const char *Clave>
qint64 cuenta(const Json &respuesta)
{
    const double n = std::trunc(json::number(json::object(respuesta), Clave));
    return qint64(std::clamp(n, -9.0e18, 9.0e18));
}

constexpr char kCopiados[] = "copiados";
constexpr char kCreados[] = "creados";

// "/quelvara/<a>[/<id>[/<b>]]", the id as one segment.
QString ruta(const char *a, const std::optional<QString> &id = std::nullopt, const char *b = nullptr)
{
    QString r = QStringLiteral("/quelvara/") + QLatin1String(a);
    if (id)
        r += QLatin1Char('/') + ApiEndpoints::segment(*id);
    if (b)
        r += QLatin1Char('/') + QLatin1String(b);
    return r;
}

Query rango(QDate desde, QDate hasta)
{
    return {{QStringLiteral("desde"), fechaIso(desde)}, {QStringLiteral("hasta"), fechaIso(hasta)}};
}

Json textoONulo(const std::optional<QString> &valor)
{
    return valor ? Json(json::str(*valor)) : Json();
}

Json soloDesde(QDate desde)
{
    return Json {{"desde", json::str(fechaIso(desde))}};
}

} // namespace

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
    if (pagadoAt)
        j["pagado_at"] = json::str(fechaIso(*pagadoAt));
    return j;
}

PersonalRepository::PersonalRepository(std::shared_ptr<ApiClient> api) : api_(std::move(api)) { }

// ---- staff ----

QCoro::Task<QList<PersonalModel>> PersonalRepository::personal(bool bajas) const
{
    Query query {{QStringLiteral("estado"), bajas ? QStringLiteral("bajas") : QStringLiteral("activos")}};
    return solicitar(api_, Verbo::Get, ruta("personal"), Json(), std::move(query), &lista<PersonalModel>);
}

QCoro::Task<> PersonalRepository::guardarPersonal(std::optional<QString> id, CuerpoPersonal cuerpo) const
{
    return escribir(api_, id ? Verbo::Put : Verbo::Post, ruta("personal", id), cuerpo.toJson());
}

QCoro::Task<> PersonalRepository::borrarPersonal(QString id) const
{
    return escribir(api_, Verbo::Delete, ruta("personal", id));
}

// ---- roster ----

QCoro::Task<GrillaTurnosModel> PersonalRepository::grilla(QDate desde, QDate hasta) const
{
    return solicitar(api_, Verbo::Get, ruta("turnos-personal"), Json(), rango(desde, hasta),
                     &objeto<GrillaTurnosModel>);
}

QCoro::Task<> PersonalRepository::asignarTurno(QString personalId, QString franjaId, QDate fecha,
                                               bool asignado) const
{
    Json cuerpo = Json::object();
    cuerpo["personal_id"] = json::str(personalId);
    cuerpo["franja_id"] = json::str(franjaId);
    cuerpo["fecha"] = json::str(fechaIso(fecha));
    cuerpo["asignado"] = asignado;
    return escribir(api_, Verbo::Post, ruta("turnos-personal"), std::move(cuerpo));
}

QCoro::Task<qint64> PersonalRepository::copiarSemanaTurnos(QDate desde) const
{
    return solicitar(api_, Verbo::Post, ruta("turnos-personal/copiar-semana"), soloDesde(desde), {},
                     &cuenta<kCopiados>);
}

QCoro::Task<> PersonalRepository::guardarFranja(std::optional<QString> id, CuerpoFranja cuerpo) const
{
    return escribir(api_, id ? Verbo::Put : Verbo::Post, ruta("franjas", id), cuerpo.toJson());
}

QCoro::Task<> PersonalRepository::borrarFranja(QString id) const
{
    return escribir(api_, Verbo::Delete, ruta("franjas", id));
}

QCoro::Task<DeTurno> PersonalRepository::deTurno() const
{
    return solicitar(api_, Verbo::Get, ruta("turnos-personal/ahora"), Json(), {}, &objeto<DeTurno>);
}

// ---- menus ----

QCoro::Task<QList<MenuModel>> PersonalRepository::menus(QDate desde, QDate hasta) const
{
    return solicitar(api_, Verbo::Get, ruta("menus"), Json(), rango(desde, hasta), &lista<MenuModel>);
}

QCoro::Task<> PersonalRepository::guardarMenu(QString comida, QString descripcion, QString dieta,
                                              QDate fecha) const
{
    Json cuerpo = Json::object();
    cuerpo["fecha"] = json::str(fechaIso(fecha));
    cuerpo["comida"] = json::str(comida);
    cuerpo["dieta"] = json::str(dieta);
    cuerpo["descripcion"] = json::str(descripcion);
    return escribir(api_, Verbo::Put, ruta("menus"), std::move(cuerpo));
}

QCoro::Task<qint64> PersonalRepository::copiarSemanaMenus(QDate desde) const
{
    return solicitar(api_, Verbo::Post, ruta("menus/copiar-semana"), soloDesde(desde), {}, &cuenta<kCopiados>);
}

QCoro::Task<QList<DietaModel>> PersonalRepository::dietas() const
{
    return solicitar(api_, Verbo::Get, ruta("menus/dietas"), Json(), {}, &lista<DietaModel>);
}

// ---- payroll ----

QCoro::Task<NominaModel> PersonalRepository::nomina(QString periodo) const
{
    return solicitar(api_, Verbo::Get, ruta("nomina"), Json(), {{QStringLiteral("periodo"), periodo}},
                     &objeto<NominaModel>);
}

QCoro::Task<qint64> PersonalRepository::generarSueldos(QString periodo) const
{
    return solicitar(api_, Verbo::Post, ruta("nomina/generar"), Json {{"periodo", json::str(periodo)}}, {},
                     &cuenta<kCreados>);
}

QCoro::Task<QList<PagoModel>> PersonalRepository::historialPagos(QString personalId) const
{
    return solicitar(api_, Verbo::Get, ruta("personal", personalId, "pagos"), Json(), {}, &lista<PagoModel>);
}

QCoro::Task<> PersonalRepository::guardarPago(std::optional<QString> id, CuerpoPago cuerpo) const
{
    return escribir(api_, id ? Verbo::Put : Verbo::Post, ruta("nomina/pagos", id), cuerpo.toJson());
}

QCoro::Task<> PersonalRepository::borrarPago(QString id) const
{
    return escribir(api_, Verbo::Delete, ruta("nomina/pagos", id));
}

QCoro::Task<> PersonalRepository::marcarPagado(QString id, bool pagado, std::optional<QDate> fecha,
                                               std::optional<QString> medio) const
{
    Json cuerpo = Json::object();
    cuerpo["pagado"] = pagado;
    if (fecha)
        cuerpo["fecha"] = json::str(fechaIso(*fecha));
    if (medio)
        cuerpo["medio"] = json::str(*medio);
    return escribir(api_, Verbo::Post, ruta("nomina/pagos", id, "pagar"), std::move(cuerpo));
}
