// The update gate on screen: the checks (start, every 6 hours, returns to the foreground), the
// state table, the banner and its "Más tarde", and the blocking screen that nothing gets past.

#include "core/app_lifecycle.h"
#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/platform/platform_channel.h"
#include "core/state/state.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "providers/actualizacion_providers.h"
#include "providers/auth_providers.h"
#include "registro_pruebas.h"
#include "screens/actualizacion/actualizacion_gate.h"
#include "screens/auth/login_screen.h"
#include "test_helpers.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <chrono>
#include <memory>

using namespace std::chrono_literals;

namespace {

// The tests script, count and read requests by this path, so it must match what the service asks
// for under the base given in Fixture.
const QString kPath = QStringLiteral("/gestion/api/app-version");

// Builds a reply whose version follows from its build: ultima 5 gives "1.5.0", the text the banner
// and the blocking screen are checked for. A null minima stands for no minimum. It takes Json
// rather than a number so that a test can also pass a badly typed one, such as the string "4".
Json respuesta(qint64 ultima, Json minima = nullptr, Json notas = "Mejoras de estabilidad.")
{
    return Json {{"version", "1." + std::to_string(ultima) + ".0"},
                 {"ultima_build", ultima},
                 {"minima_build", minima},
                 {"url_descarga", "https://app.quelvara.com.ar/descargas/quelvara.dmg"},
                 {"notas", notas}};
}

// A window holding the gate around a small page with a field and a button.
struct Fixture
{
    // Declaration order matters here: members are destroyed in reverse, so the window, and the
    // gate inside it, go before the container, the installed clock and the fake service they work
    // with.
    FakeService fake;
    FakeClock clock;
    FakeClock::Installed installed {clock};
    std::unique_ptr<state::Container> container;
    QWidget window;
    // Made without a parent. The page's layout takes both widgets over in the constructor, and
    // they go with the window.
    QLineEdit *campo = new QLineEdit;
    QPushButton *boton = new QPushButton(QStringLiteral("Guardar"));
    ActualizacionGate *gate = nullptr;
    int clicks = 0;
    // Read when a request arrives, not when the handler is set, so changing answer or status
    // decides the reply of the next check.
    Json answer;
    int status = 200;

    // `show`: the window is shown and the check at start awaited; without it, nothing is shown.
    explicit Fixture(Json first, bool show = true) : answer(std::move(first))
    {
        // The handler holds this, so a Fixture has to stay where it was built: a copied or moved
        // one would leave it reading the old object.
        fake.on("GET", kPath).handle([this](const FakeRequest &) {
            return FakeResponse::json(status, answer);
        });
        // Captured by value in the override below, because the provider may build the service
        // after this constructor has returned.
        const QString base = fake.url(QStringLiteral("/gestion/api"));
        container = std::make_unique<state::Container>(std::initializer_list<state::Override> {
                state::override(actualizacionServiceProvider, [base](state::Ref &) {
                    return std::make_shared<ActualizacionService>(base);
                })});
        auto *page = new QWidget;
        auto *l = new QVBoxLayout(page);
        l->addWidget(campo);
        l->addWidget(boton);
        QObject::connect(boton, &QPushButton::clicked, [this]() { ++clicks; });
        // 3 is the build the gate takes as running. The whole table follows from it: a minimum of
        // 4 is above 3 and blocks, a last build of 4 with minimum 3 gives the banner, and a last
        // build of 3 gives nothing.
        gate = new ActualizacionGate(3, page);
        auto *root = new QVBoxLayout(&window);
        root->setContentsMargins(0, 0, 0, 0);
        root->addWidget(gate);
        window.resize(800, 600);
        if (!show)
            return;
        window.show();
        settle();
    }

