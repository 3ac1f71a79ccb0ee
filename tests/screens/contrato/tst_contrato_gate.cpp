// The contract gate against the session and the fake service (with the stand-in's demo data): the
// overlay only for an administrator with a pending version, the acceptance and its failures, the
// user's refresh every 30 ticks and on returns, and that nothing reaches the page underneath.

#include "core/app_lifecycle.h"
#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "fake_clock.h"
#include "hasta_que_venza.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "providers/auth_providers.h"
#include "registro_pruebas.h"
#include "screens/comun/contrato_checkbox.h"
#include "screens/contrato/contrato_gate.h"
#include "screens/contrato/contrato_screen.h"
#include "screens/home/home_screen.h"
#include "screens/home/widgets/acceso_seccion.h"
#include "test_helpers.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

// Account of the demo data whose sign-in leaves version "2.0" pending. Tests that use it rely on
// the loaded route files, while signInAs() replaces the login reply.
const QString kContratoEmail = QStringLiteral("contrato@quelvara.com.ar");
const QString kPassword = QStringLiteral("demo1234");

// Builds the user object that both the login and /me replies carry. A null `pendiente` means no
// contract is waiting and a string names the version; permissions are empty in both cases, so the
// role slug is all that sets an administrator apart.
Json usuario(bool admin, Json pendiente)
{
    Json roles = Json::array();
    if (admin)
        roles.push_back(Json {{"slug", "admin_comercio"}, {"name", "Administrador"}});
    else
        roles.push_back(Json {{"slug", "enfermeria"}, {"name", "Enfermería"}});
    return Json {{"id", "9"},      {"name", "Eva Ruiz"},           {"email", "eva@x.com"},
                 {"roles", roles}, {"permissions", Json::array()}, {"contrato_pendiente", pendiente}};
}

// The gate around a small page, in a window, over a session that talks to the fake service.
struct FixtureContratoGate
{
    testkit::FakePlatform platform;
    FakeService service;
    FakeClock clock;
    // Declared after the clock it refers to, and in place before the constructor body builds the
    // gate. Members are destroyed in reverse order, so it goes while the clock still exists.
    FakeClock::Installed installed {clock};
    // Built in the constructor body because the client needs the service's URL. It stands after
    // the service and before the window, so the widgets go first, then the container, then the
    // service.
    std::unique_ptr<state::Container> container;
    QWidget window;
    QLineEdit *campo = new QLineEdit;
    QPushButton *boton = new QPushButton(QStringLiteral("Nueva venta"));
    ContratoGate *gate = nullptr;
    int clicks = 0;

    FixtureContratoGate()
    {
        QString error;
        // Stops the whole run when the demo data can't be read; otherwise the tests would fail
        // later on sign-ins and replies that have nothing to do with the gate.
        if (!loadRouteFiles(service, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error))
            qFatal("demo data: %s", qPrintable(error));
        const QString base = service.url(QStringLiteral("/gestion/api"));
        // `base` is captured by value because the override outlives this constructor's locals.
        container = std::make_unique<state::Container>(std::initializer_list<state::Override> {
                state::override(apiClientProvider,
                                [base](state::Ref &) { return std::make_shared<ApiClient>(base); })});
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        l->addWidget(campo);
        l->addWidget(boton);
        // Counts the presses that really reach the page, which is how the tests tell a blocked
        // button from a working one.
        QObject::connect(boton, &QPushButton::clicked, [this]() { ++clicks; });
        gate = new ContratoGate(page);
        auto *root = new QVBoxLayout(&window);
        root->setContentsMargins(0, 0, 0, 0);
        root->addWidget(gate);
        window.resize(800, 700);
        window.show();
        // The restore settles signed out (nothing stored).
        QVERIFY(testkit::waitUntil([this]() { return !state().isLoading(); }));
    }

    AuthController &controller() { return *container->read(authControllerNotifierProvider); }
    AuthState state() { return container->read(authControllerProvider); }
    // Counts the user readings the service has received. Tests compare it with a count taken
    // earlier, never with a fixed number.
    int reads() const { return int(service.requestsTo("GET", "/gestion/api/me").size()); }
    // Null while no overlay is up, so it doubles as the test for the overlay. Ask again after
    // anything that may lift it instead of keeping the pointer.
    ContratoScreen *screen() const { return gate->contratoScreen(); }

