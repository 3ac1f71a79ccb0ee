// Suppliers and purchases, data layer: the readers on their defaults and strictness, the bodies the
// repositories post (key order included), the searches, and writes the service accepted with a reply
// that cannot be read.

#include "core/network/api_client.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "registro_pruebas.h"
#include "services/proveedores_repository.h"
#include "test_helpers.h"

#include <QTest>

namespace {

// Full purchase reply that the reader, body and search tests start from. Its one line comes to 3 ×
// 12350 = 37050 while total is 47050, and the "completa" row still reads it, so the reader does
// not reconcile lines with the total.
Json compraJsonProveedores()
{
    return Json {{"id", "c1"},
                 {"total", 47050},
                 {"forma_pago", "efectivo"},
                 {"estado", "completada"},
                 {"created_at", "2026-12-10T14:00:00Z"},
                 {"numero_factura", "0001-00001234"},
                 {"proveedor", {{"nombre", "Droguería del Sur"}}},
                 {"usuario", {{"name", "Luis"}}},
                 {"motivo_anulacion", nullptr},
                 {"actualiza_costo", true},
                 {"subtotal", 47050},
                 {"anulada_at", nullptr},
                 {"items",
                  {{{"articulo", {{"descripcion", "Gasas"}}}, {"cantidad", 3}, {"precio_unitario", 12350}, {"subtotal", 37050}}}}};
}

Json paginaProveedores(Json data)
{
    // Wraps an array in the paging envelope. The page counters are fixed and unrelated to the size
    // of data, so a test can count elements but should not derive pages from them.
    return Json {{"data", std::move(data)}, {"current_page", 1}, {"last_page", 3}, {"total", 40}};
}

// Only the article id, quantity and unit price are set; the id goes through fromLatin1, so keep it
// plain ASCII. Price is an integer amount, as in the JSON.
CompraItemDraft draft(const char *id, qint64 cantidad, qint64 precio)
{
    CompraItemDraft d;
    d.articulo.id = QString::fromLatin1(id);
    d.cantidad = cantidad;
    d.precioUnitario = precio;
    return d;
}

// Members are initialised in declaration order: the client needs the service's URL, and both
// repositories share that client. Moving servicio or cliente down would use them before they are
// constructed. Destruction runs backwards, so the service outlives its users.
struct EntornoProveedores
{
    // The expected purchase and payment bodies carry this value as "device_id", so it has to be
    // stored before a test performs a write.
    EntornoProveedores() { plataforma.setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1")); }
    FakeService servicio;
    testkit::FakePlatform plataforma;
    std::shared_ptr<ApiClient> cliente = std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    ProveedoresRepository proveedores {std::make_shared<ProveedoresApiService>(cliente)};
    ComprasRepository compras {std::make_shared<ComprasApiService>(cliente)};
};

} // namespace

class TestProveedores : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs each slot with the one of the same name plus _data, so the two must be renamed
    // together.
    void lectorProveedor_data();
    void lectorProveedor();
    void lectorCompra_data();
    void lectorCompra();
    void cuentaCorriente();
    void cuerpoProveedor_data();
    void cuerpoProveedor();
    void cuerpoCompra_data();
    void cuerpoCompra();
    void busquedas();
    void pago();
    void escriturasAceptadasConRespuestaIlegible();
    void subtotalQueNoCabe();
};

void TestProveedores::lectorProveedor_data()
{
    // In rows where falla is true the activo column is filler: the test returns before comparing
    // it.
    QTest::addColumn<Json>("json");
    QTest::addColumn<bool>("activo");
    QTest::addColumn<bool>("falla");
    // A missing "activo" and a null one both read as active; only an explicit false makes the
    // supplier inactive.
    QTest::newRow("sin activo") << Json {{"id", "p1"}, {"nombre", "A"}} << true << false;
    QTest::newRow("activo null") << Json {{"id", "p1"}, {"nombre", "A"}, {"activo", nullptr}} << true << false;
    QTest::newRow("inactivo") << Json {{"id", "p1"}, {"nombre", "A"}, {"activo", false}} << false << false;
    // Wrong types are refused, not converted: "si" is not taken as true, the number 1 does not
    // become the id "1", and a numeric cuit is an error although the field may be absent.
    QTest::newRow("activo texto") << Json {{"id", "p1"}, {"nombre", "A"}, {"activo", "si"}} << true << true;
    QTest::newRow("id numérico") << Json {{"id", 1}, {"nombre", "A"}} << true << true;
    QTest::newRow("cuit número") << Json {{"id", "p1"}, {"nombre", "A"}, {"cuit", 20123}} << true << true;
}

