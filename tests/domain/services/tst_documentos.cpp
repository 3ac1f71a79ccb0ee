// Every document (the invoice on A4 and as a ticket, the quote, the weekly menu) with hostile
// content: a thousand lines, a description of a thousand words, a word of eight thousand characters.
// Each keeps all of it (read back with pdftotext), the invoice's QR still reads on every page it is
// on (zbarimg), the ticket goes on over more pages past the tallest page a PDF may have, and each
// is built in a bounded time. What cannot be laid out is refused with a message, never cut off; and
// documents are built off the window's thread.

#include "core/documents/documento_pdf.h"
#include "core/errors.h"
#include "core/segundo_plano.h"
#include "registro_pruebas.h"
#include "services/presupuesto_pdf.h"
#include "services/factura_pdf.h"
#include "services/menu_semanal_pdf.h"
#include "test_helpers.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cmath>

namespace {

enum Documento_ { FacturaA4, Ticket, Presupuesto, Menu };
enum Contenido { MilLineas, MilPalabras, PalabraLarga };

const QString kQr = QStringLiteral("https://www.arca.gob.ar/fe/qr/?p=eyJ2ZXIiOjEsImZlY2hhIjoiMjAyNC0wMy0wNSJ9");

// "L0001" … "L1000", one a line; "w0001 w0002 …"; 8,000 characters without a blank, made of letters no
// other text of the documents has alone ("k" and the number in base 3 with X, Y and Z: "kXXXXXXX",
// "kXXXXXXY", …), so that its pieces can be picked out of the text wherever the lines broke it.
QStringList milLineas()
{
    QStringList out;
    for (int i = 1; i <= 1000; ++i)
        out << QStringLiteral("L%1").arg(i, 4, 10, QLatin1Char('0'));
    return out;
}
QString milPalabras()
{
    QStringList out;
    for (int i = 1; i <= 1000; ++i)
        out << QStringLiteral("w%1").arg(i, 4, 10, QLatin1Char('0'));
    return out.join(QLatin1Char(' '));
}
QString palabraLarga()
{
    QString out;
    for (int i = 0; i < 1000; ++i) {
        out += u'k';
        for (int d = 6, resto = i; d >= 0; --d) {
            int peso = 1;
            for (int k = 0; k < d; ++k)
                peso *= 3;
            out += QChar(u'X' + resto / peso);
            resto %= peso;
        }
    }
    return out;
}

ComprobanteArcaModel comprobanteConQr(const QString &qr = kQr)
{
    ComprobanteArcaModel c;
    c.id = QStringLiteral("c1");
    c.estado = QStringLiteral("autorizado");
    c.letra = QStringLiteral("B");
    c.tipo = 6;
    c.nombreTipo = QStringLiteral("Factura B");
    c.numeroCompleto = QStringLiteral("0003-00000042");
    c.fecha = QDate(2024, 3, 5);
    c.cae = QStringLiteral("74123456789012");
    c.caeVence = QDate(2024, 3, 15);
    c.ambiente = QStringLiteral("produccion");
    c.importeTotal = 242000;
    c.importeNeto = 200000;
    c.importeIva = 42000;
    c.ivaDetalle = {IvaDetalle {21, 200000, 42000}};
    c.qrUrl = qr;
    return c;
}

ArcaEstado emisorMinimo()
{
    ArcaEstado e;
    e.activo = true;
    e.condicionIva = QStringLiteral("responsable_inscripto");
    e.razonSocial = QStringLiteral("Residencia Los Aromos S.R.L.");
    e.cuit = QStringLiteral("30-71234567-8");
    return e;
}

VentaItemModel itemVenta(const QString &desc, double alicuota = 21)
{
    VentaItemModel i;
    i.id = desc.left(20);
    i.descripcion = desc;
    i.cantidad = 1;
    i.precioUnitario = 1000;
    i.subtotal = 1000;
    i.alicuotaIva = alicuota;
    return i;
}

VentaModel ventaDe(const QStringList &descripciones)
{
    VentaModel v;
    v.id = QStringLiteral("v1");
    v.numero = 42;
    v.total = 242000;
    v.formaPago = QStringLiteral("efectivo");
    QList<VentaItemModel> items;
    for (const QString &d : descripciones)
        items << itemVenta(d);
    v.items = items;
    v.comprobanteArca = comprobanteConQr();
    return v;
}

PresupuestoModel presupuesto(const QStringList &descripciones)
{
    PresupuestoModel p;
    p.id = QStringLiteral("p1");
    p.numero = 57;
    p.total = 123400;
    p.subtotal = 123400;
    p.clienteNombre = QStringLiteral("Almacén Sur");
    QList<PresupuestoItemModel> items;
    for (const QString &d : descripciones)
        items << PresupuestoItemModel {QStringLiteral("a1"), d, 1, 1000, 1000};
    p.items = items;
    p.comercio = ComercioPresupuesto {QStringLiteral("Residencia Los Aromos"), {}, {}, {}, {}, {}};
    return p;
}

// The menu with `plato` for every meal of Monday 14/12/2026 (the first meal holds it).
MenuSemanalDoc menu(const QStringList &platos)
{
    MenuSemanalDoc doc {QStringLiteral("Residencia Los Aromos"), QDate(2026, 12, 14), QStringLiteral("General"), {}};
    for (int i = 0; i < platos.size(); ++i)
        doc.menus << MenuModel {QStringLiteral("2026-12-14"), comidasMenu().at(i % comidasMenu().size()).valor,
                                QStringLiteral("General"), platos[i]};
    return doc;
}

} // namespace

