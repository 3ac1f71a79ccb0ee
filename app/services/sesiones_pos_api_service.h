#pragma once
// The HTTP calls of the POS pairing sessions through the shared client.

#include "core/network/api_client.h"

#include <QCoro/QCoroTask>

#include <memory>

class SesionesPosApiService
{
public:
    explicit SesionesPosApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

    // POST "/sesiones-pos", no body.
    QCoro::Task<Json> crear();
    // POST "/sesiones-pos/parear" {"pairing_token": token}.
    QCoro::Task<Json> parear(QString pairingToken);

private:
    std::shared_ptr<ApiClient> client_;
};
