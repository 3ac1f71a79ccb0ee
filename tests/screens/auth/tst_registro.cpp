// The registration screen: its client-side checks and messages, the body it sends (14 keys in
// order), the service's field messages under their fields, and the home left alone on success.

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/platform/app_services.h"
#include "core/platform/platform_channel.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "providers/auth_providers.h"
#include "registro_pruebas.h"
#include "screens/auth/register_screen.h"
#include "screens/auth/widgets/auth_layout.h"
#include "screens/auth/widgets/condicion_iva_dropdown.h"
#include "screens/comun/contrato_checkbox.h"
#include "screens/home/home_screen.h"
#include "test_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The nine text fields by the key the screen files them under. The order matters: errores() walks
// this list, so expected lists in the tests follow it and not the order of the service's reply.
// The VAT status is a dropdown and the contract a checkbox, so neither belongs here.
const QStringList kCampos {"nombre_comercio",      "titular", "direccion", "cuit",
                           "telefono_contacto",    "name",    "email",     "password",
                           "password_confirmation"};

// Everything a registration test needs, built in member order and torn down in reverse: the window
// and its pages go first, then the container, the service and the platform, so widgets never
// outlive what they read from. Tests act through fill(), elegir(), aceptarContrato() and enviar(),
// then look at the outcome through errores(), snack() and posts().
struct FixtureRegistro
{
    testkit::FakePlatform platform;
    FakeService service;
    std::unique_ptr<state::Container> container;
    QWidget window;
    // Created without a parent; adding it to the window's layout in the constructor reparents it,
    // and from then on the window deletes it.
    AppNavigator *nav = new AppNavigator;
    RegisterScreen *screen = nullptr;

    FixtureRegistro()
    {
        const QString base = service.url(QStringLiteral("/gestion/api"));
        // The base address is captured by value because the override can run after the constructor
        // has returned. It points the client at this fixture's own service.
        container = std::make_unique<state::Container>(std::initializer_list<state::Override> {
                state::override(apiClientProvider,
                                [base](state::Ref &) { return std::make_shared<ApiClient>(base); })});
        // Reading the controller starts it, and its first load has to settle before the screen is
        // used. Otherwise a later isLoading() could mean the start-up load and not a registration,
        // which is how clientChecks() reads it.
        QVERIFY(testkit::waitUntil(
                [this]() { return !container->read(authControllerProvider).isLoading(); }));
        auto *l = new QVBoxLayout(&window);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(nav);
        // With this page below, the navigator holds two pages while registering. A depth of 1
        // afterwards therefore shows that both were replaced, not just the top one.
        nav->push(new QWidget); // the login underneath
        screen = new RegisterScreen;
        nav->push(screen);
        window.resize(1000, 900);
        window.show();
    }

    AppTextField *campo(const QString &key) const { return screen->campo(key); }
    // clear() comes first because insert() adds at the cursor, so filling a field a second time
    // replaces its text instead of extending it. insert() also runs the edit's validator, which
    // setText() does not.
    void fill(const QString &key, const QString &text)
    {
        campo(key)->lineEdit()->clear();
        campo(key)->lineEdit()->insert(text);
    }
    // Looks the entry up by its stored enum value, so the order and wording of the list don't
    // matter. QComboBox emits activated() only for a user's choice, never for setCurrentIndex(),
    // so it is emitted by hand to stand for that choice.
    void elegir(CondicionIva c)
    {
        QComboBox *combo = screen->condicionIva()->comboBox();
        const int index = combo->findData(int(c));
        combo->setCurrentIndex(index);
        Q_EMIT combo->activated(index);
    }
    // A real click, so it toggles: a second call on the same fixture would untick the box.
    void aceptarContrato() { QTest::mouseClick(screen->contrato()->checkBox(), Qt::LeftButton); }
    void enviar() { QTest::mouseClick(screen->submitButton(), Qt::LeftButton); }
    // Empty when no bar is up, so a comparison fails with a readable difference instead of
    // dereferencing null.
    QString snack() const
    {
        SnackBar *bar = SnackBar::current(&window);
        return bar ? bar->text() : QString();
    }
    int posts() const { return int(service.requestsTo("POST", "/gestion/api/register").size()); }
    // The error text under each field that shows one, "key=text".
    QStringList errores() const
    {
        QStringList out;
        for (const QString &key : kCampos) {
            if (const auto e = screen->campo(key)->errorText())
                out << key + QLatin1Char('=') + *e;
        }
        // Outside kCampos, so its entry comes last. The contract's error is not part of this list;
        // tests ask the checkbox for it directly.
        if (const auto e = screen->condicionIva()->errorText())
            out << QStringLiteral("condicion_iva=") + *e;
        return out;
    }
};

} // namespace

