#pragma once
// The session's data side: sign-in calls read into LoginResult / UserModel, the token kept in the
// keychain ("auth_token") and on the shared client ("Authorization: Bearer <token>").
//
// A session is stored (keychain, then client) only once its user has been read: a sign-in whose
// reply carries a token but an unreadable user, or a browser token whose "/me" fails, leaves
// neither the keychain nor the client with that token.
//
// Every call that opens or closes a session (tryAutoLogin, login, selectTenantForGoogle,
// loginWithToken, registrar, logout) starts a new session generation. A call overtaken by a later
// one does not touch the keychain or the client any more and throws SessionSuperseded, so a late
// sign-in cannot store its token after a sign-out, and a late 401 cannot delete a newer token.
//
// Always held by std::shared_ptr: a call in flight keeps its repository alive.

#include "core/errors.h"
#include "models/login_result.h"
#include "models/tenant_registration.h"
#include "models/user_model.h"
#include "services/secure_storage_service.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <memory>
#include <optional>

class ApiClient;
class AuthApiService;

// Thrown by a session call that a later sign-in or sign-out overtook; its outcome is dropped.
class SessionSuperseded : public AppError
{
public:
    SessionSuperseded() : AppError(QStringLiteral("La sesión cambió mientras se esperaba la respuesta.")) { }
};

class AuthRepository : public std::enable_shared_from_this<AuthRepository>
{
public:
    AuthRepository(std::shared_ptr<AuthApiService> api, std::shared_ptr<ApiClient> client,
                   SecureStorageService storage = SecureStorageService());

    // The stored session's user, or none. No stored token: none without a request. The stored token
    // goes on the client, then GET "/me": its user; a 401 deletes the token (keychain and client)
    // and gives none; any other request failure gives none and keeps the token. A reply that cannot
    // be read or a keychain failure is thrown.
    QCoro::Task<std::optional<UserModel>> tryAutoLogin();

    // POST "/login" (with "tenant_id" when given). LoggedIn after storing the session, or
    // NeedsTenantSelection (nothing stored). A reply counts as a business choice only when
    // "requires_tenant_selection" is the boolean true.
    QCoro::Task<LoginResult> login(QString email, QString password,
                                   std::optional<QString> tenantId = std::nullopt);
    // POST "/auth/google/select-tenant": as login.
    QCoro::Task<LoginResult> selectTenantForGoogle(QString ticket, QString tenantId);
    // A browser sign-in's token: GET "/me" with it, then the session is stored. When "/me" fails the
    // token is taken off the client again and nothing is stored.
    QCoro::Task<UserModel> loginWithToken(QString token);
    // POST "/register": reads "token" and "user", stores the session, gives the user.
    QCoro::Task<UserModel> registrar(TenantRegistrationData data);

    // PUT "/me": the user as the service returns it.
    QCoro::Task<UserModel> actualizarPerfil(QString name);
    // POST "/contrato/aceptar": the updated user.
    QCoro::Task<UserModel> aceptarContrato(QString version);
    // GET "/me".
    QCoro::Task<UserModel> obtenerUsuarioActual();

    // POST "/logout" with the token still on the client, ignoring any failure of it; then the token
    // leaves the client and the keychain. Only a keychain failure is thrown. Every other keychain
    // entry stays.
    QCoro::Task<> logout();
    // POST "/forgot-password"; its failure is thrown.
    QCoro::Task<> forgotPassword(QString email);

    const SecureStorageService &storage() const { return storage_; }

private:
    QCoro::Task<LoginResult> resultFrom(Json reply, quint64 generation);
    QCoro::Task<> guardarSesion(QString token, quint64 generation);
    void ensureCurrent(quint64 generation) const;

    std::shared_ptr<AuthApiService> api_;
    std::shared_ptr<ApiClient> client_;
    SecureStorageService storage_;
    quint64 generation_ = 0;
};
