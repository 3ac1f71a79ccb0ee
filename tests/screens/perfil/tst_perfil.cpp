// The profile against the session and the fake service: the panels by role, the saves with their
// success and failure texts, the printer save that sends the stored business name, the logo upload
// and the Mercado Pago link.

#include "core/app_lifecycle.h"
#include "core/app_sections.h"
#include "core/fiscal_printer/fiscal_printer_registry.h"
#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "core/platform/app_services.h"
#include "core/platform/platform_channel.h"
#include "core/theme/app_theme.h"
#include "core/widgets/app_text_field.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/refresco.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "providers/auth_providers.h"
#include "providers/database_providers.h"
#include "registro_pruebas.h"
#include "screens/perfil/perfil_screen.h"
#include "test_helpers.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Drives a real profile screen with clicks and typed text, then checks what reached the fake
// service, what the user was told and what the local store holds. Each test builds a
// FixturePerfil, which restores a session from a stored token and only then creates the screen, so
// routes the session needs must exist before that. Later routes are set in the test just before
// the click that uses them. Replies arrive through the event loop, so tests wait on a condition,
// and checks that nothing was sent look at both the client's pending requests and the service's
// log.
const QByteArray kApi = "/gestion/api";

// A route pattern below the REST base.
QString api(const char *path)
{
    return QString::fromLatin1(kApi + path);
}

// Builds the user body that GET /me answers. Both kinds of user have empty permissions and differ
// in their role alone, so a difference between their screens comes from the role. The default
// tenant has a name, no logo and no printer.
Json usuarioPerfil(bool admin,
             Json tenant = Json {{"nombre_comercio", "Residencia Sol"},
                                 {"logo_url", nullptr},
                                 {"impresora_fiscal_marca", nullptr},
                                 {"impresora_fiscal_puerto", nullptr},
                                 {"impresora_fiscal_baud_rate", nullptr}})
{
    Json roles = Json::array();
    roles.push_back(admin ? Json {{"slug", "admin_comercio"}, {"name", "Administrador"}}
                          : Json {{"slug", "cajero"}, {"name", "Cajero"}});
    return Json {{"id", "1"},
                 {"name", "Ana Paz"},
                 {"email", "ana@sol.com.ar"},
                 {"avatar_url", nullptr},
                 {"roles", roles},
                 {"permissions", Json::array()},
                 {"tenant", tenant},
                 {"contrato_pendiente", nullptr}};
}

// Reads the card's heading from its Qt property rather than from a label, so it does not depend on
// how the card is laid out. A card without the property gives an empty string.
QString titulo(QFrame *tarjeta)
{
    return tarjeta->property("titulo").toString();
}

// A signed-in session (restored from a stored token) and the profile shown in a navigator.
struct FixturePerfil
{
    // Members are destroyed in reverse order: the window goes first, with the navigator and screen
    // inside it, then the container, the database, its folder, the service and the platform. Keep
    // this order, so that widgets never outlive the container they read from.
    testkit::FakePlatform platform;
    FakeService service;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    std::unique_ptr<state::Container> container;
    QWidget window;
    AppNavigator *nav = new AppNavigator;
    PerfilScreen *screen = nullptr;
    // The route of the Mercado Pago status, kept so that a test can change its answer or count its
    // hits after the screen has already read it.
    FakeRoute *status = nullptr;

    explicit FixturePerfil(Json user, bool connected = false)
    {
        // The token and the /me route have to be in place before the first read of
        // authControllerProvider below, because the session is restored from them.
        platform.setKeychainValue(QStringLiteral("auth_token"), QStringLiteral("tok"));
        service.on("GET", api("/me")).respond(200, user);
        status = &service.on("GET", api("/tenant/mercadopago/status"))
                          .respond(200, Json {{"connected", connected}});
        const QString base = service.url(QString::fromLatin1(kApi));
        // The client points at the fake service, and the database is the fixture's own `db`, so a
        // test can write and read the same rows the screen's code works on.
        container = std::make_unique<state::Container>(std::initializer_list<state::Override> {
                state::override(apiClientProvider,
                                [base](state::Ref &) { return std::make_shared<ApiClient>(base); }),
                state::override(appDatabaseProvider, [this](state::Ref &) { return db; })});
        // A session can have data and still hold no user, which is the signed-out state, so both
        // conditions are needed before the screen is built.
        QVERIFY(testkit::waitUntil([this]() {
            const AuthState s = container->read(authControllerProvider);
            return s.hasData() && s.value().has_value();
        }));
        auto *l = new QVBoxLayout(&window);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(nav);
        // Created only once the user is known, since firstValues() expects the fields to be filled
        // without any further step.
        screen = new PerfilScreen;
        nav->push(screen);
        window.resize(1100, 900);
        window.show();
        // QApplication::focusWidget() answers only for the active window, and saves() checks where
        // the focus ends up.
        QApplication::setActiveWindow(&window);
    }

