// The data side of the gates and the business settings: the update answer's readings and states,
// the fiscal-printer registry, the Mercado Pago link calls and the business repository's requests.

#include "core/fiscal_printer/fiscal_printer_registry.h"
#include "core/network/api_client.h"
#include "fake_service.h"
#include "metatipos_prueba.h"
#include "models/info_version.h"
#include "registro_pruebas.h"
#include "services/actualizacion_service.h"
#include "services/mercado_pago_repository.h"
#include "services/tenant_repository.h"
#include "test_helpers.h"

#include <QTest>

namespace {

// Marks a key to leave out.
const Json kAusente = "<ausente>";

// Starts from an answer that is accepted as it stands, so a test row only names what it changes. A
// key set to kAusente is erased, while a null stays in the body as null; that lets rows tell an
// absent field from an empty one. The loop walks overrides and not body, so erasing does not
// disturb the iterator.
Json version(Json overrides)
{
    Json body = {{"version", "1.2.0"},
                 {"ultima_build", 4},
                 {"minima_build", nullptr},
                 {"url_descarga", "https://app.quelvara.com.ar/descargas/quelvara.dmg"},
                 {"notas", "Mejoras."}};
    for (auto it = overrides.begin(); it != overrides.end(); ++it) {
        if (it.value() == kAusente)
            body.erase(it.key());
        else
            body[it.key()] = it.value();
    }
    return body;
}

} // namespace

// Apart from the registry, the drivers and the pure readings, each test points a real service or
// repository at a local FakeService, runs the call with testkit::run and then checks the result,
// the request that arrived or the exception. Every test makes its own fake, so routes and hit
// counts do not carry over.
class TestNegocioDatos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void infoVersionReadings_data();
    void infoVersionReadings();
    void estadoActualizacion_data();
    void estadoActualizacion();
    void consultarAsksWithoutTokenAndSwallowsFailures();
    void abrirDescargaOnlyHttps();

    void registryMatchesTheDeviceList();
    void driverFailsNamingTheDevice_data();
    void driverFailsNamingTheDevice();

    void mercadoPagoLinkCalls();
    void mercadoPagoShapeErrors_data();
    void mercadoPagoShapeErrors();
    void cuentaVinculada_data();
    void cuentaVinculada();

    void tenantRequests();
    void tenantLogoNeedsItsAddress();
};

// The overrides travel as dumped text and are parsed again in the test. On rows marked invalid,
// minima and notas are only fillers, because the test returns before comparing them.
void TestNegocioDatos::infoVersionReadings_data()
{
    QTest::addColumn<QByteArray>("body"); // overrides of a valid answer
    QTest::addColumn<bool>("valid");
    QTest::addColumn<std::optional<qint64>>("minima");
    QTest::addColumn<QString>("notas"); // "-" for none

    const auto row = [](const char *name, Json overrides, bool valid, std::optional<qint64> minima,
                        const char *notas) {
        QTest::newRow(name) << QByteArray::fromStdString(overrides.dump()) << valid << minima
                            << QString::fromUtf8(notas);
    };
    row("valid", Json::object(), true, std::nullopt, "Mejoras.");
    // Absent and null mean the same for the minimum: none is set. The first row covers null,
    // through the default body.
    row("minimum absent", {{"minima_build", kAusente}}, true, std::nullopt, "Mejoras.");
    row("minimum integer", {{"minima_build", 3}}, true, 3, "Mejoras.");
    row("notes trimmed", {{"notas", "  Arreglos  \n"}}, true, std::nullopt, "Arreglos");
    // Notes are optional and forgiving: blank, of the wrong type or missing, they read as none and
    // the answer stays valid. The rows below show that the builds, the version and the address are
    // not treated so.
    row("notes blank", {{"notas", "   "}}, true, std::nullopt, "-");
    row("notes not text", {{"notas", 5}}, true, std::nullopt, "-");
    row("notes absent", {{"notas", kAusente}}, true, std::nullopt, "-");
    row("ultima as text", {{"ultima_build", "4"}}, false, std::nullopt, "");
    // The dump keeps the decimal, so this reaches the reader as 4.0, a floating-point number, and
    // is refused even though its value is whole.
    row("ultima decimal", {{"ultima_build", 4.0}}, false, std::nullopt, "");
    row("ultima absent", {{"ultima_build", kAusente}}, false, std::nullopt, "");
    row("minima as text", {{"minima_build", "3"}}, false, std::nullopt, "");
    // This fits only an unsigned 64-bit integer. Converted to qint64 without a check it would turn
    // into -1 and pass for a very old build.
    row("ultima 2^64 - 1", {{"ultima_build", 18446744073709551615ULL}}, false, std::nullopt, "");
    // 2^63 is the first value above the qint64 maximum, 9223372036854775807, so it marks the exact
    // edge of the range check. The minimum gets the same limit in the next row.
    row("ultima 2^63", {{"ultima_build", 9223372036854775808ULL}}, false, std::nullopt, "");
    row("minima 2^63", {{"minima_build", 9223372036854775808ULL}}, false, std::nullopt, "");
    row("version not text", {{"version", 12}}, false, std::nullopt, "");
    row("url plain http", {{"url_descarga", "http://app.quelvara.com.ar/x.dmg"}}, false, std::nullopt, "");
    // The scheme is right here but the host is empty, so a check of the "https" prefix alone would
    // let it through.
    row("url without host", {{"url_descarga", "https:///x.dmg"}}, false, std::nullopt, "");
    row("url file", {{"url_descarga", "file:///tmp/x.dmg"}}, false, std::nullopt, "");
    row("url absent", {{"url_descarga", kAusente}}, false, std::nullopt, "");
}

