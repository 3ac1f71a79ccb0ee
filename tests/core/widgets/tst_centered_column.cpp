// The page's column: at most its width, centred in a wider place and the whole width (less the
// margins) of a narrower one; filling the height, at the top or centred; and scrolling, where a
// column taller than its place can be scrolled to its end.

#include "core/widgets/centered_column.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

class TestColumnaCentrada : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void columnaEnSuLugar_data();
    void columnaEnSuLugar();
    void columnaDesplazable();
};

void TestColumnaCentrada::columnaEnSuLugar_data()
{
    QTest::addColumn<int>("anchoVentana");
    QTest::addColumn<int>("vertical");
    QTest::addColumn<QRect>("esperado"); // the column's content in the window of 600 high
    using V = VerticalColumna;
    // Margins of 16 all round; a column of 400 at most; its content is 100 high.
    QTest::newRow("ancha: centrada, llena el alto") << 1000 << int(V::Llenar) << QRect(300, 16, 400, 568);
    QTest::newRow("angosta: todo el ancho") << 300 << int(V::Llenar) << QRect(16, 16, 268, 568);
    QTest::newRow("arriba") << 1000 << int(V::Arriba) << QRect(300, 16, 400, 100);
    QTest::newRow("centrada en el alto") << 1000 << int(V::Centro) << QRect(300, 250, 400, 100);
}

void TestColumnaCentrada::columnaEnSuLugar()
{
    QFETCH(int, anchoVentana);
    QFETCH(int, vertical);
    QFETCH(QRect, esperado);
    QWidget ventana;
    auto *contenido = new QWidget;
    contenido->setFixedHeight(100);
    auto *columna = new ColumnaCentrada(400, {.margenes = QMargins(16, 16, 16, 16), .vertical = VerticalColumna(vertical)});
    columna->column()->addWidget(contenido);
    auto *exterior = new QVBoxLayout(&ventana);
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(columna);
    ventana.resize(anchoVentana, 600);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QVERIFY(!columna->desplazable());
    const QRect enVentana(columna->contenido()->mapTo(&ventana, QPoint(0, 0)), columna->contenido()->size());
    QCOMPARE(enVentana, esperado);
    QCOMPARE(contenido->parentWidget(), columna->contenido());
}

// A scrolling column taller than the window scrolls to its last line; the margins follow a change.
void TestColumnaCentrada::columnaDesplazable()
{
    QWidget ventana;
    auto *columna = new ColumnaCentrada(400, {.margenes = QMargins(16, 16, 16, 16), .desplazable = true,
                                              .vertical = VerticalColumna::Arriba});
    QLabel *ultima = nullptr;
    for (int i = 0; i < 40; ++i)
        columna->column()->addWidget(ultima = new QLabel(QStringLiteral("Línea %1").arg(i)));
    auto *exterior = new QVBoxLayout(&ventana);
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(columna);
    ventana.resize(800, 300);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QScrollArea *area = columna->desplazable();
    QVERIFY(area);
    QVERIFY(testkit::waitUntil([&]() { return area->verticalScrollBar()->maximum() > 0; }));
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    QVERIFY(area->viewport()->rect().contains(ultima->mapTo(area->viewport(), QPoint(0, ultima->height() - 1))));
    QCOMPARE(columna->contenido()->width(), 400);

    columna->setMargenes(QMargins(40, 0, 40, 0));
    ventana.resize(420, 300);
    QVERIFY(testkit::waitUntil([&]() { return columna->contenido()->width() == area->viewport()->width() - 80; }));
}

QUELVARA_TEST_MAIN(TestColumnaCentrada)
#include "tst_centered_column.moc"
