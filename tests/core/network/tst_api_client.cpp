// ApiClient against the fake service: headers, bodies, queries, replies that fail, and requests
// that get no reply at all.

#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"
#include "core/network/http_reply.h"
#include "core/network/pedido.h"
#include "core/network/validation_errors.h"
#include "fake_clock.h"
#include "endless_reply_server.h"
#include "fake_service.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QtEndian>

#include <array>

#include <memory>

using namespace std::chrono_literals;
using NoReplyKind = RequestError::NoReplyKind;

// Lets the enum be a column of a test table. It has to stand at global scope and before the first
// `addColumn` or QFETCH that uses the type.
Q_DECLARE_METATYPE(NoReplyKind)

namespace {

// What a request ended with, for requests followed step by step.
struct Outcome
{
    // Set both after a reply and after a RequestError, so a test waits on this flag first and then
    // looks at `error`.
    bool done = false;
    // Stays empty when the request succeeded.
    std::optional<RequestError> error;
};

// The coroutine runs at once up to its first suspension, so the request is already on its way when
// this returns. It holds its own share of `outcome`, which can thus be written whenever the
// request ends. The decoded value is dropped, and an exception other than RequestError is not
// caught: `done` then stays false.
QCoro::Task<> follow(QCoro::Task<Json> task, std::shared_ptr<Outcome> outcome)
{
    try {
        co_await std::move(task);
    } catch (const RequestError &e) {
        outcome->error = e;
    }
    outcome->done = true;
}

// A server that reads each request whole and then closes its connection without answering: the
// moment Qt's HTTP layer sends a request again by itself.
class ClosingServer : public QObject
{
public:
    ClosingServer()
    {
        // No port is given, so the system picks a free one and tests running side by side do not
        // collide; `url` reads it back.
        server_.listen(QHostAddress(QHostAddress::LocalHost));
        // One signal can stand for several waiting connections, so the loop takes them until none
        // is left.
        connect(&server_, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    QString url(const QString &path) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()) + path;
    }
    // The request line and headers of each request read whole.
    const QList<QByteArray> &requests() const { return requests_; }

private:
    // Gathers the bytes of one connection until the headers and the announced body are complete,
    // notes the head in `requests_`, and closes without writing anything back.
    void serve(QTcpSocket *socket)
    {
        // The socket came as a child of the server; it now belongs to this object and lives as
        // long as it does.
        socket->setParent(this);
        // Shared by the successive calls of the lambda, because a request may arrive in several
        // reads.
        auto buffer = std::make_shared<QByteArray>();
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer]() {
            buffer->append(socket->readAll());
            const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
            // The blank line that ends the headers has not come yet: wait for the next read.
            if (headEnd < 0)
                return;
            const QByteArray head = buffer->left(headEnd);
            // Without the header, as in a GET, the length stays 0 and the request is complete at
            // the blank line.
            qint64 length = 0;
            // "content-length:" is 15 characters long, so `mid(15)` starts at the number;
            // `trimmed` takes off the blank before it and the CR left by splitting on LF.
            for (const QByteArray &line : head.split('\n'))
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            // The 4 is the blank line's own CR LF CR LF. With the headers ending at 120 and a body
            // of 300 bytes, it waits until 424 bytes are in.
            if (buffer->size() < headEnd + 4 + length)
                return;
            // Noted before the connection closes, so the record is complete by the time the client
            // can learn of the close. A request sent again would add a second entry, which is what
            // the test counts.
            requests_.append(head);
            buffer->clear();
            socket->disconnectFromHost();
        });
    }

    QTcpServer server_;
    QList<QByteArray> requests_;
};

// One call of the client, by name: "GET", "POST", "POST without body", "PUT", "PATCH", "DELETE",
// "DELETE without body", "multipart", "form". A write sends `key` (a fresh one when empty).
QCoro::Task<Json> call(ApiClient &api, const QByteArray &name, const QString &key = {})
{
    // The names match the rows made by `addCalls`, and all of them go to one path so that a single
    // route can serve them. The GET ignores `key`, as a read has none to send.
    const QString path = QStringLiteral("/pagos");
    // A body of over 50,000 bytes, so that a write is more than a few headers and the receiver has
    // to rely on its announced length.
    const Json body = {{"monto", 1500}, {"nota", std::string(50000, 'x')}};
    if (name == "GET")
        return api.get(path);
    if (name == "POST")
        return api.post(path, body, {}, key);
    // A null Json means no body at all, not the text "null".
    if (name == "POST without body")
        return api.post(path, Json(), {}, key);
    if (name == "PUT")
        return api.put(path, body, {}, key);
    if (name == "PATCH")
        return api.patch(path, body, {}, key);
    if (name == "DELETE")
        return api.del(path, body, {}, key);
    if (name == "DELETE without body")
        return api.del(path, Json(), {}, key);
    if (name == "multipart") {
        ApiClient::Multipart form;
        form.fields = {{QStringLiteral("nota"), QStringLiteral("comprobante")}};
        // The empty third value leaves the file's content type to the client.
        form.files
                = {{QStringLiteral("archivo"), QStringLiteral("a.pdf"), QString(), QByteArray(30000, 'p')}};
        return api.postMultipart(path, std::move(form), {}, key);
    }
    // The last name left. The check is compiled out of builds without assertions, where an unknown
    // name would be sent as the form.
    Q_ASSERT(name == "form");
    return api.postForm(path, {{QStringLiteral("canal"), QStringLiteral("privado")}}, std::nullopt, key);
}

// Shared by the tests that put every kind of call through `call`, so a new kind is added here and
// there together.
void addCalls()
{
    QTest::addColumn<QByteArray>("name");
    for (const char *name : {"GET", "POST", "POST without body", "PUT", "PATCH", "DELETE",
                             "DELETE without body", "multipart", "form"})
        QTest::newRow(name) << QByteArray(name);
}

