/*
 * Points a container's API client at the fake service and seeds the token and routes before the
 * session is first waited on.
 */
#include "demo_con_sesion.h"

#include "core/network/api_client.h"
#include "fake_service_data.h"
#include "providers/api_providers.h"
#include "providers/auth_providers.h"
#include "test_helpers.h"

#include <memory>

namespace testkit {

DemoConSesion::DemoConSesion()
    : contenedor {state::override(apiClientProvider, [this](state::Ref &) {
          // The lambda captures this, so the fixture must stay where it was built.
          return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
      })}
{
    plataforma.setKeychainValue("auth_token", "demo-token-quelvara");
    loadRouteFiles(servicio, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error);
}

bool DemoConSesion::sesionLista()
{
    // A state without a value counts as not ready yet.
    return waitUntil([this]() { return contenedor.read(authControllerProvider).valueOr(std::nullopt).has_value(); });
}

} // namespace testkit
