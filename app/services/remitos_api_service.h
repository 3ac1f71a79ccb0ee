#pragma once
// The delivery-note endpoints, each call handing back the service's raw reply. Every failure is
// thrown unchanged; ids go into paths as one segment.

#include "core/errors.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class ApiClient;

class RemitosApiService
{
public:
    explicit RemitosApiService(std::shared_ptr<ApiClient> client);

    // GET "/remitos?page=1".
    QCoro::Task<Json> listar() const;
    QCoro::Task<Json> ver(QString id) const;
    QCoro::Task<Json> crear(Json cuerpo) const;
    // {"motivo": the reason}
    QCoro::Task<Json> anular(QString id, QString motivo) const;
    // The reply is the new sale.
    QCoro::Task<Json> convertirAVenta(QString id, Json cuerpo) const;

private:
    std::shared_ptr<ApiClient> client_;
};
