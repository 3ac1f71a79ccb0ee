// A colour that is data on a widget: a text in it reads at 4.5:1 or more on its ground (white, a
// given one, or the soft tint of the colour itself) and keeps its hue; a checked box shows it; an
// invalid colour leaves the widget as it was.

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_dato.h"
#include "core/theme/tinte.h"
#include "listas_de_prueba.h"
#include "registro_pruebas.h"

#include <QCheckBox>
#include <QLabel>
#include <QTest>

class TestColorDato : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { AppTheme::light().applyToApplication(); }
    void textoLegible_data();
    void textoLegible();
    void casillaMarcadaEnSuColor();
    void colorInvalidoNoCambiaNada();
};

void TestColorDato::textoLegible_data()
{
    QTest::addColumn<QColor>("color");
    QTest::addColumn<int>("uso");
    QTest::addColumn<QColor>("suelo"); // invalid: not given
    QTest::addColumn<QColor>("fondo"); // what the text is read on
    const QColor pagina = QColor::fromRgba(AppColors::page);
    // The soft ground's strongest tint, under the pointer.
    const auto tinteFuerte = [&](const QColor &c) { return tinte(c, 46 / 255.0, pagina); };
    for (const QRgb rgb : {0xFFFFD54Fu, 0xFF4FC3F7u, 0xFF81C784u, 0xFF5E5675u}) {
        const QColor c = QColor::fromRgba(rgb);
        const QByteArray nombre = c.name().toLatin1();
        QTest::addRow("%s texto", nombre.constData()) << c << int(UsoColorDato::texto) << QColor() << QColor(Qt::white);
        QTest::addRow("%s texto sobre la página", nombre.constData()) << c << int(UsoColorDato::texto) << pagina << pagina;
        QTest::addRow("%s fondo suave", nombre.constData()) << c << int(UsoColorDato::fondoSuave) << QColor() << tinteFuerte(c);
    }
}

void TestColorDato::textoLegible()
{
    QFETCH(QColor, color);
    QFETCH(int, uso);
    QFETCH(QColor, suelo);
    QFETCH(QColor, fondo);
    QLabel etiqueta(QStringLiteral("Mañana"));
    darColorDato(&etiqueta, color, UsoColorDato(uso), suelo);
    etiqueta.ensurePolished();
    const QColor texto = etiqueta.palette().color(QPalette::WindowText);
    QVERIFY2(AppTheme::contraste(texto, fondo) >= 4.5,
             qPrintable(QStringLiteral("%1 sobre %2: %3").arg(texto.name(), fondo.name()).arg(AppTheme::contraste(texto, fondo))));
    QVERIFY(qAbs(texto.hslHue() - color.hslHue()) <= 3);
}

void TestColorDato::casillaMarcadaEnSuColor()
{
    const QColor color(0xE5, 0x39, 0x35);
    QCheckBox casilla(QStringLiteral("Turno noche"));
    darColorDato(&casilla, color, UsoColorDato::casillaMarcada);
    casilla.resize(casilla.sizeHint());
    QCOMPARE(pixelesCercanos(casilla.grab().toImage(), color), 0);
    casilla.setChecked(true);
    QVERIFY(pixelesCercanos(casilla.grab().toImage(), color) > 20);
}

void TestColorDato::colorInvalidoNoCambiaNada()
{
    QLabel etiqueta(QStringLiteral("Sin color"));
    const QColor antes = etiqueta.palette().color(QPalette::WindowText);
    darColorDato(&etiqueta, QColor(), UsoColorDato::texto);
    darColorDato(nullptr, Qt::red, UsoColorDato::texto);
    etiqueta.ensurePolished();
    QCOMPARE(etiqueta.styleSheet(), QString());
    QCOMPARE(etiqueta.palette().color(QPalette::WindowText), antes);
}

QUELVARA_TEST_MAIN(TestColorDato)
#include "tst_color_dato.moc"
