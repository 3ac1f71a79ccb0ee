#pragma once
// The run's one service client. Every repository provider reads it, so all features share the one
// client and its token. Services are held by shared pointer: a repository copies the pointer, so a
// request in flight keeps its client alive.
//
// Tests point it at the fake service:
//     state::Container c({state::override(apiClientProvider, [&](state::Ref &) {
//         return std::make_shared<ApiClient>(fake.baseUrl()); })});

#include "core/network/api_client.h"
#include "core/state/state.h"

#include <memory>

inline const auto apiClientProvider = state::computed<std::shared_ptr<ApiClient>>(
        [](state::Ref &) { return std::make_shared<ApiClient>(); });
