/*
 * Maps each sales operation to one call on the shared client and returns the decoded body without
 * interpreting it. Each request method is a coroutine that holds its own copy of the client
 * pointer, and bodies and queries are moved into the call, so nothing is kept here between
 * requests.
 */
#include "services/ventas_api_service.h"

#include "core/json/json.h"
#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"

VentasApiService::VentasApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

bool VentasApiService::sinRespuesta() const
{
    return client_->sinRespuesta();
}

QCoro::Task<Json> VentasApiService::crear(Json cuerpo) const
{
    // Copied before the first suspension: a member coroutine's frame holds only the this pointer,
    // so client_ could not be read once this object is gone.
    auto client = client_;
    co_return co_await client->post(QStringLiteral("/ventas"), std::move(cuerpo));
}

QCoro::Task<Json> VentasApiService::ver(QString id) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::venta(id));
}

QCoro::Task<Json> VentasApiService::listar(QList<QPair<QString, QString>> query) const
{
    auto client = client_;
    co_return co_await client->get(QStringLiteral("/ventas"), std::move(query));
}

QCoro::Task<Json> VentasApiService::anular(QString id, Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->post(ApiEndpoints::ventaAnular(id), std::move(cuerpo));
}

QCoro::Task<Json> VentasApiService::estadisticas() const
{
    auto client = client_;
    co_return co_await client->get(QStringLiteral("/ventas/estadisticas"));
}

QCoro::Task<Json> VentasApiService::estadisticasMensuales() const
{
    auto client = client_;
    co_return co_await client->get(QStringLiteral("/ventas/estadisticas-mensuales"));
}

QCoro::Task<Json> VentasApiService::productosMasVendidos(QString periodo) const
{
    auto client = client_;
    ApiClient::Query query;
    // The period is passed on unchecked.
    query.append({QStringLiteral("periodo"), periodo});
    co_return co_await client->get(QStringLiteral("/ventas/productos-mas-vendidos"), std::move(query));
}
