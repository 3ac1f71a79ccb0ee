#pragma once
// The sales entries: the repository and the sale being confirmed with its controller.

#include "controllers/venta_controller.h"
#include "core/state/state.h"
#include "providers/api_providers.h"
#include "providers/auth_providers.h"
#include "providers/database_providers.h"
#include "services/ventas_repository.h"

#include <memory>

inline const auto ventasRepositoryProvider = state::computed<std::shared_ptr<VentasRepository>>([](state::Ref &ref) {
    return std::make_shared<VentasRepository>(std::make_shared<VentasApiService>(ref.watch(apiClientProvider)),
                                              ref.watch(appDatabaseProvider), ref.watch(negocioActualProvider));
});

// Where the controller keeps the sale; screens watch ventaControllerProvider instead.
inline const auto ventaStateHolderProvider
        = state::holder<VentaState>(VentaState::data(std::nullopt)).sessionScoped();

// A sale registered whose result the point of sale has not shown yet (it may have been registered
// while the point of sale was not on screen); the point of sale takes it when it shows it.
inline const auto ventaPorMostrarProvider = state::holder<std::optional<VentaModel>>(std::nullopt).sessionScoped();

inline const auto ventaControllerNotifierProvider = state::controller<VentaController>(
        [](state::Ref &, state::Container &container) { return std::make_shared<VentaController>(container); });

inline const auto ventaControllerProvider
        = state::computed<VentaState>([](state::Ref &ref) { return ref.watch(ventaStateHolderProvider); });
