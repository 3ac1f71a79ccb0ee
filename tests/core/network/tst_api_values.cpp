// The values around the service client: messages of failed requests, pages, paths with
// identifiers, the realtime socket's address and the service settings.

#include "core/network/api_endpoints.h"
#include "core/network/http_reply.h"
#include "core/network/paginated_response.h"
#include "core/network/realtime_config.h"
#include "core/network/validation_errors.h"
#include "core/settings.h"
#include "metatipos_prueba.h"
#include "registro_pruebas.h"

#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include <malloc.h>

#include <limits>
#include <optional>

namespace {

const QString kGenerico = QStringLiteral("Ocurrió un error. Intentá de nuevo.");
const QString kRevisar = QStringLiteral("Revisá los datos ingresados.");

struct Item
{
    qint64 id;
};

Item readItem(const Json &obj)
{
    return Item {json::integer(obj, "id")};
}

// "email=A;name=B" for the field messages, in order.
QString fieldsText(const ValidationErrors &errors)
{
    QStringList parts;
    for (const auto &[field, text] : errors.fieldErrors())
        parts.append(field + QLatin1Char('=') + text);
    return parts.join(QLatin1Char(';'));
}

} // namespace

class TestApiValues : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void validationErrors_data();
    void validationErrors();
    void validationErrorsOfOtherFailures();
    void integerBounds_data();
    void integerBounds();
    void hostileDocuments_data();
    void hostileDocuments();
    void objectGrowthMovesValues();
    void objectKeysStoredOnce();
    void paginatedResponse_data();
    void paginatedResponse();
    void endpoints_data();
    void endpoints();
    void realtimeConfig_data();
    void realtimeConfig();
    void serviceSettings_data();
    void serviceSettings();
    void realtimeKeySetting();

private:
    QTemporaryDir settingsDir_;
};

