#pragma once
// Delivery notes for the screens, online only: nothing is stored locally or queued, and a failed
// request reaches the caller with the reply when there was one.
//
// A write the service accepted (a 2xx) is done even when its reply cannot be read: crear and anular
// give none then, and convertirAVenta gives the sale's id when the reply carries one, so that a
// screen closes or reloads as on success instead of inviting a second try.

#include "core/network/paginated_response.h"
#include "models/remito_model.h"
#include "models/venta_model.h"
#include "services/remitos_api_service.h"
#include "services/secure_storage_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

// The sale a note became: the sale as read, and its id (also when the rest of the reply cannot be
// read); both none when the reply carries no id.
struct VentaConvertida
{
    std::optional<VentaModel> venta;
    std::optional<QString> ventaId;
};

class RemitosRepository
{
public:
    explicit RemitosRepository(std::shared_ptr<RemitosApiService> api,
                               SecureStorageService storage = SecureStorageService());

    // Page 1 of the notes; later pages are never asked for.
    QCoro::Task<PaginatedResponse<RemitoModel>> listar() const;
    QCoro::Task<RemitoModel> ver(QString id) const;
    // The created note; none when the service took it but its reply cannot be read.
    QCoro::Task<std::optional<RemitoModel>> crear(std::optional<QString> clienteId, QList<RemitoLineaNueva> lineas) const;
    // The voided note; none when the service took it but its reply cannot be read.
    QCoro::Task<std::optional<RemitoModel>> anular(QString id, QString motivo) const;
    // Sends {"tipo_comprobante": "X", "forma_pago", "device_id"} with this device's id.
    QCoro::Task<VentaConvertida> convertirAVenta(QString id, QString formaPago) const;

    // {"cliente_id" (only with a customer), "items": [{"articulo_id", "cantidad"}]}: no prices.
    static Json cuerpoRemito(const std::optional<QString> &clienteId, const QList<RemitoLineaNueva> &lineas);
    static Json cuerpoConversion(const QString &formaPago, const QString &deviceId);

private:
    std::shared_ptr<RemitosApiService> api_;
    SecureStorageService storage_;
};
