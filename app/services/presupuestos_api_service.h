#pragma once
// The quote endpoints, each call handing back the service's raw reply; every failure is thrown
// unchanged. Identifiers go into paths as one segment.

#include "core/errors.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class ApiClient;

class PresupuestosApiService
{
public:
    explicit PresupuestosApiService(std::shared_ptr<ApiClient> client);

    // GET "/presupuestos" with "page" = 1.
    QCoro::Task<Json> listar() const;
    QCoro::Task<Json> ver(QString id) const;
    QCoro::Task<Json> crear(Json cuerpo) const;
    QCoro::Task<Json> actualizar(QString id, Json cuerpo) const;
    // {"motivo": reason}.
    QCoro::Task<Json> anular(QString id, QString motivo) const;
    QCoro::Task<Json> convertirAVenta(QString id, Json cuerpo) const;
    QCoro::Task<Json> enlace(QString id) const;
    QCoro::Task<Json> duplicar(QString id) const;

private:
    std::shared_ptr<ApiClient> client_;
};
