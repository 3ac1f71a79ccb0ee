// The printed weekly menu read back with poppler's tools: one A4 landscape page, the standard
// Helvetica fonts, the week's texts with their accents, each dish inside its column and, however
// long the dishes, everything on the one page.

#include "registro_pruebas.h"
#include "test_helpers.h"
#include "services/menu_semanal_pdf.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The diet goes through fromUtf8 because "Hiposódica" has an accent: read as Latin-1, its two-byte
// ó would become two characters and match no diet. Dates and meals are plain ASCII, so Latin-1 is
// enough for them.
MenuModel plato(const char *fecha, const char *comida, const char *dieta, const QString &texto)
{
    return MenuModel {QString::fromLatin1(fecha), QString::fromLatin1(comida), QString::fromUtf8(dieta), texto};
}

// Monday is 2026-12-14. Besides ordinary dishes, the list holds the awkward ones: two General
// lunches on the same day, of which only the first is expected in print, a dish dated the 21st,
// one day past the week, an emoji that the page's WinAnsi fonts cannot encode, and a line break
// inside a dish.
QList<MenuModel> semana()
{
    return {
            plato("2026-12-14", "desayuno", "General", QStringLiteral("Café con leche")),
            plato("2026-12-14", "almuerzo", "General", QStringLiteral("Ñoquis con estofado")),
            plato("2026-12-14", "almuerzo", "Hiposódica", QStringLiteral("Pollo sin sal")),
            plato("2026-12-14", "almuerzo", "General", QStringLiteral("Segundo plato ignorado")),
            plato("2026-12-16", "colacion", "General", QStringLiteral("Té 🍵 con limón")),
            plato("2026-12-20", "cena", "General", QStringLiteral("Sopa de calabaza\ny budín")),
            plato("2026-12-21", "cena", "General", QStringLiteral("Fuera de la semana")),
            plato("2026-12-17", "merienda", "Hiposódica", QStringLiteral("Galletitas sin sal ¡ricas!")),
    };
}

// Days are the outer loop and meals the inner one, so out[0] is Monday's first meal. With five
// meals this gives 35 dishes, 34 of them with the sentence repeated 12 times.
QList<MenuModel> larguisima()
{
    QList<MenuModel> out;
    const QString largo = QStringLiteral("Guiso de lentejas con zanahoria, zapallo y arroz integral. ").repeated(12);
    for (int d = 0; d < 7; ++d) {
        for (const Opcion &c : comidasMenu()) {
            out << MenuModel {QDate(2026, 12, 14).addDays(d).toString(Qt::ISODate), c.valor,
                              QStringLiteral("General"), largo};
        }
    }
    // Four copies with no space between them leave no place to wrap, so the word has to be split
    // in the middle to fit a column. It replaces that dish's sentence, which is why the later
    // count of "zapallo" leaves one dish out.
    out[0].descripcion = QStringLiteral("Supercalifragilisticoespialidosoextraordinariamentelarguísimo").repeated(4);
    return out;
}

// A word of the page and its box, top-down coordinates (pdftotext -bbox).
struct Palabra
{
    QString texto;
    double x0, y0, x1, y1;
};

