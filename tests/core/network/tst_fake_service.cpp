// The fake service itself, driven by a bare QNetworkAccessManager and raw sockets.

#include "fake_clock.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QDir>
#include <QFile>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace std::chrono_literals;

// Checks an HTTP service that runs inside the test process, by sending it real requests over
// loopback connections and comparing both the replies and the service's own log with what is
// expected. A test first registers routes in code or loads them from JSON files, then asks through
// the shared helpers, which build the address, body type, token and key. Tests of pauses install a
// clock they move by hand, so they wait for a request to be logged before reading or advancing
// that clock. Service, client and token are members renewed around every test, so routes, logs and
// counters start empty.
class TestFakeService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void routesAnswer_data();
    void routesAnswer();
    void logsRequests();
    void keepsConnectionsAlive();
    void splitsMultipart();
    void delaysAnswers();
    void tricklesPieceByPiece();
    void refusesConnections();
    void hangsWithoutAnswer();
    void connectNeverCompletes();
    void stopsOrCutsTheBody_data();
    void stopsOrCutsTheBody();
    void readsRequestsInPieces();
    void servesTheDemoData();
    void servesRouteFiles();
    void routeFilesRememberWrites();
    void takesAKeyedWriteOnce();
    void residenceActionsShowInReads();
    void refusesBadRouteFiles_data();
    void refusesBadRouteFiles();

private:
    // Sends, and gives the reply at once; with `key`, as its "Idempotency-Key".
    QNetworkReply *send(const QByteArray &verb, const QString &path, const QByteArray &body = {},
                        const QByteArray &key = {});
    // Sends and waits for the reply to finish (at most the kit's limit).
    QNetworkReply *fetch(const QByteArray &verb, const QString &path, const QByteArray &body = {},
                         const QByteArray &key = {});
    // Waits until the service has logged `count` requests.
    bool logged(qsizetype count) const;

    // The helpers use both objects without a null check, so they work only between init() and
    // cleanup().
    std::unique_ptr<FakeService> service_;
    std::unique_ptr<QNetworkAccessManager> nam_;
    QByteArray token_; // sent as the bearer token when set
};

// Qt Test calls this before every test function and again before every data row, so rows cannot
// see each other's routes or log. The exact counts below, such as one accepted connection, rely on
// that.
void TestFakeService::init()
{
    service_ = std::make_unique<FakeService>();
    nam_ = std::make_unique<QNetworkAccessManager>();
}

// Runs after a failed test too. The client goes first, so the service is still there while the
// client drops its connections. The token is cleared because it would otherwise be sent by the
// next test's helpers.
void TestFakeService::cleanup()
{
    nam_.reset();
    service_.reset();
    token_.clear();
}

QNetworkReply *TestFakeService::send(const QByteArray &verb, const QString &path, const QByteArray &body,
                                     const QByteArray &key)
{
    // The path may carry a query and percent escapes. The address is asked from the service on
    // every call, so a test does not depend on the port staying the same after a mode change.
    QNetworkRequest request(QUrl(service_->url(path)));
    // A request without a body gets no content type, so writes such as a suspension go out bare.
    if (!body.isEmpty())
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!token_.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token_);
    if (!key.isEmpty())
        request.setRawHeader("Idempotency-Key", key);
    // A custom request takes the verb as data, which lets one helper and the data rows cover GET,
    // POST, PUT and DELETE alike.
    QNetworkReply *reply = nam_->sendCustomRequest(request, verb, body);
    // The test object becomes the owner, so callers can chain calls such as fetch(...)->readAll()
    // without keeping or deleting the reply.
    reply->setParent(this);
    return reply;
}

QNetworkReply *TestFakeService::fetch(const QByteArray &verb, const QString &path, const QByteArray &body,
                                      const QByteArray &key)
{
    QNetworkReply *reply = send(verb, path, body, key);
    // The result of the wait is dropped: on a timeout the caller gets an unfinished reply. That is
    // why tests check isFinished(), the status or the body afterwards.
    testkit::waitUntil([reply]() { return reply->isFinished(); });
    return reply;
}

// The count covers the whole test so far, earlier fetches included, and not just new requests. It
// is the way to know that the service has read a request whose reply is still pending.
bool TestFakeService::logged(qsizetype count) const
{
    return testkit::waitUntil([this, count]() { return service_->requests().size() >= count; });
}

// Qt Test pairs this with routesAnswer() by its name. The rows are meant for the routes registered
// there, and the order of those routes decides some of the results.
void TestFakeService::routesAnswer_data()
{
    QTest::addColumn<QByteArray>("verb");
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");

    QTest::newRow("exact path") << QByteArray("GET") << "/gestion/api/me" << 200
                                << QByteArray(R"({"id":7,"total":21.0})");
    // The escaped slash must not split the path: "ab%2Fc" is matched as one segment and decoded
    // afterwards to "ab/c". Decoding first would give two segments, which {id} does not cover.
    QTest::newRow("pattern, decoded segment")
            << QByteArray("GET") << "/gestion/api/ventas/ab%2Fc" << 200 << QByteArray(R"({"id":"ab/c"})");
    // A POST here fits both the "*" route (500) and the POST route (201). The one registered last
    // answers.
    QTest::newRow("later route wins")
            << QByteArray("POST") << "/gestion/api/me" << 201 << QByteArray("creado");
    QTest::newRow("predicate") << QByteArray("DELETE") << "/cualquier/cosa" << 204 << QByteArray();
    // The path fits the GET pattern but the verb does not, so no route takes it. The fallback is a
    // 404 whose message repeats verb and path.
    QTest::newRow("wrong method")
            << QByteArray("PUT") << "/gestion/api/ventas/1" << 404
            << QByteArray(R"({"message":"Ruta no encontrada: PUT /gestion/api/ventas/1"})");
    // The trailing slash leaves an empty last segment, and {id} does not match an empty one.
    QTest::newRow("pattern needs the segment")
            << QByteArray("GET") << "/gestion/api/ventas/" << 404
            << QByteArray(R"({"message":"Ruta no encontrada: GET /gestion/api/ventas/"})");
}

