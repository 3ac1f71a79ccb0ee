// ApiClient against the fake service: headers, bodies, queries, replies that fail, and requests
// that get no reply at all.

#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"
#include "core/network/http_reply.h"
#include "fake_clock.h"
#include "fake_service.h"
#include "test_helpers.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <sys/resource.h>

#include <memory>

using namespace std::chrono_literals;
using NoReplyKind = RequestError::NoReplyKind;

// Qt Test carries table data in QVariant, so the enum must be a known metatype before noReply_data
// can add a column of it and noReply can fetch it.
Q_DECLARE_METATYPE(NoReplyKind)

namespace {

// What a request ended with, for requests followed step by step.
struct Outcome
{
    bool done = false;
    // Empty while the request runs and also after a success, so it only means something once done
    // is true.
    std::optional<RequestError> error;
};

// Both parameters are taken by value, so the coroutine frame keeps the task and the outcome alive
// after the caller's expressions end. Only RequestError is recorded. Another exception leaves done
// false and stays in the returned task, so a test waiting on done does not take it for an ending.
QCoro::Task<> follow(QCoro::Task<Json> task, std::shared_ptr<Outcome> outcome)
{
    try {
        co_await std::move(task);
    } catch (const RequestError &e) {
        outcome->error = e;
    }
    outcome->done = true;
}

// The peak memory of this process so far, in bytes.
qint64 peakMemory()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    // Linux counts ru_maxrss in kilobytes. It is a high-water mark that does not fall when memory
    // is freed, so only a difference between two calls says something about the code run in
    // between.
    return qint64(usage.ru_maxrss) * 1024;
}

// A server that answers every request with a JSON array of `size` bytes, written in pieces as the
// connection drains, so that the server itself holds little of it. With `announce`, the length is
// sent in the head; without it, the body ends when the connection closes.
class EndlessReplyServer : public QObject
{
public:
    // No port is passed to listen, so the system picks a free one; baseUrl reads it back from the
    // server.
    EndlessReplyServer(qint64 size, bool announce) : size_(size), announce_(announce)
    {
        server_.listen(QHostAddress(QHostAddress::LocalHost));
        connect(&server_, &QTcpServer::newConnection, this, [this]() {
            while (QTcpSocket *socket = server_.nextPendingConnection())
                serve(socket);
        });
    }

    QString baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    qint64 sent() const { return sent_; }

private:
    void serve(QTcpSocket *socket)
    {
        // A pending socket starts as a child of the QTcpServer. This hands it to the object
        // itself, which deletes it along with its other children.
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket]() {
            // Nothing is sent until the blank line that ends a request head has come in. The flag
            // lets one request per server object be answered, because sent_ counts the bytes of a
            // single body.
            if (!socket->readAll().contains("\r\n\r\n") || started_)
                return;
            started_ = true;
            QByteArray head = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n";
            if (announce_)
                head += "Content-Length: " + QByteArray::number(size_) + "\r\n";
            socket->write(head + "\r\n[");
            // The opening bracket went out together with the head and is the first byte of the
            // body.
            sent_ = 1;
            more(socket);
        });
        // Each time the socket passes data on, the space freed in its buffer is filled again. This
        // signal is what keeps the body going after the first call of more.
        connect(socket, &QTcpSocket::bytesWritten, socket, [this, socket]() { more(socket); });
    }

    // Fills the send buffer and returns; bytesWritten calls it again until the body is complete.
    // One byte is held back for the closing bracket. With a size of 10, "[" makes sent_ 1, the
    // next write is cut to 8 bytes and makes it 9, and "]" brings it to 10.
    void more(QTcpSocket *socket)
    {
        // Built once and shared by the calls: 32768 times two bytes, 64 KiB.
        static const QByteArray piece = QByteArray("0,").repeated(32 * 1024);
        // The loop pauses once 256 KiB wait in the socket, which bounds what this server adds to
        // the memory of the process. It also ends when the client drops the connection, so a
        // refused reply is not written to its end.
        while (socket->state() == QAbstractSocket::ConnectedState && sent_ < size_
               && socket->bytesToWrite() < 4 * piece.size()) {
            const QByteArray next = piece.left(qMin<qint64>(piece.size(), size_ - sent_ - 1));
            socket->write(next.isEmpty() ? QByteArray("0") : next);
            sent_ += qMax<qint64>(next.size(), 1);
            if (sent_ == size_ - 1) {
                socket->write("]");
                sent_ = size_;
                // Closes only after the buffered bytes have gone out. Without a Content-Length,
                // this close is what tells the client that the body is over.
                socket->disconnectFromHost();
            }
        }
    }

    QTcpServer server_;
    qint64 size_;
    bool announce_;
    // Bytes of the body given to the socket so far, brackets included and head excluded. When it
    // equals size_, nothing more is written.
    qint64 sent_ = 0;
    bool started_ = false;
};

} // namespace