    // Runs `action` and returns the text of the message it brings up. Any message still on show is
    // deleted first, so an old one cannot be taken for the new one. If none appears in time it
    // returns "<sin mensaje>", which makes the caller's comparison fail with a readable value.
    QString message(const std::function<void()> &action)
    {
        if (SnackBar *old = SnackBar::current(&window))
            delete old;
        action();
        if (!testkit::waitUntil([this]() { return SnackBar::current(&window) != nullptr; }))
            return QStringLiteral("<sin mensaje>");
        return SnackBar::current(&window)->text();
    }
    void click(QWidget *w) { QTest::mouseClick(w, Qt::LeftButton); }
    // Replaces the field's content with `text` exactly as given, outer spaces included, so the
    // tests can see whether a save trims them.
    void type(AppTextField *field, const QString &text)
    {
        field->lineEdit()->clear();
        field->lineEdit()->insert(text);
    }
    // Takes the path without the REST base and returns the matching requests the service has
    // logged; tests take last() as the newest one.
    QList<FakeRequest> requests(const QByteArray &method, const QByteArray &path) const
    {
        return service.requestsTo(method, kApi + path);
    }
    UserModel user() { return *container->read(authControllerProvider).value(); }
};

} // namespace

// Every test has its own fixture, so sessions, routes and logged requests do not carry over. What
// initTestCase() sets is shared by the whole run.
class TestPerfil : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void panelsByRole();
    void firstValues();
    void saves_data();
    void saves();
    void blankNamesDoNothing();
    void printerSendsTheStoredBusinessName();
    void baudRateMustBeAWholeNumber_data();
    void baudRateMustBeAWholeNumber();
    void logoUpload();
    void mercadoPagoLink();
    void mercadoPagoOnlyOpensHttps();
};

void TestPerfil::initTestCase()
{
    AppTheme::light().applyToApplication();
    // Starts from Active so that the move to Inactive and back in mercadoPagoLink() counts as a
    // return to the application.
    AppLifecycle::instance().setState(Qt::ApplicationActive);
    // The logo's file dialog and the browser are reached through these two services; in the tests
    // the fixture's FakePlatform answers them and records what was asked.
    appservices::registerFileSelector(PlatformChannel::instance());
    appservices::registerUrlLauncher(PlatformChannel::instance());
}