void TestApiValues::initTestCase()
{
    QVERIFY(settingsDir_.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("QuelvaraPruebas"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_api_values"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settingsDir_.path());
}

void TestApiValues::init()
{
    qunsetenv("QUELVARA_SERVICE_URL");
    qunsetenv("QUELVARA_REALTIME_KEY");
    QSettings().clear();
}

void TestApiValues::validationErrors_data()
{
    QTest::addColumn<bool>("hasReply");
    QTest::addColumn<QByteArray>("body"); // "" = empty body
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("fields");

    QTest::newRow("message and errors, empty list skipped")
            << true << QByteArray(R"({"message":"X","errors":{"email":["A","B"],"name":[]}})") << "X"
            << "email=A";
    QTest::newRow("errors only") << true << QByteArray(R"({"errors":{"email":["A"]}})") << kRevisar
                                 << "email=A";
    QTest::newRow("errors is a text") << true << QByteArray(R"({"errors":"mal"})") << kGenerico << "";
    QTest::newRow("body is a list") << true << QByteArray(R"([{"message":"X"}])") << kGenerico << "";
    QTest::newRow("body is a text") << true << QByteArray(R"("X")") << kGenerico << "";
    QTest::newRow("empty body") << true << QByteArray() << kGenerico << "";
    QTest::newRow("no reply") << false << QByteArray() << kGenerico << "";
    QTest::newRow("numbers become text")
            << true << QByteArray(R"({"message":500,"errors":{"dni":[42,"x"]}})") << "500"
            << "dni=42";
    QTest::newRow("null message") << true << QByteArray(R"({"message":null,"errors":{"a":["A"]}})")
                                  << kRevisar << "a=A";
    QTest::newRow("blank message") << true << QByteArray(R"({"message":" ","errors":{"a":["A"]}})")
                                   << kRevisar << "a=A";
    QTest::newRow("entries in reply order, non-lists skipped")
            << true << QByteArray(R"({"errors":{"z":["Z"],"a":"A","m":{"x":1},"b":["B"]}})") << kRevisar
            << "z=Z;b=B";
    QByteArray many = R"({"errors":{)";
    QStringList manyFields;
    for (int i = 40; i > 0; --i) {
        many += (i == 40 ? "\"f" : ",\"f") + QByteArray::number(i) + "\":[\"M" + QByteArray::number(i) + "\"]";
        manyFields << QStringLiteral("f%1=M%1").arg(i);
    }
    QTest::newRow("many entries, in reply order") << true << QByteArray(many + "}}") << kRevisar
                                                  << manyFields.join(QLatin1Char(';'));
    QTest::newRow("message wins over the default")
            << true << QByteArray(R"({"message":"Sin stock","errors":{}})") << "Sin stock"
            << "";
}

void TestApiValues::validationErrors()
{
    QFETCH(bool, hasReply);
    QFETCH(QByteArray, body);
    QFETCH(QString, message);
    QFETCH(QString, fields);

    const RequestError error = hasReply
            ? RequestError::withReply(HttpReply {422, json::parse(body), body}, QStringLiteral("422"))
            : RequestError::noReply(RequestError::NoReplyKind::Timeout, QStringLiteral("sin respuesta"));
    const ValidationErrors errors = ValidationErrors::fromRequestError(error);
    QCOMPARE(errors.message(), message);
    QCOMPARE(fieldsText(errors), fields);
    QCOMPARE(ValidationErrors::fromException(error).message(), message);
    QCOMPARE(errors.forField(QStringLiteral("nadie")), std::nullopt);
    if (!fields.isEmpty()) {
        const QString first = fields.section(QLatin1Char(';'), 0, 0);
        QCOMPARE(errors.forField(first.section(QLatin1Char('='), 0, 0)), first.section(QLatin1Char('='), 1));
    }
}

void TestApiValues::integerBounds_data()
{
    QTest::addColumn<QByteArray>("number");
    QTest::addColumn<std::optional<qint64>>("value"); // none: refused

    QTest::newRow("2^63 - 1") << QByteArray("9223372036854775807")
                              << std::optional<qint64>(std::numeric_limits<qint64>::max());
    QTest::newRow("-2^63") << QByteArray("-9223372036854775808")
                           << std::optional<qint64>(std::numeric_limits<qint64>::min());
    QTest::newRow("2^63") << QByteArray("9223372036854775808") << std::optional<qint64>();
    QTest::newRow("2^64 - 1") << QByteArray("18446744073709551615") << std::optional<qint64>();
    QTest::newRow("2^64") << QByteArray("18446744073709551616") << std::optional<qint64>();
    QTest::newRow("-2^63 - 1") << QByteArray("-9223372036854775809") << std::optional<qint64>();
}

void TestApiValues::integerBounds()
{
    QFETCH(QByteArray, number);
    QFETCH(std::optional<qint64>, value);

    const Json obj = json::parse("{\"baud_rate\":" + number + "}");
    if (value) {
        QCOMPARE(json::integer(obj, "baud_rate"), *value);
        QCOMPARE(json::optInteger(obj, "baud_rate"), value);
        return;
    }
    for (const auto &read : {+[](const Json &o) { json::integer(o, "baud_rate"); },
                             +[](const Json &o) { json::optInteger(o, "baud_rate"); }}) {
        try {
            read(obj);
            QFAIL("an integer out of range was read");
        } catch (const FormatError &e) {
            QCOMPARE(e.key(), QStringLiteral("baud_rate"));
        }
    }
}

namespace {

QByteArray nested(int depth, const QByteArray &inner = "0")
{
    return QByteArray(depth, '[') + inner + QByteArray(depth, ']');
}

qint64 heapInUse()
{
    return qint64(mallinfo2().uordblks);
}

} // namespace

void TestApiValues::hostileDocuments_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("12,000 levels, then a key") << QByteArray("{\"a\":" + nested(12000) + ",\"b\":1}") << false;
    QTest::newRow("objects 12,000 deep")
            << QByteArray(QByteArray("{\"x\":").repeated(12000) + "1" + QByteArray(12000, '}')) << false;
    QTest::newRow("512 levels") << nested(json::kMaxDepth) << true;
    QTest::newRow("513 levels") << nested(json::kMaxDepth + 1) << false;
    QTest::newRow("NUL after a number") << QByteArray("123\0 456", 8) << false;
    QTest::newRow("NUL after an object") << QByteArray("{\"a\":1}\0{\"a\":2}", 16) << false;
    QTest::newRow("escaped NUL in a text") << QByteArray("\"a\\u0000b\"") << true;
}

void TestApiValues::hostileDocuments()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, accepted);
    if (accepted) {
        QVERIFY(!json::parse(document).is_discarded());
        return;
    }
    QVERIFY_THROWS_EXCEPTION(FormatError, json::parse(document));
}

void TestApiValues::objectGrowthMovesValues()
{
    // A value far deeper than any reply may be: copying it would recurse once per level.
    Json deep = Json::array();
    for (int i = 0; i < 200000; ++i) {
        Json outer = Json::array();
        outer.push_back(std::move(deep));
        deep = std::move(outer);
    }
    Json object = Json::object();
    object["a"] = std::move(deep);
    for (int i = 0; i < 100; ++i) // the object's storage grows several times
        object["k" + std::to_string(i)] = i;
    QCOMPARE(object.size(), size_t(101));
    QVERIFY(object.at("a").is_array());
    QCOMPARE(object.at("k99").get<int>(), 99);
}

