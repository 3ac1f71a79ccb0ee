// Amounts in cents worked out by the program: a line's amount and a sum never wrap round; what goes
// past the bound (2^53 - 1 cents, either sign) gives none.

#include "core/importes.h"
#include "metatipos_prueba.h"
#include "registro_pruebas.h"

#include <QTest>

#include <limits>

// linea multiplies a quantity by a price and total adds up lines; both give an empty optional when
// the result is out of bounds, and the rows concentrate on the values around that bound.
class TestImportes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void linea_data();
    void linea();
    void total_data();
    void total();
};

namespace {

constexpr qint64 kTopeImportes = importes::kTope;
constexpr qint64 kMaximoImportes = std::numeric_limits<qint64>::max();

} // namespace

void TestImportes::linea_data()
{
    QTest::addColumn<qint64>("cantidad");
    QTest::addColumn<qint64>("precio");
    QTest::addColumn<std::optional<qint64>>("esperado");
    QTest::newRow("común") << qint64(3) << qint64(150050) << std::optional<qint64>(450150);
    QTest::newRow("devolución") << qint64(-2) << qint64(999) << std::optional<qint64>(-1998);
    // The bound applies to the product, not to the price: zero times the largest qint64 is a valid
    // 0.
    QTest::newRow("cero") << qint64(0) << kMaximoImportes << std::optional<qint64>(0);
    QTest::newRow("justo el tope") << qint64(1) << kTopeImportes << std::optional<qint64>(kTopeImportes);
    QTest::newRow("justo el tope negativo") << qint64(-1) << kTopeImportes << std::optional<qint64>(-kTopeImportes);
    QTest::newRow("un centavo de más") << qint64(1) << kTopeImportes + 1 << std::optional<qint64>();
    // (kTope + 1) / 2 is 2^52, and twice that is 2^53: one cent too many, although it fits easily
    // in a qint64.
    QTest::newRow("pasa el tope sin desbordar") << qint64(2) << (kTopeImportes + 1) / 2 << std::optional<qint64>();
    // The exact product is 2^64 - 4, which would wrap to -4 and look like a valid amount if the
    // bound were checked only after multiplying.
    QTest::newRow("desborda qint64") << qint64(4) << kMaximoImportes / 2 << std::optional<qint64>();
    QTest::newRow("desborda al negativo") << qint64(-3) << kMaximoImportes / 2 << std::optional<qint64>();
}

void TestImportes::linea()
{
    QFETCH(qint64, cantidad);
    QFETCH(qint64, precio);
    QFETCH(std::optional<qint64>, esperado);
    QCOMPARE(importes::linea(cantidad, precio), esperado);
}

void TestImportes::total_data()
{
    QTest::addColumn<QList<std::optional<qint64>>>("lineas"); // none: a line that did not fit
    QTest::addColumn<std::optional<qint64>>("esperado");
    using L = QList<std::optional<qint64>>;
    QTest::newRow("sin líneas") << L {} << std::optional<qint64>(0);
    QTest::newRow("con una devolución") << L {1000, -250, 5} << std::optional<qint64>(755);
    QTest::newRow("justo el tope") << L {kTopeImportes - 1, 1} << std::optional<qint64>(kTopeImportes);
    QTest::newRow("la suma pasa el tope") << L {kTopeImportes, 1} << std::optional<qint64>();
    // The final sum would be kTope - 1, but the partial sum after the second line is already over.
    // The bound holds at each step.
    QTest::newRow("vuelve bajo el tope después") << L {kTopeImportes, 1, -2} << std::optional<qint64>();
    // The second line is out of bounds by itself, even though the three would add up to 6.
    QTest::newRow("una línea fuera del tope") << L {5, kTopeImportes + 1, -kTopeImportes} << std::optional<qint64>();
    // A line without an amount voids the total; skipping it would show 12 as if it were complete.
    QTest::newRow("una línea que no cupo") << L {5, std::nullopt, 7} << std::optional<qint64>();
    QTest::newRow("negativos al tope") << L {-kTopeImportes, -1} << std::optional<qint64>();
}

void TestImportes::total()
{
    QFETCH(QList<std::optional<qint64>>, lineas);
    QFETCH(std::optional<qint64>, esperado);
    // total gets each amount through a function applied to the element; here the elements are the
    // amounts, so it returns them unchanged.
    QCOMPARE(importes::total(lineas, [](const std::optional<qint64> &l) { return l; }), esperado);
}

QUELVARA_TEST_GUILESS_MAIN(TestImportes)
#include "tst_importes.moc"
