#pragma once
// Electronic invoicing: the repository over the shared client, the business's invoicing state and
// its settings. Both reads start again when the signed-in user or business changes.
//
// arcaEstadoProvider never holds an error: a failed read gives the inactive state (no invoice
// switch at the point of sale), except with no reply at all, when the state last read in the session
// stands (a sale made offline keeps its invoice). It is released when nothing watches it, so such a failure does not
// stay for the whole run: the next screen that uses it reads it again.

#include "core/state/state.h"
#include "providers/api_providers.h"
#include "providers/notificaciones_providers.h"
#include "models/venta_model.h"
#include "services/arca_repository.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Session-scoped: the repository remembers the business's last invoicing state.
inline const auto arcaRepositoryProvider = state::computed<std::shared_ptr<ArcaRepository>>([](state::Ref &ref) {
                                               return std::make_shared<ArcaRepository>(ref.watch(apiClientProvider));
                                           }).sessionScoped();

inline const auto arcaEstadoProvider = state::future<ArcaEstado>([](state::Ref &ref) -> QCoro::Task<ArcaEstado> {
                                           const auto repo = ref.watch(arcaRepositoryProvider);
                                           co_return co_await estadoOInactivo(repo);
                                       }).released().sessionScoped();

inline const auto arcaConfiguracionProvider = state::future<std::optional<ArcaConfiguracionModel>>(
        [](state::Ref &ref) -> QCoro::Task<std::optional<ArcaConfiguracionModel>> {
            const auto repo = ref.watch(arcaRepositoryProvider);
            co_return co_await repo->configuracion();
        }).sessionScoped();

// The issuer's data an invoice prints: the state arcaEstadoProvider holds when it carries them (a
// business name or a CUIT), else a fresh read. Throws AppError "No pudimos leer los datos del
// emisor. Probá de nuevo." when neither has them.
QCoro::Task<ArcaEstado> emisorDeFacturas(state::Container &container);

// The invoice of a sale printed or shared (services/factura_pdf.h) with emisorDeFacturas' data; the
// same failures, and nothing printed when the issuer cannot be read.
QCoro::Task<void> imprimirFactura(state::Container &container, VentaModel venta, bool ticket = false);
QCoro::Task<bool> compartirFactura(state::Container &container, VentaModel venta);