class TestDocumentos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void todoElContenido_data();
    void todoElContenido();
    void palabraLargaEnRenglones();
    void qrQueNoEntraSeRechaza();
    void qrLargoEnNivelL();
    void alicuotaQueNoExiste_data();
    void alicuotaQueNoExiste();
    void fueraDelHiloDeLaVentana();
    void leidosSinAvisos_data();
    void leidosSinAvisos();

private:
    QString guardar(const QByteArray &bytes);
    QString texto(const QString &pdf) { return testkit::salidaDe(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")}); }
    // Page n's size in points.
    QSizeF tamano(const QString &pdf, int pagina);
    int paginas(const QString &pdf);
    QString qrDePagina(const QString &pdf, int pagina, int dpi = 200);
    QTemporaryDir dir_;
    int n_ = 0;
};

void TestDocumentos::initTestCase()
{
    QVERIFY(dir_.isValid());
}

// QUELVARA_PDF_DIR keeps the documents in that folder, to look at them.
QString TestDocumentos::guardar(const QByteArray &bytes)
{
    const QString carpeta = qEnvironmentVariable("QUELVARA_PDF_DIR", dir_.path());
    const QString ruta = QDir(carpeta).filePath(QStringLiteral("documento%1.pdf").arg(++n_));
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return ruta;
}

int TestDocumentos::paginas(const QString &pdf)
{
    return QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(testkit::salidaDe(QStringLiteral("pdfinfo"), {pdf})).captured(1).toInt();
}

QSizeF TestDocumentos::tamano(const QString &pdf, int pagina)
{
    const QString n = QString::number(pagina);
    const auto m = QRegularExpression(QStringLiteral("size:\\s+([\\d.]+) x ([\\d.]+) pts"))
                           .match(testkit::salidaDe(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), n, QStringLiteral("-l"), n, pdf}));
    return QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
}

