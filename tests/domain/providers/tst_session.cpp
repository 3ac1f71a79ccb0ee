// The session against the fake keychain and the fake service (serving the stand-in's demo data):
// device id, restoring at start, password, browser and registration sign-ins, sign-out, profile
// updates, and late replies that must not touch a newer session.

#include "core/async.h"
#include "core/network/api_client.h"
#include "services/deep_link_service.h"
#include "core/platform/app_services.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "providers/auth_providers.h"
#include "providers/notificaciones_providers.h"
#include "registro_pruebas.h"
#include "services/auth_api_service.h"
#include "test_helpers.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>
#include <QUuid>

using namespace std::chrono_literals;

// Json has no QTest printer (and confuses QCOMPARE's overloads): compare and show both texts.
#define QCOMPARE_JSON(actual, expected) \
    do { \
        const Json a_ = (actual); \
        const Json e_ = (expected); \
        QVERIFY2(a_ == e_, (a_.dump() + " != " + e_.dump()).c_str()); \
    } while (false)

namespace {

// These values must match the demo route files that Harness loads: signing in with kDemoEmail and
// kPassword has to answer exactly kDemoToken, and the demo "/me" has to accept it. Changing one
// side alone breaks the sign-in and restore tests together.
const QString kDemoToken = QStringLiteral("demo-token-quelvara");
const QString kDemoEmail = QStringLiteral("demo@quelvara.com.ar");
const QString kMultiEmail = QStringLiteral("multi@quelvara.com.ar");
const QString kPassword = QStringLiteral("demo1234");
// The keychain entry that holds the session's token. The tests seed it before the container exists
// to imitate an earlier run, and read it back to see what a sign-in or sign-out left behind.
const QString kTokenKey = QStringLiteral("auth_token");

// The smallest user the tests treat as readable: the id is text, since a numeric id belongs to the
// "unreadable user" row. The default name differs from the demo account's "Demo Quelvara", so a
// state tells which reply it came from.
Json userJson(const char *name = "Ana Paz")
{
    return Json {{"id", "7"}, {"name", name}, {"email", "ana@x.com"}, {"roles", Json::array()}};
}

// "loading:none", "data:Demo Quelvara", "error:-": the form and the value kept (- for no value).
QString describe(const AuthState &s)
{
    // Loading is asked first, so a state that loads while keeping its earlier value is told as
    // loading: a sign-in that starts from signed out gives "loading:none".
    const QString kind = s.isLoading() ? QStringLiteral("loading")
            : s.hasError()             ? QStringLiteral("error")
                                       : QStringLiteral("data");
    QString value = QStringLiteral("-");
    // Three cases must stay apart: no value at all gives "-", a value without a user (signed out)
    // gives "none", and a user gives its name. So "error:none" is a failed sign-in that still
    // knows nobody is signed in, and "error:-" a restore that never found out.
    if (s.hasValue())
        value = s.value() ? s.value()->name : QStringLiteral("none");
    return kind + QLatin1Char(':') + value;
}

// A run's session: fake keychain, fake service with the demo data, a container whose client talks
// to it, and the session's transitions as they were told.
struct Harness
{
    // Members are destroyed in reverse order, so the recording ends before the container, and the
    // container goes before the service and the platform that its client and storage talk to. Keep
    // that order when adding members.
    testkit::FakePlatform platform;
    FakeService service;
    std::unique_ptr<state::Container> container;
    state::Subscription recording;
    QStringList transitions;

    Harness()
    {
        // A constructor cannot make the test fail and return the way QVERIFY does in a test
        // function, so missing or unreadable demo data aborts the whole run with its reason.
        QString error;
        if (!loadRouteFiles(service, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"),
                            &error))
            qFatal("demo data: %s", qPrintable(error));
        // Copied by value into the factory below, which may run long after this constructor has
        // returned.
        const QString base = service.url(QStringLiteral("/gestion/api"));
        // The initializer_list is spelled out because make_unique cannot deduce a type from a bare
        // braced list. Replacing the client's provider is enough to send each call of the session
        // code to the fake service.
        container = std::make_unique<state::Container>(std::initializer_list<state::Override> {
                state::override(apiClientProvider,
                                [base](state::Ref &) { return std::make_shared<ApiClient>(base); })});
    }

    // The controller carries out the operations, while the state they produce is read from the
    // separate authControllerProvider.
    AuthController &controller() { return *container->read(authControllerNotifierProvider); }
    AuthState state() { return container->read(authControllerProvider); }
    ApiClient &client() { return *container->read(apiClientProvider); }
    std::optional<PendingTenantSelection> pending()
    {
        return container->read(pendingTenantSelectionProvider);
    }
    std::optional<QString> storedToken() const { return platform.keychainValue(kTokenKey); }
    // Signed out and "no value yet" both give an empty text here; use describe() where the
    // difference matters.
    QString name() { return state().hasValue() && state().value() ? state().value()->name : QString(); }

    // Starts recording and lets the restore settle (signed out without a stored token).
    bool start()
    {
        // For tests whose subject begins after the restore. Those about the restore itself record
        // on their own, because the transitions seen up to here are thrown away below.
        recording = container->listen(
                authControllerProvider, [this](const AuthState &s) { transitions << describe(s); }, true);
        // False when the restore does not settle in time, so callers wrap the call in QVERIFY.
        // Clearing the list afterwards means that a later "first transition" is the first one
        // caused by the test's own action.
        const bool settled = testkit::waitUntil([this]() { return !state().isLoading(); });
        transitions.clear();
        return settled;
    }

    // Signs in through the demo "/login" rather than by planting a token, so keychain, client and
    // state agree afterwards. The transitions of the sign-in stay in the list; a test that
    // compares the whole list must clear it first.
    bool signInDemo()
    {
        testkit::run(controller().login(kDemoEmail, kPassword));
        return name() == QLatin1String("Demo Quelvara");
    }