void TestFakeService::routesAnswer()
{
    QFETCH(QByteArray, verb);
    QFETCH(QString, path);
    QFETCH(int, status);
    QFETCH(QByteArray, body);

    // Registered first on purpose: if the earliest match won, both rows for this path would see
    // 500 instead of 200 and 201.
    service_->on("*", QStringLiteral("/gestion/api/me")).respond(500, Json {{"message", "no"}});
    // The value is parsed from text so that 21.0 stays a floating number; the row expects it to be
    // written back as 21.0 and not as 21.
    service_->on("GET", QStringLiteral("/gestion/api/me"))
            .respond(200, Json::parse(R"({"id":7,"total":21.0})"));
    service_->on("POST", QStringLiteral("/gestion/api/me")).respondBytes(201, "creado", "text/plain");
    service_->on("GET", QStringLiteral("/gestion/api/ventas/{id}")).handle([](const FakeRequest &r) {
        return FakeResponse::json(200, Json {{"id", r.params.value(QStringLiteral("id")).toStdString()}});
    });
    // This route looks at the verb alone, so it answers a DELETE on whatever path is asked.
    service_->when([](const FakeRequest &r) { return r.method == "DELETE"; })
            .respond(FakeResponse::empty(204));

    QNetworkReply *reply = fetch(verb, path);
    QVERIFY(reply->isFinished());
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), status);
    QCOMPARE(reply->readAll(), body);
}

// Sends a request built by hand, because send() has no way to add the extra header, and then reads
// back what the service recorded about it.
void TestFakeService::logsRequests()
{
    service_->on("POST", QStringLiteral("/gestion/api/ventas")).respond(201, Json::object());
    // The plus signs are escaped because a bare "+" in a query is often read as a space. The log
    // must give back "C++".
    QNetworkRequest request(QUrl(service_->url(QStringLiteral("/gestion/api/ventas?q=C%2B%2B&pagina=2"))));
    request.setRawHeader("X-Prueba", "uno");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = nam_->post(request, QByteArrayLiteral(R"({"total":21.0,"items":[1]})"));
    QVERIFY(testkit::waitUntil([reply]() { return reply->isFinished(); }));
    reply->deleteLater();

    QCOMPARE(service_->requests().size(), 1);
    // A copy, which stays valid when the log is cleared at the end.
    const FakeRequest r = service_->lastRequest();
    QCOMPARE(r.method, QByteArray("POST"));
    // The path is logged without its query, so requestsTo() further down is also asked without
    // one.
    QCOMPARE(r.path, QByteArray("/gestion/api/ventas"));
    QCOMPARE(r.queryValue(QStringLiteral("q")), QStringLiteral("C++"));
    QCOMPARE(r.queryValue(QStringLiteral("pagina")), QStringLiteral("2"));
    // Sent as "X-Prueba" and asked for in lower case: header names do not depend on case.
    QCOMPARE(r.header("x-prueba"), QByteArray("uno"));
    // The dump must equal the text sent, so the parsed JSON keeps the order of its keys ("total"
    // before "items") and the decimal of 21.0.
    QCOMPARE(r.json().dump(), std::string(R"({"total":21.0,"items":[1]})"));
    QCOMPARE(service_->requestsTo("POST", "/gestion/api/ventas").size(), 1);
    QCOMPARE(service_->requestsTo("GET", "/gestion/api/ventas").size(), 0);

    service_->clearLog();
    QVERIFY(service_->requests().isEmpty());
}

void TestFakeService::keepsConnectionsAlive()
{
    service_->on("GET", QStringLiteral("/a")).respond(200, Json {{"n", 1}});
    // The requests go one after another, because the client opens further connections for requests
    // sent in parallel. Having each one finished first leaves the connection idle and free for
    // reuse.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(fetch("GET", QStringLiteral("/a"))->readAll(), QByteArray(R"({"n":1})"));
    QCOMPARE(service_->requests().size(), 3);
    // Three requests over one connection: a service that closed after answering would show 3 here.
    QCOMPARE(service_->connectionsAccepted(), 1);
}

// No route is registered for the upload address, so the answer is a 404. The request is still
// logged with its body, and the log is what this test reads.
void TestFakeService::splitsMultipart()
{
    auto *multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    QHttpPart field;
    field.setRawHeader("Content-Disposition", R"(form-data; name="nombre")");
    field.setBody("Doña Rosa");
    QHttpPart file;
    // The quotes inside the file name are escaped with backslashes in the header and must come
    // back without them, as lista "a".csv.
    file.setRawHeader("Content-Disposition", R"(form-data; name="archivo"; filename="lista \"a\".csv")");
    file.setRawHeader("Content-Type", "text/csv");
    // The body holds a line that starts with "--" like a boundary, and ends in its own line break.
    // A splitter that looks for "--" alone, or trims the end, would lose bytes.
    file.setBody("a;b\r\n--no es un límite\r\n");
    multipart->append(field);
    multipart->append(file);
    QNetworkReply *reply
            = nam_->post(QNetworkRequest(QUrl(service_->url(QStringLiteral("/subir")))), multipart);
    // The client reads the parts while it sends, so they must live as long as the reply. Owning
    // them through the reply also frees them with it.
    multipart->setParent(reply);
    QVERIFY(testkit::waitUntil([reply]() { return reply->isFinished(); }));
    reply->deleteLater();

    const QList<MultipartPart> parts = service_->lastRequest().multipart();
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[0].name, QByteArray("nombre"));
    // A plain field has no file name at all, which is kept apart from an empty one.
    QVERIFY(!parts[0].fileName);
    QCOMPARE(parts[0].text(), QStringLiteral("Doña Rosa"));
    QCOMPARE(parts[1].name, QByteArray("archivo"));
    QCOMPARE(parts[1].fileName.value_or("-"), QByteArray(R"(lista "a".csv)"));
    QCOMPARE(parts[1].contentType, QByteArray("text/csv"));
    QCOMPARE(parts[1].body, QByteArray("a;b\r\n--no es un límite\r\n"));
}

