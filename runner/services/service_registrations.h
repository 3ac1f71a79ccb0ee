#pragma once
// One registration function per native service. Each adds its methods to the registrar; state that
// must live on (players, monitors) is parented to `owner`, and the registrar must outlive `owner`.

#include "core/platform/platform_registry.h"

class QObject;

namespace nativeservices {

void registerAudio(platform::Registrar &registrar, QObject *owner);
void registerConnectivity(platform::Registrar &registrar, QObject *owner);
void registerDeviceInfo(platform::Registrar &registrar, QObject *owner);
void registerFileSelector(platform::Registrar &registrar, QObject *owner);
void registerKeychain(platform::Registrar &registrar, QObject *owner);
void registerPrinting(platform::Registrar &registrar, QObject *owner);
void registerUrlLauncher(platform::Registrar &registrar, QObject *owner);

} // namespace nativeservices
