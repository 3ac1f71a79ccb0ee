// The sign-in screens and the views they share: the failure texts, the form and brand views, the
// frame, and the screens driven against the fake service and the fake keychain.

#include "controllers/mensaje_de_login.h"
#include "core/errors.h"
#include "core/network/http_reply.h"
#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/platform/platform_channel.h"
#include "services/deep_link_service.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/company_title.h"
#include "core/widgets/negocio_brand.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "providers/api_providers.h"
#include "providers/auth_providers.h"
#include "registro_pruebas.h"
#include "screens/auth/forgot_password_screen.h"
#include "screens/auth/login_screen.h"
#include "screens/auth/select_business_screen.h"
#include "screens/auth/splash_screen.h"
#include "screens/auth/widgets/auth_layout.h"
#include "screens/auth/widgets/login_widgets.h"
#include "screens/home/home_screen.h"
#include "screens/home/widgets/home_top_bar.h"
#include "test_helpers.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>
#include <stdexcept>

namespace {

// Who the home's top bar shows: "name · business".
QString mostrado(const HomeScreen *home)
{
    // Without a user the result is an empty string, so a comparison fails with both texts printed
    // instead of reading an empty optional. A user with no business still gets the separator, as
    // in "Ana Pérez · ".
    const std::optional<UserModel> &u = home->barraSuperior()->usuario();
    return u ? QStringLiteral("%1 · %2").arg(u->name, u->nombreComercio.value_or(QString())) : QString();
}

// Builds the error a refused request would carry. The raw bytes are dumped from the same body as
// the parsed one, so the two agree; an empty Json() dumps as the four letters "null", not as no
// bytes.
RequestError replyError(int status, const Json &body)
{
    return RequestError::withReply(HttpReply {status, body, QByteArray::fromStdString(body.dump())},
                                   QStringLiteral("HTTP %1").arg(status));
}

// The business name sits inside "tenant" and is expected to come out as nombreComercio, which
// mostrado() shows after the dot. GET /me answers this object bare, while a sign-in wraps it under
// "user".
const Json kUser = {{"id", "u-1"},
                    {"name", "Ana Pérez"},
                    {"email", "ana@x.com"},
                    {"tenant", {{"nombre_comercio", "Residencia Sol"}}}};

// A finished sign-in. "tok-1" is the token goodSignInReachesTheHome() later looks for in the
// keychain.
Json signedIn()
{
    return Json {{"token", "tok-1"}, {"user", kUser}};
}

// An answer with status 200 but no token: the flag and the list send the user to the business
// choice. The order of the list is the order the cards are checked in, and "t-2" is the one the
// test picks.
Json chooseBusiness()
{
    return Json {{"requires_tenant_selection", true},
                 {"tenants",
                  Json::array({{{"id", "t-1"}, {"nombre_comercio", "Residencia Sol"}},
                               {{"id", "t-2"}, {"nombre_comercio", "Hogar Luna"}}})}};
}

// One run of the sign-in screens: the fake service and keychain, a state container whose client
// points at the fake, and a navigator window.
struct Run
{
    // Members are destroyed from last to first: the navigator and its pages go before the
    // container, and the container before the keychain and the service its client points at. Keep
    // this order when adding members.
    FakeService service;
    testkit::FakePlatform platform;
    // The lambda holds `this` and asks the service for its address when the client is made, so a
    // Run has to stay where it was built and must not be copied or moved.
    state::Container container {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(service.url(QStringLiteral("/gestion/api")));
    })};
    AppNavigator nav;

    // The default width is on the wide side of the 900 pixels where AuthLayout changes its
    // arrangement.
    explicit Run(QSize size = QSize(1280, 800)) { nav.resize(size); }

    // Opens `page` as the only page and shows the window.
    template<typename Page>
    Page *open(Page *page)
    {
        // The page goes in before the window is shown, and the wait lets the window reach the
        // screen, so the clicks and isVisible() checks that follow act on a shown page. The
        // pointer returned is good while the navigator keeps the page.
        nav.push(page);
        nav.show();
        QTest::qWaitForWindowExposed(&nav);
        return page;
    }

    // Null when the current page is of another type, so it serves both to reach a page and to ask
    // which page is on top. In splashLeadsOn(), a null top<SplashScreen>() is the sign that the
    // splash has gone.
    template<typename Page>
    Page *top() const
    {
        return qobject_cast<Page *>(nav.currentPage());
    }

    // No bar and a bar with no text both give an empty string, so isEmpty() stands for "nothing
    // was said".
    QString message() const
    {
        const SnackBar *bar = SnackBar::current(&nav);
        return bar ? bar->text() : QString();
    }

    // Read anew at each call, so a check made after processEvents() sees the state as it is by
    // then.
    const AuthState &session() { return container.read(authControllerProvider); }

    // Counts what has reached the service, not what the client is still sending;
    // testkit::requestsUnderWay() covers that. Choosing a business posts to the same path, so a
    // sign-in with a choice counts 2.
    int logins() const { return int(service.requestsTo("POST", "/gestion/api/login").size()); }
};

// Fills the form as a user would and presses the button, then returns without waiting for the
// answer: callers wait for the message or page they expect. The fields are cleared first because a
// second sign-in on the same page would otherwise add to the first one's text.
void signIn(LoginScreen *login, const QString &email, const QString &password)
{
    login->emailField()->lineEdit()->clear();
    login->passwordField()->lineEdit()->clear();
    testkit::typeText(login->emailField()->lineEdit(), email);
    testkit::typeText(login->passwordField()->lineEdit(), password);
    QTest::mouseClick(login->submitButton(), Qt::LeftButton);
}

} // namespace

