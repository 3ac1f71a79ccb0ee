// The e-invoicing and sale models on their edge cases, the sale's history row, the e-invoicing repository's requests
// against the fake service (paths, bodies, the test call's refusal rule) and its state entry, which
// turns a failed read into the inactive state without keeping it once unwatched.

#include "core/network/api_client.h"
#include "fake_service.h"
#include "metatipos_prueba.h"
#include "models/arca_model.h"
#include "models/venta_model.h"
#include "providers/arca_providers.h"
#include "registro_pruebas.h"
#include "screens/comun/venta_historial_item.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QLabel>
#include <QTest>
#include <QVBoxLayout>

namespace {

const QString kBaseArcaVenta = QStringLiteral("/gestion/api");

// The base on which tests add or remove fields; what it leaves out must be filled by the model's
// defaults. Amounts are whole hundredths.
Json comprobanteMinimo()
{
    return Json {{"id", "c1"}, {"letra", "B"}, {"tipo", 6}, {"punto_venta", 3}, {"importe_total", 12100}, {"importe_neto", 10000}};
}

// The total of 250 is in hundredths too and appears as $2.50 in the history row.
Json ventaMinima()
{
    return Json {{"id", "v1"}, {"numero", 15}, {"total", 250}, {"forma_pago", "efectivo"}, {"tipo_comprobante", "X"}};
}

// Merges only at the top level, so a nested object in extra replaces the old one whole. A null
// value is stored as null, and only kQuitar erases the key, which lets tests tell an absent field
// from a null one.
Json con(Json base, const Json &extra)
{
    for (const auto &[k, v] : extra.items()) {
        if (v.is_discarded())
            base.erase(k);
        else
            base[k] = v;
    }
    return base;
}

// Discarded is a kind that no JSON document can contain, so it cannot be confused with a value
// under test. Parentheses are needed: braces would wrap it in an array.
const Json kQuitar = Json(Json::value_t::discarded);

// The service comes before the container because the client override asks it for its address. That
// lambda captures this, so the environment has to stay where it was built and must not be copied
// or moved.
struct EntornoArcaVenta
{
    FakeService service;
    state::Container container {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(service.url(kBaseArcaVenta));
    })};
    EntornoArcaVenta() { testkit::sesionDePrueba(container, testkit::usuarioDePrueba()); }
    ArcaRepository &repo() { return *container.read(arcaRepositoryProvider); }
    QString ruta(const char *p) const { return kBaseArcaVenta + QString::fromLatin1(p); }
};

} // namespace

