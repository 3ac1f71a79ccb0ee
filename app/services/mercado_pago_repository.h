#pragma once
// The business's Mercado Pago account as the service links it: the link's state, the page that
// authorises a new link, and unlinking. Request errors reach the caller unchanged; a reply of the
// wrong shape throws a FormatError. Nothing is cached or retried.

#include "services/mercado_pago_api_service.h"

#include <QCoro/QCoroTask>

#include <memory>

class MercadoPagoRepository
{
public:
    explicit MercadoPagoRepository(std::shared_ptr<MercadoPagoApiService> api) : api_(std::move(api)) { }

    // Whether the account is linked: the status reply's "connected" (a boolean).
    QCoro::Task<bool> estaConectado();
    // The address of the Mercado Pago page that authorises the link: the connect reply's
    // "authorization_url" (a text). The caller opens it in the browser.
    QCoro::Task<QString> obtenerUrlDeConexion();
    // Removes the link; the reply is not read.
    QCoro::Task<> desconectar();

private:
    std::shared_ptr<MercadoPagoApiService> api_;
};