    // Waits for the check under way to end.
    void settle()
    {
        // A QVERIFY in a helper marks the test as failed but returns from the helper alone; the
        // calling test goes on to its next line. With no check under way this returns at once.
        QVERIFY(testkit::waitUntil([this]() { return !gate->consultando(); }));
    }
    int checks() const { return int(fake.requestsTo("GET", kPath.toUtf8()).size()); }
    // The reply is swapped before the check starts and the end of the check is awaited, so callers
    // can compare state and count on the next line. It would not end on a service left hanging;
    // for that case call consultar() directly.
    void checkAgain(Json next)
    {
        answer = std::move(next);
        gate->consultar();
        settle();
    }
    // Passes through inactive first, so that the active state arrives as a change and counts as a
    // return. Whether a check follows is up to the gate, and callers tell by checks().
    void leaveAndReturn()
    {
        AppLifecycle::instance().setState(Qt::ApplicationInactive);
        AppLifecycle::instance().setState(Qt::ApplicationActive);
        settle();
    }
};

} // namespace

// Each test builds its own Fixture, so replies, counts and the fake time start afresh. The
// AppLifecycle instance is shared by all of them: a test that makes it inactive has to leave it
// active again, as leaveAndReturn() does.
class TestActualizacionGate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void stateTable_data();
    void stateTable();
    void startCheckAfterTheFirstFrame();
    void failedOrInvalidCheckKeepsTheState();
    void masTardeHidesOnlyThatBuild();
    void checksEverySixHours();
    void returnToForeground();
    void blockingScreenLetsNothingThrough();
    void blockingLiftsWhenNoLongerRequired();
    void downloadOpensTheAddress();
    void requiredUpdateBlocksTheLogin();
};

void TestActualizacionGate::initTestCase()
{
    // Done once for the run: the theme is applied to the application, and the lifecycle starts as
    // active so that the first inactive state in a test is a real change.
    AppTheme::light().applyToApplication();
    AppLifecycle::instance().setState(Qt::ApplicationActive);
    appservices::registerUrlLauncher(PlatformChannel::instance());
}

void TestActualizacionGate::stateTable_data()
{
    // The body travels as dumped text and the state as an int, which Qt Test can store and print
    // as they are. stateTable() parses the text back and casts the gate's state to compare.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("estado");
    QTest::addColumn<bool>("banner");
    const auto row = [](const char *name, Json body, EstadoActualizacion estado, bool banner) {
        QTest::newRow(name) << QByteArray::fromStdString(body.dump()) << int(estado) << banner;
    };
    // The minimum decides before the last build does: 3 is below both 4 and 5, and the result is
    // blocking with no banner beside it.
    row("min 4, last 5: blocking", respuesta(5, 4), EstadoActualizacion::obligatoria, false);
    row("min 3, last 4: banner", respuesta(4, 3), EstadoActualizacion::disponible, true);
    row("no min, last 3: nothing", respuesta(3), EstadoActualizacion::alDia, false);
    // The minimum counts even when the last build, 2, is older than the running one.
    row("min 4, last 2: blocking", respuesta(2, 4), EstadoActualizacion::obligatoria, false);
    // The minimum is a string here, which makes the whole reply invalid. Had just that field been
    // dropped, last build 5 would have given a banner, so alDia shows that nothing of the reply
    // was used.
    row("invalid at start: nothing", respuesta(5, "4"), EstadoActualizacion::alDia, false);
}

