#pragma once
// The run's one connectivity service, over the platform's connectivity monitor: made on first use
// and kept for the run.

#include "core/offline/connectivity_service.h"
#include "core/state/state.h"

#include <memory>

inline const auto connectivityServiceProvider = state::computed<std::shared_ptr<ConnectivityService>>(
        [](state::Ref &) { return std::make_shared<ConnectivityService>(PlatformChannel::instance()); });
