/*
 * Fills the app's service faces for one channel, running each registration through a wrapper that
 * turns an exception into a log line. Until its registration has succeeded once, the matching
 * accessor in appservices throws MissingPluginException.
 */
#include "core/platform/app_plugins.h"

#include "core/logging.h"
#include "core/platform/app_services.h"
#include "core/platform/platform_channel.h"

#include <exception>
#include <functional>

namespace {

void guarded(const char *name, const std::function<void()> &registration)
{
    try {
        registration();
    } catch (const std::exception &e) {
        qCWarning(lcPlatform) << "No se pudo registrar" << name << ":" << e.what();
    } catch (...) {
        qCWarning(lcPlatform) << "No se pudo registrar" << name;
    }
}

} // namespace

void registerAppPlugins(PlatformChannel &channel)
{
    // Each lambda runs before guarded() returns, so capturing channel by reference is enough here.
    guarded("file_selector", [&] { appservices::registerFileSelector(channel); });
    guarded("google_sign_in", [&] { appservices::registerGoogleSignIn(channel); });
    guarded("path_provider", [&] { appservices::registerPathProvider(channel); });
    guarded("url_launcher", [&] { appservices::registerUrlLauncher(channel); });
    guarded("printing", [&] { appservices::registerPrinting(channel); });
}
