/*
 * Checks the pieces of the home summary by painting them off screen and sampling pixels, then
 * sending synthetic clicks and counting callbacks. Expected colours for translucent paint are
 * computed by `mezcla` and compared through `parecido`. In the pixel tests `sobre` has to run
 * before any coordinate is derived from the widget's width or height, because it is what gives the
 * widget its size. Each `_data` slot feeds rows to the test of the same name.
 */
#include "screens/home/widgets/piezas_resumen.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Renders a widget over a plain ground (the widgets paint with transparency).
QImage sobre(QWidget &w, const QColor &suelo)
{
    w.resize(w.sizeHint());
    QImage img(w.size(), QImage::Format_ARGB32);
    img.fill(suelo);
    // Leaving out `DrawWindowBackground` keeps Qt from filling the widget's own background first,
    // so pixels it does not paint still show `suelo`.
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// `color` at its own alpha over an opaque `suelo`.
QColor mezcla(const QColor &color, const QColor &suelo)
{
    // Source-over blending per channel: white at 0.12 over `kVioleta` gives red 0.12 * 255 + 0.88
    // * 58, about 82, and the whole colour is near (82, 68, 113).
    const qreal a = color.alphaF();
    return QColor::fromRgbF(color.redF() * a + suelo.redF() * (1 - a),
                            color.greenF() * a + suelo.greenF() * (1 - a),
                            color.blueF() * a + suelo.blueF() * (1 - a));
}

bool parecido(const QColor &a, const QColor &b)
{
    // Three steps per channel absorb rounding in the blend and in the 8-bit image. Alpha is not
    // compared.
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

const QColor kVioleta(0x3A, 0x2A, 0x5E);
const QColor kCoral(0xE8, 0x89, 0x6B);

} // namespace

class TestPiezasResumen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void alertaFondoSegunUrgencia_data();
    void alertaFondoSegunUrgencia();
    void botonAltoSegunAncho();
    void tarjetaContorno_data();
    void tarjetaContorno();
    void tarjetaClicSoloConAccion();
};

void TestPiezasResumen::alertaFondoSegunUrgencia_data()
{
    QTest::addColumn<bool>("urgente");
    QTest::addColumn<QColor>("fondo");
    QTest::newRow("urgente") << true << kCoral;
    QTest::newRow("sin urgencia") << false << mezcla(QColor::fromRgbF(1, 1, 1, 0.12f), kVioleta);
}

// Only the ground changes with urgency; the text and the action stay.
void TestPiezasResumen::alertaFondoSegunUrgencia()
{
    QFETCH(bool, urgente);
    QFETCH(QColor, fondo);
    int clics = 0;
    Alerta alerta("alarm", "2 atrasadas", urgente, [&]() { ++clics; });
    QCOMPARE(alerta.text(), "2 atrasadas");
    QCOMPARE(alerta.urgente(), urgente);

    const QImage img = sobre(alerta, kVioleta);
    QVERIFY(alerta.height() >= 16 + 2 * 8);
    QVERIFY(alerta.width() > alerta.fontMetrics().horizontalAdvance(alerta.text()) + 16);
    // Inside the pill, above the text line: the ground only. Outside the round end: the panel.
    QVERIFY2(parecido(img.pixelColor(alerta.width() / 2, 3), fondo),
             qPrintable(img.pixelColor(alerta.width() / 2, 3).name()));
    QVERIFY(parecido(img.pixelColor(0, 0), kVioleta));
    // The white text is drawn.
    bool blanco = false;
    // Starting at x = 34 keeps the scan to the right of the icon, so a white icon pixel cannot
    // pass for text. One near-white pixel on the middle row is enough.
    for (int x = 12 + 16 + 6; x < alerta.width() - 12 && !blanco; ++x)
        blanco = parecido(img.pixelColor(x, alerta.height() / 2), Qt::white);
    QVERIFY(blanco);

    QTest::mouseClick(&alerta, Qt::LeftButton, {}, QPoint(4, alerta.height() / 2));
    QCOMPARE(clics, 1);
}

