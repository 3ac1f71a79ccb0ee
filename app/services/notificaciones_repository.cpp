/*
 * Fetches the notices and the missing-stock report, each with one GET whose reply objeto<>() turns
 * into the model; both methods return that task directly instead of awaiting it.
 */
#include "services/notificaciones_repository.h"

#include "core/network/pedido.h"

using namespace pedido;

NotificacionesRepository::NotificacionesRepository(std::shared_ptr<ApiClient> client)
    : client_(std::move(client))
{ }

QCoro::Task<NotificacionesModel> NotificacionesRepository::listar() const
{
    return objeto<NotificacionesModel>(pedir(client_, Verbo::Get, QStringLiteral("/notificaciones")));
}

QCoro::Task<FaltantesModel> NotificacionesRepository::faltantes() const
{
    return objeto<FaltantesModel>(pedir(client_, Verbo::Get, QStringLiteral("/articulos/stock-bajo")));
}