// Qt Test runs the private slots as tests, and a slot ending in _data supplies the rows of its
// namesake. Tests that drive screens build their own Run, so pages, keychain and recorded requests
// start anew, but the DeepLinkService callbacks are static and outlive a Run unless they are
// cleared.
class TestLoginScreens : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void mensajeDeLogin_data();
    void mensajeDeLogin();

    void primaryButtonStates();
    void appTextFieldShowsThreeErrorLines();
    void appTextFieldObscuresAndSubmits();
    void negocioBrandShrinksAndPlays();
    void companyTitleScalesTheRowDown();
    void authLayoutWideAndNarrow();

    void splashLeadsOn_data();
    void splashLeadsOn();
    void splashMakesItsBlocksOnlyAfterItsWait();
    void emptyFieldsAskForBoth_data();
    void emptyFieldsAskForBoth();
    void goodSignInReachesTheHome();
    void failedSignInShowsItsMessage();
    void serviceMarkupShowsAsText();
    void businessChoiceListsAndIgnoresTapsWhileLoading();
    void backingOutOfTheChoiceLetsItOpenAgain();
    void escLeavesAPageWithItsBackControl();
    void browserAnswersReachOnlyALivingLogin();
    void googleWithoutABrowserOffersTheAddress();
    void forgotPassword();
    void screenshots();
};

// The theme belongs to the application, so setting it once here serves the widgets built in every
// test.
void TestLoginScreens::initTestCase()
{
    AppTheme::light().applyToApplication();
}

// The rows follow the order of precedence: an error that is not a request, then no reply, then
// status 429, then the email's error, the password's, any other field's, the general message, and
// last the generic text. The errors travel as exception_ptr so that one column can hold unrelated
// exception types.
void TestLoginScreens::mensajeDeLogin_data()
{
    QTest::addColumn<std::exception_ptr>("error");
    QTest::addColumn<QString>("expected");

    const QString conexion = QStringLiteral("No se pudo conectar con el servidor. Revisá tu conexión.");
    const QString intentos = QStringLiteral("Demasiados intentos. Esperá un minuto y probá de nuevo.");
    const QString generico = QStringLiteral("Ocurrió un error. Intentá de nuevo.");

    QTest::newRow("not a request") << std::make_exception_ptr(FormatError(QStringLiteral("token")))
                                   << generico;
    QTest::newRow("not an app error") << std::make_exception_ptr(std::runtime_error("x")) << generico;
    QTest::newRow("no reply") << std::make_exception_ptr(
            RequestError::noReply(RequestError::NoReplyKind::Timeout, QStringLiteral("timeout")))
                              << conexion;
    // The body offers both a general message and an email error, either of which would be shown
    // for another status; 429 has to be decided before the body is looked at.
    QTest::newRow("429 whatever the body") << std::make_exception_ptr(
            replyError(429, Json {{"message", "Too many"}, {"errors", {{"email", {"Demasiado"}}}}}))
                                           << intentos;
    // The password is written first in the body and a general message is there too, yet the
    // email's error is the one shown.
    QTest::newRow("email before password") << std::make_exception_ptr(replyError(
            422,
            Json {{"message", "Datos inválidos"},
                  {"errors", {{"password", {"Contraseña corta"}}, {"email", {"Email inválido"}}}}}))
                                           << QStringLiteral("Email inválido");
    // A field the form does not have, "nombre", is passed over when the password has an error of
    // its own.
    QTest::newRow("password") << std::make_exception_ptr(
            replyError(422, Json {{"errors", {{"password", {"Contraseña corta"}}, {"nombre", {"Falta"}}}}}))
                              << QStringLiteral("Contraseña corta");
    // With no error for email or password, the service's "Falta" is not repeated, since it would
    // not say which field it means; a fixed text takes its place.
    QTest::newRow("other fields only: check the data")
            << std::make_exception_ptr(replyError(422, Json {{"errors", {{"nombre", {"Falta"}}}}}))
            << QStringLiteral("Revisá los datos ingresados.");
    QTest::newRow("general message") << std::make_exception_ptr(
            replyError(401, Json {{"message", "Credenciales incorrectas."}}))
                                     << QStringLiteral("Credenciales incorrectas.");
    QTest::newRow("no body") << std::make_exception_ptr(replyError(500, Json())) << generico;
}

void TestLoginScreens::mensajeDeLogin()
{
    QFETCH(std::exception_ptr, error);
    QFETCH(QString, expected);
    // The leading :: is needed: inside the class the bare name finds this slot, which takes no
    // arguments, before the function under test.
    QCOMPARE(::mensajeDeLogin(error), expected);
}