void TestNegocioDatos::infoVersionReadings()
{
    QFETCH(QByteArray, body);
    QFETCH(bool, valid);
    QFETCH(std::optional<qint64>, minima);
    QFETCH(QString, notas);

    const auto info = InfoVersion::desdeJson(version(Json::parse(body.toStdString())));
    QCOMPARE(info.has_value(), valid);
    if (!valid)
        return;
    QCOMPARE(info->version, QStringLiteral("1.2.0"));
    // No valid row overrides ultima_build, so the default 4 holds for all of them.
    QCOMPARE(info->ultimaBuild, 4);
    QCOMPARE(info->minimaBuild, minima);
    QCOMPARE(info->notas.value_or(QStringLiteral("-")), notas);

    // The answer must be an object itself: a valid one wrapped in an array reads as none, and so
    // does null.
    QVERIFY(!InfoVersion::desdeJson(Json::array({version(Json::object())})));
    QVERIFY(!InfoVersion::desdeJson(Json()));
}

// The running build is 3 in every row. The update is mandatory when the minimum is above 3,
// available when only the latest is above 3, and otherwise the app is up to date; a minimum equal
// to the running build is already met.
void TestNegocioDatos::estadoActualizacion_data()
{
    QTest::addColumn<qint64>("ultima");
    QTest::addColumn<std::optional<qint64>>("minima");
    QTest::addColumn<int>("estado");
    const auto al = int(EstadoActualizacion::alDia), disp = int(EstadoActualizacion::disponible),
               obl = int(EstadoActualizacion::obligatoria);
    QTest::newRow("min 4, last 5") << qint64(5) << std::optional<qint64>(4) << obl;
    QTest::newRow("min 3, last 4") << qint64(4) << std::optional<qint64>(3) << disp;
    QTest::newRow("no min, last 3") << qint64(3) << std::optional<qint64>() << al;
    // A latest build of 2 would say up to date by itself, but the minimum of 4 is above 3 and
    // wins, so it has to be looked at before the latest.
    QTest::newRow("min 4, last 2: minimum first") << qint64(2) << std::optional<qint64>(4) << obl;
    QTest::newRow("min 3, last 3") << qint64(3) << std::optional<qint64>(3) << al;
}

void TestNegocioDatos::estadoActualizacion()
{
    QFETCH(qint64, ultima);
    QFETCH(std::optional<qint64>, minima);
    QFETCH(int, estado);
    InfoVersion info;
    info.ultimaBuild = ultima;
    info.minimaBuild = minima;
    // The leading :: is needed because the slot has the same name and would hide the free function
    // inside the class.
    QCOMPARE(int(::estadoActualizacion(info, 3)), estado);
    // With no answer to go by, the app counts as up to date, so a failed query blocks nobody.
    QCOMPARE(::estadoActualizacion(std::nullopt, 3), EstadoActualizacion::alDia);
}

