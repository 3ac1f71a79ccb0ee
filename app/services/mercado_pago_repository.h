#pragma once
// The business's Mercado Pago account as the service links it: the link's state, the page that
// authorises a new link, and unlinking; the account's Point terminals, the payment intents opened on
// them and the list of charges. Request errors reach the caller unchanged; a reply of the wrong
// shape throws a FormatError. Nothing is cached, retried or kept for offline use.

#include "core/network/paginated_response.h"
#include "models/mercado_pago_model.h"
#include "services/mercado_pago_api_service.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <memory>

class MercadoPagoRepository
{
public:
    explicit MercadoPagoRepository(std::shared_ptr<MercadoPagoApiService> api) : api_(std::move(api)) { }

    // Whether the account is linked: the status reply's "connected" (a boolean).
    QCoro::Task<bool> estaConectado();
    // estaConectado() as the profile and the point of sale take it: a read that fails (no reply, a
    // refusal, a reply of another shape) counts as not linked. Never throws.
    QCoro::Task<bool> cuentaVinculada();
    // The address of the Mercado Pago page that authorises the link: the connect reply's
    // "authorization_url" (a text). The caller opens it in the browser.
    QCoro::Task<QString> obtenerUrlDeConexion();
    // Removes the link; the reply is not read.
    QCoro::Task<> desconectar();

    // The terminals that take charges from this client (integrated mode): "devices", in order.
    QCoro::Task<QList<PointDeviceModel>> listarDispositivos();
    // The account's terminals that need integrated mode first: "otros_dispositivos" (absent or null:
    // none). A request of its own, not shared with listarDispositivos.
    QCoro::Task<QList<PointDeviceModel>> listarDispositivosNoIntegrados();
    // Opens a payment intent for the amount on the terminal; its "payment_intent_id".
    QCoro::Task<QString> crearCobro(QString terminalId, qint64 montoCentavos);
    // The intent's state from its "status" (absent or null: still open).
    QCoro::Task<PointPaymentEstado> consultarEstado(QString paymentIntentId);
    // Asks the service to cancel the intent on the terminal.
    QCoro::Task<> cancelarCobro(QString terminalId, QString paymentIntentId);
    // One page (from 1) of charges: a state filter or none for all; `sinVenta` asks only for
    // charges that no sale records.
    QCoro::Task<PaginatedResponse<PointCobroModel>> listarCobros(std::optional<QString> estado, int pagina,
                                                                 bool sinVenta);

    // The calls themselves, for what the repository adds nothing to (the integrated mode).
    const std::shared_ptr<MercadoPagoApiService> &api() const { return api_; }

private:
    std::shared_ptr<MercadoPagoApiService> api_;
};