void TestProveedores::lectorProveedor()
{
    QFETCH(Json, json);
    QFETCH(bool, activo);
    QFETCH(bool, falla);
    // Refused rows stop here, since reading the model again for the comparison would throw outside
    // the macro.
    if (falla) {
        QVERIFY_THROWS_EXCEPTION(FormatError, ProveedorModel::fromJson(json));
        return;
    }
    QCOMPARE(ProveedorModel::fromJson(json).activo, activo);
}

void TestProveedores::lectorCompra_data()
{
    // Each row holds only the keys that differ from compraJsonProveedores(); an empty object
    // leaves the purchase as it is.
    QTest::addColumn<Json>("cambio");
    QTest::addColumn<bool>("falla");
    QTest::newRow("completa") << Json::object() << false;
    // The "sin ..." rows set the key to null; they do not remove it, so they cover null values and
    // not absent keys.
    QTest::newRow("sin estado") << Json {{"estado", nullptr}} << false;
    QTest::newRow("sin items") << Json {{"items", nullptr}} << false;
    QTest::newRow("items vacío") << Json {{"items", Json::array()}} << false;
    QTest::newRow("sin fecha") << Json {{"created_at", nullptr}} << false;
    QTest::newRow("anulada") << Json {{"estado", "anulada"}, {"motivo_anulacion", "Duplicada"}, {"anulada_at", "2026-12-11T10:00:00-03:00"}} << false;
    QTest::newRow("otra forma de pago") << Json {{"forma_pago", "cheque"}} << false;
    // A null "anulada_at" is accepted by the "completa" row, but text that is no date is an error
    // and does not fall back to none.
    QTest::newRow("anulada_at ilegible") << Json {{"anulada_at", "ayer"}} << true;
    QTest::newRow("fecha ilegible") << Json {{"created_at", "10/12/2026"}} << true;
    QTest::newRow("actualiza_costo texto") << Json {{"actualiza_costo", "sí"}} << true;
    // Amounts must be whole numbers: 1.5 is refused, not rounded or truncated.
    QTest::newRow("subtotal decimal") << Json {{"subtotal", 1.5}} << true;
    QTest::newRow("línea sin artículo") << Json {{"items", {{{"cantidad", 1}, {"precio_unitario", 1}, {"subtotal", 1}}}}} << true;
    QTest::newRow("total decimal") << Json {{"total", 470.5}} << true;
}

void TestProveedores::lectorCompra()
{
    QFETCH(Json, cambio);
    QFETCH(bool, falla);
    Json j = compraJsonProveedores();
    // Top-level keys are replaced whole, with no deep merge. The "línea sin artículo" row
    // therefore swaps the entire items array, and nothing of the Gasas line remains.
    for (auto it = cambio.begin(); it != cambio.end(); ++it)
        j[it.key()] = it.value();
    if (falla) {
        QVERIFY_THROWS_EXCEPTION(FormatError, CompraModel::fromJson(j));
        return;
    }
    const CompraModel c = CompraModel::fromJson(j);
    // The checks are chosen by row name. A new accepted row needs its own branch here, otherwise
    // it lands in the last one, which expects "cheque".
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    if (tag == QLatin1String("completa")) {
        QCOMPARE(c.total, 47050);
        QCOMPARE(c.estado, "completada");
        QVERIFY(!c.estaAnulada());
        QCOMPARE(c.proveedorNombre, std::optional<QString>("Droguería del Sur"));
        QCOMPARE(c.usuarioNombre, std::optional<QString>("Luis"));
        QCOMPARE(c.items->size(), 1);
        QCOMPARE(c.items->at(0).descripcion, "Gasas");
        // The model holds the date in local time. Comparing it again in UTC, 14:00 on 10 December,
        // checks the same instant whatever the time zone of the machine running the test.
        QCOMPARE(c.fechaDeCreacion->timeSpec(), Qt::LocalTime);
        QCOMPARE(c.fechaDeCreacion->toUTC(), QDateTime(QDate(2026, 12, 10), QTime(14, 0), Qt::UTC));
    } else if (tag == QLatin1String("sin estado")) {
        // A null state counts as a completed purchase.
        QCOMPARE(c.estado, "completada");
    } else if (tag == QLatin1String("sin items")) {
        // Null items and an empty array stay distinct: the first gives no list at all, the second
        // a list with zero lines.
        QVERIFY(!c.items.has_value());
    } else if (tag == QLatin1String("items vacío")) {
        QVERIFY(c.items.has_value() && c.items->isEmpty());
    } else if (tag == QLatin1String("sin fecha")) {
        QVERIFY(!c.fechaDeCreacion);
    } else if (tag == QLatin1String("anulada")) {
        QVERIFY(c.estaAnulada());
        QCOMPARE(c.motivoDeAnulacion, std::optional<QString>("Duplicada"));
    } else {
        // Reached by the "otra forma de pago" row: the payment method is kept as received, even
        // though the base purchase says "efectivo".
        QCOMPARE(c.formaPago, "cheque");
    }
}

