#pragma once
// The sales requests. Each gives the reply's decoded body; failures are the client's.

#include "core/json/json_fwd.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class ApiClient;

class VentasApiService
{
public:
    explicit VentasApiService(std::shared_ptr<ApiClient> client);

    // POST "/ventas" with the body as it stands.
    QCoro::Task<Json> crear(Json cuerpo) const;
    // GET "/ventas/<id>".
    QCoro::Task<Json> ver(QString id) const;

private:
    std::shared_ptr<ApiClient> client_;
};