void TestPerfil::panelsByRole()
{
    {
        // The inner block ends the cashier's fixture before the administrator's is built.
        FixturePerfil f(usuarioPerfil(false));
        QCOMPARE(f.screen->tarjetas().size(), 1);
        QCOMPARE(titulo(f.screen->tarjetas().first()), QStringLiteral("Mi perfil"));
        // Gives a request that was put off to the next turn of the event loop the chance to start
        // before its absence is checked.
        QCoreApplication::processEvents();
        // This catches a request that has left the client but is not in the service's log yet; the
        // next check catches one already logged.
        QCOMPARE(testkit::requestsUnderWay(*f.container->read(apiClientProvider), "GET", "/tenant/mercadopago/status"), 0);
        QVERIFY(f.requests("GET", "/tenant/mercadopago/status").isEmpty());
    }
    FixturePerfil f(usuarioPerfil(true));
    // The state is `desconocido` until the status read is answered, so the panel has its final
    // look only after this.
    QVERIFY(testkit::waitUntil(
            [&]() { return f.screen->estadoMercadoPago() != PerfilScreen::EstadoMercadoPago::desconocido; }));
    f.window.resize(1100, 1900); // every panel at once
    testkit::foto(&f.window, QStringLiteral("perfil-administrador"));
    QStringList titulos;
    for (QFrame *t : f.screen->tarjetas())
        titulos << titulo(t);
    // Compares the whole list, so the order of the panels is fixed as well as their number.
    QCOMPARE(titulos,
             (QStringList {"Mi perfil", "Mi comercio", "Cobros con tarjeta (Mercado Pago)",
                           "Factura electrónica (ARCA)", "Impresora fiscal"}));
    QCOMPARE(f.screen->titulo(), QStringLiteral("Perfil"));
    QCOMPARE(f.screen->seccion(), AppSection::perfil);

    // The device list is the registry's, after "Sin configurar".
    QComboBox *combo = f.screen->marcaCombo();
    // "Sin configurar" plus 16 devices. Adding a device to the registry means changing this
    // number.
    QCOMPARE(combo->count(), 17);
    QCOMPARE(combo->itemText(0), QStringLiteral("Sin configurar"));
    const auto &marcas = marcasImpresoraFiscal();
    for (int i = 0; i < marcas.size(); ++i) {
        // Row 0 is "Sin configurar", so registry entry 0 sits at row 1, entry 1 at row 2 and so
        // on. The row's data is the key that gets stored; its text is the label.
        QCOMPARE(combo->itemData(i + 1).toString(), marcas.at(i).key);
        QCOMPARE(combo->itemText(i + 1), marcas.at(i).label);
    }

    // "Configurar factura electrónica" opens the set-up page.
    f.click(f.screen->findChild<QPushButton *>(QStringLiteral("configurarArca")));
    // The profile is page one and the set-up page opens on top of it as page two.
    QCOMPARE(f.nav->depth(), 2);
    auto *arca = qobject_cast<AppScaffold *>(f.nav->currentPage());
    QVERIFY(arca);
    QCOMPARE(arca->titulo(), QStringLiteral("Factura electrónica (ARCA)"));
}

void TestPerfil::firstValues()
{
    FixturePerfil stored(usuarioPerfil(true,
                           Json {{"nombre_comercio", "Residencia Sol"},
                                 {"logo_url", nullptr},
                                 {"impresora_fiscal_marca", "hasar_smh_pt_250f"},
                                 {"impresora_fiscal_puerto", "COM3"},
                                 {"impresora_fiscal_baud_rate", 19200}}));
    QCOMPARE(stored.screen->nombreUsuarioField()->text(), QStringLiteral("Ana Paz"));
    QCOMPARE(stored.screen->nombreComercioField()->text(), QStringLiteral("Residencia Sol"));
    // The stored key "hasar_smh_pt_250f" is shown by its registry label, not as the key.
    QCOMPARE(stored.screen->marcaCombo()->currentText(), QStringLiteral("Hasar SMH/PT-250F (impresora)"));
    QCOMPARE(stored.screen->puertoField()->text(), QStringLiteral("COM3"));
    QCOMPARE(stored.screen->baudRateField()->text(), QStringLiteral("19200"));

    // No stored baud rate: 9600. A device key the list does not know shows as itself and is kept.
    FixturePerfil other(usuarioPerfil(true,
                          Json {{"nombre_comercio", "Residencia Sol"},
                                {"impresora_fiscal_marca", "zebra_x1"},
                                {"impresora_fiscal_baud_rate", nullptr}}));
    // This tenant leaves out logo_url and the port entirely, so the session also has to load with
    // those keys absent, not just null.
    QCOMPARE(other.screen->baudRateField()->text(), QStringLiteral("9600"));
    QCOMPARE(other.screen->marcaCombo()->currentText(), QStringLiteral("zebra_x1"));
    QCOMPARE(other.screen->marcaImpresora(), QStringLiteral("zebra_x1"));
}

