/*
 * Customer reads share one repository, which is built again when the client, the database or the
 * signed-in business changes. The list follows the filter: replacing it starts a new listing with
 * its search text. The other reads are families keyed by customer id, so each customer has its own
 * entry. They take the repository with read instead of watch, so a new repository does not by
 * itself run them again.
 */
#pragma once
// The customers' state: the repository, the list's filter and page, one customer, its current
// account and its purchase totals. All kept for the run and dropped when the session changes.

#include "core/state/state.h"
#include "models/cliente_model.h"
#include "providers/api_providers.h"
#include "providers/auth_providers.h"
#include "providers/database_providers.h"
#include "services/clientes_repository.h"

#include <memory>

inline const auto clientesRepositoryProvider
        = state::computed<std::shared_ptr<ClientesRepository>>([](state::Ref &ref) {
              // Without a session negocioActualProvider gives an empty string, and the repository
              // is built with that until a business signs in.
              return std::make_shared<ClientesRepository>(
                      std::make_shared<ClientesApiService>(ref.watch(apiClientProvider)),
                      ref.watch(appDatabaseProvider), ref.watch(negocioActualProvider));
          });

// Replaced by the list screen at every change of its search text.
inline const auto clienteFiltersProvider = state::holder<ClienteFilters>(ClienteFilters {}).sessionScoped();

inline const auto clientesListProvider = state::future<PaginatedResponse<ClienteModel>>(
        [](state::Ref &ref) -> QCoro::Task<PaginatedResponse<ClienteModel>> {
            // Watched, unlike the repository, because this is what makes the list search again;
            // without it a new filter would leave the old page showing.
            const std::optional<QString> search = ref.watch(clienteFiltersProvider).search;
            const auto repo = ref.read(clientesRepositoryProvider);
            co_return co_await repo->listar(search);
        }).sessionScoped();

inline const auto clienteDetailProvider = state::futureFamily<ClienteModel, QString>(
        [](state::Ref &ref, const QString &id) -> QCoro::Task<ClienteModel> {
            const auto repo = ref.read(clientesRepositoryProvider);
            co_return co_await repo->ver(id);
        }).sessionScoped();

inline const auto clienteCuentaCorrienteProvider = state::futureFamily<ClienteCuentaCorrienteModel, QString>(
        [](state::Ref &ref, const QString &id) -> QCoro::Task<ClienteCuentaCorrienteModel> {
            const auto repo = ref.read(clientesRepositoryProvider);
            co_return co_await repo->cuentaCorriente(id);
        }).sessionScoped();

inline const auto clienteEstadisticasProvider = state::futureFamily<ClienteEstadisticasModel, QString>(
        [](state::Ref &ref, const QString &id) -> QCoro::Task<ClienteEstadisticasModel> {
            const auto repo = ref.read(clientesRepositoryProvider);
            co_return co_await repo->estadisticas(id);
        }).sessionScoped();

// No page is asked for, so the entry holds the single page that ventas gives for that customer.
inline const auto clienteVentasProvider = state::futureFamily<PaginatedResponse<VentaModel>, QString>(
        [](state::Ref &ref, const QString &id) -> QCoro::Task<PaginatedResponse<VentaModel>> {
            const auto repo = ref.read(clientesRepositoryProvider);
            co_return co_await repo->ventas(id);
        }).sessionScoped();