// Qt Test runs the private slots in the order they are declared, so moving one changes when it
// runs. A slot ending in _data fills the table for the slot of the same name, and init and cleanup
// run around every row, not just around every function.
class TestApiClient : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    // First, while the peak memory of the process is still that of its start.
    void oversizedReplyIsRefused_data();
    void oversizedReplyIsRefused();

    void sendsDefaultHeadersAndToken();
    void tokenAppliesToLaterRequests();
    void sendsAndDecodesJson_data();
    void sendsAndDecodesJson();
    void encodesQueryItems();
    void keepsIdentifiersInOneSegment();
    void failedStatusCarriesTheReply_data();
    void failedStatusCarriesTheReply();
    void undecodableSuccessIsAFormatError();
    void noReply_data();
    void noReply();
    void slowButMovingReplyArrives();
    void defaultTimeOuts_data();
    void defaultTimeOuts();
    void uploadsMultipart();
    void downloadsBytes();
    void downloadsToAFile();
    void refusesTokensThatAreNotTokens_data();
    void refusesTokensThatAreNotTokens();
    void largeRepliesAreDecoded_data();
    void largeRepliesAreDecoded();

private:
    // The short default limits make a request that hangs fail within seconds. Tests about
    // time-outs pass their own values.
    std::unique_ptr<ApiClient> client(ApiTimeouts timeouts = {1000ms, 1000ms});

    // Made anew for each row, so routes, modes and recorded requests do not carry over. Tests that
    // count requests or read the last one rely on this.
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

// The base ends in a slash and the request paths begin with one; the tests expect a single slash
// where they meet, as in /gestion/api/me. The service must already exist, since its URL is read
// here.
std::unique_ptr<ApiClient> TestApiClient::client(ApiTimeouts timeouts)
{
    return std::make_unique<ApiClient>(service_->url(QStringLiteral("/gestion/api/")), timeouts);
}

void TestApiClient::sendsDefaultHeadersAndToken()
{
    FakeResponse withCookie = FakeResponse::json(200, Json::object());
    // Each reply from this route sets a cookie, so the second request would show it if the client
    // kept any.
    withCookie.headers.append(qMakePair(QByteArray("Set-Cookie"), QByteArray("sesion=abc; Path=/")));
    service_->on("GET", QStringLiteral("/gestion/api/me")).respond(withCookie);
    auto api = client();

    testkit::run(api->get(QStringLiteral("/me")));
    FakeRequest r = service_->lastRequest();
    QCOMPARE(r.path, QByteArray("/gestion/api/me"));
    QCOMPARE(r.header("Accept"), QByteArray("application/json"));
    QVERIFY(!r.hasHeader("Authorization"));

    api->setToken(QStringLiteral("tok-123"));
    QVERIFY(api->hasToken());
    testkit::run(api->get(QStringLiteral("/me")));
    r = service_->lastRequest();
    QCOMPARE(r.header("Authorization"), QByteArray("Bearer tok-123"));
    QVERIFY(!r.hasHeader("Cookie")); // no cookie jar: only the headers this client sets

    api->setToken(std::nullopt);
    QVERIFY(!api->hasToken());
    testkit::run(api->get(QStringLiteral("/me")));
    QVERIFY(!service_->lastRequest().hasHeader("Authorization"));
}

