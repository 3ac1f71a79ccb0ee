#pragma once

#include "core/platform/platform_registry.h"

class QObject;
class QString;

// Asks the registry for each native service's registrar, in this fixed order: "audio",
// "connectivity", "device_info", "file_selector", "keychain", "printing", "sqlite", "url_launcher",
// and lets the service register its platform-message handlers ("sqlite" registers none: App calls
// the linked library directly). The services' own objects (sound players, the connectivity monitor)
// become children of `owner`; once it is gone their handlers answer "unavailable". The registry
// must outlive `owner`.
void registerGeneratedPlugins(platform::Registry &registry, QObject *owner);

// Starts reading the keychain entry `key` now, before the services are registered: the first
// "keychain.read" of that key takes its answer, unless a "keychain.write" or "keychain.delete" of
// it was asked in between. The keychain's work runs on a thread of its own, so this returns at once.
void anticiparLecturaDelLlavero(const QString &key);

// Keychain jobs asked and not answered yet. A job answers, and logs a failure, on the keychain's
// thread whenever the keychain replies: whoever must not hear from it any more (a test program
// about to close its log) waits for none to be left.
int trabajosDelLlaveroEnCurso();
