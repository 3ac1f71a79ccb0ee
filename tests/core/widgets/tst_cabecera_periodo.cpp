// The period header: a day, a week or a month, the holder it moves and its buttons.

#include "core/state/state.h"
#include "core/widgets/cabecera_periodo.h"
#include "fake_clock.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <cmath>

// Moves a period header with its arrow buttons and checks that the bound holder, the header's own
// period, its title and its signal agree. Each data row gives the kind of step, a start date, a
// signed number of steps and the expected outcome. The test fixes the clock first, binds the
// header to a holder, clicks the arrows and then goes back to the current period.
class TestCabeceraPeriodo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cabeceraPeriodo_data();
    void cabeceraPeriodo();
};

// The period header: stepping by day, week and month over a month's and a year's end and a
// daylight-saving change, the holder it moves, the current period's button and the arrows' names.
void TestCabeceraPeriodo::cabeceraPeriodo_data()
{
    QTest::addColumn<int>("paso");
    QTest::addColumn<QDate>("inicial");
    QTest::addColumn<int>("pasos");
    QTest::addColumn<QDate>("esperado");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("anterior");
    using P = CabeceraPeriodo::Paso;
    // The week of Wednesday 24/12 starts on Monday 22/12, so one step lands on 29/12 and not on
    // 31/12.
    QTest::newRow("week, from a Wednesday, over the year's end")
            << int(P::semana) << QDate(2025, 12, 24) << 1 << QDate(2025, 12, 29) << "Semana del 29/12 al 4/1"
            << "Semana anterior";
    // Where clocks change on 30/3, going back 168 hours from midnight on 31/3 gives 23:00 on 23/3,
    // so steps must count days.
    QTest::newRow("week back over a clock change") << int(P::semana) << QDate(2025, 3, 31) << -1 << QDate(2025, 3, 24)
                                                   << "Semana del 24/3 al 30/3" << "Semana anterior";
    QTest::newRow("month back over the year's start") << int(P::mes) << QDate(2026, 1, 31) << -1 << QDate(2025, 12, 1)
                                                      << "Diciembre 2025" << "Mes anterior";
    // The result is the first of the month, so the missing 31/2 cannot push the step into March.
    QTest::newRow("month from the 31st") << int(P::mes) << QDate(2026, 1, 31) << 1 << QDate(2026, 2, 1)
                                         << "Febrero 2026" << "Mes anterior";
    QTest::newRow("day over a month's end") << int(P::dia) << QDate(2026, 2, 28) << 1 << QDate(2026, 3, 1)
                                            << "1/3/2026" << "Día anterior";
}

void TestCabeceraPeriodo::cabeceraPeriodo()
{
    QFETCH(int, paso);
    QFETCH(QDate, inicial);
    QFETCH(int, pasos);
    QFETCH(QDate, esperado);
    QFETCH(QString, titulo);
    QFETCH(QString, anterior);
    FakeClock reloj;
    // June 2026 lies outside the rows' dates, so the button for the current period starts out
    // visible.
    reloj.setNow(QDateTime(QDate(2026, 6, 10), QTime(10, 0)));
    FakeClock::Installed instalado(reloj);
    const auto periodo = state::holder<QDate>(inicial);
    state::Container contenedor;
    CabeceraPeriodo cabecera {CabeceraPeriodo::Paso(paso)};
    cabecera.vincular(contenedor, periodo);
    cabecera.show();
    QCOMPARE(cabecera.anterior()->accessibleName(), anterior);
    QVERIFY(!cabecera.siguiente()->accessibleName().isEmpty());
    QVERIFY(!cabecera.actual()->isHidden()); // not the current period
    QSignalSpy movido(&cabecera, &CabeceraPeriodo::movido);
    // The sign picks the arrow and the absolute value the clicks: -1 is one click on the previous
    // one.
    for (int i = 0; i < std::abs(pasos); ++i)
        (pasos > 0 ? cabecera.siguiente() : cabecera.anterior())->click();
    QCOMPARE(contenedor.read(periodo), esperado);
    QCOMPARE(cabecera.periodo(), esperado);
    QCOMPARE(cabecera.titulo()->text(), titulo);
    // Counted before the click on the current period, so only arrow steps are included.
    QCOMPARE(movido.size(), std::abs(pasos));
    cabecera.actual()->click();
    QCOMPARE(contenedor.read(periodo), CabeceraPeriodo::actualDe(CabeceraPeriodo::Paso(paso)));
    QVERIFY(cabecera.actual()->isHidden());
}

QUELVARA_TEST_MAIN(TestCabeceraPeriodo)
#include "tst_cabecera_periodo.moc"
