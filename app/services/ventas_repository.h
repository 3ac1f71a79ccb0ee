#pragma once
// Registering a sale. The service prices it; without any reply the sale is stored on this device
// (its row, its lines and the queued "crear_venta", in one transaction) and selling goes on. The
// sale's id is chosen by the client and sent with every attempt and with the replay, so the service
// registers one sale however often it is tried.

#include "models/cart_item.h"
#include "core/network/paginated_response.h"
#include "models/venta_model.h"
#include "models/ventas_estadisticas_model.h"
#include "services/secure_storage_service.h"
#include "services/ventas_api_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class AppDatabase;

// What a sale is made of, as the point of sale gives it.
struct NuevaVenta
{
    std::optional<QString> clienteId; // none: the final consumer
    bool facturar = false; // an electronic invoice ("F"), else "X"
    QString formaPago;
    std::optional<QString> id; // the attempt's id
    QList<CartItem> items;
    std::optional<QString> mpOrderId; // the Point payment intent that paid it
};

class VentasRepository
{
public:
    // `negocio` is the signed-in business: its offline work is stored only in a local store it owns
    // (core/offline/negocio_local.h).
    VentasRepository(std::shared_ptr<VentasApiService> api, std::shared_ptr<AppDatabase> db, QString negocio,
                     SecureStorageService storage = SecureStorageService());

    // The registered sale, or the one stored locally when the request got no reply. A reply with an
    // error is thrown and nothing is stored.
    QCoro::Task<VentaModel> crear(NuevaVenta venta) const;
    QCoro::Task<VentaModel> ver(QString id) const;

    // The first page of sales, in the service's order: "estado" only with a filter ("completada" or
    // "anulada"), "page" always 1.
    QCoro::Task<PaginatedResponse<VentaModel>> listar(std::optional<QString> estado) const;
    // Voids the sale with the reason as given ({"motivo"}); the voided sale.
    QCoro::Task<VentaModel> anular(QString id, QString motivo) const;
    QCoro::Task<VentasEstadisticasModel> estadisticas() const;
    // The list under "meses", in the reply's order.
    QCoro::Task<QList<EstadisticaMensualModel>> estadisticasMensuales() const;
    // The list under "productos" for "dia", "mes" or "anio", in the reply's order.
    QCoro::Task<QList<ProductoMasVendidoModel>> productosMasVendidos(QString periodo) const;

    // The request body: "id" (when given), "tipo_comprobante", "forma_pago", "device_id",
    // "cliente_id" and "mp_order_id" (when given), "items" [{"id", "articulo_id", "cantidad"}]; a
    // line's "id" (core/offline/lineas_venta.h) only with the sale's.
    static Json cuerpo(const NuevaVenta &venta, const QString &deviceId);

    QCoro::Task<VentaModel> crearOffline(NuevaVenta venta, QString deviceId, Json cuerpo) const;

private:
    std::shared_ptr<VentasApiService> api_;
    std::shared_ptr<AppDatabase> db_;
    QString negocio_;
    SecureStorageService storage_;
    // The device's id once read: it is written once and never changes, and a keychain read may
    // cost a round trip to the system's secret store on every sale.
    std::shared_ptr<std::optional<QString>> deviceId_ = std::make_shared<std::optional<QString>>();
};