// The CRC-32 that a gzip trailer needs, worked out a byte at a time from a table. Qt's own
// `qChecksum` gives 16 bits and cannot serve.
quint32 crc32DeGzip(const QByteArray &bytes)
{
    // Built on the first call and kept. Each entry is the effect of one byte's eight shifts: 128
    // shifts seven times down to 1, and the eighth step gives 0xEDB88320, so `t[128]` is that
    // constant.
    static const auto tabla = [] {
        std::array<quint32, 256> t {};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // The register starts with all bits set and is inverted at the end, as the standard asks;
    // empty input therefore gives 0.
    quint32 crc = 0xFFFFFFFFu;
    for (const char b : bytes)
        crc = tabla[(crc ^ quint8(b)) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// `bytes` as a body of the given Content-Encoding: "deflate" (a zlib stream) or "gzip".
QByteArray comprimido(const QByteArray &bytes, const QByteArray &encoding)
{
    // Qt puts four bytes with the uncompressed length ahead of the zlib stream; no HTTP client
    // expects them.
    const QByteArray zlib = qCompress(bytes, 9).mid(4); // without Qt's length prefix
    // In HTTP "deflate" names the zlib format, with its head and checksum, so the stream goes as
    // it is.
    if (encoding == "deflate")
        return zlib;
    // The ten-byte gzip head: its two marks, method 8 (deflate), no flags, no time and an unknown
    // system. The length is given because the text contains NUL bytes.
    QByteArray gzip("\x1f\x8b\x08\0\0\0\0\0\0\xff", 10);
    // Two bytes of zlib head and four of Adler-32 checksum make the 6 taken off; gzip wraps the
    // same deflate data in its own head and trailer.
    gzip += zlib.mid(2, zlib.size() - 6); // the raw deflate data, without the zlib head and checksum
    // The trailer is the CRC and then the size, both of the uncompressed bytes and both
    // little-endian whatever the machine. A decoder that checks them would reject the reply if
    // either were wrong.
    const quint32 pie[2] = {qToLittleEndian(crc32DeGzip(bytes)), qToLittleEndian(quint32(bytes.size()))};
    gzip.append(reinterpret_cast<const char *>(pie), sizeof pie);
    return gzip;
}

} // namespace

using Framing = EndlessReplyServer::Framing;
// Allows the framing to be a test column; the alias above gives the macro a name without `::`.
Q_DECLARE_METATYPE(Framing)

class TestApiClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs before every test and every data row, so each one starts with no routes and an empty
    // request log.
    void init();
    void cleanup();

    // First, while the peak memory of the process is still that of its start.
    void oversizedReplyIsRefused_data();
    // QTest follows the order of declaration, so moving this below a test that uses much memory
    // would spoil its measure.
    void oversizedReplyIsRefused();

    void sendsDefaultHeadersAndToken();
    void tokenAppliesToLaterRequests();
    void sendsAndDecodesJson_data();
    void sendsAndDecodesJson();
    void encodesQueryItems();
    void keepsIdentifiersInOneSegment();
    void failedStatusCarriesTheReply_data();
    void failedStatusCarriesTheReply();
    void undecodableSuccessIsAFormatError_data();
    void undecodableSuccessIsAFormatError();
    void noReply_data();
    void noReply();
    void slowButMovingReplyArrives();
    void defaultTimeOuts_data();
    void defaultTimeOuts();
    void tricklingReplyEndsAtTheTotalTimeOut();
    void unansweredServiceIsRememberedUntilItAnswers();
    void uploadsMultipart();
    void uploadTooLargeSaysSo_data();
    void uploadTooLargeSaysSo();
    void compressedReplyIsCappedAsItInflates_data();
    void compressedReplyIsCappedAsItInflates();
    void downloadsBytes();
    void downloadsToAFile();
    void refusesTokensThatAreNotTokens_data();
    void refusesTokensThatAreNotTokens();
    void largeRepliesAreDecoded_data();
    void largeRepliesAreDecoded();
    void writeIsSentOnceWhenTheConnectionCloses_data();
    void writeIsSentOnceWhenTheConnectionCloses();
    void writesCarryAnIdempotencyKey_data();
    void writesCarryAnIdempotencyKey();

private:
    // Time-outs well above what a loaded machine takes to answer on loopback.
    std::unique_ptr<ApiClient> client(ApiTimeouts timeouts = {10000ms, 10000ms});

    // Replaced for every row. The clients are locals of the tests, so they are gone before
    // `cleanup` destroys it.
    std::unique_ptr<FakeService> service_;
};

void TestApiClient::init()
{
    service_ = std::make_unique<FakeService>();
}

void TestApiClient::cleanup()
{
    service_.reset();
}

std::unique_ptr<ApiClient> TestApiClient::client(ApiTimeouts timeouts)
{
    // The base ends in a slash and the paths begin with one, yet the requests must arrive with a
    // single slash between them: joining the two is the client's work.
    return std::make_unique<ApiClient>(service_->url(QStringLiteral("/gestion/api/")), timeouts);
}

void TestApiClient::sendsDefaultHeadersAndToken()
{
    // The first reply offers a cookie, so the later check for a missing Cookie header has
    // something that could have been kept.
    FakeResponse withCookie = FakeResponse::json(200, Json::object());
    withCookie.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sesion=abc; Path=/")));
    service_->on("GET", QStringLiteral("/gestion/api/me")).respond(withCookie);
    auto api = client();

    testkit::run(api->get(QStringLiteral("/me")));
    FakeRequest r = service_->lastRequest();
    QCOMPARE(r.path, QByteArray("/gestion/api/me"));
    QCOMPARE(r.header("Accept"), QByteArray("application/json"));
    // Before a token is set the header is absent altogether, not sent empty.
    QVERIFY(!r.hasHeader("Authorization"));

    api->setToken(QStringLiteral("tok-123"));
    QVERIFY(api->hasToken());
    testkit::run(api->get(QStringLiteral("/me")));
    r = service_->lastRequest();
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-123"));
    QVERIFY(!r.hasHeader("Cookie")); // no cookie jar: only the headers this client sets

    // Taking the token away must show in the very next request, not just in `hasToken`.
    api->setToken(std::nullopt);
    QVERIFY(!api->hasToken());
    testkit::run(api->get(QStringLiteral("/me")));
    QVERIFY(!service_->lastRequest().hasHeader("Authorization"));
}

void TestApiClient::tokenAppliesToLaterRequests()
{
    // The 200 ms delay of the slow route counts on this clock, so its reply cannot come before the
    // test moves it.
    FakeClock clock;
    FakeClock::Installed installed(clock);
    service_->on("GET", QStringLiteral("/gestion/api/lenta")).respond(200, Json::object()).delay(200ms);
    service_->on("GET", QStringLiteral("/gestion/api/rapida")).respond(200, Json::object());
    auto api = client();
    api->setToken(QStringLiteral("vieja"));
    auto slow = std::make_shared<Outcome>();
    // The request is made here, with the old token, before the next line changes it. The task is
    // kept in `running` while the request goes on.
    auto running = follow(api->get(QStringLiteral("/lenta")), slow);
    api->setToken(QStringLiteral("nueva"));
    testkit::run(api->get(QStringLiteral("/rapida")));
    // The first request is still under way when the token changes and the second is answered.
    QVERIFY(testkit::waitUntil([&]() { return !service_->requestsTo("GET", "/gestion/api/lenta").isEmpty(); }));
    QVERIFY(!slow->done);
    // Exactly the route's delay: only now can the slow request be answered.
    clock.advance(200ms);
    QVERIFY(testkit::waitUntil([&]() { return slow->done; }));
    QVERIFY(!slow->error);

    // The request that was already under way keeps the token it started with; the change counts
    // from the next one on.
    QCOMPARE(service_->requestsTo("GET", "/gestion/api/lenta").value(0).bearerToken(),
             QStringLiteral("vieja"));
    QCOMPARE(service_->requestsTo("GET", "/gestion/api/rapida").value(0).bearerToken(),
             QStringLiteral("nueva"));
}

void TestApiClient::sendsAndDecodesJson_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QByteArray>("sent"); // "" = no body
    QTest::addColumn<QByteArray>("answered"); // the reply's body
    QTest::addColumn<QByteArray>("decoded"); // what the caller gets, written back

    // The keys are out of alphabetical order and the price has a zero decimal, so sorting the keys
    // or writing 21 for 21.0 would both show in a comparison of bytes.
    const QByteArray order = R"({"z":1,"a":[true,null],"precio":21.0,"id":1234})";
    QTest::newRow("GET") << QByteArray("GET") << QByteArray() << order << order;
    QTest::newRow("POST keeps 21.0 and key order")
            << QByteArray("POST") << order << QByteArray(R"({"ok":true})") << QByteArray(R"({"ok":true})");
    QTest::newRow("POST without body")
            << QByteArray("POST") << QByteArray() << QByteArray("[]") << QByteArray("[]");
    // The ñ must travel as plain UTF-8, as the sent bytes are compared with no JSON escape; the
    // reply is a bare string, not an object.
    QTest::newRow("PUT") << QByteArray("PUT") << QByteArray(R"({"nombre":"Doña Rosa"})")
                         << QByteArray(R"("hecho")") << QByteArray(R"("hecho")");
    QTest::newRow("PATCH") << QByteArray("PATCH") << QByteArray(R"({"activo":false})") << QByteArray("12")
                           << QByteArray("12");
    // A success with nothing in it gives null, where parsing the empty text would fail.
    QTest::newRow("DELETE, empty reply is null")
            << QByteArray("DELETE") << QByteArray() << QByteArray() << QByteArray("null");
}