void TestApiClient::tokenAppliesToLaterRequests()
{
    // The delay keeps this request under way while the token changes and the quick request runs
    // from start to end.
    service_->on("GET", QStringLiteral("/gestion/api/lenta")).respond(200, Json::object()).delay(200ms);
    service_->on("GET", QStringLiteral("/gestion/api/rapida")).respond(200, Json::object());
    auto api = client();
    api->setToken(QStringLiteral("vieja"));
    auto slow = std::make_shared<Outcome>();
    // A QCoro task starts running when it is called, so the request is begun with the old token
    // before the next line replaces it. The task is kept in a variable while the request is
    // pending.
    auto running = follow(api->get(QStringLiteral("/lenta")), slow);
    api->setToken(QStringLiteral("nueva"));
    testkit::run(api->get(QStringLiteral("/rapida")));
    QVERIFY(testkit::waitUntil([&]() { return slow->done; }));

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

    // The keys are not in alphabetical order and 21.0 has a zero fraction, so the byte comparison
    // fails if decoding sorts the keys or turns the number into 21.
    const QByteArray order = R"({"z":1,"a":[true,null],"precio":21.0,"id":1234})";
    QTest::newRow("GET") << QByteArray("GET") << QByteArray() << order << order;
    QTest::newRow("POST keeps 21.0 and key order")
            << QByteArray("POST") << order << QByteArray(R"({"ok":true})") << QByteArray(R"({"ok":true})");
    QTest::newRow("POST without body")
            << QByteArray("POST") << QByteArray() << QByteArray("[]") << QByteArray("[]");
    QTest::newRow("PUT") << QByteArray("PUT") << QByteArray(R"({"nombre":"Doña Rosa"})")
                         << QByteArray(R"("hecho")") << QByteArray(R"("hecho")");
    QTest::newRow("PATCH") << QByteArray("PATCH") << QByteArray(R"({"activo":false})") << QByteArray("12")
                           << QByteArray("12");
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
    // A null Json stands for no body at all, not for the text "null": the checks below then expect
    // an empty body and no Content-Type.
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

    QCOMPARE(QByteArray::fromStdString(result.dump()), decoded);
    const FakeRequest r = service_->lastRequest();
    QCOMPARE(r.method, verb);
    // Compares bytes, not values, so the client must write compact JSON with the keys in the order
    // given.
    QCOMPARE(r.body, sent);
    QCOMPARE(r.header("Content-Type"), sent.isEmpty() ? QByteArray() : QByteArray("application/json"));
    // A request without a body must still announce a length of 0. The length counts UTF-8 bytes:
    // the PUT body has 22 characters but 23 bytes, because ñ takes two.
    if (verb != "GET")
        QCOMPARE(r.header("Content-Length"), QByteArray::number(sent.size()));
}

void TestApiClient::encodesQueryItems()
{
    service_->on("GET", QStringLiteral("/gestion/api/articulos")).respond(200, Json::array());
    auto api = client();
    // The values hold characters with a meaning of their own in a query: a bare & would split the
    // item and a bare # would end the query. The repeated name shows that items are sent as a
    // list, in order, and not merged by key.
    const ApiClient::Query query = {{QStringLiteral("buscar"), QStringLiteral("C++ & té=1 #2")},
                                    {QStringLiteral("pagina"), QStringLiteral("2")},
                                    {QStringLiteral("buscar"), QStringLiteral("50%")}};
    testkit::run(api->get(QStringLiteral("/articulos"), query));

    const FakeRequest r = service_->lastRequest();
    QCOMPARE(r.path, QByteArray("/gestion/api/articulos"));
    const auto items = r.query().queryItems(QUrl::FullyDecoded);
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0], qMakePair(QStringLiteral("buscar"), QStringLiteral("C++ & té=1 #2")));
    QCOMPARE(items[1], qMakePair(QStringLiteral("pagina"), QStringLiteral("2")));
    QCOMPARE(items[2], qMakePair(QStringLiteral("buscar"), QStringLiteral("50%")));
}

