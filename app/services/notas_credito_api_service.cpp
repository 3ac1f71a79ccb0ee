/*
 * Sends the credit-note requests; each coroutine holds its own copy of the client pointer, so the
 * client outlives the pending request even if this service is destroyed first.
 */
#include "services/notas_credito_api_service.h"

#include "core/json/json.h"
#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"

NotasCreditoApiService::NotasCreditoApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

QCoro::Task<Json> NotasCreditoApiService::crear(QString ventaId, Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->post(ApiEndpoints::ventaNotasCredito(ventaId), std::move(cuerpo));
}

QCoro::Task<Json> NotasCreditoApiService::porVenta(QString ventaId) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::ventaNotasCredito(ventaId));
}

QCoro::Task<Json> NotasCreditoApiService::listar() const
{
    auto client = client_;
    ApiClient::Query query;
    // The page is fixed, so a caller cannot reach later pages through this method.
    query.append({QStringLiteral("page"), QStringLiteral("1")});
    co_return co_await client->get(QStringLiteral("/notas-credito"), std::move(query));
}
