/*
 * Listens on the loopback address for the browser's return from a Google sign-in and hands the
 * outcome to one of three static callbacks. initialize opens the server once per run, and
 * expectResult must be called before the browser returns, because a result that nobody waits for
 * is dropped. Each connection gathers a request head, which is parsed, checked by refusal and
 * answered with a small page; the query is delivered only after the socket has closed. The first
 * deliverable result uses up the wait, and a timer ends it with an error if none comes. The
 * server, the wait and the callbacks are shared by the whole process.
 */
#include "services/deep_link_service.h"

#include "core/clock.h"
#include "core/json/json_reader.h"
#include "core/logging.h"
#include "core/network/api_client.h"

#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QStringDecoder>
#include <QTcpServer>
#include <QTcpSocket>

#include <exception>
#include <memory>

DeepLinkService::TokenCallback DeepLinkService::onGoogleToken;
DeepLinkService::TenantSelectionCallback DeepLinkService::onGoogleTenantSelection;
DeepLinkService::ErrorCallback DeepLinkService::onGoogleError;

namespace {

// The query values the listener looks at, each present or not.
struct CallbackQuery
{
    std::optional<QString> token;
    std::optional<QString> error;
    std::optional<QString> requiresTenantSelection;
    std::optional<QString> ticket;
    std::optional<QString> tenants;

    // Chooses the wording of the page only; deliver makes its own, stricter choice of what to pass
    // on.
    bool signedIn() const { return token.has_value() || requiresTenantSelection == QLatin1String("1"); }
};

// A request head as far as the listener looks at it.
struct CallbackRequest
{
    QByteArray method;
    CallbackQuery query;
    bool hasOrigin = false;
    std::optional<QByteArray> fetchMode; // "Sec-Fetch-Mode", lower case
    std::optional<QByteArray> fetchDest; // "Sec-Fetch-Dest", lower case
    std::optional<QByteArray> host; // lower case
    QHash<QByteArray, std::optional<QByteArray>> otherFetchHeaders; // "sec-fetch-site", ...
    bool repeatedHeader = false; // Host or a fetch-metadata header came more than once
};

struct ListenerState
{
    QTcpServer *server = nullptr; // lives for the whole run
    bool attempted = false;
    bool expecting = false;
    std::unique_ptr<TimerHandle> waitEnd; // ends the wait of `expecting`
};

// Built on first use, so the static methods can be called in any order, even before initialize.
ListenerState &listener()
{
    static ListenerState state;
    return state;
}

// A query component: "+" is a space, then percent-decoding, then UTF-8.
QString decodeComponent(QByteArray raw)
{
    // The plus signs must go before percent-decoding, or an encoded plus would become a space too:
    // "a+b%2Bc" gives "a b+c".
    raw.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(raw));
}

// Pairs are split before they are decoded, so an encoded "&" or "=" stays inside its value. A key
// without "=" counts as present with an empty value, and when a key is repeated the last one wins:
// "/?token=a&token=b&error" gives token "b" and an empty error.
CallbackQuery parseQuery(const QByteArray &target)
{
    CallbackQuery q;
    const qsizetype mark = target.indexOf('?');
    if (mark < 0)
        return q;
    QByteArray query = target.mid(mark + 1);
    const qsizetype hash = query.indexOf('#');
    if (hash >= 0)
        query.truncate(hash);
    for (const QByteArray &pair : query.split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype eq = pair.indexOf('=');
        const QString key = decodeComponent(eq < 0 ? pair : pair.left(eq));
        const QString value = eq < 0 ? QString() : decodeComponent(pair.mid(eq + 1));
        if (key == QLatin1String("token"))
            q.token = value;
        else if (key == QLatin1String("error"))
            q.error = value;
        else if (key == QLatin1String("requires_tenant_selection"))
            q.requiresTenantSelection = value;
        else if (key == QLatin1String("ticket"))
            q.ticket = value;
        else if (key == QLatin1String("tenants"))
            q.tenants = value;
    }
    return q;
}

// Lower case passes here although refusal wants exactly "GET": "get" is therefore a readable
// request answered with 405, not an unreadable one answered with 400.
bool isMethodToken(const QByteArray &method)
{
    if (method.isEmpty())
        return false;
    for (const char c : method) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-'
                || c == '_' || c == '.';
        if (!ok)
            return false;
    }
    return true;
}

