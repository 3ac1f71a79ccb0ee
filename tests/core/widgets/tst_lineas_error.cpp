// A form's own error line given to the save action: a message shows on the line, none (or an empty
// one) hides it, and a line already gone is left alone.

#include "core/widgets/lineas_error.h"
#include "metatipos_prueba.h"
#include "registro_pruebas.h"

#include <QLabel>
#include <QTest>

class TestLineasError : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lineaSigueAlMensaje_data();
    void lineaSigueAlMensaje();
    void lineaBorradaNoSeToca();
};

void TestLineasError::lineaSigueAlMensaje_data()
{
    QTest::addColumn<std::optional<QString>>("mensaje");
    QTest::addColumn<bool>("visible");
    QTest::newRow("un mensaje") << std::optional<QString>(QStringLiteral("Elegí una cama.")) << true;
    QTest::newRow("ninguno") << std::optional<QString>() << false;
    QTest::newRow("vacío") << std::optional<QString>(QString()) << false;
}

void TestLineasError::lineaSigueAlMensaje()
{
    QFETCH(std::optional<QString>, mensaje);
    QFETCH(bool, visible);
    QWidget ventana;
    auto *linea = new QLabel(QStringLiteral("Un mensaje anterior."), &ventana);
    ventana.show();
    const auto mostrar = enLinea(linea);
    mostrar(mensaje);
    QCOMPARE(linea->isVisible(), visible);
    QCOMPARE(linea->text(), mensaje.value_or(QString()));
    // The next try's message replaces it.
    mostrar(QStringLiteral("No hay camas libres."));
    QVERIFY(linea->isVisible());
    QCOMPARE(linea->text(), QStringLiteral("No hay camas libres."));
}

void TestLineasError::lineaBorradaNoSeToca()
{
    auto *linea = new QLabel;
    const auto mostrar = enLinea(linea);
    delete linea; // the form went before the save's reply
    mostrar(QStringLiteral("Tarde."));
    mostrar(std::nullopt);
}

QUELVARA_TEST_MAIN(TestLineasError)
#include "tst_lineas_error.moc"
