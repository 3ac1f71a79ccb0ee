#pragma once
// The session's calls to the service, one request each, over the shared client. Bodies are built
// field by field; the replies are handed back decoded (the repository reads them).

#include "core/json/json_fwd.h"
#include "models/tenant_registration.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <memory>
#include <optional>

class ApiClient;

class AuthApiService
{
public:
    static inline const QString kDeviceName = QStringLiteral("app-negocio");
    static inline const QString kProducto = QStringLiteral("quelvara");

    explicit AuthApiService(std::shared_ptr<ApiClient> client);

    // POST "/login" {email, password, device_name, producto[, tenant_id]}: a sign-in reply.
    QCoro::Task<Json> login(QString email, QString password, std::optional<QString> tenantId = std::nullopt);
    // POST "/auth/google/select-tenant" {ticket, tenant_id, device_name}: a sign-in reply.
    QCoro::Task<Json> selectTenantForGoogle(QString ticket, QString tenantId);
    // GET "/me": the user object.
    QCoro::Task<Json> me();
    // PUT "/me" {name}: the user object.
    QCoro::Task<Json> actualizarPerfil(QString name);
    // POST "/contrato/aceptar" {version}: the user object.
    QCoro::Task<Json> aceptarContrato(QString version);
    // POST "/register" with TenantRegistrationData::toJson(): {token, user}.
    QCoro::Task<Json> registrar(TenantRegistrationData data);
    // POST "/forgot-password" {email}; the reply is not read.
    QCoro::Task<> forgotPassword(QString email);
    // POST "/logout"; the reply is not read.
    QCoro::Task<> logout();

private:
    std::shared_ptr<ApiClient> client_;
};
