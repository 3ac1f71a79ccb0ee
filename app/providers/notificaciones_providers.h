#pragma once
// The business's notices, shared by every bell, the notices screen and the day summary, and the
// missing-stock report.
//
// notificacionesProvider is kept for the whole run and reads again when the user or the business
// changes. A failed read is an error state that keeps the last notices read (a refresh that fails
// does not blank the bell); with nothing read yet it holds no value, and the views say so instead of
// showing an empty list. Signed out there is nothing to notify: the empty list, without a request,
// so one business's notices never stay on screen for the next.

#include "core/state/state.h"
#include "models/faltante_model.h"
#include "models/notificacion_model.h"
#include "providers/api_providers.h"
#include "providers/auth_providers.h"
#include "services/notificaciones_repository.h"

#include <memory>
#include <optional>

// What of the session the notices depend on: who is signed in and the business's name. Other
// changes of the user (a new name, say) do not read the notices again.
struct SesionNotificaciones
{
    std::optional<QString> usuarioId;
    std::optional<QString> comercio;
    bool operator==(const SesionNotificaciones &) const = default;
};

inline const auto sesionNotificacionesProvider = state::computed<SesionNotificaciones>([](state::Ref &ref) {
    const std::optional<UserModel> usuario = ref.watch(authControllerProvider).valueOr(std::nullopt);
    if (!usuario)
        return SesionNotificaciones {};
    return SesionNotificaciones {usuario->id, usuario->nombreComercio};
});

inline const auto notificacionesRepositoryProvider
        = state::computed<std::shared_ptr<NotificacionesRepository>>([](state::Ref &ref) {
              return std::make_shared<NotificacionesRepository>(ref.watch(apiClientProvider));
          });

inline const auto notificacionesProvider
        = state::future<NotificacionesModel>([](state::Ref &ref) -> QCoro::Task<NotificacionesModel> {
              if (!ref.watch(sesionNotificacionesProvider).usuarioId)
                  co_return NotificacionesModel {};
              const auto repo = ref.watch(notificacionesRepositoryProvider);
              co_return co_await repo->listar();
          });

// Released when the report screen closes, so each visit reads the report again.
inline const auto faltantesProvider
        = state::future<FaltantesModel>([](state::Ref &ref) -> QCoro::Task<FaltantesModel> {
              const auto repo = ref.watch(notificacionesRepositoryProvider);
              co_return co_await repo->faltantes();
          }).released();
