#pragma once
// The few values that must survive a restart and must not lie in plain files, kept in the system
// keychain through the platform messages "keychain.read", "keychain.write" and "keychain.delete"
// (one fixed service name for every entry):
//
//   "auth_token"                the signed-in user's bearer token (removed by sign-out, or a 401)
//   "device_id"                 this computer's device identifier (written once, never removed)
//   "device_nombre"             the name given to this point of sale
//   "sesion_pos_id"             the current phone-pairing session
//   "sesion_pos_pairing_token"  its pairing token
//
// The service keeps no state of its own: any number of instances see the same entries. A read gives
// the stored text, or none when the key is absent. A keychain failure is thrown to the caller
// (PlatformException, or MissingPluginException without a keychain handler).

#include <QCoro/QCoroTask>

#include <QString>

#include <optional>

class PlatformChannel;

class SecureStorageService
{
public:
    static inline const QString kTokenKey = QStringLiteral("auth_token");
    static inline const QString kDeviceIdKey = QStringLiteral("device_id");
    static inline const QString kDeviceNombreKey = QStringLiteral("device_nombre");
    static inline const QString kPairingIdKey = QStringLiteral("sesion_pos_id");
    static inline const QString kPairingTokenKey = QStringLiteral("sesion_pos_pairing_token");

    // Over the run's channel (PlatformChannel::instance()) unless another is given.
    SecureStorageService();
    explicit SecureStorageService(PlatformChannel &channel);

    QCoro::Task<std::optional<QString>> getToken() const;
    QCoro::Task<> saveToken(QString token) const;
    QCoro::Task<> deleteToken() const;

    // The stored "device_id" (any stored text, also an empty one, is returned unchanged). On the
    // first call: the UUID version 5 (URL namespace) of the system identifier "device_info.machineId"
    // taken as it comes, or a random version-4 UUID when there is none or asking fails; stored, then
    // returned. Lower case, 8-4-4-4-12, no braces.
    QCoro::Task<QString> getOrCreateDeviceId() const;
    // The device id that a system identifier gives (exposed for tests).
    static QString deviceIdFor(const QString &systemIdentifier);

    QCoro::Task<std::optional<QString>> getDeviceNombre() const;
    QCoro::Task<> saveDeviceNombre(QString nombre) const;

    // Writes "sesion_pos_id", then "sesion_pos_pairing_token".
    QCoro::Task<> savePairingSession(QString sessionId, QString pairingToken) const;
    QCoro::Task<std::optional<QString>> getPairingSessionId() const;
    QCoro::Task<std::optional<QString>> getPairingSessionToken() const;
    // Removes both (nothing stored is not an error).
    QCoro::Task<> deletePairingSession() const;

private:
    static QCoro::Task<std::optional<QString>> read(PlatformChannel *channel, QString key);
    static QCoro::Task<> write(PlatformChannel *channel, QString key, QString value);
    static QCoro::Task<> remove(PlatformChannel *channel, QString key);
    static QCoro::Task<std::optional<QString>> systemIdentifier(PlatformChannel *channel);

    PlatformChannel *channel_;
};
