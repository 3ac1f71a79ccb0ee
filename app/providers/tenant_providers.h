#pragma once
// The business settings' repository over the run's shared service client.

#include "core/state/state.h"
#include "providers/api_providers.h"
#include "services/tenant_repository.h"

#include <memory>

inline const auto tenantRepositoryProvider
        = state::computed<std::shared_ptr<TenantRepository>>([](state::Ref &ref) {
              return std::make_shared<TenantRepository>(
                      std::make_shared<TenantApiService>(ref.watch(apiClientProvider)));
          });
