#pragma once

#include "core/platform/platform_registry.h"

class QObject;

// Asks the registry for each native service's registrar, in this fixed order: "audio",
// "connectivity", "device_info", "file_selector", "keychain", "printing", "sqlite", "url_launcher",
// and lets the service register its platform-message handlers ("sqlite" registers none: App calls
// the linked library directly). The services' own objects (sound players, the connectivity monitor)
// become children of `owner`; once it is gone their handlers answer "unavailable". The registry
// must outlive `owner`.
void registerGeneratedPlugins(platform::Registry &registry, QObject *owner);