void TestPiezasResumen::botonAltoSegunAncho()
{
    int clics = 0;
    BotonNuevaVenta ancho(true, "medication", "Ronda de medicación", [&]() { ++clics; });
    BotonNuevaVenta angosto(false, "point_of_sale", "Nueva Venta", {});
    // The wide form is 12 pixels taller: 6 more above and 6 more below.
    QCOMPARE(ancho.sizeHint().height() - angosto.sizeHint().height(), 2 * (24 - 18));
    QCOMPARE(ancho.font().pixelSize(), 26);
    QVERIFY(ancho.font().bold());
    QCOMPARE(ancho.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    const QImage img = sobre(ancho, Qt::white);
    QVERIFY(parecido(img.pixelColor(ancho.width() / 2, 4), kCoral));
    // The white icon sits inside the 24-point left space.
    bool icono = false;
    for (int x = 24; x < 24 + 34 && !icono; ++x)
        icono = parecido(img.pixelColor(x, ancho.height() / 2), Qt::white);
    QVERIFY(icono);

    QTest::mouseClick(&ancho, Qt::LeftButton, {}, QPoint(ancho.width() - 10, ancho.height() - 10));
    QCOMPARE(clics, 1);
    // Passes as long as the click returns normally; `clics` belongs to the other button.
    QTest::mouseClick(&angosto, Qt::LeftButton); // no action: nothing happens
}

void TestPiezasResumen::tarjetaContorno_data()
{
    QTest::addColumn<std::optional<QColor>>("acento");
    QTest::addColumn<QColor>("contorno");
    QTest::newRow("sin acento") << std::optional<QColor>() << QColor(0xE2, 0xDC, 0xEC);
    QTest::newRow("acento rojo") << std::optional(QColor(0xE0, 0x50, 0x5F)) << QColor(0xE0, 0x50, 0x5F, 115);
}

void TestPiezasResumen::tarjetaContorno()
{
    QFETCH(std::optional<QColor>, acento);
    QFETCH(QColor, contorno);
    Tarjeta tarjeta(new QLabel("Caja abierta"), {}, acento);
    // `rgb()` reports every colour as opaque, so alpha needs its own check on the next line; 115
    // of 255 is about 0.451.
    QCOMPARE(tarjeta.contorno().rgb(), contorno.rgb());
    QVERIFY(qAbs(tarjeta.contorno().alphaF() - contorno.alphaF()) < 0.01);

    const QImage img = sobre(tarjeta, Qt::white);
    // Row 0 holds the outline blended with the white ground: the red accent comes out near (241,
    // 176, 183). Row 8 is already past it and must be white.
    QVERIFY2(parecido(img.pixelColor(tarjeta.width() / 2, 0), mezcla(tarjeta.contorno(), Qt::white)),
             qPrintable(img.pixelColor(tarjeta.width() / 2, 0).name()));
    QVERIFY(parecido(img.pixelColor(tarjeta.width() / 2, 8), Qt::white));
    auto *etiqueta = tarjeta.findChild<QLabel *>();
    // Rendering in `sobre` has applied the layout, so the label's position is final here. The
    // 18-pixel margin on each side accounts for the 36 added to the size hint.
    QCOMPARE(etiqueta->geometry().topLeft(), QPoint(18, 18));
    QCOMPARE(tarjeta.sizeHint(), etiqueta->sizeHint() + QSize(36, 36));
}

void TestPiezasResumen::tarjetaClicSoloConAccion()
{
    int clics = 0;
    auto *contenido = new QWidget;
    auto *caja = new QVBoxLayout(contenido);
    auto *etiqueta = new QLabel("3 productos por reponer");
    auto *boton = new QPushButton("Ver");
    int clicsBoton = 0;
    QObject::connect(boton, &QPushButton::clicked, [&]() { ++clicsBoton; });
    caja->addWidget(etiqueta);
    caja->addWidget(boton);
    Tarjeta conAccion(contenido, [&]() { ++clics; });
    conAccion.resize(conAccion.sizeHint());
    conAccion.show();
    // The children need their laid-out geometry before clicks are aimed at them.
    QVERIFY(QTest::qWaitForWindowExposed(&conAccion));

    QTest::mouseClick(&conAccion, Qt::LeftButton, {}, QPoint(5, 5)); // the margin
    QCOMPARE(clics, 1);
    // A plain `QLabel` ignores mouse events, so Qt passes them up through `contenido` to the card,
    // which counts the click.
    QTest::mouseClick(etiqueta, Qt::LeftButton); // a plain text inside
    QCOMPARE(clics, 2);
    // `QPushButton` accepts the press and release, so nothing reaches the card and `clics` stays
    // at 2.
    QTest::mouseClick(boton, Qt::LeftButton); // the content's own button
    QCOMPARE(clicsBoton, 1);
    QCOMPARE(clics, 2);

    auto *texto = new QLabel("Sin acción");
    Tarjeta sinAccion(texto);
    sinAccion.resize(sinAccion.sizeHint());
    QTest::mouseClick(&sinAccion, Qt::LeftButton, {}, QPoint(5, 5));
    // The cursor tells the user whether the card is clickable: a hand only when an action was
    // given.
    QCOMPARE(sinAccion.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(conAccion.cursor().shape(), Qt::PointingHandCursor);
}

// Supplies the `QApplication` that widgets require. The `.moc` include is needed because the
// `Q_OBJECT` class is declared in a source file.
QTEST_MAIN(TestPiezasResumen)
#include "tst_piezas_resumen.moc"
