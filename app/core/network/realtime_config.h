#pragma once
// Where the realtime socket lives, derived from the configured service address: "wss" on port 443
// for an https address, else "ws" on 8080, on the address's host.

#include <QString>

class RealtimeConfig
{
public:
    static QString scheme();
    static QString host();
    static int port();

    struct Values
    {
        QString scheme;
        QString host;
        int port = 0;
    };
    // The values for a REST base URL (the service address followed by "/gestion/api").
    static Values forBaseUrl(const QString &baseUrl);
};
