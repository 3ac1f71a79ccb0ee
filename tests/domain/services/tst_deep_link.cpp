// The browser sign-in listener over a real loopback socket: the page, the precedence of the results,
// the refusals (no sign-in waiting, a second result, unreadable requests, what a page's script sends,
// bad tokens), the end of the wait and the sign-in start.

#include "services/deep_link_service.h"
#include "core/platform/app_services.h"
#include "core/platform/platform_channel.h"
#include "fake_clock.h"
#include "registro_pruebas.h"
#include "services/google_auth_service.h"
#include "test_helpers.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QUrl>

#include <optional>

using namespace std::chrono_literals;

namespace {

// Drives DeepLinkService from outside as a browser would: raw bytes go in over TCP, and the tests
// compare the HTTP answer with the callbacks that ran. A typical test arms the wait with
// expectResult(), sends a request through exchange(), then checks status, page and calls_. The
// listener is bound once in initTestCase() and, like its callbacks and its wait, is static state
// shared by all tests, so init() sets the callbacks and cleanup() clears them around each row.
// Timed tests install a FakeClock before arming the wait. Log messages are gathered across the
// whole run and searched for the token and the ticket at the end.
const QString kToken = QStringLiteral("T0K3N-123");
const QString kTicket = QStringLiteral("TICKET-9");

// The listener also shows this page when it drops a token because nothing is waiting, so the page
// alone does not prove that a result was passed on; the tests check calls_ as well.
const QString kListo = QStringLiteral("<h2>Listo</h2><p>Podés cerrar esta ventana y volver a la app.</p>");
const QString kInesperado = QStringLiteral("Ocurrió un error inesperado. Probá de nuevo.");

// Everything written to the log during the run, to prove that no secret reaches it.
QStringList gLogged;
// Null until initTestCase() installs recordMessage(), which hands each message on to this handler
// so that normal output still appears.
QtMessageHandler gPreviousHandler = nullptr;

void recordMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    gLogged.append(message);
    if (gPreviousHandler)
        gPreviousHandler(type, context, message);
}

// Installed as Qt's category filter. Debug and info messages are often switched off, and a secret
// written at those levels would then escape the search in cleanupTestCase().
void enableEveryCategory(QLoggingCategory *category)
{
    category->setEnabled(QtDebugMsg, true);
    category->setEnabled(QtInfoMsg, true);
}

// Base64 can contain '+', '/' and '=', which mean something else in a query, so the result is
// percent-encoded too. "[]" becomes "W10=" and then "W10%3D".
QByteArray tenantsParam(const QByteArray &json)
{
    return QUrl::toPercentEncoding(QString::fromLatin1(json.toBase64()));
}

struct Answer
{
    // Status line and headers, without the blank line that ends them. A status left at 0 means
    // that no connection was made or no status could be read.
    QByteArray head;
    QString body;
    int status = 0;
};

// A browser talking to the listener: connects, sends `raw`, and gathers the answer until the listener
// closes the connection.
class Browser
{
public:
    // The slot is connected before the socket, so the first bytes cannot be missed. A failed
    // connection leaves `connected` false, which callers check before they send.
    Browser()
    {
        QObject::connect(&socket, &QTcpSocket::readyRead, [this]() { received += socket.readAll(); });
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), DeepLinkService::serverPort());
        connected = socket.waitForConnected(2000);
    }

    // flush() hands the bytes to the system at once instead of leaving them for a later turn of
    // the event loop. Empty `raw` gives a connection that stays silent.
    void send(const QByteArray &raw)
    {
        socket.write(raw);
        socket.flush();
    }

    // The end of the answer is recognised by the listener closing the connection, not by a content
    // length.
    bool waitClosed(int timeoutMs = 5000)
    {
        return testkit::waitUntil([this]() { return socket.state() == QAbstractSocket::UnconnectedState; },
                                  timeoutMs);
    }

    Answer answer() const
    {
        Answer a;
        // Without a blank line the index is -1: everything received counts as head and the body
        // stays empty. Otherwise the 4 skips "\r\n\r\n" itself.
        const qsizetype split = received.indexOf("\r\n\r\n");
        a.head = split < 0 ? received : received.left(split);
        a.body = split < 0 ? QString() : QString::fromUtf8(received.mid(split + 4));
        // "HTTP/1.1 200 OK" splits into three parts and the second gives 200. An empty answer
        // gives a single part, hence status 0.
        const QList<QByteArray> statusLine = a.head.left(a.head.indexOf("\r\n")).split(' ');
        a.status = statusLine.size() > 1 ? statusLine.at(1).toInt() : 0;
        return a;
    }

    QTcpSocket socket;
    QByteArray received;
    bool connected = false;
};

