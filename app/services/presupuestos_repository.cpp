/*
 * Builds the request bodies for quotes, hands them to PresupuestosApiService and parses the JSON
 * replies into models. Each operation is a coroutine that copies the members it needs into locals
 * before its first co_await, so it can finish even if the repository is gone when the reply
 * arrives. The two body builders are static and touch no member, which lets convertirAVenta call
 * one after a suspension.
 */
#include "services/presupuestos_repository.h"

#include "core/form_values.h"
#include "core/json/json_reader.h"

PresupuestosRepository::PresupuestosRepository(std::shared_ptr<PresupuestosApiService> api,
                                               SecureStorageService storage)
    : api_(std::move(api)), storage_(std::move(storage))
{ }

// Shared by crear and actualizar, so both send the same full set of keys. With no customer, 15
// days, notes of only spaces, a discount of 10 and no lines, the result has cliente_id null,
// dias_validez 15, observaciones null, descuento_porcentaje 10.0 and items [].
Json PresupuestosRepository::datos(const std::optional<QString> &clienteId, const std::optional<qint64> &diasValidez,
                                    const QList<LineaPresupuesto> &lineas, const QString &observaciones,
                                    double descuentoPorcentaje)
{
    Json cuerpo = Json::object();
    cuerpo["cliente_id"] = json::oNulo(clienteId);
    cuerpo["dias_validez"] = json::oNulo(diasValidez);
    cuerpo["observaciones"] = json::oNulo(textoONull(observaciones));
    cuerpo["descuento_porcentaje"] = descuentoPorcentaje; // a double: written as 10.0
    // Created as an array up front so that a quote without lines sends [] and not null.
    Json items = Json::array();
    for (const LineaPresupuesto &l : lineas)
        items.push_back(l.toJson());
    cuerpo["items"] = std::move(items);
    return cuerpo;
}

Json PresupuestosRepository::cuerpoConversion(const QString &formaPago, const QString &deviceId)
{
    Json cuerpo = Json::object();
    // The receipt type is fixed; a caller of convertirAVenta chooses only the payment method.
    cuerpo["tipo_comprobante"] = "X";
    cuerpo["forma_pago"] = formaPago.toStdString();
    cuerpo["device_id"] = deviceId.toStdString();
    return cuerpo;
}

QCoro::Task<PaginatedResponse<PresupuestoModel>> PresupuestosRepository::listar() const
{
    auto api = api_;
    const Json r = co_await api->listar();
    co_return PaginatedResponse<PresupuestoModel>::fromJson(json::object(r),
                                                            [](const Json &e) { return PresupuestoModel::fromJson(e); });
}

QCoro::Task<PresupuestoModel> PresupuestosRepository::ver(QString id) const
{
    auto api = api_;
    co_return PresupuestoModel::fromJson(co_await api->ver(std::move(id)));
}

QCoro::Task<PresupuestoModel> PresupuestosRepository::crear(std::optional<QString> clienteId,
                                                            std::optional<qint64> diasValidez,
                                                            QList<LineaPresupuesto> lineas, QString observaciones,
                                                            double descuentoPorcentaje) const
{
    auto api = api_;
    Json cuerpo = datos(clienteId, diasValidez, lineas, observaciones, descuentoPorcentaje);
    // A reply that cannot be parsed throws here after the service has already answered, so an
    // exception does not prove that nothing was created.
    co_return PresupuestoModel::fromJson(co_await api->crear(std::move(cuerpo)));
}

QCoro::Task<PresupuestoModel> PresupuestosRepository::actualizar(QString id, std::optional<QString> clienteId,
                                                                 std::optional<qint64> diasValidez,
                                                                 QList<LineaPresupuesto> lineas, QString observaciones,
                                                                 double descuentoPorcentaje) const
{
    auto api = api_;
    // A customer or validity left empty goes out as null, not as a missing key, so the caller must
    // pass the current values of the fields it does not mean to change.
    Json cuerpo = datos(clienteId, diasValidez, lineas, observaciones, descuentoPorcentaje);
    co_return PresupuestoModel::fromJson(co_await api->actualizar(std::move(id), std::move(cuerpo)));
}

QCoro::Task<PresupuestoModel> PresupuestosRepository::anular(QString id, QString motivo) const
{
    auto api = api_;
    co_return PresupuestoModel::fromJson(co_await api->anular(std::move(id), std::move(motivo)));
}

QCoro::Task<VentaModel> PresupuestosRepository::convertirAVenta(QString id, QString formaPago) const
{
    auto api = api_;
    const SecureStorageService storage = storage_;
    // Obtained before the conversion is requested: if this throws, nothing has been sent for the
    // quote.
    const QString deviceId = co_await storage.getOrCreateDeviceId();
    // The reply is read as the sale, not as the quote; a caller that needs the quote's new state
    // has to ask for it with ver.
    co_return VentaModel::fromJson(co_await api->convertirAVenta(std::move(id), cuerpoConversion(formaPago, deviceId)));
}

QCoro::Task<EnlacePresupuesto> PresupuestosRepository::enlace(QString id) const
{
    auto api = api_;
    co_return EnlacePresupuesto::fromJson(co_await api->enlace(std::move(id)));
}

QCoro::Task<PresupuestoModel> PresupuestosRepository::duplicar(QString id) const
{
    auto api = api_;
    co_return PresupuestoModel::fromJson(co_await api->duplicar(std::move(id)));
}