// The QR codes zbarimg reads on page n; of a page taller than ImageMagick takes, its last 1500 pixels.
QString TestDocumentos::qrDePagina(const QString &pdf, int pagina, int dpi)
{
    const QString base = dir_.filePath(QStringLiteral("qr%1").arg(++n_));
    const QString n = QString::number(pagina);
    QStringList args {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-f"), n, QStringLiteral("-l"), n};
    const QSizeF s = tamano(pdf, pagina);
    const int alto = int(std::ceil(s.height() * dpi / 72.0));
    if (alto > 6000)
        args << QStringLiteral("-x") << QStringLiteral("0") << QStringLiteral("-y") << QString::number(alto - 1500)
             << QStringLiteral("-W") << QString::number(int(std::ceil(s.width() * dpi / 72.0))) << QStringLiteral("-H")
             << QStringLiteral("1500");
    testkit::salidaDe(QStringLiteral("pdftoppm"), args << QStringLiteral("-png") << QStringLiteral("-singlefile") << pdf << base);
    return testkit::salidaDe(QStringLiteral("zbarimg"), {QStringLiteral("-q"), QStringLiteral("--raw"), base + QStringLiteral(".png")}).trimmed();
}

void TestDocumentos::todoElContenido_data()
{
    QTest::addColumn<int>("documento");
    QTest::addColumn<int>("contenido");
    const std::pair<const char *, Documento_> documentos[] = {
            {"factura A4", FacturaA4}, {"ticket", Ticket}, {"presupuesto", Presupuesto}, {"menú", Menu}};
    const std::pair<const char *, Contenido> contenidos[] = {
            {"mil líneas", MilLineas}, {"mil palabras", MilPalabras}, {"palabra de 8000", PalabraLarga}};
    for (const auto &[nd, d] : documentos) {
        for (const auto &[nc, c] : contenidos)
            QTest::addRow("%s, %s", nd, nc) << int(d) << int(c);
    }
}

void TestDocumentos::todoElContenido()
{
    QFETCH(int, documento);
    QFETCH(int, contenido);
    const QStringList lineas = contenido == MilLineas ? milLineas()
            : contenido == MilPalabras                ? QStringList {milPalabras()}
                                                      : QStringList {palabraLarga()};

    QElapsedTimer reloj;
    reloj.start();
    QByteArray bytes;
    switch (documento) {
    case FacturaA4:
    case Ticket:
        bytes = facturaPdfBytes(comprobanteConQr(), emisorMinimo(), ventaDe(lineas), documento == Ticket);
        break;
    case Presupuesto:
        bytes = presupuestoPdf(presupuesto(lineas), std::nullopt);
        break;
    default:
        // The menu's thousand lines go in one dish, as its own line breaks.
        bytes = menuSemanalPdf(menu(contenido == MilLineas ? QStringList {lineas.join(QLatin1Char('\n'))} : lineas));
    }
    const qint64 ms = reloj.elapsed();
    QVERIFY2(ms < 5000, qPrintable(QStringLiteral("%1 ms").arg(ms)));

    const QString pdf = guardar(bytes);
    const QString t = texto(pdf);
    const int n = paginas(pdf);
    QVERIFY(n >= 1);
    if (contenido == MilLineas) {
        QSet<QString> vistas;
        int veces = 0;
        for (auto it = QRegularExpression(QStringLiteral("\\bL\\d{4}\\b")).globalMatch(t); it.hasNext(); ++veces)
            vistas.insert(it.next().captured());
        QCOMPARE(vistas.size(), 1000);
        QCOMPARE(veces, 1000);
    } else if (contenido == MilPalabras) {
        QSet<QString> vistas;
        for (auto it = QRegularExpression(QStringLiteral("\\bw\\d{4}\\b")).globalMatch(t); it.hasNext();)
            vistas.insert(it.next().captured());
        QCOMPARE(vistas.size(), 1000);
    } else {
        QString piezas;
        for (const QString &p : t.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts)) {
            if (p.contains(QRegularExpression(QStringLiteral("^[kXYZ]+$"))))
                piezas += p;
        }
        QCOMPARE(piezas.size(), 8000);
        QVERIFY(piezas == palabraLarga());
    }

    // What comes after the lines is there too.
    const QString simple = t.simplified();
    switch (documento) {
    case FacturaA4:
    case Ticket:
        QCOMPARE(simple.count(QStringLiteral("TOTAL $ 2.420")), 1);
        QCOMPARE(simple.count(QStringLiteral("CAE: 74123456789012")), documento == Ticket ? 1 : n);
        break;
    case Presupuesto:
        QCOMPARE(simple.count(QStringLiteral("TOTAL $ 1.234")), 1);
        QCOMPARE(simple.count(QStringLiteral("Documento no válido como factura.")), n);
        break;
    default:
        QVERIFY(simple.contains(QStringLiteral("Domingo 20")));
    }

    if (documento == Ticket) {
        // 80 mm wide; past 14,400 pt the roll goes on over another page.
        for (int p = 1; p <= n; ++p) {
            const QSizeF s = tamano(pdf, p);
            QCOMPARE(s.width(), 226.77);
            QVERIFY2(s.height() <= 14400, qPrintable(QString::number(s.height())));
        }
        if (contenido == MilLineas)
            QVERIFY2(n >= 2, qPrintable(QString::number(n)));
    }
    if ((documento == Ticket || documento == FacturaA4) && !QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty()) {
        // The ticket's QR is at its end; the A4 footer's on every page, which no line runs into.
        QList<int> conQr {n};
        if (documento == FacturaA4) {
            for (int p = 1; p < n; p += n > 8 ? n - 1 : 1)
                conQr << p;
        }
        for (const int p : conQr)
            QVERIFY2(qrDePagina(pdf, p) == kQr, qPrintable(QStringLiteral("página %1 de %2").arg(p).arg(n)));
    }
}

