// Quotes' data: the model's readings and strictness, the state label, the request bodies byte for
// byte, and the repository's requests against the fake service.

#include "core/network/api_client.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "metatipos_prueba.h"
#include "models/presupuesto_model.h"
#include "registro_pruebas.h"
#include "services/presupuestos_repository.h"
#include "test_helpers.h"

#include <QTest>

namespace {

// The smallest reply these tests read as a quote: id, number and total, with the rest left to the
// model's defaults. A new value is built on each call, so one test can't alter another's input.
Json base()
{
    return Json {{"id", "p1"}, {"numero", 42}, {"total", 150000}};
}

// Takes the first reply by value and overwrites or adds the top-level keys of the second, so the
// caller's object stays as it was. Nested objects are replaced whole, not merged, and an explicit
// null is written like any other value, which lets tests tell null from an absent key.
Json con(Json j, const Json &extra)
{
    for (auto it = extra.begin(); it != extra.end(); ++it)
        j[it.key()] = it.value();
    return j;
}

// Reads the minimal reply with some keys changed; {"vencido", true} gives a valid quote that
// differs in that field alone. A FormatError passes through to the caller, which the strictness
// table relies on.
PresupuestoModel leer(const Json &extra)
{
    return PresupuestoModel::fromJson(con(base(), extra));
}

// Members are built in declaration order: the repository asks the service for its URL, so the
// service has to come before it. The constructor body runs after all three exist, which is early
// enough for the device id because no request has been sent yet.
struct Entorno
{
    Entorno() { plataforma.setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1")); }
    testkit::FakePlatform plataforma;
    FakeService servicio;
    PresupuestosRepository repo {std::make_shared<PresupuestosApiService>(
            std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api"))))};
};

} // namespace

// Qt Test runs the private slots as tests and, before a slot named x, calls x_data if there is one
// to get its rows. A pair must therefore be renamed together.
class TestPresupuestos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void defectos();
    void cliente();
    void fechas();
    void lineasYComercio();
    void estricto_data();
    void estricto();
    void etiqueta_data();
    void etiqueta();
    void cuerpos_data();
    void cuerpos();
    void pedidos();
};

void TestPresupuestos::defectos()
{
    // None of the fields checked below is in this reply, so the values are the model's own
    // defaults: a quote without a state counts as open and can be edited.
    const PresupuestoModel p = PresupuestoModel::fromJson(base());
    QCOMPARE(p.estado, QStringLiteral("vigente"));
    QVERIFY(p.estaVigente());
    QVERIFY(!p.vencido);
    QVERIFY(!p.items);
    QVERIFY(!p.comercio);
    QVERIFY(!p.clienteId && !p.clienteNombre);
    QVERIFY(p.editable());
    QCOMPARE(p.etiquetaEstado(), QStringLiteral("Vigente"));
    // An empty list and no list are different results: [] gives an optional holding zero lines,
    // while an absent or null "items" gives no optional value.
    QVERIFY(leer({{"items", Json::array()}}).items->isEmpty());
    QVERIFY(!leer({{"estado", nullptr}, {"vencido", nullptr}, {"items", nullptr}}).items);
    // Accepted and still open: no longer editable; expiry alone changes nothing of that.
    QVERIFY(!leer({{"respuesta", "aceptado"}}).editable());
    QVERIFY(leer({{"vencido", true}}).editable());
}

void TestPresupuestos::cliente()
{
    // With a null "cliente_id" the id comes from the nested client, here c1. In the next reading
    // the top-level c9 wins over the nested c1, yet the phone is still taken from the nested
    // object.
    const PresupuestoModel p = leer({{"cliente_id", nullptr}, {"cliente", {{"id", "c1"}, {"nombre", "Almacén Sur"}}}});
    QCOMPARE(p.clienteId, std::optional<QString>(QStringLiteral("c1")));
    QCOMPARE(p.clienteNombre, std::optional<QString>(QStringLiteral("Almacén Sur")));
    const PresupuestoModel propio = leer({{"cliente_id", "c9"}, {"cliente", {{"id", "c1"}, {"telefono", "341"}}}});
    QCOMPARE(propio.clienteId, std::optional<QString>(QStringLiteral("c9")));
    QCOMPARE(propio.clienteTelefono, std::optional<QString>(QStringLiteral("341")));
    // A null client is accepted and leaves its five fields empty. The seller's name is read from
    // "name", whereas the client's is under "nombre".
    const PresupuestoModel sin = leer({{"cliente", nullptr}, {"vendedor", {{"name", "Lucía"}}}});
    QVERIFY(!sin.clienteId && !sin.clienteNombre && !sin.clienteTelefono && !sin.clienteDniCuit && !sin.clienteDireccion);
    QCOMPARE(sin.vendedorNombre, std::optional<QString>(QStringLiteral("Lucía")));
}

void TestPresupuestos::fechas()
{
    // The expiry is a calendar day, so its time and Z must not shift it: converted to a zone west
    // of UTC, midnight on the 31st would become the 30th. The creation time is an instant and does
    // get converted to local time. Unreadable text gives none instead of an error.
    const PresupuestoModel p = leer({{"valido_hasta", "2025-03-31T00:00:00.000000Z"},
                                     {"created_at", "2025-03-01T15:00:00Z"},
                                     {"visto_at", "no es una fecha"},
                                     {"respondido_at", nullptr}});
    QCOMPARE(p.validoHasta, std::optional<QDate>(QDate(2025, 3, 31)));
    QVERIFY(p.fechaDeCreacion);
    // Converting back to UTC checks the instant whatever zone the test machine uses; the next line
    // checks separately that the stored value is in local time.
    QCOMPARE(p.fechaDeCreacion->toUTC(), QDateTime(QDate(2025, 3, 1), QTime(15, 0), Qt::UTC));
    QCOMPARE(p.fechaDeCreacion->timeSpec(), Qt::LocalTime);
    QVERIFY(!p.vistoAt);
    QVERIFY(!p.respondidoAt);
    // The day must be zero-padded, and a well-shaped prefix is not enough: "2025-13-45" has the
    // right length but names no real date, so it also gives none.
    QVERIFY(!leer({{"valido_hasta", "2025-3-1"}}).validoHasta);
    QVERIFY(!leer({{"valido_hasta", "2025-13-45xx"}}).validoHasta);
}

void TestPresupuestos::lineasYComercio()
{
    // The first line takes its description from the nested article. The second has neither article
    // nor id and must still read, with the generic description "Artículo" and no id.
    const PresupuestoModel p = leer(
            {{"items",
              Json::array({Json {{"articulo_id", "a1"}, {"articulo", {{"descripcion", "Pañales"}}}, {"cantidad", 2},
                                 {"precio_unitario", 500}, {"subtotal", 1000}},
                           Json {{"articulo_id", nullptr}, {"articulo", nullptr}, {"cantidad", 1},
                                 {"precio_unitario", 10}, {"subtotal", 10}}})},
             {"comercio", Json::object()}});
    QCOMPARE(p.items->size(), 2);
    QCOMPARE(p.items->at(0).articuloDescripcion, QStringLiteral("Pañales"));
    QCOMPARE(p.items->at(1).articuloDescripcion, QStringLiteral("Artículo"));
    QVERIFY(!p.items->at(1).articuloId);
    // An empty object still counts as a business, with an empty name and no optional data. Text or
    // a list in its place reads as no business, without an error.
    QVERIFY(p.comercio);
    QCOMPARE(p.comercio->nombreDelComercio, QString());
    QVERIFY(!p.comercio->cuit && !p.comercio->urlDelLogo);
    QVERIFY(!leer({{"comercio", "Almacén"}}).comercio);
    QVERIFY(!leer({{"comercio", Json::array()}}).comercio);
    const PresupuestoModel c = leer({{"comercio", {{"nombre_comercio", "Quelvara"}, {"logo_url", "https://x/l.png"}}}});
    QCOMPARE(c.comercio->urlDelLogo, std::optional<QString>(QStringLiteral("https://x/l.png")));
}

void TestPresupuestos::estricto_data()
{
    // Each row changes one key of the minimal reply to a value of the wrong kind, or to a line or
    // business with a bad field inside.
    QTest::addColumn<QByteArray>("extra");
    QTest::newRow("id numérico") << QByteArray(R"({"id": 1})");
    QTest::newRow("numero texto") << QByteArray(R"({"numero": "42"})");
    QTest::newRow("total decimal") << QByteArray(R"({"total": 1.5})");
    QTest::newRow("subtotal texto") << QByteArray(R"({"subtotal": "1"})");
    QTest::newRow("vencido texto") << QByteArray(R"({"vencido": "no"})");
    QTest::newRow("cliente texto") << QByteArray(R"({"cliente": "c1"})");
    QTest::newRow("items objeto") << QByteArray(R"({"items": {}})");
    QTest::newRow("línea sin cantidad") << QByteArray(R"({"items": [{"precio_unitario": 1, "subtotal": 1}]})");
    QTest::newRow("fecha numérica") << QByteArray(R"({"created_at": 5})");
    QTest::newRow("venta_id numérico") << QByteArray(R"({"venta_id": 5})");
    // Tolerance stops at the outer value: a business that is not an object is ignored, but once it
    // is an object, a number in this text field is an error.
    QTest::newRow("condición IVA numérica") << QByteArray(R"({"comercio": {"condicion_iva": 1}})");
}

void TestPresupuestos::estricto()
{
    QFETCH(QByteArray, extra);
    QVERIFY_THROWS_EXCEPTION(FormatError, leer(Json::parse(extra.toStdString())));
}

void TestPresupuestos::etiqueta_data()
{
    // The rows fix the order in which the label is chosen: converted or annulled first, then the
    // customer's answer, then expiry, then seen, and open last. Accepted and expired gives
    // "Aceptado"; expired and seen gives "Vencido".
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("etiqueta");
    QTest::newRow("convertido y rechazado") << QByteArray(R"({"estado":"convertido","respuesta":"rechazado"})")
                                            << "Convertido";
    QTest::newRow("anulado") << QByteArray(R"({"estado":"anulado"})") << "Anulado";
    QTest::newRow("anulado y aceptado") << QByteArray(R"({"estado":"anulado","respuesta":"aceptado"})") << "Anulado";
    QTest::newRow("aceptado") << QByteArray(R"({"respuesta":"aceptado","vencido":true})") << "Aceptado";
    QTest::newRow("rechazado") << QByteArray(R"({"respuesta":"rechazado"})") << "Rechazado";
    QTest::newRow("vencido y visto") << QByteArray(R"({"vencido":true,"visto_at":"2025-03-01T10:00:00Z"})")
                                     << "Vencido";
    QTest::newRow("visto") << QByteArray(R"({"visto_at":"2025-03-01T10:00:00Z"})") << "Visto";
    QTest::newRow("vigente") << QByteArray(R"({})") << "Vigente";
}

void TestPresupuestos::etiqueta()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, etiqueta);
    QCOMPARE(leer(Json::parse(extra.toStdString())).etiquetaEstado(), etiqueta);
}

