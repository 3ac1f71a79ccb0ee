#include "services/native_services.h"

void registerGeneratedPlugins(platform::Registry &registry)
{
    for (const char *name : kNativeServiceOrder)
        registry.registrarFor(QString::fromLatin1(name));
}