void TestActualizacionGate::stateTable()
{
    QFETCH(QByteArray, body);
    QFETCH(int, estado);
    QFETCH(bool, banner);
    Fixture f(Json::parse(body.toStdString()));
    // One request for the start, which also makes lastRequest() below the check itself.
    QCOMPARE(f.checks(), 1);
    const FakeRequest request = f.fake.lastRequest();
    QCOMPARE(request.queryValue(QStringLiteral("producto")), QStringLiteral("quelvara"));
    QCOMPARE(request.queryValue(QStringLiteral("plataforma")), QStringLiteral("mac"));
    QVERIFY(!request.hasHeader("Authorization"));

    QCOMPARE(int(f.gate->estado()), estado);
    QCOMPARE(f.gate->aviso() != nullptr, banner);
    // The banner's widgets are made only for a banner to show.
    QCOMPARE(f.gate->findChild<QWidget *>(QStringLiteral("avisoActualizacion")) != nullptr, banner);
    // obligatoria() is null unless the state is blocking, so the pointer and the state have to
    // agree in each row.
    QCOMPARE(f.gate->obligatoria() != nullptr, estado == int(EstadoActualizacion::obligatoria));
    if (QTest::currentDataTag() == QByteArray("min 4, last 5: blocking"))
        testkit::foto(&f.window, QStringLiteral("actualizacion-obligatoria"));
    // One row of the table has a banner, so this name is written once in a run.
    if (banner)
        testkit::foto(&f.window, QStringLiteral("actualizacion-aviso"));
    if (banner) {
        QCOMPARE(f.gate->aviso()->findChild<QLabel *>(QStringLiteral("avisoTitulo"))->text(),
                 QStringLiteral("Hay una versión nueva: 1.4.0"));
        QVERIFY(f.gate->aviso()->findChild<QLabel *>(QStringLiteral("avisoNotas"))->isVisible());
        // The banner lies under the page, which keeps working.
        QVERIFY(f.gate->aviso()->geometry().top() >= f.gate->child()->geometry().bottom());
        QVERIFY(f.gate->child()->isEnabled());
    }
}

// The check at start waits for the window to draw the gate (it counts as under way meanwhile); a
// window that is never shown still checks, a moment later.
void TestActualizacionGate::startCheckAfterTheFirstFrame()
{
    {
        // Built without showing the window, so the check at start is still pending when the
        // constructor returns.
        Fixture f(respuesta(4, 3), false);
        QVERIFY(f.gate->consultando());
        QCoreApplication::processEvents();
        // Under way, yet nothing has been sent. This is why settle() can wait for a check that has
        // not left: consultando() is already true.
        QCOMPARE(f.checks(), 0);
        f.window.show();
        // Exposure is what lets the gate draw its first frame, and the check goes out after that.
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        f.settle();
        QCOMPARE(f.checks(), 1);
        QVERIFY(f.gate->aviso());
    }
    {
        Fixture f(respuesta(4, 3), false);
        QCoreApplication::processEvents();
        QVERIFY(f.gate->consultando());
        QCOMPARE(f.checks(), 0);
        // The window stays hidden, so no frame will come. The wait runs until the gate has checked
        // without one.
        f.settle();
        QCOMPARE(f.checks(), 1);
        QCOMPARE(int(f.gate->estado()), int(EstadoActualizacion::disponible));
    }
}

void TestActualizacionGate::failedOrInvalidCheckKeepsTheState()
{
    // Last build 4 over the running 3 sets the state that the failures below must leave alone.
    Fixture f(respuesta(4));
    QCOMPARE(f.gate->estado(), EstadoActualizacion::disponible);

    // The body sent with the 500 would block if it were read, so a gate that ignored the status
    // would show up in the state.
    f.status = 500;
    f.checkAgain(respuesta(5, 4));
    // The count proves that the check was really made; without it, an unchanged state could also
    // mean that nothing was asked.
    QCOMPARE(f.checks(), 2);
    QCOMPARE(f.gate->estado(), EstadoActualizacion::disponible);
    QVERIFY(f.gate->aviso());

    f.status = 200;
    // Valid in all but the scheme of the download address. One bad field discards the reply:
    // ultimaBuild stays at 4 instead of 5.
    Json plainHttp = respuesta(5, 4);
    plainHttp["url_descarga"] = "http://app.quelvara.com.ar/x.dmg";
    f.checkAgain(plainHttp);
    QCOMPARE(f.checks(), 3);
    QCOMPARE(f.gate->ultimaRespuesta()->ultimaBuild, 4);

    // Now the connection itself fails, where the cases before gave a reply that was not accepted.
    f.fake.setMode(FakeService::Mode::Refuse);
    f.checkAgain(respuesta(5, 4));
    QCOMPARE(f.gate->estado(), EstadoActualizacion::disponible);

    // Notes of only spaces: no notes line.
    f.fake.setMode(FakeService::Mode::Answer);
    f.checkAgain(respuesta(6, nullptr, "   "));
    // Build 6 is taken, so the three failures before it did not stop later checks from updating
    // the gate.
    QCOMPARE(f.gate->ultimaRespuesta()->ultimaBuild, 6);
    QVERIFY(!f.gate->aviso()->findChild<QLabel *>(QStringLiteral("avisoNotas"))->isVisible());
}

