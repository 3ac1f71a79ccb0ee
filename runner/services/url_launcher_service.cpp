/*
 * Adds the one method that opens an address with the desktop: its handler wants a non-empty text,
 * refuses what the platform's address check turns down, and answers with what the desktop
 * reported.
 */
#include "services/service_kit.h"
#include "services/service_registrations.h"

#include <QDesktopServices>
#include <QUrl>

namespace nativeservices {

namespace {

QCoro::Task<PlatformResult> openUrl(QVariantMap args)
{
    const auto text = requiredText(args, QStringLiteral("url"));
    if (!text)
        co_return invalidArgument(QStringLiteral("Falta la dirección"));
    const QUrl url(*text);
    if (!platform::isOpenableUrl(url)) {
        // Just the scheme goes to the log, never the address.
        qCWarning(lcNative) << "refused to open an address with scheme" << url.scheme();
        co_return failure(platform::codes::kUrlNotAllowed, QStringLiteral("No se puede abrir esa dirección"));
    }
    co_return PlatformResult::ok(QDesktopServices::openUrl(url));
}

} // namespace

void registerUrlLauncher(platform::Registrar &registrar, QObject *)
{
    addMethod(registrar, QStringLiteral("url_launcher.open"), openUrl);
}

} // namespace nativeservices