// One connection per request. The result of waitClosed() is not checked here: after a timeout the
// caller gets whatever had arrived, and its own comparisons fail on that.
Answer exchange(const QByteArray &raw)
{
    Browser browser;
    if (!browser.connected)
        return {};
    browser.send(raw);
    browser.waitClosed();
    return browser.answer();
}

// "127.0.0.1:<the listener's port>".
QByteArray hostPort(const QByteArray &host = "127.0.0.1")
{
    // The port is known once initTestCase() has bound the listener. Data functions run after it,
    // so their rows can carry the real port in the Host header.
    return host + ':' + QByteArray::number(DeepLinkService::serverPort());
}

// A request with a correct Host and neither Origin nor Sec-Fetch headers, which the listener
// accepts. `target` goes in as it is, so the caller must have percent-encoded it.
QByteArray getRequest(const QByteArray &target, const QByteArray &method = "GET")
{
    return method + ' ' + target + " HTTP/1.1\r\nHost: " + hostPort() + "\r\nAccept: text/html\r\n\r\n";
}

} // namespace

// init() and cleanup() run around every data row, not just around every test function, so each row
// starts with an empty calls_ and fresh callbacks.
class TestDeepLink : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void cleanupTestCase();

    void precedence_data();
    void precedence();
    void pageIsAnsweredBeforeTheResult();
    void resultsPassOnlyToAWaitingSignIn();
    void unreadableRequests_data();
    void unreadableRequests();
    void refusedRequestsLeaveTheWait_data();
    void refusedRequestsLeaveTheWait();
    void waitEndsAfterFiveMinutes();
    void slowRequestsTimeOut_data();
    void slowRequestsTimeOut();
    void signInDesktopOpensTheBrowserAndWaits();

private:
    // One entry per callback, in order, prefixed "token:", "tenants:" or "error:". Comparing the
    // whole list also catches a callback too many or one of the wrong kind.
    QStringList calls_;
};

void TestDeepLink::initTestCase()
{
    // The handler and the filter go in before initialize(), so that what the listener logs while
    // starting is searched as well.
    gPreviousHandler = qInstallMessageHandler(recordMessage);
    QLoggingCategory::installFilter(enableEveryCategory);

    // Port 0 lets the system pick a free one, so the run does not depend on a fixed port being
    // available; serverPort() then tells which one it was.
    QVERIFY(DeepLinkService::initialize(0));
    const quint16 port = DeepLinkService::serverPort();
    QVERIFY(port != 0);
    // Bound once for the run: a second call does not rebind.
    QVERIFY(DeepLinkService::initialize(0));
    QCOMPARE(DeepLinkService::serverPort(), port);
}

// Also called by hand in resultsPassOnlyToAWaitingSignIn(), to put the callbacks back in the
// middle of the test.
void TestDeepLink::init()
{
    calls_.clear();
    DeepLinkService::onGoogleToken = [this](const QString &token) {
        calls_ << QStringLiteral("token:") + token;
    };
    DeepLinkService::onGoogleTenantSelection = [this](const QString &ticket,
                                                      const QList<TenantOption> &tenants) {
        QStringList names;
        for (const TenantOption &t : tenants)
            names << t.id + QLatin1Char('=') + t.nombreComercio;
        // Two businesses give "tenants:TICKET-9:1=Residencia Sol|2=Casa Ñandú". An empty list
        // still gives "tenants:TICKET-9:", which tells a call with no businesses from no call.
        calls_ << QStringLiteral("tenants:") + ticket + QLatin1Char(':') + names.join(QLatin1Char('|'));
    };
    DeepLinkService::onGoogleError = [this](const QString &message) {
        calls_ << QStringLiteral("error:") + message;
    };
}

void TestDeepLink::cleanup()
{
    // This ends a pending wait too, so a row that leaves one open does not pass it on to the next.
    DeepLinkService::clearCallbacks();
}

void TestDeepLink::cleanupTestCase()
{
    // Put back before the checks: a failing QVERIFY returns at once, and gLogged must not grow
    // while the loop walks it.
    qInstallMessageHandler(gPreviousHandler);
    QVERIFY(!gLogged.isEmpty()); // the listener did write its diagnostics
    for (const QString &line : std::as_const(gLogged)) {
        QVERIFY2(!line.contains(kToken), qPrintable(line));
        QVERIFY2(!line.contains(kTicket), qPrintable(line));
    }
}