// Each row is one press of a save button: the request it should cause, the service's answer, and
// the message the user then sees.
void TestPerfil::saves_data()
{
    QTest::addColumn<QString>("boton");
    QTest::addColumn<QByteArray>("method");
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<int>("status"); // 0: no reply
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("rereads"); // the user is read again afterwards

    const QByteArray user = QByteArray::fromStdString(usuarioPerfil(true).dump());
    // PUT /me answers with the updated user, so no second read is expected. The successful saves
    // to /tenant below answer an empty object and do expect GET /me again.
    QTest::newRow("user name") << "guardarNombreUsuario" << QByteArray("PUT") << QByteArray("/me") << 200
                               << user << "Perfil actualizado" << false;
    // When the reply has both a general message and an error for a field, the field's text is the
    // one told: "El nombre es muy largo." and not "Datos inválidos".
    QTest::newRow("user name refused")
            << "guardarNombreUsuario" << QByteArray("PUT") << QByteArray("/me") << 422
            << QByteArray(R"({"message":"Datos inválidos","errors":{"name":["El nombre es muy largo."]}})")
            << "No se pudo actualizar: El nombre es muy largo." << false;
    QTest::newRow("business name") << "guardarNombreComercio" << QByteArray("PUT") << QByteArray("/tenant")
                                   << 200 << QByteArray("{}") << "Comercio actualizado" << true;
    // Without field errors, the general message of the reply follows the prefix.
    QTest::newRow("business name refused")
            << "guardarNombreComercio" << QByteArray("PUT") << QByteArray("/tenant") << 422
            << QByteArray(R"({"message":"Ese nombre ya existe"})")
            << "No se pudo actualizar: Ese nombre ya existe" << false;
    QTest::newRow("printer") << "guardarImpresora" << QByteArray("PUT") << QByteArray("/tenant") << 200
                             << QByteArray("{}") << "Configuración guardada" << true;
    QTest::newRow("printer refused")
            << "guardarImpresora" << QByteArray("PUT") << QByteArray("/tenant") << 422
            << QByteArray(R"({"message":"No","errors":{"impresora_fiscal_marca":["Equipo no válido."]}})")
            << "No se pudo guardar: Equipo no válido." << false;
    // With no reply there is no text from the service to show, so a general one follows the
    // prefix.
    QTest::newRow("printer, no reply")
            << "guardarImpresora" << QByteArray("PUT") << QByteArray("/tenant") << 0 << QByteArray()
            << "No se pudo guardar: Ocurrió un error. Intentá de nuevo." << false;
}

void TestPerfil::saves()
{
    QFETCH(QString, boton);
    QFETCH(QByteArray, method);
    QFETCH(QByteArray, path);
    QFETCH(int, status);
    QFETCH(QByteArray, reply);
    QFETCH(QString, message);
    QFETCH(bool, rereads);

    FixturePerfil f(usuarioPerfil(true));
    // The row with status 0 gets no route: its reply is empty, so there is nothing to parse, and
    // the service is made to refuse it instead.
    if (status)
        f.service.on(method, QString::fromLatin1(kApi + path))
                .respond(status, Json::parse(reply.toStdString()));
    // The local store holds work of the business under its old name.
    testkit::run(f.db->syncMeta().insert(
            SyncMetaCompanion::insert(QStringLiteral("negocio"), QStringLiteral("Residencia Sol"))));
    // Both names are edited whichever button is pressed, with outer spaces, so the body checks
    // below show that a save trims its own field and leaves the other field's edit out.
    f.type(f.screen->nombreUsuarioField(), QStringLiteral("  Ana María  "));
    f.type(f.screen->nombreComercioField(), QStringLiteral(" Residencia Sol II "));
    // Restoring the session has already read /me, so only an increase over this count belongs to
    // the save.
    const int reads = f.requests("GET", "/me").size();
    auto *button = f.screen->findChild<PrimaryButton *>(boton);
    QCOMPARE(f.message([&]() {
        if (!status)
            f.service.setMode(FakeService::Mode::Refuse);
        f.click(button);
        // The click is delivered synchronously, so the button must be busy before the event loop
        // runs again; this is what keeps a second press from sending twice.
        QVERIFY(button->isBusy());
    }),
             message);
    // The message may appear while the button is still busy. The checks below do not wait, so the
    // save has to be over by here, including the new read of the user.
    QVERIFY(testkit::waitUntil([&]() { return !button->isBusy(); }));
    QCOMPARE(f.requests("GET", "/me").size() > reads, rereads);
    // The clicked button keeps the focus, unless the service refused a shown field: that field takes
    // it. No field has its text selected.
    if (status >= 400 && reply.contains(R"("name")"))
        QCOMPARE(QApplication::focusWidget(), f.screen->nombreUsuarioField()->lineEdit());
    else
        QCOMPARE(QApplication::focusWidget(), button);
    QVERIFY(!f.screen->nombreComercioField()->lineEdit()->hasSelectedText());

    if (status) {
        // The bodies are compared as text, so an extra key would fail the test just as a wrong
        // value would.
        const Json sent = f.requests(method, path).last().json();
        if (boton == QLatin1String("guardarNombreUsuario"))
            QCOMPARE(sent.dump(), std::string(R"({"name":"Ana María"})"));
        if (boton == QLatin1String("guardarNombreComercio"))
            QCOMPARE(sent.dump(), std::string(R"({"nombre_comercio":"Residencia Sol II"})"));
    }
    // The fields keep what was typed.
    QCOMPARE(f.screen->nombreComercioField()->text(), QStringLiteral(" Residencia Sol II "));
    // A renamed business keeps its local store; nothing else moves it.
    const bool renombrado = status == 200 && boton == QLatin1String("guardarNombreComercio");
    // The store's "negocio" row follows a successful rename only. A printer save also gets 200
    // from PUT /tenant, but it sends the stored name, so the row stays "Residencia Sol".
    QCOMPARE(testkit::run(f.db->syncMeta().singleOrNone(SyncMeta::clave.eq(QStringLiteral("negocio"))))->valor,
             renombrado ? QStringLiteral("Residencia Sol II") : QStringLiteral("Residencia Sol"));
}