// Pauses run on the program's clock: a late answer waits until the clock passes its moment, while
// requests without a pause are answered meanwhile.
void TestFakeService::delaysAnswers()
{
    FakeClock clock;
    // Declared after the clock it refers to, so it is destroyed before it.
    FakeClock::Installed installed(clock);
    service_->on("GET", QStringLiteral("/lenta")).respond(200, Json {{"de", "lenta"}}).delay(300ms);
    service_->on("GET", QStringLiteral("/rapida")).respond(200, Json::object());
    // A pause set to 0 is not the same as no pause set. The difference shows once the service gets
    // a pause of its own further down.
    service_->on("GET", QStringLiteral("/ya")).respond(200, Json::object()).delay(0ms);

    QNetworkReply *slow = send("GET", QStringLiteral("/lenta"));
    // The pause begins when the service has read the request. Asking the clock before that would
    // find nothing pending.
    QVERIFY(logged(1));
    QCOMPARE(clock.nextDelay(), 300);
    // Asked later on another connection, answered first.
    QVERIFY(fetch("GET", QStringLiteral("/rapida"))->isFinished());
    QVERIFY(!slow->isFinished());
    clock.advance(299ms);
    // A full round trip gives the service's event loop time to send the slow answer too early, if
    // it were going to. Checking isFinished() straight after advance() would prove little.
    QVERIFY(fetch("GET", QStringLiteral("/rapida"))->isFinished());
    QVERIFY(!slow->isFinished());
    // 300 ms asked less the 299 ms already passed leaves 1 ms.
    QCOMPARE(clock.nextDelay(), 1);
    clock.advance(1ms);
    QVERIFY(testkit::waitUntil([slow]() { return slow->isFinished(); }));
    QCOMPARE(slow->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(slow->readAll(), QByteArray(R"({"de":"lenta"})"));

    // The service's pause, for the routes that set none; a route's own pause of 0 answers at once.
    service_->setDelay(300ms);
    // This same route answered at once before; it has no pause of its own, so it now takes the
    // service's 300 ms.
    QNetworkReply *late = send("GET", QStringLiteral("/rapida"));
    // The fourth request of the test: the slow one, two quick ones and this one.
    QVERIFY(logged(4));
    QCOMPARE(clock.nextDelay(), 300);
    QVERIFY(fetch("GET", QStringLiteral("/ya"))->isFinished());
    clock.advance(299ms);
    QVERIFY(fetch("GET", QStringLiteral("/ya"))->isFinished());
    QVERIFY(!late->isFinished());
    clock.advance(1ms);
    QVERIFY(testkit::waitUntil([late]() { return late->isFinished(); }));
    QCOMPARE(late->error(), QNetworkReply::NoError);
}

// A trickle writes the head and a first piece at once, then one piece each time the clock passes
// its step.
void TestFakeService::tricklesPieceByPiece()
{
    FakeClock clock;
    FakeClock::Installed installed(clock);
    // Ten bytes in pieces of four: "0123" at once, "4567" at 50 ms and "89" at 100 ms.
    service_->on("GET", QStringLiteral("/goteo")).respondBytes(200, "0123456789", "text/plain").trickle(4, 50ms);
    service_->on("GET", QStringLiteral("/rapida")).respond(200, Json::object());
    QNetworkReply *reply = send("GET", QStringLiteral("/goteo"));
    QByteArray body;
    // Reading removes the bytes from the reply, so they are gathered in one buffer and the whole
    // is compared. If too much arrives, the buffer can no longer equal the expected text and the
    // wait runs out.
    const auto arrived = [&](const QByteArray &expected) {
        return testkit::waitUntil([&]() {
            body += reply->readAll();
            return body == expected;
        });
    };
    QVERIFY(arrived("0123"));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QCOMPARE(clock.nextDelay(), 50);
    clock.advance(49ms);
    // The round trip on the quick route lets a piece sent at 49 ms arrive, so that the unchanged
    // body afterwards means something.
    QVERIFY(fetch("GET", QStringLiteral("/rapida"))->isFinished());
    body += reply->readAll();
    QCOMPARE(body, QByteArray("0123"));
    clock.advance(1ms);
    QVERIFY(arrived("01234567"));
    // Eight of the ten bytes are in, so the reply must still be open.
    QVERIFY(!reply->isFinished());
    clock.advance(50ms);
    QVERIFY(arrived("0123456789"));
    QVERIFY(testkit::waitUntil([reply]() { return reply->isFinished(); }));
    QCOMPARE(reply->error(), QNetworkReply::NoError);
    // -1 means that nothing is waiting on the clock any more: the trickle left no timer behind
    // after its last piece.
    QCOMPARE(clock.nextDelay(), -1);
}

void TestFakeService::refusesConnections()
{
    service_->on("GET", QStringLiteral("/a")).respond(200, Json::object());
    // Besides proving the route, this leaves the client with an idle connection. The refusal below
    // must hold even so.
    QCOMPARE(fetch("GET", QStringLiteral("/a"))->error(), QNetworkReply::NoError);

    service_->setMode(FakeService::Mode::Refuse);
    QNetworkReply *refused = fetch("GET", QStringLiteral("/a"));
    QVERIFY(refused->isFinished());
    QCOMPARE(refused->error(), QNetworkReply::ConnectionRefusedError);

    service_->setMode(FakeService::Mode::Answer);
    // The route registered before the refusal still answers, so switching modes does not drop
    // routes.
    QCOMPARE(fetch("GET", QStringLiteral("/a"))->error(), QNetworkReply::NoError);
}

void TestFakeService::hangsWithoutAnswer()
{
    service_->on("GET", QStringLiteral("/a")).respond(200, Json::object());
    service_->on("GET", QStringLiteral("/colgada")).respond(200, Json::object()).hang();

    QNetworkReply *hung = send("GET", QStringLiteral("/colgada"));
    QVERIFY(logged(1)); // taken and logged, never answered: a later request is answered meanwhile
    QCOMPARE(fetch("GET", QStringLiteral("/a"))->error(), QNetworkReply::NoError);
    QVERIFY(!hung->isFinished());
    QCOMPARE(service_->requests().size(), 2);

    // The mode covers routes that did not ask to hang: this path was answered a moment ago and now
    // stays open, though its request is still logged.
    service_->setMode(FakeService::Mode::Hang);
    QNetworkReply *all = send("GET", QStringLiteral("/a"));
    QVERIFY(logged(3));
    QCOMPARE(service_->requests().size(), 3);
    QVERIFY(!all->isFinished());
    QVERIFY(!hung->isFinished());
}

// Uses a bare socket because its state can be read directly, where a network reply would just look
// unfinished.
void TestFakeService::connectNeverCompletes()
{
    service_->setMode(FakeService::Mode::ConnectTimeout);
    QTcpSocket socket;
    QSignalSpy connected(&socket, &QTcpSocket::connected);
    socket.connectToHost(QHostAddress::LocalHost, service_->port());
    QVERIFY(!connected.wait(500)); // the kernel's own pace: no clock of ours to move
    // Still connecting is what tells this mode from a refusal, which would have put the socket
    // back to unconnected.
    QCOMPARE(socket.state(), QAbstractSocket::ConnectingState);
    QVERIFY(service_->requests().isEmpty());

    // Gives up the pending attempt before the service accepts connections again, so it cannot
    // complete late and mix with the fetch below.
    socket.abort();
    service_->setMode(FakeService::Mode::Answer);
    service_->on("GET", QStringLiteral("/a")).respond(200, Json::object());
    QCOMPARE(fetch("GET", QStringLiteral("/a"))->error(), QNetworkReply::NoError);
}

void TestFakeService::stopsOrCutsTheBody_data()
{
    QTest::addColumn<bool>("cut");
    QTest::newRow("stall") << false;
    QTest::newRow("cut") << true;
}

void TestFakeService::stopsOrCutsTheBody()
{
    QFETCH(bool, cut);
    // It must be a reference: the cut or stall is set on the route after it was registered, and a
    // copy would leave the registered one sending all 100 bytes.
    FakeRoute &route
            = service_->on("GET", QStringLiteral("/a")).respondBytes(200, QByteArray(100, 'x'), "text/plain");
    if (cut)
        route.cutAfter(10);
    else
        route.stallAfter(10);

    QNetworkReply *reply = send("GET", QStringLiteral("/a"));
    // The head and the first ten bytes arrive; then nothing more comes, or the connection closes.
    QByteArray body;
    // The two cases end differently. A stall never finishes, so the wait is for exactly ten bytes;
    // a cut is over when the reply finishes.
    QVERIFY(testkit::waitUntil([&]() {
        body += reply->readAll();
        return cut ? reply->isFinished() : body.size() == 10;
    }));
    QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    // The content is compared for the stall alone. For a cut, the test relies on the status and
    // the error.
    if (!cut)
        QCOMPARE(body, QByteArray(10, 'x'));
    QCOMPARE(reply->isFinished(), cut);
    // The connection closed before the whole body came, so the client reports an error although
    // the status is 200.
    if (cut)
        QCOMPARE(reply->error(), QNetworkReply::RemoteHostClosedError);
}

// A request that arrives in several pieces, and two requests in one piece (pipelined).
void TestFakeService::readsRequestsInPieces()
{
    service_->on("POST", QStringLiteral("/eco")).handle([](const FakeRequest &r) {
        return FakeResponse::bytes(200, r.body, "text/plain");
    });
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, service_->port());
    // The client can be connected before the service has taken the connection, so both sides are
    // waited for. The search finds the right socket because nothing else has connected in this
    // test.
    QVERIFY(testkit::waitUntil([&]() {
        return socket.state() == QAbstractSocket::ConnectedState && service_->findChild<QTcpSocket *>();
    }));
    // Each piece is sent once the service has read the one before.
    QSignalSpy reads(service_->findChild<QTcpSocket *>(), &QTcpSocket::readyRead);
    // Waiting for a new read on the service's side keeps two pieces from being joined into one.
    // The count is taken before writing so that an earlier read is not mistaken for this one.
    const auto piece = [&](const QByteArray &bytes) {
        const qsizetype before = reads.size();
        socket.write(bytes);
        socket.flush();
        return testkit::waitUntil([&]() { return reads.size() > before; });
    };
    // Cuts in the middle of a header name; the next piece completes it and then brings two of the
    // four body bytes.
    QVERIFY(piece("POST /eco HTTP/1.1\r\nHost: x\r\nContent-Le"));
    QVERIFY(piece("ngth: 4\r\n\r\nho"));
    // The head is complete but the body is not ("ho" of 4 bytes), so nothing may be logged or
    // answered yet.
    QVERIFY(service_->requests().isEmpty());
    // "la" completes the first body as "hola". The second request follows in the same write, with
    // a chunked body: 3 bytes "abc", 2 bytes "de" and the closing 0 give "abcde".
    socket.write("la"
                 "POST /eco HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: "
                 "chunked\r\n\r\n3\r\nabc\r\n2\r\nde\r\n0\r\n\r\n");
    QByteArray received;
    QVERIFY(testkit::waitUntil([&]() {
        received += socket.readAll();
        return received.count("HTTP/1.1 200") == 2;
    }));
    // "hola" may be followed by more, while "abcde" must stand at the end: the answers come back
    // in the order of the requests.
    QVERIFY(received.contains("\r\n\r\nhola"));
    QVERIFY(received.endsWith("\r\n\r\nabcde"));
    QCOMPARE(service_->requests().size(), 2);
}