// Words of every page come back in one list, each measured from the top of its own page. The
// pattern captures the box first and the text fifth, hence the order of the captures below.
// Entities in the text stay as pdftotext escaped them.
QList<Palabra> palabras(const QString &pdf)
{
    const QString html = testkit::salidaDe(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression re(QStringLiteral(
            R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re"));
    QList<Palabra> out;
    for (auto it = re.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        out << Palabra {m.captured(5), m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                        m.captured(4).toDouble()};
    }
    return out;
}

} // namespace

// Each check builds a MenuSemanalDoc, writes its PDF through guardar and questions the file with
// poppler. QtTest runs the private slots as tests and feeds pagina once per row of pagina_data;
// guardar is not a slot, so it is not taken for a test.
class TestMenuPdf : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void pagina_data();
    void pagina();
    void platosEnSuColumna();
    void nombreDelArchivo();

private:
    QString guardar(const QByteArray &bytes);
    QTemporaryDir dir_;
    int n_ = 0;
};

void TestMenuPdf::initTestCase()
{
    // A failure here stops QtTest from running the other tests, which all need somewhere to write.
    QVERIFY(dir_.isValid());
}

QString TestMenuPdf::guardar(const QByteArray &bytes)
{
    // The counter gives every PDF its own name (menu1.pdf, menu2.pdf), so no row reads the file of
    // an earlier one. QTemporaryDir removes them all when the test object is destroyed.
    const QString ruta = dir_.filePath(QStringLiteral("menu%1.pdf").arg(++n_));
    QFile f(ruta);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
    return ruta;
}

void TestMenuPdf::pagina_data()
{
    QTest::addColumn<QString>("comercio"); // "<none>": no business name
    QTest::addColumn<QString>("dieta");
    QTest::addColumn<int>("platos"); // 0 none, 1 the week above, 2 very long dishes
    QTest::addColumn<QStringList>("presentes"); // in the text, whitespace collapsed
    QTest::addColumn<QStringList>("ausentes");

    const QStringList encabezado {"Desayuno Almuerzo Merienda Cena Colación", "Lunes 14", "Miércoles 16",
                                  "Sábado 19", "Domingo 20"};
    // "Dieta" must be missing because the subtitle names the diet only when it is not General. The
    // emoji comes out as a single "?", and the line break in the soup reads as a space once
    // whitespace is collapsed.
    QTest::newRow("General")
            << "Residencia Los Aromos" << "General" << 1
            << (encabezado
                + QStringList {"Residencia Los Aromos", "Menú de la semana del 14/12/2026 al 20/12/2026",
                               "Café con leche", "Ñoquis con estofado", "Té ? con limón", "Sopa de calabaza y budín"})
            << QStringList {"Dieta", "Pollo sin sal", "Segundo plato", "Fuera de la semana", "Galletitas"};
    // Each diet prints only its own dishes: Monday's lunch is now the chicken, and the General
    // dishes of the same day do not fill in for missing ones.
    QTest::newRow("Hiposódica")
            << "Residencia Los Aromos" << "Hiposódica" << 1
            << (encabezado
                + QStringList {"Menú de la semana del 14/12/2026 al 20/12/2026 · Dieta Hiposódica", "Pollo sin sal",
                               "Galletitas sin sal ¡ricas!"})
            << QStringList {"Ñoquis", "Café con leche"};
    // Without a business name the title falls back to "Residencia", and the days are printed even
    // when no dish falls on them.
    QTest::newRow("semana vacía, sin comercio")
            << "<none>" << "General" << 0 << (encabezado + QStringList {"Residencia", "Martes 15", "Jueves 17"})
            << QStringList {"Dieta"};
    QTest::newRow("comercio en blanco") << "   " << "General" << 0 << QStringList {"Residencia Menú de la semana"}
                                        << QStringList {};
    // A week too long for one page goes on over more pages, every dish printed whole.
    QTest::newRow("platos que no caben") << "Residencia Los Aromos" << "General" << 2
                                         << (encabezado + QStringList {"Guiso de lentejas"})
                                         << QStringList {"…"};
}

void TestMenuPdf::pagina()
{
    QFETCH(QString, comercio);
    QFETCH(QString, dieta);
    QFETCH(int, platos);
    QFETCH(QStringList, presentes);
    QFETCH(QStringList, ausentes);

    MenuSemanalDoc doc;
    if (comercio != QLatin1String("<none>"))
        doc.comercio = comercio;
    doc.lunes = QDate(2026, 12, 14);
    doc.dieta = dieta;
    doc.menus = platos == 1 ? semana() : platos == 2 ? larguisima() : QList<MenuModel> {};
    const QString pdf = guardar(menuSemanalPdf(doc));

    const QString info = testkit::salidaDe(QStringLiteral("pdfinfo"), {pdf});
    // The count is captured instead of matched as a fixed number, since the long week only has to
    // need more than one page, however many that is.
    const QRegularExpressionMatch paginas = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)\\n")).match(info);
    QVERIFY2(paginas.hasMatch(), qPrintable(info));
    if (platos == 2)
        QVERIFY2(paginas.captured(1).toInt() > 1, qPrintable(info));
    else
        QCOMPARE(paginas.captured(1).toInt(), 1);
    QVERIFY2(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+841.89 x 595.276 pts \\(A4\\)"))),
             qPrintable(info));

    const QString fuentes = testkit::salidaDe(QStringLiteral("pdffonts"), {pdf});
    // The space after "Helvetica" keeps the regular font from being satisfied by the
    // "Helvetica-Bold" line, where a hyphen follows the name. Both fonts must be listed as Type 1
    // with WinAnsi encoding.
    for (const char *fuente : {"Helvetica ", "Helvetica-Bold "}) {
        QVERIFY2(fuentes.contains(QRegularExpression(QLatin1String(fuente) + QStringLiteral("\\s+Type 1\\s+WinAnsi"))),
                 qPrintable(fuentes));
    }

    // In the order the page draws them: title, subtitle, header, then each day's cells in column order.
    const QString texto = testkit::salidaDe(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), pdf, QStringLiteral("-")})
                                  .simplified();
    for (const QString &p : presentes)
        QVERIFY2(texto.contains(p), qPrintable(p + QStringLiteral(" no está en: ") + texto));
    for (const QString &a : ausentes)
        QVERIFY2(!texto.contains(a), qPrintable(a + QStringLiteral(" no debería estar en: ") + texto));
    // The sentence names "zapallo" once, so 34 dishes of 12 sentences must give 408. The spaces
    // are removed before looking for the long word because each line it was broken over became a
    // space in the collapsed text.
    if (platos == 2) {
        // Nothing cut: every dish's every word, and the word wider than its column, broken over lines.
        QCOMPARE(texto.count(QStringLiteral("zapallo")), (7 * 5 - 1) * 12);
        QVERIFY(QString(texto).remove(QLatin1Char(' ')).contains(larguisima().first().descripcion));
    }

    // Everything within the margins of the one page.
    for (const Palabra &p : palabras(pdf)) {
        // The margin is 24 points on each side and half a point is allowed for rounding, so x may
        // run from 23.5 to 818.39 and y from 23.5 to 571.78.
        QVERIFY2(p.x0 >= 24 - 0.5 && p.x1 <= 841.89 - 24 + 0.5 && p.y0 >= 24 - 0.5 && p.y1 <= 595.28 - 24 + 0.5,
                 qPrintable(QStringLiteral("%1 fuera: %2,%3-%4,%5").arg(p.texto).arg(p.x0).arg(p.y0).arg(p.x1).arg(p.y1)));
    }
}

