/*
 * Turns a stored token, a password, a Google token or a registration into one published AuthState.
 * Operations that open or end a session take a new number from beginSession, await the repository
 * and publish only while that number is current. Profile edits and refreshes borrow the current
 * number, so they never overtake a sign-in. Changes of the user, the loading flag and the error
 * all go through setState, which keeps the session identity in step. Coroutines hold a QPointer to
 * the controller and their own shared_ptr to the repository, because the controller may be
 * destroyed while they are suspended.
 */
#include "controllers/auth_controller.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/logging.h"
#include "providers/auth_providers.h"
#include "services/auth_repository.h"
#include "services/google_auth_service.h"

AuthController::AuthController(state::Container &container, std::shared_ptr<AuthRepository> repository,
                               std::shared_ptr<GoogleAuthService> google, QObject *parent)
    : QObject(parent), state::Controller(container), repository_(std::move(repository)),
      google_(std::move(google))
{ }

AuthController::~AuthController() = default;

// A user without a business name still gives the id plus the separator, so a signed-in identity
// never equals the blank one used for no session.
QString AuthController::identidadDeSesion(const std::optional<UserModel> &user)
{
    if (!user)
        return {};
    // The unit separator keeps ("a", "bc") apart from ("ab", "c").
    return user->id + QChar(0x1F) + user->nombreComercio.value_or(QString());
}

AuthState AuthController::state() const
{
    return attached() ? read(authStateHolderProvider) : AuthState();
}

std::optional<PendingTenantSelection> AuthController::pendingSelection() const
{
    return attached() ? read(pendingTenantSelectionProvider) : std::nullopt;
}

// The increment makes isCurrent fail for every number handed out before. The caller keeps the
// result and tests it after each co_await; the first session gets 1.
quint64 AuthController::beginSession()
{
    return ++generation_;
}

void AuthController::setState(AuthState value)
{
    // Computed before the lambda moves `value` away. A state without a value counts as signed out.
    const QString identidad = identidadDeSesion(value.valueOr(std::nullopt));
    batch([&]() {
        set(state::sessionIdentity, identidad); // first: the previous session's data goes at once
        set(authStateHolderProvider, std::move(value));
    });
}

void AuthController::setLoading()
{
    // Keeps the current user (or none); the previous attempt's error is not carried along.
    const AuthState current = state();
    // Wrapping the value in a new data state is what sheds the old error. Without a value there is
    // nothing to keep, so plain loading is enough.
    setState(current.hasValue() ? AuthState::data(current.value()).asLoading(false) : AuthState::loading());
}

void AuthController::setUser(std::optional<UserModel> user)
{
    setState(AuthState::data(std::move(user)));
}

void AuthController::setError(std::exception_ptr error)
{
    // Logged before the next statement moves `error` away.
    qCInfo(lcAuth) << "session operation failed:" << state::errorMessage(error);
    setState(state().asError(std::move(error)));
}

void AuthController::setPending(std::optional<PendingTenantSelection> pending)
{
    set(pendingTenantSelectionProvider, std::move(pending));
}

// `error` must not be null, since rethrowing a null pointer is undefined. For a request without a
// reply, 0 retries done gives 500 ms and 1 gives none.
std::optional<std::chrono::milliseconds> AuthController::reintentoDeSesion(int retriesDone,
                                                                            const std::exception_ptr &error)
{
    if (retriesDone >= 1)
        return std::nullopt;
    try {
        // An exception_ptr can be inspected only by rethrowing it. Whatever is not a RequestError
        // lands in the empty handler and gets the delay too.
        std::rethrow_exception(error);
    } catch (const RequestError &e) {
        if (e.hasReply())
            return std::nullopt;
    } catch (...) { }
    return kRestoreRetryDelay;
}

