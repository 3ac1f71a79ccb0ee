#pragma once
// The cash register's entries: the repository, this device's open register (kept for the run,
// dropped when the session changes) with its controller, and the register history.

#include "controllers/caja_controller.h"
#include "core/state/state.h"
#include "providers/api_providers.h"
#include "providers/auth_providers.h"
#include "providers/database_providers.h"
#include "services/caja_repository.h"

#include <memory>

inline const auto cajaRepositoryProvider = state::computed<std::shared_ptr<CajaRepository>>([](state::Ref &ref) {
    return std::make_shared<CajaRepository>(std::make_shared<CajaApiService>(ref.watch(apiClientProvider)),
                                            ref.watch(appDatabaseProvider), ref.watch(negocioActualProvider));
});

inline const auto cajaControllerNotifierProvider = state::controller<CajaController>(
        [](state::Ref &, state::Container &container) { return std::make_shared<CajaController>(container); });

inline const auto cajaControllerProvider
        = state::future<std::optional<CajaModel>>([](state::Ref &ref) -> QCoro::Task<std::optional<CajaModel>> {
              const auto controller = ref.read(cajaControllerNotifierProvider);
              co_return co_await controller->build();
          }).sessionScoped();

// The business's registers, first page only; kept while unwatched, read again when invalidated.
inline const auto cajaHistorialProvider = state::future<PaginatedResponse<CajaModel>>(
        [](state::Ref &ref) -> QCoro::Task<PaginatedResponse<CajaModel>> {
            const auto repo = ref.read(cajaRepositoryProvider);
            co_return co_await repo->historial();
        }).sessionScoped();
