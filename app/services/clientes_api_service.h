#pragma once
// The customer endpoints, each call handing back the service's raw reply. Every failure is thrown
// unchanged; identifiers go into paths as one segment.

#include "core/errors.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class ApiClient;

class ClientesApiService
{
public:
    explicit ClientesApiService(std::shared_ptr<ApiClient> client);

    // The service went unanswered a moment ago (ApiClient::sinRespuesta): what has a local path
    // takes it at once.
    bool sinRespuesta() const;

    // GET "/clientes", with "search" only when the text is present and not empty (not trimmed).
    QCoro::Task<Json> listar(std::optional<QString> search) const;
    QCoro::Task<Json> ver(QString id) const;
    QCoro::Task<Json> crear(Json cuerpo) const;
    QCoro::Task<Json> actualizar(QString id, Json cuerpo) const;
    QCoro::Task<Json> cuentaCorriente(QString id) const;
    QCoro::Task<Json> estadisticas(QString id) const;
    QCoro::Task<Json> ventas(QString id) const;
    // {"monto", "forma_pago", "nota" (null without one), "device_id"}, in that order.
    QCoro::Task<Json> registrarPago(QString id, QString deviceId, QString formaPago, qint64 monto,
                                    std::optional<QString> nota) const;

private:
    std::shared_ptr<ApiClient> client_;
};
