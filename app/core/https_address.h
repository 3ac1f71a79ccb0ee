#pragma once
// Addresses that come from the service and are handed to the browser (a download, an authorisation
// page) are opened only when they are https with a host: a reply cannot make the system open a
// local file, a custom scheme or a plain-HTTP page.

#include <QString>
#include <QUrl>

inline bool isHttpsAddress(const QString &address)
{
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
            && !url.host().isEmpty();
}
