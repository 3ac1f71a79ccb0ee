#include "core/network/api_client.h"

#include "core/clock.h"
#include "core/json/json_reader.h"
#include "core/network/http_reply.h"
#include "core/logging.h"
#include "core/settings.h"

#include <QElapsedTimer>
#include <QFuture>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QSaveFile>
#include <QThreadPool>
#include <QUrl>
#include <QUuid>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroNetworkReply>

#include <algorithm>
#include <cstring>

namespace {

// Watches one reply for the time-outs and aborts it when one runs out. Lives as the reply's child,
// so it goes with it. Progress only notes the moment; the receive timer, when it fires, waits again
// for whatever remains since the last progress (one timer per phase, not per chunk). The total
// timer starts once the request is sent and is never moved.
class TransferWatch : public QObject
{
public:
    TransferWatch(QNetworkReply *reply, ApiClient::Timeouts timeouts, bool uploads)
        : QObject(reply), reply_(reply), timeouts_(timeouts), uploads_(uploads)
    {
        arm(timeouts_.connect);
        // A fresh connect starts its own count (the request may have waited for a free connection).
        connect(reply, &QNetworkReply::socketStartedConnecting, this, [this]() {
            if (phase_ == Phase::Connecting)
                arm(timeouts_.connect);
        });
#if QT_CONFIG(ssl)
        connect(reply, &QNetworkReply::encrypted, this, [this]() { connected(); });
#endif
        // Not every transport tells requestSent (HTTP/2): the last uploaded byte counts as well.
        connect(reply, &QNetworkReply::uploadProgress, this, [this](qint64 sent, qint64 total) {
            if (sent > 0)
                connected();
            if (total > 0 && sent >= total)
                progress();
        });
        connect(reply, &QNetworkReply::requestSent, this, [this]() { progress(); });
        connect(reply, &QNetworkReply::metaDataChanged, this, [this]() { progress(); });
        connect(reply, &QNetworkReply::readyRead, this, [this]() { progress(); });
    }

    bool timedOut() const
    {
        return timedOut_;
    }

private:
    enum class Phase { Connecting, Sending, Receiving };

    // The connection is up. Sending a body has no time limit; without one, the request is as
    // good as sent.
    void connected()
    {
        if (phase_ != Phase::Connecting)
            return;
        if (!uploads_) {
            progress();
            return;
        }
        phase_ = Phase::Sending;
        deadline_.reset();
    }

    // The request is out or the reply moved: the receive time-out counts from now.
    void progress()
    {
        lastProgress_ = appClock().monotonicMs();
        if (phase_ == Phase::Receiving)
            return;
        phase_ = Phase::Receiving;
        arm(timeouts_.receive);
        total_ = appClock().schedule(timeouts_.total, [this]() {
            timedOut_ = true;
            reply_->abort();
        });
    }

    void arm(std::chrono::milliseconds limit)
    {
        deadline_ = appClock().schedule(limit, [this]() { expire(); });
    }

    void expire()
    {
        if (phase_ == Phase::Receiving) {
            const std::chrono::milliseconds idle(appClock().monotonicMs() - lastProgress_);
            if (idle < timeouts_.receive) {
                arm(timeouts_.receive - idle);
                return;
            }
        }
        timedOut_ = true;
        reply_->abort(); // finishes the reply now
    }

    QNetworkReply *reply_;
    ApiClient::Timeouts timeouts_;
    bool uploads_;
    Phase phase_ = Phase::Connecting;
    qint64 lastProgress_ = 0;
    std::unique_ptr<TimerHandle> deadline_;
    std::unique_ptr<TimerHandle> total_;
    bool timedOut_ = false;
};

// Takes a reply's body as it arrives: a success body goes to the sink when there is one; otherwise
// it is gathered here chunk by chunk (so that no single copy of a large body holds up the thread).
// A body announced or grown past `limit` (0: none) aborts the reply. The reply itself reads at most
// kReadAheadBytes ahead of what was taken here, so a body refused at the limit never costs more
// than the limit. A compressed body is counted as Qt inflates it (what the reply gives is the
// inflated body), so a small body that inflates past the limit is refused as soon as it does.
class BodyGuard : public QObject
{
public:
    BodyGuard(QNetworkReply *reply, qint64 limit, QIODevice *sink)
        : QObject(reply), reply_(reply), limit_(limit), sink_(sink)
    {
        connect(reply, &QNetworkReply::metaDataChanged, this, [this]() { checkAnnounced(); });
        connect(reply, &QNetworkReply::readyRead, this, [this]() { take(); });
    }