void TestProveedores::cuentaCorriente()
{
    EntornoProveedores e;
    // The {id} in the route stands for a single path segment, so the request for "p/1" matches
    // only if its slash travels as %2F. The payment has a negative amount, and the sign must
    // survive the reading.
    e.servicio.on("GET", "/gestion/api/proveedores/{id}/cuenta-corriente")
            .respond(200, Json {{"saldo", 150000},
                                {"movimientos",
                                 paginaProveedores({{{"id", "m1"}, {"tipo", "pago"}, {"monto", -50000},
                                          {"created_at", "2026-12-01T12:00:00Z"}, {"usuario", nullptr}, {"nota", nullptr}}})}});
    const ProveedorCuentaCorrienteModel c = testkit::run(e.proveedores.cuentaCorriente(QStringLiteral("p/1")));
    QCOMPARE(e.servicio.lastRequest().path, QByteArray("/gestion/api/proveedores/p%2F1/cuenta-corriente"));
    QCOMPARE(c.saldo, 150000);
    QCOMPARE(c.movimientos.data.size(), 1);
    QCOMPARE(c.movimientos.data[0].monto, -50000);
    // Registering the route again changes the reply for the next call. A balance without
    // "movimientos" is refused, not read as an account with no movements.
    e.servicio.on("GET", "/gestion/api/proveedores/{id}/cuenta-corriente").respond(200, Json {{"saldo", 1}});
    QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(e.proveedores.cuentaCorriente(QStringLiteral("p1"))));
}

void TestProveedores::cuerpoProveedor_data()
{
    QTest::addColumn<int>("caso");
    // The body is compared as text, so the order of the keys is part of the expectation.
    QTest::addColumn<QByteArray>("cuerpo");
    // Blank optional fields are left out, not sent as null or "", and "activo" is missing because
    // the test did not set it.
    QTest::newRow("nuevo, opcionales en blanco") << 0 << QByteArray(R"({"nombre":"Droguería"})");
    QTest::newRow("nuevo completo") << 1
                                    << QByteArray(R"({"nombre":"Droguería","cuit":"30-1","contacto":"Ana","direccion":"Calle 1",)"
                                                  R"("telefono":"011","email":"a@b.c"})");
    QTest::newRow("edición, cuit borrado") << 2 << QByteArray(R"({"nombre":"Droguería","activo":false})");
}

void TestProveedores::cuerpoProveedor()
{
    QFETCH(int, caso);
    QFETCH(QByteArray, cuerpo);
    ProveedoresRepository::DatosProveedor d;
    d.nombre = QStringLiteral("  Droguería ");
    // Spaces alone must count as blank. Case 0 keeps these values, case 1 replaces them all, and
    // case 2 replaces only cuit.
    d.cuit = d.contacto = d.direccion = d.telefono = d.email = QStringLiteral("   ");
    if (caso == 1) {
        d.cuit = QStringLiteral(" 30-1 ");
        d.contacto = QStringLiteral("Ana");
        d.direccion = QStringLiteral("Calle 1");
        d.telefono = QStringLiteral("011");
        d.email = QStringLiteral("a@b.c");
    }
    if (caso == 2) {
        // An emptied cuit is omitted just like a blank one, so the edit body carries no trace of
        // it.
        d.cuit.clear();
        d.activo = false;
    }
    // dump() without arguments writes no spaces and leaves UTF-8 unescaped, which is why
    // "Droguería" can appear literally in the expected bytes.
    QCOMPARE(QByteArray::fromStdString(ProveedoresRepository::cuerpoProveedor(d).dump()), cuerpo);
}