// There is no shared state between the slots: those that need the service build their own
// EntornoArcaVenta, and the rest work on JSON alone. Each slot ending in _data supplies the rows
// of the slot with the same name.
class TestArcaVenta : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void comprobante()
    {
        const auto c = ComprobanteArcaModel::fromJson(comprobanteMinimo());
        // The JSON has no estado, and that must read as pending, with the other two states false.
        QVERIFY(c.pendiente() && !c.autorizado() && !c.rechazado());
        QCOMPARE(c.nombreTipo, QStringLiteral("Factura B"));
        // The tax amount is not worked out from the others: total 12100 less net 10000 would be
        // 2100, yet an absent field reads as 0.
        QCOMPARE(c.importeIva, qint64(0));
        QCOMPARE(c.docTipo, qint64(99));
        QCOMPARE(c.docNro, QStringLiteral("0"));
        QCOMPARE(c.ambiente, QStringLiteral("homologacion"));
        QVERIFY(c.esPrueba());
        QCOMPARE(c.condicionIvaReceptor, qint64(5));
        QVERIFY(c.ivaDetalle.isEmpty());

        // The document number arrives as a JSON number too large for 32 bits and must come out as
        // the same digits in text. The rates mix 10.5 and the integer 21, and the rows keep their
        // order.
        const auto d = ComprobanteArcaModel::fromJson(con(comprobanteMinimo(),
                {{"estado", "autorizado"}, {"doc_nro", 20123456789}, {"ambiente", "produccion"},
                 {"iva_detalle", Json::array({{{"alicuota", 10.5}, {"base", 1000}, {"importe", 105}},
                                              {{"alicuota", 21}, {"base", 2000}, {"importe", 420}}})}}));
        QVERIFY(d.autorizado());
        QVERIFY(!d.esPrueba());
        QCOMPARE(d.docNro, QStringLiteral("20123456789"));
        QCOMPARE(d.ivaDetalle, (QList<IvaDetalle> {{10.5, 1000, 105}, {21, 2000, 420}}));
    }

    void fechaDelComprobante_data()
    {
        QTest::addColumn<Json>("valor");
        QTest::addColumn<QDate>("fecha");
        // In the expected column an invalid QDate stands for no value. A date needs two-digit
        // months and days, so "2024-3-5" gives none, and "2024-13-45xxxx" has digits in the right
        // places but no such month. None of these makes the reading fail.
        QTest::newRow("fecha y hora") << Json("2024-03-05T14:10:00-03:00") << QDate(2024, 3, 5);
        QTest::newRow("fecha") << Json("2024-03-05") << QDate(2024, 3, 5);
        QTest::newRow("corta") << Json("2024-3-5") << QDate();
        QTest::newRow("ilegible") << Json("2024-13-45xxxx") << QDate();
        QTest::newRow("null") << Json() << QDate();
    }

    void fechaDelComprobante()
    {
        QFETCH(Json, valor);
        QFETCH(QDate, fecha);
        const auto c = ComprobanteArcaModel::fromJson(con(comprobanteMinimo(), {{"fecha", valor}, {"cae_vence", valor}}));
        // Both date fields get the same input, so the rows hold them to one rule.
        QCOMPARE(c.fecha.value_or(QDate()), fecha);
        QCOMPARE(c.caeVence.value_or(QDate()), fecha);
    }

    void lecturasQueFallan_data()
    {
        // The number picks the model in lecturasQueFallan(): 0 for the invoice, 1 for the
        // configuration and 2 for the sale.
        QTest::addColumn<int>("modelo");
        QTest::addColumn<Json>("json");
        QTest::newRow("comprobante sin letra") << 0 << con(comprobanteMinimo(), {{"letra", kQuitar}});
        // 121.0 is a whole number in value but a decimal in JSON, and amounts accept integers
        // only.
        QTest::newRow("comprobante con total decimal") << 0 << con(comprobanteMinimo(), {{"importe_total", 121.0}});
        // One incomplete tax row fails the whole invoice; it is not skipped or filled with zeros.
        QTest::newRow("fila de iva incompleta") << 0 << con(comprobanteMinimo(), {{"iva_detalle", Json::array({{{"alicuota", 21}}})}});
        QTest::newRow("configuración sin punto de venta") << 1 << Json {{"cuit", "1"}, {"razon_social", "R"}, {"condicion_iva", "exento"}};
        QTest::newRow("venta sin numero") << 2 << con(ventaMinima(), {{"numero", kQuitar}});
        // A sale is stricter than an invoice here: an unreadable created_at throws, while an
        // unreadable fecha or cae_vence only leaves the date empty.
        QTest::newRow("venta con fecha ilegible") << 2 << con(ventaMinima(), {{"created_at", "ayer"}});
        QTest::newRow("items no lista") << 2 << con(ventaMinima(), {{"items", "x"}});
        QTest::newRow("línea sin artículo") << 2 << con(ventaMinima(), {{"items", Json::array({{{"id", "i"}, {"cantidad", 1}, {"precio_unitario", 1}, {"subtotal", 1}}})}});
    }

    void lecturasQueFallan()
    {
        QFETCH(int, modelo);
        QFETCH(Json, json);
        const auto leer = [&]() {
            if (modelo == 0)
                ComprobanteArcaModel::fromJson(json);
            else if (modelo == 1)
                ArcaConfiguracionModel::fromJson(json);
            else
                VentaModel::fromJson(json);
        };
        QVERIFY_THROWS_EXCEPTION(FormatError, leer());
    }

    void configuracion()
    {
        const Json base {{"cuit", "20123456789"}, {"razon_social", "Sol SRL"}, {"condicion_iva", "responsable_inscripto"}, {"punto_venta", 4}};
        // The start date is kept as text and cut to its day, so "2019-07-01T00:00:00.000000Z"
        // becomes "2019-07-01". An unreadable certificate date gives no value and does not throw.
        const auto c = ArcaConfiguracionModel::fromJson(
                con(base, {{"inicio_actividades", "2019-07-01T00:00:00.000000Z"}, {"certificado_vence", "no es fecha"}}));
        QCOMPARE(c.concepto, qint64(1));
        QCOMPARE(c.ambiente, QStringLiteral("homologacion"));
        QVERIFY(!c.activo && !c.tieneClave && !c.tieneCertificado);
        QCOMPARE(c.inicioActividades, std::optional<QString>(QStringLiteral("2019-07-01")));
        QVERIFY(!c.certificadoVence);
        // The start date is not checked as a date: a text as short as "2019" passes through
        // unchanged.
        const auto d = ArcaConfiguracionModel::fromJson(con(base, {{"inicio_actividades", "2019"}, {"certificado_vence", "2027-01-31T12:00:00Z"}}));
        QCOMPARE(d.inicioActividades, std::optional<QString>(QStringLiteral("2019")));
        // Both sides are compared in UTC, so the result does not depend on the machine's time
        // zone.
        QCOMPARE(d.certificadoVence.value_or(QDateTime()).toUTC(), QDateTime(QDate(2027, 1, 31), QTime(12, 0), Qt::UTC));
    }

    void estadoEsPrueba_data()
    {
        QTest::addColumn<Json>("json");
        QTest::addColumn<bool>("prueba");
        // An absent environment counts as testing; of these rows only an explicit "produccion"
        // turns it off.
        QTest::newRow("sin ambiente") << Json::object() << true;
        QTest::newRow("homologación") << Json {{"ambiente", "homologacion"}} << true;
        QTest::newRow("producción") << Json {{"ambiente", "produccion"}, {"activo", true}} << false;
    }

    void estadoEsPrueba()
    {
        QFETCH(Json, json);
        QFETCH(bool, prueba);
        QCOMPARE(ArcaEstado::fromJson(json).esPrueba(), prueba);
    }

    void venta_data()
    {
        QTest::addColumn<Json>("extra");
        QTest::addColumn<QString>("estado");
        QTest::addColumn<bool>("anulada");
        QTest::addColumn<bool>("point");
        QTest::addColumn<bool>("comprobante");
        QTest::newRow("mínima") << Json::object() << "completada" << false << false << false;
        QTest::newRow("anulada") << Json {{"estado", "anulada"}} << "anulada" << true << false << false;
        // The comparison is case-sensitive: "ANULADA" is kept as it came but does not make the
        // sale cancelled.
        QTest::newRow("ANULADA") << Json {{"estado", "ANULADA"}} << "ANULADA" << false << false << false;
        // The presence of a Point payment is not enough; of the two states tried, only "aprobado"
        // counts as paid that way.
        QTest::newRow("point pendiente") << Json {{"point_cobro", {{"estado", "pendiente"}}}} << "completada" << false << false << false;
        QTest::newRow("point aprobado") << Json {{"point_cobro", {{"estado", "aprobado"}}}} << "completada" << false << true << false;
        // An empty array where the invoice object would be means there is no invoice, and it must
        // not fail the reading.
        QTest::newRow("comprobante lista") << Json {{"comprobante_arca", Json::array()}} << "completada" << false << false << false;
        QTest::newRow("comprobante") << Json {{"comprobante_arca", comprobanteMinimo()}} << "completada" << false << false << true;
    }

    void venta()
    {
        QFETCH(Json, extra);
        QFETCH(QString, estado);
        QFETCH(bool, anulada);
        QFETCH(bool, point);
        QFETCH(bool, comprobante);
        const auto v = VentaModel::fromJson(con(ventaMinima(), extra));
        QCOMPARE(v.estado, estado);
        QCOMPARE(v.estaAnulada(), anulada);
        QCOMPARE(v.cobradaConPoint, point);
        QCOMPARE(v.comprobanteArca.has_value(), comprobante);
        QVERIFY(!v.offline);
        // Absent items mean that the lines were not sent, which differs from a sale with an empty
        // list, as ventaCompleta() checks.
        QVERIFY(!v.items);
        QCOMPARE(v.numero, std::optional<qint64>(15));
    }

    void ventaCompleta()
    {
        // The seller is an object in the JSON and only its name is kept; a null customer reads as
        // none. The empty items array must give a list that is present and empty.
        const auto v = VentaModel::fromJson(con(ventaMinima(),
                {{"created_at", "2025-03-05T12:07:00Z"}, {"vendedor", {{"name", "Ana"}}}, {"cliente", nullptr},
                 {"subtotal", 300}, {"descuento", 50}, {"items", Json::array()}}));
        QCOMPARE(v.createdAt.value_or(QDateTime()).toUTC(), QDateTime(QDate(2025, 3, 5), QTime(12, 7), Qt::UTC));
        QCOMPARE(v.vendedor, std::optional<QString>(QStringLiteral("Ana")));
        QVERIFY(!v.cliente);
        QCOMPARE(v.items, std::optional<QList<VentaItemModel>>(QList<VentaItemModel>()));
        QCOMPARE(v.descuento, std::optional<qint64>(50));
    }

    void alicuotaDeLinea_data()
    {
        QTest::addColumn<Json>("alicuota");
        QTest::addColumn<double>("esperada");
        // Absent, null and unknown text all fall back to 21. A real 0 must not be mistaken for a
        // missing rate, "exento" also means 0, and text may use a point or a comma for decimals.
        QTest::newRow("ausente") << kQuitar << 21.0;
        QTest::newRow("null") << Json() << 21.0;
        QTest::newRow("cero") << Json(0) << 0.0;
        QTest::newRow("número") << Json(10.5) << 10.5;
        QTest::newRow("texto con punto") << Json("10.5") << 10.5;
        QTest::newRow("texto con coma") << Json("10,5") << 10.5;
        QTest::newRow("exento") << Json("exento") << 0.0;
        QTest::newRow("otro texto") << Json("general") << 21.0;
    }

    void alicuotaDeLinea()
    {
        QFETCH(Json, alicuota);
        QFETCH(double, esperada);
        Json articulo {{"descripcion", "Yerba"}};
        // The marker works only through con(), so here the key is simply left out when the row
        // asks for an absent rate.
        if (!alicuota.is_discarded())
            articulo["alicuota_iva"] = alicuota;
        const auto i = VentaItemModel::fromJson(
                Json {{"id", "i1"}, {"articulo", articulo}, {"cantidad", 2}, {"precio_unitario", 100}, {"subtotal", 200}});
        QCOMPARE(i.alicuotaIva, esperada);
        QCOMPARE(i.descripcion, QStringLiteral("Yerba"));
    }

    void filaDeHistorial_data()
    {
        QTest::addColumn<Json>("extra");
        QTest::addColumn<QString>("titulo");
        QTest::addColumn<QString>("subtitulo");
        QTest::addColumn<QString>("icono");
        // Starts from 09:07 local time and writes it in UTC, so once the row converts it back it
        // reads 09:07 in whatever zone the test runs.
        const QString hora = QDateTime(QDate(2025, 3, 5), QTime(9, 7)).toUTC().toString(Qt::ISODate);
        QTest::newRow("completa") << Json {{"created_at", hora.toStdString()}} << "Venta #15 · $2.50"
                                  << "05/03/2025 09:07 · Efectivo" << "long_receipt";
        // Without a time the subtitle begins with the separator. The payment method, the Point
        // note and the cancellation follow in that order, the icon changes to "block", and 123456
        // becomes $1234.56 with no thousands separator.
        QTest::newRow("anulada con Point sin hora")
                << Json {{"estado", "anulada"}, {"forma_pago", "mercado_pago"}, {"total", 123456}, {"point_cobro", {{"estado", "aprobado"}}}}
                << "Venta #15 · $1234.56" << " · Mercado Pago · Cobrada con Mercado Pago · Anulada" << "block";
    }

    void filaDeHistorial()
    {
        QFETCH(Json, extra);
        QFETCH(QString, titulo);
        QFETCH(QString, subtitulo);
        QFETCH(QString, icono);
        const auto venta = VentaModel::fromJson(con(ventaMinima(), extra));
        // Declared before the window so that it outlives the row, whose callback holds a reference
        // to it.
        int toques = 0;
        QWidget ventana;
        auto *columna = new QVBoxLayout(&ventana);
        auto *fila = new VentaHistorialItem(venta, [&toques]() { ++toques; });
        columna->addWidget(fila);
        ventana.resize(480, 80);
        ventana.show();
        QCOMPARE(fila->findChild<QLabel *>(QStringLiteral("ventaTitulo"))->text(), titulo);
        QCOMPARE(fila->findChild<QLabel *>(QStringLiteral("ventaSubtitulo"))->text(), subtitulo);
        QCOMPARE(fila->findChild<QLabel *>(QStringLiteral("ventaIcono"))->property("icono").toString(), icono);
        QTest::mouseClick(fila, Qt::LeftButton);
        QCOMPARE(toques, 1);
        QVERIFY(testkit::foto(&ventana, QStringLiteral("venta-historial-") + QString::fromUtf8(QTest::currentDataTag())));
    }

    void etiquetas()
    {
        // Only the brand has both words capitalised; "cuenta_corriente" gets one capital, so the
        // labels are not all made by capitalising every word.
        QCOMPARE(etiquetaFormaPago(QStringLiteral("mercado_pago")), QStringLiteral("Mercado Pago"));
        QCOMPARE(etiquetaFormaPago(QStringLiteral("cuenta_corriente")), QStringLiteral("Cuenta corriente"));
        QCOMPARE(etiquetaFormaPago(QStringLiteral("cheque")), QStringLiteral("Cheque"));
    }

    void pedidosDelRepositorio()
    {
        // Each call is followed at once by its check of lastRequest(), since the next call
        // replaces it. The answers are set beforehand, with {id} standing for one path segment.
        EntornoArcaVenta e;
        const Json config {{"cuit", "20123456789"}, {"razon_social", "Sol"}, {"condicion_iva", "exento"}, {"punto_venta", 2}};
        e.service.on("PUT", e.ruta("/arca/configuracion")).respond(200, config);
        e.service.on("POST", e.ruta("/arca/certificado")).respond(200, con(config, {{"tiene_certificado", true}}));
        e.service.on("POST", e.ruta("/arca/pedido-certificado")).respond(200, Json {{"archivo", "pedido.csr"}, {"csr", "-----BEGIN"}});
        e.service.on("POST", e.ruta("/ventas/{id}/facturar")).respond(201, con(comprobanteMinimo(), {{"estado", "autorizado"}}));
        e.service.on("POST", e.ruta("/ventas/{id}/factura/enlace")).respond(200, Json {{"enlace", "https://x/f"}, {"whatsapp", "https://wa.me/?text=x"}});

        // Differs from the configuration that the service returns, so the test can tell the two
        // apart: the body sent must equal datos, while the result comes from the answer.
        const Json datos {{"cuit", "20123456789"}, {"punto_venta", 2}, {"activo", true}};
        QCOMPARE(testkit::run(e.repo().guardar(datos)).puntoVenta, qint64(2));
        QVERIFY(e.service.lastRequest().json() == datos);
        QVERIFY(testkit::run(e.repo().subirCertificado(QStringLiteral("-----BEGIN CERT"))).tieneCertificado);
        QVERIFY(e.service.lastRequest().json() == Json({{"certificado", "-----BEGIN CERT"}}));
        QCOMPARE(testkit::run(e.repo().pedidoCertificado()), (ArcaPedidoCertificado {"pedido.csr", "-----BEGIN"}));
        // The request is a POST without any body, not one with an empty object.
        QVERIFY(e.service.lastRequest().body.isEmpty());
        QVERIFY(testkit::run(e.repo().facturar(QStringLiteral("v/../1?x"))).autorizado());
        // The slashes and the question mark in the id are percent-encoded, so it stays one path
        // segment. Unescaped, "v/../1?x" would change the path and start a query.
        QCOMPARE(e.service.lastRequest().path, QByteArray("/gestion/api/ventas/v%2F..%2F1%3Fx/facturar"));
        QCOMPARE(testkit::run(e.repo().enlaceFactura(QStringLiteral("v1"))).whatsapp, QStringLiteral("https://wa.me/?text=x"));
        QCOMPARE(e.service.lastRequest().path, QByteArray("/gestion/api/ventas/v1/factura/enlace"));
    }

    void configuracionSinHacer_data()
    {
        QTest::addColumn<QByteArray>("cuerpo");
        // Three ways for the service to say that nothing is configured: a null, no body at all and
        // an empty list. Each must give no value and no error.
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("vacío") << QByteArray();
        QTest::newRow("lista") << QByteArray("[]");
    }

    void configuracionSinHacer()
    {
        QFETCH(QByteArray, cuerpo);
        EntornoArcaVenta e;
        // Raw bytes are sent because an empty body cannot be written as a JSON value.
        e.service.on("GET", e.ruta("/arca/configuracion")).respondBytes(200, cuerpo, "application/json");
        QVERIFY(!testkit::run(e.repo().configuracion()));
    }

    void probar_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("cuerpo");
        QTest::addColumn<QString>("mensaje"); // empty: the call fails
        QTest::addColumn<bool>("ok");
        // The counters come as an object keyed by text and are expected as a list of pairs: "1"
        // with 12, then "6" with 340.
        QTest::newRow("ok") << 200 << QByteArray(R"({"message":"Conexión correcta","ultimos":{"1":12,"6":340}})")
                            << "Conexión correcta" << true;
        // A 422 that carries a message is a result, with ok false and the service's words. The
        // same status without a message fails the call like any other error.
        QTest::newRow("422 con mensaje") << 422 << QByteArray(R"({"message":"Certificado vencido"})") << "Certificado vencido" << false;
        QTest::newRow("500 html") << 500 << QByteArray("<html>error</html>") << "" << false;
        QTest::newRow("422 sin mensaje") << 422 << QByteArray(R"({"errors":{}})") << "" << false;
        // A 200 is checked as well: missing counters, or one that is not an integer such as 1.5,
        // fail the call and do not give a partial result.
        QTest::newRow("ok sin ultimos") << 200 << QByteArray(R"({"message":"x"})") << "" << false;
        QTest::newRow("ultimo decimal") << 200 << QByteArray(R"({"message":"x","ultimos":{"1":1.5}})") << "" << false;
    }

    void probar()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, cuerpo);
        QFETCH(QString, mensaje);
        QFETCH(bool, ok);
        EntornoArcaVenta e;
        e.service.on("POST", e.ruta("/arca/probar")).respondBytes(status, cuerpo, "application/json");
        if (mensaje.isEmpty()) {
            QVERIFY_THROWS_EXCEPTION(AppError, testkit::run(e.repo().probar()));
            return;
        }
        const ArcaPruebaResultado r = testkit::run(e.repo().probar());
        QCOMPARE(r.mensaje, mensaje);
        QCOMPARE(r.ok, ok);
        // A refusal carries no counters, so its list must be empty.
        const QList<QPair<QString, qint64>> ultimos = ok ? QList<QPair<QString, qint64>> {{"1", 12}, {"6", 340}}
                                                         : QList<QPair<QString, qint64>> {};
        QCOMPARE(r.ultimos, ultimos);
        QVERIFY(e.service.lastRequest().body.isEmpty());
    }

    // A failed read gives the inactive state, not an error; once nothing watches it, the next use
    // reads again.
    void estadoFallido()
    {
        EntornoArcaVenta e;
        // The reference to the route is kept so that later steps can change its answer while the
        // same container goes on.
        auto &ruta = e.service.on("GET", e.ruta("/arca/estado")).respond(500, Json {{"message", "x"}});
        {
            const ArcaEstado estado = testkit::run(e.container.refresh(arcaEstadoProvider));
            QCOMPARE(estado, ArcaEstado {});
            QVERIFY(estado.esPrueba());
        }
        // The entry has to be gone before the answer changes, so that the next read starts from
        // nothing instead of from the failed result.
        QVERIFY(testkit::waitUntil([&]() { return !e.container.exists(arcaEstadoProvider); }));
        ruta.respond(200, Json {{"activo", true}, {"ambiente", "produccion"}, {"condicion_iva", "responsable_inscripto"}});
        const ArcaEstado estado = testkit::run(e.container.refresh(arcaEstadoProvider));
        QVERIFY(estado.activo);
        QVERIFY(!estado.esPrueba());
        // One request for each of the two reads so far: the failed one was not retried behind the
        // test's back.
        QCOMPARE(e.service.requestsTo("GET", "/gestion/api/arca/estado").size(), 2);

        // With no reply at all (the service out of reach) the state last read stands: a sale made
        // offline keeps its invoice. An answer that is a failure still gives the inactive state.
        e.service.setMode(FakeService::Mode::Refuse);
        // Refusing the connection gives no HTTP reply, unlike the 500 above, and only that case
        // falls back on the state remembered from the successful read.
        QVERIFY(testkit::run(e.container.refresh(arcaEstadoProvider)).activo);
        e.service.setMode(FakeService::Mode::Answer);
        ruta.respond(500, Json {{"message", "x"}});
        QCOMPARE(testkit::run(e.container.refresh(arcaEstadoProvider)), ArcaEstado {});
        e.service.setMode(FakeService::Mode::Refuse);
        // The 500 in between gave the inactive state without replacing what was remembered, so
        // losing the link again brings back the active one.
        QVERIFY(testkit::run(e.container.refresh(arcaEstadoProvider)).activo); // still the last one read
        e.service.setMode(FakeService::Mode::Answer);

        // Another session remembers nothing of this one.
        e.container.set(state::sessionIdentity, QStringLiteral("otra@negocio"));
        e.service.setMode(FakeService::Mode::Refuse);
        // Still out of reach, but under the new identity there is no earlier state to fall back
        // on, so the result is the inactive default.
        QCOMPARE(testkit::run(e.container.refresh(arcaEstadoProvider)), ArcaEstado {});
        e.service.setMode(FakeService::Mode::Answer);
    }
};

QUELVARA_TEST_MAIN(TestArcaVenta)
#include "tst_arca_venta.moc"