    // Adds the same prefix as the client's base address, so tests name paths as the client does,
    // such as "/me".
    QList<FakeRequest> requests(const QByteArray &method, const char *path) const
    {
        return service.requestsTo(method, QByteArray("/gestion/api") + path);
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and calls a slot once for each
// row of the slot with the same name plus "_data". Each test builds its own platform or Harness,
// so keychain contents and requests do not pass from one row to the next.
class TestSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void deviceId_data();
    void deviceId();
    void deviceIdKeychainFailure_data();
    void deviceIdKeychainFailure();
    void pairingEntries();

    void restore_data();
    void restore();

    void passwordSignIn_data();
    void passwordSignIn();
    void malformedSignInReplies_data();
    void malformedSignInReplies();
    void selectTenant_data();
    void selectTenant();
    void browserSignIn_data();
    void browserSignIn();
    void registration_data();
    void registration();

    void userUpdates_data();
    void userUpdates();
    void signOut_data();
    void signOut();

    void lateRefreshAfterSignOut();
    void lateRestoreAfterSignOut();
    void lateRepliesLeaveANewerSessionAlone_data();
    void lateRepliesLeaveANewerSessionAlone();
    void aBusinessDataStaysInItsSession();
};

void TestSession::initTestCase()
{
    // Runs once, before the first test. Port 0 leaves the choice of a free port to the system, so
    // parallel runs do not collide; browserSignIn() asks for the real one through serverPort().
    QVERIFY(DeepLinkService::initialize(0));
    appservices::registerUrlLauncher(PlatformChannel::instance());
}

// ---- device identity ----

void TestSession::deviceId_data()
{
    // Optional, because an entry that is absent and an entry holding an empty text are different
    // cases with different results.
    QTest::addColumn<std::optional<QString>>("stored");
    QTest::addColumn<std::optional<QString>>("machineId");
    QTest::addColumn<bool>("machineIdFails");
    QTest::addColumn<QString>("expected"); // empty: a random version-4 UUID

    const std::optional<QString> none;
    // Independently computed: python3 -c 'import uuid; print(uuid.uuid5(uuid.NAMESPACE_URL, "..."))'
    QTest::newRow("stored value") << std::optional<QString>(QStringLiteral("ya-guardado")) << none << false
                                  << QStringLiteral("ya-guardado");
    // An empty text still counts as stored and is returned as it is. The empty expected value is
    // not consulted here, since the test looks at the stored entry first.
    QTest::newRow("stored empty text") << std::optional<QString>(QString()) << none << false << QString();
    // A version-5 UUID is a hash of its input, so the same machine identifier gives the same
    // device id each time, even after the keychain entry is lost. The 5 that opens the third group
    // is the version.
    QTest::newRow("v5 of the identifier")
            << none << std::optional<QString>(QStringLiteral("C02XK1ABJG5J-MAC-GUID")) << false
            << QStringLiteral("4c81256f-22c1-5870-95c2-1478463a85c1");
    // The identifier of the row above in lower case gives a different UUID. Normalising the case
    // before hashing would therefore change the id that a machine derives.
    QTest::newRow("identifier case kept")
            << none << std::optional<QString>(QStringLiteral("c02xk1abjg5j-mac-guid")) << false
            << QStringLiteral("012ac578-7e11-5ae2-a86b-c3fba58fd36e");
    QTest::newRow("no identifier") << none << none << false << QString();
    // An empty identifier is treated as none. Hashing it would give the same id to every machine
    // that reports an empty one.
    QTest::newRow("empty identifier") << none << std::optional<QString>(QString()) << false << QString();
    // An identifier is set but asking for it fails: the failure is not passed on, and a random id
    // is used instead.
    QTest::newRow("asking fails") << none << std::optional<QString>(QStringLiteral("x")) << true << QString();
}

void TestSession::deviceId()
{
    QFETCH(std::optional<QString>, stored);
    QFETCH(std::optional<QString>, machineId);
    QFETCH(bool, machineIdFails);
    QFETCH(QString, expected);

    testkit::FakePlatform platform;
    if (stored)
        platform.setKeychainValue(QStringLiteral("device_id"), *stored);
    platform.setMachineId(machineId);
    platform.setMachineIdFails(machineIdFails);

    const SecureStorageService storage;
    const QString id = testkit::run(storage.getOrCreateDeviceId());
    // The stored entry wins over everything else, and the platform is not even asked for the
    // machine's identifier.
    if (stored) {
        QCOMPARE(id, *stored);
        QVERIFY(!platform.calls().contains(QStringLiteral("device_info.machineId")));
    } else if (!expected.isEmpty()) {
        QCOMPARE(id, expected);
    } else {
        // A random id cannot be compared with a fixed text, so its version and its form are
        // checked. Parsing and printing it again must give the same characters, which means lower
        // case, with hyphens and without braces.
        const QUuid uuid(id);
        QCOMPARE(uuid.version(), QUuid::Random);
        QCOMPARE(id, uuid.toString(QUuid::WithoutBraces).toLower());
    }
    // Whichever way the id was obtained, it has to be in the keychain by the time it is handed
    // out.
    QCOMPARE(platform.keychainValue(QStringLiteral("device_id")), std::optional<QString>(id));

    // Never changes afterwards, whatever the platform says now.
    platform.setMachineId(QStringLiteral("otra-maquina"));
    platform.setMachineIdFails(false);
    // A new storage object is used, so the answer has to come from the keychain entry and not from
    // something the first object remembers.
    QCOMPARE(testkit::run(SecureStorageService().getOrCreateDeviceId()), id);
}

void TestSession::deviceIdKeychainFailure_data()
{
    // The enum travels through the table as an int and is cast back in the test.
    QTest::addColumn<int>("op");
    QTest::newRow("read fails") << int(testkit::FakePlatform::KeychainOp::Read);
    QTest::newRow("write fails") << int(testkit::FakePlatform::KeychainOp::Write);
}

void TestSession::deviceIdKeychainFailure()
{
    QFETCH(int, op);
    testkit::FakePlatform platform;
    platform.failKeychain(testkit::FakePlatform::KeychainOp(op));
    // A keychain failure reaches the caller instead of falling back to a random id. An id that
    // could not be saved would be a different one at the next start.
    QVERIFY_THROWS_EXCEPTION(PlatformException, testkit::run(SecureStorageService().getOrCreateDeviceId()));
    // A failed read must not be taken for an absent entry either: writing a fresh id at that point
    // could replace one that is stored but unreadable for the moment.
    QVERIFY(!platform.keychainValue(QStringLiteral("device_id")));
}

void TestSession::pairingEntries()
{
    testkit::FakePlatform platform;
    const SecureStorageService storage;
    testkit::run(storage.deletePairingSession()); // nothing stored: no error
    // The two entries are written and deleted together by one call each, so there is no id without
    // its token.
    testkit::run(storage.savePairingSession(QStringLiteral("ses-1"), QStringLiteral("pt-1")));
    QCOMPARE(testkit::run(storage.getPairingSessionId()), std::optional<QString>(QStringLiteral("ses-1")));
    QCOMPARE(testkit::run(storage.getPairingSessionToken()), std::optional<QString>(QStringLiteral("pt-1")));
    testkit::run(storage.deletePairingSession());
    // After the deletion both reads give an empty optional, not an empty text.
    QVERIFY(!testkit::run(storage.getPairingSessionId()));
    QVERIFY(!testkit::run(storage.getPairingSessionToken()));
}

// ---- restoring at start ----

void TestSession::restore_data()
{
    QTest::addColumn<QString>("stored"); // empty: none
    QTest::addColumn<int>("meStatus"); // 0: nothing listens; -1: 200 with a list
    QTest::addColumn<int>("keychainReadFailures"); // 0, 1 (the next one), 2 (all) or 3 (no keychain)
    QTest::addColumn<QString>("outcome"); // the settled state
    QTest::addColumn<QString>("keychainAfter"); // empty: none
    QTest::addColumn<bool>("clientHasToken");
    QTest::addColumn<int>("meRequests");
    QTest::addColumn<int>("attempts"); // restores run, the retry included

    // The two counts at the end differ on purpose: a restore that stops before asking "/me" adds
    // to the attempts and not to the requests.
    QTest::newRow("no stored token") << QString() << 200 << 0 << "data:none" << QString() << false << 0 << 1;
    QTest::newRow("token accepted") << kDemoToken << 200 << 0 << "data:Demo Quelvara" << kDemoToken << true
                                    << 1 << 1;
    // A 401 is the service's verdict on the token, so it goes from the keychain and from the
    // client. It is a settled answer, not an error, and is not retried.
    QTest::newRow("401 deletes the token") << "viejo" << 401 << 0 << "data:none" << QString() << false << 1
                                           << 1;
    // Without a reply nothing is known about the token, so the user appears signed out but the
    // token stays for a later start. The request count is 0 because a refused connection never
    // reaches the service.
    QTest::newRow("no reply keeps it") << kDemoToken << 0 << 0 << "data:none" << kDemoToken << true << 0 << 1;
    // Same outcome as no reply, except that the service did receive the request, hence 1.
    QTest::newRow("500 keeps it") << kDemoToken << 500 << 0 << "data:none" << kDemoToken << true << 1 << 1;
    // A 200 whose body is a list cannot be read as a user. That is an error rather than "signed
    // out": it is tried once more, which makes 2 requests in 2 attempts, and ends with no value at
    // all.
    QTest::newRow("list reply: one retry") << kDemoToken << -1 << 0 << "error:-" << kDemoToken << true << 2
                                           << 2;
    // The first attempt stops at the keychain, before any request; the second reads the token and
    // asks "/me". That gives 2 attempts but 1 request.
    QTest::newRow("keychain fails once")
            << kDemoToken << 200 << 1 << "data:Demo Quelvara" << kDemoToken << true << 1 << 2;
    // The token is never read, so the client has none and nothing is asked. The entry itself
    // survives, because a failed read is no reason to delete it.
    QTest::newRow("keychain keeps failing")
            << kDemoToken << 200 << 2 << "error:-" << kDemoToken << false << 0 << 2;
    QTest::newRow("no keychain on this computer: one retry too")
            << kDemoToken << 200 << 3 << "error:-" << kDemoToken << false << 0 << 2;
}

void TestSession::restore()
{
    QFETCH(QString, stored);
    QFETCH(int, meStatus);
    QFETCH(int, keychainReadFailures);
    QFETCH(QString, outcome);
    QFETCH(QString, keychainAfter);
    QFETCH(bool, clientHasToken);
    QFETCH(int, meRequests);
    QFETCH(int, attempts);

    FakeClock clock;
    // Installed before the Harness, so that the retry's wait is on this clock from the start and
    // moves only when the test advances it.
    FakeClock::Installed installed(clock);
    Harness h;
    if (!stored.isEmpty())
        h.platform.setKeychainValue(kTokenKey, stored);
    // A keychain that answers with a failure, and one that is not there at all.
    const QString fallo = QString::fromLatin1(platform::codes::kKeychainError);
    // The failures are set after the token was seeded, and only for reads.
    if (keychainReadFailures == 1)
        h.platform.failNextKeychainCall(testkit::FakePlatform::KeychainOp::Read, fallo);
    else if (keychainReadFailures == 2)
        h.platform.failKeychain(testkit::FakePlatform::KeychainOp::Read, fallo);
    else if (keychainReadFailures == 3)
        h.platform.failKeychain(testkit::FakePlatform::KeychainOp::Read,
                                QString::fromLatin1(platform::codes::kKeychainUnavailable));
    // The 200 and 401 rows need no answer of their own: the demo "/me" accepts kDemoToken and
    // refuses "viejo".
    if (meStatus == 0)
        h.service.setMode(FakeService::Mode::Refuse);
    else if (meStatus == -1)
        h.service.on("GET", QStringLiteral("/gestion/api/me")).respond(200, Json::array());
    else if (meStatus == 500)
        h.service.on("GET", QStringLiteral("/gestion/api/me")).respond(500, Json {{"message", "x"}});

    // Harness::start() is not used here because it would clear the very transitions this test
    // checks.
    h.recording = h.container->listen(
            authControllerProvider, [&h](const AuthState &s) { h.transitions << describe(s); }, true);
    // Each turn ends in one of two ways: the state settles, or a retry is waiting. With one retry
    // the first turn finds the 500 ms wait, moves past it and sets run to 2; the second finds a
    // settled state and leaves. Another wait would stop at the check that run is below 2.
    int run = 1;
    for (;;) {
        QVERIFY(testkit::waitUntil([&]() { return !h.state().isLoading() || clock.nextDelay() == 500; }));
        if (!h.state().isLoading())
            break;
        // A retry waits 500 ms, staying in loading meanwhile; there is only one.
        QVERIFY(run < 2);
        // Taken before the clock moves, to show that at 499 ms the retry has sent nothing yet; the
        // last millisecond releases it.
        const auto before = h.requests("GET", "/me").size();
        clock.advance(499ms);
        QVERIFY(h.state().isLoading());
        QCOMPARE(h.requests("GET", "/me").size(), before);
        clock.advance(1ms);
        ++run;
    }
    QCOMPARE(run, attempts);
    QCOMPARE(describe(h.state()), outcome);
    // "loading:-" and not "loading:none": before the restore ends it is not known whether anybody
    // is signed in.
    QCOMPARE(h.transitions.first(), QStringLiteral("loading:-"));
    // The retry happens inside the loading state, so two attempts still give just two transitions.
    QCOMPARE(h.transitions.size(), 2); // settles once
    QCOMPARE(h.storedToken().value_or(QString()), keychainAfter);
    QCOMPARE(h.client().hasToken(), clientHasToken);
    const auto me = h.requests("GET", "/me");
    // The retry must carry the stored token as the first attempt did, so each request that arrived
    // is checked; with none, the loop has nothing to do.
    QCOMPARE(me.size(), meRequests);
    for (const FakeRequest &r : me)
        QCOMPARE(r.bearerToken(), std::optional<QString>(stored));
}

// ---- sign-in ----

void TestSession::passwordSignIn_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("tenantId"); // chosen after a business choice; empty: none offered
    QTest::addColumn<QString>("comercio"); // empty: the sign-in fails
    QTest::addColumn<QString>("token");