void TestActualizacionGate::masTardeHidesOnlyThatBuild()
{
    Fixture f(respuesta(4));
    QVERIFY(f.gate->aviso());
    // The button is looked up from the gate, since it exists as part of the banner; it is gone
    // from reach once aviso() is null.
    QTest::mouseClick(f.gate->findChild<QPushButton *>(QStringLiteral("avisoMasTarde")), Qt::LeftButton);
    QVERIFY(!f.gate->aviso());
    QVERIFY(!f.gate->mostrarAviso());

    // A new check that brings the same build 4 does not undo the dismissal. Build 5 below does,
    // because what was put aside is a build and not the banner.
    f.checkAgain(respuesta(4));
    QVERIFY(!f.gate->aviso());
    f.checkAgain(respuesta(5));
    QVERIFY(f.gate->aviso());
    QCOMPARE(f.gate->aviso()->findChild<QLabel *>(QStringLiteral("avisoTitulo"))->text(),
             QStringLiteral("Hay una versión nueva: 1.5.0"));
}

void TestActualizacionGate::checksEverySixHours()
{
    Fixture f(respuesta(3));
    QCOMPARE(f.checks(), 1);
    // One second short of the interval, to pin the limit from both sides: still 1 check here, and
    // 2 once the missing second has passed.
    f.clock.advance(std::chrono::seconds(ActualizacionGate::kIntervalo) - 1s);
    f.settle();
    QCOMPARE(f.checks(), 1);
    f.clock.advance(1s);
    f.settle();
    QCOMPARE(f.checks(), 2);
    // A second full interval shows that the timer goes on after it has fired once.
    f.clock.advance(std::chrono::seconds(ActualizacionGate::kIntervalo));
    f.settle();
    QCOMPARE(f.checks(), 3);

    // While a check is under way (with an update required, so that every return would ask), a
    // return to the foreground and the button do nothing.
    f.checkAgain(respuesta(5, 4));
    QCOMPARE(f.checks(), 4);
    // Set after checkAgain(), whose settle() would otherwise wait for a reply that never comes.
    // From here a request arrives and stays unanswered.
    f.fake.on("GET", kPath).hang();
    f.gate->consultar();
    // The fifth request has to be in the log before the spy is made, or the spy would take it for
    // one caused by the return or the button.
    QVERIFY(testkit::waitUntil([&]() { return f.checks() == 5; }));
    QVERIFY(f.gate->consultando());
    QSignalSpy pedidos(&f.fake, &FakeService::requestReceived);
    AppLifecycle::instance().setState(Qt::ApplicationInactive);
    AppLifecycle::instance().setState(Qt::ApplicationActive);
    QTest::mouseClick(f.gate->obligatoria()->findChild<QPushButton *>(QStringLiteral("volverAVerificar")),
                      Qt::LeftButton);
    // The check's client is its own, out of the test's reach: only the service can tell.
    QVERIFY(!pedidos.wait(50));
    QCOMPARE(f.checks(), 5);
}

