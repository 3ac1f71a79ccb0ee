/*
 * Serves WebSocket clients in process and sends them handshake, subscription and event frames. The
 * constructor starts listening, onNewConnection() turns an accepted socket into a Client record
 * and wires its signals, and onMessage() then edits that record's channel list, which trigger()
 * reads to choose receivers. clients_ owns the records while the sockets are children of the
 * FakePusher, so a record has to leave the list before its socket is deleted. The auth route and
 * the subscription check both call signature(), which is how they agree without sharing any state.
 */
#include "fake_pusher.h"

#include "fake_service.h"

#include <QHostAddress>
#include <QMessageAuthenticationCode>
#include <QUrlQuery>
#include <QWebSocket>
#include <QWebSocketServer>


struct FakePusher::Client
{
    QWebSocket *socket = nullptr;
    QString socketId;
    QStringList channels;
};

FakePusher::FakePusher(QObject *parent, QString appKey)
    : QObject(parent), server_(new QWebSocketServer(QStringLiteral("fake-pusher"), QWebSocketServer::NonSecureMode, this)),
      appKey_(std::move(appKey))
{
    connect(server_, &QWebSocketServer::newConnection, this, &FakePusher::onNewConnection);
    listen();
}

FakePusher::~FakePusher()
{
    // The base class deletes the child sockets after clients_ is destroyed, so the handlers are
    // cut here, while the list still exists, and none can run on a list that is gone.
    for (auto &c : clients_)
        c->socket->disconnect(this);
}

bool FakePusher::listen(quint16 port)
{
    // A server that already listens refuses a second listen(), so it is closed first. clients_ is
    // left as it is.
    if (server_->isListening())
        server_->close();
    return server_->listen(QHostAddress::LocalHost, port);
}

quint16 FakePusher::port() const
{
    return server_->serverPort();
}

QUrl FakePusher::socketUrl(const QString &key) const
{
    return QUrl(QStringLiteral("ws://127.0.0.1:%1/app/%2?protocol=7&client=test&version=1")
                        .arg(port())
                        .arg(key.isEmpty() ? appKey_ : key));
}

QString FakePusher::signature(const QString &socketId, const QString &channel, const QString &appKey)
{
    // The socket id is signed along with the channel, so an auth text made for one connection
    // fails on another, even for the same channel.
    const QByteArray mac = QMessageAuthenticationCode::hash((socketId + QLatin1Char(':') + channel).toUtf8(), kAppSecret,
                                                            QCryptographicHash::Sha256)
                                   .toHex();
    return appKey + QLatin1Char(':') + QString::fromLatin1(mac);
}

void FakePusher::installAuthRoute(FakeService &service, const QString &restBasePath, const QString &token)
{
    // Signs with the default key. A FakePusher built with another key needs the other overload,
    // because the key is part of the text compared on subscribe.
    installAuthRoute(service, restBasePath, QStringList {token}, kAppKey);
}

void FakePusher::installAuthRoute(FakeService &service, const QString &restBasePath, const QStringList &tokens,
                                  const QString &appKey)
{
    // The lambda holds its own copies of the tokens and the key and calls a static method, so the
    // route does not depend on a FakePusher being alive.
    service.on("POST", restBasePath + QStringLiteral("/broadcasting/auth")).handle([tokens, appKey](const FakeRequest &r) {
        const QUrlQuery form(QString::fromUtf8(r.body));
        const QString socketId = form.queryItemValue(QStringLiteral("socket_id"), QUrl::FullyDecoded);
        const QString channel = form.queryItemValue(QStringLiteral("channel_name"), QUrl::FullyDecoded);
        const bool formOk = r.header("Content-Type").startsWith("application/x-www-form-urlencoded");
        const std::optional<QString> bearer = r.bearerToken();
        if (!bearer || !tokens.contains(*bearer) || !formOk || socketId.isEmpty() || channel.isEmpty())
            return FakeResponse::json(403, Json {{"message", "This action is unauthorized."}});
        return FakeResponse::json(200, Json {{"auth", signature(socketId, channel, appKey).toStdString()}});
    });
}

void FakePusher::send(QWebSocket *socket, const std::string &event, const Json &data, const QString &channel)
{
    Json frame {{"event", event}};
    if (!channel.isEmpty())
        frame["channel"] = channel.toStdString();
    // The payload is dumped on its own and stored as a string, so {"a":1} travels as "{\"a\":1}"
    // and the receiver has to parse twice.
    frame["data"] = data.dump();
    socket->sendTextMessage(QString::fromStdString(frame.dump()));
}

