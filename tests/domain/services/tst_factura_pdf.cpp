// The invoice PDF read back with poppler's tools and zbarimg: the ticket's width and its height
// following the content, A4 pages with the lines flowing over them, the totals of each letter, the
// receiver's document, the QR text, the file name, the embedded fonts and texts the fonts lack; and
// the print through the platform's face, which never prints blank issuer data.

#include "providers/arca_providers.h"
#include "core/network/api_client.h"
#include "core/nombres_de_archivo.h"
#include "core/platform/app_services.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "providers/arca_providers.h"
#include "registro_pruebas.h"
#include "services/factura_pdf.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Used both in the client's base address and in the routes of FakeService; the two must agree for
// a request to find its answer.
const QString kApi = QStringLiteral("/gestion/api");

// An authorised voucher that the tests alter field by field. The letter and the type number are
// separate arguments and nothing ties them together, so pass a matching pair: B with 6, A with 1,
// C with 11.
ComprobanteArcaModel comprobante(const QString &letra = QStringLiteral("B"), qint64 tipo = 6)
{
    ComprobanteArcaModel c;
    c.id = QStringLiteral("c1");
    c.estado = QStringLiteral("autorizado");
    c.letra = letra;
    c.tipo = tipo;
    c.nombreTipo = QStringLiteral("Factura ") + letra;
    c.numeroCompleto = QStringLiteral("0003-00000042");
    c.fecha = QDate(2024, 3, 5);
    c.cae = QStringLiteral("74123456789012");
    c.caeVence = QDate(2024, 3, 15);
    c.ambiente = QStringLiteral("produccion");
    // Amounts are in cents: 200000 net plus 21% (42000) gives 242000, printed as "$ 2.420". A test
    // that changes one of these should keep the sum true, unless the difference is what it tests.
    c.importeTotal = 242000;
    c.importeNeto = 200000;
    c.importeIva = 42000;
    c.ivaDetalle = {IvaDetalle {21, 200000, 42000}};
    c.qrUrl = QStringLiteral("https://www.arca.gob.ar/fe/qr/?p=eyJ2ZXIiOjEsImZlY2hhIjoiMjAyNC0wMy0wNSJ9");
    return c;
}

ArcaEstado emisor()
{
    ArcaEstado e;
    e.activo = true;
    e.ambiente = QStringLiteral("produccion");
    e.condicionIva = QStringLiteral("responsable_inscripto");
    e.razonSocial = QStringLiteral("Residencia Los Aromos S.R.L.");
    e.cuit = QStringLiteral("30-71234567-8");
    e.domicilio = QStringLiteral("Av. Siempreviva 742, Córdoba");
    e.ingresosBrutos = QStringLiteral("904-123456-7");
    // Text with a time and an offset on purpose: the document must show just the day, 01/08/2019.
    e.inicioActividades = QStringLiteral("2019-08-01T00:00:00-03:00");
    return e;
}

// The unit price includes IVA, so 121000 at 21% is 100000 net. The subtotal is worked out here and
// cannot disagree with quantity and price.
VentaItemModel item(const QString &desc, qint64 cantidad, qint64 unitario, double alicuota = 21)
{
    VentaItemModel i;
    i.id = desc;
    i.descripcion = desc;
    i.cantidad = cantidad;
    i.precioUnitario = unitario;
    i.subtotal = unitario * cantidad;
    i.alicuotaIva = alicuota;
    return i;
}

// The total stays at 242000 whatever lines are passed, so with other lines it no longer equals
// their sum. The printed totals come from the voucher, as the row with a 10.5% line shows by
// expecting $ 1.652.
VentaModel venta(QList<VentaItemModel> items = {item(QStringLiteral("Pañales adulto talle G"), 2, 121000)})
{
    VentaModel v;
    v.id = QStringLiteral("v1");
    v.numero = 42;
    v.total = 242000;
    v.formaPago = QStringLiteral("efectivo");
    v.items = std::move(items);
    v.cliente = QStringLiteral("María López");
    // Printing and sharing receive the sale alone, so the voucher has to travel inside it. Calls
    // to facturaPdfBytes() pass theirs separately.
    v.comprobanteArca = comprobante();
    return v;
}

} // namespace

class TestFacturaPdf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void textos_data();
    void textos();
    void ticketDeAnchoFijoYAltoDelContenido();
    void lineasEnVariasPaginas();
    void qrDelComprobante();
    void caracteresQueLaLetraNoTiene();
    void nombreDelArchivo_data();
    void nombreDelArchivo();
    void imprimir();
    void sinDatosDelEmisorNoImprime();

