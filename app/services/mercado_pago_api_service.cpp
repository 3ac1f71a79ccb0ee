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