    QTest::newRow("one business") << kDemoEmail << kPassword << QString() << "Residencia Los Aromos"
                                  << kDemoToken;
    // This account's password fits two businesses, so the first "/login" answers with a choice and
    // the token comes only from the second one, after a tenant is named.
    QTest::newRow("second of two businesses") << kMultiEmail << kPassword << "t-ambrosio"
                                              << "Hogar San Ambrosio"
                                              << "demo-token-multi-ambrosio";
    QTest::newRow("wrong password") << kDemoEmail << "otra" << QString() << QString() << QString();
}

void TestSession::passwordSignIn()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(QString, tenantId);
    QFETCH(QString, comercio);
    QFETCH(QString, token);

    Harness h;
    QVERIFY(h.start());
    testkit::run(h.controller().login(email, password));
    // start() had no token to restore and sent nothing to "/login", so the first request there is
    // this sign-in's.
    const Json first = h.requests("POST", "/login").value(0).json();
    // The whole body is compared, so an extra field fails as well: the first request must not name
    // a tenant, even for the account that has two.
    QCOMPARE_JSON(first,
                  (Json {{"email", email.toStdString()},
                         {"password", password.toStdString()},
                         {"device_name", "app-negocio"},
                         {"producto", "quelvara"}}));

    if (!tenantId.isEmpty()) {
        // Signed out, not loading; the choice waits with what was typed; nothing is stored.
        QCOMPARE(h.transitions, (QStringList {"loading:none", "data:none"}));
        // A copy of the pending choice. The reference taken from it below stays valid although
        // selectTenant() clears the one in the container.
        const auto pending = h.pending();
        QVERIFY(pending && std::holds_alternative<PendingPasswordSelection>(*pending));
        const auto &selection = std::get<PendingPasswordSelection>(*pending);
        QCOMPARE(selection.email, email);
        QCOMPARE(selection.password, password);
        QCOMPARE(selection.tenants.size(), 2);
        QCOMPARE(selection.tenants.at(1).id, tenantId);
        QVERIFY(!h.storedToken() && !h.client().hasToken());

        // Choosing a tenant repeats the "/login" with the tenant added, which is why the typed
        // password has to be kept with the pending choice.
        testkit::run(h.controller().selectTenant(tenantId));
        QCOMPARE_JSON(h.requests("POST", "/login").value(1).json()["tenant_id"],
                      Json(tenantId.toStdString()));
    }