private:
    QString guardar(const QByteArray &bytes);
    // "-raw" keeps the text in the order it was written to the page and "-" sends it to standard
    // output. Since simplified() turns line breaks and runs of blanks into one space, an expected
    // string may span columns and lines.
    QString texto(const QByteArray &bytes) { return testkit::salidaDe(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), guardar(bytes), QStringLiteral("-")}).simplified(); }
    QString info(const QByteArray &bytes) { return testkit::salidaDe(QStringLiteral("pdfinfo"), {guardar(bytes)}); }
    QTemporaryDir dir_;
    // Goes up with each save, so files never overwrite each other; texto() and info() on the same
    // bytes write two copies.
    int n_ = 0;
};

void TestFacturaPdf::initTestCase()
{
    QVERIFY(dir_.isValid());
    // Done once for the class; each printing test then puts its own FakePlatform in place to
    // receive the documents.
    appservices::registerPrinting(PlatformChannel::instance());
}

// QUELVARA_PDF_DIR keeps the documents in that folder, to look at them.
QString TestFacturaPdf::guardar(const QByteArray &bytes)
{
    // The temporary folder is used when the variable is not set. A folder given in the variable
    // must already exist, because opening the file does not create it.
    const QString carpeta = qEnvironmentVariable("QUELVARA_PDF_DIR", dir_.path());
    const QString ruta = QDir(carpeta).filePath(QStringLiteral("factura%1.pdf").arg(++n_));
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    // The path is returned even if the file could not be opened; the tool that reads it then finds
    // nothing and the test's expectations fail.
    return ruta;
}

