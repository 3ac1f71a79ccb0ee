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
