#pragma once
// App's side of the platform messages: a registry the host fills with handlers, and awaitable
// calls by method name. See platform_registry.h for the methods and their values.

#include "core/errors.h"
#include "core/platform/platform_registry.h"

#include <QHash>
#include <QObject>

#include <memory>

class PlatformChannel : public QObject, public platform::Registry
{
    Q_OBJECT
public:
    // The channel of the run: the host registers into it, App calls through it.
    static PlatformChannel &instance();

    explicit PlatformChannel(QObject *parent = nullptr);
    ~PlatformChannel() override;

    platform::Registrar *registrarFor(const QString &serviceName) override;

    // The service names in the order they asked for a registrar.
    QStringList registeredServices() const { return serviceOrder_; }
    bool hasMethod(const QString &method) const { return handlers_.contains(method); }

    // Calls a method. Throws MissingPluginException when no handler is registered and
    // PlatformException when the handler answers an error.
    QCoro::Task<QVariant> invoke(QString method, QVariantMap args = {});

    // Adds or replaces one handler (tests and App's own registrations).
    void setHandler(const QString &method, platform::Handler handler);
    void removeHandler(const QString &method);
    // Forgets every handler and registrar (tests).
    void clear();

Q_SIGNALS:
    void eventReceived(const QString &event, const QVariantMap &payload);

private:
    class ServiceRegistrar;
    QHash<QString, platform::Handler> handlers_;
    QHash<QString, std::shared_ptr<ServiceRegistrar>> registrars_;
    QStringList serviceOrder_;
};
