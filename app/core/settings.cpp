/*
 * Resolves the program's outside addresses and the realtime key at the moment of each call:
 * nothing is cached, so a changed environment variable or stored value counts from the next call.
 * Candidates are trimmed, and an empty one counts as not set. An address that fails its check
 * gives way to the next candidate, ending at a constant, while the key is taken without a check.
 * The default-constructed QSettings finds its store by QCoreApplication's organization and
 * application names, so these must be set before the first call.
 */
#include "core/settings.h"

#include "core/logging.h"

#include <QHostAddress>
#include <QSettings>
#include <QUrl>

namespace settings {

namespace {

const QString kDefaultServiceAddress = QStringLiteral("https://app.quelvara.com.ar");
const QString kDefaultWhatsappAddress = QStringLiteral("https://wa.me");
const QString kDefaultRealtimeKey = QStringLiteral("q3lv4r4k7x9m2p5t8w1z6nb");

QString withoutTrailingSlash(QString text)
{
    while (text.endsWith(QLatin1Char('/')))
        text.chop(1);
    return text;
}

bool isLoopbackHost(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool isAcceptableServiceAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment()
        || !url.userInfo().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("https")
            || (scheme == QLatin1String("http") && isLoopbackHost(url.host()));
}

QString serviceAddress()
{
    const QString envValue = withoutTrailingSlash(qEnvironmentVariable("QUELVARA_SERVICE_URL").trimmed());
    const QString storedValue = withoutTrailingSlash(
            QSettings().value(QStringLiteral("servicio/direccion")).toString().trimmed());
    for (const QString &candidate : {envValue, storedValue}) {
        if (candidate.isEmpty())
            continue;
        if (isAcceptableServiceAddress(candidate))
            return candidate;
        // The user info is dropped so that a password typed into the address stays out of the log.
        qCWarning(lcNetwork) << "Dirección del servicio no admitida (se espera https):"
                             << QUrl(candidate).toString(QUrl::RemoveUserInfo);
    }
    return kDefaultServiceAddress;
}

QString restBase()
{
    return serviceAddress() + QStringLiteral("/gestion/api");
}

QString realtimeKey()
{
    QString value = qEnvironmentVariable("QUELVARA_REALTIME_KEY").trimmed();
    if (value.isEmpty())
        value = QSettings().value(QStringLiteral("servicio/clave_tiempo_real")).toString().trimmed();
    return value.isEmpty() ? kDefaultRealtimeKey : value;
}

QString whatsappAddress()
{
    const QString envValue = withoutTrailingSlash(qEnvironmentVariable("QUELVARA_WHATSAPP_URL").trimmed());
    const QString storedValue = withoutTrailingSlash(
            QSettings().value(QStringLiteral("whatsapp/direccion")).toString().trimmed());
    for (const QString &candidate : {envValue, storedValue}) {
        if (candidate.isEmpty())
            continue;
        const QUrl url(candidate, QUrl::StrictMode);
        if (url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty()
            && url.path().isEmpty() && !url.hasQuery() && !url.hasFragment() && url.userInfo().isEmpty())
            return candidate;
        qCWarning(lcNetwork) << "Dirección de WhatsApp no admitida (se espera un origen https):" << candidate;
    }
    return kDefaultWhatsappAddress;
}

} // namespace settings