    bool tooLarge() const { return tooLarge_; }
    bool sinkFailed() const { return sinkFailed_; }

    // Whatever is left in the reply once it finished; then the gathered body.
    QByteArray finish()
    {
        take();
        return std::move(body_);
    }

private:
    bool streams() const
    {
        if (!sink_)
            return false;
        const QVariant status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() && status.toInt() >= 200 && status.toInt() <= 299;
    }

    void checkAnnounced()
    {
        const QVariant length = reply_->header(QNetworkRequest::ContentLengthHeader);
        if (!length.isValid())
            return;
        const qint64 announced = length.toLongLong();
        if (limit_ > 0 && announced > limit_)
            refuse();
        else if (limit_ > 0 && !streams() && announced > body_.capacity())
            body_.reserve(announced); // bounded by the limit; spares the copies of growing
    }

    void take()
    {
        if (tooLarge_ || sinkFailed_ || !reply_->isOpen())
            return;
        const bool toSink = streams();
        const qint64 available = reply_->bytesAvailable();
        if (limit_ > 0 && (toSink ? written_ : body_.size()) + available > limit_) {
            refuse();
            return;
        }
        if (available <= 0)
            return;
        if (toSink) {
            const QByteArray chunk = reply_->readAll();
            written_ += chunk.size();
            if (sink_->write(chunk) != chunk.size()) {
                sinkFailed_ = true;
                reply_->abort();
            }
            return;
        }
        body_.append(reply_->readAll());
    }

    void refuse()
    {
        tooLarge_ = true;
        body_.clear();
        reply_->abort();
    }

    QNetworkReply *reply_;
    qint64 limit_;
    QIODevice *sink_;
    QByteArray body_;
    qint64 written_ = 0;
    bool tooLarge_ = false;
    bool sinkFailed_ = false;
};

// A write's body, readable once from start to end. It is sequential and cannot be rewound, so Qt
// (told not to buffer it, and given its length) cannot send it a second time: its own resend of a
// request whose connection closed unanswered fails with ContentReSendError instead.
class SingleUseBody : public QIODevice
{
public:
    explicit SingleUseBody(QByteArray bytes) : bytes_(std::move(bytes))
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }

    bool isSequential() const override { return true; }
    qint64 bytesAvailable() const override { return bytes_.size() - read_ + QIODevice::bytesAvailable(); }
    bool atEnd() const override { return read_ >= bytes_.size() && QIODevice::bytesAvailable() == 0; }
    // What makes Qt's resend fail (without the warning QIODevice gives for seeking a sequential device).
    bool reset() override { return false; }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = qMin(maxSize, bytes_.size() - read_);
        if (n <= 0)
            return -1; // the end: nothing more will come
        std::memcpy(data, bytes_.constData() + read_, size_t(n));
        read_ += n;
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray bytes_;
    qint64 read_ = 0;
};

// What a reply may hold that was not taken from it yet: the network is read no further ahead.
constexpr qint64 kReadAheadBytes = 256 * 1024;

// Decodes a reply body; a large one on a worker thread, so that the window stays responsive.
QCoro::Task<Json> decodeReply(QByteArray bytes)
{
    if (bytes.size() <= ApiClient::kParseOffThreadBytes)
        co_return json::parse(bytes);

    struct Decoded
    {
        Json value;
        std::optional<FormatError> error;
    };
    auto promise = std::make_shared<QPromise<std::shared_ptr<Decoded>>>();
    QFuture<std::shared_ptr<Decoded>> future = promise->future();
    promise->start();
    // The body goes with the job, so that it is freed on the worker as well.
    QThreadPool::globalInstance()->start([promise, bytes = std::move(bytes)]() {
        auto decoded = std::make_shared<Decoded>();
        try {
            decoded->value = json::parse(bytes);
        } catch (const FormatError &e) {
            decoded->error = e;
        }
        promise->addResult(std::move(decoded));
        promise->finish();
    });
    const std::shared_ptr<Decoded> decoded = co_await future;
    if (decoded->error)
        throw *decoded->error;
    co_return std::move(decoded->value);
}

// Errors that come with a reply of the service: none, or the content and server errors that Qt
// derives from an HTTP status. Everything else (network, proxy and protocol errors, an abort)
// means no complete reply arrived, whatever status line came first.
bool isAnswered(QNetworkReply::NetworkError error)
{
    const int code = int(error);
    return code == 0 || (code >= 201 && code <= 299) || (code >= 401 && code <= 499);
}

