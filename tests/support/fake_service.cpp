/*
 * Runs a small scripted HTTP/1.1 server on the loopback address. Bytes from a socket collect in
 * its Connection buffer, serve() cuts whole requests out of it, dispatch() picks a route, logs the
 * request and applies the current mode, and deliver() writes the answer. The busy flag of a
 * connection ties these together: while it is set no further request is taken from the buffer, and
 * a late answer clears it and calls serve() again. Late answers and trickled pieces run on the
 * program's clock and hold weak references, so they do nothing once the connection or the service
 * is gone. port_ outlives the listening socket, which lets a mode change stop the server and bring
 * it back on the same port.
 */
#include "fake_service.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "core/clock.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Bounds the buffer only while no blank line has been found; serve() drops the connection beyond
// it. The size of a body is not checked against it.
constexpr qsizetype kMaxHeaderBytes = 1 << 20;
// Used by the modes that accept connections. ConnectTimeout asks for 0 instead, to make the queue
// fill up.
constexpr int kDefaultBacklog = 50;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 202:
        return "Accepted";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 413:
        return "Payload Too Large";
    case 419:
        return "Page Expired";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        // A code not listed still goes out with its number, so 418 gives "HTTP/1.1 418 Status".
        return "Status";
    }
}

QByteArray headerIn(const HeaderList &headers, const QByteArray &name)
{
    // The first match wins when a header is repeated. A missing header and one with an empty value
    // both give an empty result; hasHeaderIn() tells them apart.
    for (const auto &[key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

bool hasHeaderIn(const HeaderList &headers, const QByteArray &name)
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Reads `name: value` lines (CRLF separated) into a list.
HeaderList parseHeaderLines(const QList<QByteArray> &lines)
{
    HeaderList out;
    for (const QByteArray &line : lines) {
        // Only the first colon separates, so "Host: a:80" keeps "a:80" as its value. Lines with no
        // colon or with nothing before it are skipped. Callers split on '\n' alone, and trimming
        // removes the '\r' that is left.
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        out.append({line.left(colon).trimmed(), line.mid(colon + 1).trimmed()});
    }
    return out;
}

// The parameters of a header value such as `form-data; name="a"; filename="b.pdf"`, quoted
// strings unescaped. Keys in lower case.
QHash<QByteArray, QByteArray> headerParams(const QByteArray &value)
{
    QHash<QByteArray, QByteArray> out;
    // Without a ';' this is -1, the loop is skipped and the result is empty. In the loop, i stands
    // on the ';' before the next parameter.
    qsizetype i = value.indexOf(';');
    while (i >= 0 && i < value.size()) {
        ++i;
        while (i < value.size() && (value[i] == ' ' || value[i] == '\t'))
            ++i;
        const qsizetype eq = value.indexOf('=', i);
        if (eq < 0)
            break;
        const QByteArray key = value.mid(i, eq - i).trimmed().toLower();
        i = eq + 1;
        QByteArray v;
        if (i < value.size() && value[i] == '"') {
            ++i;
            while (i < value.size() && value[i] != '"') {
                // A backslash is dropped and the character after it is taken as it is, so a quoted
                // a\"b gives a"b and the escaped quote does not end the value.
                if (value[i] == '\\' && i + 1 < value.size())
                    ++i;
                v.append(value[i]);
                ++i;
            }
            // The search starts at the closing quote, so a ';' inside the quotes does not split
            // the value.
            i = value.indexOf(';', i);
        } else {
            const qsizetype end = value.indexOf(';', i);
            v = value.mid(i, end < 0 ? -1 : end - i).trimmed();
            i = end;
        }
        out.insert(key, v);
    }
    return out;
}

// Decodes a chunked body starting at `from`. Gives false while it is incomplete; `end` is where
// the message ends.
bool decodeChunked(const QByteArray &buffer, qsizetype from, QByteArray &body, qsizetype &end)
{
    // Decoding starts afresh on each call, since serve() calls again with a longer buffer when
    // more bytes arrive. `end` is written only on success, which lets the caller pass one variable
    // both as the start, taken by value, and as the result. For "4\r\nWiki\r\n0\r\n\r\n" from 0,
    // the data starts at 3, the next size line at 9, the last line at 12, and `end` becomes 14.
    body.clear();
    qsizetype pos = from;
    for (;;) {
        const qsizetype eol = buffer.indexOf("\r\n", pos);
        if (eol < 0)
            return false;
        bool ok = false;
        // The size is hexadecimal, and anything after a ';' on its line is a chunk extension,
        // which is ignored. A size that cannot be read gives false, just as missing bytes do.
        const qint64 size = buffer.mid(pos, eol - pos).split(';').first().trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return false;
        pos = eol + 2;
        if (size == 0) {
            // Trailers (ignored) end with an empty line.
            const qsizetype trailerEnd = buffer.indexOf("\r\n", pos);
            if (trailerEnd < 0)
                return false;
            if (trailerEnd == pos) {
                end = pos + 2;
                return true;
            }
            const qsizetype blank = buffer.indexOf("\r\n\r\n", pos);
            if (blank < 0)
                return false;
            end = blank + 4;
            return true;
        }
        // The CRLF after the chunk must have arrived too, hence the 2, because pos is about to
        // step over it.
        if (buffer.size() < pos + size + 2)
            return false;
        body.append(buffer.mid(pos, size));
        pos += size + 2;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------

QList<MultipartPart> splitMultipart(const QByteArray &body, const QByteArray &contentType)
{
    QList<MultipartPart> parts;
    if (!contentType.toLower().startsWith("multipart/"))
        return parts;
    const QByteArray boundary = headerParams(contentType).value("boundary");
    if (boundary.isEmpty())
        return parts;
    const QByteArray delimiter = QByteArray("--" + boundary);
    // The line break before a delimiter belongs to the delimiter. Searching with it included keeps
    // it out of the body of the part that ends there.
    const QByteArray separator = QByteArray("\r\n" + delimiter);

    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        if (body.mid(pos, 2) == "--")
            break; // closing delimiter
        if (body.mid(pos, 2) == "\r\n")
            pos += 2;
        const qsizetype next = body.indexOf(separator, pos);
        // A part with no delimiter after it is not returned, so a body cut short gives just the
        // parts that were completed.
        if (next < 0)
            break;
        const QByteArray raw = body.mid(pos, next - pos);
        MultipartPart part;
        // A part that opens with an empty line has no headers, and its body starts after those 2
        // bytes. Otherwise the blank line is 4 bytes long. With no blank line at all, the whole
        // part is taken as body.
        qsizetype headerEnd = raw.startsWith("\r\n") ? 0 : raw.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            part.body = raw;
        } else {
            part.headers = parseHeaderLines(raw.left(headerEnd).split('\n'));
            part.body = raw.mid(headerEnd + (headerEnd == 0 ? 2 : 4));
        }
        const auto disposition = headerParams(headerIn(part.headers, "Content-Disposition"));
        part.name = disposition.value("name");
        if (disposition.contains("filename"))
            part.fileName = disposition.value("filename");
        part.contentType = headerIn(part.headers, "Content-Type");
        parts.append(part);
        // Steps over the CRLF of the separator, so pos stands on "--" plus the boundary, as the
        // top of the loop expects.
        pos = next + 2;
    }
    return parts;
}

QByteArray FakeRequest::header(const QByteArray &name) const
{
    return headerIn(headers, name);
}

bool FakeRequest::hasHeader(const QByteArray &name) const
{
    return hasHeaderIn(headers, name);
}

QUrlQuery FakeRequest::query() const
{
    return QUrlQuery(QString::fromUtf8(rawQuery));
}

QString FakeRequest::queryValue(const QString &key) const
{
    // A missing key gives an empty string, the same as a key with an empty value.
    return query().queryItemValue(key, QUrl::FullyDecoded);
}

Json FakeRequest::json() const
{
    // An empty or blank body gives null, while text that is not JSON gives a discarded value
    // instead of an exception, so a handler can tell the two apart.
    if (body.trimmed().isEmpty())
        return Json();
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

std::optional<QString> FakeRequest::bearerToken() const
{
    const QByteArray value = header("Authorization");
    // The scheme is compared without regard to case, but the token is cut from the original value,
    // so its own case is kept. The 7 is the length of "bearer ".
    if (!value.toLower().startsWith("bearer "))
        return std::nullopt;
    const QByteArray token = value.mid(7).trimmed();
    if (token.isEmpty())
        return std::nullopt;
    return QString::fromUtf8(token);
}

FakeResponse FakeResponse::json(int status, const Json &body)
{
    const std::string text = body.dump();
    return {status, "application/json", QByteArray(text.data(), qsizetype(text.size())), {}};
}

FakeResponse FakeResponse::bytes(int status, QByteArray body, QByteArray contentType)
{
    return {status, std::move(contentType), std::move(body), {}};
}

FakeResponse FakeResponse::empty(int status)
{
    // With no content type, deliver() leaves that header out; it still sends a Content-Length of
    // 0.
    return {status, {}, {}, {}};
}


// ---------------------------------------------------------------------------------------------

FakeRoute &FakeRoute::respond(FakeResponse response)
{
    // The handler owns the response and returns a copy for each request, so one route can answer
    // many times. It shares handler_ with handle(), so whichever is called last decides.
    handler_ = [response = std::move(response)](const FakeRequest &) {
        return response;
    };
    return *this;
}

FakeRoute &FakeRoute::respondBytes(int status, QByteArray body, QByteArray contentType)
{
    return respond(FakeResponse::bytes(status, std::move(body), std::move(contentType)));
}

FakeRoute &FakeRoute::handle(Handler handler)
{
    handler_ = std::move(handler);
    return *this;
}

FakeRoute &FakeRoute::onlyIf(std::function<bool(const FakeRequest &)> condition)
{
    condition_ = std::move(condition);
    return *this;
}

FakeRoute &FakeRoute::delay(std::chrono::milliseconds pause)
{
    // Takes precedence over the delay of the whole service, even when it is zero, which makes one
    // route answer at once in a slow service.
    delay_ = pause;
    return *this;
}

FakeRoute &FakeRoute::hang()
{
    // The request is still logged and counted as a hit, but dispatch() stops before the handler
    // runs.
    hang_ = true;
    return *this;
}

FakeRoute &FakeRoute::stallAfter(qsizetype bytes)
{
    // The header announces the full length, so the client goes on waiting for the missing bytes.
    // cutAfter() sets the same two fields, and the later call wins.
    partial_ = Partial::Stall;
    partialBytes_ = bytes;
    return *this;
}

FakeRoute &FakeRoute::cutAfter(qsizetype bytes)
{
    partial_ = Partial::Cut;
    partialBytes_ = bytes;
    return *this;
}

FakeRoute &FakeRoute::trickle(qsizetype bytes, std::chrono::milliseconds every)
{
    // At least one byte per step, because 0 stands for "all at once" in a Delivery and would make
    // no progress.
    trickleBytes_ = qMax<qsizetype>(1, bytes);
    trickleEvery_ = every;
    return *this;
}

bool FakeRoute::matches(FakeRequest &request) const
{
    // A route made by when() is decided by its predicate alone; method, segments and condition_
    // are not looked at.
    if (predicate_)
        return predicate_(request);
    if (method_ != "*" && method_ != request.method)
        return false;
    // The path is split while still percent-encoded, so "/files/{name}" matches "/files/a%2Fb" and
    // gives name the value "a/b". Fixed segments are compared in their encoded form, and the
    // number of segments has to be equal.
    const QList<QByteArray> got = request.path.split('/');
    if (got.size() != segments_.size())
        return false;
    QHash<QString, QString> params;
    for (qsizetype i = 0; i < got.size(); ++i) {
        const QByteArray &want = segments_[i];
        // The size test makes a bare "{}" an ordinary segment, since it has no name to store
        // under.
        if (want.size() > 2 && want.startsWith('{') && want.endsWith('}')) {
            if (got[i].isEmpty())
                return false;
            params.insert(QString::fromUtf8(want.mid(1, want.size() - 2)), QUrl::fromPercentEncoding(got[i]));
        } else if (want != got[i]) {
            return false;
        }
    }
    // The condition has to see the path parameters, so they are put in the request before it is
    // called. They are swapped back when it says no, so the next route tried gets the request as
    // it was.
    std::swap(request.params, params);
    if (condition_ && !condition_(request)) {
        std::swap(request.params, params);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------

struct FakeService::Connection
{
    // Counts from 1 and is copied into each request, so a test can see whether two requests shared
    // a connection.
    int id = 0;
    QPointer<QTcpSocket> socket;
    // Bytes read but not yet taken as a request. It may hold part of one request or several sent
    // in a row.
    QByteArray buffer;
    bool busy = false; // a request is being answered, or never will be
    bool continued = false; // "100 Continue" sent for the request being read
    // A late answer or the next piece of a trickle, on the program's clock: a test that installed
    // a fake clock moves it to let the answer go. Cancelled with the connection.
    std::unique_ptr<TimerHandle> pending;
};

// What to write for one request.
struct FakeService::Delivery
{
    // The answer and the route's settings are copied here, so an answer that is waiting does not
    // need its route any more and clearRoutes() does not disturb it.
    FakeResponse response;
    FakeRoute::Partial partial = FakeRoute::Partial::None;
    qsizetype partialBytes = 0;
    qsizetype trickleBytes = 0; // 0: all at once
    std::chrono::milliseconds trickleEvery {0};
    bool closeAfter = false;
};

FakeService::FakeService(QObject *parent) : QObject(parent), server_(new QTcpServer(this))
{
    connect(server_, &QTcpServer::newConnection, this, &FakeService::onNewConnection);
    listen(0);
}

FakeService::~FakeService()
{
    dropAllConnections();
    stopListening();
    releasePort();
}

// While nothing listens (Refuse), a socket bound to the port without listening keeps it: connects
// to it are refused as before, and no other program (another test's fake service, run beside this
// one) can take the port meanwhile and answer in this service's place. No SO_REUSEADDR, so that
// nobody's bind can share it.
void FakeService::holdPort()
{
    // With port 0 no port has been chosen yet, so there is nothing to hold, and a port already
    // held is not bound twice.
    if (portHolder_ >= 0 || port_ == 0)
        return;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_port = htons(port_);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        qWarning("FakeService: cannot keep 127.0.0.1:%u while refusing", unsigned(port_));
        ::close(fd);
        return;
    }
    portHolder_ = fd;
}

void FakeService::releasePort()
{
    if (portHolder_ >= 0) {
        ::close(portHolder_);
        portHolder_ = -1;
    }
}

bool FakeService::listen(quint16 port)
{
    // Moving to a port starts over in Answer mode with no connections. Routes, the log and the
    // kept answers stay.
    dropAllConnections();
    stopListening();
    port_ = port;
    mode_ = Mode::Answer;
    return startListening(kDefaultBacklog);
}

bool FakeService::startListening(int backlog)
{
    // The holder has to let go first, or it would block this service's own bind. The backlog also
    // has to be set before listen(), which is when it takes effect.
    releasePort();
    server_->setListenBacklogSize(backlog);
    if (!server_->listen(QHostAddress::LocalHost, port_)) {
        qWarning("FakeService: cannot listen on 127.0.0.1:%u: %s", unsigned(port_),
                 qPrintable(server_->errorString()));
        return false;
    }
    // Replaces a requested 0 with the port the system chose, so that a later restart returns to
    // the same port and url() stays right.
    port_ = server_->serverPort();
    return true;
}

void FakeService::stopListening()
{
    if (server_->isListening())
        server_->close();
    // The filler exists only for ConnectTimeout, so stopping the server also ends that mode's hold
    // on the queue.
    if (filler_) {
        filler_->abort();
        filler_->deleteLater();
        filler_ = nullptr;
    }
}

QString FakeService::url(const QString &path) const
{
    // Uses port_, not the server's own port, so the address stays the same while the service
    // refuses. The path is added after arg(), so a percent sign in it is not taken for a place
    // marker.
    return QStringLiteral("http://127.0.0.1:%1").arg(port_) + path;
}

FakeRoute &FakeService::on(const QByteArray &method, const QString &pathPattern)
{
    auto route = std::make_unique<FakeRoute>();
    route->method_ = method.toUpper();
    route->segments_ = pathPattern.toUtf8().split('/');
    route->respond(FakeResponse::empty(200));
    // Routes are held by pointer, so the returned reference stays good while more routes are
    // added, until clearRoutes(). A route that is not configured further answers 200 with an empty
    // body.
    routes_.push_back(std::move(route));
    return *routes_.back();
}

FakeRoute &FakeService::when(std::function<bool(const FakeRequest &)> predicate)
{
    auto route = std::make_unique<FakeRoute>();
    route->predicate_ = std::move(predicate);
    route->respond(FakeResponse::empty(200));
    routes_.push_back(std::move(route));
    return *routes_.back();
}

void FakeService::clearRoutes()
{
    routes_.clear();
}

QList<FakeRequest> FakeService::requestsTo(const QByteArray &method, const QByteArray &path) const
{
    QList<FakeRequest> out;
    for (const FakeRequest &r : log_)
        if (r.method == method && r.path == path)
            out.append(r);
    return out;
}

std::optional<FakeRequest> FakeService::requestWith(const QByteArray &method, const QByteArray &path,
                                                    const QString &key, const QString &value) const
{
    for (const FakeRequest &r : log_)
        if (r.method == method && r.path == path && r.queryValue(key) == value)
            return r;
    return std::nullopt;
}

void FakeService::setMode(Mode mode)
{
    // Setting the current mode again does nothing; in particular it does not restart the
    // FailEveryThird count.
    if (mode == mode_)
        return;
    const Mode previous = mode_;
    mode_ = mode;
    switch (mode) {
    case Mode::Answer:
    case Mode::Hang:
    case Mode::FailEveryThird:
        flakyRequests_ = 0;
        flakyFailures_ = 0;
        // Only these two modes change how the port listens. Switching among the other three leaves
        // connections open, and one already left hanging stays that way even after going back to
        // Answer.
        if (previous == Mode::Refuse || previous == Mode::ConnectTimeout) {
            stopListening();
            startListening(kDefaultBacklog);
        }
        break;
    case Mode::Refuse:
        dropAllConnections();
        stopListening();
        // The port can be bound only once the server has closed its listening socket, so this
        // comes last.
        holdPort();
        break;
    case Mode::ConnectTimeout: {
        // Backlog 0 leaves room for one connection in the kernel's accept queue. The filler takes
        // it and is never accepted, so every later connect waits for an answer that never comes.
        dropAllConnections();
        stopListening();
        if (!startListening(0))
            break;
        // Keeps the server from taking the filler out of the kernel's queue, which would free the
        // place it has to occupy.
        server_->pauseAccepting();
        filler_ = new QTcpSocket(this);
        filler_->connectToHost(QHostAddress::LocalHost, port_);
        // Waits so that the queue is already full when setMode() returns and the caller's next
        // connect meets it.
        if (!filler_->waitForConnected(2000))
            qWarning("FakeService: the filler connection did not complete");
        break;
    }
    }
}

void FakeService::onNewConnection()
{
    while (QTcpSocket *socket = server_->nextPendingConnection()) {
        if (mode_ == Mode::Refuse || mode_ == Mode::ConnectTimeout) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        socket->setParent(this);
        auto c = std::make_shared<Connection>();
        c->id = ++connectionCount_;
        c->socket = socket;
        connections_.push_back(c);
        // The handlers hold a weak reference so that connections_ decides how long the record
        // lives; a handler that runs after the removal finds nothing to lock.
        std::weak_ptr<Connection> weak = c;
        connect(socket, &QTcpSocket::readyRead, this, [this, weak]() {
            if (auto conn = weak.lock())
                serve(conn);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, weak]() {
            if (auto conn = weak.lock())
                dropConnection(conn.get());
        });
        // Bytes may have arrived before readyRead was connected, and no signal would come for
        // them, so they are served by hand.
        if (socket->bytesAvailable() > 0)
            serve(c);
    }
}

void FakeService::dropConnection(const Connection *c)
{
    for (auto it = connections_.begin(); it != connections_.end(); ++it) {
        if (it->get() != c)
            continue;
        auto keep = *it; // the socket's signals may still refer to it during this call
        connections_.erase(it);
        if (keep->socket) {
            // abort() emits disconnected, whose handler would call back into this method, so the
            // signals are cut first.
            keep->socket->disconnect(this);
            keep->socket->abort();
            keep->socket->deleteLater();
        }
        return;
    }
}

void FakeService::dropAllConnections()
{
    // Each call removes the front entry, so the loop ends, and no iterator is held across the
    // removal.
    while (!connections_.empty())
        dropConnection(connections_.front().get());
}

// Reads whole requests from the connection's buffer and answers them in order, one at a time.
void FakeService::serve(const std::shared_ptr<Connection> &c)
{
    if (!c->socket)
        return;
    // Bytes are read even while the connection is busy. They wait in the buffer until the current
    // answer is out and serve() is called again.
    c->buffer.append(c->socket->readAll());
    while (!c->busy && c->socket) {
        QByteArray &buf = c->buffer;
        const qsizetype headerEnd = buf.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (buf.size() > kMaxHeaderBytes)
                dropConnection(c.get());
            return;
        }
        const QList<QByteArray> lines = buf.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
        if (requestLine.size() != 3) {
            Delivery bad {FakeResponse::empty(400), FakeRoute::Partial::None, 0, true};
            deliver(c, bad);
            return;
        }
        FakeRequest request;
        request.method = requestLine[0];
        const QByteArray target = requestLine[1];
        const qsizetype q = target.indexOf('?');
        // The path stays percent-encoded and without the query, which is the form routes,
        // requestsTo() and requestWith() compare.
        request.path = q < 0 ? target : target.left(q);
        request.rawQuery = q < 0 ? QByteArray() : target.mid(q + 1);
        request.headers = parseHeaderLines(lines.mid(1));
        request.connection = c->id;

        qsizetype end = headerEnd + 4;
        if (request.header("Transfer-Encoding").toLower().contains("chunked")) {
            // Nothing has been removed from the buffer yet, so an incomplete request is simply
            // read again from its start when more bytes come.
            if (!decodeChunked(buf, end, request.body, end))
                return;
        } else {
            // A missing or unreadable Content-Length reads as 0, which means no body.
            const qint64 length = request.header("Content-Length").trimmed().toLongLong();
            if (buf.size() < end + length) {
                // The client holds its body back until it gets this interim answer. The flag stops
                // it from being sent again at each new piece and is cleared once the request is
                // complete.
                if (!c->continued && request.header("Expect").toLower() == "100-continue") {
                    c->continued = true;
                    c->socket->write("HTTP/1.1 100 Continue\r\n\r\n");
                }
                return;
            }
            request.body = buf.mid(end, length);
            end += length;
        }
        // The request leaves the buffer before it is answered, so the next pass starts at the
        // request after it.
        buf.remove(0, end);
        c->continued = false;

        const QByteArray connectionHeader = request.header("Connection").toLower();
        // HTTP/1.1 stays open unless the client says "close"; HTTP/1.0 closes unless it says
        // "keep-alive".
        const bool closeAfter = connectionHeader.contains("close")
                || (requestLine[2] == "HTTP/1.0" && !connectionHeader.contains("keep-alive"));
        if (!dispatch(c, std::move(request), closeAfter))
            return;
    }
}

// Finds the route, logs the request and answers it now or later. Gives true when the connection
// is free for its next request.
bool FakeService::dispatch(const std::shared_ptr<Connection> &c, FakeRequest request, bool closeAfter)
{
    FakeRoute *route = nullptr;
    // Searched from the newest, so a route added later overrides an earlier one that matches the
    // same request.
    for (auto it = routes_.rbegin(); it != routes_.rend(); ++it) {
        if ((*it)->matches(request)) {
            route = it->get();
            break;
        }
    }
    // Logged before the mode or the route has its say, so requests that hang, fail or find no
    // route are in the log too, with the parameters the match filled in.
    log_.append(request);
    Q_EMIT requestReceived(request);

    // A write whose key came before is answered in the route's place.
    const std::optional<FakeResponse> kept = keptAnswer(request);
    // Clearing the route keeps its handler from running a second time; its hit count, delay and
    // partial settings do not apply either.
    if (kept)
        route = nullptr;
    if (route)
        ++route->hits_;
    if (mode_ == Mode::Hang || (route && route->hang_)) {
        c->busy = true;
        return false;
    }

    Delivery delivery;
    delivery.closeAfter = closeAfter;
    // Requests 3, 9 and 15 get a 503 without the route being run; requests 6, 12 and 18 run the
    // route and then lose the connection. The count rises in this mode only, because the mode is
    // tested first.
    if (mode_ == Mode::FailEveryThird && ++flakyRequests_ % 3 == 0) {
        if (++flakyFailures_ % 2 == 1) {
            delivery.response = FakeResponse::json(503, Json {{"message", "Servicio no disponible"}});
            return deliver(c, delivery);
        }
        if (route)
            runRoute(*route, request); // done, but the answer is lost
        dropConnection(c.get());
        return false;
    }
    if (kept) {
        delivery.response = *kept;
    } else if (route) {
        delivery.response = runRoute(*route, request);
        // Status 0: no answer at all; the connection is closed once the route has run (the work
        // done, the reply lost).
        if (delivery.response.status == 0) {
            dropConnection(c.get());
            return false;
        }
        delivery.partial = route->partial_;
        delivery.partialBytes = route->partialBytes_;
        delivery.trickleBytes = route->trickleBytes_;
        delivery.trickleEvery = route->trickleEvery_;
    } else {
        Json notFound = {
                {"message",
                 "Ruta no encontrada: " + request.method.toStdString() + " " + request.path.toStdString()}};
        delivery.response = FakeResponse::json(404, notFound);
    }

    // The route has already run at this point; only its answer waits. Kept answers and 404s have
    // no route and use the delay of the service.
    const std::chrono::milliseconds pause = route && route->delay_ ? *route->delay_ : delay_;
    if (pause.count() <= 0)
        return deliver(c, delivery);

    c->busy = true;
    std::weak_ptr<Connection> weak = c;
    QPointer<FakeService> self(this);
    c->pending = appClock().schedule(pause, [self, weak, delivery]() {
        auto conn = weak.lock();
        if (!self || !conn || !conn->socket)
            return;
        // True means the connection is free again, so requests that arrived during the wait are
        // served now.
        if (self->deliver(conn, delivery))
            self->serve(conn);
    });
    return false;
}

std::optional<FakeResponse> FakeService::keptAnswer(const FakeRequest &request)
{
    const QByteArray key = request.header("Idempotency-Key");
    const auto it = key.isEmpty() ? kept_.constEnd() : kept_.constFind(key);
    if (it == kept_.constEnd())
        return std::nullopt;
    // One key stands for one method and path; used for another, it gets 422. The body is not
    // compared.
    if (it->method != request.method || it->path != request.path)
        return FakeResponse::json(
                422, Json {{"message", "La clave de idempotencia ya se usó para otra solicitud"}});
    ++answeredAgain_;
    return it->response;
}

// Runs the route and keeps its answer when the request is a keyed write it did.
FakeResponse FakeService::runRoute(FakeRoute &route, const FakeRequest &request)
{
    FakeResponse response = route.handler_(request);
    const QByteArray key = request.header("Idempotency-Key");
    // Only 2xx answers are kept, so a failed write can be sent again with the same key and really
    // runs. Status 0 is outside the range, so a route that drops its reply that way is not
    // remembered.
    if (!key.isEmpty() && response.status >= 200 && response.status <= 299)
        kept_.insert(key, {request.method, request.path, response});
    return response;
}

bool FakeService::deliver(const std::shared_ptr<Connection> &c, const Delivery &d)
{
    QTcpSocket *socket = c->socket;
    if (!socket)
        return false;
    const FakeResponse &r = d.response;
    QByteArray head = "HTTP/1.1 " + QByteArray::number(r.status) + ' ' + reasonPhrase(r.status) + "\r\n";
    if (!r.contentType.isEmpty())
        head += "Content-Type: " + r.contentType + "\r\n";
    // This is the length of the whole body even when only a part is written, which is how a client
    // notices a stalled or cut answer.
    head += "Content-Length: " + QByteArray::number(r.body.size()) + "\r\n";
    head += d.closeAfter ? "Connection: close\r\n" : "Connection: keep-alive\r\n";
    for (const auto &[key, value] : r.headers)
        head += key + ": " + value + "\r\n";
    head += "\r\n";

    switch (d.partial) {
    case FakeRoute::Partial::None:
        // A body of 10 bytes with a step of 4 goes out as 4 with the header, then 4, then 2. A
        // body that fits in one step is written whole.
        if (d.trickleBytes > 0 && r.body.size() > d.trickleBytes) {
            socket->write(head + r.body.left(d.trickleBytes));
            c->busy = true;
            trickleRest(c, r.body.mid(d.trickleBytes), d);
            return false;
        }
        socket->write(head + r.body);
        break;
    case FakeRoute::Partial::Stall:
        socket->write(head + r.body.left(d.partialBytes));
        c->busy = true; // the rest never comes
        return false;
    case FakeRoute::Partial::Cut:
        socket->write(head + r.body.left(d.partialBytes));
        // Closes after the bytes already written have been sent, so the client does get the part
        // that was promised. busy stays set to keep serve() from taking another request.
        socket->disconnectFromHost();
        c->busy = true;
        return false;
    }
    if (d.closeAfter) {
        socket->disconnectFromHost();
        c->busy = true;
        return false;
    }
    // Also clears the flag that dispatch() set for a delayed answer.
    c->busy = false;
    return true;
}

void FakeService::trickleRest(const std::shared_ptr<Connection> &c, QByteArray rest, const Delivery &d)
{
    std::weak_ptr<Connection> weak = c;
    QPointer<FakeService> self(this);
    c->pending = appClock().schedule(d.trickleEvery, [self, weak, rest, d]() {
        auto conn = weak.lock();
        if (!self || !conn || !conn->socket)
            return;
        conn->socket->write(rest.left(d.trickleBytes));
        // Each step schedules the next with what is left. The last piece falls through, then
        // closes the connection or frees it and serves what has collected in the buffer.
        if (rest.size() > d.trickleBytes) {
            self->trickleRest(conn, rest.mid(d.trickleBytes), d);
            return;
        }
        if (d.closeAfter) {
            conn->socket->disconnectFromHost();
            return;
        }
        conn->busy = false;
        self->serve(conn);
    });
}
