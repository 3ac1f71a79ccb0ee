#pragma once
// The business's users and their monthly commissions: the repository, the list (also offered by the
// staff form for linking a staff member to an account), the month shown by the commissions screen
// and its report. The list and the report are kept for the whole run once made (not released when
// unwatched) and dropped with the session, like every business's data; the month is the screen's
// and stays for the run.

#include "core/clock.h"
#include "core/state/state.h"
#include "models/empleado_model.h"
#include "providers/api_providers.h"
#include "services/empleados_repository.h"

#include <QDate>
#include <QList>

#include <memory>
#include <utility>

// The first day of the month of `dia`.
inline QDate primerDiaDelMes(QDate dia)
{
    return QDate(dia.year(), dia.month(), 1);
}

// The first and the last day of the month of `mes`, by the calendar.
inline std::pair<QDate, QDate> periodoDelMes(QDate mes)
{
    const QDate desde = primerDiaDelMes(mes);
    return {desde, desde.addMonths(1).addDays(-1)};
}

inline const auto empleadosRepositoryProvider
        = state::computed<std::shared_ptr<EmpleadosRepository>>([](state::Ref &ref) {
              return std::make_shared<EmpleadosRepository>(
                      std::make_shared<EmpleadosApiService>(ref.watch(apiClientProvider)));
          });

inline const auto empleadosListProvider = state::future<QList<EmpleadoModel>>(
        [](state::Ref &ref) -> QCoro::Task<QList<EmpleadoModel>> {
            const auto repo = ref.read(empleadosRepositoryProvider);
            co_return co_await repo->listar();
        }).sessionScoped();

// The month of the commissions screen: its first day, the current month's at first.
inline const auto comisionesMesProvider
        = state::holder<QDate>([]() { return primerDiaDelMes(appClock().now().date()); });

inline const auto comisionesReporteProvider = state::future<ComisionesReporteModel>(
        [](state::Ref &ref) -> QCoro::Task<ComisionesReporteModel> {
            const auto [desde, hasta] = periodoDelMes(ref.watch(comisionesMesProvider));
            const auto repo = ref.read(empleadosRepositoryProvider);
            co_return co_await repo->comisiones(desde, hasta);
        }).sessionScoped();