void TestActualizacionGate::returnToForeground()
{
    Fixture f(respuesta(4));
    QCOMPARE(f.gate->estado(), EstadoActualizacion::disponible);
    // 30 minutes since the check at start are too few for a return to ask again. With the next 31
    // they add up to 61, and it does. Both are far below the six hours, so the added check comes
    // from the return and not from the timer.
    f.clock.advance(30min);
    f.leaveAndReturn();
    QCOMPARE(f.checks(), 1);
    f.clock.advance(31min);
    f.leaveAndReturn();
    QCOMPARE(f.checks(), 2);
    // The check just made starts the count again, so a return right after it asks nothing.
    f.leaveAndReturn();
    QCOMPARE(f.checks(), 2);

    // While an update is required, every return asks again.
    f.checkAgain(respuesta(5, 4));
    // No time passes from here on: the two checks that follow are due to the blocking state alone.
    QCOMPARE(f.checks(), 3);
    QCOMPARE(f.gate->estado(), EstadoActualizacion::obligatoria);
    f.leaveAndReturn();
    QCOMPARE(f.checks(), 4);
    f.leaveAndReturn();
    QCOMPARE(f.checks(), 5);
}

void TestActualizacionGate::blockingScreenLetsNothingThrough()
{
    Fixture f(respuesta(3));
    // A dialog is open when the required update arrives.
    auto *dialogo = new QDialog(f.gate->child());
    dialogo->setWindowModality(Qt::WindowModal);
    // Counting rejected tells a dialog that was dismissed, whose caller gets an answer, from one
    // that was merely hidden.
    QSignalSpy rechazado(dialogo, &QDialog::rejected);
    dialogo->open();
    QVERIFY(dialogo->isVisible());

    // Notes are null as well, so the blocking screen has to do without them.
    f.checkAgain(respuesta(5, 4, nullptr));
    QWidget *bloqueo = f.gate->obligatoria();
    QVERIFY(bloqueo);
    QVERIFY(!dialogo->isVisible());
    QCOMPARE(rechazado.size(), 1);
    QVERIFY(!f.gate->aviso());

    // It covers the whole gate and says what to do.
    QCOMPARE(bloqueo->geometry(), f.gate->rect());
    QStringList textos;
    for (QLabel *l : bloqueo->findChildren<QLabel *>())
        textos << l->text();
    QVERIFY(textos.contains(QStringLiteral("Hay que actualizar la app")));
    QVERIFY(textos.contains(
            QStringLiteral("Para seguir usándola instalá la versión 1.5.0. Tus datos siguen guardados.")));
    QVERIFY(bloqueo->findChild<QPushButton *>(QStringLiteral("descargarActualizacion")));

    // Clicks and keys do not reach the page underneath, nor does the focus.
    QTest::mouseClick(f.boton, Qt::LeftButton);
    // QTest sends the click to the button itself, whatever lies above it. A screen that just
    // covered the page would let it count, so the page has to refuse input too.
    QCOMPARE(f.clicks, 0);
    f.campo->setFocus();
    QTest::keyClicks(f.campo, "hola");
    QCOMPARE(f.campo->text(), QString());
    QVERIFY(!f.campo->hasFocus());

    // A dialog opened later is dismissed as well.
    QDialog despues(f.campo);
    // This dialog is a local declared after the fixture, so it is destroyed before the field that
    // is its parent.
    QSignalSpy rechazadoDespues(&despues, &QDialog::rejected);
    despues.open();
    // Its dismissal needs the event loop, hence the wait instead of a direct check.
    QVERIFY(testkit::waitUntil([&]() { return !despues.isVisible(); }));
    QCOMPARE(rechazadoDespues.size(), 1);
}

void TestActualizacionGate::blockingLiftsWhenNoLongerRequired()
{
    Fixture f(respuesta(5, 4));
    QVERIFY(f.gate->obligatoria());
    // Minimum 3 equals the running build, so it is no longer required, while last build 5 is still
    // newer: blocking gives way to the banner. The reply is changed before the click because the
    // button starts the check.
    f.answer = respuesta(5, 3);
    QTest::mouseClick(f.gate->obligatoria()->findChild<QPushButton *>(QStringLiteral("volverAVerificar")),
                      Qt::LeftButton);
    f.settle();
    QCOMPARE(f.checks(), 2);
    QVERIFY(!f.gate->obligatoria());
    QVERIFY(f.gate->aviso());
    QTest::mouseClick(f.boton, Qt::LeftButton);
    QCOMPARE(f.clicks, 1);
    // Dialogs show again.
    QDialog dialogo(f.campo);
    dialogo.open();
    // Gives the gate the turn of the event loop in which it would dismiss a dialog if it were
    // still blocking.
    QCoreApplication::processEvents();
    QVERIFY(dialogo.isVisible());
}