void TestPresupuestos::cuerpos_data()
{
    QTest::addColumn<std::optional<QString>>("cliente");
    QTest::addColumn<std::optional<qint64>>("dias");
    QTest::addColumn<QString>("observaciones");
    QTest::addColumn<double>("descuento");
    QTest::addColumn<QByteArray>("esperado");
    // A missing client, validity or note is sent as null, and blank notes count as missing. A line
    // without its own price is treated differently: the key "precio_unitario" is left out.
    QTest::newRow("sin cliente ni vencimiento, notas en blanco")
            << std::optional<QString>() << std::optional<qint64>() << "  \n " << 0.0
            << QByteArray(R"({"cliente_id":null,"dias_validez":null,"observaciones":null,"descuento_porcentaje":0.0,)"
                          R"("items":[{"articulo_id":"a1","cantidad":2},{"articulo_id":"a2","cantidad":1,"precio_unitario":1550}]})");
    QTest::newRow("completo") << std::optional<QString>(QStringLiteral("c1")) << std::optional<qint64>(15)
                              << " Entrega el lunes " << 12.5
                              << QByteArray(R"({"cliente_id":"c1","dias_validez":15,"observaciones":"Entrega el lunes",)"
                                            R"("descuento_porcentaje":12.5,"items":[{"articulo_id":"a1","cantidad":2},)"
                                            R"({"articulo_id":"a2","cantidad":1,"precio_unitario":1550}]})");
    // Guards the number's written form: the discount has to stay a floating-point value, since an
    // integer would be written as 10 instead of 10.0 and the bytes would differ.
    QTest::newRow("diez por ciento") << std::optional<QString>() << std::optional<qint64>() << "" << 10.0
                                     << QByteArray(R"({"cliente_id":null,"dias_validez":null,"observaciones":null,)"
                                                   R"("descuento_porcentaje":10.0,"items":[{"articulo_id":"a1","cantidad":2},)"
                                                   R"({"articulo_id":"a2","cantidad":1,"precio_unitario":1550}]})");
}

