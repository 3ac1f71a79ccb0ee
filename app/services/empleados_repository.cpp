/*
 * Sends the requests about the business's users and reads each reply into a model. A repository
 * method builds its JSON body, awaits the matching service method, and parses what comes back; the
 * three setting changes and the status change all go through the same PUT and differ only in the
 * one key they send. Nothing is cached and nothing is caught here, so exceptions pass through to
 * whoever awaits.
 */
#include "services/empleados_repository.h"

#include "core/form_values.h"
#include "core/json/json.h"
#include "core/json/json_reader.h"
#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"

EmpleadosApiService::EmpleadosApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

QCoro::Task<Json> EmpleadosApiService::listar() const
{
    // The local copy lives in the coroutine frame and keeps the client alive across the
    // suspension, even if this service object is destroyed meanwhile. The other requests do the
    // same.
    auto client = client_;
    co_return co_await client->get(QStringLiteral("/empleados"));
}

QCoro::Task<Json> EmpleadosApiService::crear(Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->post(QStringLiteral("/empleados"), std::move(cuerpo));
}

QCoro::Task<Json> EmpleadosApiService::actualizar(QString id, Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->put(ApiEndpoints::empleado(id), std::move(cuerpo));
}

QCoro::Task<Json> EmpleadosApiService::comisiones(QDate desde, QDate hasta) const
{
    auto client = client_;
    ApiClient::Query query;
    // A date that fechaApi() gives no text for is sent as an empty value; the key stays in the
    // query.
    query.append({QStringLiteral("desde"), fechaApi(std::optional(desde)).value_or(QString())});
    query.append({QStringLiteral("hasta"), fechaApi(std::optional(hasta)).value_or(QString())});
    co_return co_await client->get(QStringLiteral("/empleados/comisiones"), std::move(query));
}

EmpleadosRepository::EmpleadosRepository(std::shared_ptr<EmpleadosApiService> api) : api_(std::move(api)) { }

Json EmpleadosRepository::cuerpoCrear(const QString &name, const QString &email, const QString &password,
                                      const QString &role, const std::optional<qint64> &comisionPorcentaje)
{
    Json cuerpo = Json::object();
    cuerpo["name"] = name.toStdString();
    cuerpo["email"] = email.toStdString();
    cuerpo["password"] = password.toStdString();
    cuerpo["role"] = role.toStdString();
    cuerpo["comision_porcentaje"] = json::oNulo(comisionPorcentaje);
    return cuerpo;
}

Json EmpleadosRepository::cuerpoPermisos(const QStringList &permisos)
{
    // Starting from an explicit array makes an empty list go out as [] instead of null, so
    // removing the last permission is still a valid list.
    Json lista = Json::array();
    for (const QString &p : permisos)
        lista.push_back(p.toStdString());
    Json cuerpo = Json::object();
    cuerpo["permisos"] = std::move(lista);
    return cuerpo;
}

// With 10 the body is {"comision_porcentaje": 10}; with no value the key is still there, holding
// null. Leaving it out would give an empty object that changes nothing.
Json EmpleadosRepository::cuerpoComision(const std::optional<qint64> &porcentaje)
{
    Json cuerpo = Json::object();
    cuerpo["comision_porcentaje"] = json::oNulo(porcentaje);
    return cuerpo;
}

QCoro::Task<QList<EmpleadoModel>> EmpleadosRepository::listar() const
{
    // Holds the service for as long as the request runs, as the service does with its client: a
    // suspended coroutine must not reach back through this for it.
    auto api = api_;
    co_return EmpleadoModel::listFromJson(co_await api->listar());
}

QCoro::Task<EmpleadoModel> EmpleadosRepository::crear(QString name, QString email, QString password, QString role,
                                                      std::optional<qint64> comisionPorcentaje) const
{
    auto api = api_;
    Json cuerpo = cuerpoCrear(name, email, password, role, comisionPorcentaje);
    co_return EmpleadoModel::fromJson(co_await api->crear(std::move(cuerpo)));
}

QCoro::Task<EmpleadoModel> EmpleadosRepository::cambiarPermisos(QString id, QStringList permisos) const
{
    auto api = api_;
    co_return EmpleadoModel::fromJson(co_await api->actualizar(std::move(id), cuerpoPermisos(permisos)));
}

QCoro::Task<EmpleadoModel> EmpleadosRepository::cambiarComision(QString id, std::optional<qint64> porcentaje) const
{
    auto api = api_;
    co_return EmpleadoModel::fromJson(co_await api->actualizar(std::move(id), cuerpoComision(porcentaje)));
}

QCoro::Task<EmpleadoModel> EmpleadosRepository::cambiarEstado(QString id, QString status) const
{
    auto api = api_;
    // Only the changed key goes into the body, so the user's other settings are not resent.
    Json cuerpo = Json::object();
    cuerpo["status"] = status.toStdString();
    co_return EmpleadoModel::fromJson(co_await api->actualizar(std::move(id), std::move(cuerpo)));
}

QCoro::Task<EmpleadoModel> EmpleadosRepository::cambiarRole(QString id, QString role) const
{
    auto api = api_;
    Json cuerpo = Json::object();
    cuerpo["role"] = role.toStdString();
    co_return EmpleadoModel::fromJson(co_await api->actualizar(std::move(id), std::move(cuerpo)));
}

QCoro::Task<ComisionesReporteModel> EmpleadosRepository::comisiones(QDate desde, QDate hasta) const
{
    auto api = api_;
    co_return ComisionesReporteModel::fromJson(co_await api->comisiones(desde, hasta));
}
