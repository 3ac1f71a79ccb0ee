#include "services/mercado_pago_repository.h"

#include "core/json/json_reader.h"

QCoro::Task<bool> MercadoPagoRepository::estaConectado()
{
    const auto api = api_;
    const Json reply = co_await api->status();
    co_return json::flag(json::object(reply), "connected");
}

QCoro::Task<QString> MercadoPagoRepository::obtenerUrlDeConexion()
{
    const auto api = api_;
    const Json reply = co_await api->connect();
    co_return json::text(json::object(reply), "authorization_url");
}

QCoro::Task<> MercadoPagoRepository::desconectar()
{
    const auto api = api_;
    co_await api->disconnect();
}