void TestApiClient::sendsAndDecodesJson()
{
    QFETCH(QByteArray, verb);
    QFETCH(QByteArray, sent);
    QFETCH(QByteArray, answered);
    QFETCH(QByteArray, decoded);

    service_->on(verb, QStringLiteral("/gestion/api/cosas")).respondBytes(200, answered, "application/json");
    auto api = client();
    const QString path = QStringLiteral("/cosas");
    // No bytes to send becomes a null Json, which the client must take as "no body".
    const Json body = sent.isEmpty() ? Json() : Json::parse(sent.toStdString());
    Json result;
    if (verb == "GET")
        result = testkit::run(api->get(path));
    else if (verb == "POST")
        result = testkit::run(api->post(path, body));
    else if (verb == "PUT")
        result = testkit::run(api->put(path, body));
    else if (verb == "PATCH")
        result = testkit::run(api->patch(path, body));
    else
        result = testkit::run(api->del(path, body));

    // Compared as written text, not as JSON values, so that key order and number format count.
    QCOMPARE(QByteArray::fromStdString(result.dump()), decoded);
    const FakeRequest r = service_->lastRequest();
    QCOMPARE(r.method, verb);
    QCOMPARE(r.body, sent);
    // A Content-Type goes only with a body; for an empty one the fake's header reads as empty.
    QCOMPARE(r.header("Content-Type"), sent.isEmpty() ? QByteArray() : QByteArray("application/json"));
    // A write without a body must still announce a length of 0, so the service does not wait for
    // one.
    if (verb != "GET")
        QCOMPARE(r.header("Content-Length"), QByteArray::number(sent.size()));
}

void TestApiClient::encodesQueryItems()
{
    service_->on("GET", QStringLiteral("/gestion/api/articulos")).respond(200, Json::array());
    auto api = client();
    // Left bare, the `&` would split the value and the `#` would cut the URL there. The repeated
    // name shows that the items are a list, not a map.
    const ApiClient::Query query = {{QStringLiteral("buscar"), QStringLiteral("C++ & té=1 #2")},
                                    {QStringLiteral("pagina"), QStringLiteral("2")},
                                    {QStringLiteral("buscar"), QStringLiteral("50%")}};
    testkit::run(api->get(QStringLiteral("/articulos"), query));

    const FakeRequest r = service_->lastRequest();
    QCOMPARE(r.path, QByteArray("/gestion/api/articulos"));
    // Decoded again, the three items must come in the order given, with both values of "buscar".
    const auto items = r.query().queryItems(QUrl::FullyDecoded);
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0], qMakePair(QStringLiteral("buscar"), QStringLiteral("C++ & té=1 #2")));
    QCOMPARE(items[1], qMakePair(QStringLiteral("pagina"), QStringLiteral("2")));
    QCOMPARE(items[2], qMakePair(QStringLiteral("buscar"), QStringLiteral("50%")));
}

void TestApiClient::keepsIdentifiersInOneSegment()
{
    // The route takes a single segment for the identifier, so an unescaped slash in it would not
    // match.
    service_->on("POST", QStringLiteral("/gestion/api/ventas/{id}/anular")).respond(200, Json::object());
    auto api = client();
    testkit::run(api->post(ApiEndpoints::ventaAnular(QStringLiteral("a/b?c#d ñ"))));
    const FakeRequest r = service_->lastRequest();
    // The slash, question mark and hash are escaped as %2F, %3F and %23, the blank as %20, and ñ
    // as its two UTF-8 bytes, C3 and B1.
    QCOMPARE(r.path, QByteArray("/gestion/api/ventas/a%2Fb%3Fc%23d%20%C3%B1/anular"));
    QCOMPARE(r.params.value(QStringLiteral("id")), QStringLiteral("a/b?c#d ñ"));
    // An empty query proves that the identifier's question mark did not start one.
    QVERIFY(r.rawQuery.isEmpty());

    // QUrl turns %2E back into a dot, so a dot segment cannot be sent safely: refused unsent.
    for (const QString &id : {QStringLiteral(".."), QStringLiteral(".")}) {
        QVERIFY_THROWS_EXCEPTION(AppError, testkit::run(api->post(ApiEndpoints::ventaAnular(id))));
        // Here the path is put together by hand, so the refusal must hold for any path given to
        // the client and not only for those of the endpoint helpers.
        QVERIFY_THROWS_EXCEPTION(
                AppError, testkit::run(api->get(QStringLiteral("/ventas/") + id + QStringLiteral("/x"))));
    }
    // Neither still on its way nor ever received: the log holds just the first call.
    QCOMPARE(testkit::requestsUnderWay(*api), 0);
    QCOMPARE(service_->requests().size(), 1);
}

void TestApiClient::failedStatusCarriesTheReply_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("decoded");

    QTest::newRow("400") << 400 << QByteArray(R"({"message":"Solicitud inválida"})")
                         << QByteArray(R"({"message":"Solicitud inválida"})");
    QTest::newRow("401") << 401 << QByteArray(R"({"message":"Unauthenticated."})")
                         << QByteArray(R"({"message":"Unauthenticated."})");
    QTest::newRow("422 with errors") << 422 << QByteArray(R"({"errors":{"email":["Ya existe"]}})")
                                     << QByteArray(R"({"errors":{"email":["Ya existe"]}})");
    // A body that is not JSON must not replace the status error with a format error: the decoded
    // body is null and the raw bytes are kept.
    QTest::newRow("500, not JSON") << 500 << QByteArray("<html>boom</html>") << QByteArray("null");
    QTest::newRow("503, empty") << 503 << QByteArray() << QByteArray("null");
}

