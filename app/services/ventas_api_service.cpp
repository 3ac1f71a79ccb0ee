#include "services/ventas_api_service.h"

#include "core/json/json.h"
#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"

VentasApiService::VentasApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

QCoro::Task<Json> VentasApiService::crear(Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->post(QStringLiteral("/ventas"), std::move(cuerpo));
}

QCoro::Task<Json> VentasApiService::ver(QString id) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::venta(id));
}