// A name of only spaces counts as empty. Pressing save then does nothing at all: no request and no
// message.
void TestPerfil::blankNamesDoNothing()
{
    FixturePerfil f(usuarioPerfil(true));
    f.type(f.screen->nombreUsuarioField(), QStringLiteral("   "));
    f.type(f.screen->nombreComercioField(), QString());
    f.click(f.screen->findChild<PrimaryButton *>(QStringLiteral("guardarNombreUsuario")));
    f.click(f.screen->findChild<PrimaryButton *>(QStringLiteral("guardarNombreComercio")));
    // One turn of the event loop, so that a request or a message put off until then would be seen
    // by the checks below.
    QCoreApplication::processEvents();
    QCOMPARE(testkit::requestsUnderWay(*f.container->read(apiClientProvider), "PUT", "/me"), 0);
    QCOMPARE(testkit::requestsUnderWay(*f.container->read(apiClientProvider), "PUT", "/tenant"), 0);
    QVERIFY(f.requests("PUT", "/me").isEmpty());
    QVERIFY(f.requests("PUT", "/tenant").isEmpty());
    QVERIFY(!SnackBar::current(&f.window));
}

void TestPerfil::printerSendsTheStoredBusinessName()
{
    FixturePerfil f(usuarioPerfil(true));
    f.service.on("PUT", api("/tenant")).respond(200, Json::object());
    auto *guardar = f.screen->findChild<PrimaryButton *>(QStringLiteral("guardarImpresora"));
    // Saves and returns the newest body as text. Waiting for the button to be free first makes
    // last() this save's request and not the one before.
    const auto save = [&]() {
        f.click(guardar);
        testkit::waitUntil([&]() { return !guardar->isBusy(); });
        return f.requests("PUT", "/tenant").last().json().dump();
    };

    // An unsaved edit of the business name, and an empty one, leave the name as stored.
    f.type(f.screen->nombreComercioField(), QStringLiteral("Otro nombre"));
    // Chosen by its key, which is what the request carries, so the test does not depend on the
    // device's row or label.
    f.screen->marcaCombo()->setCurrentIndex(f.screen->marcaCombo()->findData(QStringLiteral("epson")));
    f.type(f.screen->puertoField(), QStringLiteral("  /dev/ttyUSB0 "));
    f.type(f.screen->baudRateField(), QStringLiteral(" 19200 "));
    // The port loses its outer spaces, and " 19200 " goes as the number 19200, without quotes. The
    // text comparison also fixes the order of the keys.
    QCOMPARE(save(),
             std::string(R"({"nombre_comercio":"Residencia Sol","impresora_fiscal_marca":"epson",)"
                         R"("impresora_fiscal_puerto":"/dev/ttyUSB0","impresora_fiscal_baud_rate":19200})"));

    // "Sin configurar", an empty port and an empty baud rate go as null.
    f.type(f.screen->nombreComercioField(), QString());
    f.screen->marcaCombo()->setCurrentIndex(0);
    f.type(f.screen->puertoField(), QStringLiteral("   "));
    f.type(f.screen->baudRateField(), QStringLiteral("  "));
    QCOMPARE(save(),
             std::string(R"({"nombre_comercio":"Residencia Sol","impresora_fiscal_marca":null,)"
                         R"("impresora_fiscal_puerto":null,"impresora_fiscal_baud_rate":null})"));
}

