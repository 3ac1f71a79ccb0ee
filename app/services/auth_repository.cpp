#include "services/auth_repository.h"

#include "core/json/json_reader.h"
#include "core/logging.h"
#include "core/network/api_client.h"
#include "services/auth_api_service.h"

AuthRepository::AuthRepository(std::shared_ptr<AuthApiService> api, std::shared_ptr<ApiClient> client,
                               SecureStorageService storage)
    : api_(std::move(api)), client_(std::move(client)), storage_(std::move(storage))
{ }

void AuthRepository::ensureCurrent(quint64 generation) const
{
    if (generation != generation_)
        throw SessionSuperseded();
}

QCoro::Task<> AuthRepository::guardarSesion(QString token, quint64 generation)
{
    ensureCurrent(generation);
    // A value no bearer token has is never stored nor sent.
    if (!ApiClient::isValidToken(token))
        throw FormatError(QStringLiteral("El token de sesión no es válido"), QStringLiteral("token"));
    co_await storage_.saveToken(token);
    ensureCurrent(generation);
    client_->setToken(token);
}

QCoro::Task<LoginResult> AuthRepository::resultFrom(Json reply, quint64 generation)
{
    const Json &obj = json::object(reply);
    const Json *needsChoice = json::find(obj, "requires_tenant_selection");
    if (needsChoice && needsChoice->is_boolean() && needsChoice->get<bool>())
        co_return NeedsTenantSelection {json::listOf<TenantOption>(obj, "tenants", &TenantOption::fromJson)};
    // The user is read before anything is stored: a reply whose user cannot be read stores nothing.
    const QString token = json::text(obj, "token");
    UserModel user = UserModel::fromJson(json::child(obj, "user"));
    co_await guardarSesion(token, generation);
    co_return LoggedIn {std::move(user)};
}

QCoro::Task<std::optional<UserModel>> AuthRepository::tryAutoLogin()
{
    const auto self = shared_from_this();
    const quint64 generation = ++generation_;
    const auto token = co_await storage_.getToken();
    ensureCurrent(generation);
    if (!token)
        co_return std::nullopt;
    if (!ApiClient::isValidToken(*token)) {
        qCWarning(lcAuth) << "restoring the session: the stored token is not a valid token";
        co_await storage_.deleteToken();
        co_return std::nullopt;
    }
    client_->setToken(*token);

    Json reply;
    bool refused = false;
    try {
        reply = co_await api_->me();
    } catch (const RequestError &e) {
        qCInfo(lcAuth) << "restoring the session: /me failed, status" << e.status();
        if (!e.hasReply() || e.status() != 401) {
            ensureCurrent(generation);
            co_return std::nullopt; // no reply or another status: the token stays for the next try
        }
        refused = true;
    }
    ensureCurrent(generation);
    if (refused) {
        co_await storage_.deleteToken();
        ensureCurrent(generation);
        client_->setToken(std::nullopt);
        co_return std::nullopt;
    }
    co_return UserModel::fromJson(reply);
}

QCoro::Task<LoginResult> AuthRepository::login(QString email, QString password,
                                               std::optional<QString> tenantId)
{
    const auto self = shared_from_this();
    const quint64 generation = ++generation_;
    Json reply = co_await api_->login(std::move(email), std::move(password), std::move(tenantId));
    co_return co_await resultFrom(std::move(reply), generation);
}

QCoro::Task<LoginResult> AuthRepository::selectTenantForGoogle(QString ticket, QString tenantId)
{
    const auto self = shared_from_this();
    const quint64 generation = ++generation_;
    Json reply = co_await api_->selectTenantForGoogle(std::move(ticket), std::move(tenantId));
    co_return co_await resultFrom(std::move(reply), generation);
}

QCoro::Task<UserModel> AuthRepository::loginWithToken(QString token)
{
    const auto self = shared_from_this();
    const quint64 generation = ++generation_;
    // "/me" needs the token on the client; it is stored only once the user has been read.
    client_->setToken(token);
    std::optional<UserModel> user;
    std::exception_ptr failure;
    try {
        user = UserModel::fromJson(co_await api_->me());
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        if (generation == generation_)
            client_->setToken(std::nullopt);
        std::rethrow_exception(failure);
    }
    co_await guardarSesion(token, generation);
    co_return std::move(*user);
}

QCoro::Task<UserModel> AuthRepository::registrar(TenantRegistrationData data)
{
    const auto self = shared_from_this();
    const quint64 generation = ++generation_;
    const Json reply = co_await api_->registrar(std::move(data));
    const Json &obj = json::object(reply);
    const QString token = json::text(obj, "token");
    UserModel user = UserModel::fromJson(json::child(obj, "user"));
    co_await guardarSesion(token, generation);
    co_return user;
}

QCoro::Task<UserModel> AuthRepository::actualizarPerfil(QString name)
{
    const auto self = shared_from_this();
    co_return UserModel::fromJson(co_await api_->actualizarPerfil(std::move(name)));
}

QCoro::Task<UserModel> AuthRepository::aceptarContrato(QString version)
{
    const auto self = shared_from_this();
    co_return UserModel::fromJson(co_await api_->aceptarContrato(std::move(version)));
}

QCoro::Task<UserModel> AuthRepository::obtenerUsuarioActual()
{
    const auto self = shared_from_this();
    co_return UserModel::fromJson(co_await api_->me());
}

QCoro::Task<> AuthRepository::logout()
{
    const auto self = shared_from_this();
    const quint64 generation = ++generation_;
    try {
        co_await api_->logout();
    } catch (const std::exception &e) {
        qCInfo(lcAuth) << "signing out: /logout failed, ignored:" << e.what();
    } catch (...) {
        qCInfo(lcAuth) << "signing out: /logout failed, ignored";
    }
    if (generation != generation_)
        co_return; // a newer sign-in has taken over the client and the keychain
    client_->setToken(std::nullopt);
    co_await storage_.deleteToken();
}

QCoro::Task<> AuthRepository::forgotPassword(QString email)
{
    const auto self = shared_from_this();
    co_await api_->forgotPassword(std::move(email));
}
