/*
 * Passes each change to the request layer and waits for it, so a failed request surfaces as an
 * exception in the awaiting caller; of the replies, only the logo's is read.
 */
#include "services/tenant_repository.h"

#include "core/json/json_reader.h"

QCoro::Task<> TenantRepository::actualizarNombre(QString nombreComercio)
{
    // The coroutine's own copy keeps the request object alive while suspended, even if this
    // repository is destroyed meanwhile.
    const auto api = api_;
    co_await api->actualizarNombre(nombreComercio);
}

QCoro::Task<> TenantRepository::actualizarImpresoraFiscal(QString nombreComercio,
                                                          std::optional<QString> marca,
                                                          std::optional<QString> puerto,
                                                          std::optional<qint64> baudRate)
{
    const auto api = api_;
    co_await api->actualizarImpresoraFiscal(nombreComercio, marca, puerto, baudRate);
}

QCoro::Task<QString> TenantRepository::actualizarLogo(QByteArray bytes, QString fileName)
{
    const auto api = api_;
    const Json reply = co_await api->actualizarLogo(bytes, fileName);
    co_return json::text(json::object(reply), "logo_url");
}
