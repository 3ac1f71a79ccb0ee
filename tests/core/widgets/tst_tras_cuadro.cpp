// Work that waits for a screen's first frame: it runs once, after the widget was painted in its shown
// window; without a frame it runs when its wait ends; never once the widget is gone.

#include "core/widgets/tras_cuadro.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A label that counts its paints.
class EtiquetaQueCuentaPintadas : public QLabel
{
public:
    using QLabel::QLabel;
    int pintadas = 0;

protected:
    void paintEvent(QPaintEvent *evento) override
    {
        ++pintadas;
        QLabel::paintEvent(evento);
    }
};

} // namespace

class TestTrasCuadro : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void correTrasLaPrimeraPintada_data();
    void correTrasLaPrimeraPintada();
    void sinCuadroCorreAlFinDeLaEspera();
    void widgetBorradoNoCorre();
};

void TestTrasCuadro::correTrasLaPrimeraPintada_data()
{
    QTest::addColumn<bool>("yaVisible"); // asked with the window already on screen
    QTest::newRow("antes de mostrarse") << false;
    QTest::newRow("con la ventana ya en pantalla") << true;
}

void TestTrasCuadro::correTrasLaPrimeraPintada()
{
    QFETCH(bool, yaVisible);
    QWidget ventana;
    auto *etiqueta = new EtiquetaQueCuentaPintadas(QStringLiteral("Resumen"));
    (new QVBoxLayout(&ventana))->addWidget(etiqueta);
    ventana.resize(300, 200);
    if (yaVisible) {
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    }
    int corridas = 0;
    int pintadasAlCorrer = -1;
    const int pintadasAntes = etiqueta->pintadas;
    // A wait far longer than the test: only the frame can run it.
    trasSuCuadro(
            etiqueta,
            [&]() {
                ++corridas;
                pintadasAlCorrer = etiqueta->pintadas;
            },
            std::chrono::hours(1));
    QCOMPARE(corridas, 0);
    if (yaVisible)
        etiqueta->update();
    else
        ventana.show();
    QVERIFY(testkit::waitUntil([&]() { return corridas == 1; }));
    QVERIFY2(pintadasAlCorrer > pintadasAntes, qPrintable(QString::number(pintadasAlCorrer)));
    // Later frames run nothing more.
    etiqueta->setText(QStringLiteral("Otro resumen"));
    etiqueta->repaint();
    QCoreApplication::processEvents();
    QCOMPARE(corridas, 1);
}

// A widget that never shows (its window hidden): the work runs when the wait is over.
void TestTrasCuadro::sinCuadroCorreAlFinDeLaEspera()
{
    QWidget ventana;
    auto *etiqueta = new QLabel(QStringLiteral("Oculta"), &ventana);
    int corridas = 0;
    trasSuCuadro(etiqueta, [&]() { ++corridas; }, std::chrono::milliseconds(0));
    QVERIFY(testkit::waitUntil([&]() { return corridas == 1; }));
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QCOMPARE(corridas, 1);
}

void TestTrasCuadro::widgetBorradoNoCorre()
{
    QWidget ventana;
    QPointer<QLabel> etiqueta = new QLabel(QStringLiteral("Se va"), &ventana);
    int corridas = 0;
    trasSuCuadro(etiqueta, [&]() { ++corridas; }, std::chrono::milliseconds(0));
    delete etiqueta;
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    // The wait of 0 ms is over once the window has been exposed; nothing ran.
    QCoreApplication::processEvents();
    QCOMPARE(corridas, 0);
}

QUELVARA_TEST_MAIN(TestTrasCuadro)
#include "tst_tras_cuadro.moc"
