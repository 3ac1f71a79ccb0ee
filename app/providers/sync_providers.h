#pragma once
// The sync's entries, all kept for the whole run (signing out does not stop the controller):
//
//  - syncServiceProvider: the SyncService over the shared client and the local database.
//  - syncControllerNotifierProvider: the one SyncController; made by the first read of
//    syncControllerProvider, which starts the first run.
//  - syncControllerProvider: the state of the last attempt (SyncState) that the indicator watches.
//  - operacionesPendientesCountProvider: the operations still waiting to be sent ("pendiente").
//  - operacionesFallidasCountProvider: the operations the service refused ("fallida").

#include "controllers/sync_controller.h"
#include "core/offline/conteo_observado.h"
#include "core/state/state.h"
#include "providers/api_providers.h"
#include "providers/connectivity_providers.h"
#include "providers/database_providers.h"
#include "services/sync_api_service.h"
#include "services/sync_service.h"

#include <memory>

inline const auto syncServiceProvider = state::computed<std::shared_ptr<SyncService>>([](state::Ref &ref) {
    const auto client = ref.watch(apiClientProvider);
    return std::make_shared<SyncService>(ref.watch(appDatabaseProvider), std::make_shared<SyncApiService>(client),
                                         SecureStorageService(), client);
});

// Where the controller keeps its state; the indicator watches syncControllerProvider instead.
inline const auto syncStateHolderProvider = state::holder<SyncState>(SyncState());

inline const auto syncControllerNotifierProvider
        = state::controller<SyncController>([](state::Ref &ref, state::Container &container) {
              auto controller = std::make_shared<SyncController>(container, ref.read(connectivityServiceProvider),
                                                                ref.read(apiClientProvider));
              controller->build();
              return controller;
          });

inline const auto syncControllerProvider = state::computed<SyncState>([](state::Ref &ref) {
    ref.read(syncControllerNotifierProvider); // made on first use: schedules the first run
    return ref.watch(syncStateHolderProvider);
});

inline const auto operacionesPendientesCountProvider
        = state::computed<std::shared_ptr<ConteoObservado>>([](state::Ref &ref) {
              const auto db = ref.watch(appDatabaseProvider);
              return ConteoObservado::de(db->operacionesPendientes(),
                                         OperacionesPendientes::estado.eq(SyncService::kPendiente));
          });

inline const auto operacionesFallidasCountProvider
        = state::computed<std::shared_ptr<ConteoObservado>>([](state::Ref &ref) {
              const auto db = ref.watch(appDatabaseProvider);
              return ConteoObservado::de(db->operacionesPendientes(),
                                         OperacionesPendientes::estado.eq(SyncService::kFallida));
          });