void TestApiValues::objectKeysStoredOnce()
{
#ifdef __SANITIZE_ADDRESS__
    QSKIP("AddressSanitizer has its own allocator, which mallinfo does not see: the heap cannot be measured");
#endif
    // Keys long enough to live on the heap, so that a second copy of each would show.
    constexpr int kKeys = 100000;
    QByteArray asObject = "{";
    QByteArray asList = "[";
    for (int i = 0; i < kKeys; ++i) {
        const QByteArray key = "\"clave-de-prueba-numero-" + QByteArray::number(i) + '"';
        asObject += key + ":" + QByteArray::number(i) + ',';
        asList += key + ',' + QByteArray::number(i) + ',';
    }
    asObject.back() = '}';
    asList.back() = ']';

    malloc_trim(0);
    qint64 before = heapInUse();
    Json list = json::parse(asList);
    const qint64 listBytes = heapInUse() - before;
    before = heapInUse();
    Json object = json::parse(asObject);
    const qint64 objectBytes = heapInUse() - before;

    QCOMPARE(object.size(), size_t(kKeys));
    QCOMPARE(object.at("clave-de-prueba-numero-99999").get<int>(), 99999);
    QVERIFY(!object.contains("clave-de-prueba-numero-100000"));
    // The list holds each key once (a text value) and each number: the object may cost a little
    // more for its index, never a second copy of every key.
    const double ratio = double(objectBytes) / double(listBytes);
    qInfo("object %lld bytes, list %lld bytes: %.2fx", objectBytes, listBytes, ratio);
    QVERIFY2(ratio < 1.3, qPrintable(QString::number(ratio)));
}

void TestApiValues::validationErrorsOfOtherFailures()
{
    const ValidationErrors format
            = ValidationErrors::fromException(FormatError(QStringLiteral("«id»"), QStringLiteral("id")));
    QCOMPARE(format.message(), kGenerico);
    QVERIFY(!format.hasFieldErrors());
    QCOMPARE(ValidationErrors::fromException(std::runtime_error("x")).message(), kGenerico);
}

void TestApiValues::paginatedResponse_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("expected"); // "ids|current|last|total" or "error"

    QTest::newRow("page") << QByteArray(
            R"({"data":[{"id":3},{"id":1}],"current_page":2,"last_page":5,"total":42})")
                          << "3,1|2|5|42";
    QTest::newRow("empty data") << QByteArray(R"({"data":[],"current_page":1,"last_page":1,"total":0})")
                                << "|1|1|0";
    QTest::newRow("no total") << QByteArray(R"({"data":[],"current_page":1,"last_page":1})") << "error";
    QTest::newRow("total as text") << QByteArray(R"({"data":[],"current_page":1,"last_page":1,"total":"0"})")
                                   << "error";
    QTest::newRow("page as decimal") << QByteArray(
            R"({"data":[],"current_page":1.0,"last_page":1,"total":0})")
                                     << "error";
    QTest::newRow("data not a list") << QByteArray(R"({"data":{},"current_page":1,"last_page":1,"total":0})")
                                     << "error";
    QTest::newRow("item not an object")
            << QByteArray(R"({"data":[3],"current_page":1,"last_page":1,"total":1})") << "error";
    QTest::newRow("item fails its parser")
            << QByteArray(R"({"data":[{"id":"3"}],"current_page":1,"last_page":1,"total":1})") << "error";
    QTest::newRow("bare list") << QByteArray(R"([{"id":3}])") << "error";
}

void TestApiValues::paginatedResponse()
{
    QFETCH(QByteArray, body);
    QFETCH(QString, expected);

    QString got;
    try {
        const auto page = PaginatedResponse<Item>::fromJson(json::parse(body), readItem);
        QStringList ids;
        for (const Item &item : page.data)
            ids.append(QString::number(item.id));
        got = QStringLiteral("%1|%2|%3|%4")
                      .arg(ids.join(QLatin1Char(',')))
                      .arg(page.currentPage)
                      .arg(page.lastPage)
                      .arg(page.total);
    } catch (const FormatError &) {
        got = QStringLiteral("error");
    }
    QCOMPARE(got, expected);
}

