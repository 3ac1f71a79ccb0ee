#pragma once
// The contract between App and the host that provides the native services.
//
// App reaches the platform only through named methods. Arguments and replies are plain values
// (QVariantMap / QVariant of strings, numbers, booleans, byte arrays, lists and maps), copied for
// every call. A handler never throws across the boundary: it answers a PlatformResult, and App turns
// an error result into a PlatformException.
//
// Services and their methods (the host registers them in this order):
//
//  1. "audio"         audio.play          {asset: QString (resource path, e.g. ":/assets/beep.wav")} -> null
//  2. "connectivity"  connectivity.check  {} -> QStringList of current link kinds ("wifi", "ethernet",
//                                                "mobile", "other", "none")
//                     event "connectivity.changed" {kinds: QStringList}
//  3. "device_info"   device_info.machineId {} -> QString system identifier, or null when none
//  4. "file_selector" file_selector.open  {multiple: bool, filters: QStringList of extensions without dot,
//                                          title: QString} -> QVariantList of {name: QString, path: QString,
//                                          bytes: QByteArray}; empty when cancelled
//                     file_selector.save  {suggestedName: QString, filters: QStringList, title: QString,
//                                          bytes: QByteArray (optional)} -> QString chosen path or null when
//                                          cancelled; when bytes are given they are written to that path
//  5. "keychain"      keychain.read       {key} -> QString value or null when missing
//                     keychain.write      {key, value} -> null
//                     keychain.delete     {key} -> null (deleting a missing key is not an error)
//                     All entries live under one service name.
//  6. "printing"      printing.preview    {bytes: QByteArray (PDF), name: QString job name} -> bool printed
//                     printing.print      {bytes, name} -> bool printed
//                     printing.share      {bytes, filename} -> bool shared (a save dialog where the
//                                          platform has no share sheet)
//  7. "sqlite"        nothing: App links SQLite directly; the registrar is only requested.
//  8. "url_launcher"  url_launcher.open   {url: QString} -> bool opened (https, "tel:", WhatsApp links)
//
// App registers four services of its own (file dialogs, Google sign-in, application directories and
// URL opening) before its entry runs; see app_plugins.h.

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>

namespace platform {

struct PlatformResult
{
    QVariant value;
    QString errorCode;    // empty on success
    QString errorMessage;

    static PlatformResult ok(QVariant v = {}) { return {std::move(v), {}, {}}; }
    static PlatformResult error(QString code, QString message)
    {
        return {{}, std::move(code), std::move(message)};
    }
    bool isError() const { return !errorCode.isEmpty(); }
};

using Handler = std::function<QCoro::Task<PlatformResult>(QVariantMap args)>;

// What a service uses to make its handlers known and to send events to App.
class Registrar
{
public:
    virtual ~Registrar() = default;
    virtual void addMethod(const QString &method, Handler handler) = 0;
    virtual void sendEvent(const QString &event, const QVariantMap &payload) = 0;
};

// Hands out one registrar per service name.
class Registry
{
public:
    virtual ~Registry() = default;
    virtual Registrar *registrarFor(const QString &serviceName) = 0;
};

} // namespace platform