void TestApiClient::failedStatusCarriesTheReply()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, decoded);

    service_->on("POST", QStringLiteral("/gestion/api/login")).respondBytes(status, body, "application/json");
    auto api = client();
    try {
        testkit::run(api->post(QStringLiteral("/login"), Json {{"email", "a@b.c"}}));
        // Without this a request that wrongly succeeds would leave the try block and pass the
        // test.
        QFAIL("the request did not fail");
    } catch (const RequestError &e) {
        QVERIFY(e.hasReply());
        QCOMPARE(e.status(), status);
        // A null body is written back as "null", which is what the rows with an unreadable or
        // empty body expect.
        QCOMPARE(QByteArray::fromStdString(e.reply()->body.dump()), decoded);
        QCOMPARE(e.reply()->rawBody, body);
        // What the caller sent must not leak into the text of the error.
        QVERIFY(!e.message().contains(QLatin1String("a@b.c")));
    }
}

void TestApiClient::undecodableSuccessIsAFormatError_data()
{
    QTest::addColumn<QByteArray>("body");
    // 12,000 arrays one inside the other: a parser or destructor that recurses once per level
    // could run out of stack.
    const QByteArray deep = QByteArray(12000, '[') + '0' + QByteArray(12000, ']');
    QTest::newRow("not JSON") << QByteArray("<html>");
    QTest::newRow("12,000 levels, then a key") << QByteArray("{\"a\":" + deep + ",\"b\":1}");
    // Above the size decoded on a worker thread.
    QTest::newRow("deep, decoded off the thread")
            << QByteArray("{\"relleno\":\"" + QByteArray(ApiClient::kParseOffThreadBytes, 'x') + "\",\"a\":" + deep
                          + ",\"b\":1}");
    // The 18 bytes are two objects of 8, the NUL between them and the literal's own final NUL.
    // Without the length the body would end at the first NUL and be valid JSON.
    QTest::newRow("NUL after the value") << QByteArray("{\"id\":1}\0{\"id\":2}", 18);
}

void TestApiClient::undecodableSuccessIsAFormatError()
{
    QFETCH(QByteArray, body);
    service_->on("GET", QStringLiteral("/gestion/api/me")).respondBytes(200, body, "application/json");
    auto api = client();
    // The service did answer, so this is a FormatError and not a RequestError, which would speak
    // of a failed request.
    QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(api->get(QStringLiteral("/me"))));
    // A failed reply is read leniently: the same body gives no decoded reply, and no crash.
    service_->on("GET", QStringLiteral("/gestion/api/mal")).respondBytes(422, body, "application/json");
    try {
        testkit::run(api->get(QStringLiteral("/mal")));
        QFAIL("a 422 was taken");
    } catch (const RequestError &e) {
        QCOMPARE(e.status(), 422);
        QVERIFY(e.reply()->body.is_null());
    }
}

void TestApiClient::noReply_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<NoReplyKind>("kind");

    // The first column names what `noReply` sets up on the service or the route; the second is the
    // kind that the client must report for it.
    QTest::newRow("nothing listens") << "refuse" << NoReplyKind::ConnectionRefused;
    QTest::newRow("connect hangs") << "connect" << NoReplyKind::Timeout;
    QTest::newRow("accepted, never answered") << "hang" << NoReplyKind::Timeout;
    QTest::newRow("body sent, never answered") << "hang-post" << NoReplyKind::Timeout;
    // The status has already arrived in these last two rows, but without its whole body the reply
    // still counts as none.
    QTest::newRow("status 200, body stalls") << "stall" << NoReplyKind::Timeout;
    QTest::newRow("status 200, body cut") << "cut" << NoReplyKind::ConnectionClosed;
}

void TestApiClient::noReply()
{
    QFETCH(QString, situation);
    QFETCH(NoReplyKind, kind);

    // Answers any method, so the GET and POST rows share it. The reference is kept because some
    // situations alter the route afterwards.
    FakeRoute &route = service_->on("*", QStringLiteral("/gestion/api/me"))
                               .respondBytes(200, QByteArray(R"({"id":1,"nombre":"x"})"), "application/json");
    if (situation == QLatin1String("refuse"))
        service_->setMode(FakeService::Mode::Refuse);
    else if (situation == QLatin1String("connect"))
        service_->setMode(FakeService::Mode::ConnectTimeout);
    else if (situation.startsWith(QLatin1String("hang")))
        route.hang();
    else if (situation == QLatin1String("stall"))
        route.stallAfter(5);
    else if (situation == QLatin1String("cut"))
        route.cutAfter(5);

    // Both limits are short because this test waits in real time.
    auto api = client({300ms, 300ms});
    QElapsedTimer elapsed;
    elapsed.start();
    // 200,000 characters, so that the POST row has a real body to send before its wait begins.
    const Json body = {{"nota", std::string(200000, 'x')}};
    try {
        if (situation == QLatin1String("hang-post"))
            testkit::run(api->post(QStringLiteral("/me"), body));
        else
            testkit::run(api->get(QStringLiteral("/me")));
        QFAIL("the request did not fail");
    } catch (const RequestError &e) {
        QVERIFY(!e.hasReply());
        QCOMPARE(e.noReplyKind(), kind);
    }
    // One connect and one receive limit add up to 600 ms. Ending under 1500 shows that the
    // client's own limits acted, not the much longer ones of the system.
    QVERIFY2(elapsed.elapsed() < 1500, qPrintable(QString::number(elapsed.elapsed())));
}

// The receive time-out counts from the last progress: a slow reply that keeps moving arrives.
void TestApiClient::slowButMovingReplyArrives()
{
    FakeClock clock;
    FakeClock::Installed installed(clock);
    // Cut every 8 bytes it makes four full pieces and a short last one.
    const QByteArray body = R"({"articulos":[1,2,3,4,5,6,7,8,9,10]})"; // 37 bytes: 5 pieces
    service_->on("GET", QStringLiteral("/gestion/api/articulos"))
            .respondBytes(200, body, "application/json")
            .trickle(8, 80ms);
    // Each wait of 80 ms is under the 200 ms limit, but the 320 ms of the whole reply are over it.
    auto api = client({200ms, 200ms});
    auto outcome = testkit::start(api->get(QStringLiteral("/articulos")));
    // The reply is a descendant of the client, and the only one there while a single request is
    // under way.
    auto *reply = api->findChild<QNetworkReply *>();
    QVERIFY(reply);
    // Each piece reaches the client before the clock moves on to the next one: 4 x 80 ms in all,
    // longer than the limit.
    int reads = 0;
    // Connected before the event loop runs again, so the first piece cannot be missed.
    connect(reply, &QNetworkReply::readyRead, reply, [&reads]() { ++reads; });
    QVERIFY(testkit::waitUntil([&]() { return reads > 0; }));
    // Starts at 2 because the first piece came without moving the clock.
    for (int piece = 2; piece <= 5; ++piece) {
        QVERIFY2(!outcome->done, qPrintable(QString::number(piece)));
        // Read before the clock moves, since the piece may arrive while `advance` is still
        // running.
        const int before = reads;
        clock.advance(80ms);
        QVERIFY(testkit::waitUntil([&]() { return outcome->done || reads > before; }));
    }
    QVERIFY(testkit::waitUntil([&]() { return outcome->done; }));
    // Passes a failure on with its own type and text, instead of hiding it behind the missing
    // value below.
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    QCOMPARE((*outcome->value)["articulos"].size(), 10u);
}