void TestFacturaPdf::textos_data()
{
    QTest::addColumn<ComprobanteArcaModel>("c");
    QTest::addColumn<VentaModel>("v");
    QTest::addColumn<bool>("ticket");
    QTest::addColumn<QStringList>("presentes"); // in the text, whitespace collapsed
    QTest::addColumn<QStringList>("ausentes");

    // Letter A on A4 shows prices without IVA: 121000 / 1.21 = 100000, hence "$ 1.000 $ 2.000" for
    // two units. The price with IVA, "$ 1.210", must not appear anywhere.
    const ComprobanteArcaModel a = comprobante(QStringLiteral("A"), 1);
    QTest::newRow("A en A4: neto de IVA") << a << venta() << false
                                         << QStringList {"FACTURA A", "COD. 001", "P. UNIT. S/IVA", "SUBTOTAL S/IVA",
                                                         "$ 1.000 $ 2.000", "Importe neto gravado $ 2.000",
                                                         "IVA 21% $ 420", "TOTAL $ 2.420", "IVA Responsable Inscripto",
                                                         "Residencia Los Aromos S.R.L.", "N° 0003-00000042",
                                                         "Fecha: 05/03/2024", "CUIT: 30-71234567-8",
                                                         "Ingresos Brutos: 904-123456-7",
                                                         "Inicio de actividades: 01/08/2019",
                                                         "CAE: 74123456789012", "Vencimiento del CAE: 15/03/2024"}
                                         << QStringList {"Bonificación", "Descuento", "Ley 27.743", "PRUEBA",
                                                         "$ 1.210"};
    // The same voucher as a ticket keeps the prices as sold, IVA included, so here it is the net
    // "$ 1.000" that must be missing.
    QTest::newRow("A en ticket: como se vendió") << a << venta() << true
                                                << QStringList {"2 x $ 1.210 $ 2.420", "TOTAL $ 2.420"}
                                                << QStringList {"$ 1.000", "S/IVA"};

    // Two lines, one at 10.5 %: nets 1000.00 + 500.00 = 1500.00 > 1400.00 → a discount of 100.
    ComprobanteArcaModel bonificada = a;
    bonificada.importeNeto = 140000;
    // The parts add up: 21% of 100000 is 21000, 10.5% of 40000 is 4200, and with the net of 140000
    // that makes 165200. The second line's net, 55250 / 1.105 = 50000, is the "$ 500" looked for.
    bonificada.ivaDetalle = {IvaDetalle {21, 100000, 21000}, IvaDetalle {10.5, 40000, 4200}};
    bonificada.importeTotal = 165200;
    QTest::newRow("A con bonificación e IVA 10,5")
            << bonificada
            << venta({item(QStringLiteral("Crema"), 1, 121000), item(QStringLiteral("Leche"), 1, 55250, 10.5)}) << false
            << QStringList {"Bonificación -$ 100", "Importe neto gravado $ 1.400", "IVA 21% $ 210", "IVA 10,5% $ 42",
                            "TOTAL $ 1.652", "$ 500"}
            << QStringList {"Descuento"};
    // The lines' net, 2 x 100000, equals the voucher's 200000, so there is no difference to show
    // as a discount.
    QTest::newRow("A sin bonificación cuando el neto alcanza") << a << venta() << false << QStringList {}
                                                               << QStringList {"Bonificación"};

    VentaModel descontada = venta();
    // For B and C the sale's own discount is printed as "Descuento"; the total remains the
    // voucher's $ 2.420 and is not reduced by it again.
    descontada.descuento = 100000;
    ComprobanteArcaModel b = comprobante(QStringLiteral("B"), 6);
    // An amount with odd cents, so the text must read "$ 242,98", while whole amounts are printed
    // without decimals.
    b.importeIva = 24298;
    // 96 is labelled DNI, and with no receiver condition set on the voucher the text falls back to
    // "Consumidor Final".
    b.docTipo = 96;
    b.docNro = QStringLiteral("30111222");
    QTest::newRow("B con descuento y Ley 27.743")
            << b << descontada << false
            << QStringList {"FACTURA B", "COD. 006", "P. UNIT. SUBTOTAL", "$ 1.210 $ 2.420", "Descuento -$ 1.000",
                            "TOTAL $ 2.420",
                            "Régimen de Transparencia Fiscal al Consumidor (Ley 27.743) - IVA contenido: $ 242,98",
                            "DNI 30111222 · Consumidor Final", "María López"}
            << QStringList {"Bonificación", "Importe neto gravado", "S/IVA"};
    // importeIva is still 42000 here, so the missing Ley 27.743 line follows from the kind of
    // voucher and not from an amount of zero. Document type 80 is labelled CUIT.
    ComprobanteArcaModel cc = comprobante(QStringLiteral("C"), 11);
    cc.docTipo = 80;
    cc.docNro = QStringLiteral("20301112223");
    cc.condicionIvaReceptor = 6;
    QTest::newRow("C sin la línea de la Ley") << cc << descontada << false
                                              << QStringList {"COD. 011", "Descuento -$ 1.000",
                                                              "CUIT 20301112223 · Responsable Monotributo"}
                                              << QStringList {"Ley 27.743", "IVA contenido"};
    ComprobanteArcaModel sinDoc = comprobante();
    // With 99 no document may be printed, not even as a zero. The two expected phrases differ in
    // one capital: "Consumidor Final" is the condition, and the one with a small f stands in for
    // the data that is absent.
    sinDoc.docTipo = 99;
    VentaModel sinCliente = venta();
    sinCliente.cliente.reset();
    QTest::newRow("doc 99: solo la condición") << sinDoc << sinCliente << true
                                              << QStringList {"Consumidor final Consumidor Final"}
                                              << QStringList {"CUIT 0", "DNI"};
    ComprobanteArcaModel otroDoc = comprobante();
    // A type that is neither 80 nor 96 gets no label or number: "Consumidor final" takes the
    // document's place even though the sale names a client.
    otroDoc.docTipo = 86;
    otroDoc.condicionIvaReceptor = 4;
    QTest::newRow("otro documento") << otroDoc << venta() << false
                                    << QStringList {"Consumidor final · IVA Sujeto Exento"} << QStringList {};

    ComprobanteArcaModel prueba = comprobante();
    prueba.ambiente = QStringLiteral("homologacion");
    // Without a number the document shows "N° -", and without a QR address it still carries the
    // authorisation text. The sale has no lines either, so the ticket must cope with all three
    // gaps at once.
    prueba.numeroCompleto.reset();
    prueba.qrUrl.reset();
    QTest::newRow("prueba sin número ni QR")
            << prueba << venta({}) << true
            << QStringList {"COMPROBANTE DE PRUEBA (homologación) - SIN VALIDEZ FISCAL", "N° -",
                            "Comprobante autorizado por ARCA"}
            << QStringList {};
    QTest::newRow("sin líneas: la tabla conserva su encabezado")
            << comprobante() << venta({}) << false << QStringList {"CANT. DESCRIPCIÓN P. UNIT. SUBTOTAL"}
            << QStringList {};
}

