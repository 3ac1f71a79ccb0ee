#pragma once
// A fake realtime server speaking the Pusher channels protocol (version 7) on 127.0.0.1, for tests:
//
//   - each connection to "/app/<key>" is greeted with "pusher:connection_established" carrying a
//     fresh socket id and the activity time-out; another key is refused with "pusher:error" 4001;
//   - "pusher:subscribe" to a private channel is accepted only with the auth "<key>:<signature>",
//     the signature being the hex HMAC-SHA256 of "<socket_id>:<channel>" with the app secret, and
//     answered "pusher_internal:subscription_succeeded"; a bad one gets "pusher:error" 4009;
//   - "pusher:ping" is answered "pusher:pong" (unless told not to);
//   - trigger() sends an event to the subscribers of a channel, dropConnections() cuts every
//     connection as a network drop would, sendRaw() sends any text to every connection.
//
// installAuthRoute() adds "/broadcasting/auth" to a FakeService, signing with the same secret for
// the given bearer tokens, as the real service does for its users. The stand-in runs one on the
// realtime port with the program's application key.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include "core/json/json.h"

#include <memory>
#include <vector>

class FakeService;
class QWebSocket;
class QWebSocketServer;

class FakePusher : public QObject
{
    Q_OBJECT
public:
    static inline const QString kAppKey = QStringLiteral("quelvarakey0123456789abc");
    static inline const QByteArray kAppSecret = QByteArrayLiteral("quelvara-secret");

    explicit FakePusher(QObject *parent = nullptr, QString appKey = kAppKey);
    ~FakePusher() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Done by the constructor with port 0.
    bool listen(quint16 port = 0);
    quint16 port() const;
    const QString &appKey() const { return appKey_; }
    // "ws://127.0.0.1:<port>/app/<key>?protocol=7&client=..&version=.." (this server's key when empty)
    QUrl socketUrl(const QString &key = {}) const;

    // The auth text a service gives for a socket and a channel.
    static QString signature(const QString &socketId, const QString &channel, const QString &appKey = kAppKey);
    // POST "<restBase>/broadcasting/auth": 200 {"auth": ...} for "Bearer <token>" (one of `tokens`)
    // with a socket id and a channel name in its form, 403 otherwise.
    static void installAuthRoute(FakeService &service, const QString &restBasePath, const QString &token);
    static void installAuthRoute(FakeService &service, const QString &restBasePath, const QStringList &tokens,
                                 const QString &appKey);

    void setActivityTimeout(int seconds) { activityTimeout_ = seconds; }
    void setAnswerPings(bool answer) { answerPings_ = answer; }

    // Sends the event to every connection subscribed to the channel; `data` goes as JSON text.
    void trigger(const QString &channel, const QString &event, const Json &data);
    // Sends the text as it stands to every open connection.
    void sendRaw(const QString &text);
    // Aborts every connection.
    void dropConnections();

    int openConnections() const;
    int connectionsAccepted() const { return accepted_; }
    // The channels subscribed now, over all connections.
    QStringList subscriptions() const;
    // The socket id of each accepted connection, in order.
    QStringList socketIds() const { return socketIds_; }
    // Every text frame received, in order.
    QStringList received() const { return received_; }
    // The request URL of each accepted connection.
    QList<QUrl> requestUrls() const { return urls_; }

Q_SIGNALS:
    void subscribed(const QString &channel, const QString &socketId);
    void frameReceived(const QString &text);

private:
    struct Client;
    void onNewConnection();
    void onMessage(Client *client, const QString &text);
    void send(QWebSocket *socket, const std::string &event, const Json &data,
              const QString &channel = QString());

    QWebSocketServer *server_;
    std::vector<std::unique_ptr<Client>> clients_;
    QString appKey_;
    int activityTimeout_ = 120;
    bool answerPings_ = true;
    int accepted_ = 0;
    QStringList socketIds_;
    QStringList received_;
    QList<QUrl> urls_;
};
