#pragma once
// The POS pairing sessions over the run's shared service client, and where the realtime socket of
// the pairing dialogs is (tests point it at their own server).

#include "core/realtime/reverb_client.h"
#include "core/settings.h"
#include "core/state/state.h"
#include "providers/api_providers.h"
#include "services/sesiones_pos_repository.h"

#include <memory>

inline const auto sesionesPosRepositoryProvider
        = state::computed<std::shared_ptr<SesionesPosRepository>>([](state::Ref &ref) {
              return std::make_shared<SesionesPosRepository>(
                      std::make_shared<SesionesPosApiService>(ref.watch(apiClientProvider)));
          });

// The socket on the service's host and the channel authorisation through the shared client (each
// request carries the token the dialog hands over).
inline const auto realtimeEndpointProvider = state::computed<RealtimeEndpoint>([](state::Ref &ref) {
    const auto api = ref.watch(apiClientProvider);
    return RealtimeEndpoint {RealtimeEndpoint::socketUrlFor(api->baseUrl(), settings::realtimeKey()), api};
});