RequestError::NoReplyKind noReplyKind(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return RequestError::NoReplyKind::ConnectionRefused;
    case QNetworkReply::HostNotFoundError:
        return RequestError::NoReplyKind::HostNotFound;
    case QNetworkReply::TimeoutError:
        return RequestError::NoReplyKind::Timeout;
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ContentReSendError: // closed unanswered, and a write is not sent again
        return RequestError::NoReplyKind::ConnectionClosed;
    default:
        return RequestError::NoReplyKind::Other;
    }
}

QString describe(RequestError::NoReplyKind kind)
{
    switch (kind) {
    case RequestError::NoReplyKind::ConnectionRefused:
        return QStringLiteral("conexión rechazada");
    case RequestError::NoReplyKind::HostNotFound:
        return QStringLiteral("servidor no encontrado");
    case RequestError::NoReplyKind::Timeout:
        return QStringLiteral("tiempo de espera agotado");
    case RequestError::NoReplyKind::ConnectionClosed:
        return QStringLiteral("conexión cerrada");
    default:
        return QStringLiteral("error de red");
    }
}

QByteArray encodeQuery(const ApiClient::Query &query)
{
    QByteArray out;
    for (const auto &[key, value] : query) {
        if (!out.isEmpty())
            out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

// The base URL followed by `path` (always all path: a "?" or "#" in it stays in the path) and the
// query. A "." or ".." segment would let the server resolve another resource: refused.
QUrl buildUrl(const QUrl &base, const QString &path, const ApiClient::Query &query)
{
    QUrl url(base);
    url.setPath(base.path() + path, QUrl::TolerantMode);
    const QString full = url.path(QUrl::FullyEncoded) + QLatin1Char('/');
    if (!url.isValid() || full.contains(QLatin1String("/./")) || full.contains(QLatin1String("/../")))
        throw AppError(QStringLiteral("Ruta de la solicitud no válida: %1").arg(path));
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(encodeQuery(query)), QUrl::StrictMode);
    return url;
}

// A value inside a quoted header parameter, written as form submissions write it: quotes and line
// breaks percent-encoded, so a name can never end the parameter or the header.
QByteArray quotedParameter(const QString &value)
{
    QByteArray out = value.toUtf8();
    out.replace('"', "%22").replace('\r', "%0D").replace('\n', "%0A");
    return out;
}

// A multipart/form-data body as QHttpMultiPart writes it; `contentType` gets the header that names
// its boundary. The boundary is random and found in none of the parts.
QByteArray multipartBody(const ApiClient::Multipart &form, QByteArray &contentType)
{
    QList<QPair<QByteArray, QByteArray>> parts; // headers, body
    for (const auto &[name, value] : form.fields)
        parts.append({"Content-Disposition: form-data; name=\"" + quotedParameter(name) + "\"\r\n",
                      value.toUtf8()});
    for (const ApiClient::FilePart &file : form.files) {
        const QString type
                = file.mediaType.isEmpty() ? QStringLiteral("application/octet-stream") : file.mediaType;
        parts.append({"Content-Disposition: form-data; name=\"" + quotedParameter(file.field)
                              + "\"; filename=\"" + quotedParameter(file.fileName)
                              + "\"\r\nContent-Type: " + quotedParameter(type) + "\r\n",
                      file.bytes});
    }
    QByteArray boundary;
    const auto inAnyPart = [&parts](const QByteArray &b) {
        for (const auto &part : parts)
            if (part.second.contains(b))
                return true;
        return false;
    };
    do {
        boundary = "boundary_.oOo._" + QUuid::createUuid().toRfc4122().toHex();
    } while (inAnyPart(boundary));

    QByteArray body;
    for (const auto &[headers, bytes] : parts)
        body += "--" + boundary + "\r\n" + headers + "\r\n" + bytes + "\r\n";
    body += "--" + boundary + "--\r\n";
    contentType = "multipart/form-data; boundary=\"" + boundary + '"';
    return body;
}

Json decodeLeniently(const QByteArray &bytes)
{
    try {
        return json::parse(bytes);
    } catch (const FormatError &) {
        return Json();
    }
}

} // namespace

