/*
 * Turns each Mercado Pago operation into one request, handed to pedir() with the shared client, a
 * verb, a path and, where needed, a JSON body or a query. The methods are not coroutines
 * themselves: they return the task they are given. Calls whose reply matters return its Json,
 * while the two that only need to succeed pass through hecho(), which leaves a task without a
 * value.
 */
#include "services/mercado_pago_api_service.h"

#include "core/network/pedido.h"

using namespace pedido;

QCoro::Task<Json> MercadoPagoApiService::status()
{
    return pedir(client_, Verbo::Get, QStringLiteral("/tenant/mercadopago/status"));
}

QCoro::Task<Json> MercadoPagoApiService::connect()
{
    return pedir(client_, Verbo::Post, QStringLiteral("/tenant/mercadopago/connect"));
}

QCoro::Task<Json> MercadoPagoApiService::disconnect()
{
    return pedir(client_, Verbo::Post, QStringLiteral("/tenant/mercadopago/disconnect"));
}

QCoro::Task<Json> MercadoPagoApiService::devices()
{
    return pedir(client_, Verbo::Get, QStringLiteral("/tenant/mercadopago/devices"));
}

QCoro::Task<> MercadoPagoApiService::activarModoIntegrado(QString terminalId)
{
    return hecho(pedir(client_, Verbo::Post, ApiEndpoints::mercadoPagoModoIntegrado(terminalId)));
}

QCoro::Task<Json> MercadoPagoApiService::crearPaymentIntent(QString terminalId, qint64 montoCentavos)
{
    Json cuerpo = Json::object();
    cuerpo["device_id"] = json::str(terminalId);
    // The amount goes out unscaled, as an integer: 150050 is sent as "monto": 150050.
    cuerpo["monto"] = montoCentavos;
    return pedir(client_, Verbo::Post, QStringLiteral("/tenant/mercadopago/payment-intent"), std::move(cuerpo));
}

QCoro::Task<Json> MercadoPagoApiService::estadoPaymentIntent(QString paymentIntentId)
{
    return pedir(client_, Verbo::Get, ApiEndpoints::mercadoPagoPaymentIntentStatus(paymentIntentId));
}

QCoro::Task<> MercadoPagoApiService::cancelarPaymentIntent(QString paymentIntentId, QString terminalId)
{
    Json cuerpo = Json::object();
    cuerpo["device_id"] = json::str(terminalId);
    // This DELETE carries a body because the path names only the intent; the terminal has to
    // travel beside it.
    return hecho(pedir(client_, Verbo::Delete, ApiEndpoints::mercadoPagoPaymentIntentStatus(paymentIntentId),
                       std::move(cuerpo)));
}

QCoro::Task<Json> MercadoPagoApiService::cobros(std::optional<QString> estado, int pagina, bool sinVenta)
{
    Query query {{QStringLiteral("page"), QString::number(pagina)}};
    if (estado)
        query.append({QStringLiteral("estado"), *estado});
    if (sinVenta)
        query.append({QStringLiteral("sin_venta"), QStringLiteral("1")});
    // Json() fills the body's place, since the query is the argument after it.
    return pedir(client_, Verbo::Get, QStringLiteral("/tenant/mercadopago/cobros"), Json(), std::move(query));
}
