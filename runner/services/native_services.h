#pragma once

#include "core/platform/platform_registry.h"

// The registration names of the native services, in the order the host registers them.
inline const char *const kNativeServiceOrder[] = {
    "audio", "connectivity", "device_info", "file_selector",
    "keychain", "printing", "sqlite", "url_launcher",
};

// Registers every native service's handlers with the registry, in the order above.
void registerGeneratedPlugins(platform::Registry &registry);
