/*
 * Maps the customer operations onto the HTTP client's GET, POST and PUT calls and returns each
 * reply's decoded JSON unchanged. Paths that contain a customer id come from ApiEndpoints, while
 * the plain collection path is written in place. The methods share only the client and do not
 * depend on one another, so they can be called in whatever order, and request errors reach the
 * caller.
 */
#include "services/clientes_api_service.h"

#include "core/json/json.h"
#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"
#include "services/pago_cuenta_corriente.h"

ClientesApiService::ClientesApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

bool ClientesApiService::sinRespuesta() const
{
    return client_->sinRespuesta();
}

QCoro::Task<Json> ClientesApiService::listar(std::optional<QString> search) const
{
    auto client = client_;
    ApiClient::Query query;
    // No search and an empty search are treated alike: the parameter is left out instead of being
    // sent blank.
    if (search && !search->isEmpty())
        query.append({QStringLiteral("search"), *search});
    co_return co_await client->get(QStringLiteral("/clientes"), std::move(query));
}

QCoro::Task<Json> ClientesApiService::ver(QString id) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::cliente(id));
}

QCoro::Task<Json> ClientesApiService::crear(Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->post(QStringLiteral("/clientes"), std::move(cuerpo));
}

QCoro::Task<Json> ClientesApiService::actualizar(QString id, Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->put(ApiEndpoints::cliente(id), std::move(cuerpo));
}

QCoro::Task<Json> ClientesApiService::cuentaCorriente(QString id) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::clienteCuentaCorriente(id));
}

QCoro::Task<Json> ClientesApiService::estadisticas(QString id) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::clienteEstadisticas(id));
}

QCoro::Task<Json> ClientesApiService::ventas(QString id) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::clienteVentas(id));
}

QCoro::Task<Json> ClientesApiService::registrarPago(QString id, QString deviceId, QString formaPago, qint64 monto,
                                                    std::optional<QString> nota) const
{
    auto client = client_;
    // The builder takes its arguments in another order than this method. formaPago and deviceId
    // are both QString, so swapping them would still compile.
    co_return co_await client->post(ApiEndpoints::clientePagos(id), cuerpoPagoCuentaCorriente(monto, formaPago, nota, deviceId));
}