// The rows fix this order: the flag with value 1 plus a ticket gives the business choice; failing
// that, a token; failing that, an error; failing that, nothing is called. Page and callback are
// separate columns because they can differ.
void TestDeepLink::precedence_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QString>("page"); // what the page says
    QTest::addColumn<QString>("call"); // the one callback called, or empty

    // The two raw strings join into one JSON list. The "Ñ" checks that the text comes through
    // Base64 as UTF-8.
    const QByteArray two = tenantsParam(R"([{"id":"1","nombre_comercio":"Residencia Sol"},)"
                                        R"({"id":"2","nombre_comercio":"Casa Ñandú"}])");
    const QString bothTenants = QStringLiteral("tenants:TICKET-9:1=Residencia Sol|2=Casa Ñandú");
    const QString vencio = QStringLiteral("El ingreso con Google venció. Probá de nuevo.");
    const QString fallo = QStringLiteral("Google no pudo confirmar tu cuenta. Probá de nuevo.");
    const QString sinResidencia = QStringLiteral(
            "No encontramos una residencia con esa cuenta de Google. Registrá tu residencia primero.");
    const QString token = QStringLiteral("token:T0K3N-123");

    QTest::newRow("token") << getRequest("/?token=T0K3N-123") << kListo << token;
    QTest::newRow("any path") << getRequest("/cualquier/ruta?token=T0K3N-123") << kListo << token;
    // %2F, %2B and %3D must arrive as "/", "+" and "=". The plus has to be encoded because a bare
    // one is read as a space.
    QTest::newRow("encoded token") << getRequest("/?token=T0K3N-123%2Fa%2Bb.c_d~%3D") << kListo
                                   << QStringLiteral("token:T0K3N-123/a+b.c_d~=");
    // The upper edge of the token length; 4097 characters are refused in
    // refusedRequestsLeaveTheWait_data(). The request size limit has to leave room for a token
    // this long.
    QTest::newRow("longest token") << getRequest("/?token=" + QByteArray(4096, 'a')) << kListo
                                   << QString(QStringLiteral("token:") + QString(4096, QLatin1Char('a')));
    QTest::newRow("business choice") << getRequest("/?requires_tenant_selection=1&ticket=TICKET-9&tenants="
                                                   + two)
                                     << kListo << bothTenants;
    // The token comes first in the address and still loses, so the position of the keys does not
    // decide.
    QTest::newRow("business choice wins over token")
            << getRequest("/?token=T0K3N-123&requires_tenant_selection=1&ticket=TICKET-9&tenants=" + two)
            << kListo << bothTenants;
    QTest::newRow("empty business list")
            << getRequest("/?requires_tenant_selection=1&ticket=TICKET-9&tenants=" + tenantsParam("[]"))
            << kListo << QStringLiteral("tenants:TICKET-9:");
    // Without a ticket the business list is passed over, although it is readable, and the
    // remaining keys decide.
    QTest::newRow("flag without ticket, token decides")
            << getRequest("/?requires_tenant_selection=1&tenants=" + two + "&token=T0K3N-123") << kListo
            << token;
    QTest::newRow("flag without ticket, error decides")
            << getRequest("/?requires_tenant_selection=1&error=auth_failed") << kListo
            << QString(QStringLiteral("error:") + fallo);
    // The flag is enough to get the success page even though no callback runs.
    QTest::newRow("flag alone") << getRequest("/?requires_tenant_selection=1") << kListo << QString();
    // Any value but "1" leaves the flag unset. With no token or error beside it, the request
    // counts as one without keys.
    QTest::newRow("flag \"true\" is not the flag")
            << getRequest("/?requires_tenant_selection=true&ticket=TICKET-9&tenants=" + two) << kInesperado
            << QString();
    QTest::newRow("invalid_state") << getRequest("/?error=invalid_state") << vencio
                                   << QString(QStringLiteral("error:") + vencio);
    QTest::newRow("auth_failed") << getRequest("/?error=auth_failed") << fallo
                                 << QString(QStringLiteral("error:") + fallo);
    QTest::newRow("not_authorized") << getRequest("/?error=not_authorized") << sinResidencia
                                    << QString(QStringLiteral("error:") + sinResidencia);
    // The code sent is the token's own text, so an echo would be caught both by the page check in
    // precedence() and by the log search at the end.
    QTest::newRow("unknown code is not echoed")
            << getRequest("/?error=T0K3N-123") << kInesperado << QString(QStringLiteral("error:") + kInesperado);
    QTest::newRow("token and error") << getRequest("/?token=T0K3N-123&error=auth_failed") << kListo << token;
    QTest::newRow("no keys (the icon)") << getRequest("/favicon.ico") << kInesperado << QString();

    // A business list that cannot be read ends the handling: nothing, not even the token, is passed.
    const QByteArray choice = "/?requires_tenant_selection=1&ticket=TICKET-9&token=T0K3N-123&tenants=";
    // '*' is outside the Base64 alphabet. A lenient decoder would skip it; here the whole list has
    // to be rejected.
    QTest::newRow("tenants not Base64") << getRequest(choice + "no*base64") << kListo << QString();
    // The byte 0xFF cannot occur in UTF-8, so decoding has to fail before the JSON is looked at.
    QTest::newRow("tenants not UTF-8")
            << getRequest(choice + tenantsParam("\xff\xfe[]")) << kListo << QString();
    QTest::newRow("tenants not JSON") << getRequest(choice + tenantsParam("[{")) << kListo << QString();
    QTest::newRow("tenants not a list")
            << getRequest(choice + tenantsParam(R"({"id":"1","nombre_comercio":"Sol"})")) << kListo
            << QString();
    // The number 1 is not converted to "1": an id of the wrong type makes the whole list
    // unreadable.
    QTest::newRow("tenant id not text")
            << getRequest(choice + tenantsParam(R"([{"id":1,"nombre_comercio":"Sol"}])")) << kListo
            << QString();
    QTest::newRow("tenant without name")
            << getRequest(choice + tenantsParam(R"([{"id":"1"}])")) << kListo << QString();
}