struct ApiClient::Outgoing
{
    QByteArray verb;
    QString path;
    Query query;
    std::optional<QByteArray> body; // JSON
    std::optional<Multipart> multipart;
    qint64 limit = 0; // the most the reply may carry; 0: no bound
    std::optional<QByteArray> form; // url-encoded fields
    std::optional<QByteArray> authorization; // replaces the client's
    QString idempotencyKey; // a write's; fresh when empty
    std::optional<std::chrono::milliseconds> total; // replaces the client's total time-out
};

ApiClient::ApiClient(QObject *parent) : ApiClient(settings::restBase(), Timeouts {}, parent) { }

ApiClient::ApiClient(const QString &baseUrl, Timeouts timeouts, QObject *parent)
    : QObject(parent), baseUrl_(baseUrl), timeouts_(timeouts), manager_(new QNetworkAccessManager(this))
{
    while (baseUrl_.endsWith(QLatin1Char('/')))
        baseUrl_.chop(1);
    base_ = QUrl(baseUrl_);
}

ApiClient::~ApiClient() = default;

void ApiClient::notarRespuesta(bool respondio)
{
    if (respondio) {
        sonda_.reset();
        if (!sinRespuesta_)
            return;
        sinRespuesta_ = false;
        qCInfo(lcNetwork) << "el servicio responde de nuevo";
        Q_EMIT sinRespuestaCambio(false);
        return;
    }
    if (sinRespuesta_)
        return;
    sinRespuesta_ = true;
    qCInfo(lcNetwork) << "el servicio no responde: lo que tiene camino local lo toma hasta que responda";
    programarSonda();
    Q_EMIT sinRespuestaCambio(true);
}

void ApiClient::programarSonda()
{
    if (sonda_ || sondeando_)
        return;
    sonda_ = appClock().schedule(kIntervaloSonda, [this]() {
        sonda_.reset(); // the clock let go of the call before making it
        QMetaObject::invokeMethod(this, [this]() { sondear(); }, Qt::QueuedConnection);
    });
}

// A HEAD of the service's base path, without the session's token: any reply, of whatever status,
// says that the service answers.
void ApiClient::sondear()
{
    if (!sinRespuesta_ || sondeando_)
        return;
    sondeando_ = true;
    QUrl url(base_);
    url.setPath(base_.path() + QLatin1Char('/'));
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = manager_->head(request);
    auto *watch = new TransferWatch(reply, Timeouts {kConnectSinRespuesta, kReceiveSinRespuesta, kReceiveSinRespuesta},
                                    false);
    connect(reply, &QNetworkReply::finished, this, [this, reply, watch]() {
        sondeando_ = false;
        const bool respondio
                = !watch->timedOut() && reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        reply->deleteLater();
        if (respondio)
            notarRespuesta(true);
        else if (sinRespuesta_)
            programarSonda();
    });
}

