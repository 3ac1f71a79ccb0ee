#pragma once
// The users of the business: GET "/empleados", whose reply is a bare array of user objects.
// Request and format errors reach the caller.

#include "core/network/api_client.h"
#include "models/empleado_model.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <memory>

QCoro::Task<QList<EmpleadoModel>> listarEmpleados(std::shared_ptr<ApiClient> api);
