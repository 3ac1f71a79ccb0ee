#pragma once
// The one HTTP client of the service. Every path begins with "/" and is appended to the base URL
// (the service address followed by "/gestion/api"). A reply with a status from 200 to 299 is a
// success and its JSON body is handed back decoded (null when empty); any other status throws a
// RequestError carrying the reply; no reply at all (refused, reset, host not found, time-out, a
// reply cut or stalled half-way) throws a RequestError without one; an undecodable success body
// throws a FormatError.
//
// Time-outs: the connection must be up within the connect time-out (8 s), and once the request is
// sent, the reply must make progress at least once per receive time-out (15 s) and be whole within
// the total time-out (60 s; 10 minutes for a download), so that a reply trickling a byte at a time
// ends too. Sending has no limit. The timers run on appClock(), so tests can move them.
//
// An unanswered service: when a request ends without any reply, the client remembers it
// (`sinRespuesta()`) until any reply of the service arrives, of whatever status. Meanwhile the
// callers that have a local path (the offline search, the writes that are queued) take it at once
// instead of waiting for a time-out again; every other request is still sent, with the connect and
// receive time-outs cut to kTimeoutsSinRespuesta, so that it fails fast; and every few seconds
// (kIntervaloSonda) a light HEAD request asks whether the service answers again. Whatever reply
// comes first clears the memory, so the first request after the service is back goes to it.
//
// Request coroutines take their arguments by value and do not touch the client after sending:
// several requests may be in flight at once. Requests still in flight when the client goes never
// complete.
//
// Writes (POST, PUT, PATCH, DELETE) are never sent twice by the client itself. Qt's HTTP layer
// sends a request again on a fresh connection when the first one closes before any reply, even
// after the whole body went out; a write's body is therefore handed to Qt as a device that cannot
// be read a second time, unbuffered, so that this resend fails instead (Qt then gives
// ContentReSendError), and the caller gets a RequestError without reply (ConnectionClosed): the
// write may or may not have been done. Every write also carries an "Idempotency-Key" header: fresh
// for each call, or the caller's own when it tries one logical write again (a replayed queued
// operation), so that the service takes the write once. Reads (GET) are left to Qt's resend.

#include "core/errors.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringView>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

class QIODevice;
class TimerHandle;
class QNetworkAccessManager;

// The connect and receive time-outs of a client.
struct ApiTimeouts
{
    std::chrono::milliseconds connect {8000};
    std::chrono::milliseconds receive {15000};
    std::chrono::milliseconds total {60000};
};

class ApiClient : public QObject
{
    Q_OBJECT
public:
    using Timeouts = ApiTimeouts;

    // Query items in order; keys and values are percent-encoded as they are sent.
    using Query = QList<QPair<QString, QString>>;

    struct FilePart
    {
        QString field;
        QString fileName;
        QString mediaType; // "application/octet-stream" when empty
        QByteArray bytes;
    };

    struct Multipart
    {
        QList<QPair<QString, QString>> fields;
        QList<FilePart> files;
    };

    // The client of the configured service address (settings::restBase()).
    explicit ApiClient(QObject *parent = nullptr);
    // A client for another base URL, with its own time-outs (tests, the stand-in).
    explicit ApiClient(const QString &baseUrl, Timeouts timeouts = Timeouts(), QObject *parent = nullptr);
    ~ApiClient() override;

    const QString &baseUrl() const { return baseUrl_; }
    Timeouts timeouts() const { return timeouts_; }

    // The most a JSON reply may carry; a longer one is a RequestError without reply.
    static constexpr qint64 kMaxJsonReplyBytes = 32 * 1024 * 1024;
    // The most a download may carry.
    static constexpr qint64 kMaxDownloadBytes = 200 * 1024 * 1024;
    // Replies above this size are decoded on a worker thread.
    static constexpr qint64 kParseOffThreadBytes = 1024 * 1024;
    // The most a token may carry.
    static constexpr qsizetype kMaxTokenLength = 4096;