// The real limits, on a clock the test moves: 8 s for the connect, then 15 s without progress.
void TestApiClient::defaultTimeOuts_data()
{
    QTest::addColumn<bool>("connectHangs");
    QTest::addColumn<int>("limit");
    // In milliseconds; the test tries just before and just after each one.
    QTest::newRow("connect") << true << 8000;
    QTest::newRow("receive") << false << 15000;
}

void TestApiClient::defaultTimeOuts()
{
    QFETCH(bool, connectHangs);
    QFETCH(int, limit);

    FakeClock clock;
    FakeClock::Installed installed(clock);
    if (connectHangs)
        service_->setMode(FakeService::Mode::ConnectTimeout);
    else
        service_->on("GET", QStringLiteral("/gestion/api/me")).hang();

    // The defaults are the subject here, so the helper's longer limits are not used.
    auto api = client(ApiTimeouts());
    auto outcome = std::make_shared<Outcome>();
    auto running = follow(api->get(QStringLiteral("/me")), outcome);
    // The client has seen its connect start, or its request go out: the limit counts from there.
    auto *reply = api->findChild<QNetworkReply *>();
    QVERIFY(reply);
    // Both spies are set before the event loop runs, so neither signal can have gone by unseen.
    QSignalSpy started(reply, &QNetworkReply::socketStartedConnecting);
    QSignalSpy sent(reply, &QNetworkReply::requestSent);
    // The clock must not move sooner: time passed before the limit starts to count would not be
    // part of it, and the checks below would be off.
    QVERIFY(testkit::waitUntil([&]() { return connectHangs ? !started.isEmpty() : !sent.isEmpty(); }));
    // In the receive row the request has also reached the service, so what runs out is the wait
    // for an answer.
    QVERIFY(connectHangs || !service_->requests().isEmpty());
    // For the connect this stops at 7,900 ms with the request alive; the next step reaches 8,100
    // and ends it. For the receive the two points are 14,900 and 15,100.
    clock.advance(std::chrono::milliseconds(limit - 100));
    QVERIFY(!outcome->done);
    clock.advance(200ms);
    // Read straight after `advance`, with no wait: the limit's timer fires inside that call and
    // the request ends with it.
    QVERIFY(outcome->done);
    QCOMPARE(outcome->error->noReplyKind(), NoReplyKind::Timeout);
}

// A reply that moves a byte every 5 s never trips the receive time-out; the total one ends it.
void TestApiClient::tricklingReplyEndsAtTheTotalTimeOut()
{
    FakeClock clock;
    FakeClock::Installed installed(clock);
    // 200 bytes at one every 5 s would need over a quarter of an hour, so the body cannot finish
    // before the total limit.
    service_->on("GET", QStringLiteral("/gestion/api/estado"))
            .respondBytes(200, QByteArray(200, 'x'), "application/json")
            .trickle(1, 5000ms);
    auto api = client(ApiTimeouts());
    auto outcome = testkit::start(api->get(QStringLiteral("/estado")));
    auto *reply = api->findChild<QNetworkReply *>();
    QVERIFY(reply);
    int reads = 0;
    connect(reply, &QNetworkReply::readyRead, reply, [&reads]() { ++reads; });
    QVERIFY(testkit::waitUntil([&]() { return reads > 0; }));
    // With a total of 60 s this would be 12: eleven steps with the request alive, and the twelfth
    // ends it. The total has to be a multiple of 5 s, or the last step would stop short of it.
    const auto steps = ApiTimeouts().total / 5000ms;
    for (int step = 1; step < steps; ++step) {
        const int before = reads;
        clock.advance(5000ms);
        // The byte must reach the client before the clock moves again; otherwise two steps could
        // count as one pause without progress.
        QVERIFY(testkit::waitUntil([&]() { return outcome->done || reads > before; }));
        QVERIFY2(!outcome->done, qPrintable(QString::number(step)));
    }
    clock.advance(5000ms);
    QVERIFY(testkit::waitUntil([&]() { return outcome->done; }));
    QVERIFY(outcome->error);
    // `start` keeps the failure as an exception_ptr, whose type can only be looked at by throwing
    // it again.
    try {
        std::rethrow_exception(outcome->error);
    } catch (const RequestError &e) {
        QVERIFY(!e.hasReply());
        QCOMPARE(e.noReplyKind(), NoReplyKind::Timeout);
    }
}

