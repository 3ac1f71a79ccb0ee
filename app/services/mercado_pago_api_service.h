#pragma once
// The HTTP calls below "/tenant/mercadopago/" through the shared client (token, JSON headers and
// time-outs come from it). Each call gives the client's decoded reply.

#include "core/json/json_fwd.h"

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class MercadoPagoApiService
{
public:
    explicit MercadoPagoApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

    // GET "/tenant/mercadopago/status".
    QCoro::Task<Json> status();
    // POST "/tenant/mercadopago/connect", no body.
    QCoro::Task<Json> connect();
    // POST "/tenant/mercadopago/disconnect", no body.
    QCoro::Task<Json> disconnect();

private:
    std::shared_ptr<ApiClient> client_;
};
