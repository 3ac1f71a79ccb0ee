/*
 * Sends delivery-note requests through the shared ApiClient and returns the reply's Json without
 * reading it. The methods are coroutines that take their arguments by value, so ids and bodies
 * stay alive in the frame while the request waits. A failure is not caught here and reaches
 * whoever awaits the task.
 */
#include "services/remitos_api_service.h"

#include "core/json/json.h"
#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"

RemitosApiService::RemitosApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

QCoro::Task<Json> RemitosApiService::listar() const
{
    // The coroutine frame holds only `this`, not the service, so this copy keeps the client alive
    // should the service go during the wait.
    auto client = client_;
    ApiClient::Query query;
    query.append({QStringLiteral("page"), QStringLiteral("1")});
    co_return co_await client->get(QStringLiteral("/remitos"), std::move(query));
}

QCoro::Task<Json> RemitosApiService::ver(QString id) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::remito(id));
}

QCoro::Task<Json> RemitosApiService::crear(Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->post(QStringLiteral("/remitos"), std::move(cuerpo));
}

QCoro::Task<Json> RemitosApiService::anular(QString id, QString motivo) const
{
    auto client = client_;
    Json cuerpo = Json::object();
    cuerpo["motivo"] = motivo.toStdString();
    co_return co_await client->post(ApiEndpoints::remitoAnular(id), std::move(cuerpo));
}

QCoro::Task<Json> RemitosApiService::convertirAVenta(QString id, Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->post(ApiEndpoints::remitoConvertirVenta(id), std::move(cuerpo));
}
