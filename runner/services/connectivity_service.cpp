#include "services/service_kit.h"
#include "services/service_registrations.h"

#include <QNetworkInformation>
#include <QPointer>
#include <QTimer>

#include <chrono>

namespace nativeservices {

namespace {

// Loads a connectivity backend once: the platform's default, else any that loads (on Linux the
// default needs NetworkManager; the "glib" one loads more widely). None may load at all.
QNetworkInformation *networkInformation()
{
    static const bool loaded = [] {
        if (QNetworkInformation::loadDefaultBackend())
            return true;
        const QStringList backends = QNetworkInformation::availableBackends();
        for (const QString &name : backends) {
            if (QNetworkInformation::loadBackendByName(name))
                return true;
        }
        qCInfo(lcNative) << "no connectivity backend loaded; assuming a link";
        return false;
    }();
    return loaded ? QNetworkInformation::instance() : nullptr;
}

QStringList currentKinds()
{
    QNetworkInformation *info = networkInformation();
    if (!info)
        return {QStringLiteral("other")};
    if (info->reachability() == QNetworkInformation::Reachability::Disconnected)
        return {QStringLiteral("none")};
    // Unknown, local, site or online: there is a link; its medium when the backend tells it.
    switch (info->transportMedium()) {
    case QNetworkInformation::TransportMedium::Ethernet:
        return {QStringLiteral("ethernet")};
    case QNetworkInformation::TransportMedium::WiFi:
        return {QStringLiteral("wifi")};
    case QNetworkInformation::TransportMedium::Cellular:
        return {QStringLiteral("mobile")};
    case QNetworkInformation::TransportMedium::Bluetooth:
        return {QStringLiteral("bluetooth")};
    case QNetworkInformation::TransportMedium::Unknown:
        break;
    }
    return {QStringLiteral("other")};
}

// Sends "connectivity.changed" whenever the list of link kinds changes.
class ConnectivityMonitor : public QObject
{
public:
    ConnectivityMonitor(platform::Registrar &registrar, QObject *parent)
        : QObject(parent), registrar_(registrar), last_(currentKinds())
    {
        if (QNetworkInformation *info = networkInformation()) {
            connect(info, &QNetworkInformation::reachabilityChanged, this, &ConnectivityMonitor::update);
            connect(info, &QNetworkInformation::transportMediumChanged, this, &ConnectivityMonitor::update);
        }
    }

private:
    void update()
    {
        const QStringList kinds = currentKinds();
        if (kinds == last_)
            return;
        last_ = kinds;
        QVariantMap payload;
        payload.insert(QStringLiteral("kinds"), kinds);
        registrar_.sendEvent(QStringLiteral("connectivity.changed"), payload);
    }

    platform::Registrar &registrar_;
    QStringList last_;
};

// Loading a backend takes a while (on Linux it brings in GLib's network monitor), and the window
// shows before anyone needs it: the monitor is made at the first check, whose reading it then
// follows, or once start-up is over (kSinConsulta), whichever comes first.
class MonitorDiferido : public QObject
{
public:
    static constexpr std::chrono::seconds kSinConsulta {3};

    MonitorDiferido(platform::Registrar &registrar, QObject *parent) : QObject(parent), registrar_(registrar)
    {
        QTimer::singleShot(kSinConsulta, this, [this]() { asegurar(); });
    }

    void asegurar()
    {
        if (!monitor_)
            monitor_ = new ConnectivityMonitor(registrar_, this);
    }

private:
    platform::Registrar &registrar_;
    ConnectivityMonitor *monitor_ = nullptr;
};

} // namespace

void registerConnectivity(platform::Registrar &registrar, QObject *owner)
{
    QPointer<MonitorDiferido> monitor = new MonitorDiferido(registrar, owner);
    addMethod(registrar, QStringLiteral("connectivity.check"),
              [monitor](QVariantMap) -> QCoro::Task<PlatformResult> {
                  if (monitor)
                      monitor->asegurar();
                  co_return PlatformResult::ok(currentKinds());
              });
}

} // namespace nativeservices
