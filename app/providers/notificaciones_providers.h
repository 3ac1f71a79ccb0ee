#pragma once
// The business's notices, shared by every bell, the notices screen and the day summary, and the
// missing-stock report.
//
// notificacionesProvider is kept for the whole run and holds the business's data: it is dropped and
// read afresh when the user or the business changes (state::sessionIdentity; renaming the user
// changes nothing). A failed read is an error state that keeps the last notices read (a refresh that
// fails does not blank the bell); with nothing read yet it holds no value, and the views say so
// instead of showing an empty list. Signed out there is nothing to notify: the empty list, without
// a request.

#include "core/state/state.h"
#include "models/faltante_model.h"
#include "models/notificacion_model.h"
#include "providers/api_providers.h"
#include "services/notificaciones_repository.h"

#include <memory>
#include <optional>

inline const auto notificacionesRepositoryProvider
        = state::computed<std::shared_ptr<NotificacionesRepository>>([](state::Ref &ref) {
              return std::make_shared<NotificacionesRepository>(ref.watch(apiClientProvider));
          });

inline const auto notificacionesProvider
        = state::future<NotificacionesModel>([](state::Ref &ref) -> QCoro::Task<NotificacionesModel> {
              if (ref.read(state::sessionIdentity).isEmpty())
                  co_return NotificacionesModel {};
              const auto repo = ref.watch(notificacionesRepositoryProvider);
              co_return co_await repo->listar();
          }).sessionScoped();

// Released when the report screen closes, so each visit reads the report again.
inline const auto faltantesProvider
        = state::future<FaltantesModel>([](state::Ref &ref) -> QCoro::Task<FaltantesModel> {
              const auto repo = ref.watch(notificacionesRepositoryProvider);
              co_return co_await repo->faltantes();
          }).released().sessionScoped();
