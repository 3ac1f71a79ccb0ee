#pragma once
// Changes to the signed-in user's business. Every failure reaches the caller.

#include "services/tenant_api_service.h"

#include <memory>

class TenantRepository
{
public:
    explicit TenantRepository(std::shared_ptr<TenantApiService> api) : api_(std::move(api)) { }

    // The reply is not read.
    QCoro::Task<> actualizarNombre(QString nombreComercio);
    QCoro::Task<> actualizarImpresoraFiscal(QString nombreComercio, std::optional<QString> marca,
                                            std::optional<QString> puerto, std::optional<qint64> baudRate);
    // The new logo's address: the reply's "logo_url" (a FormatError without a text there).
    QCoro::Task<QString> actualizarLogo(QByteArray bytes, QString fileName);

private:
    std::shared_ptr<TenantApiService> api_;
};