void AuthController::build()
{
    // If a login runs before the queued call, generation_ goes from 0 to 1; the lambda still holds
    // 0 and leaves the login alone.
    const quint64 atBuild = generation_;
    // Queued, so whoever called build() finishes before the restore publishes anything. With
    // `this` as the context object, Qt discards the call if the controller is destroyed first.
    QMetaObject::invokeMethod(
            this,
            [this, atBuild]() {
                if (!isCurrent(atBuild))
                    return; // a sign-in or sign-out came first
                const quint64 generation = beginSession();
                launch(this, [this, generation]() { return restore(generation); });
            },
            Qt::QueuedConnection);
}

QCoro::Task<> AuthController::restore(quint64 generation)
{
    QPointer<AuthController> self(this);
    const auto repository = repository_;
    for (int retries = 0;; ++retries) {
        std::optional<UserModel> user;
        // C++ does not allow co_await inside a handler, so the failure is carried out of the try
        // block and the wait happens below.
        std::exception_ptr failure;
        try {
            user = co_await repository->tryAutoLogin();
        } catch (...) {
            failure = std::current_exception();
        }
        // `self` is tested first because isCurrent reads a member of an object that may be gone.
        if (!self || !isCurrent(generation))
            co_return;
        if (!failure) {
            setUser(std::move(user));
            co_return;
        }
        const auto delay = reintentoDeSesion(retries, failure);
        if (!delay) {
            setError(failure);
            co_return;
        }
        qCInfo(lcAuth) << "restoring the session failed, trying again:" << state::errorMessage(failure);
        // The wait is a second suspension, so both checks are repeated after it. Two failures
        // without a reply run as: attempt, 500 ms, attempt, error.
        co_await appClock().sleep(*delay);
        if (!self || !isCurrent(generation))
            co_return;
    }
}

// Shared by login and selectTenant. The credentials are used only under FromLogin, so a caller
// passing Clear may leave them blank.
void AuthController::handleLoginResult(const LoginResult &result, PendingRule rule, const QString &email,
                                       const QString &password)
{
    if (const auto *loggedIn = std::get_if<LoggedIn>(&result)) {
        // The selection goes before the user is published, so whoever reacts to the new user no
        // longer finds a choice waiting.
        setPending(std::nullopt);
        setUser(loggedIn->user);
        return;
    }
    const auto &needs = std::get<NeedsTenantSelection>(result);
    // This also ends the loading state: until a business is chosen nobody is signed in.
    setUser(std::nullopt);
    if (rule == PendingRule::FromLogin)
        setPending(PendingPasswordSelection {email, password, needs.tenants});
    else
        setPending(std::nullopt);
}

// The parameters are taken by value because the coroutine outlives the caller's expression, and
// both are needed again after the await to build the pending selection.
QCoro::Task<> AuthController::login(QString email, QString password)
{
    QPointer<AuthController> self(this);
    const auto repository = repository_;
    const quint64 generation = beginSession();
    setLoading();
    std::optional<LoginResult> result;
    std::exception_ptr failure;
    try {
        result = co_await repository->login(email, password);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failure)
        setError(failure);
    else
        handleLoginResult(*result, PendingRule::FromLogin, email, password);
}