void TestNegocioDatos::consultarAsksWithoutTokenAndSwallowsFailures()
{
    FakeService fake;
    // The reference to the route is kept so that its reply can be changed further down, with the
    // service and address left as they are.
    auto &route = fake.on("GET", QStringLiteral("/gestion/api/app-version"))
                          .respond(200, version(Json::object()));
    ActualizacionService service(fake.url(QStringLiteral("/gestion/api")));

    const auto info = testkit::run(service.consultar());
    QVERIFY(info);
    QCOMPARE(info->version, QStringLiteral("1.2.0"));
    const FakeRequest request = fake.lastRequest();
    QCOMPARE(request.queryValue(QStringLiteral("producto")), QStringLiteral("quelvara"));
    QCOMPARE(request.queryValue(QStringLiteral("plataforma")), QStringLiteral("mac"));
    // The query must work before anyone has logged in, so it carries no token.
    QVERIFY(!request.hasHeader("Authorization"));
    QCOMPARE(request.header("Accept"), QByteArray("application/json"));

    // An error status, an invalid answer and no reply all give none.
    route.respond(500, Json {{"message", "caído"}});
    QVERIFY(!testkit::run(service.consultar()));
    // The status is 200 this time; it is the plain http address that makes InfoVersion refuse the
    // body.
    route.respond(200, version({{"url_descarga", "http://x.com/a"}}));
    QVERIFY(!testkit::run(service.consultar()));
    // From here on the fake gives no reply at all, so this covers a network failure and not a bad
    // answer.
    fake.setMode(FakeService::Mode::Refuse);
    QVERIFY(!testkit::run(service.consultar()));
}

void TestNegocioDatos::abrirDescargaOnlyHttps()
{
    // Without a URL handler the opening fails: false, not an exception.
    ActualizacionService service(QStringLiteral("http://127.0.0.1:9/gestion/api"));
    QVERIFY(!testkit::run(service.abrirDescarga(QStringLiteral("https://app.quelvara.com.ar/x.dmg"))));
    QVERIFY(!testkit::run(service.abrirDescarga(QStringLiteral("http://app.quelvara.com.ar/x.dmg"))));
}

void TestNegocioDatos::registryMatchesTheDeviceList()
{
    const auto &marcas = marcasImpresoraFiscal();
    QCOMPARE(marcas.size(), 16);
    QStringList keys;
    for (const auto &m : marcas)
        keys << m.key;
    // The first and last keys pin the ends of the list, with "otra" closing it. The set further
    // down has the same size as the list only if no key is repeated.
    QCOMPARE(keys.first(), QStringLiteral("crams_gx_9000"));
    QCOMPARE(keys.last(), QStringLiteral("otra"));
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 16);
    QCOMPARE(etiquetaImpresoraFiscal(QStringLiteral("moretti_genesis")),
             QStringLiteral("Moretti Génesis (impresora)"));
    // An unknown key has no label here; the driver's message falls back to the key itself, as the
    // "unknown key" row of the next test shows.
    QVERIFY(!etiquetaImpresoraFiscal(QStringLiteral("zebra")));
}

void TestNegocioDatos::driverFailsNamingTheDevice_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::newRow("epson") << "epson"
                           << "Epson (otro modelo)";
    QTest::newRow("tm-t900fa") << "epson_tm_t900fa"
                               << "Epson TM-T900FA (impresora)";
    QTest::newRow("unknown key") << "zebra_x1"
                                 << "zebra_x1";
}

void TestNegocioDatos::driverFailsNamingTheDevice()
{
    QFETCH(QString, key);
    QFETCH(QString, label);
    // driverParaMarca gives a driver for any key tried here, even one missing from the registry.
    // The failure comes only when a ticket is printed.
    auto driver = driverParaMarca(key);
    // A try block is used because the exception's contents are checked, not just its type.
    try {
        testkit::run(driver->imprimirTicket(QStringLiteral("v1"),
                                            FiscalPrinterConfig {key, QStringLiteral("COM3"), 9600}));
        // Reached only if printing returns normally. QFAIL records the failure and returns without
        // throwing, so the catch below cannot swallow it.
        QFAIL("printing should fail");
    } catch (const FiscalPrinterNoImplementadoException &e) {
        QCOMPARE(e.label(), label);
        QCOMPARE(e.toString(),
                 QStringLiteral("Todavía no hay soporte para imprimir en ") + label
                         + QStringLiteral(". La venta se registró igual, pero el ticket fiscal hay "
                                          "que emitirlo por fuera de la app por ahora."));
        // what() has to carry the same message in UTF-8, since the text has accents and callers
        // may catch it as a plain std::exception.
        QCOMPARE(QString::fromUtf8(e.what()), e.toString());
    }
}

