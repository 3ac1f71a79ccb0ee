#pragma once
// The users of the business, as the staff form offers them for linking a staff member to an
// account. Kept for the whole run once made (not released when unwatched); dropped with the
// session like every business's data.

#include "core/state/state.h"
#include "models/empleado_model.h"
#include "providers/api_providers.h"
#include "services/empleados_lista.h"

#include <QList>

inline const auto empleadosListProvider = state::future<QList<EmpleadoModel>>(
        [](state::Ref &ref) { return listarEmpleados(ref.read(apiClientProvider)); }).sessionScoped();