void TestFacturaPdf::textos()
{
    QFETCH(ComprobanteArcaModel, c);
    QFETCH(VentaModel, v);
    QFETCH(bool, ticket);
    QFETCH(QStringList, presentes);
    QFETCH(QStringList, ausentes);

    // The issuer is the same in each row, so what differs in the text comes from the voucher, the
    // sale or the paper. A failed check prints the whole text beside the phrase.
    const QString t = texto(facturaPdfBytes(c, emisor(), v, ticket));
    for (const QString &p : presentes)
        QVERIFY2(t.contains(p), qPrintable(p + QStringLiteral(" no está en: ") + t));
    for (const QString &a : ausentes)
        QVERIFY2(!t.contains(a), qPrintable(a + QStringLiteral(" no debería estar en: ") + t));
}

// 80 mm wide whatever the content, one page, as tall as the lines it holds; the fonts embedded.
void TestFacturaPdf::ticketDeAnchoFijoYAltoDelContenido()
{
    // Captures the width and the height from pdfinfo's line, in points of 1/72 inch.
    const QRegularExpression tamano(QStringLiteral("Page size:\\s+([\\d.]+) x ([\\d.]+) pts"));
    const QByteArray corto = facturaPdfBytes(comprobante(), emisor(), venta(), true);
    QList<VentaItemModel> muchas;
    for (int i = 0; i < 40; ++i)
        muchas << item(QStringLiteral("Artículo %1").arg(i), 1, 1000);
    const QByteArray largo = facturaPdfBytes(comprobante(), emisor(), venta(muchas), true);

    const auto mCorto = tamano.match(info(corto));
    const auto mLargo = tamano.match(info(largo));
    QVERIFY(mCorto.hasMatch() && mLargo.hasMatch());
    // 80 mm / 25.4 x 72 = 226.77 points, the same for one line and for forty.
    QCOMPARE(mCorto.captured(1), QStringLiteral("226.77"));
    QCOMPARE(mLargo.captured(1), QStringLiteral("226.77"));
    // The line break after the 1 keeps "Pages: 12" from matching.
    QVERIFY(info(largo).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
    // The long ticket has 39 lines more than the short one, and each must add over 15 points on
    // average: at least 585 in all. A fixed page height would fail here.
    QVERIFY2(mLargo.captured(2).toDouble() > mCorto.captured(2).toDouble() + 39 * 15, qPrintable(mLargo.captured(2)));

    const QString fuentes = testkit::salidaDe(QStringLiteral("pdffonts"), {guardar(corto)});
    // In pdffonts' table the column after the encoding tells whether the font is embedded, so
    // "yes" must follow "Identity-H" directly.
    QVERIFY2(fuentes.contains(QRegularExpression(QStringLiteral("PTSans-Regular\\s+CID TrueType\\s+Identity-H\\s+yes"))),
             qPrintable(fuentes));
    QVERIFY2(fuentes.contains(QRegularExpression(QStringLiteral("PTSans-Bold\\S*\\s+CID TrueType\\s+Identity-H\\s+yes"))),
             qPrintable(fuentes));
    // Helvetica is one of the standard PDF fonts that readers supply themselves; finding it would
    // mean some text was written without the embedded ones.
    QVERIFY(!fuentes.contains(QStringLiteral("Helvetica")));
}

// 300 lines flow over several A4 pages; each page carries the header (with the test banner) and the
// footer; no line is lost or printed twice.
void TestFacturaPdf::lineasEnVariasPaginas()
{
    QList<VentaItemModel> lineas;
    // Padded to three digits, so that no line's name is the beginning of another's, as "Renglón-1"
    // would be of "Renglón-10".
    for (int i = 1; i <= 300; ++i)
        lineas << item(QStringLiteral("Renglón-%1").arg(i, 3, 10, QLatin1Char('0')), 1, 1000);
    ComprobanteArcaModel c = comprobante();
    // Brings the test banner, which gives the header a phrase that can be counted page by page.
    c.ambiente = QStringLiteral("homologacion");
    // Leaves the paper out: the default is A4, as the page size below confirms.
    const QByteArray pdf = facturaPdfBytes(c, emisor(), venta(lineas));

    const auto paginas = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info(pdf));
    QVERIFY(paginas.hasMatch());
    const int n = paginas.captured(1).toInt();
    QVERIFY2(n >= 5, qPrintable(paginas.captured(0)));
    QVERIFY(info(pdf).contains(QStringLiteral("595.28 x 841.89 pts (A4)")));

    const QString t = texto(pdf);
    // The text of all pages is one string, so a phrase that stands once on each page is found
    // exactly n times.
    QCOMPARE(t.count(QStringLiteral("SIN VALIDEZ FISCAL")), n);
    QCOMPARE(t.count(QStringLiteral("Comprobante autorizado por ARCA")), n);
    QCOMPARE(t.count(QStringLiteral("FACTURA B")), n);
    QCOMPARE(t.count(QStringLiteral("CANT. DESCRIPCIÓN")), n); // the table's header again on every page
    // The space after the number closes the name. A count of 0 would be a line lost at a page
    // break, and 2 a line repeated on the next page.
    for (int i = 1; i <= 300; ++i)
        QCOMPARE(t.count(QStringLiteral("Renglón-%1 ").arg(i, 3, 10, QLatin1Char('0'))), 1);
    // The totals are printed once, not on each page. The "$" keeps the "SUBTOTAL" of the table's
    // header out of the count.
    QCOMPARE(t.count(QStringLiteral("TOTAL $")), 1);
}