void TestProveedores::cuerpoCompra_data()
{
    QTest::addColumn<QString>("factura");
    QTest::addColumn<bool>("actualiza");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::newRow("con factura")
            << "0001-00001234" << true
            << QByteArray(R"({"proveedor_id":"p1","forma_pago":"efectivo","actualiza_costo":true,"numero_factura":"0001-00001234",)"
                          R"("device_id":"dev-1","items":[{"articulo_id":"a1","cantidad":3,"precio_unitario":12350},)"
                          R"({"articulo_id":"a2","cantidad":2,"precio_unitario":5000}]})");
    // Without an invoice number the key disappears, whereas "actualiza_costo" is sent even when
    // false.
    QTest::newRow("sin factura, sin actualizar costo")
            << "" << false
            << QByteArray(R"({"proveedor_id":"p1","forma_pago":"efectivo","actualiza_costo":false,)"
                          R"("device_id":"dev-1","items":[{"articulo_id":"a1","cantidad":3,"precio_unitario":12350},)"
                          R"({"articulo_id":"a2","cantidad":2,"precio_unitario":5000}]})");
}

void TestProveedores::cuerpoCompra()
{
    QFETCH(QString, factura);
    QFETCH(bool, actualiza);
    QFETCH(QByteArray, cuerpo);
    EntornoProveedores e;
    e.servicio.on("POST", "/gestion/api/compras").respond(201, compraJsonProveedores());
    // The two drafts add up to 37050 + 10000 = 47050, the total of the reply. The id "c1" checked
    // below comes from that reply, not from what was sent.
    const auto c = testkit::run(e.compras.crear(QStringLiteral("p1"), QStringLiteral("efectivo"), actualiza, factura,
                                                {draft("a1", 3, 12350), draft("a2", 2, 5000)}));
    QVERIFY(c.has_value());
    QCOMPARE(c->id, "c1");
    QCOMPARE(e.servicio.lastRequest().body, cuerpo);
}

void TestProveedores::busquedas()
{
    EntornoProveedores e;
    e.servicio.on("GET", "/gestion/api/proveedores").respond(200, paginaProveedores({{{"id", "p1"}, {"nombre", "A"}}}));
    e.servicio.on("GET", "/gestion/api/compras").respond(200, paginaProveedores({compraJsonProveedores()}));
    testkit::run(e.proveedores.listar(std::nullopt));
    QVERIFY(!e.servicio.lastRequest().hasQueryItem(QStringLiteral("search")));
    // A null or empty search adds no parameter, but two spaces are sent untouched: this search is
    // not trimmed, unlike the fields of cuerpoProveedor. lastRequest() has to be read right after
    // each call, before the next one takes its place.
    testkit::run(e.proveedores.listar(QString()));
    QVERIFY(!e.servicio.lastRequest().hasQueryItem(QStringLiteral("search")));
    testkit::run(e.proveedores.listar(QStringLiteral("  ")));
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("search")), "  ");
    const auto p = testkit::run(e.proveedores.listar(QStringLiteral("drog")));
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("search")), "drog");
    QCOMPARE(p.data.size(), 1);
    // Called without arguments, the listing still asks for page 1 explicitly.
    const auto compras = testkit::run(e.compras.listar());
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("page")), "1");
    QCOMPARE(compras.data.size(), 1);
}

