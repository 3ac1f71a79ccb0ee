#pragma once
// The sales requests. Each gives the reply's decoded body; failures are the client's.

#include "core/json/json_fwd.h"

#include <QList>
#include <QPair>

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class ApiClient;

class VentasApiService
{
public:
    explicit VentasApiService(std::shared_ptr<ApiClient> client);

    // The service went unanswered a moment ago (ApiClient::sinRespuesta): what has a local path
    // takes it at once.
    bool sinRespuesta() const;

    // POST "/ventas" with the body as it stands.
    QCoro::Task<Json> crear(Json cuerpo) const;
    // GET "/ventas/<id>".
    QCoro::Task<Json> ver(QString id) const;
    // GET "/ventas" with the query items as given.
    QCoro::Task<Json> listar(QList<QPair<QString, QString>> query) const;
    // POST "/ventas/<id>/anular" with the body as it stands.
    QCoro::Task<Json> anular(QString id, Json cuerpo) const;
    // GET "/ventas/estadisticas".
    QCoro::Task<Json> estadisticas() const;
    // GET "/ventas/estadisticas-mensuales".
    QCoro::Task<Json> estadisticasMensuales() const;
    // GET "/ventas/productos-mas-vendidos" with "periodo".
    QCoro::Task<Json> productosMasVendidos(QString periodo) const;

private:
    std::shared_ptr<ApiClient> client_;
};