void TestApiValues::endpoints_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    const QString id = QStringLiteral("12");

    QTest::newRow("articulo") << ApiEndpoints::articulo(id) << "/articulos/12";
    QTest::newRow("articuloBuscarCodigo")
            << ApiEndpoints::articuloBuscarCodigo(id) << "/articulos/buscar-codigo/12";
    QTest::newRow("articuloAjustarStock")
            << ApiEndpoints::articuloAjustarStock(id) << "/articulos/12/ajustar-stock";
    QTest::newRow("articuloMovimientos")
            << ApiEndpoints::articuloMovimientos(id) << "/articulos/12/movimientos";
    QTest::newRow("compra") << ApiEndpoints::compra(id) << "/compras/12";
    QTest::newRow("compraAnular") << ApiEndpoints::compraAnular(id) << "/compras/12/anular";
    QTest::newRow("proveedor") << ApiEndpoints::proveedor(id) << "/proveedores/12";
    QTest::newRow("proveedorPagos") << ApiEndpoints::proveedorPagos(id) << "/proveedores/12/pagos";
    QTest::newRow("proveedorCuentaCorriente")
            << ApiEndpoints::proveedorCuentaCorriente(id) << "/proveedores/12/cuenta-corriente";
    QTest::newRow("proveedorCompras") << ApiEndpoints::proveedorCompras(id) << "/proveedores/12/compras";
    QTest::newRow("remito") << ApiEndpoints::remito(id) << "/remitos/12";
    QTest::newRow("remitoAnular") << ApiEndpoints::remitoAnular(id) << "/remitos/12/anular";
    QTest::newRow("remitoConvertirVenta")
            << ApiEndpoints::remitoConvertirVenta(id) << "/remitos/12/convertir-venta";
    QTest::newRow("cliente") << ApiEndpoints::cliente(id) << "/clientes/12";
    QTest::newRow("clientePagos") << ApiEndpoints::clientePagos(id) << "/clientes/12/pagos";
    QTest::newRow("clienteCuentaCorriente")
            << ApiEndpoints::clienteCuentaCorriente(id) << "/clientes/12/cuenta-corriente";
    QTest::newRow("clienteEstadisticas")
            << ApiEndpoints::clienteEstadisticas(id) << "/clientes/12/estadisticas";
    QTest::newRow("clienteVentas") << ApiEndpoints::clienteVentas(id) << "/clientes/12/ventas";
    QTest::newRow("presupuesto") << ApiEndpoints::presupuesto(id) << "/presupuestos/12";
    QTest::newRow("presupuestoAnular") << ApiEndpoints::presupuestoAnular(id) << "/presupuestos/12/anular";
    QTest::newRow("presupuestoConvertirVenta")
            << ApiEndpoints::presupuestoConvertirVenta(id) << "/presupuestos/12/convertir-venta";
    QTest::newRow("presupuestoEnlace") << ApiEndpoints::presupuestoEnlace(id) << "/presupuestos/12/enlace";
    QTest::newRow("presupuestoDuplicar")
            << ApiEndpoints::presupuestoDuplicar(id) << "/presupuestos/12/duplicar";
    QTest::newRow("empleado") << ApiEndpoints::empleado(id) << "/empleados/12";
    QTest::newRow("venta") << ApiEndpoints::venta(id) << "/ventas/12";
    QTest::newRow("ventaAnular") << ApiEndpoints::ventaAnular(id) << "/ventas/12/anular";
    QTest::newRow("ventaNotasCredito") << ApiEndpoints::ventaNotasCredito(id) << "/ventas/12/notas-credito";
    QTest::newRow("dispositivoReactivar")
            << ApiEndpoints::dispositivoReactivar(id) << "/dispositivos/12/reactivar";
    QTest::newRow("dispositivoDesactivar")
            << ApiEndpoints::dispositivoDesactivar(id) << "/dispositivos/12/desactivar";
    QTest::newRow("dispositivoCerrarCaja")
            << ApiEndpoints::dispositivoCerrarCaja(id) << "/dispositivos/12/cerrar-caja";
    QTest::newRow("mercadoPagoPaymentIntentStatus")
            << ApiEndpoints::mercadoPagoPaymentIntentStatus(id) << "/tenant/mercadopago/payment-intent/12";
    QTest::newRow("mercadoPagoModoIntegrado")
            << ApiEndpoints::mercadoPagoModoIntegrado(id) << "/tenant/mercadopago/devices/12/modo-integrado";

    // Encoding: each value stays one segment.
    QTest::newRow("slash and space") << ApiEndpoints::venta(QStringLiteral("ab/c d")) << "/ventas/ab%2Fc%20d";
    QTest::newRow("query and fragment marks")
            << ApiEndpoints::clienteVentas(QStringLiteral("1?x=2#y")) << "/clientes/1%3Fx%3D2%23y/ventas";
    QTest::newRow("dot segment") << ApiEndpoints::ventaAnular(QStringLiteral(".."))
                                 << "/ventas/%2E%2E/anular";
    QTest::newRow("single dot") << ApiEndpoints::cliente(QStringLiteral(".")) << "/clientes/%2E";
    QTest::newRow("dots inside stay") << ApiEndpoints::articuloBuscarCodigo(QStringLiteral("7.79..1"))
                                      << "/articulos/buscar-codigo/7.79..1";
    QTest::newRow("UTF-8 and percent")
            << ApiEndpoints::cliente(QStringLiteral("ñ%")) << "/clientes/%C3%B1%25";
    QTest::newRow("URI component marks kept only in modo integrado")
            << ApiEndpoints::mercadoPagoModoIntegrado(QStringLiteral("ab/c d!~*'()_.-"))
                    + ApiEndpoints::venta(QStringLiteral("!*'()"))
            << "/tenant/mercadopago/devices/ab%2Fc%20d!~*'()_.-/modo-integrado/ventas/%21%2A%27%28%29";
    QTest::newRow("modo integrado, dot segment")
            << ApiEndpoints::mercadoPagoModoIntegrado(QStringLiteral(".."))
            << "/tenant/mercadopago/devices/%2E%2E/modo-integrado";
}