void TestFakeService::servesTheDemoData()
{
    QString error;
    QVERIFY2(loadRouteFiles(*service_, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"),
                            &error),
             qPrintable(error));

    // Sent without a token and still answered 200, unlike the account address further down.
    QNetworkReply *version
            = fetch("GET", QStringLiteral("/gestion/api/app-version?producto=quelvara&plataforma=mac"));
    QCOMPARE(version->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    const Json info = Json::parse(version->readAll().toStdString());
    // Only the kind of the values is checked, so the build number and the link in the demo data
    // can change without touching this test.
    QVERIFY(info["ultima_build"].is_number_integer());
    QVERIFY(QString::fromStdString(info["url_descarga"].get<std::string>())
                    .startsWith(QLatin1String("https://")));

    // The same address is asked twice: without a token it gives 401, and with the demo token, set
    // by hand below, 200.
    QCOMPARE(fetch("GET", QStringLiteral("/gestion/api/me"))
                     ->attribute(QNetworkRequest::HttpStatusCodeAttribute)
                     .toInt(),
             401);
    QNetworkRequest me(QUrl(service_->url(QStringLiteral("/gestion/api/me"))));
    me.setRawHeader("Authorization", "Bearer demo-token-quelvara");
    QNetworkReply *signedIn = nam_->get(me);
    QVERIFY(testkit::waitUntil([signedIn]() { return signedIn->isFinished(); }));
    signedIn->deleteLater();
    QCOMPARE(signedIn->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
}

void TestFakeService::servesRouteFiles()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    QDir(data.path()).mkpath(QStringLiteral("routes"));
    QDir(data.path()).mkpath(QStringLiteral("archivos"));
    // The folders are made beforehand because opening a file does not create them. The file closes
    // when the lambda ends, so its text is on disk before the routes are loaded.
    const auto write = [&](const QString &name, const QByteArray &text) {
        QFile f(QDir(data.path()).filePath(name));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(text);
    };
    write(QStringLiteral("archivos/lista.csv"), "a;b\r\n");
    // The body file is named from the folder above "routes", not from the folder that is handed to
    // the loader.
    write(QStringLiteral("routes/20-b.json"), R"({"routes":[
        {"method":"GET","path":"/r/{id}","status":200,"body":{"de":"b"}},
        {"method":"GET","path":"/csv","body_file":"archivos/lista.csv","content_type":"text/csv"}]})");
    // Where two entries fit, the earlier one answers, as with the two for /login and the two for
    // /yo. Routes registered in code work the other way round, so here a fallback goes after the
    // narrower entry.
    write(QStringLiteral("routes/10-a.json"), R"({"routes":[
        {"method":"GET","path":"/r/{id}","query":{"modo":"x y"},"body":{"de":"a, con modo"}},
        {"method":"POST","path":"/login","match_body":{"email":"demo@x.com"},"body":{"token":"t"}},
        {"method":"POST","path":"/login","status":422,"body":{"message":"Credenciales inválidas"}},
        {"method":"GET","path":"/yo","match_token":"t2","body":{"quien":"dos"}},
        {"method":"GET","path":"/yo","body":{"quien":"otro"}}]})");
    QString error;
    QVERIFY2(loadRouteFiles(*service_, data.filePath(QStringLiteral("routes")), &error), qPrintable(error));

    QCOMPARE(fetch("GET", QStringLiteral("/r/1?modo=x%20y"))->readAll(),
             QByteArray(R"({"de":"a, con modo"})"));
    // The path fits but the query value does not, so the entry in 10-a is passed over and the one
    // in 20-b answers.
    QCOMPARE(fetch("GET", QStringLiteral("/r/1?modo=z"))->readAll(), QByteArray(R"({"de":"b"})"));
    QCOMPARE(fetch("POST", QStringLiteral("/login"), R"({"email":"demo@x.com"})")->readAll(),
             QByteArray(R"({"token":"t"})"));
    // The email differs from the one in match_body, so the request falls through to the next
    // /login entry and its 422.
    QNetworkReply *refused = fetch("POST", QStringLiteral("/login"), R"({"email":"otro@x.com"})");
    QCOMPARE(refused->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 422);
    QNetworkRequest yo(QUrl(service_->url(QStringLiteral("/yo"))));
    // The route file names the token alone, "t2", without the word "Bearer" that goes in the
    // header.
    yo.setRawHeader("Authorization", "Bearer t2");
    QNetworkReply *dos = nam_->get(yo);
    QVERIFY(testkit::waitUntil([dos]() { return dos->isFinished(); }));
    dos->deleteLater();
    QCOMPARE(dos->readAll(), QByteArray(R"({"quien":"dos"})"));
    QCOMPARE(fetch("GET", QStringLiteral("/yo"))->readAll(), QByteArray(R"({"quien":"otro"})"));
    QNetworkReply *csv = fetch("GET", QStringLiteral("/csv"));
    QCOMPARE(csv->header(QNetworkRequest::ContentTypeHeader).toString(), QStringLiteral("text/csv"));
    QCOMPARE(csv->readAll(), QByteArray("a;b\r\n"));
}