// The button is enabled only with an action set and while not busy. The steps take it through no
// action, ready, busy and ready again, and the click counter shows whether a press got through.
void TestLoginScreens::primaryButtonStates()
{
    int runs = 0;
    PrimaryButton button(QStringLiteral("Ingresar"));
    button.resize(300, 48);
    button.show();
    QVERIFY(!button.isEnabled()); // no action
    QCOMPARE(button.text(), QStringLiteral("Ingresar"));

    button.setAction([&]() { ++runs; });
    QVERIFY(button.isEnabled());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 1);

    // Busy hides the label behind the spinner and disables the button, so the next click leaves
    // the count at 1. The label is not lost: it is back once busy ends.
    button.setBusy(true);
    QVERIFY(!button.isEnabled());
    QVERIFY(button.text().isEmpty());
    QVERIFY(button.spinner()->isVisible());
    QVERIFY(button.spinner()->isSpinning());
    QTest::mouseClick(&button, Qt::LeftButton);
    QCOMPARE(runs, 1);

    button.setBusy(false);
    QVERIFY(button.isEnabled());
    QVERIFY(!button.spinner()->isVisible());
    QCOMPARE(button.text(), QStringLiteral("Ingresar"));
    // Swapping label and spinner must not change the height, or the form around the button would
    // jump.
    QCOMPARE(button.height(), 48);
}

void TestLoginScreens::appTextFieldShowsThreeErrorLines()
{
    AppTextField field(QStringLiteral("Email"));
    field.resize(360, field.heightForWidth(360));
    // The height without an error is the measure for the rest: an error has to add to it, and
    // clearing the error has to bring it back exactly.
    const int plain = field.heightForWidth(360);
    // Five lines given, three kept: "cuatro" and "cinco" are dropped, not joined to the third
    // line.
    field.setErrorText(QStringLiteral("uno\ndos\ntres\ncuatro\ncinco"));
    QCOMPARE(field.shownErrorLines(), (QStringList {"uno", "dos", "tres"}));
    const int withError = field.heightForWidth(360);
    QVERIFY(withError > plain);

    // A long error wraps, and is cut at three lines too.
    field.setErrorText(QString(QStringLiteral("palabra ")).repeated(80));
    // Eight letters repeated 80 times make 640 characters on one line, far more than three lines
    // of 360 pixels. The height equals that of the three short lines, so it depends on the lines
    // shown and not on the text's length.
    QCOMPARE(field.shownErrorLines().size(), 3);
    QCOMPARE(field.heightForWidth(360), withError);

    // Nullopt removes the error, and with it the room the error took.
    field.setErrorText(std::nullopt);
    QVERIFY(field.shownErrorLines().isEmpty());
    QCOMPARE(field.heightForWidth(360), plain);
}

void TestLoginScreens::appTextFieldObscuresAndSubmits()
{
    int submits = 0;
    AppTextFieldOptions options;
    options.obscure = true;
    // The counter is captured by reference and declared before the field, so it outlives the field
    // that calls this.
    options.onSubmit = [&]() {
        ++submits;
    };
    AppTextField field(QStringLiteral("Contraseña"), options);
    field.resize(360, 80);
    field.show();
    // While empty and not focused, the label rests inside the field; it is looked at again once
    // the field has both focus and text.
    QVERIFY(!field.isLabelFloating());
    field.lineEdit()->setFocus();
    testkit::typeText(field.lineEdit(), QStringLiteral(" clave "));
    QVERIFY(field.isLabelFloating());
    QCOMPARE(field.text(), QStringLiteral(" clave ")); // as typed
    // " clave " is five letters and two spaces, so seven bullets: the spaces are masked as well.
    QCOMPARE(field.lineEdit()->displayText(), QString(7, QChar(0x2022)));
    // The hint asks input methods not to keep the typed text, for instance in a word-suggestion
    // dictionary.
    QVERIFY(field.lineEdit()->inputMethodHints().testFlag(Qt::ImhSensitiveData));
    QTest::keyClick(field.lineEdit(), Qt::Key_Return);
    QCOMPARE(submits, 1);

    // Changes only what is displayed; the text typed while it was masked is kept, spaces included.
    field.setObscure(false);
    QCOMPARE(field.lineEdit()->displayText(), QStringLiteral(" clave "));
}

void TestLoginScreens::negocioBrandShrinksAndPlays()
{
    // The clock is declared before its guard and before the widgets, so that both are gone before
    // it is. Time then moves only by advance(), which makes the frame check below exact and free
    // of real waiting.
    FakeClock clock;
    FakeClock::Installed installed(clock);

    QWidget pane;
    auto *layout = new QVBoxLayout(&pane);
    // With no margins the brand gets the pane's whole width, so the widths below can be compared
    // directly; the stretch takes the spare height.
    layout->setContentsMargins(0, 0, 0, 0);
    auto *brand = new NegocioBrand(100);
    layout->addWidget(brand);
    layout->addStretch(1);
    // Its animation is built when it is first shown: a block of an arrangement never shown costs none.
    QCOMPARE(brand->frameCount(), 0);
    pane.resize(600, 600);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    // In a pane of 600 the box stops at 460, so it does not grow with the room it is given. In the
    // pane of 300 below it takes the full width.
    QCOMPARE(brand->boxWidth(), 460.0);

    pane.resize(300, 600);
    QTRY_COMPARE(brand->width(), 300);
    QCOMPARE(brand->boxWidth(), 300.0);
    // For a width of 300 and a size of 100 the least height is 171 + 20 = 191: the box must keep
    // its share of the width with room left under it.
    QVERIFY(brand->height() >= qRound(0.57 * 300 + 0.2 * 100));

    // The animation plays while shown, on the clock, and stops when hidden.
    QVERIFY(brand->frameCount() > 1);
    QVERIFY(brand->isPlaying());
    const int first = brand->currentFrame();
    clock.advance(std::chrono::milliseconds(200));
    QVERIFY(brand->currentFrame() != first);
    // The box shows the animation: not only the lilac fill.
    const QImage shot = brand->grab().toImage();
    // Samples every third pixel along a row a quarter of the way down. A plain fill would give one
    // colour, so more than four means that a picture was painted.
    QSet<QRgb> colours;
    for (int x = 0; x < shot.width(); x += 3)
        colours.insert(shot.pixel(x, shot.height() / 4));
    QVERIFY2(colours.size() > 4, "the animation is not drawn");
    // The pane is hidden, not the brand itself: the animation also has to stop when a parent goes
    // out of sight.
    pane.hide();
    QVERIFY(!brand->isPlaying());
}

