#pragma once
// Asks the service which builds of the application exist, and hands the download address to the
// browser. Its requests go through a client of its own that never carries the session's token.

#include "core/network/api_client.h"
#include "models/info_version.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class ActualizacionService
{
public:
    // A client on the configured service address (settings::restBase()) with the usual time-outs.
    ActualizacionService();
    // A client on another base URL (tests).
    explicit ActualizacionService(const QString &baseUrl, ApiTimeouts timeouts = ApiTimeouts());

    // GET "/app-version" for this product and platform. None on any failure (no reply, an error
    // status, a body that is not a valid answer); the failure goes to the debug log.
    QCoro::Task<std::optional<InfoVersion>> consultar();

    // Hands `url` to the browser. True when it was handed over; false when it is not an https
    // address with a host, when no application took it, or when opening failed in any way.
    QCoro::Task<bool> abrirDescarga(QString url);

private:
    std::shared_ptr<ApiClient> client_;
};