    // The error keeps the signed-out value. This branch has to return: the checks below read a
    // user, and here there is none.
    if (comercio.isEmpty()) {
        QCOMPARE(h.transitions, (QStringList {"loading:none", "error:none"}));
        QVERIFY(h.state().errorIs<RequestError>());
        QVERIFY(!h.storedToken() && !h.client().hasToken());
        return;
    }
    QCOMPARE(h.state().value()->nombreComercio, std::optional<QString>(comercio));
    // Only the last transition is compared, since the row with a choice goes through two rounds
    // and the other through one.
    QCOMPARE(h.transitions.last(), QStringLiteral("data:") + h.name());
    QVERIFY(!h.pending());
    QCOMPARE(h.storedToken(), std::optional<QString>(token));
    // The client now carries the token: "/me" answers the same business.
    testkit::run(h.controller().refrescarUsuario());
    // The first "/me" of this run: the restore had no token to ask with, and the sign-in takes its
    // user from the "/login" reply.
    QCOMPARE(h.requests("GET", "/me").value(0).bearerToken(), std::optional<QString>(token));
    QCOMPARE(h.state().value()->nombreComercio, std::optional<QString>(comercio));
}

void TestSession::malformedSignInReplies_data()
{
    // The rows hold the reply as text, so that each can have a wrong type in a single place.
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<bool>("signsIn");

    QTest::newRow("flag false, token and user")
            << QByteArray(R"({"requires_tenant_selection":false,"token":"t"})") << true;
    // The text "1" does not count as true, so this is not a choice of business, and as an ordinary
    // sign-in it lacks a token.
    QTest::newRow("flag as text, no token")
            << QByteArray(R"({"requires_tenant_selection":"1","tenants":[]})") << false;
    QTest::newRow("token not text") << QByteArray(R"({"token":5})") << false;
    // This row brings its own user, which the test leaves alone; its token is good, and it must
    // still not be stored.
    QTest::newRow("unreadable user") << QByteArray(R"({"token":"t","user":{"id":5}})") << false;
    // Here the flag is a real true, so the choice is expected, but an object stands where the list
    // should be.
    QTest::newRow("tenants not a list")
            << QByteArray(R"({"requires_tenant_selection":true,"tenants":{}})") << false;
}

void TestSession::malformedSignInReplies()
{
    QFETCH(QByteArray, reply);
    QFETCH(bool, signsIn);

    Harness h;
    QVERIFY(h.start());
    Json body = Json::parse(reply.toStdString());
    // Rows with a token and no user get a readable one, so that a failure can only come from the
    // fault the row names. With a token of 5, for instance, the user is fine and the number alone
    // is refused.
    if (!body.contains("user") && body.contains("token"))
        body["user"] = userJson();
    h.service.on("POST", QStringLiteral("/gestion/api/login")).respond(200, body);
    testkit::run(h.controller().login(kDemoEmail, kPassword));

    // The failure is a FormatError and not a RequestError, because the service did answer with
    // 200; the value kept is still "signed out".
    QCOMPARE(describe(h.state()), signsIn ? QStringLiteral("data:Ana Paz") : QStringLiteral("error:none"));
    if (!signsIn)
        QVERIFY(h.state().errorIs<FormatError>());
    // A token is kept only with its user: never from a reply that failed.
    QCOMPARE(h.storedToken().has_value(), signsIn);
    QCOMPARE(h.client().hasToken(), signsIn);
    // The row with the bad tenants asks for a choice, but nothing half read may be left waiting
    // for one.
    QVERIFY(!h.pending());
}

void TestSession::selectTenant_data()
{
    QTest::addColumn<QString>("pendingKind"); // "", "password" or "google"
    QTest::addColumn<int>("status");
    QTest::addColumn<bool>("askAgain"); // the reply asks for a business once more
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("pendingStays");

    // Without a pending choice the call does nothing: no request is sent and the state stays as it
    // was.
    QTest::newRow("nothing pending") << "" << 200 << false << "data:none" << false;
    QTest::newRow("browser sign-in") << "google" << 200 << false << "data:Ana Paz" << false;
    // A failed request keeps the pending choice, so that the user can try again without typing the
    // password once more.
    QTest::newRow("password, refused") << "password" << 500 << false << "error:none" << true;
    // A reply that asks again is a success without a session: the user stays signed out, and the
    // pending choice is dropped, not replaced with the new list.
    QTest::newRow("password, asked again") << "password" << 200 << true << "data:none" << false;
}