void TestLoginScreens::companyTitleScalesTheRowDown()
{
    // Without the name beside it, the title asks for just a square of the given size.
    CompanyTitle logo(40, 12, false);
    QCOMPARE(logo.sizeHint(), QSize(40, 40));

    CompanyTitle row(22, 12, true);
    const qreal natural = row.naturalSize().width();
    // 22 × 1.7 is 37.4: the row has to be clearly wider than a lone square of 22, which shows that
    // it holds the name too.
    QVERIFY(natural > 22 * 1.7);
    // Ten pixels to spare leave the scale at 1: the row shrinks to fit but does not grow to fill.
    row.resize(qCeil(natural) + 10, row.sizeHint().height());
    QCOMPARE(row.scale(), 1.0);
    // Half the natural width gives half the scale. Widths are whole pixels, hence the tolerance: a
    // natural width of 151 would give 76 / 151 = 0.503, which passes.
    row.resize(qRound(natural / 2), row.sizeHint().height());
    QVERIFY(qAbs(row.scale() - 0.5) < 0.01);
}

void TestLoginScreens::authLayoutWideAndNarrow()
{
    auto *content = new QWidget;
    auto *layout = new AuthLayout(content, false, true);
    // 900 is the narrowest width still arranged as wide; the resize to 899 below checks the other
    // side of the limit.
    layout->resize(900, 700);
    layout->show();
    QVERIFY(QTest::qWaitForWindowExposed(layout));
    QVERIFY(layout->isWide());
    QVERIFY(layout->brandPanel()->isVisible());
    // Brand panel and form pane share the width 5 to 4.
    QVERIFY(qAbs(layout->brandPanel()->width() - 500) <= 2);
    QVERIFY(content->width() <= AuthLayout::kContentMaxWidth);

    layout->resize(899, 700);
    // The new arrangement may come a turn of the event loop after the resize, so this waits for
    // it.
    QTRY_VERIFY(!layout->isWide());
    QVERIFY(!layout->brandPanel()->isVisible());
    // Looked up by name because this brand is not the one in the side panel, which has just been
    // hidden.
    QVERIFY(layout->findChild<NegocioBrand *>(QStringLiteral("authNarrowBrand"))->isVisible());
    QTRY_COMPARE(content->width(), AuthLayout::kContentMaxWidth);
    delete layout;
}

void TestLoginScreens::splashLeadsOn_data()
{
    QTest::addColumn<QString>("storedToken");
    QTest::addColumn<bool>("serviceUp");
    QTest::addColumn<bool>("home");
    // The service is up here on purpose: the test then checks that no request was made, which a
    // refused connection could hide.
    QTest::newRow("no stored token") << QString() << true << false;
    QTest::newRow("stored token accepted") << QStringLiteral("tok-1") << true << true;
    // A stored token is not enough for the home: when the service cannot be reached, the splash
    // leads to the login.
    QTest::newRow("stored token, no connection") << QStringLiteral("tok-1") << false << false;
}

void TestLoginScreens::splashLeadsOn()
{
    QFETCH(QString, storedToken);
    QFETCH(bool, serviceUp);
    QFETCH(bool, home);

    Run run;
    if (!storedToken.isEmpty())
        run.platform.setKeychainValue(QStringLiteral("auth_token"), storedToken);
    // The answer is set up in every row, and Refuse then keeps it from being given. Token, answer
    // and mode are all in place before the splash opens, since opening it starts the restoring.
    run.service.on("GET", "/gestion/api/me").respond(200, kUser);
    if (!serviceUp)
        run.service.setMode(FakeService::Mode::Refuse);

    run.open(new SplashScreen);
    // Waits for any page other than the splash, so a wrong destination fails on the checks below
    // instead of running out the ten seconds.
    QVERIFY(QTest::qWaitFor([&]() { return !run.top<SplashScreen>(); }, 10000));
    // The splash is replaced, not covered: a depth of 1 leaves no page to go back to.
    QCOMPARE(run.nav.depth(), 1);
    if (home) {
        QVERIFY(run.top<HomeScreen>());
        QCOMPARE(mostrado(run.top<HomeScreen>()), QStringLiteral("Ana Pérez · Residencia Sol"));
    } else {
        QVERIFY(run.top<LoginScreen>());
    }
    if (storedToken.isEmpty())
        QVERIFY(run.service.requests().isEmpty());
}

