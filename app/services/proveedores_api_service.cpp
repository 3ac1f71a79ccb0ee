/*
 * Sends the supplier and purchase requests through a shared ApiClient and returns the replies as
 * raw JSON, leaving the parsing to the caller. The two classes are independent of each other and
 * hold nothing but the client. Each coroutine takes its own copy of that pointer before
 * suspending, so a request under way survives the destruction of the service that started it.
 */
#include "services/proveedores_api_service.h"

#include "core/json/json.h"
#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"
#include "services/pago_cuenta_corriente.h"

ProveedoresApiService::ProveedoresApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

QCoro::Task<Json> ProveedoresApiService::listar(std::optional<QString> search) const
{
    auto client = client_;
    ApiClient::Query query;
    // No search and an empty one both leave the parameter out, giving a request without a filter.
    // The text is not trimmed, so a single space is still sent as a search.
    if (search && !search->isEmpty())
        query.append({QStringLiteral("search"), *search});
    co_return co_await client->get(QStringLiteral("/proveedores"), std::move(query));
}

QCoro::Task<Json> ProveedoresApiService::ver(QString id) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::proveedor(id));
}

QCoro::Task<Json> ProveedoresApiService::crear(Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->post(QStringLiteral("/proveedores"), std::move(cuerpo));
}

QCoro::Task<Json> ProveedoresApiService::actualizar(QString id, Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->put(ApiEndpoints::proveedor(id), std::move(cuerpo));
}

QCoro::Task<Json> ProveedoresApiService::cuentaCorriente(QString id) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::proveedorCuentaCorriente(id));
}

QCoro::Task<Json> ProveedoresApiService::compras(QString id) const
{
    auto client = client_;
    // Asks for one supplier's purchases without a page parameter, unlike
    // ComprasApiService::listar.
    co_return co_await client->get(ApiEndpoints::proveedorCompras(id));
}

QCoro::Task<Json> ProveedoresApiService::registrarPago(QString id, QString deviceId, QString formaPago, qint64 monto,
                                                       std::optional<QString> nota) const
{
    auto client = client_;
    // The body builder takes its arguments in another order than this method: the device id comes
    // last there but before the payment method here. Both are QString, so swapping them would
    // still compile.
    co_return co_await client->post(ApiEndpoints::proveedorPagos(id), cuerpoPagoCuentaCorriente(monto, formaPago, nota, deviceId));
}

ComprasApiService::ComprasApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

QCoro::Task<Json> ComprasApiService::listar() const
{
    auto client = client_;
    ApiClient::Query query;
    // Always the first page; the caller has no way to ask for a later one.
    query.append({QStringLiteral("page"), QStringLiteral("1")});
    co_return co_await client->get(QStringLiteral("/compras"), std::move(query));
}

QCoro::Task<Json> ComprasApiService::ver(QString id) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::compra(id));
}

QCoro::Task<Json> ComprasApiService::crear(Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->post(QStringLiteral("/compras"), std::move(cuerpo));
}

QCoro::Task<Json> ComprasApiService::anular(QString id, QString motivo) const
{
    auto client = client_;
    Json cuerpo = Json::object();
    // The reason goes out as given, even when empty.
    cuerpo["motivo"] = motivo.toStdString();
    co_return co_await client->post(ApiEndpoints::compraAnular(id), std::move(cuerpo));
}
