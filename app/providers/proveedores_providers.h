#pragma once
// Purchasing's state: the two repositories, the supplier list's filter and page, a supplier with
// its account and purchases, the purchase list and one purchase. Kept once loaded (none is
// released when unwatched) and dropped when the session changes; only the writes that the
// supplier and purchase screens make invalidate them.

#include "core/state/state.h"
#include "models/proveedor_model.h"
#include "providers/api_providers.h"
#include "providers/auth_providers.h"
#include "services/proveedores_repository.h"

#include <memory>

inline const auto proveedoresRepositoryProvider
        = state::computed<std::shared_ptr<ProveedoresRepository>>([](state::Ref &ref) {
              return std::make_shared<ProveedoresRepository>(
                      std::make_shared<ProveedoresApiService>(ref.watch(apiClientProvider)));
          });

// Replaced by the supplier list's search field at every change; every replacement counts.
inline const auto proveedorFiltrosProvider = state::holder<ProveedorFiltros>(ProveedorFiltros {}).sessionScoped();

inline const auto proveedoresListProvider = state::future<PaginatedResponse<ProveedorModel>>(
        [](state::Ref &ref) -> QCoro::Task<PaginatedResponse<ProveedorModel>> {
            const std::optional<QString> search = ref.watch(proveedorFiltrosProvider).search;
            const auto repo = ref.read(proveedoresRepositoryProvider);
            co_return co_await repo->listar(search);
        }).sessionScoped();

inline const auto proveedorDetailProvider = state::futureFamily<ProveedorModel, QString>(
        [](state::Ref &ref, const QString &id) -> QCoro::Task<ProveedorModel> {
            const auto repo = ref.read(proveedoresRepositoryProvider);
            co_return co_await repo->ver(id);
        }).sessionScoped();

inline const auto proveedorCuentaCorrienteProvider = state::futureFamily<ProveedorCuentaCorrienteModel, QString>(
        [](state::Ref &ref, const QString &id) -> QCoro::Task<ProveedorCuentaCorrienteModel> {
            const auto repo = ref.read(proveedoresRepositoryProvider);
            co_return co_await repo->cuentaCorriente(id);
        }).sessionScoped();

inline const auto proveedorComprasProvider = state::futureFamily<PaginatedResponse<CompraModel>, QString>(
        [](state::Ref &ref, const QString &id) -> QCoro::Task<PaginatedResponse<CompraModel>> {
            const auto repo = ref.read(proveedoresRepositoryProvider);
            co_return co_await repo->compras(id);
        }).sessionScoped();

inline const auto comprasRepositoryProvider = state::computed<std::shared_ptr<ComprasRepository>>([](state::Ref &ref) {
    return std::make_shared<ComprasRepository>(std::make_shared<ComprasApiService>(ref.watch(apiClientProvider)));
});

inline const auto comprasListProvider = state::future<PaginatedResponse<CompraModel>>(
        [](state::Ref &ref) -> QCoro::Task<PaginatedResponse<CompraModel>> {
            const auto repo = ref.read(comprasRepositoryProvider);
            co_return co_await repo->listar();
        }).sessionScoped();

inline const auto compraDetailProvider = state::futureFamily<CompraModel, QString>(
        [](state::Ref &ref, const QString &id) -> QCoro::Task<CompraModel> {
            const auto repo = ref.read(comprasRepositoryProvider);
            co_return co_await repo->ver(id);
        }).sessionScoped();