// The splash's blocks wait on the run's clock: a session still loading after the wait shows them,
// one settled sooner leaves without ever making them.
void TestLoginScreens::splashMakesItsBlocksOnlyAfterItsWait()
{
    using std::chrono::milliseconds;
    FakeClock clock;
    FakeClock::Installed installed(clock);
    {
        Run run;
        run.platform.setKeychainValue(QStringLiteral("auth_token"), QStringLiteral("tok-1"));
        // Never answered, so the session stays loading through the whole block.
        run.service.on("GET", "/gestion/api/me").hang();
        auto *splash = run.open(new SplashScreen);
        // Once the request is at the service the session is sure to be loading, and only then is
        // the clock moved.
        QVERIFY(QTest::qWaitFor([&]() { return !run.service.requests().isEmpty(); }));
        // The blocks are absent at 149 ms and present at 149 + 1 = 150 ms, which pins the wait to
        // the millisecond.
        clock.advance(milliseconds(149));
        QVERIFY(!splash->brand());
        clock.advance(milliseconds(1));
        QVERIFY(splash->brand());
        QVERIFY(splash->brand()->isVisible());
        QVERIFY(splash->findChild<QWidget *>(QStringLiteral("splashProgress"))->isVisible());
        QVERIFY(splash->findChild<QWidget *>(QStringLiteral("splashCompany"))->isVisible());
        QCOMPARE(run.top<SplashScreen>(), splash);
    }
    {
        Run run; // no stored session: it settles at once
        // Three outcomes are told apart: empty if no splash was seen leaving, true if it had made
        // its blocks, false if it had not. Only the last one passes.
        std::optional<bool> madeBlocks;
        // Connected before the splash opens, because it may leave at once and can only be asked
        // about its blocks while it is being removed.
        QObject::connect(&run.nav, &AppNavigator::pageRemoved, &run.nav, [&madeBlocks](QWidget *page) {
            if (auto *splash = qobject_cast<SplashScreen *>(page))
                madeBlocks = splash->brand() != nullptr;
        });
        run.open(new SplashScreen);
        QTRY_VERIFY(run.top<LoginScreen>());
        // Well past the 150 ms, so a wait left behind by the departed splash would get its chance
        // to run out here.
        clock.advance(milliseconds(1000));
        QCOMPARE(madeBlocks, std::optional<bool>(false));
    }
}

void TestLoginScreens::emptyFieldsAskForBoth_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("sent");
    QTest::newRow("both empty") << QString() << QString() << false;
    // Trimming leaves nothing of the three spaces, so this counts as no email even though the
    // password is given.
    QTest::newRow("email of spaces") << QStringLiteral("   ") << QStringLiteral("clave") << false;
    QTest::newRow("no password") << QStringLiteral("ana@x.com") << QString() << false;
    // Only the email is trimmed: a password of spaces goes as typed.
    QTest::newRow("password of spaces") << QStringLiteral(" ana@x.com ") << QStringLiteral("   ") << true;
}

void TestLoginScreens::emptyFieldsAskForBoth()
{
    QFETCH(QString, email);
    QFETCH(QString, password);
    QFETCH(bool, sent);

    Run run;
    // Ready in every row: where nothing should be sent, a request that slipped out would be
    // answered and counted.
    run.service.on("POST", "/gestion/api/login")
            .respond(401, Json {{"message", "Credenciales incorrectas."}});
    auto *login = run.open(new LoginScreen);
    signIn(login, email, password);
    // The message is there as soon as the click returns. The events are run after it so that a
    // sign-in queued for later would have started before the checks that none did.
    if (!sent) {
        QCOMPARE(run.message(), QStringLiteral("Completá tu email y tu contraseña."));
        QCoreApplication::processEvents();
        QVERIFY(!run.session().isLoading()); // no sign-in started
        // The service's count alone could be 0 while a request is still on its way, so the client
        // is asked as well.
        QCOMPARE(testkit::requestsUnderWay(*run.container.read(apiClientProvider), "POST", "/login"), 0);
        QCOMPARE(run.logins(), 0);
        return;
    }
    QTRY_COMPARE(run.message(), QStringLiteral("Credenciales incorrectas."));
    // The spaces around the email are gone from the body, while the password's three arrive
    // untouched.
    const Json body = run.service.lastRequest().json();
    QCOMPARE(QString::fromStdString(body.value("email", "")), QStringLiteral("ana@x.com"));
    QCOMPARE(QString::fromStdString(body.value("password", "")), QStringLiteral("   "));
}

void TestLoginScreens::goodSignInReachesTheHome()
{
    FakeClock clock; // the sign-in's answer waits for it
    FakeClock::Installed installed(clock);
    Run run;
    run.service.on("POST", "/gestion/api/login")
            .delay(std::chrono::milliseconds(150))
            .respond(200, signedIn());
    auto *login = run.open(new LoginScreen);
    signIn(login, QStringLiteral("ana@x.com"), QStringLiteral("clave"));
    // Busy while the session loads: the button spins and Google is out of reach.
    QVERIFY(testkit::waitUntil([&]() { return run.logins() == 1; }));
    QVERIFY(login->submitButton()->isBusy());
    QVERIFY(!login->googleButton()->isEnabled());
    QCOMPARE(run.nav.currentPage(), login);

    clock.advance(std::chrono::milliseconds(150));
    QTRY_VERIFY(run.top<HomeScreen>());
    // The home takes the login's place, so there is no way back to the form.
    QCOMPARE(run.nav.depth(), 1);
    QCOMPARE(mostrado(run.top<HomeScreen>()), QStringLiteral("Ana Pérez · Residencia Sol"));
    // Stored under the same key the splash tests fill, so the next start can restore this session.
    QCOMPARE(run.platform.keychainValue(QStringLiteral("auth_token")), QStringLiteral("tok-1"));
    // The login's browser callbacks went with it.
    QTRY_VERIFY(!DeepLinkService::onGoogleToken);
}