// The QR code decodes to "qr_url", on the ticket (scaled) and on A4.
void TestFacturaPdf::qrDelComprobante()
{
    // A machine without the decoder skips the test, because a missing tool says nothing about the
    // document.
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg no está instalado");
    for (const bool ticket : {true, false}) {
        const QString pdf = guardar(facturaPdfBytes(comprobante(), emisor(), venta(), ticket));
        const QString base = dir_.filePath(QStringLiteral("qr%1").arg(ticket));
        // With "-singlefile" the image is named after base plus ".png", without a page number,
        // which is the name zbarimg reads below.
        testkit::salidaDe(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("200"), QStringLiteral("-png"),
                                            QStringLiteral("-singlefile"), pdf, base});
        // "--raw" leaves out the code type that zbarimg puts before the data, and trimmed()
        // removes the line break at the end.
        const QString leido = testkit::salidaDe(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"),
                                                                 base + QStringLiteral(".png")})
                                      .trimmed();
        QCOMPARE(leido, *comprobante().qrUrl);
    }
}

// Characters the fonts lack (Chinese, emoji, control characters) leave a readable document with the
// text around them.
void TestFacturaPdf::caracteresQueLaLetraNoTiene()
{
    // One line mixes characters that can be drawn with ones that cannot, including a control
    // character right before "limón", to show that a bad one does not take its neighbours along.
    VentaModel v = venta({item(QStringLiteral("Té 中文 🍵 con\u0007limón ∑ ok"), 1, 1000)});
    v.cliente = QStringLiteral("José 😀 Núñez");
    for (const bool ticket : {true, false}) {
        const QByteArray pdf = facturaPdfBytes(comprobante(), emisor(), v, ticket);
        QVERIFY(pdf.startsWith("%PDF-"));
        const QString t = texto(pdf);
        QVERIFY2(t.contains(QStringLiteral("limón")) && t.contains(QStringLiteral("Té")), qPrintable(t));
        // The emoji takes two UTF-16 units in a QString but must leave a single "?", so the
        // replacement has to work on whole characters.
        QVERIFY2(t.contains(QStringLiteral("José ? Núñez")), qPrintable(t));
        QVERIFY2(t.contains(QStringLiteral("TOTAL $ 2.420")), qPrintable(t));
    }
}

void TestFacturaPdf::nombreDelArchivo_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("numero"); // "<none>": no number
    QTest::addColumn<QString>("archivo");
    QTest::newRow("con número") << "Factura B" << "0003-00000042" << "Factura B 0003-00000042.pdf";
    QTest::newRow("sin número") << "Factura B" << "<none>" << "Factura B.pdf";
    // Each slash and backslash becomes "-", so the name cannot point to another folder. The two
    // dots stay because they are not at the start of the name.
    QTest::newRow("barras") << "Factura A" << "../0003/42\\x" << "Factura A ..-0003-42-x.pdf";
    QTest::newRow("nada") << "" << "<none>" << "factura.pdf";
    // What the service sends is not trusted: no line break, no reversed text, no name too long to write.
    QTest::newRow("salto y marca bidi") << QString(QStringLiteral("Factura\nB") + QChar(0x202E))
                                        << "0003-00000042" << "Factura B 0003-00000042.pdf";
    // A name that begins with a dot would be hidden on Unix, so the dot is dropped.
    QTest::newRow("oculta") << ".Factura" << "<none>" << "Factura.pdf";
    // Each ideogram takes 3 bytes in UTF-8, so the limit counts bytes and not characters: 65 x 3 +
    // 4 for ".pdf" = 199, where one more would give 202. The cut falls between characters and
    // keeps the extension.
    QTest::newRow("ideogramas") << QString(100, QChar(0x6F22)) << "<none>"
                                << QString(QString(65, QChar(0x6F22)) + ".pdf");
}