void TestSession::selectTenant()
{
    QFETCH(QString, pendingKind);
    QFETCH(int, status);
    QFETCH(bool, askAgain);
    QFETCH(QString, outcome);
    QFETCH(bool, pendingStays);

    Harness h;
    QVERIFY(h.start());
    const QList<TenantOption> tenants {{"a", "Uno"}, {"b", "Dos"}};
    const Json reply = askAgain ? Json {{"requires_tenant_selection", true},
                                        {"tenants", {{{"id", "a"}, {"nombre_comercio", "Uno"}}}}}
                                : Json {{"token", "t-elegido"}, {"user", userJson()}};
    // Both routes give the same reply, so only the recorded requests can tell which of them was
    // used.
    for (const char *path : {"/gestion/api/login", "/gestion/api/auth/google/select-tenant"})
        h.service.on("POST", QString::fromLatin1(path)).respond(status, reply);
    // The password choice is built here by hand; its password has spaces at both ends to show that
    // it is sent back untouched.
    std::optional<PendingTenantSelection> pending;
    if (pendingKind == QLatin1String("password"))
        pending = PendingPasswordSelection {kMultiEmail, QStringLiteral(" clave "), tenants};
    else if (pendingKind == QLatin1String("google"))
        h.controller().pendingGoogleTenantSelectionDesktop(QStringLiteral("TICKET"), tenants);
    // For "google" the controller has already set the pending choice and the local one is still
    // empty; writing it here would erase the controller's.
    if (pending)
        h.container->set(pendingTenantSelectionProvider, pending);
    // Read back in either case, so that the comparison after the call has the true starting value.
    pending = h.pending();

    testkit::run(h.controller().selectTenant(QStringLiteral("b")));
    QCOMPARE(describe(h.state()), outcome);
    QCOMPARE(h.pending(), pendingStays ? pending : std::nullopt);
    QCOMPARE(h.storedToken().has_value(), outcome == QLatin1String("data:Ana Paz"));

    // All requests of the run, whatever their path. start() sent none, so the list holds only what
    // selectTenant() caused.
    const auto requests = h.service.requests();
    if (pendingKind.isEmpty()) {
        QVERIFY(requests.isEmpty());
    } else if (pendingKind == QLatin1String("google")) {
        QCOMPARE(requests.size(), 1);
        QCOMPARE(requests.first().path, QByteArray("/gestion/api/auth/google/select-tenant"));
        // The browser's choice identifies itself with the ticket alone: neither an email nor a
        // password is sent.
        QCOMPARE_JSON(requests.first().json(),
                      (Json {{"ticket", "TICKET"}, {"tenant_id", "b"}, {"device_name", "app-negocio"}}));
    } else {
        QCOMPARE(requests.size(), 1);
        QCOMPARE_JSON(requests.first().json(),
                      (Json {{"email", kMultiEmail.toStdString()},
                             {"password", " clave "},
                             {"device_name", "app-negocio"},
                             {"producto", "quelvara"},
                             {"tenant_id", "b"}}));
    }
}

void TestSession::browserSignIn_data()
{
    QTest::addColumn<bool>("meAccepts");
    QTest::newRow("completes the session") << true;
    QTest::newRow("\"/me\" refuses the token") << false;
}

void TestSession::browserSignIn()
{
    QFETCH(bool, meAccepts);

    Harness h;
    QVERIFY(h.start());
    // Wired as the login screen wires the listener.
    QStringList received;
    // The controller's pointer is copied into the callback, which runs later, when the listener
    // has a token to pass on.
    auto controller = h.container->read(authControllerNotifierProvider);
    DeepLinkService::onGoogleToken = [&received, controller](const QString &token) {
        received << token;
        launch(nullptr, [controller, token]() { return controller->completeGoogleLoginDesktop(token); });
    };
    // A browser's GET, read until the listener closes the connection (it passes the result on then).
    const auto visit = [](const QString &token) {
        // True only if the listener closed the connection and the page it sent contains "Listo".
        // The page is gathered piece by piece, since the reply may arrive in more than one read.
        QTcpSocket socket;
        QByteArray page;
        QObject::connect(&socket, &QTcpSocket::readyRead, [&]() { page += socket.readAll(); });
        socket.connectToHost(QHostAddress(QHostAddress::LocalHost), DeepLinkService::serverPort());
        if (!socket.waitForConnected(2000))
            return false;
        socket.write("GET /?token=" + token.toUtf8() + " HTTP/1.1\r\nHost: 127.0.0.1:" + QByteArray::number(DeepLinkService::serverPort()) + "\r\n\r\n");
        // The wait is for the close and not for the page: the token is passed on only then, so a
        // check made earlier could run before the sign-in has started.
        const bool closed
                = testkit::waitUntil([&]() { return socket.state() == QAbstractSocket::UnconnectedState; });
        return closed && page.contains("Listo");
    };

    // Nothing waits: the page is answered, the result dropped (the sign-in below gets the first call).
    QVERIFY(visit(QStringLiteral("suelto")));
    // "rechazado" is a token the demo "/me" does not accept.
    const QString token = meAccepts ? kDemoToken : QStringLiteral("rechazado");
    // Returns once the browser has been opened, without waiting for it; the sign-in goes on when
    // the listener receives the token.
    testkit::run(h.controller().loginWithGoogleDesktop());
    QCOMPARE(h.platform.openedUrls().size(), 1);
    QVERIFY(visit(token));
    // Before the callback runs the state is already "not loading", so that condition alone would
    // pass at once. Asking for a transition as well makes it wait for the sign-in to begin and
    // end.
    QVERIFY(testkit::waitUntil([&]() { return !h.transitions.isEmpty() && !h.state().isLoading(); }));
    // Only the second visit's token: "suelto" arrived when no sign-in was waiting and was not kept
    // for this one.
    QCOMPARE(received, QStringList {token});

    QCOMPARE(h.transitions.first(), QStringLiteral("loading:none"));
    QCOMPARE(describe(h.state()),
             meAccepts ? QStringLiteral("data:Demo Quelvara") : QStringLiteral("error:none"));
    // "/me" is asked with the browser's token before that token is stored anywhere.
    QCOMPARE(h.requests("GET", "/me").value(0).bearerToken(), std::optional<QString>(token));
    // The browser's token is kept only once its user was read.
    QCOMPARE(h.storedToken(), meAccepts ? std::optional<QString>(token) : std::nullopt);
    QCOMPARE(h.client().hasToken(), meAccepts);
    // The callback belongs to the service and not to this function, and it holds a reference to
    // the local list of received tokens.
    DeepLinkService::clearCallbacks();
}

