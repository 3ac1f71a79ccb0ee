/*
 * Turns each change to the business's settings into one request and hands back the task of its
 * reply. The methods are not coroutines: each completes its body or form first, then moves it into
 * the call along with the shared client.
 */
#include "services/tenant_api_service.h"

#include "core/network/pedido.h"

#include <QMimeDatabase>

using namespace pedido;

QCoro::Task<Json> TenantApiService::actualizarNombre(QString nombreComercio)
{
    Json body = Json::object();
    body["nombre_comercio"] = json::str(nombreComercio);
    return pedir(client_, Verbo::Put, QStringLiteral("/tenant"), std::move(body));
}

QCoro::Task<Json> TenantApiService::actualizarImpresoraFiscal(QString nombreComercio,
                                                              std::optional<QString> marca,
                                                              std::optional<QString> puerto,
                                                              std::optional<qint64> baudRate)
{
    Json body = Json::object();
    body["nombre_comercio"] = json::str(nombreComercio);
    body["impresora_fiscal_marca"] = json::oNulo(marca);
    body["impresora_fiscal_puerto"] = json::oNulo(puerto);
    body["impresora_fiscal_baud_rate"] = json::oNulo(baudRate);
    return pedir(client_, Verbo::Put, QStringLiteral("/tenant"), std::move(body));
}

QCoro::Task<Json> TenantApiService::actualizarLogo(QByteArray bytes, QString fileName)
{
    // Only the name is looked at and the bytes are not compared with it: "logo.png" gives
    // image/png whatever they hold.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    ApiClient::Multipart form;
    // isDefault() is true for application/octet-stream, Qt's answer for an extension it does not
    // know; the type is then left empty.
    form.files.append({QStringLiteral("logo"), fileName, type.isDefault() ? QString() : type.name(), bytes});
    return subir(client_, QStringLiteral("/tenant/logo"), std::move(form));
}