void TestDocumentos::leidosSinAvisos_data()
{
    QTest::addColumn<int>("documento");
    QTest::newRow("factura A4") << int(FacturaA4);
    QTest::newRow("ticket") << int(Ticket);
    QTest::newRow("presupuesto") << int(Presupuesto);
    QTest::newRow("menú") << int(Menu);
}

// Every document's text maps back to its characters (its fonts' ToUnicode maps are well formed):
// a reader finds the accents, the eñe and the signs without a warning.
void TestDocumentos::leidosSinAvisos()
{
    QFETCH(int, documento);
    const QString linea = QStringLiteral("Ñandú «Almacén» — ¿Sí? ¡Ya! 5 € · 2º piso");
    QByteArray bytes;
    switch (documento) {
    case FacturaA4:
    case Ticket:
        bytes = facturaPdfBytes(comprobanteConQr(), emisorMinimo(), ventaDe({linea}), documento == Ticket);
        break;
    case Presupuesto:
        bytes = presupuestoPdf(presupuesto({linea}), std::nullopt);
        break;
    default:
        bytes = menuSemanalPdf(menu({linea}));
    }
    const QString pdf = guardar(bytes);
    QProcess lector;
    lector.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")});
    QVERIFY(lector.waitForFinished(120000));
    QCOMPARE(lector.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(lector.readAllStandardError()), QString());
    QVERIFY(QString::fromUtf8(lector.readAllStandardOutput()).simplified().contains(linea));
}

// A word far wider than the line is broken where it passes the width, in one pass: every line fits,
// every line but the last would not fit one more character, and nothing is lost.
void TestDocumentos::palabraLargaEnRenglones()
{
    documento::Documento doc;
    const documento::Estilo estilo {10};
    const float ancho = 150;
    QString palabra;
    for (int i = 0; palabra.size() < 32767; ++i)
        palabra += QStringLiteral("Ñandú%1iW").arg(i);
    palabra.truncate(32767);

    QElapsedTimer reloj;
    reloj.start();
    const QStringList lineas = doc.lineas(QStringLiteral("corta ") + palabra + QStringLiteral(" fin"), estilo, ancho);
    QVERIFY2(reloj.elapsed() < 2000, qPrintable(QStringLiteral("%1 ms").arg(reloj.elapsed())));

    QVERIFY(lineas.size() > 100);
    QCOMPARE(lineas.first(), QStringLiteral("corta"));
    QVERIFY(lineas.last().endsWith(QStringLiteral(" fin")));
    QString junto;
    for (qsizetype i = 1; i < lineas.size(); ++i) {
        const QString &l = lineas[i];
        QVERIFY2(doc.ancho(l, estilo) <= ancho, qPrintable(l));
        if (i + 1 < lineas.size())
            QVERIFY2(doc.ancho(l + lineas[i + 1].front(), estilo) > ancho, qPrintable(l));
        junto += l;
    }
    QCOMPARE(junto, palabra + QStringLiteral(" fin"));
}

