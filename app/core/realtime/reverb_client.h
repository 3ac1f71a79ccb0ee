#pragma once
// The realtime client of a pairing dialog: one WebSocket connection speaking the Pusher channels
// protocol (version 7) to the service's realtime server, subscribed to the private channel of one
// POS session, handing the "codigo" of every "codigo.escaneado" event to its owner.
//
//   - The private channel is authorised by a form POST of "socket_id" and "channel_name" to
//     "/broadcasting/auth" with the user's bearer token; the reply's "auth" goes into the subscribe
//     message. A refused authorisation leaves the channel unsubscribed until the next connection.
//   - Every (re)connection subscribes again, with a new authorisation for its new socket id.
//   - A lost connection is retried at once, but never sooner than 1 s after the previous attempt,
//     without limit. After the activity time-out (120 s, or the server's when shorter) without
//     traffic the client pings, and a connection with no answer 30 s later counts as lost.
//   - Timers run on appClock(); everything happens on the owner's thread, so the callback is called
//     from the event loop of that thread.
//
// Owners keep one client each and call desconectar() before connecting it again or dropping it.

#include "core/network/api_client.h"

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class ReverbConnection;

// Where the realtime socket and its authorisation are.
struct RealtimeEndpoint
{
    QUrl socketUrl; // scheme, host, port, "/app/<key>" and the protocol's query
    std::shared_ptr<ApiClient> api; // the REST client that signs the channel

    // The socket URL for a REST base ("https://host/gestion/api") and an application key.
    static QUrl socketUrlFor(const QString &restBase, const QString &appKey);
    // The configured service: RealtimeConfig, settings::realtimeKey() and a client of its own.
    static RealtimeEndpoint configured();
};

class ReverbClient : public QObject
{
    Q_OBJECT
public:
    using Callback = std::function<void(const QString &codigo)>;

    static QString canalDeSesion(const QString &sesionId);

    // On the configured service.
    explicit ReverbClient(QObject *parent = nullptr);
    explicit ReverbClient(RealtimeEndpoint endpoint, QObject *parent = nullptr);
    ~ReverbClient() override;

    // Opens the socket and keeps the session's channel subscribed; completes when the first
    // connection attempt has ended (established or failed), not when the channel is subscribed.
    QCoro::Task<> conectarASesion(Callback onCodigo, QString sesionId, QString token);
    // Closes the socket and forgets the session; nothing happens when not connected.
    QCoro::Task<> desconectar();

    // Whether the channel is subscribed now (the server confirmed it).
    bool suscripto() const;
    bool conectado() const { return bool(connection_); }

Q_SIGNALS:
    // The server confirmed the channel's subscription.
    void suscripcionConfirmada();

private:
    RealtimeEndpoint endpoint_;
    ReverbConnection *connection_ = nullptr; // a child, gone with the client
};