// Reads the request line and the headers the listener looks at from a complete header block; none
// when it is not an HTTP request.
std::optional<CallbackRequest> parseRequest(const QByteArray &head)
{
    QList<QByteArray> lines = head.split('\n');
    // Stripping the optional carriage return lets lines ending in CRLF and in a bare LF read
    // alike, matching the two endings headerEnd accepts.
    for (QByteArray &l : lines) {
        if (l.endsWith('\r'))
            l.chop(1);
    }
    const QByteArray line = lines.value(0);
    const QList<QByteArray> parts = line.split(' ');
    // Exactly two single spaces are required; a doubled space makes an empty fourth part and the
    // request is unreadable.
    if (parts.size() != 3)
        return std::nullopt;
    const QByteArray &method = parts.at(0);
    const QByteArray &target = parts.at(1);
    const QByteArray &version = parts.at(2);
    if (!isMethodToken(method) || target.isEmpty() || !version.startsWith("HTTP/"))
        return std::nullopt;
    // Only printable ASCII may appear in the target; anything else has to arrive percent-encoded.
    for (const char c : target) {
        if (uchar(c) <= 0x20 || uchar(c) >= 0x7f)
            return std::nullopt;
    }
    CallbackRequest request {method, parseQuery(target)};
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Lines without a colon, such as the blank ones closing the block, and lines with nothing
        // before it are passed over without rejecting the request.
        const qsizetype colon = lines.at(i).indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = lines.at(i).left(colon).trimmed().toLower();
        // Lower-casing lets refusal compare exactly. The target is not touched, so the token keeps
        // its case.
        const QByteArray value = lines.at(i).mid(colon + 1).trimmed().toLower();
        // A header that decides whether the request is taken must say one thing only.
        const auto once = [&](std::optional<QByteArray> &field) {
            // A second occurrence is flagged even when both values agree, and refusal then turns
            // the whole request down.
            request.repeatedHeader = request.repeatedHeader || field.has_value();
            field = value;
        };
        if (name == "origin") {
            request.hasOrigin = true;
        } else if (name == "sec-fetch-mode") {
            once(request.fetchMode);
        } else if (name == "sec-fetch-dest") {
            once(request.fetchDest);
        } else if (name == "host") {
            once(request.host);
        } else if (name.startsWith("sec-fetch-")) {
            // These values are never compared; they are kept only so that a second header of the
            // same name is noticed. The lookup creates an empty entry the first time, which once()
            // then fills.
            std::optional<QByteArray> &seen = request.otherFetchHeaders[name];
            once(seen);
        }
    }
    return request;
}

// Why a readable request is not taken as the sign-in's result; empty when it is.
const char *refusal(const CallbackRequest &request)
{
    // The method comes first because the caller answers 405 for anything but GET and 403 for every
    // other refusal.
    if (request.method != "GET")
        return "un método que no es GET";
    if (request.hasOrigin)
        return "un pedido con Origin";
    if (request.repeatedHeader)
        return "un pedido con un encabezado repetido";
    // The address the browser was sent to: anything else is a name that now points here (DNS
    // rebinding) or a request made for another site.
    const QByteArray port = QByteArray::number(DeepLinkService::serverPort());
    const QByteArray numeric = QByteArrayLiteral("127.0.0.1:") + port;
    const QByteArray named = QByteArrayLiteral("localhost:") + port;
    const QByteArray host = request.host.value_or(QByteArray());
    if (host != numeric && host != named)
        return "un pedido para otro Host";
    // The fetch headers are checked only when present, so a browser that does not send them can
    // still complete the sign-in.
    if (request.fetchMode && *request.fetchMode != "navigate")
        return "un pedido que no es una navegación";
    if (request.fetchDest && *request.fetchDest != "document")
        return "una navegación que no es de la ventana (un marco, un objeto)";
    if (request.query.token && !ApiClient::isValidToken(*request.query.token))
        return "un token no válido";
    // An error ends the wait as a token does, so its code must look like one as well.
    if (request.query.error && !ApiClient::isValidToken(*request.query.error))
        return "un código de error no válido";
    return "";
}

// Where the header block ends (just past its blank line), or -1 while it has not ended.
qsizetype headerEnd(const QByteArray &buffer)
{
    // Whichever blank line comes first ends the block. With "\n\n" at 40 and "\r\n\r\n" at 90 the
    // result is 42, so bytes after the real end are not read as headers.
    const qsizetype crlf = buffer.indexOf("\r\n\r\n");
    const qsizetype lf = buffer.indexOf("\n\n");
    if (crlf >= 0 && (lf < 0 || crlf + 2 <= lf))
        return crlf + 4;
    if (lf >= 0)
        return lf + 2;
    return -1;
}

