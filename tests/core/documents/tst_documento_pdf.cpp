// The document kit's letters and its pieces that go on over pages, read back with poppler's tools:
// a document in the standard Helvetica uses only it (Windows-1252, nothing embedded) and measures
// with its metrics; a piece's heading goes with it and comes again over every part it is cut into;
// a row's name goes on every part of the row.

#include "core/documents/documento_pdf.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

namespace dpdf = documento;

// "L001" … "L<n>", one a line.
QString renglonesNumerados(int n)
{
    QStringList out;
    for (int i = 1; i <= n; ++i)
        out << QStringLiteral("L%1").arg(i, 3, 10, QLatin1Char('0'));
    return out.join(u'\n');
}

} // namespace

class TestDocumentoPdf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void letras_data();
    void letras();
    void anchosDeHelvetica();
    void tituloDeLaPieza_data();
    void tituloDeLaPieza();
    void rotuloEnCadaParte();

private:
    QString guardar(const QByteArray &bytes);
    // The text of every page, pdftotext's reading order.
    QStringList paginas(const QString &pdf);
    QTemporaryDir dir_;
    int n_ = 0;
};

void TestDocumentoPdf::initTestCase()
{
    QVERIFY(dir_.isValid());
}

QString TestDocumentoPdf::guardar(const QByteArray &bytes)
{
    const QString ruta = dir_.filePath(QStringLiteral("documento%1.pdf").arg(++n_));
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return ruta;
}

QStringList TestDocumentoPdf::paginas(const QString &pdf)
{
    const QString info = testkit::salidaDe(QStringLiteral("pdfinfo"), {pdf});
    const int n = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info).captured(1).toInt();
    QStringList out;
    for (int p = 1; p <= n; ++p) {
        const QString s = QString::number(p);
        out << testkit::salidaDe(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), QStringLiteral("-f"), s,
                                                                QStringLiteral("-l"), s, pdf, QStringLiteral("-")})
                        .remove(u'\f');
    }
    return out;
}

// The fonts a document names and how its texts read back: Helvetica prints what Windows-1252 has
// (accents, ñ, ¿, ¡, €, typographic quotes) and "?" for the rest; PT Sans prints all of it.
void TestDocumentoPdf::letras_data()
{
    QTest::addColumn<bool>("helvetica");
    QTest::addColumn<QStringList>("fuentes"); // pdffonts lines, as patterns
    QTest::addColumn<QString>("leido");
    QTest::newRow("Helvetica") << true
                               << QStringList {"Helvetica\\s+Type 1\\s+WinAnsi\\s+no", "Helvetica-Bold\\s+Type 1\\s+WinAnsi\\s+no"}
                               << QStringLiteral("Ñandú ¿qué? ¡sí! 5 € “ya” ?ó ?");
    QTest::newRow("PT Sans") << false << QStringList {"PTSans-Regular\\S*\\s+CID TrueType\\s+Identity-H\\s+yes",
                                                      "PTSans-Bold\\S*\\s+CID TrueType\\s+Identity-H\\s+yes"}
                             << QStringLiteral("Ñandú ¿qué? ¡sí! 5 € “ya” Łó");
}

void TestDocumentoPdf::letras()
{
    QFETCH(bool, helvetica);
    QFETCH(QStringList, fuentes);
    QFETCH(QString, leido);

    dpdf::Documento doc(helvetica ? dpdf::Letra::Helvetica : dpdf::Letra::PtSans);
    const QString pdf = guardar(doc.paginas(
            {}, dpdf::texto(QStringLiteral("Ñandú ¿qué?"), {14, true}), dpdf::BloqueP(),
            {{dpdf::texto(QStringLiteral("¡sí! 5 € “ya” Łó 🍵"))}}));

    const QString lista = testkit::salidaDe(QStringLiteral("pdffonts"), {pdf});
    const QStringList filas = lista.split(u'\n', Qt::SkipEmptyParts).sliced(2); // under the column titles
    QCOMPARE(filas.size(), fuentes.size());
    for (const QString &f : fuentes)
        QVERIFY2(lista.contains(QRegularExpression(f)), qPrintable(f + QStringLiteral(" no está en:\n") + lista));
    const QString texto = paginas(pdf).join(u' ').simplified();
    if (helvetica)
        QVERIFY2(texto.contains(leido), qPrintable(texto));
    else
        QVERIFY2(texto.startsWith(leido), qPrintable(texto));
}

// Helvetica's own widths (per 1000 of the size: i 222, M 833, é as e 556, € 556) measure and wrap
// the text, so that a line fills its width and never passes it.
void TestDocumentoPdf::anchosDeHelvetica()
{
    dpdf::Documento doc(dpdf::Letra::Helvetica);
    QCOMPARE(doc.ancho(QStringLiteral("iM"), {10}), 10.55f);
    QCOMPARE(doc.ancho(QStringLiteral("éé€"), {10, true}), 16.68f);
    // "MMMM" is 33.32 wide at 10: four of them and three blanks (2.78) are 141.62.
    const QString cuatro = QStringLiteral("MMMM MMMM MMMM MMMM");
    QCOMPARE(doc.lineas(cuatro, {10}, 141.7f), QStringList {cuatro});
    QCOMPARE(doc.lineas(cuatro, {10}, 141.5f).size(), 2);
}