// The rule is stricter than a whole number: "0" and "-9600" are whole too but must be refused, so
// only positive values pass.
void TestPerfil::baudRateMustBeAWholeNumber_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("decimal") << "96.5";
    QTest::newRow("letters") << "rápido";
    QTest::newRow("zero") << "0";
    QTest::newRow("negative") << "-9600";
}

void TestPerfil::baudRateMustBeAWholeNumber()
{
    QFETCH(QString, text);
    FixturePerfil f(usuarioPerfil(true));
    // The service would accept the save, so the refusal below can come only from the screen's own
    // check; the mended save at the end uses this same route.
    f.service.on("PUT", api("/tenant")).respond(200, Json::object());
    auto *guardar = f.screen->findChild<PrimaryButton *>(QStringLiteral("guardarImpresora"));
    f.type(f.screen->baudRateField(), text);
    f.click(guardar);
    // The text is checked within the click itself, before anything is sent, so the button never
    // turns busy.
    QVERIFY(!guardar->isBusy());
    AppTextField *baud = f.screen->baudRateField();
    QVERIFY(baud->errorText().has_value());
    // Shown in full: the field and the page grew for it.
    QVERIFY(testkit::waitUntil([&]() {
        // The first half says the field has the height its content needs at its present width; the
        // second, that this is more than its minimum, so the error text really took up room. The
        // layout settles in later events, hence the wait.
        return baud->height() == baud->heightForWidth(baud->width())
                && baud->height() > baud->minimumSizeHint().height();
    }));
    QVERIFY(f.requests("PUT", "/tenant").isEmpty());
    QVERIFY(!SnackBar::current(&f.window));

    // Mended, it goes, and the message under the field with it.
    f.type(f.screen->baudRateField(), QStringLiteral("19200"));
    QCOMPARE(f.message([&]() { f.click(guardar); }), QStringLiteral("Configuración guardada"));
    // Exactly one request in all, so the refused press did not send anything later either.
    QCOMPARE(f.requests("PUT", "/tenant").size(), 1);
    QVERIFY(!f.screen->baudRateField()->errorText());
}

