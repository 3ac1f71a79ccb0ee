#include "services/mercado_pago_api_service.h"

QCoro::Task<Json> MercadoPagoApiService::status()
{
    const auto client = client_;
    co_return co_await client->get(QStringLiteral("/tenant/mercadopago/status"));
}

QCoro::Task<Json> MercadoPagoApiService::connect()
{
    const auto client = client_;
    co_return co_await client->post(QStringLiteral("/tenant/mercadopago/connect"));
}

QCoro::Task<Json> MercadoPagoApiService::disconnect()
{
    const auto client = client_;
    co_return co_await client->post(QStringLiteral("/tenant/mercadopago/disconnect"));
}
