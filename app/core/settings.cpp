#include "core/settings.h"

#include <QtGlobal>

namespace {

const char kServiceAddressVariable[] = "QUELVARA_SERVICE_URL";

QString defaultServiceAddress()
{
    return QStringLiteral("https://app.quelvara.com.ar");
}

} // namespace

QString serviceAddress()
{
    QString address = qEnvironmentVariable(kServiceAddressVariable).trimmed();
    if (address.isEmpty())
        address = defaultServiceAddress();
    while (address.endsWith(QLatin1Char('/')))
        address.chop(1);
    return address;
}

QString restBase()
{
    return serviceAddress() + QStringLiteral("/gestion/api");
}
