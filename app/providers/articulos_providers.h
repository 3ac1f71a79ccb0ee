#pragma once
// The catalogue's state: the repository, the list's filter and page, one article and its stock
// movements. All kept for the run and dropped when the session changes; the list runs a new search at
// every change of the filter.

#include "core/state/state.h"
#include "models/articulo_model.h"
#include "providers/api_providers.h"
#include "providers/auth_providers.h"
#include "providers/database_providers.h"
#include "services/articulos_repository.h"

#include <memory>

inline const auto articulosRepositoryProvider
        = state::computed<std::shared_ptr<ArticulosRepository>>([](state::Ref &ref) {
              return std::make_shared<ArticulosRepository>(
                      std::make_shared<ArticulosApiService>(ref.watch(apiClientProvider)),
                      ref.watch(appDatabaseProvider), ref.watch(negocioActualProvider));
          });

// Replaced by the list screen with copyWith(text) at every change of its search field; every
// replacement counts as a change (the filter has no equality).
inline const auto articuloFiltersProvider = state::holder<ArticuloFilters>(ArticuloFilters {}).sessionScoped();

inline const auto articulosListProvider = state::future<PaginatedResponse<ArticuloModel>>(
        [](state::Ref &ref) -> QCoro::Task<PaginatedResponse<ArticuloModel>> {
            const std::optional<QString> search = ref.watch(articuloFiltersProvider).search;
            const auto repo = ref.read(articulosRepositoryProvider);
            co_return co_await repo->listar(search);
        }).sessionScoped();

inline const auto articuloDetailProvider = state::futureFamily<ArticuloModel, QString>(
        [](state::Ref &ref, const QString &id) -> QCoro::Task<ArticuloModel> {
            const auto repo = ref.read(articulosRepositoryProvider);
            co_return co_await repo->ver(id);
        }).sessionScoped();

inline const auto articuloMovimientosProvider = state::futureFamily<QList<MovimientoStockModel>, QString>(
        [](state::Ref &ref, const QString &id) -> QCoro::Task<QList<MovimientoStockModel>> {
            const auto repo = ref.read(articulosRepositoryProvider);
            co_return co_await repo->movimientos(id);
        }).sessionScoped();