// A request without any reply is remembered: the next one is still sent but given up at the shorter
// connect time-out, and a light HEAD of the service, every few seconds, clears the memory as soon
// as the service answers it, whatever its status.
void TestApiClient::unansweredServiceIsRememberedUntilItAnswers()
{
    FakeClock clock;
    FakeClock::Installed installed(clock);
    auto api = client(ApiTimeouts());
    // Counts the changes of state, not the failures: a second failed request must add nothing.
    QSignalSpy changes(api.get(), &ApiClient::sinRespuestaCambio);
    service_->setMode(FakeService::Mode::Refuse);
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(api->get(QStringLiteral("/me"))));
    QVERIFY(api->sinRespuesta());
    QCOMPARE(changes.size(), 1);
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(api->get(QStringLiteral("/me"))));
    QCOMPARE(changes.size(), 1); // told once

    service_->setMode(FakeService::Mode::ConnectTimeout);
    auto outcome = testkit::start(api->get(QStringLiteral("/ventas")));
    QNetworkReply *reply = nullptr;
    // Looked up by its path, because the client may hold a reply for its own check as well.
    for (QNetworkReply *r : api->findChildren<QNetworkReply *>())
        if (r->url().path().endsWith(QLatin1String("/ventas")))
            reply = r;
    QVERIFY(reply);
    QSignalSpy started(reply, &QNetworkReply::socketStartedConnecting);
    QVERIFY(testkit::waitUntil([&]() { return !started.isEmpty(); }));
    // 100 ms before the shorter limit the request is still alive; the 200 ms after that take it
    // 100 ms past the limit.
    clock.advance(ApiClient::kConnectSinRespuesta - 100ms);
    QVERIFY(!outcome->done);
    clock.advance(200ms);
    QVERIFY(testkit::waitUntil([&]() { return outcome->done; }));
    QVERIFY(outcome->error);

    service_->setMode(FakeService::Mode::Answer);
    // The check has not been sent so far, so the single HEAD counted later is the one that the
    // next step of the clock sets off.
    QVERIFY(service_->requestsTo("HEAD", "/gestion/api/").isEmpty());
    // The check is what the clock holds next: moved right to it, and no further (its own time-out
    // stays ahead).
    QCOMPARE(clock.nextDelay(), (ApiClient::kIntervaloSonda - ApiClient::kConnectSinRespuesta - 100ms).count());
    clock.advance(std::chrono::milliseconds(clock.nextDelay()));
    QVERIFY(testkit::waitUntil([&]() { return !api->sinRespuesta(); }));
    QCOMPARE(service_->requestsTo("HEAD", "/gestion/api/").size(), 1);
    QVERIFY(!service_->requestsTo("HEAD", "/gestion/api/")[0].hasHeader("Authorization"));
    QCOMPARE(changes.size(), 2);
    // The signal's argument is the new state: false, the service is no longer without an answer.
    QCOMPARE(changes[1][0].toBool(), false);
    // Answered: the next check never comes.
    clock.advance(ApiClient::kIntervaloSonda * 3);
    // Delivers what was queued by the clock's move, so a late check would already be under way
    // when it is looked for.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(testkit::requestsUnderWay(*api, "HEAD"), 0);
    QCOMPARE(service_->requestsTo("HEAD", "/gestion/api/").size(), 1);
}

void TestApiClient::uploadsMultipart()
{
    service_->on("POST", QStringLiteral("/gestion/api/articulos/importar"))
            .respond(200, Json {{"importados", 2}});
    auto api = client();
    ApiClient::Multipart form;
    form.fields = {{QStringLiteral("modo"), QStringLiteral("reemplazar")}};
    // The first name has quotes and a line break, which would end the quoted name or start a new
    // header line if written as they are. The second file has a NUL inside, hence its explicit
    // length of 6.
    form.files
            = {{QStringLiteral("archivo"), QStringLiteral("precios \"nuevos\"\r\n.csv"),
                QStringLiteral("text/csv"), QByteArray("código;precio\r\n1;21.0\r\n")},
               {QStringLiteral("logo"), QStringLiteral("logo.png"), QString(), QByteArray("\x89PNG\0\1", 6)}};
    const Json reply = testkit::run(api->postMultipart(QStringLiteral("/articulos/importar"), form));
    QCOMPARE(reply.value("importados", 0), 2);

    const FakeRequest r = service_->lastRequest();
    QVERIFY(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
    const QList<MultipartPart> parts = r.multipart();
    // One field and two files; the field comes first and the files follow in the order given.
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0].name, QByteArray("modo"));
    QCOMPARE(parts[0].text(), QStringLiteral("reemplazar"));
    QCOMPARE(parts[1].name, QByteArray("archivo"));
    // Each quote becomes %22 and CR LF becomes %0D%0A, so the name stays within its header line
    // and can still be read.
    QCOMPARE(parts[1].fileName.value_or("-"), QByteArray("precios %22nuevos%22%0D%0A.csv"));
    QCOMPARE(parts[1].contentType, QByteArray("text/csv"));
    QCOMPARE(parts[1].body, QByteArray("código;precio\r\n1;21.0\r\n"));
    // The file gave no type, and none is worked out from its .png name: it goes as plain bytes.
    QCOMPARE(parts[2].contentType, QByteArray("application/octet-stream"));
    QCOMPARE(parts[2].body, QByteArray("\x89PNG\0\1", 6));
}

void TestApiClient::uploadTooLargeSaysSo_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("type");
    QTest::addColumn<QString>("message");
    // The page holds no message that the client can read, so the user gets the client's own text
    // and not HTML.
    QTest::newRow("the web server's page") << QByteArray("<html><h1>413 Request Entity Too Large</h1></html>")
                                           << QByteArray("text/html")
                                           << "El archivo es demasiado grande para enviarlo al servicio.";
    QTest::newRow("the service's message") << QByteArray(R"({"message":"El archivo supera los 20 MB."})")
                                           << QByteArray("application/json") << "El archivo supera los 20 MB.";
    // A message that is there but blank counts as none; shown as it came, the user would see an
    // empty error.
    QTest::newRow("a blank message") << QByteArray(R"({"message":""})") << QByteArray("application/json")
                                     << "El archivo es demasiado grande para enviarlo al servicio.";
}

void TestApiClient::uploadTooLargeSaysSo()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, type);
    QFETCH(QString, message);
    service_->on("POST", QStringLiteral("/gestion/api/adjuntos")).respondBytes(413, body, type);
    auto api = client();
    ApiClient::Multipart form;
    form.files.append({QStringLiteral("archivo"), QStringLiteral("a.pdf"), QString(), QByteArray(1024, 'x')});
    try {
        testkit::run(api->postMultipart(QStringLiteral("/adjuntos"), form));
        QFAIL("a 413 was taken");
    } catch (const RequestError &e) {
        QCOMPARE(e.status(), 413);
        // The text is read through ValidationErrors, so the test covers what a screen would get
        // from the error and not only its status.
        QCOMPARE(ValidationErrors::fromRequestError(e).message(), message);
    }
}

// A compressed reply is held to the reply's cap by its inflated size, counted as it inflates: a
// small bomb is refused as soon as it passes the cap, with no time-out (the clock never moves).
void TestApiClient::compressedReplyIsCappedAsItInflates_data()
{
    QTest::addColumn<QByteArray>("encoding");
    QTest::addColumn<qint64>("inflated");
    const qint64 cap = ApiClient::kMaxJsonReplyBytes;
    QTest::newRow("gzip bomb") << QByteArray("gzip") << 3 * cap;
    QTest::newRow("deflate bomb") << QByteArray("deflate") << 3 * cap;
    // One byte more than allowed: the smallest size that must be refused, so a comparison that is
    // off by one shows here.
    QTest::newRow("gzip just over the cap") << QByteArray("gzip") << cap + 1;
    QTest::newRow("gzip under the cap") << QByteArray("gzip") << qint64(3 * 1024 * 1024);
}

