/*
 * Derives the socket's scheme, host and port from the REST base, which the getters ask of settings
 * anew each time.
 */
#include "core/network/realtime_config.h"

#include "core/settings.h"

#include <QUrl>

RealtimeConfig::Values RealtimeConfig::forBaseUrl(const QString &baseUrl)
{
    const bool secure = baseUrl.startsWith(QLatin1String("https"), Qt::CaseInsensitive);
    // A port written in the base URL is ignored: http with port 9000 still gives 8080.
    return {secure ? QStringLiteral("wss") : QStringLiteral("ws"), QUrl(baseUrl).host(), secure ? 443 : 8080};
}

QString RealtimeConfig::scheme()
{
    return forBaseUrl(settings::restBase()).scheme;
}

QString RealtimeConfig::host()
{
    return forBaseUrl(settings::restBase()).host;
}

int RealtimeConfig::port()
{
    return forBaseUrl(settings::restBase()).port;
}
