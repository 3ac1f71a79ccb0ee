/*
 * Reads the Mercado Pago replies into the values the app works with: a flag, a text, a list of
 * models, a state or a page. A method that sends a request first copies api_ into its coroutine,
 * then awaits the call and reads the reply. The copy keeps the API object alive while the request
 * is pending, even if the repository is destroyed meanwhile, and nothing after an await touches a
 * member.
 */
#include "services/mercado_pago_repository.h"

#include "core/json/json_reader.h"
#include "core/logging.h"

QCoro::Task<bool> MercadoPagoRepository::estaConectado()
{
    const auto api = api_;
    const Json reply = co_await api->status();
    co_return json::flag(json::object(reply), "connected");
}

QCoro::Task<bool> MercadoPagoRepository::cuentaVinculada()
{
    try {
        // Awaited inside the try, so that a failure is rethrown here and caught; handing back the
        // task itself would let it pass to the caller.
        co_return co_await estaConectado();
    } catch (const std::exception &e) {
        qCDebug(lcNetwork) << "Estado de Mercado Pago:" << e.what();
    }
    co_return false;
}

QCoro::Task<QString> MercadoPagoRepository::obtenerUrlDeConexion()
{
    const auto api = api_;
    const Json reply = co_await api->connect();
    co_return json::text(json::object(reply), "authorization_url");
}

QCoro::Task<> MercadoPagoRepository::desconectar()
{
    const auto api = api_;
    co_await api->disconnect();
}

QCoro::Task<QList<PointDeviceModel>> MercadoPagoRepository::listarDispositivos()
{
    const auto api = api_;
    const Json reply = co_await api->devices();
    co_return json::listOf<PointDeviceModel>(json::object(reply), "devices", &PointDeviceModel::fromJson);
}

QCoro::Task<QList<PointDeviceModel>> MercadoPagoRepository::listarDispositivosNoIntegrados()
{
    const auto api = api_;
    const Json reply = co_await api->devices();
    const Json &o = json::object(reply);
    // Tested first, so that a reply without this list gives no terminals instead of reaching
    // listOf().
    if (!json::has(o, "otros_dispositivos"))
        co_return QList<PointDeviceModel>();
    co_return json::listOf<PointDeviceModel>(o, "otros_dispositivos", &PointDeviceModel::fromJson);
}

QCoro::Task<QString> MercadoPagoRepository::crearCobro(QString terminalId, qint64 montoCentavos)
{
    const auto api = api_;
    const Json reply = co_await api->crearPaymentIntent(std::move(terminalId), montoCentavos);
    co_return json::text(json::object(reply), "payment_intent_id");
}

QCoro::Task<PointPaymentEstado> MercadoPagoRepository::consultarEstado(QString paymentIntentId)
{
    const auto api = api_;
    const Json reply = co_await api->estadoPaymentIntent(std::move(paymentIntentId));
    // An absent "status" becomes an empty text, which leaves pointPaymentEstadoDe() to decide the
    // state.
    co_return pointPaymentEstadoDe(json::optText(json::object(reply), "status").value_or(QString()));
}

QCoro::Task<> MercadoPagoRepository::cancelarCobro(QString terminalId, QString paymentIntentId)
{
    const auto api = api_;
    // The order flips here: this method takes the terminal first, the API call the intent first.
    // Both are QString, so a swap would still compile.
    co_await api->cancelarPaymentIntent(std::move(paymentIntentId), std::move(terminalId));
}

QCoro::Task<PaginatedResponse<PointCobroModel>>
MercadoPagoRepository::listarCobros(std::optional<QString> estado, int pagina, bool sinVenta)
{
    const auto api = api_;
    const Json reply = co_await api->cobros(std::move(estado), pagina, sinVenta);
    co_return PaginatedResponse<PointCobroModel>::fromJson(reply, &PointCobroModel::fromJson);
}