void TestSession::registration_data()
{
    QTest::addColumn<int>("status");
    QTest::newRow("signs the administrator in") << 201;
    QTest::newRow("refused") << 422;
}

void TestSession::registration()
{
    QFETCH(int, status);
    Harness h;
    QVERIFY(h.start());
    const Json reply = status == 201 ? Json {{"token", "t-nuevo"}, {"user", userJson()}}
                                     : Json {{"message", "x"}, {"errors", {{"cuit", {"CUIT inválido"}}}}};
    h.service.on("POST", QStringLiteral("/gestion/api/register")).respond(status, reply);

    // The name and the email have outer spaces that must be trimmed; the passwords have them too,
    // and must keep them.
    TenantRegistrationData data;
    data.nombreComercio = QStringLiteral("  Los Tilos ");
    data.condicionIva = CondicionIva::responsableInscripto;
    data.email = QStringLiteral(" a@b.com ");
    data.password = QStringLiteral(" secreta ");
    data.passwordConfirmation = QStringLiteral(" secreta ");
    testkit::run(h.controller().registrar(data));

    const Json sent = h.service.lastRequest().json();
    // The names are compared as one text, so a missing, added or moved field fails. Fields left
    // unset above, such as "direccion" and "cuit", are sent all the same.
    QStringList keys;
    for (const auto &item : sent.items())
        keys << QString::fromStdString(item.key());
    QCOMPARE(keys.join(QLatin1Char(',')),
             QStringLiteral("nombre_comercio,titular,rubro,producto,contrato_version,direccion,cuit,"
                            "condicion_iva,telefono_contacto,name,email,password,password_confirmation,"
                            "device_name"));
    QCOMPARE_JSON(sent["nombre_comercio"], Json("Los Tilos"));
    // Not set above: the kind of business, the product and the contract version are filled in
    // without the form's help.
    QCOMPARE_JSON(sent["rubro"], Json("Residencia geriátrica"));
    QCOMPARE_JSON(sent["producto"], Json("quelvara"));
    QCOMPARE_JSON(sent["contrato_version"], Json("1.0"));
    QCOMPARE_JSON(sent["condicion_iva"], Json("responsable_inscripto"));
    QCOMPARE_JSON(sent["email"], Json("a@b.com"));
    // Trimming a password would register a different one from what the user typed, and the next
    // sign-in would be refused.
    QCOMPARE_JSON(sent["password"], Json(" secreta "));
    QCOMPARE_JSON(sent["password_confirmation"], Json(" secreta "));
    QCOMPARE_JSON(sent["device_name"], Json("app-negocio"));

    QCOMPARE(h.transitions.first(), QStringLiteral("loading:none"));
    QCOMPARE(describe(h.state()),
             status == 201 ? QStringLiteral("data:Ana Paz") : QStringLiteral("error:none"));
    // A refused registration leaves no token, just as a refused sign-in does.
    QCOMPARE(h.storedToken(),
             status == 201 ? std::optional<QString>(QStringLiteral("t-nuevo")) : std::nullopt);
}

// ---- the signed-in user ----

void TestSession::userUpdates_data()
{
    QTest::addColumn<QString>("operation");
    QTest::addColumn<int>("status"); // 0: the service is unreachable
    QTest::addColumn<QString>("name"); // the user afterwards
    // Saving the profile and accepting the contract pass their failure on to the caller; a refresh
    // keeps it to itself and leaves the user as it was.
    QTest::addColumn<bool>("throws");

    QTest::newRow("profile saved") << "perfil" << 200 << "Nuevo Nombre" << false;
    QTest::newRow("profile refused") << "perfil" << 422 << "Demo Quelvara" << true;
    QTest::newRow("contract accepted") << "contrato" << 200 << "Nuevo Nombre" << false;
    QTest::newRow("contract refused") << "contrato" << 500 << "Demo Quelvara" << true;
    QTest::newRow("refresh") << "refrescar" << 200 << "Nuevo Nombre" << false;
    QTest::newRow("refresh offline") << "refrescar" << 0 << "Demo Quelvara" << false;
}

void TestSession::userUpdates()
{
    QFETCH(QString, operation);
    QFETCH(int, status);
    QFETCH(QString, name);
    QFETCH(bool, throws);

    Harness h;
    QVERIFY(h.start());
    QVERIFY(h.signInDemo());
    // One reply serves the three routes, so the row's operation decides which of them is used.
    const Json reply = status == 200 ? userJson("Nuevo Nombre") : Json {{"message", "No"}};
    h.service.on("PUT", QStringLiteral("/gestion/api/me")).respond(status, reply);
    h.service.on("POST", QStringLiteral("/gestion/api/contrato/aceptar")).respond(status, reply);
    h.service.on("GET", QStringLiteral("/gestion/api/me")).respond(status, reply);
    // Only now, because the sign-in above needed a service that answers.
    if (status == 0)
        h.service.setMode(FakeService::Mode::Refuse);
    // The sign-in's own transitions would otherwise be counted as the operation's.
    h.transitions.clear();

    bool thrown = false;
    // Only a RequestError counts as the expected failure; another kind of exception is not taken
    // for it.
    try {
        if (operation == QLatin1String("perfil"))
            testkit::run(h.controller().actualizarPerfil(QStringLiteral("Nuevo Nombre")));
        else if (operation == QLatin1String("contrato"))
            testkit::run(h.controller().aceptarContrato(QStringLiteral("2.0")));
        else
            testkit::run(h.controller().refrescarUsuario());
    } catch (const RequestError &) {
        thrown = true;
    }
    QCOMPARE(thrown, throws);
    QCOMPARE(describe(h.state()), QStringLiteral("data:") + name);
    // No loading state on the way.
    QCOMPARE(h.transitions,
             name == QLatin1String("Demo Quelvara") ? QStringList() : QStringList {"data:" + name});
    // Also checked in the refused row: what is sent does not depend on the answer.
    if (operation == QLatin1String("perfil"))
        QCOMPARE_JSON(h.service.lastRequest().json(), (Json {{"name", "Nuevo Nombre"}}));
    if (operation == QLatin1String("contrato"))
        QCOMPARE_JSON(h.service.lastRequest().json(), (Json {{"version", "2.0"}}));
}

void TestSession::signOut_data()
{
    // The local sign-out must be complete in all three rows: a service that fails or cannot be
    // reached must not keep the user signed in.
    QTest::addColumn<int>("status"); // of "/logout"; 0: the service is unreachable
    QTest::newRow("accepted") << 200;
    QTest::newRow("service error") << 500;
    QTest::newRow("unreachable") << 0;
}

