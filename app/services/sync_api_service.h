#pragma once
// The two sync endpoints: "/sync/push" (the legacy article queue) and "/sync/pull" (the changes
// since a cursor). Each call hands back the service's raw reply; every failure is thrown unchanged.

#include "core/errors.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;

class SyncApiService
{
public:
    explicit SyncApiService(std::shared_ptr<ApiClient> client);

    // POST "/sync/push" with {"device_id", "changes"}.
    QCoro::Task<Json> push(Json changes, QString deviceId) const;
    // GET "/sync/pull", with "since" only when there is a cursor.
    QCoro::Task<Json> pull(std::optional<QString> since) const;

private:
    std::shared_ptr<ApiClient> client_;
};