void TestApiClient::keepsIdentifiersInOneSegment()
{
    service_->on("POST", QStringLiteral("/gestion/api/ventas/{id}/anular")).respond(200, Json::object());
    auto api = client();
    testkit::run(api->post(ApiEndpoints::ventaAnular(QStringLiteral("a/b?c#d ñ"))));
    const FakeRequest r = service_->lastRequest();
    // The slash, question mark, hash and space are each escaped, and ñ becomes its two UTF-8
    // bytes, C3 B1. The route's {id} therefore matches one segment, and its parameter decodes to
    // the original identifier.
    QCOMPARE(r.path, QByteArray("/gestion/api/ventas/a%2Fb%3Fc%23d%20%C3%B1/anular"));
    QCOMPARE(r.params.value(QStringLiteral("id")), QStringLiteral("a/b?c#d ñ"));
    QVERIFY(r.rawQuery.isEmpty());

    // QUrl turns %2E back into a dot, so a dot segment cannot be sent safely: refused unsent.
    for (const QString &id : {QStringLiteral(".."), QStringLiteral(".")}) {
        // The first call builds the path through ApiEndpoints and the second joins it by hand, so
        // the refusal has to hold for both.
        QVERIFY_THROWS_EXCEPTION(AppError, testkit::run(api->post(ApiEndpoints::ventaAnular(id))));
        QVERIFY_THROWS_EXCEPTION(
                AppError, testkit::run(api->get(QStringLiteral("/ventas/") + id + QStringLiteral("/x"))));
    }
    // Only the first post arrived; none of the four refused calls reached the service.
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
    // A body that cannot be decoded must not hide the status: the decoded body is null, while
    // rawBody keeps the bytes as received.
    QTest::newRow("500, not JSON") << 500 << QByteArray("<html>boom</html>") << QByteArray("null");
    QTest::newRow("503, empty") << 503 << QByteArray() << QByteArray("null");
}

void TestApiClient::failedStatusCarriesTheReply()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, decoded);

    // Every row is labelled as JSON, the HTML one too, so the client has to cope with a body that
    // does not match its content type.
    service_->on("POST", QStringLiteral("/gestion/api/login")).respondBytes(status, body, "application/json");
    auto api = client();
    try {
        testkit::run(api->post(QStringLiteral("/login"), Json {{"email", "a@b.c"}}));
        QFAIL("the request did not fail");
    } catch (const RequestError &e) {
        QVERIFY(e.hasReply());
        QCOMPARE(e.status(), status);
        QCOMPARE(QByteArray::fromStdString(e.reply()->body.dump()), decoded);
        QCOMPARE(e.reply()->rawBody, body);
        // The address went out in the request body. An error message may end up on screen or in a
        // log, so it must not repeat what was sent.
        QVERIFY(!e.message().contains(QLatin1String("a@b.c")));
    }
}

void TestApiClient::undecodableSuccessIsAFormatError()
{
    service_->on("GET", QStringLiteral("/gestion/api/me")).respondBytes(200, "<html>", "text/html");
    auto api = client();
    // The status is a success, so this is a different exception from the RequestError of a failed
    // status; callers can tell a bad body from a refused request.
    QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(api->get(QStringLiteral("/me"))));
}

void TestApiClient::noReply_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<NoReplyKind>("kind");

    QTest::newRow("nothing listens") << "refuse" << NoReplyKind::ConnectionRefused;
    QTest::newRow("connect hangs") << "connect" << NoReplyKind::Timeout;
    QTest::newRow("accepted, never answered") << "hang" << NoReplyKind::Timeout;
    QTest::newRow("body sent, never answered") << "hang-post" << NoReplyKind::Timeout;
    QTest::newRow("status 200, body stalls") << "stall" << NoReplyKind::Timeout;
    QTest::newRow("status 200, body cut") << "cut" << NoReplyKind::ConnectionClosed;
}

