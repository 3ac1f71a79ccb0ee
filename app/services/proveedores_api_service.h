#pragma once
// The supplier and purchase endpoints, each call handing back the service's raw reply. Every
// failure is thrown unchanged; ids go into paths as one segment.

#include "core/errors.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;

class ProveedoresApiService
{
public:
    explicit ProveedoresApiService(std::shared_ptr<ApiClient> client);

    // GET "/proveedores", with "search" only when a text is given and not empty (sent untrimmed).
    QCoro::Task<Json> listar(std::optional<QString> search) const;
    QCoro::Task<Json> ver(QString id) const;
    QCoro::Task<Json> crear(Json cuerpo) const;
    QCoro::Task<Json> actualizar(QString id, Json cuerpo) const;
    QCoro::Task<Json> cuentaCorriente(QString id) const;
    QCoro::Task<Json> compras(QString id) const;
    // {"monto", "forma_pago", "nota" (null without a note), "device_id"}, in that order.
    QCoro::Task<Json> registrarPago(QString id, QString deviceId, QString formaPago, qint64 monto,
                                    std::optional<QString> nota) const;

private:
    std::shared_ptr<ApiClient> client_;
};

class ComprasApiService
{
public:
    explicit ComprasApiService(std::shared_ptr<ApiClient> client);

    // GET "/compras?page=1".
    QCoro::Task<Json> listar() const;
    QCoro::Task<Json> ver(QString id) const;
    QCoro::Task<Json> crear(Json cuerpo) const;
    // {"motivo": the reason}
    QCoro::Task<Json> anular(QString id, QString motivo) const;

private:
    std::shared_ptr<ApiClient> client_;
};
