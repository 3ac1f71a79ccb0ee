/*
 * Starts a Google sign-in by arming the loopback listener and then asking the system to open the
 * sign-in page. A launcher that throws and one that answers false end in the same exception, which
 * carries the address.
 */
#include "services/google_auth_service.h"

#include "services/deep_link_service.h"
#include "core/platform/app_services.h"
#include "core/logging.h"
#include "core/settings.h"

#include <QUrl>
#include <QUrlQuery>

QString GoogleAuthService::signInAddress()
{
    QUrl url(settings::restBase() + QStringLiteral("/auth/google/redirect"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("producto"), QStringLiteral("quelvara"));
    url.setQuery(query);
    return url.toString(QUrl::FullyEncoded);
}

QCoro::Task<> GoogleAuthService::signInDesktop()
{
    // Armed before the browser opens, so that a result that comes back quickly finds the listener
    // already expecting it.
    DeepLinkService::expectResult();
    bool opened = false;
    try {
        opened = co_await appservices::urlLauncher().open(signInAddress());
    } catch (const std::exception &e) {
        qCWarning(lcAuth) << "No se pudo abrir el navegador:" << e.what();
    }
    // The listener keeps waiting: the user may open the address offered to copy.
    if (!opened)
        throw appservices::DireccionNoAbierta(signInAddress());
}