void TestApiClient::noReply()
{
    QFETCH(QString, situation);
    QFETCH(NoReplyKind, kind);

    // The route takes any verb because the hang-post row posts and the others get. The reply is
    // set up whole, and the branches below then change how it is delivered or stop the connection
    // itself.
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

    auto api = client({300ms, 300ms});
    QElapsedTimer elapsed;
    elapsed.start();
    // A large body, so that the hang-post row has a real upload to get through before the wait for
    // an answer.
    const Json body = {{"nota", std::string(200000, 'x')}};
    try {
        if (situation == QLatin1String("hang-post"))
            testkit::run(api->post(QStringLiteral("/me"), body));
        else
            testkit::run(api->get(QStringLiteral("/me")));
        QFAIL("the request did not fail");
    } catch (const RequestError &e) {
        // Holds for the stalled and cut rows too: a status line of 200 does not count as a reply
        // until the body is complete.
        QVERIFY(!e.hasReply());
        QCOMPARE(e.noReplyKind(), kind);
    }
    // The two limits add up to 600 ms at most. The rest is slack for a busy machine, while a
    // client that ignored its limits would still be caught.
    QVERIFY2(elapsed.elapsed() < 1500, qPrintable(QString::number(elapsed.elapsed())));
}

// The receive time-out counts from the last progress: a slow reply that keeps moving arrives.
void TestApiClient::slowButMovingReplyArrives()
{
    const QByteArray body = R"({"articulos":[1,2,3,4,5,6,7,8,9,10]})";
    service_->on("GET", QStringLiteral("/gestion/api/articulos"))
            .respondBytes(200, body, "application/json")
            .trickle(8, 80ms);
    // Each pause of 80 ms is well below the 200 ms limit, though the whole reply takes longer than
    // it. A limit on the total time would make this test fail.
    auto api = client({200ms, 200ms});
    QElapsedTimer elapsed;
    elapsed.start();
    const Json reply = testkit::run(api->get(QStringLiteral("/articulos")));
    QVERIFY(elapsed.elapsed() > 300); // longer than the limit in all
    QCOMPARE(reply["articulos"].size(), 10u);
}

// The real limits, on a clock the test moves: 8 s for the connect, then 15 s without progress.
void TestApiClient::defaultTimeOuts_data()
{
    QTest::addColumn<bool>("connectHangs");
    QTest::addColumn<int>("limit");
    QTest::newRow("connect") << true << 8000;
    QTest::newRow("receive") << false << 15000;
}

void TestApiClient::defaultTimeOuts()
{
    QFETCH(bool, connectHangs);
    QFETCH(int, limit);

    FakeClock clock;
    // Declared after the clock, so it is destroyed first and the clock is still there at that
    // point. It also comes before the client, whose timers must run on this clock.
    FakeClock::Installed installed(clock);
    if (connectHangs)
        service_->setMode(FakeService::Mode::ConnectTimeout);
    else
        service_->on("GET", QStringLiteral("/gestion/api/me")).hang();

    // Asks for the limits ApiTimeouts has by itself, in place of the one-second defaults of
    // client().
    auto api = client(ApiTimeouts());
    auto outcome = std::make_shared<Outcome>();
    auto running = follow(api->get(QStringLiteral("/me")), outcome);
    // With a hanging connect no request ever arrives, so there is nothing to wait for. In the
    // other row the request must have reached the service, or the connect limit would be measured
    // instead of the receive limit.
    QVERIFY(testkit::waitUntil([&]() { return connectHangs || !service_->requests().isEmpty(); }));
    // Runs the event loop for 100 real milliseconds so that the client settles into its wait
    // before the clock moves.
    QTest::qWait(100);
    // Stops just short of the limit and then steps over it: 7900 and 8100 ms for the connect,
    // 14900 and 15100 ms for the receive.
    clock.advance(std::chrono::milliseconds(limit - 100));
    QVERIFY(!outcome->done);
    clock.advance(200ms);
    // No event loop runs between the step and this check, so the time-out has to finish the
    // request from within advance.
    QVERIFY(outcome->done);
    QCOMPARE(outcome->error->noReplyKind(), NoReplyKind::Timeout);
}

