#include "services/notificaciones_repository.h"

#include "core/network/api_client.h"

NotificacionesRepository::NotificacionesRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client))
{ }

QCoro::Task<NotificacionesModel> NotificacionesRepository::listar() const
{
    auto client = client_; // the request keeps its client alive
    const Json respuesta = co_await client->get(QStringLiteral("/notificaciones"));
    co_return NotificacionesModel::fromJson(respuesta);
}

QCoro::Task<FaltantesModel> NotificacionesRepository::faltantes() const
{
    auto client = client_;
    const Json respuesta = co_await client->get(QStringLiteral("/articulos/stock-bajo"));
    co_return FaltantesModel::fromJson(respuesta);
}
