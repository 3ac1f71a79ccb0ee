#pragma once
// A fake HTTP/1.1 service on 127.0.0.1 for tests (and for the stand-in program). It answers from a
// route table, logs every request, and can misbehave on purpose: refuse connections, accept and
// never answer, let connects hang, answer late, or stop or cut a reply half-way through its body.
//
//     FakeService service;
//     service.on("GET", "/gestion/api/me").respond(200, Json{{"id", 1}});
//     service.on("GET", "/gestion/api/ventas/{id}").handle([](const FakeRequest &r) {
//         return FakeResponse::json(200, Json{{"id", r.params.value("id").toStdString()}});
//     });
//     ApiClient client(service.url("/gestion/api"));
//
// Like the service, it takes a write once per idempotency key: a request whose "Idempotency-Key"
// came before with the same method and path gets the first answer again without reaching its route
// (no hit, the handler not run); with another method or path it is refused with a 422. Only a 2xx
// answer of a route is kept (anything else did no work), in memory, for the service's life.
//
// Everything runs on the thread that owns the service, on its event loop.

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include "core/json/json.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QTcpServer;
class QTcpSocket;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One part of a multipart/form-data body.
struct MultipartPart
{
    QByteArray name; // the "name" of Content-Disposition
    std::optional<QByteArray> fileName; // the "filename", when the part is a file
    QByteArray contentType; // empty when the part names none
    HeaderList headers;
    QByteArray body;

    QString text() const { return QString::fromUtf8(body); }
};

// Splits a multipart body; `contentType` is the request's Content-Type with its boundary. Gives an
// empty list when the body is not multipart.
QList<MultipartPart> splitMultipart(const QByteArray &body, const QByteArray &contentType);

struct FakeRequest
{
    QByteArray method;
    QByteArray path; // as on the wire: percent-encoded, without the query
    QByteArray rawQuery;
    HeaderList headers;
    QByteArray body;
    QHash<QString, QString> params; // the {name} segments of the matched route, decoded
    int connection = 0; // which accepted connection carried it (1, 2, ...)

    // Case-insensitive; empty when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const;
    QUrlQuery query() const;
    // The decoded value of a query item ("+" stays "+").
    QString queryValue(const QString &key) const;
    bool hasQueryItem(const QString &key) const { return query().hasQueryItem(key); }
    // The body as JSON: null when empty, a discarded value when it is not JSON.
    Json json() const;
    QList<MultipartPart> multipart() const { return splitMultipart(body, header("Content-Type")); }
    // The token of "Authorization: Bearer <token>", if any.
    std::optional<QString> bearerToken() const;
};

struct FakeResponse
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    HeaderList headers; // extra headers

    // The JSON is written as it stands (key order, 21.0 stays 21.0).
    static FakeResponse json(int status, const Json &body);
    static FakeResponse bytes(int status, QByteArray body, QByteArray contentType);
    static FakeResponse empty(int status = 204);
};

class FakeRoute
{
public:
    using Handler = std::function<FakeResponse(const FakeRequest &)>;

    FakeRoute &respond(int status, const Json &body) { return respond(FakeResponse::json(status, body)); }
    FakeRoute &respond(FakeResponse response);
    FakeRoute &respondBytes(int status, QByteArray body, QByteArray contentType);
    FakeRoute &handle(Handler handler);
    // A further condition on a method-and-path route (a query item, a body field, ...).
    FakeRoute &onlyIf(std::function<bool(const FakeRequest &)> condition);
    // Answers after this pause (overrides the service's delay). Pauses and trickles run on the
    // program's clock (core/clock.h): under a FakeClock the answer waits until the test moves it.
    FakeRoute &delay(std::chrono::milliseconds pause);
    // Takes the request and never answers; the connection stays open.
    FakeRoute &hang();
    // Sends the status line, the headers (with the full Content-Length) and only the first `bytes`
    // of the body; then nothing more (stall) or the connection is closed (cut).
    FakeRoute &stallAfter(qsizetype bytes);
    FakeRoute &cutAfter(qsizetype bytes);
    // Sends the body in pieces of `bytes`, one every `every` (a slow but moving reply).
    FakeRoute &trickle(qsizetype bytes, std::chrono::milliseconds every);

    int hits() const { return hits_; }

private:
    friend class FakeService;
    enum class Partial { None, Stall, Cut };

