#pragma once
// The service's side of the sync, held in memory on a FakeService: the five endpoints the replay
// sends to, "/caja/actual", "/sync/push" and "/sync/pull". Like the service, it takes a record once:
// a body whose "id" it already holds is answered with the stored record and lands nothing new (a
// body without "id" is created under an id of the remote's own, "srv-1", "srv-2", ...). An
// opening is refused while the device has an open register. A movement and a closing
// ("/caja/cerrar", no "id") go to the register their "caja_id" names, only while it is open, and
// are refused otherwise; without "caja_id" (as older clients sent them) they go to the device's open
// register, refused when there is none. "/caja/actual" answers the device's open register, or 404.
//
//     FakeService service;
//     FakeSyncRemote remote(service);
//     remote.refuse = [](const FakeRequest &r) -> std::optional<FakeResponse> { ... };  // optional

#include "fake_service.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The answer of a route that does its work and loses the reply: the connection is closed unanswered.
inline FakeResponse replyLost()
{
    return FakeResponse {0, {}, {}, {}};
}

class FakeSyncRemote
{
public:
    // One record the remote took, in arrival order.
    struct Landed
    {
        QString path; // "/ventas", "/caja/abrir", ...
        QString id;   // the body's "id", or the remote's own; empty for a closing
        Json body;
        QString caja; // the register a movement or a closing landed on
    };

    explicit FakeSyncRemote(FakeService &service, const QString &base = QStringLiteral("/gestion/api"));

    // Answers a request in place of the remote when it gives a response (a refusal, an outage).
    std::function<std::optional<FakeResponse>(const FakeRequest &)> refuse;
    // After the remote did a write's work: true loses the reply (the connection is closed unanswered).
    std::function<bool(const FakeRequest &)> loseReply;
    // The reply of "/sync/pull".
    Json pullReply = Json {{"changes", Json::object()}, {"server_time", "2026-12-16T12:00:00Z"}};

    QList<Landed> landed;
    // How many requests carried an "id" that had already landed.
    int repeats = 0;
    // How many replies loseReply lost.
    int lostReplies = 0;
    // Every "id" each request carried, in arrival order (also the repeats).
    QList<QString> idsSent;
    // The bodies of "/sync/push".
    QList<Json> pushes;

private:
    FakeResponse take(const QString &path, const FakeRequest &request);

    QHash<QString, Json> byId_;
    // The register a movement or a closing goes to: the one named, else the device's open one; none
    // when that register is not open.
    std::optional<QString> registerFor(const Json &body) const;

    QHash<QString, QString> openRegisters_; // device id -> its open register's id
};