void TestSession::signOut()
{
    QFETCH(int, status);
    Harness h;
    QVERIFY(h.start());
    // Four entries that belong to the machine and not to the session, stored before the sign-in
    // adds the token as the fifth.
    h.platform.setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1"));
    h.platform.setKeychainValue(QStringLiteral("device_nombre"), QStringLiteral("Caja 1"));
    h.platform.setKeychainValue(QStringLiteral("sesion_pos_id"), QStringLiteral("ses"));
    h.platform.setKeychainValue(QStringLiteral("sesion_pos_pairing_token"), QStringLiteral("pt"));
    QVERIFY(h.signInDemo());
    // Changed after the sign-in, so that only the sign-out meets the failure.
    if (status == 0)
        h.service.setMode(FakeService::Mode::Refuse);
    else if (status != 200)
        h.service.on("POST", QStringLiteral("/gestion/api/logout")).respond(status, Json::object());

    testkit::run(h.controller().logout());
    QCOMPARE(describe(h.state()), QStringLiteral("data:none"));
    QVERIFY(!h.storedToken());
    QVERIFY(!h.client().hasToken());
    // Five entries less the token leaves four; a sign-out that emptied the whole keychain would
    // lose the device's identity and its pairing.
    QCOMPARE(h.platform.keychainEntries().size(), 4); // the device and pairing entries stay
    // The request has to leave while the client still has the token, so that the service knows
    // which session to end.
    if (status != 0)
        QCOMPARE(h.requests("POST", "/logout").value(0).bearerToken(), std::optional<QString>(kDemoToken));
}

// ---- late replies ----

// A refresh still in flight when the user signs out does not put the user back.
void TestSession::lateRefreshAfterSignOut()
{
    FakeClock clock; // the refresh's answer waits for it
    FakeClock::Installed installed(clock);
    Harness h;
    QVERIFY(h.start());
    QVERIFY(h.signInDemo());
    h.service.on("GET", QStringLiteral("/gestion/api/me")).respond(200, userJson()).delay(200ms);

    // The task runs up to its first wait without being awaited, so its request is already on its
    // way while the sign-out below runs.
    auto refresh = h.controller().refrescarUsuario();
    QVERIFY(testkit::waitUntil([&]() { return !h.requests("GET", "/me").isEmpty(); }));
    // The sign-out finishes with the clock standing still, because its own answer has no delay.
    testkit::run(h.controller().logout());
    QCOMPARE(testkit::requestsUnderWay(h.client(), "GET", "/me"), 1); // answered only now
    clock.advance(200ms);
    // Waiting for the refresh lets it handle its late answer before the checks, and shows that
    // being overtaken does not make it throw.
    testkit::run(std::move(refresh));
    QCOMPARE(h.transitions.last(), QStringLiteral("data:none"));
    QVERIFY(!h.transitions.contains(QStringLiteral("data:Ana Paz")));
    QVERIFY(!h.storedToken() && !h.client().hasToken());
}