// Qt Test runs initTestCase() once and then the slots in declared order, serviceErrors() once for
// each row of its _data function. Each test builds its own FixtureRegistro, so no typed text,
// route or request log carries over.
class TestRegistro : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        AppTheme::light().applyToApplication();
        // Registered once for the whole run, while each fixture brings its own FakePlatform, where
        // contractSentenceTicksAndItsLinkOpens() reads the addresses opened.
        appservices::registerUrlLauncher(PlatformChannel::instance());
    }
    void clientChecks();
    void bodyCarriesTheFourteenKeys();
    void serviceErrors_data();
    void serviceErrors();
    void successLeavesTheHomeAlone();
    void contractSentenceTicksAndItsLinkOpens();
    void onTheStandIn();
};

// Walks one form through three submits: nothing chosen, status only, then status and contract. The
// first two must stop at the client and the third must reach the service with all nine text fields
// empty, since judging those is left to the service.
void TestRegistro::clientChecks()
{
    FixtureRegistro f;
    testkit::foto(&f.window, QStringLiteral("registro"));
    // Neither status nor contract: only the VAT error and "Revisá los datos ingresados.".
    f.enviar();
    QCOMPARE(f.errores(), QStringList {QStringLiteral("condicion_iva=Elegí tu condición frente al IVA.")});
    QCOMPARE(f.snack(), QStringLiteral("Revisá los datos ingresados."));
    QVERIFY(!f.screen->contrato()->errorText());

    // A status chosen: the VAT error stays until the next submit, which now asks for the contract.
    f.elegir(CondicionIva::exento);
    QCOMPARE(f.errores().size(), 1);
    f.enviar();
    // This error belongs to the checkbox and is not counted by errores(), which is why the count
    // stays at 1 with the old VAT error while a second message is on screen.
    QCOMPARE(f.screen->contrato()->errorText(),
             QStringLiteral("Tenés que aceptar el contrato para crear tu residencia."));
    QCOMPARE(f.errores().size(), 1); // the current errors stay
    f.aceptarContrato();
    QVERIFY(!f.screen->contrato()->errorText());
    // Lets anything the clicks posted run first, so the three checks that follow would see a late
    // start. They cover different stages: the controller loading, a request sent but unanswered,
    // and a request already in the service's log.
    QCoreApplication::processEvents();
    QVERIFY(!f.container->read(authControllerProvider).isLoading()); // no registration started
    QCOMPARE(testkit::requestsUnderWay(*f.container->read(apiClientProvider), "POST", "/register"), 0);
    QCOMPARE(f.posts(), 0);

    // With both, even empty fields are sent; the earlier errors go.
    f.enviar();
    QVERIFY(testkit::waitUntil([&]() { return f.posts() == 1; }));
    QVERIFY(f.errores().isEmpty());
    testkit::foto(&f.window, QStringLiteral("registro-enviado"));
}

void TestRegistro::bodyCarriesTheFourteenKeys()
{
    FixtureRegistro f;
    // A refusal ends the attempt without leaving the page; only the body that was sent matters
    // here.
    f.service.on("POST", QStringLiteral("/gestion/api/register")).respond(422, Json {{"message", "No"}});
    f.fill(QStringLiteral("nombre_comercio"), QStringLiteral("  Los Tilos "));
    f.fill(QStringLiteral("titular"), QStringLiteral(" Eva Ruiz"));
    f.fill(QStringLiteral("direccion"), QStringLiteral("Calle 1 "));
    f.fill(QStringLiteral("cuit"), QStringLiteral(" 20-12345678-9 "));
    f.fill(QStringLiteral("telefono_contacto"), QStringLiteral(" 221 555 0000"));
    f.fill(QStringLiteral("name"), QStringLiteral(" Eva "));
    f.fill(QStringLiteral("email"), QStringLiteral(" eva@tilos.com.ar "));
    // The two passwords differ by a trailing space on purpose: both must arrive exactly as typed,
    // while the other text fields lose their outer spaces. It also shows that the client sends
    // them without comparing them.
    f.fill(QStringLiteral("password"), QStringLiteral(" secreta "));
    f.fill(QStringLiteral("password_confirmation"), QStringLiteral(" secreta"));
    f.elegir(CondicionIva::responsableInscripto);
    f.aceptarContrato();
    f.enviar();
    QVERIFY(testkit::waitUntil([&]() { return f.posts() == 1; }));
    const Json sent = f.service.requestsTo("POST", "/gestion/api/register").first().json();
    // Comparing the dumped text checks the order of the keys as well as their values. The 14 are
    // the nine text fields, the VAT status and four the user never types: rubro, producto,
    // contrato_version and device_name.
    QCOMPARE(
            sent.dump(),
            std::string(
                    R"({"nombre_comercio":"Los Tilos","titular":"Eva Ruiz","rubro":"Residencia geriátrica",)"
                    R"("producto":"quelvara","contrato_version":"1.0","direccion":"Calle 1",)"
                    R"("cuit":"20-12345678-9","condicion_iva":"responsable_inscripto",)"
                    R"("telefono_contacto":"221 555 0000","name":"Eva","email":"eva@tilos.com.ar",)"
                    R"("password":" secreta ","password_confirmation":" secreta","device_name":"app-negocio"})"));
}