void TestPerfil::logoUpload()
{
    FakeClock clock; // the upload's late answer waits for it
    FakeClock::Installed installed(clock);
    FixturePerfil f(usuarioPerfil(true));
    // Keeps the route, because its delay and its answer change as the test goes on.
    auto &upload = f.service.on("POST", api("/tenant/logo"))
                           .respond(200, Json {{"logo_url", "https://cdn.sol.com.ar/logo.png"}});
    QWidget *logo = f.screen->logoButton();

    // A cancelled dialog, or a file without bytes, changes nothing.
    f.click(logo);
    // No answer was queued, so this dialog counts as cancelled. The number of open requests tells
    // how many times a file has been asked for.
    QVERIFY(testkit::waitUntil([&]() { return f.platform.openRequests().size() == 1; }));
    f.platform.queueOpenAnswer(
            {testkit::FakeFile {QStringLiteral("vacio.png"), QStringLiteral("/tmp/vacio.png"), {}}});
    f.click(logo);
    QVERIFY(testkit::waitUntil([&]() { return f.platform.openRequests().size() == 2; }));
    QCoreApplication::processEvents();
    QCOMPARE(testkit::requestsUnderWay(*f.container->read(apiClientProvider), "POST", "/tenant/logo"), 0);
    QCOMPARE(upload.hits(), 0);
    QVERIFY(!SnackBar::current(&f.window));

    // An upload: the badge turns to a spinner and taps are ignored meanwhile.
    upload.delay(std::chrono::milliseconds(300));
    // The hex escape ends at "P", which is not a hex digit, and the text has no zero byte, so the
    // whole literal reaches the array. The first byte is not valid UTF-8 on its own, so a body
    // handled as text would not match below.
    const QByteArray png("\x89PNG\r\n-logo");
    f.platform.queueOpenAnswer(
            {testkit::FakeFile {QStringLiteral("logo.png"), QStringLiteral("/tmp/logo.png"), png}});
    const int reads = f.requests("GET", "/me").size();
    QCOMPARE(f.message([&]() {
        f.click(logo);
        // Once the service has the request, its answer is held by the fake clock, so the upload
        // stays under way for as long as the checks below take.
        QVERIFY(testkit::waitUntil([&]() { return upload.hits() == 1; }));
        QVERIFY(logo->findChild<QWidget *>(QStringLiteral("insigniaLogo"))
                        ->findChild<Spinner *>()
                        ->isVisible());
        f.click(logo);
        QCoreApplication::processEvents();
        QCOMPARE(f.platform.openRequests().size(), 3); // the tap while it uploads asks for no file
        // Passes the 300 ms delay and lets the answer out; without it no message would ever come.
        clock.advance(std::chrono::milliseconds(300));
    }),
             QStringLiteral("Logo actualizado"));
    // Still three after the upload ended: two dialogs before it and its own. The tap made
    // meanwhile was dropped, not kept for later.
    QCOMPARE(f.platform.openRequests().size(), 3);
    const auto parts = f.requests("POST", "/tenant/logo").last().multipart();
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.first().name, QByteArray("logo"));
    QCOMPARE(parts.first().fileName, QByteArray("logo.png"));
    // The test file carries no type of its own, only the name "logo.png", its path and its bytes.
    QCOMPARE(parts.first().contentType, QByteArray("image/png"));
    QCOMPARE(parts.first().body, png);
    QVERIFY(f.requests("GET", "/me").size() > reads);

    // A reply without the new address is a failure, told after the prefix.
    upload.delay(std::chrono::milliseconds(0)).respond(200, Json {{"ok", true}});
    f.platform.queueOpenAnswer(
            {testkit::FakeFile {QStringLiteral("logo.png"), QStringLiteral("/tmp/logo.png"), png}});
    // The delay is now zero, so the clock need not move. Only the prefix is compared, as the rest
    // is the wording of the failure itself.
    QVERIFY(f.message([&]() {
                 f.click(logo);
             }).startsWith(QStringLiteral("No se pudo actualizar el logo: ")));
}