// The data of route files lives in memory for the run: a write changes what later reads of the
// collection and of the item answer, and a search filters the list.
void TestFakeService::routeFilesRememberWrites()
{
    QTemporaryDir data;
    QVERIFY(data.isValid());
    QDir(data.path()).mkpath(QStringLiteral("routes"));
    QFile f(QDir(data.path()).filePath(QStringLiteral("routes/10-c.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(R"({"routes":[
        {"method":"GET","path":"/c","body":{"data":[{"id":"1","nombre":"Ana Núñez","tags":["x"]}]}},
        {"method":"GET","path":"/c/1","body":{"id":"1","nombre":"Ana Núñez","contactos":[]}},
        {"method":"GET","path":"/c/{id}","status":404,"body":{"message":"no"}},
        {"method":"POST","path":"/c","status":201,"body":{"id":"plantilla","nombre":"x","extra":true}},
        {"method":"PUT","path":"/c/{id}","status":204},
        {"method":"DELETE","path":"/c/{id}","status":204},
        {"method":"POST","path":"/c/{id}/contactos","status":204},
        {"method":"DELETE","path":"/contactos/{id}","status":204}]})");
    // Closing writes out what is still buffered; the loader opens the file by its path right
    // after.
    f.close();
    QString error;
    QVERIFY2(loadRouteFiles(*service_, data.filePath(QStringLiteral("routes")), &error), qPrintable(error));
    const auto json = [this](const QByteArray &verb, const QString &path, const QByteArray &body = {},
                             const QByteArray &key = {}) {
        QNetworkReply *r = fetch(verb, path, body, key);
        const QByteArray bytes = r->readAll();
        // The 204 answers have no body, and parsing empty text would throw, so they become a null
        // value.
        return bytes.isEmpty() ? Json() : Json::parse(bytes.toStdString());
    };
    const auto nombres = [&](const QString &path) {
        QStringList n;
        // The list is kept in a variable because looping over json(...)["data"] directly would
        // walk through a temporary that is already destroyed.
        const Json lista = json("GET", path);
        for (const Json &item : lista["data"])
            n << QString::fromStdString(item["nombre"].get<std::string>());
        return n;
    };

    // The answer is the entry's body used as a template: the name sent replaces "x", "extra"
    // stays, and the id is a new one in place of "plantilla".
    const Json creado = json("POST", QStringLiteral("/c"), R"({"nombre":"Beto"})");
    QVERIFY(creado["nombre"] == "Beto");
    QVERIFY(creado["extra"] == true);
    const QString id = QString::fromStdString(creado["id"].get<std::string>());
    QVERIFY(id != QLatin1String("plantilla"));
    QCOMPARE(nombres(QStringLiteral("/c")), QStringList({"Ana Núñez", "Beto"}));
    // Neither the request nor the template has "tags". The new record gets it empty, in the shape
    // of the item already in the list.
    QVERIFY(json("GET", QStringLiteral("/c"))["data"][1]["tags"] == Json::array());
    // The file's own entry for /c/{id} is a 404, so a 200 shows that remembered records are looked
    // up before it.
    QNetworkReply *item = fetch("GET", QStringLiteral("/c/") + id);
    QCOMPARE(item->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
    QVERIFY(Json::parse(item->readAll().toStdString())["nombre"] == "Beto");

    QCOMPARE(nombres(QStringLiteral("/c?search=beto")), QStringList({"Beto"}));
    // The search ignores case and accents: "NUNEZ" finds "Núñez". An empty search, as in the next
    // line, filters nothing.
    QCOMPARE(nombres(QStringLiteral("/c?search=NUNEZ")), QStringList({"Ana Núñez"}));
    QCOMPARE(nombres(QStringLiteral("/c?search=")), QStringList({"Ana Núñez", "Beto"}));

    // The list and the single item are separate bodies in the file, so the change is checked on
    // both.
    json("PUT", QStringLiteral("/c/1"), R"({"nombre":"Ana María"})");
    QCOMPARE(nombres(QStringLiteral("/c")), QStringList({"Ana María", "Beto"}));
    QVERIFY(json("GET", QStringLiteral("/c/1"))["nombre"] == "Ana María");

    json("POST", QStringLiteral("/c/1/contactos"), R"({"nombre":"Hijo"})");
    const Json contactos = json("GET", QStringLiteral("/c/1"))["contactos"];
    QCOMPARE(contactos.size(), size_t(1));
    QVERIFY(contactos[0]["nombre"] == "Hijo");
    // A contact is created under its owner but deleted at an address of its own, using the id the
    // service gave it. The owner's record must lose it all the same.
    json("DELETE", QStringLiteral("/contactos/") + QString::fromStdString(contactos[0]["id"].get<std::string>()));
    QVERIFY(json("GET", QStringLiteral("/c/1"))["contactos"] == Json::array());

    json("DELETE", QStringLiteral("/c/1"));
    QCOMPARE(nombres(QStringLiteral("/c")), QStringList({"Beto"}));
    // The file has a body for exactly this address, but once the record is deleted that body must
    // not answer any more.
    QCOMPARE(fetch("GET", QStringLiteral("/c/1"))->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);

    // A creation sent again under its key is one record, and both answers name it.
    const Json una = json("POST", QStringLiteral("/c"), R"({"nombre":"Carla"})", "clave-carla");
    const Json otra = json("POST", QStringLiteral("/c"), R"({"nombre":"Carla"})", "clave-carla");
    QVERIFY(otra == una);
    QCOMPARE(nombres(QStringLiteral("/c")), QStringList({"Beto", "Carla"}));
}

// A write sent again under its idempotency key gets its first answer; its route does not run again.
void TestFakeService::takesAKeyedWriteOnce()
{
    // Counts the writes really done. Both handlers answer with the new value as the id, so a write
    // run twice would show as a higher number.
    int registros = 0;
    FakeRoute &pagos
            = service_->on("POST", QStringLiteral("/pagos")).handle([&registros](const FakeRequest &) {
                  return FakeResponse::json(201, Json {{"id", ++registros}});
              });
    int fallosPorDar = 1;
    service_->on("POST", QStringLiteral("/ajustes")).handle([&](const FakeRequest &) {
        // The first call sees 1 and answers 503; from the second on the value is 0 or less and the
        // write is done.
        if (fallosPorDar-- > 0)
            return FakeResponse::json(503, Json {{"message", "Ocupado"}});
        return FakeResponse::json(201, Json {{"id", ++registros}});
    });
    // The body is the same in every call, so two requests differ by nothing but address and key.
    const auto post = [this](const char *path, const QByteArray &key) {
        QNetworkReply *r = fetch("POST", QString::fromLatin1(path), R"({"monto":100})", key);
        return qMakePair(r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), r->readAll());
    };
    using Respuesta = QPair<int, QByteArray>;

    QCOMPARE(post("/pagos", "k1"), Respuesta(201, R"({"id":1})"));
    QCOMPARE(post("/pagos", "k1"), Respuesta(201, R"({"id":1})"));
    QCOMPARE(registros, 1);
    QCOMPARE(service_->requests().size(), 2); // both logged
    QCOMPARE(service_->answeredAgain(), 1);
    QCOMPARE(pagos.hits(), 1); // the repeat did not reach the route

    // Another key, or none, is another write.
    QCOMPARE(post("/pagos", "k2"), Respuesta(201, R"({"id":2})"));
    // An empty key means that send() leaves the header out, so two equal requests are two writes,
    // with ids 3 and 4.
    QCOMPARE(post("/pagos", {}), Respuesta(201, R"({"id":3})"));
    QCOMPARE(post("/pagos", {}), Respuesta(201, R"({"id":4})"));
    // A key already used for another request is refused, and nothing is done.
    QCOMPARE(post("/ajustes", "k1").first, 422);
    QCOMPARE(registros, 4);
    // A refusal did nothing and is not kept: the same key tried again is done, once.
    QCOMPARE(post("/ajustes", "k3").first, 503);
    QCOMPARE(post("/ajustes", "k3"), Respuesta(201, R"({"id":5})"));
    QCOMPARE(post("/ajustes", "k3"), Respuesta(201, R"({"id":5})"));
    QCOMPARE(registros, 5);
}

// The residence's action addresses (a bed, a discharge, a dose, a restock, a suspension, a new
// room) change what the demo data's later reads answer, on every address that shows them.
void TestFakeService::residenceActionsShowInReads()
{
    QString error;
    QVERIFY2(loadRouteFiles(*service_, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error),
             qPrintable(error));
    // From here on the helpers send this token with every request, as the residence addresses are
    // asked as a signed-in user.
    token_ = "demo-token-quelvara";
    const QString api = QStringLiteral("/gestion/api/quelvara/");
    // Takes paths relative to the residence's base address. A bad status is just printed, so a
    // failed write shows up as a failed check on the reads after it.
    const auto json = [&](const QByteArray &verb, const QString &path, const QByteArray &body = {}) {
        QNetworkReply *r = fetch(verb, api + path, body);
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (status < 200 || status > 299)
            qWarning() << verb << path << status;
        const QByteArray bytes = r->readAll();
        return bytes.isEmpty() ? Json() : Json::parse(bytes.toStdString());
    };
    // Gives a copy, so it can be used on a list that is itself a temporary, and null when nothing
    // fits. The key is tested first because a const value must not be asked for a key it lacks.
    const auto buscar = [](const Json &lista, const char *clave, const std::string &valor) -> Json {
        for (const Json &item : lista)
            if (item.contains(clave) && item[clave] == valor)
                return item;
        return Json();
    };
    // Collects every bed that names the resident, so a move that forgot to free the old bed would
    // give two entries and fail.
    const auto camaDe = [&](const std::string &residente) {
        QStringList camas;
        const Json mapa = json("GET", QStringLiteral("habitaciones"));
        for (const Json &h : mapa["data"])
            for (const Json &c : h["camas"])
                if (c["residente_id"] == residente)
                    camas << QString::fromStdString(c["id"].get<std::string>());
        return camas;
    };

    // A bed: the map, the resident's record and the counts follow.
    const Json antes = json("GET", QStringLiteral("habitaciones"))["resumen"];
    json("POST", QStringLiteral("residentes/res-0004/cama"), R"({"cama_id":"cama-04"})");
    QCOMPARE(camaDe("res-0004"), QStringList {"cama-04"});
    QVERIFY(json("GET", QStringLiteral("residentes/res-0004"))["cama_id"] == "cama-04");
    QCOMPARE(json("GET", QStringLiteral("residentes/res-0004"))["cama"], Json("Habitación 2 · Cama B"));
    // A move changes who lies where and not how many beds there are.
    QVERIFY(json("GET", QStringLiteral("habitaciones"))["resumen"]["camas"] == antes["camas"]);

    // A dose given: the round shows it and counts it.
    const Json ronda = json("GET", QStringLiteral("medicacion/dia?fecha=2026-12-16"));
    json("POST", QStringLiteral("prescripciones/pr-0001/registrar"),
         R"({"fecha":"2026-12-16","horario":"20:00","estado":"dada"})");
    const Json despues = json("GET", QStringLiteral("medicacion/dia?fecha=2026-12-16"));
    // Stays false when no row has this prescription and hour, so a missing dose fails just like
    // one not marked as given.
    bool vista = false;
    for (const Json &t : despues["data"])
        if (t["prescripcion_id"] == "pr-0001" && t["horario"] == "20:00")
            vista = t["estado"] == "dada";
    QVERIFY(vista);
    // Compared with the round read before the write, so the check does not depend on how many
    // doses the demo data already counts as given.
    QCOMPARE(despues["resumen"]["dadas"].get<int>(), ronda["resumen"]["dadas"].get<int>() + 1);

    // A restock and a suspension: the resident's prescriptions.
    json("POST", QStringLiteral("prescripciones/pr-0001/reponer"), R"({"unidades":10})");
    json("POST", QStringLiteral("prescripciones/pr-0002/suspender"));
    const Json recetas = json("GET", QStringLiteral("residentes/res-0001/prescripciones"))["data"];
    // 34 after adding 10 means that 24 were left before the restock. This number depends on the
    // demo data, so changing that stock changes the expected value.
    QCOMPARE(buscar(recetas, "id", "pr-0001")["stock_unidades"].get<double>(), 34.0);
    QVERIFY(buscar(recetas, "id", "pr-0002")["vigente"] == false);

    // A discharge moves the resident to the discharged and frees the bed; a readmission brings
    // them back.
    json("POST", QStringLiteral("residentes/res-0001/egreso"), R"({"fecha":"2026-12-16","motivo":"alta"})");
    QVERIFY(buscar(json("GET", QStringLiteral("residentes?estado=activos"))["data"], "id", "res-0001").is_null());
    // The resident is expected at the head of the discharged list, not merely somewhere in it.
    QVERIFY(json("GET", QStringLiteral("residentes?estado=egresados"))["data"][0]["id"] == "res-0001");
    QVERIFY(json("GET", QStringLiteral("residentes/res-0001"))["motivo_egreso"] == "alta");
    QVERIFY(camaDe("res-0001").isEmpty());
    json("POST", QStringLiteral("residentes/res-0001/reingreso"));
    QVERIFY(!buscar(json("GET", QStringLiteral("residentes?estado=activos"))["data"], "id", "res-0001").is_null());
    // Coming back must clear the discharge date on the record as well as move the resident between
    // the lists.
    QVERIFY(json("GET", QStringLiteral("residentes/res-0001"))["egreso_at"].is_null());

    // A new room with its beds, then one bed more.
    json("POST", QStringLiteral("habitaciones"), R"({"nombre":"Azul","camas":3})");
    // The request sends the beds as a number, 3, and the map shows them as a list of three. The
    // room's id is read from here to build the next address.
    Json azul = buscar(json("GET", QStringLiteral("habitaciones"))["data"], "nombre", "Azul");
    QCOMPARE(azul["camas"].size(), size_t(3));
    json("POST", QStringLiteral("habitaciones/") + QString::fromStdString(azul["id"].get<std::string>())
                         + QStringLiteral("/camas"),
         R"({"nombre":"Cama D"})");
    const Json mapa = json("GET", QStringLiteral("habitaciones"));
    QCOMPARE(buscar(mapa["data"], "nombre", "Azul")["camas"].size(), size_t(4));
    // Three beds with the room and one added later make 4 more than at the start; the move,
    // discharge and readmission in between must not alter the total.
    QCOMPARE(mapa["resumen"]["camas"].get<int>(), antes["camas"].get<int>() + 4);
}

// "reason" is a piece of text that the error must contain, so that whoever wrote the file can find
// the key at fault.
void TestFakeService::refusesBadRouteFiles_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("reason");
    QTest::newRow("not JSON") << QByteArray("{") << "routes";
    // The misspelling is deliberate: an unknown key is refused, because ignoring it would quietly
    // leave the route without the status meant for it.
    QTest::newRow("misspelt key") << QByteArray(R"({"routes":[{"method":"GET","path":"/a","stauts":200}]})")
                                  << "stauts";
    QTest::newRow("path without slash")
            << QByteArray(R"({"routes":[{"method":"GET","path":"a"}]})") << "path";
    // The ".." would leave the data folder, so the entry is refused whether or not such a file
    // exists.
    QTest::newRow("file outside the data")
            << QByteArray(R"({"routes":[{"method":"GET","path":"/a","body_file":"../x"}]})") << "body_file";
    QTest::newRow("token not a text")
            << QByteArray(R"({"routes":[{"method":"GET","path":"/a","match_token":5}]})") << "match_token";
}

void TestFakeService::refusesBadRouteFiles()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, reason);
    QTemporaryDir data;
    // Written straight into the folder that is given to the loader, with no "routes" folder in
    // between.
    QFile f(data.filePath(QStringLiteral("rutas.json")));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
    f.close();
    QString error;
    QVERIFY(!loadRouteFiles(*service_, data.path(), &error));
    // The error begins with the bare file name, not its full path, followed by the reason.
    QVERIFY2(error.startsWith(QLatin1String("rutas.json: ")) && error.contains(reason), qPrintable(error));
    // A refused file leaves no route behind: the rows that name /a must not answer there.
    QCOMPARE(fetch("GET", QStringLiteral("/a"))->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
             404);
}

// The class is declared in a .cpp file, so the generated meta-object code has to be included after
// it; without that the build lacks what Q_OBJECT declares.
QUELVARA_TEST_GUILESS_MAIN(TestFakeService)
#include "tst_fake_service.moc"