void TestPresupuestos::cuerpos()
{
    QFETCH(std::optional<QString>, cliente);
    QFETCH(std::optional<qint64>, dias);
    QFETCH(QString, observaciones);
    QFETCH(double, descuento);
    QFETCH(QByteArray, esperado);
    // One line without a price and one with 1550, so the expected bodies show the key both omitted
    // and present.
    const QList<LineaPresupuesto> lineas {{QStringLiteral("a1"), 2, std::nullopt}, {QStringLiteral("a2"), 1, 1550}};
    // The comparison is on the serialized bytes, so the order in which keys are written matters
    // too: the client comes first and the lines last.
    QCOMPARE(QByteArray::fromStdString(PresupuestosRepository::datos(cliente, dias, lineas, observaciones, descuento).dump()),
             esperado);
}

void TestPresupuestos::pedidos()
{
    Entorno e;
    e.servicio.on("GET", "/gestion/api/presupuestos")
            .respond(200, Json {{"data", Json::array({base()})}, {"current_page", 1}, {"last_page", 3}, {"total", 30}});
    // The id passed later is "p/1". Its slash must travel as %2F to stay inside one path segment;
    // sent as it is, it would split the id in two and miss this route.
    e.servicio.on("POST", "/gestion/api/presupuestos/p%2F1/convertir-venta")
            .respond(201, Json {{"id", "v1"}, {"numero", 7}, {"total", 150000}, {"forma_pago", "tarjeta"},
                                {"tipo_comprobante", "X"}});
    e.servicio.on("POST", "/gestion/api/presupuestos/p1/enlace")
            .respond(200, Json {{"enlace", "https://q/p/1"}, {"texto", "Hola"}, {"whatsapp", "https://wa.me/?text=Hola"}});
    e.servicio.on("POST", "/gestion/api/presupuestos/p1/anular").respond(200, con(base(), {{"estado", "anulado"}}));

    // lastRequest() is read straight after the call it belongs to, because the next call replaces
    // it. Without an argument the list asks for page 1.
    const auto lista = testkit::run(e.repo.listar());
    QCOMPARE(lista.data.size(), 1);
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("page")), QStringLiteral("1"));

    const VentaModel v = testkit::run(e.repo.convertirAVenta(QStringLiteral("p/1"), QStringLiteral("tarjeta")));
    QCOMPARE(v.id, QStringLiteral("v1"));
    // The caller gave the id and payment method; the repository added the receipt type "X" and the
    // device id that Entorno put in the fake keychain.
    QCOMPARE(e.servicio.lastRequest().body, QByteArray(R"({"tipo_comprobante":"X","forma_pago":"tarjeta","device_id":"dev-1"})"));

    const EnlacePresupuesto enlace = testkit::run(e.repo.enlace(QStringLiteral("p1")));
    QCOMPARE(enlace.whatsapp, QStringLiteral("https://wa.me/?text=Hola"));
    QVERIFY(e.servicio.lastRequest().body.isEmpty());

    QVERIFY(testkit::run(e.repo.anular(QStringLiteral("p1"), QStringLiteral("Cliente desistió"))).estaAnulado());
    QCOMPARE(e.servicio.lastRequest().body, QByteArray(R"({"motivo":"Cliente desistió"})"));

    // A failure reaches the caller as it is.
    e.servicio.on("GET", "/gestion/api/presupuestos/p2").respond(404, Json {{"message", "No existe"}});
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(e.repo.ver(QStringLiteral("p2"))));
}

QUELVARA_TEST_MAIN(TestPresupuestos)
#include "tst_presupuestos.moc"
