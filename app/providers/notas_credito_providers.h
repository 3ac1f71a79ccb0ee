#pragma once
// The credit-note entries: the repository over the shared client, the notes of one sale (kept until
// invalidated, as after a new note for it) and the business's first page of notes (kept for the
// run, read again only by the list's refresh). Both reads are dropped when the session changes.

#include "core/state/state.h"
#include "providers/api_providers.h"
#include "services/notas_credito_repository.h"

#include <memory>

inline const auto notasCreditoRepositoryProvider = state::computed<std::shared_ptr<NotasCreditoRepository>>(
        [](state::Ref &ref) {
            return std::make_shared<NotasCreditoRepository>(
                    std::make_shared<NotasCreditoApiService>(ref.watch(apiClientProvider)));
        });

inline const auto notasCreditoPorVentaProvider = state::futureFamily<QList<NotaCreditoModel>, QString>(
        [](state::Ref &ref, const QString &ventaId) -> QCoro::Task<QList<NotaCreditoModel>> {
            const auto repo = ref.read(notasCreditoRepositoryProvider);
            co_return co_await repo->porVenta(ventaId);
        }).sessionScoped();

inline const auto notasCreditoListProvider = state::future<PaginatedResponse<NotaCreditoModel>>(
        [](state::Ref &ref) -> QCoro::Task<PaginatedResponse<NotaCreditoModel>> {
            const auto repo = ref.read(notasCreditoRepositoryProvider);
            co_return co_await repo->listar();
        }).sessionScoped();