bool ApiClient::isValidToken(QStringView token)
{
    if (token.isEmpty() || token.size() > kMaxTokenLength)
        return false;
    for (const QChar c : token) {
        const char16_t u = c.unicode();
        const bool ok = (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '-'
                || u == '.' || u == '_' || u == '~' || u == '+' || u == '/' || u == '=';
        if (!ok)
            return false;
    }
    return true;
}

QString ApiClient::newIdempotencyKey()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

bool ApiClient::isValidIdempotencyKey(QStringView key)
{
    if (key.isEmpty() || key.size() > 255)
        return false;
    for (const QChar c : key)
        if (c.unicode() < 0x21 || c.unicode() > 0x7e)
            return false;
    return true;
}

void ApiClient::setToken(std::optional<QString> token)
{
    authorization_.clear();
    if (!token || token->isEmpty())
        return;
    if (!isValidToken(*token)) {
        qCWarning(lcNetwork) << "Token de sesión rechazado: no es un token válido";
        throw FormatError(QStringLiteral("El token de sesión no es válido"), QStringLiteral("token"));
    }
    authorization_ = "Bearer " + token->toLatin1();
}

QCoro::Task<Json> ApiClient::get(QString path, Query query)
{
    return sendJson("GET", std::move(path), Json(), std::move(query));
}

QCoro::Task<Json> ApiClient::post(QString path)
{
    return sendJson("POST", std::move(path), Json(), {});
}

QCoro::Task<Json> ApiClient::put(QString path)
{
    return sendJson("PUT", std::move(path), Json(), {});
}

QCoro::Task<Json> ApiClient::patch(QString path)
{
    return sendJson("PATCH", std::move(path), Json(), {});
}

QCoro::Task<Json> ApiClient::del(QString path)
{
    return sendJson("DELETE", std::move(path), Json(), {});
}

QCoro::Task<Json> ApiClient::post(QString path, Json body, Query query, QString idempotencyKey)
{
    return sendJson("POST", std::move(path), std::move(body), std::move(query), std::move(idempotencyKey));
}

QCoro::Task<Json> ApiClient::put(QString path, Json body, Query query, QString idempotencyKey)
{
    return sendJson("PUT", std::move(path), std::move(body), std::move(query), std::move(idempotencyKey));
}

QCoro::Task<Json> ApiClient::patch(QString path, Json body, Query query, QString idempotencyKey)
{
    return sendJson("PATCH", std::move(path), std::move(body), std::move(query), std::move(idempotencyKey));
}

QCoro::Task<Json> ApiClient::del(QString path, Json body, Query query, QString idempotencyKey)
{
    return sendJson("DELETE", std::move(path), std::move(body), std::move(query), std::move(idempotencyKey));
}

QCoro::Task<Json> ApiClient::postMultipart(QString path, Multipart form, Query query, QString idempotencyKey)
{
    Outgoing outgoing {"POST", std::move(path), std::move(query), std::nullopt, std::move(form),
                       kMaxJsonReplyBytes};
    outgoing.idempotencyKey = std::move(idempotencyKey);
    QByteArray bytes = co_await send(std::move(outgoing));
    co_return co_await decodeReply(std::move(bytes));
}

QCoro::Task<Json> ApiClient::postForm(QString path, Query fields, std::optional<QString> bearerToken,
                                      QString idempotencyKey)
{
    Outgoing outgoing {"POST", std::move(path), {}, std::nullopt, std::nullopt, kMaxJsonReplyBytes};
    outgoing.form = encodeQuery(fields);
    outgoing.idempotencyKey = std::move(idempotencyKey);
    if (bearerToken) {
        // The same rule as the session token: nothing but a token's characters reaches the header.
        if (!isValidToken(*bearerToken))
            throw FormatError(QStringLiteral("El token de autorización no es válido"), QStringLiteral("token"));
        outgoing.authorization = "Bearer " + bearerToken->toLatin1();
    }
    QByteArray bytes = co_await send(std::move(outgoing));
    co_return co_await decodeReply(std::move(bytes));
}

QCoro::Task<> ApiClient::downloadTo(QString path, QString destination, Query query)
{
    QSaveFile file(destination);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("No se pudo escribir %1: %2").arg(destination, file.errorString()));
    Outgoing outgoing {"GET", std::move(path), std::move(query), std::nullopt, std::nullopt, kMaxDownloadBytes};
    outgoing.total = kTotalDescarga;
    co_await send(std::move(outgoing), &file);
    if (!file.commit())
        throw AppError(QStringLiteral("No se pudo escribir %1: %2").arg(destination, file.errorString()));
}

QCoro::Task<Json> ApiClient::sendJson(QByteArray verb, QString path, Json body, Query query,
                                      QString idempotencyKey)
{
    Outgoing outgoing {std::move(verb), std::move(path), std::move(query), std::nullopt, std::nullopt,
                       kMaxJsonReplyBytes};
    outgoing.idempotencyKey = std::move(idempotencyKey);
    if (!body.is_null())
        outgoing.body = json::dump(body);
    QByteArray bytes = co_await send(std::move(outgoing));
    co_return co_await decodeReply(std::move(bytes));
}