void TestPerfil::mercadoPagoLink()
{
    FixturePerfil f(usuarioPerfil(true), true);
    QVERIFY(testkit::waitUntil(
            [&]() { return f.screen->estadoMercadoPago() == PerfilScreen::EstadoMercadoPago::conectado; }));

    // Disconnecting turns the block at once, without asking again.
    f.service.on("POST", api("/tenant/mercadopago/disconnect")).respond(200, Json::object());
    const int statusReads = f.status->hits();
    f.click(f.screen->findChild<QPushButton *>(QStringLiteral("desconectarMercadoPago")));
    QVERIFY(testkit::waitUntil([&]() {
        return f.screen->estadoMercadoPago() == PerfilScreen::EstadoMercadoPago::desconectado;
    }));
    // The hit count has not moved, so the new state came from the disconnect reply and not from
    // another status read.
    QCOMPARE(f.status->hits(), statusReads);

    // Connecting opens the authorisation page; the link made there shows on return.
    f.service.on("POST", api("/tenant/mercadopago/connect"))
            .respond(200, Json {{"authorization_url", "https://auth.mercadopago.com.ar/authorization?id=7"}});
    QCOMPARE(f.message([&]() {
        f.click(f.screen->findChild<PrimaryButton *>(QStringLiteral("conectarMercadoPago")));
    }),
             QStringLiteral("Conectá tu cuenta en el navegador y volvé acá."));
    // The address is opened exactly as the service sent it, and only once.
    QCOMPARE(f.platform.openedUrls(),
             QStringList {QStringLiteral("https://auth.mercadopago.com.ar/authorization?id=7")});
    // Plays the part of the user approving in the browser: from now on the service reports the
    // account as linked, but the screen learns it only when it reads again.
    f.status->respond(200, Json {{"connected", true}});
    // The application is already Active, so it has to leave that state first for the next line to
    // be a return.
    AppLifecycle::instance().setState(Qt::ApplicationInactive);
    AppLifecycle::instance().setState(Qt::ApplicationActive);
    QVERIFY(testkit::waitUntil(
            [&]() { return f.screen->estadoMercadoPago() == PerfilScreen::EstadoMercadoPago::conectado; }));

    // No browser could be opened: the address is offered to copy, and no "volvé acá".
    f.status->respond(200, Json {{"connected", false}});
    // The block with the connect button is needed again, so the screen is made to read the status
    // that now says not connected.
    f.screen->botonRefrescar()->refrescar();
    QVERIFY(testkit::waitUntil([&]() {
        return f.screen->estadoMercadoPago() == PerfilScreen::EstadoMercadoPago::desconectado;
    }));
    f.platform.setUrlOpenResult(false);
    // The earlier "Conectá tu cuenta" message may still be on show and would spoil the check for
    // no message. The message() helper is not used here because none is expected.
    if (SnackBar *old = SnackBar::current(&f.window))
        delete old;
    auto *conectar = f.screen->findChild<PrimaryButton *>(QStringLiteral("conectarMercadoPago"));
    f.click(conectar);
    QDialog *offered = nullptr;
    QVERIFY(testkit::waitUntil([&]() {
        offered = f.window.findChild<QDialog *>(QStringLiteral("direccionNoAbierta"));
        // Waiting for the button as well as the dialog puts the check for no message after the
        // attempt has ended.
        return offered && !conectar->isBusy();
    }));
    QCOMPARE(offered->findChild<QLineEdit *>(QStringLiteral("direccionParaCopiar"))->text(),
             QStringLiteral("https://auth.mercadopago.com.ar/authorization?id=7"));
    QVERIFY(!SnackBar::current(&f.window));
    offered->reject();
    f.platform.setUrlOpenResult(true);

    // A failed status read shows the not-connected block.
    f.status->respond(500, Json {{"message", "caído"}});
    f.screen->botonRefrescar()->refrescar();
    QVERIFY(testkit::waitUntil([&]() {
        return f.screen->estadoMercadoPago() == PerfilScreen::EstadoMercadoPago::desconectado;
    }));
}

void TestPerfil::mercadoPagoOnlyOpensHttps()
{
    FixturePerfil f(usuarioPerfil(true));
    // Waits for the first status answer, so the panel is settled before its connect button is
    // pressed.
    QVERIFY(testkit::waitUntil([&]() {
        return f.screen->estadoMercadoPago() == PerfilScreen::EstadoMercadoPago::desconectado;
    }));
    // The same kind of address as in mercadoPagoLink(), but with http: the scheme alone makes the
    // screen refuse it.
    f.service.on("POST", api("/tenant/mercadopago/connect"))
            .respond(200, Json {{"authorization_url", "http://auth.mercadopago.com.ar/authorization?id=7"}});
    auto *conectar = f.screen->findChild<PrimaryButton *>(QStringLiteral("conectarMercadoPago"));
    QVERIFY(f.message([&]() {
                 f.click(conectar);
             }).startsWith(QStringLiteral("No pudimos iniciar la conexión: ")));
    QVERIFY(f.platform.openedUrls().isEmpty());
    // The button has to be free again, or the second attempt below would be ignored.
    QVERIFY(!conectar->isBusy());

    // Setting the same route again replaces its answer, so the next press gets the 503, whose own
    // message is then told after the same prefix.
    f.service.on("POST", api("/tenant/mercadopago/connect"))
            .respond(503, Json {{"message", "Mercado Pago no responde"}});
    QCOMPARE(f.message([&]() { f.click(conectar); }),
             QStringLiteral("No pudimos iniciar la conexión: Mercado Pago no responde"));
}

QUELVARA_TEST_MAIN(TestPerfil)
#include "tst_perfil.moc"