void TestDeepLink::precedence()
{
    QFETCH(QByteArray, request);
    QFETCH(QString, page);
    QFETCH(QString, call);

    // Armed for every row, so where no callback is expected the reason lies in the request and not
    // in a missing wait.
    DeepLinkService::expectResult();
    const Answer answer = exchange(request);

    // A reported error is still a successful answer to the browser: the failure is told in the
    // page, not in the status.
    QCOMPARE(answer.status, 200);
    QVERIFY(answer.head.contains("\r\nContent-Type: text/html; charset=utf-8"));
    QVERIFY(answer.body.contains(QStringLiteral("<html lang=\"es\">")));
    QVERIFY(answer.body.contains(QStringLiteral("<meta charset=\"utf-8\">")));
    QVERIFY(answer.body.contains(QStringLiteral("<title>Gestión Quelvara</title>")));
    QVERIFY(answer.body.contains(QStringLiteral("background: #141A33")));
    QVERIFY2(answer.body.contains(page), qPrintable(answer.body));
    if (page != kListo)
        QVERIFY(answer.body.contains(QStringLiteral("<h2>No se pudo ingresar</h2>")));
    // Nothing of the request is written into the page.
    QVERIFY(!answer.body.contains(kToken));
    QVERIFY(!answer.body.contains(kTicket));
    // The page contains no script of its own either, so finding the word at all would mean that
    // something was let in.
    QVERIFY(!answer.body.contains(QStringLiteral("script")));

    QCOMPARE(calls_, call.isEmpty() ? QStringList() : QStringList {call});
}

void TestDeepLink::pageIsAnsweredBeforeTheResult()
{
    Browser browser;
    QVERIFY(browser.connected);
    QByteArray seenByTheBrowser;
    DeepLinkService::onGoogleToken = [&](const QString &) {
        // When the result is passed on, the whole page is already on its way to the browser.
        if (browser.socket.bytesAvailable() > 0 || browser.socket.waitForReadyRead(2000))
            browser.received += browser.socket.readAll();
        // A copy taken inside the callback: bytes that arrive later go to `received` but not here,
        // so a page sent after the result would leave this incomplete. waitForReadyRead() may
        // already have run the constructor's slot and emptied the socket; readAll() then adds
        // nothing and no byte is counted twice.
        seenByTheBrowser = browser.received;
        calls_ << QStringLiteral("token");
    };
    DeepLinkService::expectResult();
    browser.send(getRequest("/?token=T0K3N-123"));
    QVERIFY(browser.waitClosed());
    QCOMPARE(calls_, QStringList {QStringLiteral("token")});
    // Start and end are both checked, because the first bytes alone would not show that the page
    // was complete.
    QVERIFY(seenByTheBrowser.startsWith("HTTP/1.1 200 OK\r\n"));
    QVERIFY(seenByTheBrowser.endsWith("</html>\n"));
}