// Each dish's words stay inside its meal's column (the first column is 70 wide, the five meals share
// the rest), and a long dish wraps over several lines of its cell.
void TestMenuPdf::platosEnSuColumna()
{
    MenuSemanalDoc doc;
    doc.lunes = QDate(2026, 12, 14);
    doc.dieta = QStringLiteral("General");
    doc.menus = {plato("2026-12-15", "merienda", "General",
                       QStringLiteral("Té con leche, tostadas de pan casero con manteca y dulce de membrillo, "
                                      "y una porción de bizcochuelo de naranja")),
                 plato("2026-12-15", "colacion", "General", QStringLiteral("Yogur"))};
    const QList<Palabra> ps = palabras(guardar(menuSemanalPdf(doc)));

    // The 48 is both side margins. Each meal column is 723.89 / 5 = 144.778 wide, and Merienda,
    // third in order, starts at 24 + 70 + 289.556 = 383.556.
    const double ancho = (841.89 - 48 - 70) / 5;
    const double merienda = 24 + 70 + 2 * ancho;
    QSet<double> renglones;
    int vistas = 0;
    for (const Palabra &p : ps) {
        if (p.texto == QLatin1String("Yogur")) {
            // Colación is two columns to the right of Merienda, and text starts 5 points inside
            // its cell: 677.612 at the least, with the tolerance.
            QVERIFY(p.x0 >= merienda + 2 * ancho + 5 - 0.5);
            continue;
        }
        // Leaves out the title and header at the top of the page and whatever starts in another
        // column. A dish word that strayed sideways would also be skipped here, and it is the
        // count after the loop that notices it.
        if (p.y0 < 80 || p.texto.contains(QStringLiteral("Merienda")) || p.x0 < merienda || p.x0 > merienda + ancho)
            continue;
        ++vistas;
        QVERIFY2(p.x0 >= merienda + 5 - 0.5 && p.x1 <= merienda + ancho - 5 + 0.5, qPrintable(p.texto));
        renglones.insert(p.y0);
    }
    // The dish has exactly 20 words, so this fails if even one was lost or starts outside the
    // column.
    QVERIFY(vistas >= 20);
    // Words on one line share their top coordinate, so the distinct values count the lines the
    // dish was wrapped over.
    QVERIFY2(renglones.size() >= 3, qPrintable(QString::number(renglones.size())));
}

void TestMenuPdf::nombreDelArchivo()
{
    // June 2nd checks that month and day are padded to two digits.
    QCOMPARE(nombreArchivoMenu(QDate(2025, 6, 2)), QStringLiteral("Menu 2025-06-02.pdf"));
}

QUELVARA_TEST_GUILESS_MAIN(TestMenuPdf)
#include "tst_menu_pdf.moc"
