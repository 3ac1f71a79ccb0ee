/*
 * Turns several triggers into sync runs, one at a time, and publishes how each ended as a
 * SyncState. The handlers connected in build(), the ticker and one queued call all go through
 * disparar(), which launches sincronizar(). That coroutine claims enCurso_, checks the connection,
 * has the sync service work for the signed-in business and writes the result to
 * syncStateHolderProvider. The no-reply handler writes that state too, but only between runs.
 */
#include "controllers/sync_controller.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/logging.h"
#include "core/network/api_client.h"
#include "core/offline/connectivity_service.h"
#include "providers/auth_providers.h"
#include "providers/sync_providers.h"
#include "services/sync_service.h"

SyncController::SyncController(state::Container &container, std::shared_ptr<ConnectivityService> connectivity,
                               std::shared_ptr<ApiClient> api, QObject *parent)
    : QObject(parent), state::Controller(container), connectivity_(std::move(connectivity)), api_(std::move(api))
{ }

// The timer and the subscription go with the controller (the ticker is its child; the connection
// ends with either object).
SyncController::~SyncController() = default;

void SyncController::build()
{
    connect(connectivity_.get(), &ConnectivityService::cambios, this, [this](bool conectado) {
        if (conectado)
            disparar();
    });
    if (api_) {
        connect(api_.get(), &ApiClient::sinRespuestaCambio, this, [this](bool sinRespuesta) {
            if (!sinRespuesta) {
                disparar();
                return;
            }
            if (enCurso_ || !attached())
                return; // the run under way says how it ended
            const SyncState actual = state();
            setState(SyncState {SyncEstado::sinConexion, actual.ultimaSincronizacion, std::nullopt});
        });
    }
    ticker_ = new Ticker(kIntervalo, [this]() { disparar(); }, this);
    ticker_->start();
    // Queued, so the first run starts from the event loop once build() has returned.
    QMetaObject::invokeMethod(this, [this]() { disparar(); }, Qt::QueuedConnection);
}

SyncState SyncController::state() const
{
    return attached() ? read(syncStateHolderProvider) : SyncState();
}

void SyncController::setState(SyncState value)
{
    set(syncStateHolderProvider, std::move(value));
}

QString SyncController::negocioActual() const
{
    if (!attached())
        return {};
    const AuthState sesion = read(authStateHolderProvider);
    const std::optional<UserModel> user = sesion.valueOr(std::nullopt);
    // A session still loading counts as nobody signed in, even if valueOr() yields a user.
    if (!user || sesion.isLoading())
        return {};
    return user->negocio();
}

void SyncController::disparar()
{
    launch(this, [this]() { return sincronizar(); });
}

QCoro::Task<> SyncController::sincronizar()
{
    if (enCurso_ || !attached())
        co_return;
    // No run without a signed-in business: a replay would carry no token, or another session's.
    if (negocioActual().isEmpty())
        co_return;
    // Claimed before the first co_await, so a trigger during the connectivity check is already
    // turned away. Each exit below that finds the controller alive clears it.
    enCurso_ = true;
    // The controller may be destroyed during a co_await; no member may be touched afterwards until
    // this pointer has been tested.
    QPointer<SyncController> self(this);
    bool conectado = true;
    try {
        conectado = co_await connectivity_->tieneConexion();
    } catch (const std::exception &e) {
        qCInfo(lcSync) << "connectivity check failed:" << e.what(); // the run's requests decide
    }
    if (!self || !self->attached()) {
        if (self)
            self->enCurso_ = false;
        co_return;
    }
    SyncState actual = state();
    if (!conectado) {
        setState(SyncState {SyncEstado::sinConexion, actual.ultimaSincronizacion, std::nullopt});
        enCurso_ = false;
        co_return;
    }
    setState(SyncState {SyncEstado::sincronizando, actual.ultimaSincronizacion, std::nullopt});
    // Asked again because the session may have ended during the check. An empty answer throws
    // inside the try, so it is reported like a failed run.
    const QString negocio = negocioActual();
    std::optional<QString> fallo;
    try {
        if (negocio.isEmpty())
            throw AppError(QStringLiteral("se cerró la sesión"));
        const std::shared_ptr<SyncService> servicio = read(syncServiceProvider);
        co_await servicio->sincronizar(negocio);
    } catch (const std::exception &e) {
        fallo = state::errorMessage(std::current_exception());
        if (fallo->isEmpty())
            fallo = QString::fromUtf8(e.what());
    }
    if (!self)
        co_return;
    // Cleared before the attached() test, so a detached controller is not left marked as busy.
    enCurso_ = false;
    if (!attached())
        co_return;
    actual = state();
    // A failure while the client has no reply from the service shows as lack of connection,
    // without a text; the others show as an error with theirs.
    if (fallo && api_ && api_->sinRespuesta()) {
        qCInfo(lcSync) << "sync run got no reply:" << *fallo;
        setState(SyncState {SyncEstado::sinConexion, actual.ultimaSincronizacion, std::nullopt});
    } else if (fallo) {
        qCInfo(lcSync) << "sync run failed:" << *fallo;
        setState(SyncState {SyncEstado::error, actual.ultimaSincronizacion, fallo});
    } else {
        setState(SyncState {SyncEstado::sincronizado, appClock().now().toLocalTime(), std::nullopt});
    }
}