    // Callers look at the overlay on the next line without waiting, so the login has to be
    // finished when this returns.
    void signIn(const QString &email) { testkit::run(controller().login(email, kPassword)); }
    // The login reply is fixed before signing in, so the returned user is `user` whatever the
    // email says.
    void signInAs(const Json &user)
    {
        service.on("POST", QStringLiteral("/gestion/api/login"))
                .respond(200, Json {{"token", "demo-token-quelvara"}, {"user", user}});
        signIn(QStringLiteral("eva@x.com"));
    }
    // Moves the 60-second timer by `ticks` (a refresh started by the last one is left to run).
    void tick(int ticks)
    {
        // One step at a time, with the event loop drained between steps, so what a tick queues is
        // handled before the clock moves again. A reply from the service still needs waitUntil().
        for (int i = 0; i < ticks; ++i) {
            clock.advance(ContratoGate::kTick);
            QCoreApplication::processEvents();
        }
    }
    // Needs the overlay to be up, since screen() is dereferenced.
    void aceptar() { QTest::mouseClick(screen()->aceptarButton(), Qt::LeftButton); }
};

} // namespace

// Each test builds its own fixture, so replies, session and request counts don't carry over. The
// theme and the application's lifecycle state are shared by the whole run.
class TestContratoGate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void overlayOnlyForAnAdministratorWithAPendingVersion_data();
    void overlayOnlyForAnAdministratorWithAPendingVersion();
    void acceptanceLiftsTheOverlay();
    void failedAcceptanceKeepsTheOverlay_data();
    void failedAcceptanceKeepsTheOverlay();
    void acceptanceWithoutReplyReadsTheUserAgain();
    void refreshesEvery30TicksAndOnReturn();
    void signingOutLiftsTheOverlay();
    void overlayBlocksTheHomeUntilAccepted();
};

// The lifecycle starts as active so that a later change to inactive and back is a real return to
// the foreground.
void TestContratoGate::initTestCase()
{
    AppTheme::light().applyToApplication();
    AppLifecycle::instance().setState(Qt::ApplicationActive);
}

// Each row without an overlay switches off one of the two conditions, which shows that neither the
// role nor the pending version is enough alone.
void TestContratoGate::overlayOnlyForAnAdministratorWithAPendingVersion_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("pendiente"); // empty: none
    QTest::addColumn<bool>("overlay");
    QTest::newRow("administrator, pending") << true << "2.0" << true;
    QTest::newRow("not administrator, pending") << false << "2.0" << false;
    QTest::newRow("administrator, nothing pending") << true << "" << false;
}

void TestContratoGate::overlayOnlyForAnAdministratorWithAPendingVersion()
{
    QFETCH(bool, admin);
    QFETCH(QString, pendiente);
    QFETCH(bool, overlay);
    FixtureContratoGate f;
    QVERIFY(!f.screen());
    // The row's empty text becomes a JSON null, the form that "nothing pending" takes in the user
    // object.
    f.signInAs(usuario(admin, pendiente.isEmpty() ? Json() : Json(pendiente.toStdString())));
    QCOMPARE(f.screen() != nullptr, overlay);
    // The page is disabled exactly while the overlay is up; being covered would not by itself keep
    // the keyboard out.
    QCOMPARE(f.gate->child()->isEnabled(), !overlay);
    if (overlay) {
        QCOMPARE(f.screen()->version(), pendiente);
        // The overlay fills the gate's whole area, leaving no strip of the page exposed.
        QCOMPARE(f.screen()->geometry(), f.gate->rect());
    }
}

void TestContratoGate::acceptanceLiftsTheOverlay()
{
    FixtureContratoGate f;
    f.signIn(kContratoEmail);
    ContratoScreen *screen = f.screen();
    QVERIFY(screen);
    QCOMPARE(screen->version(), QStringLiteral("2.0"));

    // Nothing reaches the page underneath.
    QTest::mouseClick(f.boton, Qt::LeftButton);
    QCOMPARE(f.clicks, 0);
    // The keys are aimed at the field itself, so its empty text comes from the page being disabled
    // and not just from the focus being elsewhere.
    f.campo->setFocus();
    QTest::keyClicks(f.campo, "x");
    QCOMPARE(f.campo->text(), QString());

    // Without the box ticked: no request, the error under the box.
    const auto posts = [&f]() {
        return f.service.requestsTo("POST", "/gestion/api/contrato/aceptar").size();
    };
    f.aceptar();
    QCoreApplication::processEvents();
    QVERIFY(!screen->enviando());
    // A request still on its way would not show in the service's count yet, so the client is asked
    // as well. The client's path leaves out the /gestion/api base that the service's path
    // includes.
    QCOMPARE(testkit::requestsUnderWay(*f.container->read(apiClientProvider), "POST", "/contrato/aceptar"), 0);
    QCOMPARE(posts(), 0);
    QCOMPARE(screen->checkbox()->errorText(), ContratoScreen::mensajeSinAceptar());
    QTest::mouseClick(screen->checkbox()->checkBox(), Qt::LeftButton);
    QVERIFY(!screen->checkbox()->errorText());

    f.aceptar();
    QVERIFY(testkit::waitUntil([&]() { return !f.screen(); }));
    QCOMPARE(posts(), 1);
    // The body names the version that was on the screen, so what is accepted is what was shown.
    QCOMPARE(f.service.requestsTo("POST", "/gestion/api/contrato/aceptar").first().json().dump(),
             std::string(R"({"version":"2.0"})"));
    QVERIFY(f.gate->child()->isEnabled());
    QTest::mouseClick(f.boton, Qt::LeftButton);
    // One and not two: the click made under the overlay was dropped, not held back and delivered
    // later.
    QCOMPARE(f.clicks, 1);
}

