#pragma once
// The contract between App and the host that provides the native services.
//
// App reaches the platform only through named methods. Arguments and replies are plain values
// (QVariantMap / QVariant of strings, numbers, booleans, byte arrays, lists and maps), copied for
// every call. A handler never throws across the boundary: it answers a PlatformResult, and App turns
// an error result into a PlatformException.
//
// Services and their methods (the host registers them in this order). "->" gives the value of a
// successful answer; every method may also answer an error with one of the codes below.
//
//  1. "audio"         audio.play          {asset: QString resource path (":/assets/beep.wav", "qrc:/..."),
//                                          file path or file: URL} -> null. Starts playing and answers at
//                                          once. Error "not_found" when the asset does not exist.
//  2. "connectivity"  connectivity.check  {} -> QStringList of the current link kinds: "wifi", "ethernet",
//                                          "mobile", "vpn", "bluetooth", "other", or just "none" when there
//                                          is no link. A host that cannot tell answers ["other"].
//                     event "connectivity.changed" {kinds: QStringList}, sent when the list changes.
//  3. "device_info"   device_info.machineId {} -> QString system identifier, or null when there is none
//  4. "file_selector" file_selector.open  {multiple: bool, filters: QStringList of extensions without dot
//                                          (empty: any file), title: QString} -> QVariantList of
//                                          {name: QString, path: QString, bytes: QByteArray}; an empty list
//                                          when cancelled. Error "read_failed" when a chosen file cannot
//                                          be read.
//                     file_selector.save  {suggestedName: QString, filters: QStringList, title: QString,
//                                          bytes: QByteArray (optional)} -> QString chosen path, or null when
//                                          cancelled. When bytes are given they are written to that path
//                                          (replacing the file); error "write_failed" when that fails.
//  5. "keychain"      keychain.read       {key: QString} -> QString value, or null when missing
//                     keychain.write      {key: QString, value: QString} -> null
//                     keychain.delete     {key: QString} -> null (deleting a missing key is not an error)
//                     All entries live under one service name. Errors "keychain_unavailable" (no keychain
//                     answers), "keychain_access_denied", "keychain_error"; never a plain-file fallback.
//  6. "printing"      printing.preview    {bytes: QByteArray (PDF), name: QString job name} -> bool printed
//                     printing.print      {bytes, name} -> bool printed (false when the dialog was cancelled)
//                     printing.share      {bytes, filename: QString} -> bool shared (the desktop has no
//                                          share sheet: a save dialog writes the PDF; false when cancelled)
//                     Errors "invalid_pdf" (preview, print: the bytes are not a readable PDF) and
//                     "write_failed" (share).
//  7. "sqlite"        nothing: App links SQLite directly; the registrar is only requested.
//  8. "url_launcher"  url_launcher.open   {url: QString} -> bool opened (false when no application took
//                                          it). Only the addresses isOpenableUrl() accepts: https, http,
//                                          "mailto:", "tel:" and "whatsapp:"; others answer the error
//                                          "url_not_allowed".
//
// Codes shared by every method: "invalid_argument" (an argument is missing or of the wrong type),
// "unavailable" (the service is shutting down) and "handler_failed" (the handler broke unexpectedly).
//
// App registers four services of its own (file dialogs, Google sign-in, application directories and
// URL opening) before its entry runs; see app_plugins.h.

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <functional>

namespace platform {

struct PlatformResult
{
    QVariant value;
    QString errorCode; // empty on success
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

// Error codes of the answers (see the list above).
namespace codes {
inline constexpr char kInvalidArgument[] = "invalid_argument";
inline constexpr char kUnavailable[] = "unavailable";
inline constexpr char kHandlerFailed[] = "handler_failed";
inline constexpr char kNotFound[] = "not_found";
inline constexpr char kReadFailed[] = "read_failed";
inline constexpr char kWriteFailed[] = "write_failed";
inline constexpr char kKeychainUnavailable[] = "keychain_unavailable";
inline constexpr char kKeychainAccessDenied[] = "keychain_access_denied";
inline constexpr char kKeychainError[] = "keychain_error";
inline constexpr char kInvalidPdf[] = "invalid_pdf";
inline constexpr char kUrlNotAllowed[] = "url_not_allowed";
} // namespace codes

// The addresses url_launcher.open hands to the system: web pages, mail, phone calls and WhatsApp.
// Anything else (file:, javascript:, custom schemes) could make the system run or open local content.
inline bool isOpenableUrl(const QUrl &url)
{
    if (!url.isValid())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("http"))
        return !url.host().isEmpty();
    return scheme == QLatin1String("mailto") || scheme == QLatin1String("tel")
            || scheme == QLatin1String("whatsapp");
}

} // namespace platform
