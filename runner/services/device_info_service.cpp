/*
 * Answers one platform method with the machine's unique id, read in the background and handed back
 * as text.
 */
#include "services/service_kit.h"
#include "services/service_registrations.h"

#include <QSysInfo>

namespace nativeservices {

void registerDeviceInfo(platform::Registrar &registrar, QObject *)
{
    addMethod(registrar, QStringLiteral("device_info.machineId"),
              [](QVariantMap) -> QCoro::Task<PlatformResult> {
                  // Read from a system file: off the UI thread.
                  auto read = [] {
                      return QSysInfo::machineUniqueId();
                  };
                  const QByteArray id = co_await runInBackground(read);
                  // Qt gives an empty id when it can't determine one; that becomes a null variant,
                  // not an empty string.
                  co_return PlatformResult::ok(id.isEmpty() ? QVariant() : QVariant(QString::fromLatin1(id)));
              });
}

} // namespace nativeservices