void TestContratoGate::failedAcceptanceKeepsTheOverlay_data()
{
    QTest::addColumn<int>("status"); // 0: no reply
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("message");
    QTest::newRow("service message") << 422 << QByteArray(R"({"message":"La versión ya no está vigente."})")
                                     << "La versión ya no está vigente.";
    // The service's own text is shown only when "message" is a string. {"error":"x"} lacks the key
    // and {"message":5} holds a number, so both fall back to the general failure text.
    QTest::newRow("no message") << 500 << QByteArray(R"({"error":"x"})") << ContratoScreen::mensajeFallo();
    QTest::newRow("message not text")
            << 422 << QByteArray(R"({"message":5})") << ContratoScreen::mensajeFallo();
    QTest::newRow("no reply") << 0 << QByteArray() << ContratoScreen::mensajeSinRespuesta();
}

void TestContratoGate::failedAcceptanceKeepsTheOverlay()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    FixtureContratoGate f;
    f.signIn(kContratoEmail);
    QVERIFY(f.screen());
    // Set up only after the sign-in, which needs a service that answers. Status 0 takes the
    // refusing branch, so its empty body is never parsed as JSON.
    if (status)
        f.service.on("POST", QStringLiteral("/gestion/api/contrato/aceptar"))
                .respond(status, Json::parse(body.toStdString()));
    else
        f.service.setMode(FakeService::Mode::Refuse);
    // The box has to be ticked first, or the acceptance would stop at the error under it without
    // sending anything.
    QTest::mouseClick(f.screen()->checkbox()->checkBox(), Qt::LeftButton);
    f.aceptar();
    // Checked with no wait in between: the click itself puts the screen in its sending state, with
    // the button busy and signing out disabled until the outcome is known.
    QVERIFY(f.screen()->enviando());
    QVERIFY(f.screen()->aceptarButton()->isBusy());
    QVERIFY(!f.screen()->cerrarSesionButton()->isEnabled());
    QVERIFY(testkit::waitUntil([&]() { return !f.screen()->enviando(); }));
    QVERIFY(SnackBar::current(&f.window));
    QCOMPARE(SnackBar::current(&f.window)->text(), message);
    QVERIFY(f.screen());
    // Both buttons work again after a failure, so the user can retry or sign out, while the page
    // below stays disabled.
    QVERIFY(!f.screen()->aceptarButton()->isBusy());
    QVERIFY(f.screen()->cerrarSesionButton()->isEnabled());
    QVERIFY(!f.gate->child()->isEnabled());
}

void TestContratoGate::acceptanceWithoutReplyReadsTheUserAgain()
{
    FixtureContratoGate f;
    f.signIn(kContratoEmail);
    QVERIFY(f.screen());
    // The acceptance is taken but its reply never comes; the user read next has nothing pending.
    f.service.on("POST", QStringLiteral("/gestion/api/contrato/aceptar")).hang();
    // Replaced after the sign-in, so the version is still pending when the overlay appears and
    // only a new reading finds it accepted.
    f.service.on("GET", QStringLiteral("/gestion/api/me")).respond(200, usuario(true, nullptr));
    const int antes = f.reads();
    QTest::mouseClick(f.screen()->checkbox()->checkBox(), Qt::LeftButton);
    f.aceptar();
    const auto posts = [&f]() { return f.service.requestsTo("POST", "/gestion/api/contrato/aceptar").size(); };
    // The request must have reached the service before the clock moves, so that it is this request
    // that runs out of time. Until then nothing reads the user.
    QVERIFY(testkit::waitUntil([&]() { return posts() == 1; }));
    QCOMPARE(f.reads(), antes);
    // Once the request gives up waiting, the user is read again and the gate lifts.
    QVERIFY(testkit::hastaQueVenza(f.clock, [&]() { return f.reads() > antes; }));
    QVERIFY(testkit::waitUntil([&]() { return !f.screen(); }));
    QVERIFY(f.gate->child()->isEnabled());
    // The lost reply is settled by reading the user, not by sending the acceptance a second time.
    QCOMPARE(posts(), 1);
}