void TestRegistro::serviceErrors_data()
{
    QTest::addColumn<int>("status"); // 0: no reply
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QStringList>("errores");
    QTest::addColumn<QString>("message");

    // Covers three rules at once: only the first of the two email messages shows, the message for
    // rubro is dropped because no field has that key, and cuit comes before email although the
    // reply has them the other way round.
    QTest::newRow("field messages")
            << 422
            << QByteArray(
                       R"({"message":"Datos inválidos","errors":{"email":["El email ya está en uso.","Otro."],)"
                       R"("cuit":["CUIT inválido."],"rubro":["No se muestra."]}})")
            << QStringList {"cuit=CUIT inválido.", "email=El email ya está en uso."} << "Datos inválidos";
    // The service's own English message must not appear; the screen puts its own text for this
    // status.
    QTest::newRow("too many attempts")
            << 429 << QByteArray(R"({"message":"Too Many Attempts."})") << QStringList()
            << "Demasiados intentos. Esperá un minuto y probá de nuevo.";
    QTest::newRow("no reply") << 0 << QByteArray() << QStringList()
                              << "No se pudo conectar con el servidor. Revisá tu conexión.";
    // A success status whose token is a number and not a string can't be read as a session, so it
    // ends as a failure with the general message and the page stays.
    QTest::newRow("unreadable success") << 201 << QByteArray(R"({"token":5})") << QStringList()
                                        << "No pudimos crear tu residencia. Probá de nuevo.";
}

void TestRegistro::serviceErrors()
{
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QStringList, errores);
    QFETCH(QString, message);

    FixtureRegistro f;
    // A first attempt leaves field messages; the next reply replaces them.
    auto &route
            = f.service.on("POST", QStringLiteral("/gestion/api/register"))
                      .respond(422,
                               Json {{"message", "Revisá"}, {"errors", {{"name", Json::array({"Falta."})}}}});
    f.elegir(CondicionIva::monotributista);
    f.aceptarContrato();
    f.enviar();
    QVERIFY(testkit::waitUntil([&]() { return !f.errores().isEmpty(); }));
    QCOMPARE(f.errores(), QStringList {QStringLiteral("name=Falta.")});

    // Status 0 has no body to parse; the service refuses the connection instead.
    if (status)
        route.respond(status, Json::parse(reply.toStdString()));
    else
        f.service.setMode(FakeService::Mode::Refuse);
    f.enviar();
    // Waits for the exact text and not just for a bar, because the first attempt may have left one
    // showing.
    QVERIFY(testkit::waitUntil([&]() { return f.snack() == message; }));
    // In the rows that expect an empty list this proves that the first attempt's "name=Falta." was
    // removed, not merely added to.
    QCOMPARE(f.errores(), errores);
    QVERIFY(!f.screen->submitButton()->isBusy());
    QCOMPARE(f.nav->currentPage(), f.screen);
    if (QTest::currentDataTag() == QByteArray("field messages"))
        testkit::foto(&f.window, QStringLiteral("registro-errores"));
}

void TestRegistro::successLeavesTheHomeAlone()
{
    FixtureRegistro f;
    const Json user {{"id", "5"},
                     {"name", "Eva"},
                     {"email", "eva@tilos.com.ar"},
                     {"roles", Json::array({Json {{"slug", "admin_comercio"}, {"name", "Administrador"}}})}};
    f.service.on("POST", QStringLiteral("/gestion/api/register"))
            .respond(201, Json {{"token", "t-nuevo"}, {"user", user}});
    f.elegir(CondicionIva::monotributista);
    f.aceptarContrato();
    f.enviar();
    // Both conditions are needed: the home on top, and nothing of the login or the registration
    // left under it.
    QVERIFY(testkit::waitUntil(
            [&]() { return f.nav->depth() == 1 && qobject_cast<HomeScreen *>(f.nav->currentPage()); }));
    QCOMPARE(f.platform.keychainValue(QStringLiteral("auth_token")), QStringLiteral("t-nuevo"));
}

