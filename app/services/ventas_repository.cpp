/*
 * Registers sales with the service or, when it does not answer, in the local store, and reads
 * sales and statistics back from the service. A new sale gets its ids first, then one JSON body
 * that serves both the request and the queued operation, so a later replay repeats what was first
 * sent. The local path writes the sale, its lines and that operation together and returns a model
 * built from the same figures. Only registering has this local path; the other methods need a
 * reply.
 */
#include "services/ventas_repository.h"

#include "core/clock.h"
#include "core/json/json_reader.h"
#include "core/offline/app_database.h"
#include "core/offline/en_linea_o_en_cola.h"
#include "core/offline/lineas_venta.h"
#include "core/offline/negocio_local.h"
#include "core/offline/operation_queue.h"
#include "models/descuento.h"

#include <QUuid>

#include <algorithm>

namespace {

// A random UUID in its 36-character form, so a device can name a sale without asking the service.
QString nuevoIdVenta()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

VentasRepository::VentasRepository(std::shared_ptr<VentasApiService> api, std::shared_ptr<AppDatabase> db,
                                   QString negocio, SecureStorageService storage)
    : api_(std::move(api)), db_(std::move(db)), negocio_(std::move(negocio)), storage_(storage)
{ }

// Builds the body from its arguments alone. Optional values that are missing leave their key out
// instead of sending null, and an empty cart gives an empty "items" array.
Json VentasRepository::cuerpo(const NuevaVenta &venta, const QString &deviceId)
{
    Json c = Json::object();
    if (venta.id)
        c["id"] = json::str(*venta.id);
    c["tipo_comprobante"] = venta.facturar ? "F" : "X";
    c["forma_pago"] = json::str(venta.formaPago);
    c["device_id"] = json::str(deviceId);
    if (venta.clienteId)
        c["cliente_id"] = json::str(*venta.clienteId);
    if (venta.mpOrderId)
        c["mp_order_id"] = json::str(*venta.mpOrderId);
    Json items = Json::array();
    // The position n is part of how a line's id is derived. crearOffline walks the same list in
    // the same order, so line n has one id in the body and in the local table; filtering or
    // sorting in one place only would break that match.
    for (qsizetype n = 0; n < venta.items.size(); ++n) {
        const CartItem &item = venta.items.at(n);
        Json linea = Json::object();
        // The line's own id, made from the sale's: the service keeps the line under it.
        if (venta.id)
            linea["id"] = json::str(lineasventa::id(*venta.id, n));
        // Lines carry the article and the quantity but no price, as pricing belongs to the
        // service.
        linea["articulo_id"] = json::str(item.articulo.id);
        linea["cantidad"] = item.cantidad;
        items.push_back(std::move(linea));
    }
    c["items"] = std::move(items);
    return c;
}

// The device id and the sale id must both be settled before the body is built, because both go
// into it and the line ids derive from the sale's.
QCoro::Task<VentaModel> VentasRepository::crear(NuevaVenta venta) const
{
    auto api = api_;
    // Shares the cached slot rather than copying its value, so an id read during this call is
    // there for the next sale.
    const auto idGuardado = deviceId_;
    if (!*idGuardado) {
        const SecureStorageService storage = storage_;
        // If this read throws, the slot stays empty, no request is made and the next sale reads
        // again.
        const QString leido = co_await storage.getOrCreateDeviceId();
        *idGuardado = leido;
    }
    const QString deviceId = **idGuardado;
    // Without an attempt id from the caller, this call makes one: the request, the local sale and
    // the replay still name one sale.
    if (!venta.id)
        venta.id = nuevoIdVenta();
    Json body = cuerpo(venta, deviceId);
    // Sends a copy of the body, leaving the original whole for the local write if no reply comes.
    auto enviar = [api, &body]() { return api->crear(body); };
    // Called at most once, after the request: the sale and its body move into the local write.
    auto guardar = [this, &venta, &deviceId, &body]() {
        return crearOffline(std::move(venta), deviceId, std::move(body));
    };
    QCoro::Task<VentaModel> paso = enLineaOEnCola<VentaModel>(enviar, &VentaModel::fromJson, guardar, api->sinRespuesta());
    co_return co_await std::move(paso);
}

// Everything that can be computed without the database is prepared first; the customer's discount
// is read inside the transaction that stores the sale.
QCoro::Task<VentaModel> VentasRepository::crearOffline(NuevaVenta venta, QString deviceId, Json body) const
{
    auto db = db_;
    // crear has already set the id; the fallback covers a direct call without one.
    const QString id = venta.id ? *venta.id : nuevoIdVenta();
    // One instant serves the sale's row, the queued operation and the returned model.
    const QDateTime ahora = appClock().now();
    QList<LocalVentaItemsCompanion> lineas;
    // Each line under the id its body sent, the one the service gives it back with.
    for (qsizetype n = 0; n < venta.items.size(); ++n) {
        const CartItem &item = venta.items.at(n);
        const qint64 precio = item.articulo.precioVigente;
        // The 0 only lets the row be built when an amount does not fit; the total below decides
        // whether the sale is stored.
        lineas.append(LocalVentaItemsCompanion::insert(lineasventa::id(id, n), id, item.articulo.id, item.cantidad,
                                                       precio, item.importe().value_or(0)));
    }
    // The cart keeps only amounts that fit; a sale made of anything else is not stored.
    const std::optional<qint64> suma = importes::total(venta.items, [](const CartItem &i) { return i.importe(); });
    // Thrown before the transaction starts, so neither rows nor a queued operation are left
    // behind.
    if (!suma)
        throw AppError(QStringLiteral("El total de la venta es demasiado grande."));
    const qint64 subtotal = *suma;
    const std::optional<QString> clienteId = venta.clienteId;
    const QString formaPago = venta.formaPago;
    // The body moves into the queued operation: the transaction runs its body once.
    auto escribir = [id, subtotal, ahora, clienteId, formaPago, deviceId, lineas = std::move(lineas),
                     body = std::move(body)](Tx &tx) mutable {
        // The discount of the local copy of the customer: none when it is not there.
        qint64 porcentaje = 0;
        if (clienteId) {
            if (const auto cliente = tx.singleOrNone<LocalClientes>(LocalClientes::id.eq(*clienteId)))
                porcentaje = cliente->porcentajeDescuento;
        }
        const ImporteConDescuento importes = conDescuento(subtotal, porcentaje);

        // The local row is "X" even for a sale to be invoiced; the "F" travels in the queued body,
        // so the replay still asks for the invoice.
        auto fila = LocalVentasCompanion::insert(id, formaPago, QStringLiteral("X"), subtotal, importes.descuento,
                                                 importes.total, ahora);
        fila.clienteId = clienteId;
        fila.deviceId = deviceId;
        fila.numero = db::sqlNull;
        // The sync run clears this mark once the queued operation is accepted and no other one
        // names this sale.
        fila.pendienteSync = true;
        tx.insert(fila);
        for (const LocalVentaItemsCompanion &linea : lineas)
            tx.insert(linea);
        // Queued under the sale's id, which is how the sync run finds the row whose mark it must
        // clear.
        encolarOperacion(tx, QStringLiteral("crear_venta"), id, std::move(body), ahora);
        return importes;
    };
    auto escritura = negociolocal::escribir(*db, negocio_, std::move(escribir));
    const ImporteConDescuento importes = co_await std::move(escritura);

    // The write took copies of the id, payment method and time, so they are still readable here;
    // the lines and the body were moved away.
    VentaModel local;
    local.id = id;
    local.total = importes.total;
    local.formaPago = formaPago;
    local.estado = QStringLiteral("completada");
    local.createdAt = ahora;
    local.subtotal = subtotal;
    local.descuento = importes.descuento;
    local.offline = true;
    local.cobradaConPoint = false;
    co_return local;
}

// Asks the service only: a sale stored on this device and not yet sent is not looked up locally.
QCoro::Task<VentaModel> VentasRepository::ver(QString id) const
{
    auto api = api_;
    co_return VentaModel::fromJson(co_await api->ver(std::move(id)));
}

QCoro::Task<PaginatedResponse<VentaModel>> VentasRepository::listar(std::optional<QString> estado) const
{
    auto api = api_;
    QList<QPair<QString, QString>> query;
    if (estado)
        query.append({QStringLiteral("estado"), *estado});
    // With "anulada" the query is estado=anulada, page=1; without a filter it is just page=1.
    query.append({QStringLiteral("page"), QStringLiteral("1")});
    const Json reply = co_await api->listar(std::move(query));
    co_return PaginatedResponse<VentaModel>::fromJson(reply, &VentaModel::fromJson);
}

// Unlike a new sale, a voiding is not queued: if the request fails, the caller gets the failure
// and nothing changes locally.
QCoro::Task<VentaModel> VentasRepository::anular(QString id, QString motivo) const
{
    auto api = api_;
    Json body = Json::object();
    body["motivo"] = json::str(motivo);
    co_return VentaModel::fromJson(co_await api->anular(std::move(id), std::move(body)));
}

QCoro::Task<VentasEstadisticasModel> VentasRepository::estadisticas() const
{
    auto api = api_;
    co_return VentasEstadisticasModel::fromJson(co_await api->estadisticas());
}

// Sales still waiting in the queue are not added to the service's figures.
QCoro::Task<QList<EstadisticaMensualModel>> VentasRepository::estadisticasMensuales() const
{
    auto api = api_;
    const Json reply = co_await api->estadisticasMensuales();
    co_return json::listOf<EstadisticaMensualModel>(json::object(reply), "meses", &EstadisticaMensualModel::fromJson);
}

QCoro::Task<QList<ProductoMasVendidoModel>> VentasRepository::productosMasVendidos(QString periodo) const
{
    auto api = api_;
    const Json reply = co_await api->productosMasVendidos(std::move(periodo));
    co_return json::listOf<ProductoMasVendidoModel>(json::object(reply), "productos", &ProductoMasVendidoModel::fromJson);
}
