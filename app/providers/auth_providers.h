#pragma once
// The session's state entries, all kept for the whole run.
//
//  - authControllerProvider: the session state (AuthState: loading / the user or none / error)
//    that screens watch. Its first read makes the controller, which starts restoring the stored
//    session.
//  - authControllerNotifierProvider: the one AuthController, whose operations change that state.
//  - pendingTenantSelectionProvider: the sign-in that waits for a business choice, or none. The
//    business choice screen sets it to none when it is left.
//  - authRepositoryProvider: AuthRepository over the shared client (apiClientProvider).
//  - googleAuthServiceProvider: the browser sign-in.
//
// Tests override apiClientProvider (see api_providers.h); the rest follows.

#include "controllers/auth_controller.h"
#include "core/state/state.h"
#include "models/login_result.h"
#include "providers/api_providers.h"
#include "services/auth_api_service.h"
#include "services/auth_repository.h"
#include "services/google_auth_service.h"

#include <memory>
#include <optional>

inline const auto authRepositoryProvider
        = state::computed<std::shared_ptr<AuthRepository>>([](state::Ref &ref) {
              const auto client = ref.read(apiClientProvider);
              return std::make_shared<AuthRepository>(std::make_shared<AuthApiService>(client), client,
                                                      SecureStorageService());
          });

inline const auto googleAuthServiceProvider = state::computed<std::shared_ptr<GoogleAuthService>>(
        [](state::Ref &) { return std::make_shared<GoogleAuthService>(); });

inline const auto pendingTenantSelectionProvider
        = state::holder<std::optional<PendingTenantSelection>>(std::optional<PendingTenantSelection>());

// Where the controller keeps the session state; screens watch authControllerProvider instead.
inline const auto authStateHolderProvider = state::holder<AuthState>(AuthState::loading());

inline const auto authControllerNotifierProvider
        = state::controller<AuthController>([](state::Ref &ref, state::Container &container) {
              auto controller = std::make_shared<AuthController>(container, ref.read(authRepositoryProvider),
                                                                 ref.read(googleAuthServiceProvider));
              controller->build();
              return controller;
          });

inline const auto authControllerProvider = state::computed<AuthState>([](state::Ref &ref) {
    ref.read(authControllerNotifierProvider); // made on first use: starts the restore
    return ref.watch(authStateHolderProvider);
});

// The signed-in business (UserModel::negocio), the owner of the offline work made in this session;
// empty without a session. Its dependants are rebuilt only when it changes.
inline const auto negocioActualProvider = state::computed<QString>([](state::Ref &ref) {
    const std::optional<UserModel> user = ref.watch(authStateHolderProvider).valueOr(std::nullopt);
    return user ? user->negocio() : QString();
});