// More than a QR code can hold (2,953 bytes at its lowest correction): the invoice is refused with
// the reason, instead of printing without its QR.
void TestDocumentos::qrQueNoEntraSeRechaza()
{
    VentaModel v = ventaDe({QStringLiteral("Gasas")});
    const ComprobanteArcaModel c = comprobanteConQr(kQr + QStringLiteral("&x=") + QString(3000, u'a'));
    for (const bool ticket : {false, true}) {
        QString error;
        try {
            facturaPdfBytes(c, emisorMinimo(), v, ticket);
        } catch (const AppError &e) {
            error = e.message();
        }
        QVERIFY2(error.contains(QStringLiteral("QR")) && error.contains(QStringLiteral("demasiado largo")), qPrintable(error));
    }
}

// A text past what correction M holds (2,331 bytes) is still drawn, at L, and reads.
void TestDocumentos::qrLargoEnNivelL()
{
    if (QStandardPaths::findExecutable(QStringLiteral("zbarimg")).isEmpty())
        QSKIP("zbarimg no está instalado");
    const QString qr = kQr + QStringLiteral("&x=") + QString(2500, u'a');
    documento::Documento doc;
    const QString pdf = guardar(doc.paginaUnica(300, 20, documento::qr(qr, 260)));
    QCOMPARE(qrDePagina(pdf, 1, 300), qr);
}

void TestDocumentos::alicuotaQueNoExiste_data()
{
    QTest::addColumn<double>("alicuota");
    QTest::addColumn<bool>("vale");
    for (const double a : {0.0, 2.5, 5.0, 10.5, 21.0, 27.0})
        QTest::addRow("%g %%", a) << a << true;
    for (const double a : {-100.0, -21.0, 22.0, 100.0, 1e300, double(NAN)})
        QTest::addRow("%g %%", a) << a << false;
}

// An "A" invoice works out its net prices from each line's IVA rate: a rate that is not one of
// Argentina's is refused with the line and the rate, never divided by.
void TestDocumentos::alicuotaQueNoExiste()
{
    QFETCH(double, alicuota);
    QFETCH(bool, vale);
    ComprobanteArcaModel c = comprobanteConQr();
    c.letra = QStringLiteral("A");
    c.tipo = 1;
    c.nombreTipo = QStringLiteral("Factura A");
    VentaModel v = ventaDe({});
    v.items = QList<VentaItemModel> {itemVenta(QStringLiteral("Gasas"), alicuota)};
    QString error;
    QByteArray pdf;
    try {
        pdf = facturaPdfBytes(c, emisorMinimo(), v, false);
    } catch (const AppError &e) {
        error = e.message();
    }
    if (vale) {
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QVERIFY(pdf.startsWith("%PDF-"));
        return;
    }
    QVERIFY(pdf.isEmpty());
    QVERIFY2(error.contains(QStringLiteral("Gasas")) && error.contains(QStringLiteral("alícuota")), qPrintable(error));
}

// The screens await documents built on a worker thread; its failure comes back as it was thrown.
void TestDocumentos::fueraDelHiloDeLaVentana()
{
    QThread *const ventana = QThread::currentThread();
    QThread *hilo = nullptr;
    const QByteArray pdf = testkit::run(enSegundoPlano([&hilo]() {
        hilo = QThread::currentThread();
        return presupuestoPdf(presupuesto({QStringLiteral("Yerba")}), std::nullopt);
    }));
    QVERIFY(pdf.startsWith("%PDF-"));
    QVERIFY(hilo && hilo != ventana);

    QString error;
    try {
        testkit::run(enSegundoPlano([]() -> QByteArray { throw AppError(QStringLiteral("sin letra")); }));
    } catch (const AppError &e) {
        error = e.message();
    }
    QCOMPARE(error, QStringLiteral("sin letra"));
}

QUELVARA_TEST_GUILESS_MAIN(TestDocumentos)
#include "tst_documentos.moc"
