/*
 * Posts the pairing-session requests and returns the raw replies.
 */
#include "services/sesiones_pos_api_service.h"

#include "core/json/json_reader.h"

QCoro::Task<Json> SesionesPosApiService::crear()
{
    const auto client = client_;
    co_return co_await client->post(QStringLiteral("/sesiones-pos"));
}

QCoro::Task<Json> SesionesPosApiService::parear(QString pairingToken)
{
    const auto client = client_;
    // The inner pair becomes a key and its value, so the body is an object, not a list.
    Json body {{"pairing_token", json::str(pairingToken)}};
    co_return co_await client->post(QStringLiteral("/sesiones-pos/parear"), std::move(body));
}
