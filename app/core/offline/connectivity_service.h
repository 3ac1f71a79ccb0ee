#pragma once
// Whether the machine has any network link, as the platform's connectivity monitor reports it
// ("connectivity.check" and the "connectivity.changed" event). It never tries to reach the service:
// whether a request gets a reply is decided by the request.

#include "core/platform/platform_channel.h"

#include <QObject>
#include <QStringList>

#include <QCoro/QCoroTask>

class ConnectivityService : public QObject
{
    Q_OBJECT
public:
    explicit ConnectivityService(PlatformChannel &channel, QObject *parent = nullptr);

    // True when any current link kind is not "none"; an empty list is no link. Platform failures
    // are passed on.
    QCoro::Task<bool> tieneConexion();

    // The rule of both answers.
    static bool hayEnlace(const QStringList &kinds);

Q_SIGNALS:
    // Every change the monitor reports, mapped by the same rule; two equal values in a row can come.
    void cambios(bool conectado);

private:
    PlatformChannel &channel_;
};
