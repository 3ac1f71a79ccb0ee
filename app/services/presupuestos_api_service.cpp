/*
 * Turns each quote operation into one ApiClient call and passes the JSON reply up without looking
 * at it. The methods are coroutines that copy client_ into a local before they suspend: the
 * service object may be destroyed while a request is under way, and the copy keeps the client
 * alive until the reply is in. Parameters are taken by value for the same reason.
 */
#include "services/presupuestos_api_service.h"

#include "core/json/json.h"
#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"

PresupuestosApiService::PresupuestosApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

QCoro::Task<Json> PresupuestosApiService::listar() const
{
    auto client = client_;
    ApiClient::Query query;
    // The page is fixed, so quotes beyond the first page cannot be reached through this call.
    query.append({QStringLiteral("page"), QStringLiteral("1")});
    co_return co_await client->get(QStringLiteral("/presupuestos"), std::move(query));
}

QCoro::Task<Json> PresupuestosApiService::ver(QString id) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::presupuesto(id));
}

QCoro::Task<Json> PresupuestosApiService::crear(Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->post(QStringLiteral("/presupuestos"), std::move(cuerpo));
}

QCoro::Task<Json> PresupuestosApiService::actualizar(QString id, Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->put(ApiEndpoints::presupuesto(id), std::move(cuerpo));
}

QCoro::Task<Json> PresupuestosApiService::anular(QString id, QString motivo) const
{
    auto client = client_;
    Json cuerpo = Json::object();
    // An empty reason is not filtered out: it goes as "".
    cuerpo["motivo"] = motivo.toStdString();
    co_return co_await client->post(ApiEndpoints::presupuestoAnular(id), std::move(cuerpo));
}

QCoro::Task<Json> PresupuestosApiService::convertirAVenta(QString id, Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->post(ApiEndpoints::presupuestoConvertirVenta(id), std::move(cuerpo));
}

QCoro::Task<Json> PresupuestosApiService::enlace(QString id) const
{
    auto client = client_;
    // A POST without a body; the id in the path is all that is sent.
    co_return co_await client->post(ApiEndpoints::presupuestoEnlace(id));
}

QCoro::Task<Json> PresupuestosApiService::duplicar(QString id) const
{
    auto client = client_;
    co_return co_await client->post(ApiEndpoints::presupuestoDuplicar(id));
}
