#pragma once
// Suppliers and purchases for the screens, online only: nothing is stored locally or queued, and a
// failed request reaches the caller with the reply when there was one.
//
// A write the service accepted (a 2xx) is done even when its reply cannot be read: those calls give
// none then, so that a screen closes or reloads as on success instead of inviting a second try (a
// purchase posted twice comes in twice, with its stock; a payment twice is paid twice).

#include "core/network/paginated_response.h"
#include "models/proveedor_model.h"
#include "services/proveedores_api_service.h"
#include "services/secure_storage_service.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class ProveedoresRepository
{
public:
    explicit ProveedoresRepository(std::shared_ptr<ProveedoresApiService> api,
                                   SecureStorageService storage = SecureStorageService());

    QCoro::Task<PaginatedResponse<ProveedorModel>> listar(std::optional<QString> search) const;
    QCoro::Task<ProveedorModel> ver(QString id) const;
    // The saved supplier; none when the service took it but its reply cannot be read.
    QCoro::Task<std::optional<ProveedorModel>> crear(Json cuerpo) const;
    QCoro::Task<std::optional<ProveedorModel>> actualizar(QString id, Json cuerpo) const;
    QCoro::Task<ProveedorCuentaCorrienteModel> cuentaCorriente(QString id) const;
    // The supplier's purchases, first page only.
    QCoro::Task<PaginatedResponse<CompraModel>> compras(QString id) const;
    // Sends the payment with this device's id. Any 2xx is a success: the new balance when the reply
    // carries an integer "saldo", else none.
    QCoro::Task<std::optional<qint64>> registrarPago(QString id, QString formaPago, qint64 monto,
                                                     std::optional<QString> nota) const;

    // The body of a supplier: "nombre" trimmed, then "cuit", "contacto", "direccion", "telefono",
    // "email" only when not blank (trimmed), then "activo" only for an existing supplier.
    struct DatosProveedor
    {
        QString nombre;
        QString cuit;
        QString contacto;
        QString direccion;
        QString telefono;
        QString email;
        std::optional<bool> activo; // only when editing
    };
    static Json cuerpoProveedor(const DatosProveedor &datos);

private:
    std::shared_ptr<ProveedoresApiService> api_;
    SecureStorageService storage_;
};

class ComprasRepository
{
public:
    explicit ComprasRepository(std::shared_ptr<ComprasApiService> api,
                               SecureStorageService storage = SecureStorageService());

    // Page 1 of the purchases; later pages are never asked for.
    QCoro::Task<PaginatedResponse<CompraModel>> listar() const;
    QCoro::Task<CompraModel> ver(QString id) const;
    // Posts {"proveedor_id", "forma_pago", "actualiza_costo", "numero_factura" (only when not empty),
    // "device_id", "items": [{"articulo_id", "cantidad", "precio_unitario"}]}. The registered
    // purchase; none when the service took it but its reply cannot be read.
    QCoro::Task<std::optional<CompraModel>> crear(QString proveedorId, QString formaPago, bool actualizaCosto,
                                                  QString numeroFactura, QList<CompraItemDraft> items) const;
    // The voided purchase; none when the service took it but its reply cannot be read.
    QCoro::Task<std::optional<CompraModel>> anular(QString id, QString motivo) const;

    static Json cuerpoCompra(const QString &proveedorId, const QString &formaPago, bool actualizaCosto,
                             const QString &numeroFactura, const QString &deviceId, const QList<CompraItemDraft> &items);

private:
    std::shared_ptr<ComprasApiService> api_;
    SecureStorageService storage_;
};