void TestApiValues::endpoints()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(path, expected);
}

void TestApiValues::realtimeConfig_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");

    QTest::newRow("https") << "https://app.quelvara.com.ar"
                           << "wss"
                           << "app.quelvara.com.ar" << 443;
    QTest::newRow("https with its own port") << "https://demo.example.com:8443"
                                             << "wss"
                                             << "demo.example.com" << 443;
    QTest::newRow("plain http (stand-in)") << "http://127.0.0.1:8765"
                                           << "ws"
                                           << "127.0.0.1" << 8080;
}

void TestApiValues::realtimeConfig()
{
    QFETCH(QString, address);
    QFETCH(QString, scheme);
    QFETCH(QString, host);
    QFETCH(int, port);

    const auto values = RealtimeConfig::forBaseUrl(address + QStringLiteral("/gestion/api"));
    QCOMPARE(values.scheme, scheme);
    QCOMPARE(values.host, host);
    QCOMPARE(values.port, port);

    qputenv("QUELVARA_SERVICE_URL", address.toUtf8());
    QCOMPARE(RealtimeConfig::scheme(), scheme);
    QCOMPARE(RealtimeConfig::host(), host);
    QCOMPARE(RealtimeConfig::port(), port);
}

void TestApiValues::serviceSettings_data()
{
    QTest::addColumn<QString>("environment");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("address");

    const QString fallback = QStringLiteral("https://app.quelvara.com.ar");
    QTest::newRow("default") << ""
                             << "" << fallback;
    QTest::newRow("environment first, trailing slash dropped") << "https://env.example.com/"
                                                               << "https://ajuste.example.com"
                                                               << "https://env.example.com";
    QTest::newRow("then the settings file") << ""
                                            << "https://ajuste.example.com//"
                                            << "https://ajuste.example.com";
    QTest::newRow("plain http to loopback") << "http://127.0.0.1:8765"
                                            << ""
                                            << "http://127.0.0.1:8765";
    QTest::newRow("plain http elsewhere skipped") << "http://env.example.com"
                                                  << "https://ajuste.example.com"
                                                  << "https://ajuste.example.com";
    QTest::newRow("not an address") << "no es una dirección"
                                    << "" << fallback;
    QTest::newRow("credentials in it") << "https://yo:clave@env.example.com"
                                       << "" << fallback;
}

void TestApiValues::serviceSettings()
{
    QFETCH(QString, environment);
    QFETCH(QString, stored);
    QFETCH(QString, address);

    if (!environment.isEmpty())
        qputenv("QUELVARA_SERVICE_URL", environment.toUtf8());
    if (!stored.isEmpty())
        QSettings().setValue(QStringLiteral("servicio/direccion"), stored);
    QCOMPARE(settings::serviceAddress(), address);
    QCOMPARE(settings::restBase(), address + QStringLiteral("/gestion/api"));
}

void TestApiValues::realtimeKeySetting()
{
    QVERIFY(QRegularExpression(QStringLiteral("^[a-z0-9]{23}$")).match(settings::realtimeKey()).hasMatch());
    QSettings().setValue(QStringLiteral("servicio/clave_tiempo_real"), QStringLiteral("guardada"));
    QCOMPARE(settings::realtimeKey(), QStringLiteral("guardada"));
    qputenv("QUELVARA_REALTIME_KEY", "delentorno");
    QCOMPARE(settings::realtimeKey(), QStringLiteral("delentorno"));
}

QUELVARA_TEST_GUILESS_MAIN(TestApiValues)
#include "tst_api_values.moc"