// One sequence whose steps rely on the wait the previous step left behind, so their order matters.
void TestDeepLink::resultsPassOnlyToAWaitingSignIn()
{
    const QByteArray token = getRequest("/?token=T0K3N-123");

    // No sign-in started: the page is answered, nothing is passed on.
    QVERIFY(!DeepLinkService::isExpectingResult());
    QVERIFY(exchange(token).body.contains(kListo));
    QVERIFY(calls_.isEmpty());

    // One result per sign-in: a second one is refused.
    DeepLinkService::expectResult();
    QVERIFY(exchange(token).body.contains(kListo));
    QVERIFY(!DeepLinkService::isExpectingResult());
    // An error after a token: the wait is already used up, so the request gets its page and
    // onGoogleError stays silent.
    QVERIFY(exchange(getRequest("/?error=auth_failed")).status == 200);
    QCOMPARE(calls_, QStringList {QStringLiteral("token:T0K3N-123")});

    // Requests that carry no result (the icon, an unreadable business list) do not use up the wait.
    calls_.clear();
    DeepLinkService::expectResult();
    exchange(getRequest("/favicon.ico"));
    // %21 is "!", which is not Base64, so the list is unreadable.
    exchange(getRequest("/?requires_tenant_selection=1&ticket=TICKET-9&tenants=%21"));
    QVERIFY(DeepLinkService::isExpectingResult());
    exchange(token);
    QCOMPARE(calls_, QStringList {QStringLiteral("token:T0K3N-123")});

    // The login screen went away: the waiting sign-in is given up with its callbacks.
    calls_.clear();
    DeepLinkService::expectResult();
    DeepLinkService::clearCallbacks();
    QVERIFY(!DeepLinkService::isExpectingResult());
    // The callbacks are set again on purpose. Without them an empty calls_ would prove nothing;
    // with them it shows that clearCallbacks() ended the wait itself.
    init();
    exchange(token);
    QVERIFY(calls_.isEmpty());

    // A sign-in waiting while no login screen exists: the result is answered and dropped.
    DeepLinkService::clearCallbacks();
    // Has to follow clearCallbacks(), which would otherwise end this wait too and repeat the
    // previous case.
    DeepLinkService::expectResult();
    QVERIFY(exchange(token).body.contains(kListo));
    QVERIFY(calls_.isEmpty());
}

void TestDeepLink::unreadableRequests_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<bool>("accepted");

    // The padding makes the request exactly `total` bytes long, its closing blank line included.
    // With a start of 70 bytes and a total of 1000, 926 letters and the 4 final bytes are added.
    // `total` must be at least the start plus 4.
    const QByteArray head = "GET /?token=T0K3N-123 HTTP/1.1\r\nHost: " + hostPort() + "\r\nX-Relleno: ";
    const auto padded = [&](qsizetype total) {
        return QByteArray(head + QByteArray(total - head.size() - 4, 'a') + "\r\n\r\n");
    };
    // The limit itself is still accepted and one byte more is not; the pair pins the comparison
    // down.
    QTest::newRow("largest accepted head") << padded(DeepLinkService::kMaxRequestBytes) << true;
    QTest::newRow("head one byte too large") << padded(DeepLinkService::kMaxRequestBytes + 1) << false;
    // No line ever ends here, so the listener has to refuse by size instead of waiting for the end
    // of the head.
    QTest::newRow("endless request line") << QByteArray(
            "GET /?token=T0K3N-123&relleno=" + QByteArray(3 * DeepLinkService::kMaxRequestBytes, 'a'))
                                          << false;
    QTest::newRow("not HTTP") << QByteArray("hola\r\n\r\n") << false;
    // The token is perfectly legible in this and the next row; a malformed request line must still
    // keep it from being used.
    QTest::newRow("no version") << QByteArray("GET /?token=T0K3N-123\r\n\r\n") << false;
    QTest::newRow("space in the address") << QByteArray("GET /?token=T0K3N 123 HTTP/1.1\r\n\r\n") << false;
    // The length is given because the text holds a zero byte, where a plain C string would stop: 5
    // binary bytes, 18 up to the end of the token, 9 for the version and 4 for the line ends make
    // 36.
    QTest::newRow("binary") << QByteArray("\x16\x03\x01\x00\xff /?token=T0K3N-123 HTTP/1.1\r\n\r\n", 36)
                            << false;
    QTest::newRow("empty head") << QByteArray("\r\n\r\n") << false;
}