void TestLoginScreens::failedSignInShowsItsMessage()
{
    Run run;
    // All three candidates are in the body: the email's error has to win over the password's and
    // over the general message.
    run.service.on("POST", "/gestion/api/login")
            .respond(422,
                     Json {{"message", "Datos inválidos"},
                           {"errors",
                            {{"password", {"La contraseña es corta."}},
                             {"email", {"El email no es válido."}}}}});
    auto *login = run.open(new LoginScreen);
    signIn(login, QStringLiteral("ana@x.com"), QStringLiteral("x"));
    QTRY_COMPARE(run.message(), QStringLiteral("El email no es válido."));
    QCOMPARE(run.nav.currentPage(), login);
    // By the time the message shows, the form is ready for another try.
    QVERIFY(!login->submitButton()->isBusy());
    QVERIFY(login->googleButton()->isEnabled());

    // The eye shows and hides the password.
    QVERIFY(login->passwordField()->isObscure());
    // The tooltip names what the next click does, not the present state, so it changes with each
    // click.
    QCOMPARE(login->showPasswordButton()->toolTip(), QStringLiteral("Ver contraseña"));
    QTest::mouseClick(login->showPasswordButton(), Qt::LeftButton);
    QVERIFY(!login->passwordField()->isObscure());
    QCOMPARE(login->showPasswordButton()->toolTip(), QStringLiteral("Ocultar contraseña"));
}

// A message from the service is text: "<b>x</b>" shows as those eight characters, not in bold.
void TestLoginScreens::serviceMarkupShowsAsText()
{
    Run run;
    run.service.on("POST", "/gestion/api/login").respond(422, Json {{"errors", {{"email", {"<b>x</b>"}}}}});
    auto *login = run.open(new LoginScreen);
    signIn(login, QStringLiteral("ana@x.com"), QStringLiteral("clave"));
    QTRY_COMPARE(run.message(), QStringLiteral("<b>x</b>"));
    const QLabel *shown = SnackBar::current(&run.nav)->findChild<QLabel *>();
    // Left to guess, a QLabel would take this text for markup. The width check below confirms it:
    // in bold, only the "x" would be drawn and measured.
    QCOMPARE(shown->textFormat(), Qt::PlainText);
    QVERIFY(shown->sizeHint().width() >= shown->fontMetrics().horizontalAdvance(QStringLiteral("<b>x</b>")));
}

void TestLoginScreens::businessChoiceListsAndIgnoresTapsWhileLoading()
{
    FakeClock clock; // the chosen business's sign-in waits for it
    FakeClock::Installed installed(clock);
    Run run;
    run.service.on("POST", "/gestion/api/login").respond(200, chooseBusiness());
    // Same path, but only for requests that name a business: the first sign-in falls to the plain
    // answer above, and the chosen one to this. Its 300 ms are counted on the fake clock.
    run.service.on("POST", "/gestion/api/login")
            .onlyIf([](const FakeRequest &r) { return r.json().contains("tenant_id"); })
            .delay(std::chrono::milliseconds(300))
            .respond(200, signedIn());
    auto *login = run.open(new LoginScreen);
    signIn(login, QStringLiteral("ana@x.com"), QStringLiteral("clave"));

    QTRY_VERIFY(run.top<SelectBusinessScreen>());
    auto *choice = run.top<SelectBusinessScreen>();
    QCOMPARE(choice->cards().size(), 2);
    QCOMPARE(choice->cards().at(0)->option().nombreComercio, QStringLiteral("Residencia Sol"));
    QCOMPARE(choice->cards().at(1)->option().nombreComercio, QStringLiteral("Hogar Luna"));

    QTest::mouseClick(choice->cards().at(1), Qt::LeftButton);
    // The first of the two was the sign-in with the password. The second has arrived and is held,
    // which keeps the page loading for the next checks.
    QVERIFY(testkit::waitUntil([&]() { return run.logins() == 2; }));
    // The tap was on the other card: loading covers the list, not just the card that was chosen.
    QVERIFY(choice->cards().at(0)->isLoading());
    QTest::mouseClick(choice->cards().at(0), Qt::LeftButton); // ignored while loading
    QCoreApplication::processEvents();
    // Only the first tap's request is open; had the second been taken, there would be 2.
    QCOMPARE(testkit::requestsUnderWay(*run.container.read(apiClientProvider), "POST", "/login"), 1);
    clock.advance(std::chrono::milliseconds(300));
    QTRY_VERIFY(run.top<HomeScreen>());
    QCOMPARE(run.nav.depth(), 1);
    QCOMPARE(run.logins(), 2);
    // The home reads its notices once shown: look at the sign-in request itself.
    QCOMPARE(QString::fromStdString(run.service.requestsTo("POST", "/gestion/api/login")
                                            .last()
                                            .json()
                                            .value("tenant_id", "")),
             QStringLiteral("t-2"));
}