// A restore whose "/me" answers while a sign-out runs is dropped: no user ever shows.
void TestSession::lateRestoreAfterSignOut()
{
    FakeClock clock; // the answers wait for it
    FakeClock::Installed installed(clock);
    Harness h;
    h.platform.setKeychainValue(kTokenKey, kDemoToken);
    // The delays set the order: "/me" is due at 50 ms and "/logout" at 300 ms, so the restore's
    // answer comes in the middle of the sign-out.
    h.service.on("GET", QStringLiteral("/gestion/api/me")).respond(200, userJson()).delay(50ms);
    h.service.on("POST", QStringLiteral("/gestion/api/logout")).respond(200, Json::object()).delay(300ms);
    // Listening is what starts the restore here; the token was stored first, so that there is
    // something to restore.
    h.recording = h.container->listen(
            authControllerProvider, [&h](const AuthState &s) { h.transitions << describe(s); }, true);
    QVERIFY(testkit::waitUntil([&]() { return !h.requests("GET", "/me").isEmpty(); }));

    // The sign-out's request is out when "/me" answers; the sign-out ends after it.
    const auto hasta = [](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    // Started and not awaited, so that the test can look at its done flag while it is still
    // running.
    auto logout = testkit::start(hasta(h.controller().logout()));
    QVERIFY(testkit::waitUntil([&]() { return !h.requests("POST", "/logout").isEmpty(); }));
    clock.advance(50ms);
    QVERIFY(testkit::waitUntil([&]() { return testkit::requestsUnderWay(h.client(), "GET", "/me") == 0; }));
    // Proves the intended overlap: "/me" has been answered and the sign-out has not ended.
    QVERIFY(!logout->done);
    // 50 ms have passed already, so 250 more reach the 300 of "/logout".
    clock.advance(250ms);
    QVERIFY(testkit::waitUntil([&]() { return logout->done; }));
    // An exception inside the started task is only recorded there; it is thrown again here so that
    // the test does not pass over it.
    if (logout->error)
        std::rethrow_exception(logout->error);
    // The sign-out settles the loading state itself: there is a single change, and the user that
    // "/me" returned is not in the list.
    QCOMPARE(h.transitions, (QStringList {"loading:-", "data:none"}));
    QVERIFY(!h.storedToken() && !h.client().hasToken());
}

void TestSession::lateRepliesLeaveANewerSessionAlone_data()
{
    QTest::addColumn<bool>("restoreThenSignIn"); // else: a sign-in, then a sign-out
    QTest::newRow("late 401 of a restore after a new sign-in") << true;
    QTest::newRow("late sign-in after a sign-out") << false;
}

// At the repository: the overtaken call throws SessionSuperseded and leaves keychain and client as
// the newer call set them.
void TestSession::lateRepliesLeaveANewerSessionAlone()
{
    QFETCH(bool, restoreThenSignIn);
    FakeClock clock; // the late replies wait for it
    FakeClock::Installed installed(clock);
    Harness h;
    // One layer below the controller, where the overtaken call shows as an exception and not as a
    // state that did not change.
    auto repository = h.container->read(authRepositoryProvider);
    if (restoreThenSignIn) {
        // The old token's 401 would delete the stored token, as the restore rows show. By the time
        // it arrives, the entry holds the new sign-in's token, which must not be the one deleted.
        h.platform.setKeychainValue(kTokenKey, QStringLiteral("viejo"));
        h.service.on("GET", QStringLiteral("/gestion/api/me"))
                .respond(401, Json {{"message", "Unauthenticated."}})
                .delay(200ms);
        auto restore = repository->tryAutoLogin();
        QVERIFY(testkit::waitUntil([&]() { return !h.requests("GET", "/me").isEmpty(); }));
        // The sign-in's answer has no delay, so it completes while the restore is still waiting
        // for its own.
        const LoginResult result = testkit::run(repository->login(kDemoEmail, kPassword));
        QVERIFY(std::holds_alternative<LoggedIn>(result));
        QCOMPARE(testkit::requestsUnderWay(h.client(), "GET", "/me"), 1); // answered only now
        clock.advance(200ms);
        QVERIFY_THROWS_EXCEPTION(SessionSuperseded, testkit::run(std::move(restore)));
        QCOMPARE(h.storedToken(), std::optional<QString>(kDemoToken));
        QVERIFY(h.client().hasToken());
    } else {
        // The opposite case: a good token arrives after the user has left. Storing it would sign
        // the user in again behind the sign-out.
        h.service.on("POST", QStringLiteral("/gestion/api/login"))
                .respond(200, Json {{"token", "t-tarde"}, {"user", userJson()}})
                .delay(200ms);
        auto signIn = repository->login(kDemoEmail, kPassword);
        QVERIFY(testkit::waitUntil([&]() { return !h.requests("POST", "/login").isEmpty(); }));
        testkit::run(repository->logout());
        QCOMPARE(testkit::requestsUnderWay(h.client(), "POST", "/login"), 1); // answered only now
        clock.advance(200ms);
        QVERIFY_THROWS_EXCEPTION(SessionSuperseded, testkit::run(std::move(signIn)));
        QVERIFY(!h.storedToken());
        QVERIFY(!h.client().hasToken());
    }
}

// A shop-side list kept until invalidated, as such entries are declared.
inline const auto articulosDePruebaProvider
        = state::future<QString>([](state::Ref &ref) -> QCoro::Task<QString> {
              // The client is taken before the wait and held by value while the request is out.
              const auto client = ref.read(apiClientProvider);
              const Json reply = co_await client->get(QStringLiteral("/articulos"));
              co_return QString::fromStdString(reply.at("data").at(0).get<std::string>());
          }).sessionScoped();

// The same account in two businesses: after a sign-out and a sign-in to the other one, nothing of
// the first is shown, kept or asked for again.
void TestSession::aBusinessDataStaysInItsSession()
{
    Harness h;
    QVERIFY(h.start());
    h.service.on("POST", QStringLiteral("/gestion/api/login")).handle([](const FakeRequest &r) {
        const std::string negocio = r.json().value("email", "").starts_with("a@") ? "A" : "B";
        Json user = userJson();
        user["tenant"] = {{"nombre_comercio", "Comercio " + negocio}};
        return FakeResponse::json(200, Json {{"token", "tok-" + negocio}, {"user", user}});
    });
    // Each reply names the business whose token asked.
    const auto delNegocio = [](const FakeRequest &r) { return r.bearerToken().value_or(QString()).toStdString(); };
    // The title repeats the token that asked, so a notice shows whose session it came from: "Aviso
    // de tok-A" can only be the first business's.
    h.service.on("GET", QStringLiteral("/gestion/api/notificaciones")).handle([delNegocio](const FakeRequest &r) {
        const Json aviso = {{"tipo", "stock"}, {"titulo", "Aviso de " + delNegocio(r)}};
        return FakeResponse::json(200, Json {{"total", 1}, {"data", {aviso}}});
    });
    h.service.on("GET", QStringLiteral("/gestion/api/articulos")).handle([delNegocio](const FakeRequest &r) {
        return FakeResponse::json(200, Json {{"data", {"Yerba de " + delNegocio(r)}}});
    });
    QStringList avisos; // every value the bell was told, "-" without notices
    // Held until the end of the test, so that the notices are watched through both sessions and
    // the time between them.
    auto bell = h.container->listen(notificacionesProvider, [&](const state::AsyncValue<NotificacionesModel> &v) {
        avisos << (v.hasValue() && !v.value().data.isEmpty() ? v.value().data.first().titulo : QStringLiteral("-"));
    });
    const auto articulos = [&h]() { return h.container->read(articulosDePruebaProvider); };

    testkit::run(h.controller().login(QStringLiteral("a@x.com"), kPassword));
    QVERIFY(testkit::waitUntil([&]() { return avisos.last() == QLatin1String("Aviso de tok-A"); }));
    // Reads the list and waits for it, so that the first session has something kept that could
    // leak into the second.
    QCOMPARE(testkit::run(h.container->refresh(articulosDePruebaProvider)), QStringLiteral("Yerba de tok-A"));

    testkit::run(h.controller().logout());
    // Marks where the first session's requests end; the check at the bottom looks only at those
    // after it.
    const qsizetype requestsAtSignOut = h.service.requests().size();
    // One less than the size, so that the slice taken later starts with the "-" of the sign-out
    // itself. With "-", "Aviso de tok-A", "-" in the list, the size is 3 and the slice starts at
    // index 2.
    const qsizetype avisosAtSignOut = avisos.size() - 1;
    QCOMPARE(avisos.last(), QStringLiteral("-")); // signed out: nothing to notify, and no request
    QVERIFY(!h.container->exists(articulosDePruebaProvider)); // the kept list went with the session

    testkit::run(h.controller().login(QStringLiteral("b@x.com"), kPassword));
    // This first look creates the entry again and starts its read; having no value shows that A's
    // list is not offered while B's loads.
    QVERIFY(!articulos().hasValue()); // read anew: nothing of A to show meanwhile
    QVERIFY(testkit::waitUntil([&]() { return articulos().hasData(); }));
    QCOMPARE(articulos().value(), QStringLiteral("Yerba de tok-B"));
    QVERIFY(testkit::waitUntil([&]() { return avisos.last() == QLatin1String("Aviso de tok-B"); }));

    // Looks at everything the bell was told since the sign-out, not only the last value, so that
    // even a brief return of A's notice fails.
    const QStringList desdeElCierre = avisos.mid(avisosAtSignOut);
    QVERIFY2(desdeElCierre.filter(QStringLiteral("tok-A")).isEmpty(), qPrintable(avisos.join(QLatin1Char('|'))));
    // Other paths are left out, since the sign-in itself is also in this range and does not carry
    // B's token yet.
    for (const FakeRequest &r : h.service.requests().mid(requestsAtSignOut)) {
        if (r.path.endsWith("/notificaciones") || r.path.endsWith("/articulos"))
            QCOMPARE(r.bearerToken(), std::optional<QString>(QStringLiteral("tok-B")));
    }
    // One request for each session: none was sent while signed out, and polling the list above did
    // not start further reads.
    QCOMPARE(h.requests("GET", "/notificaciones").size(), 2);
    QCOMPARE(h.requests("GET", "/articulos").size(), 2);
}

// Supplies a main() without a graphical application. The .moc include after it is needed because a
// class with Q_OBJECT is declared in this .cpp and not in a header.
QUELVARA_TEST_GUILESS_MAIN(TestSession)
#include "tst_session.moc"
