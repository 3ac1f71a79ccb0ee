#include "services/auth_api_service.h"

#include "core/json/json_reader.h"
#include "core/network/api_client.h"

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
    const auto client = client_;
    co_return co_await client->post(QStringLiteral("/login"), std::move(body));
}

QCoro::Task<Json> AuthApiService::selectTenantForGoogle(QString ticket, QString tenantId)
{
    Json body = Json::object();
    body["ticket"] = json::str(ticket);
    body["tenant_id"] = json::str(tenantId);
    body["device_name"] = json::str(kDeviceName);
    const auto client = client_;
    co_return co_await client->post(QStringLiteral("/auth/google/select-tenant"), std::move(body));
}

QCoro::Task<Json> AuthApiService::me()
{
    const auto client = client_;
    co_return co_await client->get(QStringLiteral("/me"));
}

QCoro::Task<Json> AuthApiService::actualizarPerfil(QString name)
{
    Json body = Json::object();
    body["name"] = json::str(name);
    const auto client = client_;
    co_return co_await client->put(QStringLiteral("/me"), std::move(body));
}

QCoro::Task<Json> AuthApiService::aceptarContrato(QString version)
{
    Json body = Json::object();
    body["version"] = json::str(version);
    const auto client = client_;
    co_return co_await client->post(QStringLiteral("/contrato/aceptar"), std::move(body));
}

QCoro::Task<Json> AuthApiService::registrar(TenantRegistrationData data)
{
    Json body = data.toJson();
    const auto client = client_;
    co_return co_await client->post(QStringLiteral("/register"), std::move(body));
}

QCoro::Task<> AuthApiService::forgotPassword(QString email)
{
    Json body = Json::object();
    body["email"] = json::str(email);
    const auto client = client_;
    co_await client->post(QStringLiteral("/forgot-password"), std::move(body));
}

QCoro::Task<> AuthApiService::logout()
{
    const auto client = client_;
    co_await client->post(QStringLiteral("/logout"));
}
