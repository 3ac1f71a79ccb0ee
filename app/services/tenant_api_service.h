#pragma once
// The business's own settings at the service, through the shared client with the session's token.
// The paths carry no business id: the token names the business.

#include "core/json/json_fwd.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ApiClient;

class TenantApiService
{
public:
    explicit TenantApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

    // PUT "/tenant" {"nombre_comercio"}.
    QCoro::Task<Json> actualizarNombre(QString nombreComercio);
    // PUT "/tenant" {"nombre_comercio", "impresora_fiscal_marca", "impresora_fiscal_puerto",
    // "impresora_fiscal_baud_rate"}; none is sent as null.
    QCoro::Task<Json> actualizarImpresoraFiscal(QString nombreComercio, std::optional<QString> marca,
                                                std::optional<QString> puerto,
                                                std::optional<qint64> baudRate);
    // POST "/tenant/logo": multipart with one file part "logo", its media type from the name's extension.
    QCoro::Task<Json> actualizarLogo(QByteArray bytes, QString fileName);

private:
    std::shared_ptr<ApiClient> client_;
};