void TestLoginScreens::backingOutOfTheChoiceLetsItOpenAgain()
{
    Run run;
    run.service.on("POST", "/gestion/api/login").respond(200, chooseBusiness());
    auto *login = run.open(new LoginScreen);
    signIn(login, QStringLiteral("ana@x.com"), QStringLiteral("clave"));
    QTRY_VERIFY(run.top<SelectBusinessScreen>());

    // A second selection while the page is open opens no second page.
    auto controller = run.container.read(authControllerNotifierProvider);
    // Calls the controller directly, as a selection coming from the browser would end up doing.
    // The open page takes the new list in place: its cards go from 2 to 1 while the depth stays at
    // 2.
    controller->pendingGoogleTenantSelectionDesktop(QStringLiteral("ticket"), {{"t-9", "Otra"}});
    QCoreApplication::processEvents();
    QCOMPARE(run.nav.depth(), 2);
    QCOMPARE(run.top<SelectBusinessScreen>()->cards().size(), 1);

    QToolButton *back = run.nav.currentPage()->findChild<QToolButton *>(QStringLiteral("authBack"));
    QVERIFY(back);
    QTest::mouseClick(back, Qt::LeftButton);
    QTRY_COMPARE(run.nav.currentPage(), login);
    // Leaving has to drop the pending choice too; the sign-in below then brings a new one and the
    // page opens again.
    QVERIFY(!run.container.read(pendingTenantSelectionProvider));

    signIn(login, QStringLiteral("ana@x.com"), QStringLiteral("clave"));
    QTRY_VERIFY(run.top<SelectBusinessScreen>());
    QCOMPARE(run.nav.depth(), 2);
}

// Esc leaves a page with the back control, from its focused field, as the control does; the
// sign-in itself, the first page, stays.
void TestLoginScreens::escLeavesAPageWithItsBackControl()
{
    Run run;
    auto *login = run.open(new LoginScreen);
    run.nav.push(new ForgotPasswordScreen);
    auto *forgot = run.top<ForgotPasswordScreen>();
    QVERIFY(forgot);
    // Sent to the inner line edit, where the focus would be, so the key has to find its way up
    // from the field to the page.
    QTest::keyClick(forgot->emailField()->lineEdit(), Qt::Key_Escape);
    QTRY_COMPARE(run.nav.currentPage(), login);
    QCOMPARE(run.nav.depth(), 1);
    // The same key on the first page: events are run before the check so that a queued departure
    // would show.
    QTest::keyClick(login->findChild<QLineEdit *>(), Qt::Key_Escape);
    QCoreApplication::processEvents();
    QCOMPARE(run.nav.currentPage(), login);
}

void TestLoginScreens::browserAnswersReachOnlyALivingLogin()
{
    Run run;
    run.service.on("GET", "/gestion/api/me").respond(200, kUser);
    run.open(new LoginScreen);
    // Opening the login sets all three callbacks. The test calls them directly, in place of a link
    // arriving from the browser.
    QVERIFY(DeepLinkService::onGoogleToken && DeepLinkService::onGoogleError
            && DeepLinkService::onGoogleTenantSelection);

    // The error comes before the token because it leaves the login open, while the token takes the
    // user away from it.
    DeepLinkService::onGoogleError(QStringLiteral("Google no pudo confirmar tu cuenta. Probá de nuevo."));
    QCOMPARE(run.message(), QStringLiteral("Google no pudo confirmar tu cuenta. Probá de nuevo."));

    DeepLinkService::onGoogleToken(QStringLiteral("tok-g"));
    QTRY_VERIFY(run.top<HomeScreen>());
    // The browser's token is not taken on its own: the user is fetched with it, and it travels as
    // the bearer token of that request.
    QCOMPARE(run.service.requestsTo("GET", "/gestion/api/me").last().bearerToken(), QStringLiteral("tok-g"));
    // With the login gone, none of its callbacks may remain, or a later answer would reach a page
    // that no longer exists.
    QTRY_VERIFY(!DeepLinkService::onGoogleToken && !DeepLinkService::onGoogleError
                && !DeepLinkService::onGoogleTenantSelection);
}

void TestLoginScreens::googleWithoutABrowserOffersTheAddress()
{
    Run run;
    // With the launcher registered, the button's request to open a browser reaches the fake
    // platform, which is told to say that it could not.
    appservices::registerUrlLauncher(PlatformChannel::instance());
    run.platform.setUrlOpenResult(false);
    auto *login = run.open(new LoginScreen);
    QTRY_VERIFY(login->googleButton()->isEnabled());
    QTest::mouseClick(login->googleButton(), Qt::LeftButton);
    QDialog *offered = nullptr;
    // The assignment inside the condition keeps the dialog found by the last try; the extra
    // parentheses mark it as intended. The click has already returned, so the dialog does not
    // block the test.
    QTRY_VERIFY((offered = run.nav.findChild<QDialog *>(QStringLiteral("direccionNoAbierta"))));
    // Only the path is compared, since the start of the address depends on where the service is.
    QVERIFY(offered->findChild<QLineEdit *>(QStringLiteral("direccionParaCopiar"))
                    ->text()
                    .contains(QStringLiteral("/auth/google/redirect")));
    QVERIFY(run.message().isEmpty());
    // The address opened by hand still signs in: the listener waits for it.
    QVERIFY(DeepLinkService::isExpectingResult());
    // Closing the dialog is followed by an explicit cancel, because the expectation is held by
    // DeepLinkService and would otherwise carry over into the next test.
    offered->reject();
    DeepLinkService::cancelExpectedResult();
}

