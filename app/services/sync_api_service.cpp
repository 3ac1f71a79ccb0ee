/*
 * Posts queued changes and fetches those made since a cursor, without interpreting either.
 */
#include "services/sync_api_service.h"

#include "core/json/json.h"
#include "core/network/api_client.h"

SyncApiService::SyncApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

QCoro::Task<Json> SyncApiService::push(Json changes, QString deviceId) const
{
    auto client = client_;
    Json body = Json::object();
    body["device_id"] = deviceId.toStdString();
    body["changes"] = std::move(changes);
    co_return co_await client->post(QStringLiteral("/sync/push"), std::move(body));
}

QCoro::Task<Json> SyncApiService::pull(std::optional<QString> since) const
{
    auto client = client_;
    ApiClient::Query query;
    // No cursor means no "since" at all, as on a first pull; a cursor goes out exactly as it was
    // given.
    if (since)
        query.append({QStringLiteral("since"), *since});
    co_return co_await client->get(QStringLiteral("/sync/pull"), std::move(query));
}
