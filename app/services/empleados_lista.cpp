/*
 * Awaits a single GET and gives the whole reply to the model's list reader.
 */
#include "services/empleados_lista.h"

#include "core/json/json.h"

QCoro::Task<QList<EmpleadoModel>> listarEmpleados(std::shared_ptr<ApiClient> api)
{
    const Json respuesta = co_await api->get(QStringLiteral("/empleados"));
    co_return EmpleadoModel::listFromJson(respuesta);
}