void TestApiClient::uploadsMultipart()
{
    service_->on("POST", QStringLiteral("/gestion/api/articulos/importar"))
            .respond(200, Json {{"importados", 2}});
    auto api = client();
    ApiClient::Multipart form;
    form.fields = {{QStringLiteral("modo"), QStringLiteral("reemplazar")}};
    // The first file name holds quotes and a line break, which would end the quoted name or the
    // header line if sent raw. The second file has no type and contains a zero byte, hence the
    // explicit length of 6; without it the array would end after four bytes.
    form.files
            = {{QStringLiteral("archivo"), QStringLiteral("precios \"nuevos\"\r\n.csv"),
                QStringLiteral("text/csv"), QByteArray("código;precio\r\n1;21.0\r\n")},
               {QStringLiteral("logo"), QStringLiteral("logo.png"), QString(), QByteArray("\x89PNG\0\1", 6)}};
    const Json reply = testkit::run(api->postMultipart(QStringLiteral("/articulos/importar"), form));
    QCOMPARE(reply.value("importados", 0), 2);

    const FakeRequest r = service_->lastRequest();
    QVERIFY(r.header("Content-Type").startsWith("multipart/form-data; boundary="));
    const QList<MultipartPart> parts = r.multipart();
    // One field and two files, with the fields sent first.
    QCOMPARE(parts.size(), 3);
    QCOMPARE(parts[0].name, QByteArray("modo"));
    QCOMPARE(parts[0].text(), QStringLiteral("reemplazar"));
    QCOMPARE(parts[1].name, QByteArray("archivo"));
    // Quotes, carriage return and line feed arrive as %22, %0D and %0A; the rest of the name is
    // unchanged.
    QCOMPARE(parts[1].fileName.value_or("-"), QByteArray("precios %22nuevos%22%0D%0A.csv"));
    QCOMPARE(parts[1].contentType, QByteArray("text/csv"));
    QCOMPARE(parts[1].body, QByteArray("código;precio\r\n1;21.0\r\n"));
    // The fallback for a file given without a type.
    QCOMPARE(parts[2].contentType, QByteArray("application/octet-stream"));
    QCOMPARE(parts[2].body, QByteArray("\x89PNG\0\1", 6));
}

void TestApiClient::downloadsBytes()
{
    // The bytes FF and FE are not valid UTF-8, so passing the data through text on the way would
    // alter it and fail the comparison.
    const QByteArray pdf("%PDF-1.4\n\xff\xfe binario");
    service_->on("GET", QStringLiteral("/gestion/api/ventas/7/pdf"))
            .respondBytes(200, pdf, "application/pdf");
    service_->on("GET", QStringLiteral("/gestion/api/ventas/8/pdf"))
            .respond(404, Json {{"message", "No existe"}});
    auto api = client();
    const ApiClient::Query query = {{QStringLiteral("formato"), QStringLiteral("a4")}};
    QCOMPARE(testkit::run(api->download(QStringLiteral("/ventas/7/pdf"), query)), pdf);
    QCOMPARE(service_->lastRequest().queryValue(QStringLiteral("formato")), QStringLiteral("a4"));
    try {
        testkit::run(api->download(QStringLiteral("/ventas/8/pdf")));
        QFAIL("the download did not fail");
    } catch (const RequestError &e) {
        QCOMPARE(e.status(), 404);
        // A failed download still decodes the error body as JSON, although a successful one
        // returns plain bytes.
        QCOMPARE(e.reply()->body.value("message", ""), std::string("No existe"));
    }
}

void TestApiClient::downloadsToAFile()
{
    // 11 bytes repeated 50000 times give 550000 bytes, enough that the file is unlikely to arrive
    // in one read.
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
    // Closed so that the check after the failed download opens the path again and reads what is
    // there by then.
    file.close();

    // A failed download leaves what was there.
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(api->downloadTo(QStringLiteral("/adjuntos/2"), path)));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), pdf);
}