void TestNegocioDatos::mercadoPagoLinkCalls()
{
    FakeService fake;
    auto client = std::make_shared<ApiClient>(fake.url(QStringLiteral("/gestion/api")));
    // The token is set on the shared client, not on the repository, and the first call checks that
    // it arrives as a bearer token.
    client->setToken(QStringLiteral("tok"));
    MercadoPagoRepository repo(std::make_shared<MercadoPagoApiService>(client));

    fake.on("GET", QStringLiteral("/gestion/api/tenant/mercadopago/status"))
            .respond(200, Json {{"connected", false}});
    fake.on("POST", QStringLiteral("/gestion/api/tenant/mercadopago/connect"))
            .respond(200, Json {{"authorization_url", "https://auth.mercadopago.com.ar/authorization?x=1"}});
    // An array is a shape the other two calls would have no use for; it shows that disconnecting
    // looks only at the status. The route is kept for its hit count and for the refusal at the
    // end.
    auto &disconnect = fake.on("POST", QStringLiteral("/gestion/api/tenant/mercadopago/disconnect"))
                               .respond(200, Json::array());

    QCOMPARE(testkit::run(repo.estaConectado()), false);
    QCOMPARE(fake.lastRequest().bearerToken(), QStringLiteral("tok"));
    QCOMPARE(testkit::run(repo.obtenerUrlDeConexion()),
             QStringLiteral("https://auth.mercadopago.com.ar/authorization?x=1"));
    // lastRequest is the connect POST at this point, and it has to go out with no body.
    QVERIFY(fake.lastRequest().body.isEmpty());
    testkit::run(repo.desconectar()); // the reply is not read
    QCOMPARE(disconnect.hits(), 1);
    QVERIFY(fake.lastRequest().body.isEmpty());

    // Not reading the reply does not mean ignoring the status: a 403 still surfaces as
    // RequestError.
    disconnect.respond(403, Json {{"message", "No autorizado"}});
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(repo.desconectar()));
}

// Every row is answered with a 200, so only the body can be at fault. The flag must be a real
// boolean, with neither "true" nor 1 accepted in its place, and the address must be text.
void TestNegocioDatos::mercadoPagoShapeErrors_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("status empty") << QByteArray("status") << QByteArray("{}");
    QTest::newRow("status as text") << QByteArray("status") << QByteArray(R"({"connected":"true"})");
    QTest::newRow("status as 1") << QByteArray("status") << QByteArray(R"({"connected":1})");
    QTest::newRow("connect without url") << QByteArray("connect") << QByteArray("{}");
    QTest::newRow("connect url not text")
            << QByteArray("connect") << QByteArray(R"({"authorization_url":1})");
}

void TestNegocioDatos::mercadoPagoShapeErrors()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, body);
    FakeService fake;
    // The "*" takes any method, so one registration serves both the GET of status and the POST of
    // connect.
    fake.on("*", QStringLiteral("/gestion/api/tenant/mercadopago/") + QString::fromLatin1(path))
            .respond(200, Json::parse(body.toStdString()));
    MercadoPagoRepository repo(std::make_shared<MercadoPagoApiService>(
            std::make_shared<ApiClient>(fake.url(QStringLiteral("/gestion/api")))));
    if (path == "status")
        QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(repo.estaConectado()));
    else
        QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(repo.obtenerUrlDeConexion()));
}

// The profile and the point of sale take the link's state from one read: whatever fails is "not
// linked", never an exception.
void TestNegocioDatos::cuentaVinculada_data()
{
    QTest::addColumn<int>("estado"); // 0: nothing answers
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("vinculada");
    QTest::newRow("vinculada") << 200 << QByteArray(R"({"connected":true})") << true;
    QTest::newRow("sin vincular") << 200 << QByteArray(R"({"connected":false})") << false;
    QTest::newRow("rechazo") << 403 << QByteArray(R"({"message":"No autorizado"})") << false;
    // The same body makes estaConectado throw FormatError in the test above; here it must come out
    // as a plain false.
    QTest::newRow("forma ajena") << 200 << QByteArray(R"({"connected":"true"})") << false;
    QTest::newRow("sin respuesta") << 0 << QByteArray() << false;
}

void TestNegocioDatos::cuentaVinculada()
{
    QFETCH(int, estado);
    QFETCH(QByteArray, body);
    QFETCH(bool, vinculada);
    FakeService fake;
    // State 0 registers no route and refuses the connection. Its empty body must not reach
    // Json::parse, which throws on empty text.
    if (estado)
        fake.on("GET", QStringLiteral("/gestion/api/tenant/mercadopago/status"))
                .respond(estado, Json::parse(body.toStdString()));
    else
        fake.setMode(FakeService::Mode::Refuse);
    MercadoPagoRepository repo(std::make_shared<MercadoPagoApiService>(
            std::make_shared<ApiClient>(fake.url(QStringLiteral("/gestion/api")))));
    QCOMPARE(testkit::run(repo.cuentaVinculada()), vinculada);
}