// A payment is posted with "nota": null without a note; any 2xx is a success, with or without
// "saldo".
void TestProveedores::pago()
{
    EntornoProveedores e;
    e.servicio.on("POST", "/gestion/api/proveedores/{id}/pagos").respond(200, Json {{"saldo", 5000}});
    // The result is the supplier's balance from the reply, 5000, and not the amount paid, 1250.
    QCOMPARE(testkit::run(e.proveedores.registrarPago(QStringLiteral("p1"), QStringLiteral("efectivo"), 1250, std::nullopt)),
             std::optional<qint64>(5000));
    QCOMPARE(e.servicio.lastRequest().body,
             QByteArray(R"({"monto":1250,"forma_pago":"efectivo","nota":null,"device_id":"dev-1"})"));
    e.servicio.on("POST", "/gestion/api/proveedores/{id}/pagos").respond(201, Json {{"ok", true}});
    QCOMPARE(testkit::run(e.proveedores.registrarPago(QStringLiteral("p1"), QStringLiteral("tarjeta"), 1, QStringLiteral("x"))),
             std::nullopt);
    // Even a body that is not JSON gives none. A caller must therefore read none as "paid, balance
    // unknown" and expect failures as exceptions.
    e.servicio.on("POST", "/gestion/api/proveedores/{id}/pagos").respondBytes(200, "listo", "text/plain");
    QCOMPARE(testkit::run(e.proveedores.registrarPago(QStringLiteral("p1"), QStringLiteral("efectivo"), 1, std::nullopt)),
             std::nullopt);
    e.servicio.on("POST", "/gestion/api/proveedores/{id}/pagos").respond(422, Json {{"message", "Supera el saldo"}});
    QVERIFY_THROWS_EXCEPTION(RequestError,
                             testkit::run(e.proveedores.registrarPago(QStringLiteral("p1"), QStringLiteral("efectivo"), 1, std::nullopt)));
}

// A purchase registered or voided, or a supplier saved, with a 2xx reply that cannot be read, is
// done (none); a refusal is still thrown.
void TestProveedores::escriturasAceptadasConRespuestaIlegible()
{
    EntornoProveedores e;
    Json sinArticulo = compraJsonProveedores();
    // Without its article the line makes CompraModel::fromJson throw, as the "línea sin artículo"
    // row shows; crear must turn that into none once the service has answered 201.
    sinArticulo["items"][0].erase("articulo");
    e.servicio.on("POST", "/gestion/api/compras").respond(201, sinArticulo);
    e.servicio.on("POST", "/gestion/api/compras/{id}/anular").respondBytes(200, "ok", "text/plain");
    e.servicio.on("POST", "/gestion/api/proveedores").respond(201, Json {{"nombre", "sin id"}});
    e.servicio.on("PUT", "/gestion/api/proveedores/{id}").respond(200, Json::array());
    QCOMPARE(testkit::run(e.compras.crear(QStringLiteral("p1"), QStringLiteral("efectivo"), false, {}, {draft("a1", 1, 1)})),
             std::nullopt);
    QCOMPARE(testkit::run(e.compras.anular(QStringLiteral("c1"), QStringLiteral("Duplicada"))), std::nullopt);
    QCOMPARE(e.servicio.lastRequest().json(), (Json {{"motivo", "Duplicada"}}));
    QCOMPARE(testkit::run(e.proveedores.crear(Json {{"nombre", "A"}})), std::nullopt);
    QCOMPARE(testkit::run(e.proveedores.actualizar(QStringLiteral("p1"), Json {{"nombre", "A"}})), std::nullopt);
    // One POST only: an unreadable reply must not make the repository send the purchase again,
    // which would register it twice.
    QCOMPARE(e.servicio.requestsTo("POST", "/gestion/api/compras").size(), 1);

    e.servicio.on("POST", "/gestion/api/compras").respond(422, Json {{"message", "Proveedor inactivo"}});
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(e.compras.crear(QStringLiteral("p1"), QStringLiteral("efectivo"),
                                                                        false, {}, {draft("a1", 1, 1)})));
}

void TestProveedores::subtotalQueNoCabe()
{
    QCOMPARE(draft("a", 3, 12350).subtotal(), std::optional<qint64>(37050));
    // With a maximum of 9223372036854775807, half plus one is 4611686018427387904; doubled, it
    // exceeds the maximum by exactly one, so the subtotal is none instead of a wrapped number.
    QCOMPARE(draft("a", 2, std::numeric_limits<qint64>::max() / 2 + 1).subtotal(), std::nullopt);
}

// The class with Q_OBJECT lives in this .cpp, so its moc output is included after it; without that
// the meta-object code would be missing at link time.
QUELVARA_TEST_MAIN(TestProveedores)
#include "tst_proveedores.moc"
