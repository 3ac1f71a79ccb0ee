#include "services/auth_api_service.h"

#include "core/network/pedido.h"

using namespace pedido;

AuthApiService::AuthApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

QCoro::Task<Json> AuthApiService::login(QString email, QString password, std::optional<QString> tenantId)
{
    Json body = Json::object();
    body["email"] = json::str(email);
    body["password"] = json::str(password);
    body["device_name"] = json::str(kDeviceName);
    body["producto"] = json::str(kProducto);
    if (tenantId)
        body["tenant_id"] = json::str(*tenantId);
    return pedir(client_, Verbo::Post, QStringLiteral("/login"), std::move(body));
}

QCoro::Task<Json> AuthApiService::selectTenantForGoogle(QString ticket, QString tenantId)
{
    Json body = Json::object();
    body["ticket"] = json::str(ticket);
    body["tenant_id"] = json::str(tenantId);
    body["device_name"] = json::str(kDeviceName);
    return pedir(client_, Verbo::Post, QStringLiteral("/auth/google/select-tenant"), std::move(body));
}

QCoro::Task<Json> AuthApiService::me()
{
    return pedir(client_, Verbo::Get, QStringLiteral("/me"));
}

QCoro::Task<Json> AuthApiService::actualizarPerfil(QString name)
{
    Json body = Json::object();
    body["name"] = json::str(name);
    return pedir(client_, Verbo::Put, QStringLiteral("/me"), std::move(body));
}

QCoro::Task<Json> AuthApiService::aceptarContrato(QString version)
{
    Json body = Json::object();
    body["version"] = json::str(version);
    return pedir(client_, Verbo::Post, QStringLiteral("/contrato/aceptar"), std::move(body));
}

QCoro::Task<Json> AuthApiService::registrar(TenantRegistrationData data)
{
    Json body = data.toJson();
    return pedir(client_, Verbo::Post, QStringLiteral("/register"), std::move(body));
}

QCoro::Task<> AuthApiService::forgotPassword(QString email)
{
    Json body = Json::object();
    body["email"] = json::str(email);
    return hecho(pedir(client_, Verbo::Post, QStringLiteral("/forgot-password"), std::move(body)));
}

QCoro::Task<> AuthApiService::logout()
{
    return hecho(pedir(client_, Verbo::Post, QStringLiteral("/logout")));
}