// A piece with a heading (`titulo`) after a filler that leaves `libre` points of the page's body:
// the heading is over the piece and over every part of it on later pages, and never alone at a
// page's foot.
void TestDocumentoPdf::tituloDeLaPieza_data()
{
    QTest::addColumn<float>("libre");
    QTest::addColumn<int>("renglones"); // of the piece, 12 points each
    QTest::addColumn<QList<int>>("primeros"); // the piece's first line on each page; 0 none

    // The A4 body is 841.89 - 64 = 777.89 tall: 64 lines.
    QTest::newRow("entra") << 200.f << 10 << QList<int> {1};
    QTest::newRow("se corta") << 200.f << 100 << QList<int> {1, 16, 79};
    QTest::newRow("se muda entera") << 100.f << 20 << QList<int> {0, 1};
    QTest::newRow("solo el título cabe") << 20.f << 100 << QList<int> {0, 1, 64};
}

void TestDocumentoPdf::tituloDeLaPieza()
{
    QFETCH(float, libre);
    QFETCH(int, renglones);
    QFETCH(QList<int>, primeros);

    dpdf::Documento doc;
    const dpdf::TamanoPagina a4;
    const float cuerpo = a4.alto - 2 * a4.margen;
    const dpdf::BloqueP titulo = dpdf::texto(QStringLiteral("TITULO"), {10, true}); // 12 points
    const QStringList ps = paginas(guardar(doc.paginas(
            a4, nullptr, dpdf::BloqueP(),
            {{dpdf::espacio(cuerpo - libre)},
             {dpdf::texto(renglonesNumerados(renglones), {10}), nullptr, titulo},
             {dpdf::texto(QStringLiteral("FIN"))}})));

    QCOMPARE(ps.size(), primeros.size());
    int esperado = 1;
    for (qsizetype p = 0; p < ps.size(); ++p) {
        const QStringList ls = ps[p].split(u'\n', Qt::SkipEmptyParts);
        const QStringList conTitulo = ls.filter(QStringLiteral("TITULO"));
        if (primeros[p] == 0) {
            QVERIFY2(conTitulo.isEmpty(), qPrintable(ps[p]));
            continue;
        }
        // The heading once, right above the part; the part's lines in order from where the last
        // page left them.
        QCOMPARE(conTitulo.size(), 1);
        QCOMPARE(ls.first(), QStringLiteral("TITULO"));
        QCOMPARE(ls.value(1), QStringLiteral("L%1").arg(primeros[p], 3, 10, QLatin1Char('0')));
        QCOMPARE(primeros[p], esperado);
        for (const QString &l : ls.sliced(1)) {
            if (l != QLatin1String("FIN"))
                QCOMPARE(l, QStringLiteral("L%1").arg(esperado++, 3, 10, QLatin1Char('0')));
        }
    }
    QCOMPARE(esperado, renglones + 1);
    QVERIFY(ps.last().trimmed().endsWith(QStringLiteral("FIN")));
}

// A row with a name (rotulo) cut over pages: the name at the top of every part, beside the lines
// that go on there; a row whose name does not fit in what a page has left moves to the next page.
void TestDocumentoPdf::rotuloEnCadaParte()
{
    dpdf::Documento doc;
    const dpdf::TamanoPagina a4;
    const float cuerpo = a4.alto - 2 * a4.margen;
    const auto filaCon = [](const QString &nombre, int renglones) {
        return dpdf::filaReglada({dpdf::rotulo(dpdf::texto(nombre, {10, true}), 80),
                               dpdf::flexible(dpdf::texto(renglonesNumerados(renglones), {10}))},
                              0.5f);
    };
    // 100 lines from the first page's last 200 points on (16, 64 and 20 lines); then, 30 points from
    // the third page's foot, a row of 80 lines whose three-line name (36 points) cannot start there.
    const QStringList ps = paginas(guardar(doc.paginas(
            a4, nullptr, dpdf::BloqueP(),
            {{dpdf::espacio(cuerpo - 200)},
             {filaCon(QStringLiteral("Lunes"), 100)},
             {dpdf::espacio(cuerpo - 20 * 12 - 30)},
             {filaCon(QStringLiteral("Martes\nMartes\nMartes"), 80)}})));

    QCOMPARE(ps.size(), 5);
    const QList<std::pair<QString, int>> partes {
            {QStringLiteral("Lunes"), 1}, {QStringLiteral("Lunes"), 17}, {QStringLiteral("Lunes"), 81},
            {QStringLiteral("Martes"), 1}, {QStringLiteral("Martes"), 65}};
    for (qsizetype p = 0; p < ps.size(); ++p) {
        const auto &[nombre, primero] = partes[p];
        // At the top the name, whole, beside the first line that goes on there; no other row's.
        const bool lunes = nombre == QLatin1String("Lunes");
        QVERIFY2(ps[p].startsWith(nombre), qPrintable(ps[p]));
        QCOMPARE(QRegularExpression(QStringLiteral("\\bL(\\d{3})\\b")).match(ps[p]).captured(1).toInt(), primero);
        QCOMPARE(ps[p].count(nombre), lunes ? 1 : 3);
        QVERIFY(!ps[p].contains(lunes ? QStringLiteral("Martes") : QStringLiteral("Lunes")));
    }
}

QUELVARA_TEST_GUILESS_MAIN(TestDocumentoPdf)
#include "tst_documento_pdf.moc"