void TestFacturaPdf::nombreDelArchivo()
{
    QFETCH(QString, tipo);
    QFETCH(QString, numero);
    QFETCH(QString, archivo);
    ComprobanteArcaModel c = comprobante();
    c.nombreTipo = tipo;
    // The column is a plain QString and cannot hold "no value", so the marker is turned into an
    // empty optional here.
    if (numero == QLatin1String("<none>"))
        c.numeroCompleto.reset();
    else
        c.numeroCompleto = numero;
    QCOMPARE(archivoFactura(c), archivo);
    // Checks the expected name, which the line above has just shown to be the one produced, so a
    // row written with too long a name fails as well.
    QVERIFY(archivo.toUtf8().size() <= kMaxBytesNombreDeArchivo);
    QCOMPARE(fechaFactura(QDate(2024, 3, 5)), QStringLiteral("05/03/2024"));
    QCOMPARE(fechaFactura(std::nullopt), QString());
}

// The print dialog gets the document under the voucher's name; the issuer comes from the service.
void TestFacturaPdf::imprimir()
{
    testkit::FakePlatform plataforma;
    FakeService servicio;
    auto cliente = std::make_shared<ApiClient>(servicio.url(kApi));
    // The provider is replaced with a client that points at the fake service, so the printing code
    // asks for the issuer there and not at a configured address.
    state::Container contenedor {state::override(apiClientProvider, [cliente](state::Ref &) { return cliente; })};
    testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba());
    // Gives just the name and the CUIT; the document must be printed without the address and the
    // other issuer data.
    servicio.on("GET", kApi + QStringLiteral("/arca/estado"))
            .respond(200, Json {{"activo", true}, {"razon_social", "Residencia Los Aromos S.R.L."}, {"cuit", "30-71234567-8"}});

    testkit::run(imprimirFactura(contenedor, venta(), true));
    QCOMPARE(plataforma.previews().size(), 1);
    QCOMPARE(plataforma.previews().first().name, QStringLiteral("Factura B 0003-00000042.pdf"));
    // Reads back the bytes handed to the dialog, which proves that the issuer in the service's
    // answer reached the document.
    const QString t = texto(plataforma.previews().first().bytes);
    QVERIFY2(t.contains(QStringLiteral("Residencia Los Aromos S.R.L.")), qPrintable(t));

    QVERIFY(testkit::run(compartirFactura(contenedor, venta())));
    QCOMPARE(plataforma.shares().size(), 1);
    QCOMPARE(plataforma.shares().first().name, QStringLiteral("Factura B 0003-00000042.pdf"));
}

// The state cannot be read (or carries no issuer): nothing is printed and the person is told.
void TestFacturaPdf::sinDatosDelEmisorNoImprime()
{
    // 500 is a state that cannot be read; 200 is one that arrives without a name or CUIT. Both
    // must end in the same message, and each turn has its own platform so that previews start
    // empty.
    for (const int status : {500, 200}) {
        testkit::FakePlatform plataforma;
        FakeService servicio;
        auto cliente = std::make_shared<ApiClient>(servicio.url(kApi));
        state::Container contenedor {state::override(apiClientProvider, [cliente](state::Ref &) { return cliente; })};
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba());
        servicio.on("GET", kApi + QStringLiteral("/arca/estado")).respond(status, Json {{"activo", false}});

        // Stays empty if nothing is thrown, so a print that goes ahead fails the comparison below.
        QString error;
        try {
            testkit::run(imprimirFactura(contenedor, venta(), false));
        } catch (const AppError &e) {
            error = e.message();
        }
        QCOMPARE(error, QStringLiteral("No pudimos leer los datos del emisor. Probá de nuevo."));
        QVERIFY(plataforma.previews().isEmpty());
    }
}

QUELVARA_TEST_MAIN(TestFacturaPdf)
#include "tst_factura_pdf.moc"