QCoro::Task<> AuthController::selectTenant(QString tenantId)
{
    // A copy, so the ticket or credentials stay valid across the await even if the provider
    // changes. Returning before beginSession leaves a sign-in already under way undisturbed.
    const auto pending = pendingSelection();
    if (!pending)
        co_return;
    QPointer<AuthController> self(this);
    const auto repository = repository_;
    const quint64 generation = beginSession();
    setLoading();
    std::optional<LoginResult> result;
    std::exception_ptr failure;
    try {
        // A Google selection redeems its ticket; a password selection repeats the login with the
        // stored credentials, this time naming the business.
        if (const auto *google = std::get_if<PendingGoogleDesktopSelection>(&*pending)) {
            result = co_await repository->selectTenantForGoogle(google->ticket, tenantId);
        } else {
            const auto &password = std::get<PendingPasswordSelection>(*pending);
            result = co_await repository->login(password.email, password.password, tenantId);
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failure)
        setError(failure); // the selection stays: the user may choose again
    else
        handleLoginResult(*result, PendingRule::Clear, {}, {});
}

QCoro::Task<> AuthController::loginWithGoogleDesktop()
{
    // The local shared_ptr keeps the service alive if the controller goes while the browser is
    // being opened. No session number is taken here; that happens once completeGoogleLoginDesktop
    // has a token.
    const auto google = google_;
    co_await google->signInDesktop();
}

QCoro::Task<> AuthController::completeGoogleLoginDesktop(QString token)
{
    // Built apart from the co_await: GCC 12 mishandles a lambda written inside one.
    std::function<QCoro::Task<UserModel>(AuthRepository &)> open = [token](AuthRepository &repository) {
        return repository.loginWithToken(token);
    };
    co_await openSession(std::move(open));
}

// `open` lives in this coroutine's frame, so what it captured (the token or the registration data)
// stays valid until the awaited task ends.
QCoro::Task<> AuthController::openSession(std::function<QCoro::Task<UserModel>(AuthRepository &)> open)
{
    QPointer<AuthController> self(this);
    const auto repository = repository_;
    const quint64 generation = beginSession();
    setLoading();
    std::optional<UserModel> user;
    std::exception_ptr failure;
    try {
        user = co_await open(*repository);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self || !isCurrent(generation))
        co_return;
    if (failure)
        setError(failure);
    else
        setUser(std::move(user));
}

void AuthController::pendingGoogleTenantSelectionDesktop(QString ticket, QList<TenantOption> tenants)
{
    setPending(PendingGoogleDesktopSelection {std::move(ticket), std::move(tenants)});
}

QCoro::Task<> AuthController::registrar(TenantRegistrationData data)
{
    std::function<QCoro::Task<UserModel>(AuthRepository &)> open = [data = std::move(data)](AuthRepository &repository) {
        return repository.registrar(data);
    };
    co_await openSession(std::move(open));
}

QCoro::Task<> AuthController::actualizarPerfil(QString name)
{
    QPointer<AuthController> self(this);
    const auto repository = repository_;
    // Read, not incremented: if this is 3 and a logout makes it 4, the late reply is not
    // published. There is no try block, so a failure leaves before setUser.
    const quint64 generation = generation_;
    UserModel user = co_await repository->actualizarPerfil(std::move(name));
    if (self && isCurrent(generation))
        setUser(std::move(user));
}

QCoro::Task<> AuthController::aceptarContrato(QString version)
{
    QPointer<AuthController> self(this);
    const auto repository = repository_;
    const quint64 generation = generation_;
    UserModel user = co_await repository->aceptarContrato(std::move(version));
    if (self && isCurrent(generation))
        setUser(std::move(user));
}

QCoro::Task<> AuthController::refrescarUsuario()
{
    QPointer<AuthController> self(this);
    const auto repository = repository_;
    const quint64 generation = generation_;
    std::optional<UserModel> user;
    // Both handlers return without touching the state; they are separate because only a
    // std::exception has a text to log.
    try {
        user = co_await repository->obtenerUsuarioActual();
    } catch (const std::exception &e) {
        qCInfo(lcAuth) << "refreshing the user failed, keeping it:" << e.what();
        co_return;
    } catch (...) {
        co_return;
    }
    if (self && isCurrent(generation))
        setUser(std::move(user));
}

QCoro::Task<> AuthController::logout()
{
    QPointer<AuthController> self(this);
    const auto repository = repository_;
    // Taken before the request, so the reply of a sign-in still running is ignored from this
    // moment. No loading state is set, and the user stays visible until the repository finishes.
    const quint64 generation = beginSession();
    std::exception_ptr failure;
    try {
        co_await repository->logout();
    } catch (...) {
        failure = std::current_exception();
    }
    if (self && isCurrent(generation))
        setUser(std::nullopt);
    // Comes last so that the sign-out is published first. It uses only a local, so the caller
    // hears of the failure even when the controller is gone.
    if (failure)
        std::rethrow_exception(failure);
}