// The sentence beside the box is part of the control: a click on its words ticks (and unticks) the
// box; a click on its link opens the contract and leaves the box as it was.
void TestRegistro::contractSentenceTicksAndItsLinkOpens()
{
    FixtureRegistro f;
    // The click points below are worked out from the label's geometry, so the window has to be
    // laid out and shown first.
    QVERIFY(QTest::qWaitForWindowExposed(&f.window));
    ContratoCheckbox *contrato = f.screen->contrato();
    QLabel *frase = contrato->link();
    // Four pixels in from the left edge falls on the first word. The default click point, the
    // centre, could land on the link.
    const QPoint palabras(frase->contentsRect().left() + 4, frase->contentsRect().center().y());
    QTest::mouseClick(frase, Qt::LeftButton, {}, palabras);
    QVERIFY(contrato->value());
    QTest::mouseClick(frase, Qt::LeftButton, {}, palabras);
    QVERIFY(!contrato->value());

    // The link starts after "Leí y acepto el ".
    const int x = frase->contentsRect().left()
            + frase->fontMetrics().horizontalAdvance(QStringLiteral("Leí y acepto el "))
            + frase->fontMetrics().horizontalAdvance(QStringLiteral("con"));
    QTest::mouseClick(frase, Qt::LeftButton, {}, QPoint(x, palabras.y()));
    QVERIFY(testkit::waitUntil([&f]() { return !f.platform.openedUrls().isEmpty(); }));
    QCOMPARE(f.platform.openedUrls(), QStringList {ContratoCheckbox::direccionContrato()});
    QVERIFY(!contrato->value());
}

void TestRegistro::onTheStandIn()
{
    FixtureRegistro f;
    QString error;
    QVERIFY2(loadRouteFiles(f.service, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error),
             qPrintable(error));
    // Smaller than the fixture's window, so that the page with its messages has to scroll to reach
    // the button.
    f.window.resize(900, 600);

    // Everything left empty: a message under each field, and "Crear residencia" still reachable.
    f.elegir(CondicionIva::monotributista);
    f.aceptarContrato();
    f.enviar();
    // The status was chosen, so these are messages under text fields: eight of the nine have one.
    QVERIFY(testkit::waitUntil([&]() { return f.errores().size() == 8; }));
    QCOMPARE(f.snack(), QStringLiteral("Revisá los datos ingresados."));
    QVERIFY(f.errores().contains(QStringLiteral("cuit=Ingresá el CUIT.")));
    // Every message shows in full (the fields grew, and the page with them)...
    AppTextField *cuit = f.campo(QStringLiteral("cuit"));
    // The new heights arrive with a later layout pass, hence the wait. The next check makes sure
    // the field really grew beyond its minimum and did not just match it.
    QVERIFY(testkit::waitUntil([&]() { return cuit->height() == cuit->heightForWidth(cuit->width()); }));
    QVERIFY(cuit->height() > cuit->minimumSizeHint().height());
    // ...and the button below them can be scrolled to.
    QScrollArea *pane = f.screen->findChild<AuthLayout *>()->formPane();
    PrimaryButton *crear = f.screen->submitButton();
    pane->ensureWidgetVisible(crear);
    // Puts the button's rectangle in viewport coordinates; contains() then demands that the whole
    // button shows, not only a corner.
    const QRect shown(crear->mapTo(pane->viewport(), QPoint()), crear->size());
    QVERIFY2(pane->viewport()->rect().contains(shown), "Crear residencia quedó fuera de la página");
    testkit::foto(&f.window, QStringLiteral("registro-mensajes"));

    // An email that already has an account.
    const QList<std::pair<QString, QString>> datos {
            {"nombre_comercio", "Residencia Nueva Esperanza"}, {"titular", "Laura Gómez"},
            {"direccion", "Av. San Martín 1450, Tandil"},       {"cuit", "27-30111222-4"},
            {"telefono_contacto", "249 444 5566"},              {"name", "Laura Gómez"},
            {"email", "demo@quelvara.com.ar"},                  {"password", "esperanza2024"},
            {"password_confirmation", "esperanza2024"}};
    for (const auto &[key, text] : datos)
        f.fill(key, text);
    // Status and contract are still set from the first submit. Waiting for exactly one entry also
    // shows that the eight earlier messages went away.
    f.enviar();
    QVERIFY(testkit::waitUntil([&]() {
        return f.errores() == QStringList {QStringLiteral("email=Ya hay una cuenta con ese email.")};
    }));

    // Another email: the residence is created and its administrator signed in.
    f.fill(QStringLiteral("email"), QStringLiteral("laura@nuevaesperanza.com.ar"));
    f.enviar();
    QVERIFY(testkit::waitUntil(
            [&]() { return f.nav->depth() == 1 && qobject_cast<HomeScreen *>(f.nav->currentPage()); }));
    const AuthState s = f.container->read(authControllerProvider);
    QCOMPARE(s.value()->nombreComercio.value_or(QString()), QStringLiteral("Residencia Nueva Esperanza"));
}

QUELVARA_TEST_MAIN(TestRegistro)
#include "tst_registro.moc"