    // The time-outs of a request sent while the service is unanswered, and the pause between two
    // checks of whether it answers again.
    static constexpr std::chrono::milliseconds kConnectSinRespuesta {3000};
    static constexpr std::chrono::milliseconds kReceiveSinRespuesta {5000};
    static constexpr std::chrono::milliseconds kIntervaloSonda {5000};
    // The total time-out of a download.
    static constexpr std::chrono::milliseconds kTotalDescarga {600000};

    // Whether the last request to end got no reply at all (see the header); cleared by any reply.
    bool sinRespuesta() const { return sinRespuesta_; }

    // Whether `token` can be a bearer token: 1 to 4096 of letters, digits and "-._~+/=".
    static bool isValidToken(QStringView token);

    // With a token, every later request carries "Authorization: Bearer <token>"; with none, no
    // request carries it. A value that is not a valid token is refused with a FormatError and
    // leaves the client without a token.
    void setToken(std::optional<QString> token);
    bool hasToken() const { return !authorization_.isEmpty(); }

    // A fresh idempotency key (a random UUID), for a caller that will send one write more than once.
    static QString newIdempotencyKey();
    // Whether `key` can be sent as an idempotency key: 1 to 255 visible ASCII characters.
    static bool isValidIdempotencyKey(QStringView key);

    // Without a body, or with a null one, no body is sent; any other value is sent as JSON exactly
    // as written. A write sends `idempotencyKey`, or a fresh one when it is empty; a key that is not
    // valid is refused with an AppError before anything is sent.
    QCoro::Task<Json> get(QString path, Query query = {});
    QCoro::Task<Json> post(QString path);
    QCoro::Task<Json> post(QString path, Json body, Query query = {}, QString idempotencyKey = {});
    QCoro::Task<Json> put(QString path);
    QCoro::Task<Json> put(QString path, Json body, Query query = {}, QString idempotencyKey = {});
    QCoro::Task<Json> patch(QString path);
    QCoro::Task<Json> patch(QString path, Json body, Query query = {}, QString idempotencyKey = {});
    QCoro::Task<Json> del(QString path);
    QCoro::Task<Json> del(QString path, Json body, Query query = {}, QString idempotencyKey = {});
    // A multipart/form-data POST: the text fields, then the files with their names and media types.
    QCoro::Task<Json> postMultipart(QString path, Multipart form, Query query = {},
                                    QString idempotencyKey = {});
    // An application/x-www-form-urlencoded POST of `fields`, in order. With `bearerToken`, this
    // request carries that token instead of the client's.
    QCoro::Task<Json> postForm(QString path, Query fields, std::optional<QString> bearerToken = std::nullopt,
                               QString idempotencyKey = {});
    // A GET whose body, whatever its type, is written to the file `destination` as it arrives (the
    // file is replaced only when the whole body came; a failed download leaves it as it was). A body
    // over kMaxDownloadBytes is refused as a JSON reply over its limit is.
    QCoro::Task<> downloadTo(QString path, QString destination, Query query = {});

Q_SIGNALS:
    // The service went unanswered (true) or answered again (false); only on a change.
    void sinRespuestaCambio(bool sinRespuesta);

private:
    struct Outgoing;
    // Notes how a request to the service ended: with a reply of any status, or without one.
    void notarRespuesta(bool respondio);
    void programarSonda();
    void sondear();
    QCoro::Task<QByteArray> send(Outgoing outgoing, QIODevice *sink = nullptr);
    QCoro::Task<Json> sendJson(QByteArray verb, QString path, Json body, Query query,
                               QString idempotencyKey = {});

    QString baseUrl_;
    QUrl base_;
    Timeouts timeouts_;
    QByteArray authorization_;
    QNetworkAccessManager *manager_;
    bool sinRespuesta_ = false;
    std::unique_ptr<TimerHandle> sonda_;
    bool sondeando_ = false;
};