void TestDeepLink::unreadableRequests()
{
    QFETCH(QByteArray, request);
    QFETCH(bool, accepted);

    DeepLinkService::expectResult();
    const Answer answer = exchange(request);
    if (accepted) {
        QCOMPARE(answer.status, 200);
        QCOMPARE(calls_, QStringList {QStringLiteral("token:T0K3N-123")});
        return;
    }
    QCOMPARE(answer.status, 400);
    QVERIFY(answer.body.contains(kInesperado));
    QVERIFY(!answer.body.contains(kToken));
    QVERIFY(calls_.isEmpty());
    // An unreadable request does not use up the wait, so the real answer can still come after it.
    QVERIFY(DeepLinkService::isExpectingResult());
}

void TestDeepLink::refusedRequestsLeaveTheWait_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");

    // Host is correct here, so the added header is the one reason for the refusal.
    const auto withHeader = [](const QByteArray &header) {
        return QByteArray("GET /?token=T0K3N-123 HTTP/1.1\r\nHost: " + hostPort() + "\r\n" + header + "\r\n\r\n");
    };
    // The reverse case: the mode is an acceptable one, so Host decides. `hosts` brings its own
    // line ends because it may be empty or hold two headers.
    const auto withHost = [](const QByteArray &hosts) {
        return QByteArray("GET /?token=T0K3N-123 HTTP/1.1\r\n" + hosts + "Sec-Fetch-Mode: navigate\r\n\r\n");
    };
    // What a page's script can send while a sign-in waits.
    QTest::newRow("Origin") << withHeader("Origin: https://otra.example") << 403;
    // The lower-case name must match too, and the value "null" still counts as an Origin being
    // present.
    QTest::newRow("Origin null") << withHeader("origin: null") << 403;
    QTest::newRow("fetch, cors") << withHeader("Sec-Fetch-Mode: cors") << 403;
    QTest::newRow("fetch, no-cors") << withHeader("sec-fetch-mode: no-cors") << 403;
    // Navigations that are not the browser's window going to the listener.
    QTest::newRow("iframe navigation") << withHeader("Sec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: iframe") << 403;
    QTest::newRow("embed navigation") << withHeader("Sec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: embed") << 403;
    // A repeated header is refused even if one of its values would pass alone; otherwise the
    // outcome would depend on which one the parser kept.
    QTest::newRow("two modes, the last navigate")
            << withHeader("Sec-Fetch-Mode: cors\r\nSec-Fetch-Mode: navigate") << 403;
    QTest::newRow("two destinations") << withHeader("Sec-Fetch-Dest: iframe\r\nSec-Fetch-Dest: document") << 403;
    // "cross-site" is accepted in the redirect that refusedRequestsLeaveTheWait() sends, so what
    // is refused here is the repetition.
    QTest::newRow("two sites") << withHeader("Sec-Fetch-Site: cross-site\r\nSec-Fetch-Site: none") << 403;
    // A name of another site rebound to this machine, or another port.
    QTest::newRow("Host of another site") << withHost("Host: evil.example:" + QByteArray::number(DeepLinkService::serverPort()) + "\r\n") << 403;
    QTest::newRow("Host without a port") << withHost("Host: 127.0.0.1\r\n") << 403;
    QTest::newRow("Host with another port") << withHost("Host: 127.0.0.1:1\r\n") << 403;
    QTest::newRow("no Host") << withHost("") << 403;
    // The first Host is right. Taking it and overlooking the second would let this request
    // through.
    QTest::newRow("two Hosts") << withHost("Host: " + hostPort() + "\r\nHost: evil.example\r\n") << 403;
    QTest::newRow("Host with a suffix") << withHost("Host: " + hostPort() + ".evil.example\r\n") << 403;
    // An error ends the wait only as a token would.
    QTest::newRow("error from a frame")
            << QByteArray("GET /?error=x HTTP/1.1\r\nHost: " + hostPort()
                          + "\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: iframe\r\n\r\n")
            << 403;
    QTest::newRow("error for another Host")
            << QByteArray("GET /?error=x HTTP/1.1\r\nHost: evil.example\r\nSec-Fetch-Mode: navigate\r\n\r\n") << 403;
    // An unknown but well-formed code ends the wait with the general message, as precedence()
    // shows. One holding a line break, or markup as in the next row, is refused and leaves the
    // wait open.
    QTest::newRow("error code with a line") << getRequest("/?error=a%0D%0Ab") << 403;
    QTest::newRow("error code with markup") << getRequest("/?error=%3Cscript%3ET0K3N-123%3C%2Fscript%3E") << 403;
    QTest::newRow("POST") << getRequest("/?token=T0K3N-123", "POST") << 405;
    QTest::newRow("OPTIONS") << getRequest("/?token=T0K3N-123", "OPTIONS") << 405;
    // Tokens no bearer token can be.
    QTest::newRow("header line in the token") << getRequest("/?token=a%0D%0AX-Injected:%201") << 403;
    // A token key without a value is a bad token, not a missing one: it gets 403, where a request
    // without keys gets 200.
    QTest::newRow("empty token") << getRequest("/?token=") << 403;
    // The '+' is decoded to a space before the token is checked.
    QTest::newRow("token with a space") << getRequest("/?token=a+b") << 403;
    QTest::newRow("token not ASCII") << getRequest("/?token=%C3%B1") << 403;
    // One character past the longest token that precedence_data() has accepted.
    QTest::newRow("token too long") << getRequest("/?token=" + QByteArray(4097, 'a')) << 403;
}

