#pragma once
// The staff side's state entries: the repository, the reads the staff, roster, menus and payroll
// screens show, and the holders of the shown roster week, menus week and payroll month.
//
// Every asynchronous entry reads the repository once (it does not watch it) and is released when
// nothing watches it, so each visit of a screen reads afresh; only the week and month holders are
// watched, so moving to another week or month reads that one. The holders are kept for the whole
// run: leaving and coming back to a screen shows the week or month last shown. The roster and the
// menus move through weeks independently, each with its own holder.

#include "core/clock.h"
#include "core/state/state.h"
#include "models/personal_model.h"
#include "providers/api_providers.h"
#include "services/personal_repository.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

inline const auto personalRepositoryProvider = state::computed<std::shared_ptr<PersonalRepository>>(
        [](state::Ref &ref) { return std::make_shared<PersonalRepository>(ref.watch(apiClientProvider)); });

// ---- holders ----

// The Monday of the shown roster week and of the shown menus week; the current week at start.
inline const auto semanaTurnosProvider = state::holder<QDate>([]() { return lunesDe(appClock().now()); });
inline const auto semanaMenusProvider = state::holder<QDate>([]() { return lunesDe(appClock().now()); });

// Moving a week holder. The state is always a Monday; weeks step by calendar days, so a
// daylight-saving change (a 23- or 25-hour day) never lands on another day.
struct Semana
{
    // Sets the week to the one holding `fecha` and gives its Monday.
    static QDate update(state::Container &container, const state::Holder<QDate> &semana, QDate fecha)
    {
        const QDate lunes = lunesDe(fecha);
        container.set(semana, lunes);
        return lunes;
    }
    // The week of the moment's local day (e.g. now, for "this week").
    static QDate update(state::Container &container, const state::Holder<QDate> &semana,
                       const QDateTime &momento)
    {
        return update(container, semana, momento.toLocalTime().date());
    }
    // Moves by whole weeks: -1 the previous, 1 the next.
    static QDate mover(state::Container &container, const state::Holder<QDate> &semana, int semanas)
    {
        return update(container, semana, container.read(semana).addDays(7 * qint64(semanas)));
    }
};

// The first day of the shown payroll month; the current month at start.
inline const auto periodoNominaProvider = state::holder<QDate>([]() {
    const QDate hoy = appClock().now().toLocalTime().date();
    return QDate(hoy.year(), hoy.month(), 1);
});

struct Periodo
{
    // Sets the month to the one holding `fecha` and gives its first day.
    static QDate update(state::Container &container, QDate fecha)
    {
        const QDate primero(fecha.year(), fecha.month(), 1);
        container.set(periodoNominaProvider, primero);
        return primero;
    }
    static QDate update(state::Container &container, const QDateTime &momento)
    {
        return update(container, momento.toLocalTime().date());
    }
    // Moves by whole months: -1 the previous (January goes to December before), 1 the next.
    static QDate mover(state::Container &container, int meses)
    {
        return update(container, container.read(periodoNominaProvider).addMonths(meses));
    }
};

// ---- reads ----

// Keyed by the flag: true the dismissed staff, false the active staff.
inline const auto personalProvider
        = state::futureFamily<QList<PersonalModel>, bool>([](state::Ref &ref, const bool &bajas) {
              return ref.read(personalRepositoryProvider)->personal(bajas);
          }).released().sessionScoped();

// The roster of the shown week, Monday to Sunday.
inline const auto grillaTurnosProvider = state::future<GrillaTurnosModel>([](state::Ref &ref) {
                                             const QDate lunes = ref.watch(semanaTurnosProvider);
                                             return ref.read(personalRepositoryProvider)
                                                     ->grilla(lunes, lunes.addDays(6));
                                         }).released().sessionScoped();

// The dishes of the shown menus week, Monday to Sunday, every diet.
inline const auto menusSemanaProvider = state::future<QList<MenuModel>>([](state::Ref &ref) {
                                            const QDate lunes = ref.watch(semanaMenusProvider);
                                            return ref.read(personalRepositoryProvider)
                                                    ->menus(lunes, lunes.addDays(6));
                                        }).released().sessionScoped();

inline const auto dietasProvider = state::future<QList<DietaModel>>([](state::Ref &ref) {
                                       return ref.read(personalRepositoryProvider)->dietas();
                                   }).released().sessionScoped();

// The shift on now and the next one.
inline const auto deTurnoProvider = state::future<DeTurno>([](state::Ref &ref) {
                                        return ref.read(personalRepositoryProvider)->deTurno();
                                    }).released().sessionScoped();

// The payroll of the shown month.
inline const auto nominaProvider = state::future<NominaModel>([](state::Ref &ref) {
                                       const QDate mes = ref.watch(periodoNominaProvider);
                                       return ref.read(personalRepositoryProvider)->nomina(periodoTexto(mes));
                                   }).released().sessionScoped();

// Keyed by the staff member's id.
inline const auto historialPagosProvider
        = state::futureFamily<QList<PagoModel>, QString>([](state::Ref &ref, const QString &personalId) {
              return ref.read(personalRepositoryProvider)->historialPagos(personalId);
          }).released().sessionScoped();
