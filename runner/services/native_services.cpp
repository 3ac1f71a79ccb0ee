/*
 * Walks a fixed table of services, asks the registry for each one's registrar by name and passes
 * it, with the owner, to that service's registration function.
 */
#include "services/native_services.h"

#include "services/service_registrations.h"

namespace {

struct NativeService
{
    const char *name;
    void (*registerHandlers)(platform::Registrar &, QObject *); // none: the registrar is only requested
};

constexpr NativeService kNativeServices[] = {
        {"audio", nativeservices::registerAudio},
        {"connectivity", nativeservices::registerConnectivity},
        {"device_info", nativeservices::registerDeviceInfo},
        {"file_selector", nativeservices::registerFileSelector},
        {"keychain", nativeservices::registerKeychain},
        {"printing", nativeservices::registerPrinting},
        {"sqlite", nullptr}, // App calls the linked SQLite library directly
        {"url_launcher", nativeservices::registerUrlLauncher},
};

} // namespace

void registerGeneratedPlugins(platform::Registry &registry, QObject *owner)
{
    for (const NativeService &service : kNativeServices) {
        // The registrar is requested even for an entry without a function, such as "sqlite". A
        // null registrar skips that service only, and the loop goes on.
        platform::Registrar *registrar = registry.registrarFor(QString::fromLatin1(service.name));
        if (registrar && service.registerHandlers)
            service.registerHandlers(*registrar, owner);
    }
}