void TestDeepLink::refusedRequestsLeaveTheWait()
{
    QFETCH(QByteArray, request);
    QFETCH(int, status);

    DeepLinkService::expectResult();
    const Answer refused = exchange(request);
    QCOMPARE(refused.status, status);
    QVERIFY(refused.body.contains(QStringLiteral("<h2>No se pudo ingresar</h2>")));
    QVERIFY(refused.body.contains(kInesperado));
    QVERIFY(calls_.isEmpty());
    QVERIFY(DeepLinkService::isExpectingResult());

    // The service's redirect, a navigation of the browser, still completes the sign-in.
    const Answer real = exchange("GET /?token=T0K3N-123 HTTP/1.1\r\nHost: " + hostPort("localhost")
                                 + "\r\nSec-Fetch-Mode: navigate\r\nSec-Fetch-Dest: document\r\n"
                                   "Sec-Fetch-Site: cross-site\r\nSec-Fetch-User: ?1\r\n\r\n");
    // expectResult() is not called again: the wait armed before the refusal takes this token. The
    // request also shows that "localhost" is a valid Host and that a cross-site navigation to a
    // document is let in.
    QCOMPARE(real.status, 200);
    QVERIFY(real.body.contains(kListo));
    QCOMPARE(calls_, QStringList {QStringLiteral("token:T0K3N-123")});
}

void TestDeepLink::waitEndsAfterFiveMinutes()
{
    const QString vencio = QStringLiteral("error:El ingreso con Google venció. Probá de nuevo.");
    FakeClock clock;
    // Installed before expectResult(), so that the wait is counted on this clock, and declared
    // after `clock`, so that it is destroyed first.
    FakeClock::Installed installed(clock);

    DeepLinkService::expectResult();
    // One millisecond short of the limit the wait must still be open; the next millisecond closes
    // it, with no request involved.
    clock.advance(DeepLinkService::kResultWait - 1ms);
    QVERIFY(DeepLinkService::isExpectingResult());
    QVERIFY(calls_.isEmpty());
    clock.advance(1ms);
    QVERIFY(!DeepLinkService::isExpectingResult());
    QCOMPARE(calls_, QStringList {vencio});

    // A token that comes later is answered and not taken.
    calls_.clear();
    QVERIFY(exchange(getRequest("/?token=T0K3N-123")).body.contains(kListo));
    QVERIFY(calls_.isEmpty());

    // A result in time ends the count: nothing expires afterwards.
    DeepLinkService::expectResult();
    exchange(getRequest("/?token=T0K3N-123"));
    // A full wait passes after the token was taken. A count still running would add the expiry
    // error to calls_.
    clock.advance(DeepLinkService::kResultWait);
    QCOMPARE(calls_, QStringList {QStringLiteral("token:T0K3N-123")});
}

void TestDeepLink::slowRequestsTimeOut_data()
{
    QTest::addColumn<QByteArray>("sent");
    QTest::newRow("nothing sent") << QByteArray();
    // Lacks the final blank line, so the head stays open and its contents, Host included, are not
    // judged.
    QTest::newRow("head never ends") << QByteArray("GET /?token=T0K3N-123 HTTP/1.1\r\nHost: 127.0.0.1\r\n");
}

