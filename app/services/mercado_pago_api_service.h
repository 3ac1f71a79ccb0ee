#pragma once
// The HTTP calls below "/tenant/mercadopago/" through the shared client (token, JSON headers and
// time-outs come from it). Each call gives the client's decoded reply.

#include "core/json/json_fwd.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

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
    // GET "/tenant/mercadopago/devices": {"devices": [...], "otros_dispositivos": [...]}.
    QCoro::Task<Json> devices();
    // POST to ApiEndpoints::mercadoPagoModoIntegrado(terminal), no body; the reply is not read.
    QCoro::Task<> activarModoIntegrado(QString terminalId);
    // POST "/tenant/mercadopago/payment-intent" {"device_id", "monto"}: {"payment_intent_id"}.
    QCoro::Task<Json> crearPaymentIntent(QString terminalId, qint64 montoCentavos);
    // GET ApiEndpoints::mercadoPagoPaymentIntentStatus(intent): {"status"}.
    QCoro::Task<Json> estadoPaymentIntent(QString paymentIntentId);
    // DELETE on the same path with {"device_id"}; the reply is not read.
    QCoro::Task<> cancelarPaymentIntent(QString paymentIntentId, QString terminalId);
    // GET "/tenant/mercadopago/cobros" with "page" always, "estado" only with a state and
    // "sin_venta" = 1 only when asked: one page of charges.
    QCoro::Task<Json> cobros(std::optional<QString> estado, int pagina, bool sinVenta);

private:
    std::shared_ptr<ApiClient> client_;
};
