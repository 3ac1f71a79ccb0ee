// The clinical tabs of a resident's record driven offscreen against the fake service.

#include "core/widgets/campos.h"
#include "fake_service.h"
#include "screens/residentes/widgets/pedir_unidades.h"
#include "test_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

namespace {

// The dialog `ventana` shows now, once it is there.
template<typename D>
D *dialogo(QWidget &ventana)
{
    // Each poll looks the dialog up again. If none is ever created this stays null, and the caller
    // must check it before use.
    D *d = nullptr;
    testkit::waitUntil([&]() { return (d = ventana.findChild<D *>()) && d->isVisible(); });
    return d;
}

} // namespace

class TestClinica : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cantidad_data();
    void cantidad();
    void pedirUnidades_data();
    void pedirUnidades();
};

void TestClinica::cantidad_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("texto");
    // Whole amounts lose their decimals, while 12.5 keeps its one.
    QTest::newRow("entero") << 30.0 << "30";
    QTest::newRow("medio") << 12.5 << "12.5";
    QTest::newRow("cero") << 0.0 << "0";
}

void TestClinica::cantidad()
{
    QFETCH(double, valor);
    QFETCH(QString, texto);
    QCOMPARE(_n(valor), texto);
}

void TestClinica::pedirUnidades_data()
{
    QTest::addColumn<QString>("tipeado");
    QTest::addColumn<double>("esperado"); // 0: the dialog refuses it and stays open
    // Comma and point both work as the decimal mark, so "12,5" and "12.5" give 12.5.
    QTest::newRow("coma") << "12,5" << 12.5;
    QTest::newRow("punto") << "12.5" << 12.5;
    QTest::newRow("cero") << "0" << 0.0;
    QTest::newRow("negativo") << "-3" << 0.0;
    QTest::newRow("letras") << "diez" << 0.0;
    QTest::newRow("vacío") << "" << 0.0;
}

void TestClinica::pedirUnidades()
{
    QFETCH(QString, tipeado);
    QFETCH(double, esperado);
    QWidget ventana;
    ventana.resize(600, 400);
    ventana.show();
    // The `::` picks the function under test over the slot of the same name. The call stays
    // pending while the test works the dialog.
    auto resultado = testkit::start(::pedirUnidades(&ventana, QStringLiteral("Enalapril 10 mg")));
    auto *d = dialogo<DialogoUnidades>(ventana);
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), "Reponer Enalapril 10 mg");
    testkit::typeText(d->campo()->editor(), tipeado);
    // The return key confirms nothing.
    QTest::keyClick(d->campo()->editor(), Qt::Key_Return);
    QVERIFY(d->isVisible());
    d->sumar()->click();
    if (esperado > 0) {
        QVERIFY(testkit::waitUntil([&]() { return resultado->done; }));
        // The outer optional says that the call finished, the inner one holds the number.
        QCOMPARE(resultado->value, std::optional<std::optional<double>>(esperado));
        return;
    }
    QVERIFY(d->isVisible());
    QVERIFY(d->error()->isVisible());
    QCOMPARE(d->error()->text(), "Poné un número mayor que 0.");
    // A refusal must not finish the call; the caller gets its answer only on cancelling.
    QVERIFY(!resultado->done);
    d->cancelar()->click();
    QVERIFY(testkit::waitUntil([&]() { return resultado->done; }));
    // Cancelling finishes with a full outer optional around an empty inner one, which differs from
    // having no result yet.
    QCOMPARE(resultado->value, std::optional<std::optional<double>>(std::optional<double>()));
}

QTEST_MAIN(TestClinica)
#include "tst_clinica.moc"
