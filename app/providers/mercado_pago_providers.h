#pragma once
// The Mercado Pago repository over the run's shared service client.

#include "core/state/state.h"
#include "providers/api_providers.h"
#include "services/mercado_pago_repository.h"

#include <memory>

inline const auto mercadoPagoRepositoryProvider
        = state::computed<std::shared_ptr<MercadoPagoRepository>>([](state::Ref &ref) {
              return std::make_shared<MercadoPagoRepository>(
                      std::make_shared<MercadoPagoApiService>(ref.watch(apiClientProvider)));
          });

// The link's state as the profile shows it (a read that fails reads as not linked, and offers to
// connect); read again on every visit.
inline const auto mercadoPagoConectadoProvider = state::future<bool>([](state::Ref &ref) -> QCoro::Task<bool> {
                                                     const auto repo = ref.watch(mercadoPagoRepositoryProvider);
                                                     co_return co_await repo->cuentaVinculada();
                                                 }).released().sessionScoped();