void TestApiClient::compressedReplyIsCappedAsItInflates()
{
    QFETCH(QByteArray, encoding);
    QFETCH(qint64, inflated);
    // Nothing moves this clock, so a refusal can only come from the size and never from a limit of
    // time.
    FakeClock clock;
    FakeClock::Installed installed(clock);
    // A JSON array of spaces: a valid reply of that size once inflated.
    QByteArray json(inflated, ' ');
    json[0] = '[';
    json[inflated - 1] = ']';
    FakeResponse response = FakeResponse::bytes(200, comprimido(json, encoding), "application/json");
    // As large as the inflated reply itself, so it is let go before the memory baseline is read.
    json.clear();
    response.headers.append({"Content-Encoding", encoding});
    service_->on("GET", QStringLiteral("/gestion/api/lista")).respond(response);
    auto api = client();
#ifndef __SANITIZE_ADDRESS__
    testkit::resetPeakMemory();
    const qint64 before = testkit::residentMemory();
    // The test ends by an early return in the accepted row and at the bottom in the others; the
    // guard measures both ways out. The failed check inside it leaves only the lambda, but still
    // marks the test as failed.
    const auto cuesta = qScopeGuard([&] {
        // Inflated as it is taken: never much more than the cap in memory.
        const qint64 growth = testkit::peakMemory() - before;
        QVERIFY2(growth < 2 * ApiClient::kMaxJsonReplyBytes, qPrintable(QString::number(growth)));
    });
#endif
    // The accepted row must decode to the empty array; the remaining ones go on to the refusal
    // below.
    if (inflated <= ApiClient::kMaxJsonReplyBytes) {
        QVERIFY(testkit::run(api->get(QStringLiteral("/lista"))).empty());
        return;
    }
    try {
        testkit::run(api->get(QStringLiteral("/lista")));
        QFAIL("an inflated reply over the cap was taken");
    } catch (const RequestError &e) {
        // Bytes did arrive, but a reply given up halfway is reported as no reply, so no caller
        // acts on part of a body.
        QVERIFY(!e.hasReply());
        QVERIFY2(e.message().contains(QStringLiteral("demasiado grande")), qPrintable(e.message()));
    }
}

void TestApiClient::downloadsBytes()
{
    // The bytes FF and FE are not valid UTF-8, so any passage through text would change them.
    const QByteArray pdf("%PDF-1.4\n\xff\xfe binario");
    service_->on("GET", QStringLiteral("/gestion/api/ventas/7/pdf"))
            .respondBytes(200, pdf, "application/pdf");
    service_->on("GET", QStringLiteral("/gestion/api/ventas/8/pdf"))
            .respond(404, Json {{"message", "No existe"}});
    service_->on("GET", QStringLiteral("/gestion/api/ventas/9/pdf")).respondBytes(200, QByteArray(), "application/pdf");
    // Shared here because `pedido::bajar` is given the client as a shared pointer, which the
    // unique one from the helper turns into.
    std::shared_ptr<ApiClient> api = client();
    const ApiClient::Query query = {{QStringLiteral("formato"), QStringLiteral("a4")}};
    QCOMPARE(testkit::run(pedido::bajar(api, QStringLiteral("/ventas/7/pdf"), query)), pdf);
    QCOMPARE(service_->lastRequest().queryValue(QStringLiteral("formato")), QStringLiteral("a4"));
    // An empty file is a valid download and not a failure.
    QCOMPARE(testkit::run(pedido::bajar(api, QStringLiteral("/ventas/9/pdf"))), QByteArray());
    try {
        testkit::run(pedido::bajar(api, QStringLiteral("/ventas/8/pdf")));
        QFAIL("the download did not fail");
    } catch (const RequestError &e) {
        QCOMPARE(e.status(), 404);
        // Although a success would have been taken as raw bytes, the failed reply's JSON is still
        // decoded, so its message can be shown.
        QCOMPARE(e.reply()->body.value("message", ""), std::string("No existe"));
    }
}

void TestApiClient::downloadsToAFile()
{
    // 11 bytes repeated 50,000 times, 550,000 in all.
    const QByteArray pdf = QByteArray("%PDF-1.4\n\xff\xfe").repeated(50000);
    service_->on("GET", QStringLiteral("/gestion/api/adjuntos/1")).respondBytes(200, pdf, "application/pdf");
    service_->on("GET", QStringLiteral("/gestion/api/adjuntos/2")).respond(404, Json {{"message", "No existe"}});
    auto api = client();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("adjunto.pdf"));

    testkit::run(api->downloadTo(QStringLiteral("/adjuntos/1"), path));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pdf);
    // Closed so that the same object can open the path afresh after the second download.
    file.close();

    // A failed download leaves what was there.
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(api->downloadTo(QStringLiteral("/adjuntos/2"), path)));
    // A 404 must neither empty the earlier file nor write its JSON message over it.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pdf);
}

void TestApiClient::refusesTokensThatAreNotTokens_data()
{
    QTest::addColumn<QString>("token");
    // Written into the header as it is, this token would end its line and add another header to
    // the request.
    QTest::newRow("header line") << QStringLiteral("a\r\nX-Injected: 1");
    QTest::newRow("line feed") << QStringLiteral("a\nX-Injected: 1");
    QTest::newRow("space") << QStringLiteral("abc def");
    QTest::newRow("not ASCII") << QStringLiteral("tok-ñ");
    // One character over the longest length accepted, which the test sets first.
    QTest::newRow("too long") << QString(4097, QLatin1Char('a'));
}

void TestApiClient::refusesTokensThatAreNotTokens()
{
    QFETCH(QString, token);
    service_->on("GET", QStringLiteral("/gestion/api/me")).respond(200, Json::object());
    auto api = client();
    // Eight characters and 4,088 more make 4,096. It also gives the refused token something to
    // replace.
    api->setToken(QStringLiteral("-._~+/=9") + QString(4088, QLatin1Char('a'))); // the longest, every mark
    QVERIFY(api->hasToken());

    QVERIFY_THROWS_EXCEPTION(FormatError, api->setToken(token));
    // A refusal also drops the earlier token: the client goes on with none, instead of acting
    // under a session that the caller meant to change.
    QVERIFY(!api->hasToken());
    testkit::run(api->get(QStringLiteral("/me")));
    const FakeRequest r = service_->lastRequest();
    QVERIFY(!r.hasHeader("Authorization"));
    QVERIFY(!r.hasHeader("X-Injected"));
}

void TestApiClient::largeRepliesAreDecoded_data()
{
    QTest::addColumn<bool>("wellFormed");
    QTest::newRow("well formed") << true;
    QTest::newRow("cut short") << false;
}

void TestApiClient::largeRepliesAreDecoded()
{
    QFETCH(bool, wellFormed);
    // Above a megabyte, with the keys in an order no sorting gives.
    QByteArray body = "{";
    // The keys go from k100000 down to k1, so a reader that sorts them would put another one
    // first.
    for (int i = 100000; i > 0; --i)
        body += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
    body += "\"fin\":true}";
    // Guards the test itself: were the limit raised above this body's size, decoding on the worker
    // would no longer be covered.
    QVERIFY(body.size() > ApiClient::kParseOffThreadBytes);
    // Takes off just the closing brace, so the fault is only found after reading the whole body.
    if (!wellFormed)
        body.chop(1);
    service_->on("GET", QStringLiteral("/gestion/api/grande")).respondBytes(200, body, "application/json");
    auto api = client();

    if (!wellFormed) {
        QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(api->get(QStringLiteral("/grande"))));
        return;
    }
    const Json reply = testkit::run(api->get(QStringLiteral("/grande")));
    // The 100,000 numbered keys and "fin".
    QCOMPARE(reply.size(), size_t(100001));
    QCOMPARE(reply.begin().key(), std::string("k100000"));
    QCOMPARE(reply.at("k1").get<int>(), 1);
    QCOMPARE(reply.at("fin").get<bool>(), true);
}

