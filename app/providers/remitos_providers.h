#pragma once
// Delivery notes' state: the repository, the first page of notes and one note by its id. Kept while
// unwatched and dropped when the session changes; the form invalidates the list after a note is
// created, the detail the note and the list after a void or a conversion.

#include "core/state/state.h"
#include "models/remito_model.h"
#include "providers/api_providers.h"
#include "services/remitos_repository.h"

#include <memory>

inline const auto remitosRepositoryProvider = state::computed<std::shared_ptr<RemitosRepository>>([](state::Ref &ref) {
    return std::make_shared<RemitosRepository>(std::make_shared<RemitosApiService>(ref.watch(apiClientProvider)));
});

inline const auto remitosListProvider = state::future<PaginatedResponse<RemitoModel>>(
        [](state::Ref &ref) -> QCoro::Task<PaginatedResponse<RemitoModel>> {
            const auto repo = ref.read(remitosRepositoryProvider);
            co_return co_await repo->listar();
        }).sessionScoped();

inline const auto remitoDetailProvider = state::futureFamily<RemitoModel, QString>(
        [](state::Ref &ref, const QString &id) -> QCoro::Task<RemitoModel> {
            const auto repo = ref.read(remitosRepositoryProvider);
            co_return co_await repo->ver(id);
        }).sessionScoped();