void TestApiClient::refusesTokensThatAreNotTokens_data()
{
    QTest::addColumn<QString>("token");
    QTest::newRow("header line") << QStringLiteral("a\r\nX-Injected: 1");
    QTest::newRow("line feed") << QStringLiteral("a\nX-Injected: 1");
    QTest::newRow("space") << QStringLiteral("abc def");
    QTest::newRow("not ASCII") << QStringLiteral("tok-ñ");
    // One character above the longest token accepted, which is 4096.
    QTest::newRow("too long") << QString(4097, QLatin1Char('a'));
}

void TestApiClient::refusesTokensThatAreNotTokens()
{
    QFETCH(QString, token);
    service_->on("GET", QStringLiteral("/gestion/api/me")).respond(200, Json::object());
    auto api = client();
    // Eight characters and 4088 more make exactly 4096. It is set first so that the refusal below
    // has an accepted token to remove.
    api->setToken(QStringLiteral("-._~+/=9") + QString(4088, QLatin1Char('a'))); // the longest, every mark
    QVERIFY(api->hasToken());

    // A refused token also clears the one before it, so the next request goes out without
    // Authorization and not with a stale token.
    QVERIFY_THROWS_EXCEPTION(FormatError, api->setToken(token));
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
    for (int i = 100000; i > 0; --i)
        body += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ',';
    body += "\"fin\":true}";
    // Guards the test itself: the body comes to 1477802 bytes, and if the threshold rose above
    // that, the path for large replies would no longer be exercised.
    QVERIFY(body.size() > ApiClient::kParseOffThreadBytes);
    // Removes only the closing brace, so the error shows up at the very end of the parse and must
    // still reach the caller as a FormatError.
    if (!wellFormed)
        body.chop(1);
    service_->on("GET", QStringLiteral("/gestion/api/grande")).respondBytes(200, body, "application/json");
    auto api = client();

    if (!wellFormed) {
        QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(api->get(QStringLiteral("/grande"))));
        return;
    }
    const Json reply = testkit::run(api->get(QStringLiteral("/grande")));
    // The 100000 numbered keys and "fin".
    QCOMPARE(reply.size(), size_t(100001));
    // The first key written is still the first one read; alphabetical order would put "fin" there.
    QCOMPARE(reply.begin().key(), std::string("k100000"));
    QCOMPARE(reply.at("k1").get<int>(), 1);
    QCOMPARE(reply.at("fin").get<bool>(), true);
}

void TestApiClient::oversizedReplyIsRefused_data()
{
    QTest::addColumn<bool>("announce");
    QTest::newRow("length announced") << true;
    QTest::newRow("length not announced") << false;
}

void TestApiClient::oversizedReplyIsRefused()
{
    QFETCH(bool, announce);
    constexpr qint64 size = 33 * 1024 * 1024;
    EndlessReplyServer server(size, announce);
    // Longer limits than in the other tests, because tens of megabytes may pass before the client
    // gives up.
    ApiClient api(server.baseUrl(), {5000ms, 5000ms});
    // Taken right before the request, so that setting up the server is not counted as growth.
    const qint64 before = peakMemory();

    try {
        testkit::run(api.get(QStringLiteral("/lista")));
        QFAIL("a 33 MB reply was taken");
    } catch (const RequestError &e) {
        // The head with status 200 was received, yet a refused body leaves the error without a
        // reply.
        QVERIFY(!e.hasReply());
    }
    const qint64 growth = peakMemory() - before;
    // The server runs in this process, so its buffers count too. The bound leaves room for the raw
    // bytes but not for decoding them: at two bytes per element the body holds about 17 million
    // numbers, which as Json values would take far more than 100 MiB.
    QVERIFY2(growth < 100 * 1024 * 1024, qPrintable(QString::number(growth)));
}

// Creates a QCoreApplication without a GUI; the sockets and timers used here need its event loop.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_api_client.moc"