void TestApiClient::oversizedReplyIsRefused_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<Framing>("framing");
    QTest::addColumn<bool>("download"); // to a file, with its own limit
    constexpr qint64 MB = 1024 * 1024;
    // An announced length can be refused before the body is read; a body that runs until the
    // close, or comes in chunks, can only be refused by counting it as it arrives.
    QTest::newRow("33 MB, length announced") << 33 * MB << Framing::Announced << false;
    QTest::newRow("33 MB, until closed") << 33 * MB << Framing::UntilClose << false;
    QTest::newRow("100 MB, chunked") << 100 * MB << Framing::Chunked << false;
    QTest::newRow("400 MB, chunked") << 400 * MB << Framing::Chunked << false;
    QTest::newRow("download of 400 MB, chunked") << 400 * MB << Framing::Chunked << true;
    QTest::newRow("download of 201 MB, announced") << 201 * MB << Framing::Announced << true;
}

// A reply over its limit is refused, and what it cost stays within twice that limit: the network
// is not read ahead of what the client takes, and a download goes to its file as it comes.
void TestApiClient::oversizedReplyIsRefused()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer keeps freed memory in quarantine and pads every block: no peak to measure");
#endif
    QFETCH(qint64, size);
    QFETCH(Framing, framing);
    QFETCH(bool, download);
    EndlessReplyServer server(size, framing);
    // Goes to its own server and not to `service_`: it makes the body as it sends it and counts
    // how much the client let through.
    ApiClient api(server.baseUrl(), {5000ms, 5000ms});
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("descarga"));
    // The peak is reset right before the baseline, so the growth is that of this request alone.
    testkit::resetPeakMemory();
    const qint64 before = testkit::residentMemory();

    try {
        if (download)
            testkit::run(api.downloadTo(QStringLiteral("/lista"), path));
        else
            testkit::run(api.get(QStringLiteral("/lista")));
        QFAIL("a reply over the limit was taken");
    } catch (const RequestError &e) {
        QVERIFY(!e.hasReply());
    }
    const qint64 growth = testkit::peakMemory() - before;
    // A download is held to 16 MB whatever its size, as its bytes belong in the file. A JSON reply
    // has to be gathered in memory first, so it may cost up to twice its cap.
    const qint64 limit = download ? 16 * 1024 * 1024 : 2 * ApiClient::kMaxJsonReplyBytes;
    // Shifting by 20 bits turns bytes into megabytes. The amount sent shows in the log how early
    // the client stopped.
    qInfo("%lld MB sent of %lld MB, peak +%lld MB", server.sent() >> 20, size >> 20, growth >> 20);
    QVERIFY2(growth < limit, qPrintable(QString::number(growth)));
    // A refused download must leave no partial file under the name asked for.
    QVERIFY(!QFile::exists(path));
}

// The connection closes once the whole request was read, without a reply. Qt's HTTP layer sends
// a request again by itself then (every time on a fresh connection); a write must reach the
// service once, and its caller learn that no reply came. A read may be sent again.
void TestApiClient::writeIsSentOnceWhenTheConnectionCloses_data()
{
    addCalls();
}

void TestApiClient::writeIsSentOnceWhenTheConnectionCloses()
{
    QFETCH(QByteArray, name);
    ClosingServer server;
    // Limits of 10 s, far more than a close on loopback takes, so a time-out is not mistaken for
    // the closed connection.
    ApiClient api(server.url(QStringLiteral("/gestion/api")), {10000ms, 10000ms});
    try {
        testkit::run(call(api, name));
        QFAIL("the request did not fail");
    } catch (const RequestError &e) {
        QVERIFY(!e.hasReply());
        // The kind matters: the request may have been carried out, which a refused connection
        // would rule out.
        QCOMPARE(e.noReplyKind(), NoReplyKind::ConnectionClosed);
    }
    // Qt's resend would have been read before the client saw its connection close.
    if (name == "GET")
        QVERIFY(!server.requests().isEmpty());
    else
        QCOMPARE(server.requests().size(), 1);
}

// Every write carries a key: a fresh one per call, or the one its caller gives for every try of one
// write. A read carries none; a key that could break the header is refused before anything is sent.
void TestApiClient::writesCarryAnIdempotencyKey_data()
{
    addCalls();
}

void TestApiClient::writesCarryAnIdempotencyKey()
{
    QFETCH(QByteArray, name);
    service_->on("*", QStringLiteral("/gestion/api/pagos")).respond(200, Json {{"ok", true}});
    auto api = client();
    // Made once and given to the last two calls, as a caller does when it tries the same write
    // again.
    const QString mine = ApiClient::newIdempotencyKey();
    testkit::run(call(*api, name));
    testkit::run(call(*api, name));
    testkit::run(call(*api, name, mine));
    testkit::run(call(*api, name, mine));

    // A reference to the service's own log; the entries follow the order of the four calls above.
    const QList<FakeRequest> &log = service_->requests();
    QCOMPARE(log.size(), 4);
    if (name == "GET") {
        for (const FakeRequest &r : log)
            QVERIFY(!r.hasHeader("Idempotency-Key"));
        return;
    }
    const QByteArray first = log[0].header("Idempotency-Key");
    // A key made by the client has to parse as a UUID; an absent header would give a null one and
    // fail here.
    QVERIFY(!QUuid::fromString(QLatin1StringView(first)).isNull());
    QVERIFY(log[1].header("Idempotency-Key") != first);
    // The caller's key arrives unchanged both times, so the service can tell that the second is a
    // repeat.
    QCOMPARE(log[2].header("Idempotency-Key"), mine.toLatin1());
    QCOMPARE(log[3].header("Idempotency-Key"), mine.toLatin1());
    // Makes sure that the named calls really sent a body, so the key is not tested on empty writes
    // alone.
    QVERIFY(!log[0].body.isEmpty() || name.endsWith("without body"));

    // The line break would add a header to the request; the blanks in the next key are refused
    // too, although they could not end the line.
    QVERIFY_THROWS_EXCEPTION(AppError, testkit::run(call(*api, name, QStringLiteral("a\r\nX-Otra: 1"))));
    QVERIFY_THROWS_EXCEPTION(AppError, testkit::run(call(*api, name, QStringLiteral("clave con espacios"))));
    // Still the four calls from above: both keys were refused before a request went out.
    QCOMPARE(service_->requests().size(), 4);
}

QUELVARA_TEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
