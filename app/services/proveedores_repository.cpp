/*
 * Carries supplier and purchase calls from the screens to the API services and turns the raw
 * replies into models. A read awaits the Json and parses it directly, so an unreadable reply
 * throws; a write goes through escrituraAceptada, or through its own catch in the case of a
 * payment. Each coroutine copies the shared API pointer, and the storage where it needs the device
 * id, into its own frame before it first suspends, and from then on uses no member, so it can
 * finish after the repository is gone. Two static functions build the request bodies.
 */
#include "services/proveedores_repository.h"

#include "core/json/json.h"
#include "core/json/json_reader.h"
#include "services/pago_cuenta_corriente.h"
#include "services/escritura_aceptada.h"


ProveedoresRepository::ProveedoresRepository(std::shared_ptr<ProveedoresApiService> api, SecureStorageService storage)
    : api_(std::move(api)), storage_(std::move(storage))
{ }

QCoro::Task<PaginatedResponse<ProveedorModel>> ProveedoresRepository::listar(std::optional<QString> search) const
{
    auto api = api_;
    const Json respuesta = co_await api->listar(std::move(search));
    co_return PaginatedResponse<ProveedorModel>::fromJson(respuesta, &ProveedorModel::fromJson);
}

QCoro::Task<ProveedorModel> ProveedoresRepository::ver(QString id) const
{
    auto api = api_;
    co_return ProveedorModel::fromJson(co_await api->ver(std::move(id)));
}

QCoro::Task<std::optional<ProveedorModel>> ProveedoresRepository::crear(Json cuerpo) const
{
    auto api = api_;
    co_return co_await escrituraAceptada<ProveedorModel>(api->crear(std::move(cuerpo)), &ProveedorModel::fromJson, "Proveedor");
}

QCoro::Task<std::optional<ProveedorModel>> ProveedoresRepository::actualizar(QString id, Json cuerpo) const
{
    auto api = api_;
    co_return co_await escrituraAceptada<ProveedorModel>(api->actualizar(std::move(id), std::move(cuerpo)), &ProveedorModel::fromJson,
                                "Proveedor");
}

QCoro::Task<ProveedorCuentaCorrienteModel> ProveedoresRepository::cuentaCorriente(QString id) const
{
    auto api = api_;
    co_return ProveedorCuentaCorrienteModel::fromJson(co_await api->cuentaCorriente(std::move(id)));
}

QCoro::Task<PaginatedResponse<CompraModel>> ProveedoresRepository::compras(QString id) const
{
    auto api = api_;
    const Json respuesta = co_await api->compras(std::move(id));
    co_return PaginatedResponse<CompraModel>::fromJson(respuesta, &CompraModel::fromJson);
}

// The device id is awaited before the try block: if that fails, the error reaches the caller and
// no payment has been sent.
QCoro::Task<std::optional<qint64>> ProveedoresRepository::registrarPago(QString id, QString formaPago, qint64 monto,
                                                                        std::optional<QString> nota) const
{
    auto api = api_;
    const SecureStorageService storage = storage_;
    const QString deviceId = co_await storage.getOrCreateDeviceId();
    Json respuesta;
    // Only a FormatError is caught, since it means the reply arrived but could not be read. Other
    // errors pass through, so the caller can tell a failed payment from an accepted one without a
    // balance.
    try {
        respuesta = co_await api->registrarPago(std::move(id), deviceId, std::move(formaPago), monto, std::move(nota));
    } catch (const FormatError &e) {
        qCWarning(lcNetwork) << "Pago aceptado; respuesta ilegible:" << e.what();
        co_return std::nullopt;
    }
    co_return saldoDePago(respuesta);
}

// A name of "  Sur " goes as "Sur", and a cuit of three spaces leaves its key out altogether
// rather than sending null. The name is written without a check for blank, so requiring one is up
// to the caller.
Json ProveedoresRepository::cuerpoProveedor(const DatosProveedor &d)
{
    Json b = Json::object();
    b["nombre"] = d.nombre.trimmed().toStdString();
    // The table holds pointers into d instead of copies, which is fine because it does not outlive
    // this call.
    const std::pair<const char *, const QString *> opcionales[] = {
            {"cuit", &d.cuit}, {"contacto", &d.contacto}, {"direccion", &d.direccion},
            {"telefono", &d.telefono}, {"email", &d.email}};
    for (const auto &[clave, valor] : opcionales) {
        const QString t = valor->trimmed();
        if (!t.isEmpty())
            b[clave] = t.toStdString();
    }
    // Tests whether a value is present, not whether it is true: an activo of false is still sent.
    if (d.activo)
        b["activo"] = *d.activo;
    return b;
}

ComprasRepository::ComprasRepository(std::shared_ptr<ComprasApiService> api, SecureStorageService storage)
    : api_(std::move(api)), storage_(std::move(storage))
{ }

QCoro::Task<PaginatedResponse<CompraModel>> ComprasRepository::listar() const
{
    auto api = api_;
    const Json respuesta = co_await api->listar();
    co_return PaginatedResponse<CompraModel>::fromJson(respuesta, &CompraModel::fromJson);
}

QCoro::Task<CompraModel> ComprasRepository::ver(QString id) const
{
    auto api = api_;
    co_return CompraModel::fromJson(co_await api->ver(std::move(id)));
}

// The lines keep the order of items, and an empty list gives an empty "items" array. The invoice
// number is not trimmed before the test, so only a truly empty one is left out.
Json ComprasRepository::cuerpoCompra(const QString &proveedorId, const QString &formaPago, bool actualizaCosto,
                                     const QString &numeroFactura, const QString &deviceId,
                                     const QList<CompraItemDraft> &items)
{
    Json b = Json::object();
    b["proveedor_id"] = proveedorId.toStdString();
    b["forma_pago"] = formaPago.toStdString();
    b["actualiza_costo"] = actualizaCosto;
    if (!numeroFactura.isEmpty())
        b["numero_factura"] = numeroFactura.toStdString();
    b["device_id"] = deviceId.toStdString();
    Json lineas = Json::array();
    for (const CompraItemDraft &d : items) {
        Json l = Json::object();
        l["articulo_id"] = d.articulo.id.toStdString();
        l["cantidad"] = d.cantidad;
        l["precio_unitario"] = d.precioUnitario;
        lineas.push_back(std::move(l));
    }
    b["items"] = std::move(lineas);
    return b;
}

QCoro::Task<std::optional<CompraModel>> ComprasRepository::crear(QString proveedorId, QString formaPago,
                                                                  bool actualizaCosto, QString numeroFactura,
                                                                  QList<CompraItemDraft> items) const
{
    auto api = api_;
    const SecureStorageService storage = storage_;
    const QString deviceId = co_await storage.getOrCreateDeviceId();
    // Runs after a suspension, which is possible without the repository because cuerpoCompra is
    // static and its arguments are parameters and locals held in the coroutine frame.
    co_return co_await escrituraAceptada<CompraModel>(
            api->crear(cuerpoCompra(proveedorId, formaPago, actualizaCosto, numeroFactura, deviceId, items)),
            &CompraModel::fromJson, "Compra");
}

QCoro::Task<std::optional<CompraModel>> ComprasRepository::anular(QString id, QString motivo) const
{
    auto api = api_;
    co_return co_await escrituraAceptada<CompraModel>(api->anular(std::move(id), std::move(motivo)), &CompraModel::fromJson, "Anulación");
}
