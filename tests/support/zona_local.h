#pragma once
// Sets the process's local time zone for a scope (Qt's local time follows TZ through tzset).

#include <QByteArray>
#include <QtGlobal>

#include <ctime>

class ZonaLocal
{
public:
    explicit ZonaLocal(const QByteArray &zona) : habia_(qEnvironmentVariableIsSet("TZ")), previa_(qgetenv("TZ"))
    {
        if (!zona.isEmpty())
            cambiar(zona);
    }
    ~ZonaLocal()
    {
        if (habia_)
            cambiar(previa_);
        else {
            qunsetenv("TZ");
            tzset();
        }
    }
    ZonaLocal(const ZonaLocal &) = delete;
    ZonaLocal &operator=(const ZonaLocal &) = delete;

private:
    static void cambiar(const QByteArray &zona)
    {
        qputenv("TZ", zona);
        tzset();
    }
    bool habia_;
    QByteArray previa_;
};
