#pragma once
// The business's devices: the repository over the shared client and the list, kept while unwatched,
// read again when invalidated (after every change made on the devices screen) and dropped when the
// session changes.

#include "core/state/state.h"
#include "providers/api_providers.h"
#include "services/dispositivos_repository.h"

#include <memory>

inline const auto dispositivosRepositoryProvider
        = state::computed<std::shared_ptr<DispositivosRepository>>([](state::Ref &ref) {
              return std::make_shared<DispositivosRepository>(
                      std::make_shared<DispositivosApiService>(ref.watch(apiClientProvider)));
          });

inline const auto dispositivosListProvider
        = state::future<QList<DispositivoModel>>([](state::Ref &ref) -> QCoro::Task<QList<DispositivoModel>> {
              const auto repo = ref.watch(dispositivosRepositoryProvider);
              co_return co_await repo->listar();
          }).sessionScoped();
