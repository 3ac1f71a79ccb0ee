#pragma once
// The residence side's state entries: the repository, one asynchronous entry per read the screens
// show, and three holders the screens set (the residents' search text, the discharged-residents
// flag and the medication round's day).
//
// Every asynchronous entry reads the repository once (it does not watch it) and is released when
// nothing watches it, so each visit of a screen reads afresh; only the three holders are watched.
// The asynchronous entries hold the business's data and are session-scoped; the holders belong to
// the person at the machine and are kept for the whole run, across sign-out. Request errors are retried by the
// container (200 ms doubling to 6.4 s, at most 10 retries); format errors are final at once. A read
// superseded by a newer one (another search text, another day, an invalidation) is dropped.

#include "core/clock.h"
#include "core/state/state.h"
#include "models/quelvara_model.h"
#include "providers/api_providers.h"
#include "services/quelvara_repository.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <memory>

inline const auto quelvaraRepositoryProvider = state::computed<std::shared_ptr<QuelvaraRepository>>(
        [](state::Ref &ref) { return std::make_shared<QuelvaraRepository>(ref.watch(apiClientProvider)); });

// ---- holders ----

// The residents' search text, "" at start.
inline const auto busquedaResidentesProvider = state::holder<QString>(QString());
// True lists the discharged residents, false (at start) the active ones.
inline const auto verEgresadosProvider = state::holder<bool>(false);

// The medication round's day: a calendar day of the local calendar, today at start.
inline const auto diaMedicacionProvider
        = state::holder<QDate>([]() { return appClock().now().toLocalTime().date(); });

// Setting the round's day. The day is a calendar date, so moving it goes by whole calendar days:
// the length of a day in seconds (23 or 25 hours on a daylight-saving change) never matters.
struct Dia
{
    // Sets the day to the given day and gives it.
    static QDate update(state::Container &container, QDate dia)
    {
        container.set(diaMedicacionProvider, dia);
        return dia;
    }
    // Sets the day to the moment's own year, month and day (its time of day dropped).
    static QDate update(state::Container &container, const QDateTime &momento)
    {
        return update(container, momento.date());
    }
    // Moves the day by `dias` calendar days (1 the next, -1 the previous) and gives it.
    static QDate mover(state::Container &container, int dias)
    {
        return update(container, container.read(diaMedicacionProvider).addDays(dias));
    }
};

// ---- reads ----

inline const auto residentesProvider
        = state::future<QList<ResidenteModel>>([](state::Ref &ref) -> QCoro::Task<QList<ResidenteModel>> {
              const QString texto = ref.watch(busquedaResidentesProvider);
              const bool egresados = ref.watch(verEgresadosProvider);
              return ref.read(quelvaraRepositoryProvider)->residentes(egresados, texto);
          }).released().sessionScoped();

inline const auto residenteProvider
        = state::futureFamily<ResidenteModel, QString>([](state::Ref &ref, const QString &id) {
              return ref.read(quelvaraRepositoryProvider)->residente(id);
          }).released().sessionScoped();

inline const auto evolucionesProvider
        = state::futureFamily<QList<AnotacionModel>, QString>([](state::Ref &ref, const QString &id) {
              return ref.read(quelvaraRepositoryProvider)->evoluciones(id);
          }).released().sessionScoped();

inline const auto cuidadosProvider
        = state::futureFamily<QList<AnotacionModel>, QString>([](state::Ref &ref, const QString &id) {
              return ref.read(quelvaraRepositoryProvider)->cuidados(id);
          }).released().sessionScoped();

inline const auto incidenciasProvider
        = state::futureFamily<QList<IncidenciaModel>, QString>([](state::Ref &ref, const QString &id) {
              return ref.read(quelvaraRepositoryProvider)->incidencias(id);
          }).released().sessionScoped();

inline const auto prescripcionesProvider
        = state::futureFamily<QList<PrescripcionModel>, QString>([](state::Ref &ref, const QString &id) {
              return ref.read(quelvaraRepositoryProvider)->prescripciones(id);
          }).released().sessionScoped();

inline const auto signosProvider
        = state::futureFamily<QList<SignoVitalModel>, QString>([](state::Ref &ref, const QString &id) {
              return ref.read(quelvaraRepositoryProvider)->signos(id);
          }).released().sessionScoped();

inline const auto adjuntosResProvider
        = state::futureFamily<QList<AdjuntoResModel>, QString>([](state::Ref &ref, const QString &id) {
              return ref.read(quelvaraRepositoryProvider)->adjuntos(id);
          }).released().sessionScoped();

inline const auto mapaCamasProvider = state::future<MapaCamasModel>([](state::Ref &ref) {
                                          return ref.read(quelvaraRepositoryProvider)->habitaciones();
                                      }).released().sessionScoped();

inline const auto stockBajoProvider = state::future<QList<StockBajoModel>>([](state::Ref &ref) {
                                          return ref.read(quelvaraRepositoryProvider)->stockBajo();
                                      }).released().sessionScoped();

inline const auto medicacionDelDiaProvider
        = state::future<MedicacionDiaModel>([](state::Ref &ref) {
              const QDate dia = ref.watch(diaMedicacionProvider);
              return ref.read(quelvaraRepositoryProvider)->medicacionDelDia(dia);
          }).released().sessionScoped();

// Keyed by the hours the feed covers.
inline const auto parteDeTurnoProvider
        = state::futureFamily<QList<AnotacionModel>, int>([](state::Ref &ref, const int &horas) {
              return ref.read(quelvaraRepositoryProvider)->parteDeTurno(horas);
          }).released().sessionScoped();

inline const auto incidenciasAbiertasProvider
        = state::future<QList<IncidenciaModel>>([](state::Ref &ref) {
              return ref.read(quelvaraRepositoryProvider)->incidenciasAbiertas();
          }).released().sessionScoped();

inline const auto cuidadosDelDiaProvider = state::future<QList<CuidadosDelDiaModel>>([](state::Ref &ref) {
                                               return ref.read(quelvaraRepositoryProvider)->cuidadosDelDia();
                                           }).released().sessionScoped();

inline const auto resumenResidenciaProvider = state::future<ResumenResidenciaModel>([](state::Ref &ref) {
                                                  return ref.read(quelvaraRepositoryProvider)->resumen();
                                              }).released().sessionScoped();
