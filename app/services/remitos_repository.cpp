/*
 * Turns delivery-note replies into models and builds the bodies of the writes. Reads go straight
 * through fromJson, so an unreadable reply throws, while crear and anular hand their request and
 * parser to escrituraAceptada. Converting to a sale first needs the device id from the keychain,
 * then posts, then reads the reply in two stages.
 */
#include "services/remitos_repository.h"

#include "core/json/json.h"
#include "core/json/json_reader.h"
#include "services/escritura_aceptada.h"

RemitosRepository::RemitosRepository(std::shared_ptr<RemitosApiService> api, SecureStorageService storage)
    : api_(std::move(api)), storage_(std::move(storage))
{ }

QCoro::Task<PaginatedResponse<RemitoModel>> RemitosRepository::listar() const
{
    auto api = api_;
    const Json respuesta = co_await api->listar();
    co_return PaginatedResponse<RemitoModel>::fromJson(respuesta, &RemitoModel::fromJson);
}

QCoro::Task<RemitoModel> RemitosRepository::ver(QString id) const
{
    auto api = api_;
    co_return RemitoModel::fromJson(co_await api->ver(std::move(id)));
}

Json RemitosRepository::cuerpoRemito(const std::optional<QString> &clienteId, const QList<RemitoLineaNueva> &lineas)
{
    Json b = Json::object();
    // Without a customer the key is left out altogether, not sent as null; a customer id that is
    // present but empty is still sent, as "".
    if (clienteId)
        b["cliente_id"] = clienteId->toStdString();
    Json items = Json::array();
    for (const RemitoLineaNueva &l : lineas) {
        Json item = Json::object();
        item["articulo_id"] = l.articuloId.toStdString();
        item["cantidad"] = l.cantidad;
        items.push_back(std::move(item));
    }
    b["items"] = std::move(items);
    return b;
}

Json RemitosRepository::cuerpoConversion(const QString &formaPago, const QString &deviceId)
{
    Json b = Json::object();
    b["tipo_comprobante"] = "X";
    b["forma_pago"] = formaPago.toStdString();
    b["device_id"] = deviceId.toStdString();
    return b;
}

QCoro::Task<std::optional<RemitoModel>> RemitosRepository::crear(std::optional<QString> clienteId,
                                                                  QList<RemitoLineaNueva> lineas) const
{
    auto api = api_;
    co_return co_await escrituraAceptada<RemitoModel>(api->crear(cuerpoRemito(clienteId, lineas)),
                                                      &RemitoModel::fromJson, "Remito");
}

QCoro::Task<std::optional<RemitoModel>> RemitosRepository::anular(QString id, QString motivo) const
{
    auto api = api_;
    co_return co_await escrituraAceptada<RemitoModel>(api->anular(std::move(id), std::move(motivo)),
                                                      &RemitoModel::fromJson, "Anulación de remito");
}

QCoro::Task<VentaConvertida> RemitosRepository::convertirAVenta(QString id, QString formaPago) const
{
    auto api = api_;
    // A copy in the frame, like `api`: getOrCreateDeviceId runs on it across a wait that this
    // repository may not outlive.
    const SecureStorageService storage = storage_;
    const QString deviceId = co_await storage.getOrCreateDeviceId();
    VentaConvertida r;
    Json respuesta;
    try {
        // Only a FormatError counts as accepted here. Other failures, the keychain's above
        // included, leave the method, so the caller can tell a refusal from an unreadable success.
        respuesta = co_await api->convertirAVenta(std::move(id), cuerpoConversion(formaPago, deviceId));
    } catch (const FormatError &e) {
        qCWarning(lcNetwork) << "Conversión aceptada; respuesta ilegible:" << e.what();
        co_return r;
    }
    try {
        // If fromJson throws, `venta` is still none and the handler looks for the id alone: a
        // rejected reply holding "id": "v1" gives no sale but ventaId "v1", and one whose id is
        // the number 7 gives neither.
        r.venta = VentaModel::fromJson(respuesta);
        r.ventaId = r.venta->id;
    } catch (const FormatError &e) {
        qCWarning(lcNetwork) << "Conversión aceptada; venta ilegible:" << e.what();
        if (respuesta.is_object() && respuesta.contains("id") && respuesta["id"].is_string())
            r.ventaId = QString::fromStdString(respuesta["id"].get<std::string>());
    }
    co_return r;
}