void FakePusher::onNewConnection()
{
    // One signal may stand for several waiting sockets, so the queue is read until it gives null.
    while (QWebSocket *socket = server_->nextPendingConnection()) {
        socket->setParent(this);
        ++accepted_;
        const QUrl url = socket->requestUrl();
        urls_.append(url);
        auto client = std::make_unique<Client>();
        client->socket = socket;
        // With accepted_ already raised, the first connection gets "1001.7013" and the second
        // "1002.7026". The count never goes down, so ids stay distinct within one server.
        client->socketId = QStringLiteral("%1.%2").arg(1000 + accepted_).arg(7000 + accepted_ * 13);
        socketIds_.append(client->socketId);
        Client *raw = client.get();
        clients_.push_back(std::move(client));
        connect(socket, &QWebSocket::textMessageReceived, this, [this, raw](const QString &t) { onMessage(raw, t); });
        connect(socket, &QWebSocket::disconnected, this, [this, raw, socket]() {
            // The record is found by address. The socket is only marked for deletion, because this
            // runs inside one of its own signals.
            std::erase_if(clients_, [raw](const auto &c) { return c.get() == raw; });
            socket->deleteLater();
        });
        const QUrlQuery query(url);
        // The check comes after the record is stored, so a refused connection still counts as
        // accepted, has a socket id and stays in clients_ until its socket disconnects.
        if (url.path() != QStringLiteral("/app/") + appKey_ || query.queryItemValue(QStringLiteral("protocol")) != QLatin1String("7")) {
            send(socket, "pusher:error", Json {{"code", 4001}, {"message", "Application does not exist"}});
            socket->close(QWebSocketProtocol::CloseCode(4001));
            continue;
        }
        send(socket, "pusher:connection_established",
             Json {{"socket_id", raw->socketId.toStdString()}, {"activity_timeout", activityTimeout_}});
    }
}

void FakePusher::onMessage(Client *client, const QString &text)
{
    received_.append(text);
    Q_EMIT frameReceived(text);
    // Parsing without exceptions turns bad JSON into a discarded value, which is not an object, so
    // such text is kept in received_ and otherwise ignored.
    const Json frame = Json::parse(text.toStdString(), nullptr, false);
    if (!frame.is_object() || !frame.contains("event") || !frame["event"].is_string())
        return;
    const std::string event = frame["event"];
    Json data = frame.value("data", Json());
    // A client may send data as an object or as JSON text. The text form is unwrapped so that the
    // branches below see one shape.
    if (data.is_string())
        data = Json::parse(data.get<std::string>(), nullptr, false);
    if (event == "pusher:ping") {
        if (answerPings_)
            send(client->socket, "pusher:pong", Json::object());
    } else if (event == "pusher:subscribe" && data.is_object() && data.value("channel", Json()).is_string()) {
        const QString channel = QString::fromStdString(data["channel"].get<std::string>());
        const Json auth = data.value("auth", Json());
        if (channel.startsWith(QLatin1String("private-"))
            && (!auth.is_string() || QString::fromStdString(auth.get<std::string>()) != signature(client->socketId, channel, appKey_))) {
            send(client->socket, "pusher:error", Json {{"code", 4009}, {"message", "Connection is unauthorized"}});
            return;
        }
        // A repeated subscribe adds no second entry, so trigger() still sends one frame per
        // connection, but it is confirmed and signalled again.
        if (!client->channels.contains(channel))
            client->channels.append(channel);
        send(client->socket, "pusher_internal:subscription_succeeded", Json::object(), channel);
        Q_EMIT subscribed(channel, client->socketId);
    } else if (event == "pusher:unsubscribe" && data.is_object() && data.value("channel", Json()).is_string()) {
        client->channels.removeAll(QString::fromStdString(data["channel"].get<std::string>()));
    }
}

void FakePusher::trigger(const QString &channel, const QString &event, const Json &data)
{
    for (auto &c : clients_)
        if (c->channels.contains(channel))
            send(c->socket, event.toStdString(), data, channel);
}

void FakePusher::sendRaw(const QString &text)
{
    for (auto &c : clients_)
        c->socket->sendTextMessage(text);
}

void FakePusher::dropConnections()
{
    // The list is emptied before any socket is touched, and the handlers are cut before abort(),
    // which emits disconnected. The loop therefore walks a list that nothing else changes.
    const auto clients = std::move(clients_);
    clients_.clear();
    for (const auto &c : clients) {
        c->socket->disconnect(this);
        c->socket->abort();
        c->socket->deleteLater();
    }
}

int FakePusher::openConnections() const
{
    return int(clients_.size());
}

QStringList FakePusher::subscriptions() const
{
    QStringList out;
    for (const auto &c : clients_)
        out += c->channels;
    return out;
}