void TestLoginScreens::forgotPassword()
{
    Run run;
    // The route is kept by reference so that its hits can be read after the screen has been used.
    auto &route = run.service.on("POST", "/gestion/api/forgot-password")
                          .respond(422, Json {{"errors", {{"email", {"No es un email."}}}}});
    auto *login = run.open(new LoginScreen);
    QTest::mouseClick(login->findChild<QPushButton *>(QStringLiteral("loginForgot")), Qt::LeftButton);
    auto *forgot = run.top<ForgotPasswordScreen>();
    QVERIFY(forgot);

    // Nothing typed: nothing happens.
    QTest::mouseClick(forgot->sendButton(), Qt::LeftButton);
    QCoreApplication::processEvents();
    // Nothing is sent and no message is shown, unlike the login, which asks for the missing
    // fields.
    QVERIFY(!forgot->isBusy());
    QCOMPARE(testkit::requestsUnderWay(*run.container.read(apiClientProvider), "POST", "/forgot-password"), 0);
    QCOMPARE(route.hits(), 0);
    QVERIFY(run.message().isEmpty());

    // A refusal keeps the form and the typed email.
    testkit::typeText(forgot->emailField()->lineEdit(), QStringLiteral(" ana@x "));
    // Return in the field sends the form, as the button does.
    QTest::keyClick(forgot->emailField()->lineEdit(), Qt::Key_Return);
    QTRY_COMPARE(run.message(), QStringLiteral("No es un email."));
    QTRY_VERIFY(!forgot->isBusy());
    QVERIFY(!forgot->isSent());
    // Only what is sent is trimmed: the field keeps its spaces, while the body holds "ana@x" and,
    // by the exact comparison, no other key.
    QCOMPARE(forgot->emailField()->text(), QStringLiteral(" ana@x "));
    QVERIFY(run.service.lastRequest().json() == (Json {{"email", "ana@x"}}));

    // Set for the same path, this answer takes over from the refusal, so the same form with the
    // same email now goes through.
    run.service.on("POST", "/gestion/api/forgot-password").respond(200, Json::object());
    QTest::mouseClick(forgot->sendButton(), Qt::LeftButton);
    QTRY_VERIFY(forgot->isSent());
    QVERIFY(!forgot->isBusy());
    QTest::mouseClick(forgot->findChild<QPushButton *>(QStringLiteral("forgotBackToLogin")), Qt::LeftButton);
    QTRY_COMPARE(run.nav.currentPage(), login);
}

// Pictures of the login for a look by eye, written only when QUELVARA_SHOTS names a folder.
void TestLoginScreens::screenshots()
{
    // Skipped rather than passed, so the report shows that no pictures were made.
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    // QVERIFY returns from the lambda only: a picture that cannot be saved marks the test as
    // failed, but the remaining ones are still taken.
    const auto save = [](QWidget *window, const QString &name) { QVERIFY(testkit::foto(window, name)); };
    // One size on each side of the 900 limit, so both arrangements are pictured. Each pass builds
    // its own Run.
    for (const QSize size : {QSize(1280, 800), QSize(800, 600)}) {
        const QString suffix = QStringLiteral("_%1x%2").arg(size.width()).arg(size.height());
        Run run(size);
        run.service.on("POST", "/gestion/api/login").respond(200, chooseBusiness());
        auto *login = run.open(new LoginScreen);
        save(&run.nav, QStringLiteral("login") + suffix);
        // Pressed with both fields empty, which brings up the message without any request.
        QTest::mouseClick(login->submitButton(), Qt::LeftButton);
        save(&run.nav, QStringLiteral("login_message") + suffix);

        signIn(login, QStringLiteral("ana@x.com"), QStringLiteral("clave"));
        QTRY_VERIFY(run.top<SelectBusinessScreen>());
        save(&run.nav, QStringLiteral("select_business") + suffix);
        // Back to the login, so that the next page opens over it as it would in use.
        run.nav.pop();

        run.service.on("POST", "/gestion/api/forgot-password").respond(200, Json::object());
        run.nav.push(new ForgotPasswordScreen);
        auto *forgot = run.top<ForgotPasswordScreen>();
        // Set by hand to picture the error without a refused request; the route above answers only
        // with success.
        forgot->emailField()->setErrorText(QStringLiteral("El email no es válido."));
        save(&run.nav, QStringLiteral("forgot") + suffix);
        forgot->emailField()->setText(QStringLiteral("ana@x.com"));
        QTest::mouseClick(forgot->sendButton(), Qt::LeftButton);
        QTRY_VERIFY(forgot->isSent());
        save(&run.nav, QStringLiteral("forgot_sent") + suffix);

        // The splash while the stored session is still being restored.
        Run restoring(size);
        restoring.platform.setKeychainValue(QStringLiteral("auth_token"), QStringLiteral("tok-1"));
        // Without an answer the splash stays in place for the picture. No fake clock is installed
        // here, so its wait passes in real time and the check below waits for the blocks.
        restoring.service.on("GET", "/gestion/api/me").hang();
        restoring.open(new SplashScreen);
        QTRY_VERIFY(restoring.top<SplashScreen>()->brand());
        save(&restoring.nav, QStringLiteral("splash") + suffix);
    }
}

// The moc file follows because the Q_OBJECT class is defined in this .cpp: its generated code
// needs the full class above it.
QUELVARA_TEST_MAIN(TestLoginScreens)
#include "tst_login_screens.moc"