void TestDeepLink::slowRequestsTimeOut()
{
    QFETCH(QByteArray, sent);

    FakeClock clock;
    FakeClock::Installed installed(clock);
    DeepLinkService::expectResult();
    Browser browser;
    QVERIFY(browser.connected);
    browser.send(sent);
    // The sign-in's own wait is one; the connection's deadline the other.
    QVERIFY(testkit::waitUntil([&]() { return clock.pendingCount() > 1; }));

    // The clock may move only now that both timers are pending. Moved earlier, the connection's
    // deadline would start from the later time and the limits below would be off by that amount.
    clock.advance(DeepLinkService::kRequestTimeout - 1ms);
    QCOMPARE(browser.socket.state(), QAbstractSocket::ConnectedState);
    clock.advance(1ms);
    QVERIFY(browser.waitClosed());
    const Answer answer = browser.answer();
    // Running out of time is answered like an unreadable request, with a page, rather than by just
    // dropping the connection.
    QCOMPARE(answer.status, 400);
    QVERIFY(answer.body.contains(kInesperado));
    // Also relies on kRequestTimeout being shorter than kResultWait; otherwise the wait would have
    // expired as well and left its error here.
    QVERIFY(calls_.isEmpty());
}

void TestDeepLink::signInDesktopOpensTheBrowserAndWaits()
{
    // The channel is a shared instance and the handler below refers to locals of this test, so it
    // is removed at the end.
    PlatformChannel &channel = PlatformChannel::instance();
    QStringList opened;
    bool fail = false;
    bool browserOpens = true;
    channel.setHandler(QStringLiteral("url_launcher.open"),
                       [&](QVariantMap args) -> QCoro::Task<platform::PlatformResult> {
                           opened << args.value(QStringLiteral("url")).toString();
                           if (fail)
                               co_return platform::PlatformResult::error(QStringLiteral("sin_navegador"),
                                                                         QStringLiteral("No hay navegador"));
                           // ok(false) says that nothing took the address, while the error above
                           // says that the request itself failed. The loop further down expects
                           // the same exception from both.
                           co_return platform::PlatformResult::ok(browserOpens);
                       });
    appservices::registerUrlLauncher(channel);

    // Unset first, so that the default address is checked whatever the environment of the run
    // holds.
    qunsetenv("QUELVARA_SERVICE_URL");
    QCOMPARE(
            GoogleAuthService::signInAddress(),
            QStringLiteral("https://app.quelvara.com.ar/gestion/api/auth/google/redirect?producto=quelvara"));
    // The trailing slash is deliberate: the address expected below has a single slash before
    // "gestion".
    qputenv("QUELVARA_SERVICE_URL", "http://127.0.0.1:9/");

    GoogleAuthService service;
    testkit::run(service.signInDesktop());
    QCOMPARE(opened,
             QStringList {QStringLiteral(
                     "http://127.0.0.1:9/gestion/api/auth/google/redirect?producto=quelvara")});
    // This test does not call expectResult(): signInDesktop() has to arm the wait itself, and the
    // token sent next shows that it works.
    QVERIFY(DeepLinkService::isExpectingResult());
    exchange(getRequest("/?token=T0K3N-123"));
    QCOMPARE(calls_, QStringList {QStringLiteral("token:T0K3N-123")});

    // No browser took the address, or it could not be handed over: the failure names the address
    // (the screen offers it to copy) and the listener keeps waiting for its answer.
    for (const bool failing : {false, true}) {
        browserOpens = false;
        fail = failing;
        // Ends the wait of the previous round, so that the one found after the failure can only
        // come from this call.
        DeepLinkService::cancelExpectedResult();
        try {
            testkit::run(service.signInDesktop());
            QFAIL("no failure");
        } catch (const appservices::DireccionNoAbierta &e) {
            // The exception carries the full address, the same text that signInAddress() builds
            // from the environment.
            QCOMPARE(e.url(), GoogleAuthService::signInAddress());
        }
        QVERIFY(DeepLinkService::isExpectingResult());
    }
    // The last failure left a wait open on purpose; it is closed here before the environment and
    // the channel are restored.
    DeepLinkService::cancelExpectedResult();

    qunsetenv("QUELVARA_SERVICE_URL");
    channel.removeHandler(QStringLiteral("url_launcher.open"));
}

QUELVARA_TEST_GUILESS_MAIN(TestDeepLink)
#include "tst_deep_link.moc"
