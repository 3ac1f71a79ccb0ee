/*
 * Asks for the published version and opens a download address, turning any standard exception into
 * an empty or false result plus a debug log line, so callers have no such failure to catch.
 */
#include "services/actualizacion_service.h"

#include "core/https_address.h"
#include "core/json/json_reader.h"
#include "core/logging.h"
#include "core/platform/app_services.h"

#include <exception>

ActualizacionService::ActualizacionService() : client_(std::make_shared<ApiClient>()) { }

ActualizacionService::ActualizacionService(const QString &baseUrl, ApiTimeouts timeouts)
    : client_(std::make_shared<ApiClient>(baseUrl, timeouts))
{ }

QCoro::Task<std::optional<InfoVersion>> ActualizacionService::consultar()
{
    const auto client = client_; // the request keeps its client
    QString error;
    try {
        const ApiClient::Query query {{QStringLiteral("producto"), QStringLiteral("quelvara")},
                                      {QStringLiteral("plataforma"), QStringLiteral("mac")}};
        const Json body = co_await client->get(QStringLiteral("/app-version"), query);
        if (auto info = InfoVersion::desdeJson(body))
            co_return info;
        // A reply that arrived but could not be read joins the thrown failures in the single log
        // line below.
        error = QStringLiteral("respuesta no válida");
    } catch (const std::exception &e) {
        error = QString::fromUtf8(e.what());
    }
    qCDebug(lcNetwork).noquote() << QString(QStringLiteral("No se pudo consultar la versión: ") + error);
    co_return std::nullopt;
}

QCoro::Task<bool> ActualizacionService::abrirDescarga(QString url)
{
    if (!isHttpsAddress(url))
        co_return false;
    try {
        // Awaiting inside the try also catches a failure raised while the launcher is working.
        co_return co_await appservices::urlLauncher().open(url);
    } catch (const std::exception &e) {
        qCDebug(lcPlatform) << "No se pudo abrir la descarga:" << e.what();
        co_return false;
    }
}