QCoro::Task<QByteArray> ApiClient::send(Outgoing outgoing, QIODevice *sink)
{
    QNetworkRequest request(buildUrl(base_, outgoing.path, outgoing.query));
    request.setRawHeader("Accept", "application/json");
    const QByteArray authorization = outgoing.authorization.value_or(authorization_);
    if (!authorization.isEmpty())
        request.setRawHeader("Authorization", authorization);
    // Compressed replies stay welcome (Qt asks for them and inflates them), and the cap on a reply
    // counts its inflated bytes as they come (BodyGuard), which refuses a body at once when it
    // passes the cap. Qt's own check of the inflation ratio is left out: with it, a small body
    // that inflated far past the cap got by the count, or the reply stalled until the time-out.
    request.setDecompressedSafetyCheckThreshold(-1);
    // The token goes to the service's own origin only; no cookies ride along.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);

    QNetworkReply *reply = nullptr;
    bool uploads = false;
    if (outgoing.verb == "GET" && !outgoing.body) {
        reply = manager_->get(request);
    } else {
        // A write: sent once, with its key (see the header).
        if (outgoing.idempotencyKey.isEmpty())
            outgoing.idempotencyKey = newIdempotencyKey();
        else if (!isValidIdempotencyKey(outgoing.idempotencyKey))
            throw AppError(QStringLiteral("Clave de idempotencia no válida para %1").arg(outgoing.path));
        request.setRawHeader("Idempotency-Key", outgoing.idempotencyKey.toLatin1());
        QByteArray body;
        if (outgoing.multipart) {
            QByteArray contentType;
            body = multipartBody(*outgoing.multipart, contentType);
            request.setHeader(QNetworkRequest::ContentTypeHeader, contentType);
            request.setRawHeader("MIME-Version", "1.0");
        } else if (outgoing.form) {
            body = *outgoing.form;
            request.setHeader(QNetworkRequest::ContentTypeHeader,
                              QByteArrayLiteral("application/x-www-form-urlencoded"));
        } else if (outgoing.body) {
            body = *outgoing.body;
            request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        }
        uploads = !body.isEmpty();
        // Without the length Qt would buffer the device after all, and could then send it again.
        request.setHeader(QNetworkRequest::ContentLengthHeader, body.size());
        request.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
        auto *device = new SingleUseBody(std::move(body));
        reply = manager_->sendCustomRequest(request, outgoing.verb, device);
        device->setParent(reply);
    }
    reply->setReadBufferSize(kReadAheadBytes);
    Timeouts timeouts = timeouts_;
    if (sinRespuesta_) {
        timeouts.connect = std::min(timeouts.connect, kConnectSinRespuesta);
        timeouts.receive = std::min(timeouts.receive, kReceiveSinRespuesta);
    }
    if (outgoing.total)
        timeouts.total = *outgoing.total;
    auto *watch = new TransferWatch(reply, timeouts, uploads);
    auto *guard = new BodyGuard(reply, outgoing.limit, sink);
    const QString what = QString::fromLatin1(outgoing.verb) + QLatin1Char(' ') + outgoing.path;
    QElapsedTimer elapsed;
    elapsed.start();

    // Nothing of the client but its memory of an unanswered service is touched after this point,
    // so requests in flight do not depend on each other or on the token changing meanwhile. The
    // client outlives the reply (its manager owns it); the guard is for a client going meanwhile.
    QPointer<ApiClient> self(this);
    co_await reply;

    const bool timedOut = watch->timedOut();
    delete watch; // its timer goes with it
    QByteArray bytes = guard->finish();
    const bool tooLarge = guard->tooLarge();
    const bool sinkFailed = guard->sinkFailed();
    delete guard;
    const QNetworkReply::NetworkError error = reply->error();
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    reply->deleteLater();

    // A status line means the service answered, whatever became of the rest.
    if (self)
        self->notarRespuesta(status.isValid());
    if (tooLarge) {
        qCWarning(lcNetwork).noquote() << what << "respuesta de más de" << outgoing.limit << "bytes: descartada";
        throw RequestError::noReply(RequestError::NoReplyKind::Other,
                                    QStringLiteral("La respuesta del servicio a %1 es demasiado grande").arg(what));
    }
    if (sinkFailed)
        throw AppError(QStringLiteral("No se pudo guardar la descarga de %1").arg(what));
    // Qt files a 400 under its protocol errors, though the service did answer it; a 413 may come
    // before the upload ended, and the connection be closed under what was still being sent.
    const bool answered = isAnswered(error)
            || (error == QNetworkReply::ProtocolInvalidOperationError && status.toInt() == 400)
            || status.toInt() == 413;
    if (timedOut || !status.isValid() || !answered) {
        const auto kind = timedOut ? RequestError::NoReplyKind::Timeout : noReplyKind(error);
        qCDebug(lcNetwork).noquote() << what << "sin respuesta:" << describe(kind) << elapsed.elapsed()
                                     << "ms";
        throw RequestError::noReply(
                kind, QStringLiteral("Sin respuesta del servicio a %1 (%2)").arg(what, describe(kind)));
    }
    const int code = status.toInt();
    qCDebug(lcNetwork).noquote() << what << code << elapsed.elapsed() << "ms";
    if (code < 200 || code > 299) {
        HttpReply answer {code, decodeLeniently(bytes), bytes};
        throw RequestError::withReply(std::move(answer),
                                      QStringLiteral("El servicio respondió %1 a %2").arg(code).arg(what));
    }
    co_return bytes;
}
