#include "services/tenant_api_service.h"

#include "core/json/json_reader.h"

#include <QMimeDatabase>

namespace {

template<typename T>
Json orNull(const std::optional<T> &value)
{
    if (!value)
        return Json();
    if constexpr (std::is_same_v<T, QString>)
        return json::str(*value);
    else
        return *value;
}

} // namespace

QCoro::Task<Json> TenantApiService::actualizarNombre(QString nombreComercio)
{
    const auto client = client_;
    Json body = Json::object();
    body["nombre_comercio"] = json::str(nombreComercio);
    co_return co_await client->put(QStringLiteral("/tenant"), body);
}

QCoro::Task<Json> TenantApiService::actualizarImpresoraFiscal(QString nombreComercio,
                                                              std::optional<QString> marca,
                                                              std::optional<QString> puerto,
                                                              std::optional<qint64> baudRate)
{
    const auto client = client_;
    Json body = Json::object();
    body["nombre_comercio"] = json::str(nombreComercio);
    body["impresora_fiscal_marca"] = orNull(marca);
    body["impresora_fiscal_puerto"] = orNull(puerto);
    body["impresora_fiscal_baud_rate"] = orNull(baudRate);
    co_return co_await client->put(QStringLiteral("/tenant"), body);
}

QCoro::Task<Json> TenantApiService::actualizarLogo(QByteArray bytes, QString fileName)
{
    const auto client = client_;
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    ApiClient::Multipart form;
    form.files.append({QStringLiteral("logo"), fileName, type.isDefault() ? QString() : type.name(), bytes});
    co_return co_await client->postMultipart(QStringLiteral("/tenant/logo"), form);
}
