/*
 * Reads pairing replies: a new session becomes a model, and a re-validated one gives its id.
 */
#include "services/sesiones_pos_repository.h"

#include "core/json/json_reader.h"

QCoro::Task<SesionPosModel> SesionesPosRepository::crear()
{
    const auto api = api_;
    const Json reply = co_await api->crear();
    co_return SesionPosModel::fromJson(reply);
}

QCoro::Task<QString> SesionesPosRepository::parear(QString pairingToken)
{
    const auto api = api_;
    const Json reply = co_await api->parear(std::move(pairingToken));
    co_return json::text(json::object(reply), "id");
}
