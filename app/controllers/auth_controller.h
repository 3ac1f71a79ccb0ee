#pragma once
// The session: who is signed in, and every way of signing in and out.
//
// Its state, AuthState, is what screens watch through authControllerProvider (providers/
// auth_providers.h): loading, data (the signed-in user, or none meaning signed out) or error. While
// it is loading and after an error it keeps the value it had before, so screens keep showing the
// current user; a loading state does not keep the previous attempt's error (a new attempt does not
// show the old message again). The business choice that a sign-in waits for is held in
// pendingTenantSelectionProvider.
//
// Screens reach the controller through authControllerNotifierProvider and start its operations
// with launch(); none of login, selectTenant, completeGoogleLoginDesktop and registrar throws (their
// failures end in the error state):
//
//     watch_ = state::watch(this, authControllerProvider, [this](const AuthState &s) { ... });
//     auto controller = container.read(authControllerNotifierProvider);
//     launch(this, [controller, email, password]() { return controller->login(email, password); });
//
// Restoring the stored session starts when the state is first read (on the next turn of the event
// loop): no stored token gives none; the stored token's "/me" gives the user; a 401 deletes the
// token and gives none; no reply or another status gives none and keeps the token; any other
// failure (an unreadable reply, a keychain failure) is tried once more after 500 ms (the state stays
// loading meanwhile), then becomes the error.
//
// Each change of the state also sets state::sessionIdentity from its user (identidadDeSesion), in
// the same batch, so the entries holding a business's data are dropped when the user or the business
// changes, and before anything hears of the new user.
//
// A sign-in, a sign-out or a restore starts a new session generation; the result of anything
// started under an older one (a restore, a sign-in, refrescarUsuario, actualizarPerfil,
// aceptarContrato) is dropped, so a reply that arrives after a sign-out never puts a user back.
// actualizarPerfil and aceptarContrato still hand their outcome to the caller.

#include "core/state/state.h"
#include "models/login_result.h"
#include "models/tenant_registration.h"
#include "models/user_model.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class AuthRepository;
class GoogleAuthService;

using AuthState = state::AsyncValue<std::optional<UserModel>>;

class AuthController : public QObject, public state::Controller
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds kRestoreRetryDelay {500};

    // Sets the session state (authControllerProvider's holder), the session identity and the
    // pending selection in `container`.
    AuthController(state::Container &container, std::shared_ptr<AuthRepository> repository,
                   std::shared_ptr<GoogleAuthService> google, QObject *parent = nullptr);
    ~AuthController() override;

    // The key of state::sessionIdentity for this user: who is signed in and to which business;
    // empty for none. Renaming the user keeps it, renaming the business changes it.
    static QString identidadDeSesion(const std::optional<UserModel> &user);

    AuthState state() const;
    std::optional<PendingTenantSelection> pendingSelection() const;
    AuthRepository &repository() const { return *repository_; }

    // Starts restoring the stored session on the next turn of the event loop, unless a sign-in or
    // sign-out has started by then. Called once, when the controller is made.
    void build();

    // The restore's retry rule: the wait before the next attempt after `retriesDone` retries, or
    // none. No retry for a request error that carries a reply, nor after one retry.
    static std::optional<std::chrono::milliseconds> reintentoDeSesion(int retriesDone,
                                                                       const std::exception_ptr &error);

    // Password sign-in: loading, then the user (pending selection cleared), or none with a
    // PendingPasswordSelection of these email, password and businesses, or the error.
    QCoro::Task<> login(QString email, QString password);
    // Completes the pending selection with the chosen business; nothing without one. A further
    // business choice leaves the user signed out and the selection cleared; a failure keeps it.
    QCoro::Task<> selectTenant(QString tenantId);
    // Opens the browser sign-in (the listener then waits for its result); the state does not change.
    // Throws when the address cannot be handed to the system.
    QCoro::Task<> loginWithGoogleDesktop();
    // The browser sign-in's token: loading, then the user or the error. The pending selection stays.
    QCoro::Task<> completeGoogleLoginDesktop(QString token);
    // The browser sign-in needs a business: the pending selection becomes a
    // PendingGoogleDesktopSelection; the state does not change.
    void pendingGoogleTenantSelectionDesktop(QString ticket, QList<TenantOption> tenants);
    // Registration of a new business (the screen reads the outcome from the state). Named
    // `registrar` because `register` is a C++ keyword (also in AuthRepository and AuthApiService).
    QCoro::Task<> registrar(TenantRegistrationData data);
    // The new name: the returned user becomes the state. A failure is thrown, the state unchanged.
    QCoro::Task<> actualizarPerfil(QString name);
    // Accepts the contract version: the returned user becomes the state. A failure is thrown.
    QCoro::Task<> aceptarContrato(QString version);
    // Reads "/me" again; only a user read changes the state. Never throws.
    QCoro::Task<> refrescarUsuario();
    // Signs out: the state becomes none even when "/logout" fails. Only a keychain failure is thrown
    // (after the state became none).
    QCoro::Task<> logout();

private:
    QCoro::Task<> restore(quint64 generation);
    quint64 beginSession();
    bool isCurrent(quint64 generation) const { return generation == generation_; }
    void setState(AuthState value);
    void setLoading();
    void setUser(std::optional<UserModel> user);
    void setError(std::exception_ptr error);
    void setPending(std::optional<PendingTenantSelection> pending);
    // Starts a new session with `open` (which signs in and gives the user): loading, then the user
    // or the error, unless a later session overtook it meanwhile.
    QCoro::Task<> openSession(std::function<QCoro::Task<UserModel>(AuthRepository &)> open);

    enum class PendingRule { FromLogin, Clear };
    void handleLoginResult(const LoginResult &result, PendingRule rule, const QString &email,
                           const QString &password);

    std::shared_ptr<AuthRepository> repository_;
    std::shared_ptr<GoogleAuthService> google_;
    quint64 generation_ = 0;
};
