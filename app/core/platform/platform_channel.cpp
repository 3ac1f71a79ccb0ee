/*
 * Keeps the table from method names to handlers and runs calls through it. Hosts add handlers
 * through a registrar and the app through setHandler(); both write to the same table, so the last
 * registration of a name wins. invoke() looks the handler up, awaits it and turns an error result
 * into an exception, while events travel the other way as a queued signal.
 */
#include "core/platform/platform_channel.h"

#include "core/errors.h"
#include "core/logging.h"

class PlatformChannel::ServiceRegistrar : public platform::Registrar
{
public:
    ServiceRegistrar(PlatformChannel *channel, QString name) : channel_(channel), name_(std::move(name)) {}

    void addMethod(const QString &method, platform::Handler handler) override
    {
        channel_->setHandler(method, std::move(handler));
    }
    // Event and payload are copied into the queued call. With the channel as context object, Qt
    // drops the call if the channel is destroyed before delivery.
    void sendEvent(const QString &event, const QVariantMap &payload) override
    {
        // Delivered from the event loop so a handler may send while App is in the middle of a call.
        QMetaObject::invokeMethod(
            channel_, [c = channel_, event, payload]() { Q_EMIT c->eventReceived(event, payload); },
            Qt::QueuedConnection);
    }

private:
    PlatformChannel *channel_;
    QString name_;
};

PlatformChannel &PlatformChannel::instance()
{
    static PlatformChannel channel;
    return channel;
}

PlatformChannel::PlatformChannel(QObject *parent) : QObject(parent) {}

PlatformChannel::~PlatformChannel() = default;

// The channel owns the registrar, so the pointer is valid until clear() or the channel's
// destruction. Asking again for the same name returns the same object and leaves the order list
// unchanged.
platform::Registrar *PlatformChannel::registrarFor(const QString &serviceName)
{
    // operator[] inserts a null pointer for an unknown name, which marks a first request.
    auto &slot = registrars_[serviceName];
    if (!slot) {
        slot = std::make_shared<ServiceRegistrar>(this, serviceName);
        serviceOrder_.append(serviceName);
    }
    return slot.get();
}

void PlatformChannel::setHandler(const QString &method, platform::Handler handler)
{
    handlers_.insert(method, std::move(handler));
}

void PlatformChannel::removeHandler(const QString &method)
{
    handlers_.remove(method);
}

void PlatformChannel::clear()
{
    handlers_.clear();
    registrars_.clear();
    serviceOrder_.clear();
}

QCoro::Task<QVariant> PlatformChannel::invoke(QString method, QVariantMap args)
{
    // Copy the handler: it may be replaced while this call is suspended.
    const auto it = handlers_.constFind(method);
    if (it == handlers_.constEnd()) {
        qCWarning(lcPlatform) << "no handler for" << method;
        throw MissingPluginException(method);
    }
    // The copy also keeps a lambda's captures alive, which a coroutine lambda reads through its
    // closure after resuming.
    platform::Handler handler = it.value();
    platform::PlatformResult result;
    try {
        result = co_await handler(std::move(args));
    } catch (const std::exception &e) {
        // A handler should answer an error instead of throwing; treat a throw as one.
        result = platform::PlatformResult::error(QStringLiteral("handler_failed"),
                                                 QString::fromUtf8(e.what()));
    }
    if (result.isError()) {
        qCWarning(lcPlatform) << method << "failed:" << result.errorCode;
        // A handler throwing std::runtime_error("x") ends here as PlatformException with code
        // "handler_failed" and message "x".
        throw PlatformException(result.errorCode, result.errorMessage);
    }
    co_return result.value;
}
