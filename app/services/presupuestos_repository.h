#pragma once
// The quotes' data layer, online only: every failure (with or without a reply, or a reply of another
// shape) reaches the caller as it is.

#include "core/network/paginated_response.h"
#include "models/presupuesto_model.h"
#include "models/venta_model.h"
#include "services/presupuestos_api_service.h"
#include "services/secure_storage_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class PresupuestosRepository
{
public:
    explicit PresupuestosRepository(std::shared_ptr<PresupuestosApiService> api,
                                    SecureStorageService storage = SecureStorageService());

    // The first page only.
    QCoro::Task<PaginatedResponse<PresupuestoModel>> listar() const;
    QCoro::Task<PresupuestoModel> ver(QString id) const;
    QCoro::Task<PresupuestoModel> crear(std::optional<QString> clienteId, std::optional<qint64> diasValidez,
                                        QList<LineaPresupuesto> lineas, QString observaciones,
                                        double descuentoPorcentaje) const;
    QCoro::Task<PresupuestoModel> actualizar(QString id, std::optional<QString> clienteId,
                                             std::optional<qint64> diasValidez, QList<LineaPresupuesto> lineas,
                                             QString observaciones, double descuentoPorcentaje) const;
    QCoro::Task<PresupuestoModel> anular(QString id, QString motivo) const;
    // The sale made from the quote; this device's id goes with it.
    QCoro::Task<VentaModel> convertirAVenta(QString id, QString formaPago) const;
    QCoro::Task<EnlacePresupuesto> enlace(QString id) const;
    // A copy at today's prices, with a new number.
    QCoro::Task<PresupuestoModel> duplicar(QString id) const;

    // The body of a create or update, every key always present and in this order: "cliente_id"
    // (null without customer), "dias_validez" (null without expiry), "observaciones" (trimmed; null
    // when blank), "descuento_porcentaje" (a decimal number: 10 goes as 10.0), "items".
    static Json datos(const std::optional<QString> &clienteId, const std::optional<qint64> &diasValidez,
                      const QList<LineaPresupuesto> &lineas, const QString &observaciones,
                      double descuentoPorcentaje);
    // {"tipo_comprobante": "X", "forma_pago", "device_id"}.
    static Json cuerpoConversion(const QString &formaPago, const QString &deviceId);

private:
    std::shared_ptr<PresupuestosApiService> api_;
    SecureStorageService storage_;
};