    QByteArray method_; // "*" matches any
    QList<QByteArray> segments_;
    std::function<bool(const FakeRequest &)> predicate_;
    std::function<bool(const FakeRequest &)> condition_;
    Handler handler_;
    std::optional<std::chrono::milliseconds> delay_;
    bool hang_ = false;
    Partial partial_ = Partial::None;
    qsizetype partialBytes_ = 0;
    qsizetype trickleBytes_ = 0;
    std::chrono::milliseconds trickleEvery_ {0};
    int hits_ = 0;

    bool matches(FakeRequest &request) const;
};

class FakeService : public QObject
{
    Q_OBJECT
public:
    enum class Mode {
        Answer, // normal service
        Refuse, // nothing listens: connects are refused; open connections are closed
        Hang, // connections are accepted and requests read, but nothing is ever answered
        ConnectTimeout, // connects never complete (a full accept queue on a socket that never accepts)
        // Answers, but every third request fails: alternately with a 503 before its route runs, and
        // without any reply after its route ran (the connection is closed unanswered).
        FailEveryThird,
    };

    explicit FakeService(QObject *parent = nullptr);
    ~FakeService() override;

    // Listens on 127.0.0.1; port 0 picks a free one. Done by the constructor with port 0; call it
    // again to move to a given port. Returns false when the port cannot be taken.
    bool listen(quint16 port = 0);
    quint16 port() const { return port_; }
    // "http://127.0.0.1:<port>" followed by `path`.
    QString url(const QString &path = QString()) const;

    // Routes. The latest route that matches a request answers it. A pattern is the path as on the
    // wire; a segment written {name} matches any one segment and is handed over in `params`.
    // Method "*" matches any method.
    FakeRoute &on(const QByteArray &method, const QString &pathPattern);
    FakeRoute &when(std::function<bool(const FakeRequest &)> predicate);
    void clearRoutes();

    // A pause before every answer of routes that set none (on the program's clock, as above).
    void setDelay(std::chrono::milliseconds pause) { delay_ = pause; }

    void setMode(Mode mode);
    Mode mode() const { return mode_; }

    // The log of requests, in arrival order (also those never answered).
    const QList<FakeRequest> &requests() const { return log_; }
    FakeRequest lastRequest() const { return log_.isEmpty() ? FakeRequest() : log_.last(); }
    QList<FakeRequest> requestsTo(const QByteArray &method, const QByteArray &path) const;
    // The first request to `path` whose query gives `key` the value `value`. Requests sent one
    // after another travel on several connections and can reach the service in any order: a
    // screen's read of what it shows now may arrive before the read it replaced.
    std::optional<FakeRequest> requestWith(const QByteArray &method, const QByteArray &path, const QString &key,
                                           const QString &value) const;
    void clearLog() { log_.clear(); }
    // Connections accepted since the start (keep-alive shows as fewer connections than requests).
    int connectionsAccepted() const { return connectionCount_; }
    // Requests answered with the kept answer of their idempotency key.
    int answeredAgain() const { return answeredAgain_; }

Q_SIGNALS:
    void requestReceived(const FakeRequest &request);

private:
    struct Connection;

    struct Delivery;

    // The first answer to a write, kept under its idempotency key.
    struct KeptAnswer
    {
        QByteArray method;
        QByteArray path;
        FakeResponse response;
    };

    void onNewConnection();
    void serve(const std::shared_ptr<Connection> &c);
    void dropConnection(const Connection *c);
    void dropAllConnections();
    bool dispatch(const std::shared_ptr<Connection> &c, FakeRequest request, bool closeAfter);
    std::optional<FakeResponse> keptAnswer(const FakeRequest &request);
    FakeResponse runRoute(FakeRoute &route, const FakeRequest &request);
    bool deliver(const std::shared_ptr<Connection> &c, const Delivery &delivery);
    void trickleRest(const std::shared_ptr<Connection> &c, QByteArray rest, const Delivery &delivery);
    bool startListening(int backlog);
    void stopListening();
    void holdPort();
    void releasePort();

    QTcpServer *server_ = nullptr;
    QTcpSocket *filler_ = nullptr;
    quint16 port_ = 0;
    int portHolder_ = -1; // a socket that keeps the port while nothing listens on it
    Mode mode_ = Mode::Answer;
    std::chrono::milliseconds delay_ {0};
    std::vector<std::unique_ptr<FakeRoute>> routes_;
    std::vector<std::shared_ptr<Connection>> connections_;
    QList<FakeRequest> log_;
    int connectionCount_ = 0;
    int flakyRequests_ = 0;
    int flakyFailures_ = 0;
    QHash<QByteArray, KeptAnswer> kept_;
    int answeredAgain_ = 0;
};
