#pragma once
// When a sync run starts, and how the last one went.
//
// The controller is made by the first read of syncControllerProvider (providers/sync_providers.h),
// which the top bar's indicator does, and is kept for the run. Made, it subscribes to the
// connectivity changes (a change to "connected" starts a run), starts a 120 s timer (each tick
// starts a run) and schedules a first run right away. A run starts only while someone is signed in
// to a business and no other run, or its connectivity check, is under way (`enCurso`): a trigger
// meanwhile is dropped, not queued.
//
// The indicator also follows the service client: when a request goes unanswered the state is
// `sinConexion` (what has a local path is then done locally), and when the service answers again
// a run starts at once, so that the work kept meanwhile is sent.

#include "core/state/state.h"

#include <QDateTime>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class ApiClient;
class ConnectivityService;
class Ticker;

enum class SyncEstado { desconocido, sincronizando, sincronizado, sinConexion, error };

struct SyncState
{
    SyncEstado estado = SyncEstado::desconocido;
    // Local time at which the last successful run ended; carried over by every other state.
    std::optional<QDateTime> ultimaSincronizacion;
    // The failure's text, only in `error`.
    std::optional<QString> error;

    bool operator==(const SyncState &) const = default;
};

class SyncController : public QObject, public state::Controller
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kIntervalo {120000};

    SyncController(state::Container &container, std::shared_ptr<ConnectivityService> connectivity,
                   std::shared_ptr<ApiClient> api = nullptr, QObject *parent = nullptr);
    ~SyncController() override;

    // Subscribes, starts the timer and schedules the first run. Called once, when the controller is made.
    void build();

    SyncState state() const;
    bool enCurso() const { return enCurso_; }

    // One attempt; never throws.
    QCoro::Task<> sincronizar();

    // The business whose data the signed-in session works on, or empty when nobody is signed in to one.
    QString negocioActual() const;

private:
    void disparar();
    void setState(SyncState value);

    std::shared_ptr<ConnectivityService> connectivity_;
    std::shared_ptr<ApiClient> api_;
    Ticker *ticker_ = nullptr;
    bool enCurso_ = false;
};