// Bodies are compared as dumped text, so the check covers the order of the keys and the absence of
// extra ones as well as the values.
void TestNegocioDatos::tenantRequests()
{
    FakeService fake;
    auto client = std::make_shared<ApiClient>(fake.url(QStringLiteral("/gestion/api")));
    TenantRepository repo(std::make_shared<TenantApiService>(client));
    fake.on("PUT", QStringLiteral("/gestion/api/tenant")).respond(200, Json {{"ok", true}});
    fake.on("POST", QStringLiteral("/gestion/api/tenant/logo"))
            .respond(200, Json {{"logo_url", "https://cdn.quelvara.com.ar/logo.png"}});

    // Renaming sends the name alone, so the printer settings do not appear in the request at all.
    testkit::run(repo.actualizarNombre(QStringLiteral("Residencia Sol")));
    QCOMPARE(fake.lastRequest().json().dump(), R"({"nombre_comercio":"Residencia Sol"})");

    // The business name goes along with the printer settings in the same PUT, which is why the
    // call asks for it.
    testkit::run(repo.actualizarImpresoraFiscal(QStringLiteral("Residencia Sol"), QStringLiteral("epson"),
                                                QStringLiteral("COM3"), 9600));
    QCOMPARE(fake.lastRequest().json().dump(),
             R"({"nombre_comercio":"Residencia Sol","impresora_fiscal_marca":"epson",)"
             R"("impresora_fiscal_puerto":"COM3","impresora_fiscal_baud_rate":9600})");
    // Unset values are sent as explicit nulls and not left out, so clearing the printer is
    // different from not mentioning it, as the rename does.
    testkit::run(repo.actualizarImpresoraFiscal(QStringLiteral("Residencia Sol"), std::nullopt, std::nullopt,
                                                std::nullopt));
    QCOMPARE(fake.lastRequest().json().dump(),
             R"({"nombre_comercio":"Residencia Sol","impresora_fiscal_marca":null,)"
             R"("impresora_fiscal_puerto":null,"impresora_fiscal_baud_rate":null})");

    // Byte 0x89 is not valid UTF-8 on its own, so the body comparison below would fail if the file
    // were passed through a text conversion on its way.
    const QString url
            = testkit::run(repo.actualizarLogo(QByteArray("\x89PNG-bytes"), QStringLiteral("logo.png")));
    QCOMPARE(url, QStringLiteral("https://cdn.quelvara.com.ar/logo.png"));
    const auto parts = fake.lastRequest().multipart();
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts.first().name, QByteArray("logo"));
    QCOMPARE(parts.first().fileName, QByteArray("logo.png"));
    QCOMPARE(parts.first().contentType, QByteArray("image/png"));
    QCOMPARE(parts.first().body, QByteArray("\x89PNG-bytes"));
    // The bytes are no real image, so the type can only come from the file name, and the
    // upper-case extension must count the same as a lower-case one.
    testkit::run(repo.actualizarLogo(QByteArray("jpeg"), QStringLiteral("foto.JPG")));
    QCOMPARE(fake.lastRequest().multipart().first().contentType, QByteArray("image/jpeg"));
}

void TestNegocioDatos::tenantLogoNeedsItsAddress()
{
    FakeService fake;
    TenantRepository repo(std::make_shared<TenantApiService>(
            std::make_shared<ApiClient>(fake.url(QStringLiteral("/gestion/api")))));
    // A 200 is not enough for the logo: without logo_url there is no address to return, so the
    // call throws FormatError. The same {"ok": true} is a good reply to the PUT in the test above,
    // which returns nothing.
    fake.on("POST", QStringLiteral("/gestion/api/tenant/logo")).respond(200, Json {{"ok", true}});
    QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(repo.actualizarLogo("x", QStringLiteral("a.png"))));
    // The server's refusal of a name reaches the caller as RequestError, a different type from the
    // badly shaped reply just before.
    fake.on("PUT", QStringLiteral("/gestion/api/tenant")).respond(422, Json {{"message", "Nombre inválido"}});
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(repo.actualizarNombre(QStringLiteral("x"))));
}

// The moc output is included after this because the Q_OBJECT class is declared in a .cpp file, and
// the generated code needs the class to be already defined.
QUELVARA_TEST_GUILESS_MAIN(TestNegocioDatos)
#include "tst_negocio_datos.moc"
