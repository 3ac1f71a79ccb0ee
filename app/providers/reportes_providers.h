#pragma once
// The sales reports' state: the repository, the chosen kind and month (the screen's, kept for the
// run, apart from the commissions' month) and the rows of that kind and month, kept for the whole
// run once made and dropped with the session.

#include "core/clock.h"
#include "core/state/state.h"
#include "models/reporte_model.h"
#include "providers/api_providers.h"
#include "providers/empleados_providers.h"
#include "services/reportes_repository.h"

#include <QDate>
#include <QList>

#include <memory>

inline const auto reportesRepositoryProvider
        = state::computed<std::shared_ptr<ReportesRepository>>([](state::Ref &ref) {
              return std::make_shared<ReportesRepository>(
                      std::make_shared<ReportesApiService>(ref.watch(apiClientProvider)));
          });

inline const auto reporteTipoProvider = state::holder<TipoReporte>(TipoReporte::rubro);

inline const auto reporteMesProvider = state::holder<QDate>([]() { return primerDiaDelMes(appClock().now().date()); });

inline const auto reporteDataProvider = state::future<QList<ReporteFilaModel>>(
        [](state::Ref &ref) -> QCoro::Task<QList<ReporteFilaModel>> {
            const TipoReporte tipo = ref.watch(reporteTipoProvider);
            const auto [desde, hasta] = periodoDelMes(ref.watch(reporteMesProvider));
            const auto repo = ref.read(reportesRepositoryProvider);
            co_return co_await repo->ventasPor(tipo, desde, hasta);
        }).sessionScoped();