QList<TenantOption> decodeTenants(const QString &encoded)
{
    const QByteArray raw = encoded.toUtf8();
    // Aborting on errors is what makes the second attempt work: without it, the "-" and "_" of the
    // URL alphabet would be skipped silently and the first attempt would return wrong bytes.
    auto decoded = QByteArray::fromBase64Encoding(
            raw, QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        decoded = QByteArray::fromBase64Encoding(
                raw, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        throw FormatError(QStringLiteral("«tenants» no está en Base64"), QStringLiteral("tenants"));
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The decoder runs when its result is converted to QString, so hasError means something only
    // after this line. Being stateless, it also reports a character cut off at the end instead of
    // holding it for more input.
    const QString text = utf8(*decoded);
    if (utf8.hasError())
        throw FormatError(QStringLiteral("«tenants» no es texto UTF-8"), QStringLiteral("tenants"));
    return json::listOf<TenantOption>(json::parse(text.toUtf8()), &TenantOption::fromJson,
                                      QStringLiteral("tenants"));
}

// Whether a browser sign-in waits for this result; it takes the wait, so a later result is refused.
bool takeExpectedResult()
{
    if (!listener().expecting) {
        qCInfo(lcAuth) << "Resultado de ingreso con Google sin un ingreso en espera: descartado";
        return false;
    }
    // The wait is cleared before the callback runs, so a callback that calls expectResult again
    // keeps its new wait.
    listener().expecting = false;
    listener().waitEnd.reset();
    return true;
}

template<typename Callback, typename... Args>
void call(const Callback &slot, const char *name, const Args &...args)
{
    const Callback callback = slot; // the callback may empty the slot while it runs
    if (!callback) {
        qCDebug(lcAuth) << "Sin destinatario para" << name;
        return;
    }
    // Delivery starts from socket and timer events, and Qt does not support exceptions leaving
    // such handlers, so a failing receiver is logged and goes no further.
    try {
        callback(args...);
    } catch (const std::exception &e) {
        qCWarning(lcAuth) << "El destinatario de" << name << "falló:" << e.what();
    } catch (...) {
        qCWarning(lcAuth) << "El destinatario de" << name << "falló";
    }
}

// Passes a finished request's result on, in the order of precedence.
void deliver(const CallbackQuery &q)
{
    // Tenant selection wins over a token, and a token over an error. The list is decoded before
    // the wait is taken, so an unreadable one leaves the sign-in waiting. A query that matches no
    // branch does the same.
    if (q.requiresTenantSelection == QLatin1String("1") && q.ticket && q.tenants) {
        QList<TenantOption> tenants;
        try {
            tenants = decodeTenants(*q.tenants);
        } catch (const std::exception &e) {
            qCWarning(lcAuth) << "No se pudo leer la lista de negocios del ingreso con Google:" << e.what();
            return;
        }
        if (takeExpectedResult())
            call(DeepLinkService::onGoogleTenantSelection, "la elección de negocio", *q.ticket, tenants);
    } else if (q.token) {
        if (takeExpectedResult())
            call(DeepLinkService::onGoogleToken, "el token", *q.token);
    } else if (q.error) {
        if (takeExpectedResult())
            call(DeepLinkService::onGoogleError, "el error", DeepLinkService::errorMessage(q.error));
    }
}

QByteArray httpResponse(int status, const QString &html)
{
    const QByteArray body = html.toUtf8();
    const QByteArray reason = status == 200 ? QByteArrayLiteral("OK")
            : status == 403                 ? QByteArrayLiteral("Forbidden")
            : status == 405                 ? QByteArrayLiteral("Method Not Allowed\r\nAllow: GET")
                                            : QByteArrayLiteral("Bad Request");
    // The length counts UTF-8 bytes, not characters: "Podés" has five characters but six bytes,
    // and a short count would cut the page.
    return QByteArrayLiteral("HTTP/1.1 ") + QByteArray::number(status) + ' ' + reason
            + QByteArrayLiteral("\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: ")
            + QByteArray::number(body.size()) + QByteArrayLiteral("\r\nConnection: close\r\n\r\n") + body;
}

// One browser connection: reads the request head (bounded in size and time), answers the page,
// closes, and only then passes the result on.
class CallbackConnection : public QObject
{
public:
    explicit CallbackConnection(QTcpSocket *socket, QObject *parent) : QObject(parent), socket_(socket)
    {
        socket_->setParent(this);
        // One byte above the limit is enough to tell an oversized request from one that just fits,
        // while the socket never buffers more than that at a time.
        socket_->setReadBufferSize(DeepLinkService::kMaxRequestBytes + 1);
        connect(socket_, &QTcpSocket::readyRead, this, [this]() { onReadyRead(); });
        connect(socket_, &QTcpSocket::disconnected, this, [this]() { onClosed(); });
        // Set before the first read, because that read may already answer and put its own deadline
        // in this field.
        deadline_ = appClock().schedule(DeepLinkService::kRequestTimeout, [this]() { onDeadline(); });
        // Bytes that arrived before the signal was connected would not announce themselves again.
        if (socket_->bytesAvailable() > 0)
            onReadyRead();
    }

private:
    void onReadyRead()
    {
        // The socket is drained even after the answer, so late bytes do not pile up; they are
        // simply discarded.
        const QByteArray chunk = socket_->readAll();
        if (answered_)
            return;
        buffer_.append(chunk);
        const qsizetype end = headerEnd(buffer_);
        // A head of exactly the maximum size is accepted. A longer one falls to the size check
        // below, and with neither condition met the connection waits for more data or for its
        // deadline.
        if (end >= 0 && end <= DeepLinkService::kMaxRequestBytes) {
            const std::optional<CallbackRequest> request = parseRequest(buffer_.left(end));
            buffer_.clear();
            if (!request) {
                qCInfo(lcNetwork)
                        << "Pedido ilegible en el receptor de ingreso: se responde con la página de error";
                answer(400, DeepLinkService::buildHtml(std::nullopt, false), std::nullopt);
                return;
            }
            if (const char *why = refusal(*request); *why) {
                qCInfo(lcNetwork) << "Receptor de ingreso: rechazado" << why;
                answer(request->method == "GET" ? 403 : 405, DeepLinkService::buildHtml(std::nullopt, false),
                       std::nullopt);
                return;
            }
            const CallbackQuery &query = request->query;
            answer(200, DeepLinkService::buildHtml(query.error, query.signedIn()), query);
        } else if (buffer_.size() > DeepLinkService::kMaxRequestBytes) {
            buffer_.clear();
            qCInfo(lcNetwork) << "Pedido demasiado grande en el receptor de ingreso: se responde con la "
                                 "página de error";
            answer(400, DeepLinkService::buildHtml(std::nullopt, false), std::nullopt);
        }
    }

    // Serves both phases: before the answer it sends the error page, which starts a second period;
    // after it, the connection is dropped. A result already accepted is still delivered then, even
    // if the browser never took the page.
    void onDeadline()
    {
        if (!answered_) {
            qCInfo(lcNetwork)
                    << "Pedido incompleto en el receptor de ingreso: se responde con la página de error";
            answer(400, DeepLinkService::buildHtml(std::nullopt, false), std::nullopt);
            return;
        }
        // The page was not taken in time: give the connection up.
        socket_->abort();
        onClosed();
    }

    void answer(int status, const QString &html, std::optional<CallbackQuery> result)
    {
        // Marked first, because writing and closing can raise socket signals that lead back into
        // this object.
        answered_ = true;
        result_ = std::move(result);
        deadline_ = appClock().schedule(DeepLinkService::kRequestTimeout, [this]() { onDeadline(); });
        socket_->write(httpResponse(status, html));
        // Closes only after the pending page has been written. If the socket is already
        // unconnected, no further signal will come, so the closing step is called directly.
        socket_->disconnectFromHost();
        if (socket_->state() == QAbstractSocket::UnconnectedState)
            onClosed();
    }

    void onClosed()
    {
        // The disconnected signal, the deadline and answer can all lead here for one connection;
        // the flag makes the result go out at most once.
        if (finished_)
            return;
        finished_ = true;
        deadline_.reset();
        // Moved to a local so that delivery, which runs outside callbacks, uses no member of this
        // object once its deletion is scheduled. A connection closed before any accepted request
        // has nothing here and delivers nothing.
        const std::optional<CallbackQuery> result = std::move(result_);
        result_.reset();
        deleteLater();
        if (result)
            deliver(*result);
    }

    QTcpSocket *socket_;
    QByteArray buffer_;
    std::unique_ptr<TimerHandle> deadline_;
    std::optional<CallbackQuery> result_;
    bool answered_ = false;
    bool finished_ = false;
};

} // namespace

bool DeepLinkService::initialize(quint16 port)
{
    ListenerState &state = listener();
    // Only the first call tries to listen. Later calls repeat its outcome and ignore their port,
    // so a failed start stays failed for the run.
    if (state.attempted)
        return state.server != nullptr;
    state.attempted = true;
    auto server = std::make_unique<QTcpServer>();
    if (!server->listen(QHostAddress(QHostAddress::LocalHost), port)) {
        qCWarning(lcNetwork) << "No se pudo abrir el receptor de ingreso en 127.0.0.1 puerto" << port << ":"
                             << server->errorString();
        return false;
    }
    QTcpServer *raw = server.release();
    QObject::connect(raw, &QTcpServer::newConnection, raw, [raw]() {
        // One signal may stand for several queued connections, hence the loop. Each connection
        // object belongs to the server and deletes itself when closed.
        while (QTcpSocket *socket = raw->nextPendingConnection())
            new CallbackConnection(socket, raw);
    });
    state.server = raw;
    qCInfo(lcNetwork) << "Receptor de ingreso en 127.0.0.1 puerto" << raw->serverPort();
    return true;
}

bool DeepLinkService::isListening()
{
    return listener().server != nullptr;
}

quint16 DeepLinkService::serverPort()
{
    // Gives the port really bound, which differs from the requested one when that was 0; returns 0
    // while nothing listens.
    return listener().server ? listener().server->serverPort() : 0;
}

void DeepLinkService::expectResult()
{
    listener().expecting = true;
    // A second call replaces the timer, so the full wait starts again.
    listener().waitEnd = appClock().schedule(kResultWait, []() {
        qCInfo(lcAuth) << "El ingreso con Google no volvió a tiempo: se deja de esperar";
        // Cancelled before the callback is told, otherwise a new wait started from inside it would
        // be wiped out.
        cancelExpectedResult();
        call(onGoogleError, "el vencimiento", errorMessage(QStringLiteral("invalid_state")));
    });
}

void DeepLinkService::cancelExpectedResult()
{
    listener().expecting = false;
    listener().waitEnd.reset();
}

bool DeepLinkService::isExpectingResult()
{
    return listener().expecting;
}

void DeepLinkService::clearCallbacks()
{
    onGoogleToken = nullptr;
    onGoogleTenantSelection = nullptr;
    onGoogleError = nullptr;
    // Ending the wait as well means a browser that returns later finds nobody expecting it and its
    // result is dropped.
    cancelExpectedResult();
}

// An absent code equals none of the known ones and gets the general text, as an unknown code does.
QString DeepLinkService::errorMessage(const std::optional<QString> &code)
{
    if (code == QLatin1String("not_authorized"))
        return QStringLiteral(
                "No encontramos una residencia con esa cuenta de Google. Registrá tu residencia primero.");
    if (code == QLatin1String("auth_failed"))
        return QStringLiteral("Google no pudo confirmar tu cuenta. Probá de nuevo.");
    if (code == QLatin1String("invalid_state"))
        return QStringLiteral("El ingreso con Google venció. Probá de nuevo.");
    return QStringLiteral("Ocurrió un error inesperado. Probá de nuevo.");
}

// A sign-in takes precedence over an error that came with it. The error code only selects one of
// the fixed messages, so no text from the query is placed in the page.
QString DeepLinkService::buildHtml(const std::optional<QString> &error, bool signedIn)
{
    const QString content = signedIn
            ? QStringLiteral("<h2>Listo</h2><p>Podés cerrar esta ventana y volver a la app.</p>")
            : QStringLiteral("<h2>No se pudo ingresar</h2><p>") + errorMessage(error)
                    + QStringLiteral("</p>");
    return QStringLiteral("<!DOCTYPE html>\n"
                          "<html lang=\"es\">\n"
                          "<head>\n"
                          "<meta charset=\"utf-8\">\n"
                          "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
                          "<title>Gestión Quelvara</title>\n"
                          "<style>\n"
                          "html, body { height: 100%; margin: 0; }\n"
                          "body { display: flex; flex-direction: column; align-items: center;"
                          " justify-content: center; gap: 12px; min-height: 100vh; background: #141A33;"
                          " color: #FFFFFF; font-family: sans-serif; text-align: center; }\n"
                          "h2, p { margin: 0; }\n"
                          "</style>\n"
                          "</head>\n"
                          "<body>")
            + content + QStringLiteral("</body>\n</html>\n");
}
