/*
 * Reduces the platform's list of link kinds to one yes or no, by the same rule whether the caller
 * asks or the monitor reports a change.
 */
#include "core/offline/connectivity_service.h"

#include <algorithm>

ConnectivityService::ConnectivityService(PlatformChannel &channel, QObject *parent)
    : QObject(parent), channel_(channel)
{
    connect(&channel_, &PlatformChannel::eventReceived, this,
            [this](const QString &event, const QVariantMap &payload) {
                // Events of other names are ignored; a payload without "kinds" reads as an empty
                // list and emits false.
                if (event == QLatin1StringView("connectivity.changed"))
                    Q_EMIT cambios(hayEnlace(payload.value(QStringLiteral("kinds")).toStringList()));
            });
}

bool ConnectivityService::hayEnlace(const QStringList &kinds)
{
    return std::any_of(kinds.cbegin(), kinds.cend(),
                       [](const QString &k) { return k != QLatin1StringView("none"); });
}

QCoro::Task<bool> ConnectivityService::tieneConexion()
{
    const QVariant kinds = co_await channel_.invoke(QStringLiteral("connectivity.check"));
    co_return hayEnlace(kinds.toStringList());
}
