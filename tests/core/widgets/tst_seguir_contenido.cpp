// A scroll area whose content gets taller at the same width (an error text appearing under a field):
// the content gets the height it needs and its last control can be scrolled to, in a bare area
// told to follow it and in the kit's scrolling area.

#include "core/widgets/desplazable.h"
#include "core/widgets/seguir_contenido.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

class TestSeguirContenido : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void contenidoQueCrece_data();
    void contenidoQueCrece();
};

void TestSeguirContenido::contenidoQueCrece_data()
{
    QTest::addColumn<bool>("delKit"); // nuevoDesplazable, else a bare QScrollArea told to follow
    QTest::newRow("área con seguirAltoDelContenido") << false;
    QTest::newRow("nuevoDesplazable") << true;
}

void TestSeguirContenido::contenidoQueCrece()
{
    QFETCH(bool, delKit);
    QWidget ventana;
    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    for (int i = 0; i < 6; ++i)
        columna->addWidget(new QLabel(QStringLiteral("Campo %1").arg(i)));
    auto *error = new QLabel;
    error->setWordWrap(true);
    error->hide();
    columna->addWidget(error);
    auto *ultimo = new QPushButton(QStringLiteral("Guardar"));
    columna->addWidget(ultimo);
    QScrollArea *area = nullptr;
    if (delKit) {
        area = nuevoDesplazable(contenido);
        QCOMPARE(area->focusPolicy(), Qt::NoFocus);
        QCOMPARE(area->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    } else {
        area = new QScrollArea;
        area->setWidgetResizable(true);
        area->setWidget(contenido);
        seguirAltoDelContenido(area);
    }
    (new QVBoxLayout(&ventana))->addWidget(area);
    ventana.resize(320, 200);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QVERIFY(testkit::waitUntil([&]() { return contenido->height() >= contenido->minimumSizeHint().height(); }));
    const int antes = contenido->height();

    // Many lines of error at the same width.
    error->setText(QStringLiteral("El número de documento no es válido. ").repeated(20));
    error->show();
    QVERIFY(testkit::waitUntil([&]() { return contenido->height() > antes + 100; }));
    QVERIFY(testkit::waitUntil([&]() { return contenido->height() >= contenido->heightForWidth(contenido->width()); }));
    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum());
    const QRect enArea(ultimo->mapTo(area->viewport(), QPoint(0, 0)), ultimo->size());
    QVERIFY2(area->viewport()->rect().contains(enArea),
             qPrintable(QStringLiteral("%1 en %2").arg(enArea.bottom()).arg(area->viewport()->height())));
}

QUELVARA_TEST_MAIN(TestSeguirContenido)
#include "tst_seguir_contenido.moc"