void TestContratoGate::refreshesEvery30TicksAndOnReturn()
{
    FixtureContratoGate f;
    // Nobody signed in: 30 ticks pass without any request.
    const qsizetype before = f.service.requests().size();
    f.tick(ContratoGate::kTicksPorConsulta);
    QCOMPARE(f.service.requests().size(), before);
    // Ticks are counted without a session too; what is skipped is the request.
    QCOMPARE(f.gate->ticks(), ContratoGate::kTicksPorConsulta);

    f.signIn(kContratoEmail);
    QVERIFY(f.screen());
    // Taken after signing in, so a reading made by the sign-in itself doesn't count.
    const int start = f.reads();
    // With 30 ticks per reading, 29 must leave the count at `start`; the next one brings it to
    // start + 1.
    f.tick(ContratoGate::kTicksPorConsulta - 1);
    QCOMPARE(f.reads(), start);
    f.tick(1);
    QVERIFY(testkit::waitUntil([&]() { return f.reads() == start + 1; }));

    // Every return to the foreground reads once, however short the absence.
    AppLifecycle::instance().setState(Qt::ApplicationInactive);
    AppLifecycle::instance().setState(Qt::ApplicationActive);
    QVERIFY(testkit::waitUntil([&]() { return f.reads() == start + 2; }));

    // A refresh that finds the contract accepted elsewhere lifts the overlay.
    f.service.on("GET", QStringLiteral("/gestion/api/me")).respond(200, usuario(true, nullptr));
    // The new reply changes nothing until something reads it; this return to the foreground is
    // what triggers the reading.
    AppLifecycle::instance().setState(Qt::ApplicationInactive);
    AppLifecycle::instance().setState(Qt::ApplicationActive);
    QVERIFY(testkit::waitUntil([&]() { return !f.screen(); }));
}

void TestContratoGate::signingOutLiftsTheOverlay()
{
    FixtureContratoGate f;
    f.signIn(kContratoEmail);
    QVERIFY(f.screen());
    // Signing out is offered on the overlay itself, since the page beneath can't be used until the
    // contract is accepted.
    QTest::mouseClick(f.screen()->cerrarSesionButton(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return !f.screen(); }));
    QCOMPARE(f.service.requestsTo("POST", "/gestion/api/logout").size(), 1);
    // A settled state holding no user, which differs from one still loading or one that ended in
    // an error.
    QVERIFY(f.state().hasValue() && !f.state().value());
    QVERIFY(f.gate->child()->isEnabled());
}

void TestContratoGate::overlayBlocksTheHomeUntilAccepted()
{
    FixtureContratoGate f;
    f.signIn(kContratoEmail);
    QVERIFY(f.screen());
    auto *nav = new AppNavigator;
    auto *home = new HomeScreen;
    nav->push(home);
    // Added while the overlay is already up: Qt disables a widget placed under a disabled parent,
    // so a page that arrives late is blocked as well.
    f.gate->child()->layout()->addWidget(nav);
    QVERIFY(testkit::waitUntil([&]() { return !home->grilla()->accesos().isEmpty() && home->isVisible(); }));
    // Good only until the user changes, because the tiles are then rebuilt; the last click asks
    // for the first tile again.
    AccesoSeccion *acceso = home->grilla()->accesos().first();

    QTest::mouseClick(acceso, Qt::LeftButton);
    QTest::keyClick(acceso, Qt::Key_Return);
    QCoreApplication::processEvents();
    // Depth 1 is the home alone: neither the mouse nor the Return key opened anything. The same
    // click after the acceptance takes it to 2.
    QCOMPARE(nav->depth(), 1);

    QTest::mouseClick(f.screen()->checkbox()->checkBox(), Qt::LeftButton);
    f.aceptar();
    QVERIFY(testkit::waitUntil([&]() { return !f.screen(); }));
    // The new user record rebuilds the tiles.
    QVERIFY(testkit::waitUntil([&]() { return !home->grilla()->accesos().isEmpty(); }));
    QTest::mouseClick(home->grilla()->accesos().first(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return nav->depth() == 2; }));
}

QUELVARA_TEST_MAIN(TestContratoGate)
#include "tst_contrato_gate.moc"
