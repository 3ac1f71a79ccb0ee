#pragma once
// The update check's service: one for the whole run, made on first use.

#include "core/state/state.h"
#include "services/actualizacion_service.h"

#include <memory>

inline const auto actualizacionServiceProvider = state::computed<std::shared_ptr<ActualizacionService>>(
        [](state::Ref &) { return std::make_shared<ActualizacionService>(); });