void TestActualizacionGate::downloadOpensTheAddress()
{
    // Declared before the fixture, so it is in place before the gate exists and outlives it.
    testkit::FakePlatform platform;
    Fixture f(respuesta(5, 4));
    QTest::mouseClick(
            f.gate->obligatoria()->findChild<QPushButton *>(QStringLiteral("descargarActualizacion")),
            Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return !platform.openedUrls().isEmpty(); }));
    QCOMPARE(platform.openedUrls(),
             QStringList {QStringLiteral("https://app.quelvara.com.ar/descargas/quelvara.dmg")});
    // The address was opened, so there is nothing to tell the user.
    QVERIFY(!SnackBar::current(&f.window));

    // No browser took it: the address is offered to copy, over the blocking screen, and stays.
    platform.setUrlOpenResult(false);
    QTest::mouseClick(
            f.gate->obligatoria()->findChild<QPushButton *>(QStringLiteral("descargarActualizacion")),
            Qt::LeftButton);
    QDialog *offered = nullptr;
    QVERIFY(testkit::waitUntil([&]() {
        // Searched again on each turn, because the dialog appears after the launcher's answer; the
        // pointer is kept for the checks below.
        offered = f.window.findChild<QDialog *>(QStringLiteral("direccionNoAbierta"));
        return offered && offered->isVisible();
    }));
    QCOMPARE(offered->findChild<QLineEdit *>(QStringLiteral("direccionParaCopiar"))->text(),
             QStringLiteral("https://app.quelvara.com.ar/descargas/quelvara.dmg"));
    QCoreApplication::processEvents(); // where the blocking screen would dismiss it
    // The blocking screen dismisses other dialogs, as blockingScreenLetsNothingThrough() checks,
    // but has to let this one be: it is the way left to reach the download.
    QVERIFY(offered->isVisible());
    offered->reject();
}

void TestActualizacionGate::requiredUpdateBlocksTheLogin()
{
    testkit::FakePlatform platform;
    Fixture f(respuesta(3));
    // The login page, as the navigator shows it after the splash.
    auto *nav = new AppNavigator;
    auto *login = new LoginScreen;
    nav->push(login);
    // Adding the navigator to the page's layout puts it under the page, and so under the gate's
    // blocking like the field and the button.
    f.gate->child()->layout()->addWidget(nav);
    QVERIFY(testkit::waitUntil([&]() { return login->isVisible(); }));
    // Scripted although no request is expected: a sign-in that got through would find a working
    // service and show in the log.
    f.fake.on("POST", QStringLiteral("/gestion/api/login")).respond(200, Json::object());

    f.checkAgain(respuesta(5, 4));
    QVERIFY(f.gate->obligatoria());
    testkit::foto(&f.window, QStringLiteral("actualizacion-obligatoria-login"));
    QLineEdit *email = login->emailField()->lineEdit();
    email->setFocus();
    QTest::keyClicks(email, "demo");
    QCOMPARE(email->text(), QString());
    // The form can be sent by its button and by Return in the password field, so both are tried
    // before looking for a request.
    QTest::mouseClick(login->submitButton(), Qt::LeftButton);
    QTest::keyClick(login->passwordField()->lineEdit(), Qt::Key_Return);
    QCoreApplication::processEvents();
    QVERIFY(!f.container->read(authControllerProvider).isLoading()); // no sign-in started
    QVERIFY(f.fake.requestsTo("POST", "/gestion/api/login").isEmpty());
    // Still the login page alone: nothing was pushed over it.
    QCOMPARE(nav->depth(), 1);
}

QUELVARA_TEST_MAIN(TestActualizacionGate)
#include "tst_actualizacion_gate.moc"
