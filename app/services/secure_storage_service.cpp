/*
 * Reads and writes named keychain entries by sending messages over a platform channel. The public
 * methods pass the channel pointer and a key to static helpers, so a pending call does not depend
 * on the service object. The device id is the one entry made here: looked up first, otherwise
 * derived or drawn at random, then stored.
 */
#include "services/secure_storage_service.h"

#include "core/logging.h"
#include "core/platform/platform_channel.h"

#include <QUuid>
#include <QVariantMap>

namespace {

// RFC 4122's URL namespace.
const QUuid kUrlNamespace(QStringLiteral("6ba7b811-9dad-11d1-80b4-00c04fd430c8"));

std::optional<QString> textOrNone(const QVariant &value)
{
    // An invalid or null variant means an absent key; an empty string is a stored value and comes
    // back as such.
    if (!value.isValid() || value.typeId() == QMetaType::Nullptr)
        return std::nullopt;
    return value.toString();
}

} // namespace

SecureStorageService::SecureStorageService() : SecureStorageService(PlatformChannel::instance()) { }

// Keeps a plain pointer without owning it, so the channel must outlive the service and its pending
// calls.
SecureStorageService::SecureStorageService(PlatformChannel &channel) : channel_(&channel) { }

QCoro::Task<std::optional<QString>> SecureStorageService::read(PlatformChannel *channel, QString key)
{
    QVariantMap args;
    args.insert(QStringLiteral("key"), key);
    const QVariant value = co_await channel->invoke(QStringLiteral("keychain.read"), std::move(args));
    co_return textOrNone(value);
}

QCoro::Task<> SecureStorageService::write(PlatformChannel *channel, QString key, QString value)
{
    QVariantMap args;
    args.insert(QStringLiteral("key"), key);
    args.insert(QStringLiteral("value"), value);
    co_await channel->invoke(QStringLiteral("keychain.write"), std::move(args));
}

QCoro::Task<> SecureStorageService::remove(PlatformChannel *channel, QString key)
{
    QVariantMap args;
    args.insert(QStringLiteral("key"), key);
    co_await channel->invoke(QStringLiteral("keychain.delete"), std::move(args));
}

// Not a coroutine itself: it returns the task of the static helper, so even a temporary service
// may be destroyed before the task ends.
QCoro::Task<std::optional<QString>> SecureStorageService::getToken() const
{
    return read(channel_, kTokenKey);
}

QCoro::Task<> SecureStorageService::saveToken(QString token) const
{
    return write(channel_, kTokenKey, std::move(token));
}

QCoro::Task<> SecureStorageService::deleteToken() const
{
    return remove(channel_, kTokenKey);
}

// The same identifier gives the same id, so a computer that lost its stored entry gets its old id
// back. Changing the namespace would break that.
QString SecureStorageService::deviceIdFor(const QString &systemIdentifier)
{
    return QUuid::createUuidV5(kUrlNamespace, systemIdentifier).toString(QUuid::WithoutBraces);
}

QCoro::Task<std::optional<QString>> SecureStorageService::systemIdentifier(PlatformChannel *channel)
{
    try {
        const QVariant value = co_await channel->invoke(QStringLiteral("device_info.machineId"));
        const auto id = textOrNone(value);
        // An empty identifier counts as none; hashing it would give the same id to every computer
        // that reports an empty one.
        if (id && !id->isEmpty())
            co_return id;
    } catch (const std::exception &e) {
        qCInfo(lcPlatform) << "no system identifier:" << e.what();
    }
    co_return std::nullopt;
}

QCoro::Task<QString> SecureStorageService::getOrCreateDeviceId() const
{
    PlatformChannel *channel = channel_; // `this` may go while this call waits
    // A failed read throws here instead of counting as absent, so a keychain failure does not
    // replace an id already stored.
    if (auto stored = co_await read(channel, kDeviceIdKey))
        co_return *stored;
    const auto system = co_await systemIdentifier(channel);
    const QString id = system ? deviceIdFor(*system) : QUuid::createUuid().toString(QUuid::WithoutBraces);
    // Stored before it is returned: if the write fails the caller gets the failure, not an id that
    // was never kept.
    co_await write(channel, kDeviceIdKey, id);
    co_return id;
}

QCoro::Task<std::optional<QString>> SecureStorageService::getDeviceNombre() const
{
    return read(channel_, kDeviceNombreKey);
}

QCoro::Task<> SecureStorageService::saveDeviceNombre(QString nombre) const
{
    return write(channel_, kDeviceNombreKey, std::move(nombre));
}

QCoro::Task<> SecureStorageService::savePairingSession(QString sessionId, QString pairingToken) const
{
    PlatformChannel *channel = channel_;
    co_await write(channel, kPairingIdKey, std::move(sessionId));
    co_await write(channel, kPairingTokenKey, std::move(pairingToken));
}

QCoro::Task<std::optional<QString>> SecureStorageService::getPairingSessionId() const
{
    return read(channel_, kPairingIdKey);
}

QCoro::Task<std::optional<QString>> SecureStorageService::getPairingSessionToken() const
{
    return read(channel_, kPairingTokenKey);
}

QCoro::Task<> SecureStorageService::deletePairingSession() const
{
    PlatformChannel *channel = channel_;
    // If the second removal fails, only the token remains, and iniciarEmparejamiento takes half a
    // pairing for none.
    co_await remove(channel, kPairingIdKey);
    co_await remove(channel, kPairingTokenKey);
}
