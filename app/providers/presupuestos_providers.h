#pragma once
// The quotes' state: the repository, the first page of quotes and one quote by id. The list and the
// quotes are kept for the run until invalidated, and dropped when the session changes.

#include "core/state/state.h"
#include "models/presupuesto_model.h"
#include "providers/api_providers.h"
#include "services/presupuestos_repository.h"

#include <memory>

inline const auto presupuestosRepositoryProvider
        = state::computed<std::shared_ptr<PresupuestosRepository>>([](state::Ref &ref) {
              return std::make_shared<PresupuestosRepository>(
                      std::make_shared<PresupuestosApiService>(ref.watch(apiClientProvider)));
          });

inline const auto presupuestosListProvider = state::future<PaginatedResponse<PresupuestoModel>>(
        [](state::Ref &ref) -> QCoro::Task<PaginatedResponse<PresupuestoModel>> {
            const auto repo = ref.read(presupuestosRepositoryProvider);
            co_return co_await repo->listar();
        }).sessionScoped();

inline const auto presupuestoDetailProvider = state::futureFamily<PresupuestoModel, QString>(
        [](state::Ref &ref, const QString &id) -> QCoro::Task<PresupuestoModel> {
            const auto repo = ref.read(presupuestosRepositoryProvider);
            co_return co_await repo->ver(id);
        }).sessionScoped();
