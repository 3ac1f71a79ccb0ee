#pragma once
// The credit-note requests. Each gives the reply's decoded body; failures are the client's.

#include "core/json/json_fwd.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class ApiClient;

class NotasCreditoApiService
{
public:
    explicit NotasCreditoApiService(std::shared_ptr<ApiClient> client);

    // POST "/ventas/<id>/notas-credito" with the body as it stands.
    QCoro::Task<Json> crear(QString ventaId, Json cuerpo) const;
    // GET "/ventas/<id>/notas-credito".
    QCoro::Task<Json> porVenta(QString ventaId) const;
    // GET "/notas-credito", "page" 1.
    QCoro::Task<Json> listar() const;

private:
    std::shared_ptr<ApiClient> client_;
};
