#pragma once
// The business's notices and the missing-stock report, through the shared service client.

#include "models/faltante_model.h"
#include "models/notificacion_model.h"

#include <QCoro/QCoroTask>

#include <memory>

class ApiClient;

class NotificacionesRepository
{
public:
    explicit NotificacionesRepository(std::shared_ptr<ApiClient> client);

    // GET "/notificaciones". Every failure, of the request or of the reading, is thrown.
    QCoro::Task<NotificacionesModel> listar() const;
    // GET "/articulos/stock-bajo". Every failure is thrown.
    QCoro::Task<FaltantesModel> faltantes() const;

private:
    std::shared_ptr<ApiClient> client_;
};
