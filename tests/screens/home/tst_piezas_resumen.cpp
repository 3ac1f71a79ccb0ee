/*
 * Tests the pieces of the home summary at two levels: single widgets painted into an image or
 * clicked, and a whole summary whose reads are replaced by fixed values or failures. The painting
 * tests share one path: a widget is rendered over a known ground, then its pixels are compared
 * with a computed colour or measured for contrast. The summary tests build a Resumen with the
 * permissions and data of one case, wait for the asynchronous reads to reach the labels, and
 * compare the texts found by object name. Slots ending in _data fill the rows that the slot of the
 * same name fetches. The last test runs the full home screen and counts how often a refresh reads
 * again.
 */
#include "registro_pruebas.h"
#include "screens/home/widgets/piezas_resumen.h"

#include "core/navigation/app_navigator.h"
#include "core/theme/app_theme.h"
#include "providers/caja_providers.h"
#include "providers/notificaciones_providers.h"
#include "providers/quelvara_providers.h"
#include "providers/ventas_providers.h"
#include "screens/home/home_screen.h"
#include "screens/home/widgets/resumen_del_dia.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>


namespace {

// Renders a widget over a plain ground (the widgets paint with transparency).
QImage sobre(QWidget &w, const QColor &suelo)
{
    // No layout sizes this widget, so it takes its size hint first; the image and the pixel
    // positions used by the tests depend on that size.
    w.resize(w.sizeHint());
    QImage img(w.size(), QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and translucent paint blends with whatever is there, so
    // the ground must be filled before rendering.
    img.fill(suelo);
    // Leaving out DrawWindowBackground keeps the window's own background from covering `suelo`
    // where the widget paints nothing.
    w.render(&img, QPoint(), QRegion(), QWidget::DrawChildren);
    return img;
}

// `color` at its own alpha over an opaque `suelo`.
QColor mezcla(const QColor &color, const QColor &suelo)
{
    // Each channel is weighted by the alpha. For red 224 at alpha 115/255 (0.451) over white: 224
    // * 0.451 + 255 * 0.549 gives about 241.
    const qreal a = color.alphaF();
    return QColor::fromRgbF(color.redF() * a + suelo.redF() * (1 - a),
                            color.greenF() * a + suelo.greenF() * (1 - a),
                            color.blueF() * a + suelo.blueF() * (1 - a));
}

// Alpha is not compared, so both colours are expected to be already blended over an opaque ground.
bool parecido(const QColor &a, const QColor &b)
{
    // Three steps per channel absorb the rounding of 8-bit blending: 241 against 238 passes, 241
    // against 237 does not.
    return qAbs(a.red() - b.red()) <= 3 && qAbs(a.green() - b.green()) <= 3 && qAbs(a.blue() - b.blue()) <= 3;
}

// An opaque dark ground, on which both the white text and the translucent white veil of a chip can
// be told apart.
const QColor kVioleta(0x3A, 0x2A, 0x5E);

// The title is a fixed filler: the texts expected by the tests follow from the type, the level and
// the amount.
NotificacionModel avisoDe(const char *tipo, qint64 cantidad, const char *nivel = "aviso")
{
    NotificacionModel n;
    n.tipo = QLatin1String(tipo);
    n.nivel = QLatin1String(nivel);
    n.titulo = QStringLiteral("t");
    n.cantidad = cantidad;
    return n;
}

// The co_return is never reached, but it makes the function a coroutine. The exception is
// therefore kept in the task and comes out when the task is awaited, as with a real failed read,
// instead of being thrown at the call.
template<typename T>
QCoro::Task<T> falla()
{
    throw FormatError(QStringLiteral("Respuesta ilegible"), QStringLiteral("x"));
    co_return T {};
}

// Amounts are in cents. The last two arguments are easy to swap: `mpDirecto` fills
// mercadoPagoDirecto and `mpPoint` fills mercadoPago.
VentaResumenPeriodo hoyCon(qint64 total, qint64 cantidad, qint64 efectivo, qint64 tarjeta, qint64 mpDirecto,
                           qint64 mpPoint)
{
    VentaResumenPeriodo p;
    p.total = total;
    p.cantidad = cantidad;
    p.efectivo = efectivo;
    p.tarjeta = tarjeta;
    p.mercadoPagoDirecto = mpDirecto;
    p.mercadoPago = mpPoint;
    return p;
}

// A summary in a container whose every read is given: the register, the notices, the residence and
// the sales figures (each a value, or a failure when none).
struct Resumen
{
    // `caja` has two levels of optional. An empty outer one makes the read fail; a filled outer
    // one with an empty inner one is a good read that finds no open register. So std::nullopt and
    // std::optional<CajaModel>() give different cases.
    Resumen(QStringList permisos, std::optional<std::optional<CajaModel>> caja,
            std::optional<NotificacionesModel> avisos, std::optional<VentasEstadisticasModel> ventas = VentasEstadisticasModel {},
            std::optional<ResumenResidenciaModel> residencia = ResumenResidenciaModel {})
        : contenedor {caja ? state::override(cajaControllerProvider, *caja)
                           : state::override(cajaControllerProvider, [](state::Ref &) { return falla<std::optional<CajaModel>>(); }),
                      avisos ? state::override(notificacionesProvider, *avisos)
                             : state::override(notificacionesProvider, [](state::Ref &) { return falla<NotificacionesModel>(); }),
                      ventas ? state::override(ventasEstadisticasProvider, *ventas)
                             : state::override(ventasEstadisticasProvider,
                                               [](state::Ref &) { return falla<VentasEstadisticasModel>(); }),
                      residencia ? state::override(resumenResidenciaProvider, *residencia)
                                 : state::override(resumenResidenciaProvider,
                                                   [](state::Ref &) { return falla<ResumenResidenciaModel>(); })}
    {
        // The session comes before the view, so that the view is built with the user's permissions
        // already in place.
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba(permisos));
        vista = std::make_unique<ResumenDelDia>(true);
        vista->resize(1100, 700);
        vista->show();
        // Lets the pending show and layout events run. Tests that depend on a read still wait for
        // its result.
        QApplication::processEvents();
    }
    // The container is declared before the view, so it is built first and destroyed last; the view
    // never outlives the providers it reads.
    state::Container contenedor;
    std::unique_ptr<ResumenDelDia> vista;

    QString texto(const char *nombre) const
    {
        auto *l = vista->findChild<QLabel *>(QLatin1String(nombre));
        // A missing label gives a text with its name, so a comparison fails with a readable
        // message instead of a null access.
        return l ? l->text() : QStringLiteral("<sin %1>").arg(QLatin1String(nombre));
    }
    bool visible(const char *nombre) const
    {
        auto *w = vista->findChild<QWidget *>(QLatin1String(nombre));
        // isVisibleTo looks at the hidden state up to the summary, not at whether the summary
        // itself is on screen. A widget that does not exist counts as not visible.
        return w && w->isVisibleTo(vista.get());
    }
    QStringList desglose() const
    {
        // Names and amounts alternate in child order. Hidden labels would be listed too, so a line
        // without an amount has to be absent, not just hidden.
        QStringList out;
        for (QLabel *l : vista->findChild<QWidget *>(QStringLiteral("ventasDesglose"))->findChildren<QLabel *>())
            out << l->text();
        return out;
    }
    QStringList chips() const
    {
        // An urgent chip gets a "!" at its end, so one list comparison checks text, order and
        // urgency together: "1 atrasada!".
        QStringList out;
        for (Alerta *a : vista->findChildren<Alerta *>())
            out << a->text() + (a->urgente() ? QStringLiteral("!") : QString());
        return out;
    }
};
// The contrast of a painted widget's text against its ground, from its picture: the ground is the
// commonest colour inside `zona`, the text its pixel farthest from the ground in contrast.
double contrastePintado(const QImage &img, const QRect &zona)
{
    // Forcing the alpha to 0xFF makes pixels of the same colour share one entry.
    QHash<QRgb, int> cuenta;
    for (int y = zona.top(); y <= zona.bottom(); ++y)
        for (int x = zona.left(); x <= zona.right(); ++x)
            ++cuenta[img.pixel(x, y) | 0xFF000000];
    // Zero can stand for "none yet" because every key carries the 0xFF alpha and so is never 0.
    QRgb suelo = 0;
    for (auto it = cuenta.cbegin(); it != cuenta.cend(); ++it) {
        if (!suelo || it.value() > cuenta.value(suelo))
            suelo = it.key();
    }
    // A colour against itself has a ratio of 1, the lowest possible. Softened glyph edges lie
    // between ground and text, so the maximum lands on the strongest text pixel.
    double mayor = 1;
    for (auto it = cuenta.cbegin(); it != cuenta.cend(); ++it)
        mayor = std::max(mayor, AppTheme::contraste(QColor::fromRgb(it.key()), QColor::fromRgb(suelo)));
    return mayor;
}

} // namespace

// Qt Test runs the private slots in declaration order. Each summary case builds its own container,
// so no case depends on what an earlier one left behind.
class TestPiezasResumen : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void alertaFondoSegunUrgencia_data();
    void alertaFondoSegunUrgencia();
    void botonAltoSegunAncho();
    void blancoSobreCoralLegible();
    void tarjetaContorno_data();
    void tarjetaContorno();
    void tarjetaClicSoloConAccion();

    void botonPrincipalSegunPermiso_data();
    void botonPrincipalSegunPermiso();
    void botonPrincipalAltoComoElPanel();
    void ventasDeHoy();
    void avisos_data();
    void avisos();
    void panelResidencia();
    void lecturasFallidasNoSonBuenasNoticias();
    void estadoDeCaja();
    void refrescoLeeCajaYVentas();
};

void TestPiezasResumen::alertaFondoSegunUrgencia_data()
{
    QTest::addColumn<bool>("urgente");
    QTest::addColumn<QColor>("fondo");
    // The coral is expected unmixed, so the urgent chip must paint it opaque. The veil of the
    // other row is translucent, so its expected colour is the blend over the violet.
    QTest::newRow("urgente") << true << AppTheme::coralBajoBlanco(false);
    QTest::newRow("sin urgencia") << false << mezcla(AppTheme::veloBlanco(), kVioleta);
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
    // At least 32 high: 16 of content with 8 above and 8 below.
    QVERIFY(alerta.height() >= 16 + 2 * 8);
    QVERIFY(alerta.width() > alerta.fontMetrics().horizontalAdvance(alerta.text()) + 16);
    // Inside the pill, above the text line: the ground only. Outside the round end: the panel.
    QVERIFY2(parecido(img.pixelColor(alerta.width() / 2, 3), fondo),
             qPrintable(img.pixelColor(alerta.width() / 2, 3).name()));
    QVERIFY(parecido(img.pixelColor(0, 0), kVioleta));
    // The white text is drawn.
    bool blanco = false;
    // The scan starts at 34, past the 12 of padding, the 16 of the icon and the 6 of the gap, so
    // that the white icon is not taken for the text.
    for (int x = 12 + 16 + 6; x < alerta.width() - 12 && !blanco; ++x)
        blanco = parecido(img.pixelColor(x, alerta.height() / 2), Qt::white);
    QVERIFY(blanco);

    // Four pixels from the left edge is bare ground, so this checks that the whole pill answers,
    // not only its text.
    QTest::mouseClick(&alerta, Qt::LeftButton, {}, QPoint(4, alerta.height() / 2));
    QCOMPARE(clics, 1);
}

void TestPiezasResumen::botonAltoSegunAncho()
{
    int clics = 0;
    BotonNuevaVenta ancho(true, "medication", "Ronda de medicación", [&]() { ++clics; });
    BotonNuevaVenta angosto(false, "point_of_sale", "Nueva Venta", {});
    // The wide button has 24 of space above and below and the narrow one 18, which makes it
    // exactly 12 taller; the content must take the same height in both.
    QCOMPARE(ancho.sizeHint().height() - angosto.sizeHint().height(), 2 * (24 - 18));
    QCOMPARE(ancho.font().pixelSize(), 26);
    QVERIFY(ancho.font().bold());
    QCOMPARE(ancho.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);

    const QImage img = sobre(ancho, Qt::white);
    // Four pixels from the top is inside that space, above the label, where only the ground is
    // painted.
    QVERIFY(parecido(img.pixelColor(ancho.width() / 2, 4), AppTheme::coralBajoBlanco(true)));
    // The white icon sits inside the 24-point left space.
    bool icono = false;
    for (int x = 24; x < 24 + 34 && !icono; ++x)
        icono = parecido(img.pixelColor(x, ancho.height() / 2), Qt::white);
    QVERIFY(icono);

    // A click near the far corner must count as well, away from icon and label.
    QTest::mouseClick(&ancho, Qt::LeftButton, {}, QPoint(ancho.width() - 10, ancho.height() - 10));
    QCOMPARE(clics, 1);
    QTest::mouseClick(&angosto, Qt::LeftButton); // no action: nothing happens
}

// The white text of an urgent chip reads on its coral at 4.5:1 or more, and the main button's large
// bold label and its icons at 3:1 or more, as painted (the chip on the panel's violet ground).
void TestPiezasResumen::blancoSobreCoralLegible()
{
    Alerta chip("alarm", "2 atrasadas", true, {});
    const QImage imgChip = sobre(chip, kVioleta);
    // Half the height is cut from each side because the ends are round and show the violet behind
    // them. Those pixels would otherwise be measured as if they were text.
    const QRect dentro = QRect(QPoint(0, 0), chip.size()).adjusted(chip.height() / 2, 2, -chip.height() / 2, -2);
    const double rChip = contrastePintado(imgChip, dentro);
    QVERIFY2(rChip >= 4.5, qPrintable(QString::number(rChip)));

    for (const char *etiqueta : {"Ronda de medicación", "Nueva Venta"}) {
        BotonNuevaVenta boton(true, "medication", QString::fromUtf8(etiqueta), {});
        const QImage img = sobre(boton, Qt::white);
        // The trim matters here because the ground behind the button is white: a corner pixel
        // would pass as perfect white text and hide a label painted too faint.
        const double r = contrastePintado(img, QRect(QPoint(0, 0), boton.size()).adjusted(20, 10, -20, -10));
        QVERIFY2(r >= 3.0, qPrintable(QString::number(r)));
    }
}

void TestPiezasResumen::tarjetaContorno_data()
{
    QTest::addColumn<std::optional<QColor>>("acento");
    QTest::addColumn<QColor>("contorno");
    // Without an accent the card falls back to a neutral opaque outline.
    QTest::newRow("sin acento") << std::optional<QColor>() << QColor(0xE2, 0xDC, 0xEC);
    // The accent keeps its colour but is drawn at alpha 115 of 255, about 0.45.
    QTest::newRow("acento rojo") << std::optional(QColor(0xE0, 0x50, 0x5F)) << QColor(0xE0, 0x50, 0x5F, 115);
}

void TestPiezasResumen::tarjetaContorno()
{
    QFETCH(std::optional<QColor>, acento);
    QFETCH(QColor, contorno);
    Tarjeta tarjeta(new QLabel("Caja abierta"), {}, acento);
    // rgb() drops the alpha, so the next check compares it apart. Its 0.01 margin covers about two
    // steps of 1/255.
    QCOMPARE(tarjeta.contorno().rgb(), contorno.rgb());
    QVERIFY(qAbs(tarjeta.contorno().alphaF() - contorno.alphaF()) < 0.01);

    const QImage img = sobre(tarjeta, Qt::white);
    // Row 0 is the outline itself, seen already blended with the white ground.
    QVERIFY2(parecido(img.pixelColor(tarjeta.width() / 2, 0), mezcla(tarjeta.contorno(), Qt::white)),
             qPrintable(img.pixelColor(tarjeta.width() / 2, 0).name()));
    // Eight pixels down is past the outline and still above the content, which starts at 18.
    QVERIFY(parecido(img.pixelColor(tarjeta.width() / 2, 8), Qt::white));
    auto *etiqueta = tarjeta.findChild<QLabel *>();
    QCOMPARE(etiqueta->geometry().topLeft(), QPoint(18, 18));
    // The margin of 18 on each side adds 36 to both the width and the height of the content.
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
    // The clicks and the keyboard focus below need a window that is laid out and on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&conAccion));

    // The whole card, its margin too, is the button.
    QVERIFY(conAccion.pulsable());
    QCOMPARE(conAccion.pulsable()->geometry(), conAccion.rect());
    QTest::mouseClick(conAccion.pulsable(), Qt::LeftButton, {}, QPoint(5, 5)); // the margin
    QCOMPARE(clics, 1);
    // A QLabel ignores mouse presses, so the event climbs to its parents and has to count as a
    // click on the card.
    QTest::mouseClick(etiqueta, Qt::LeftButton); // a plain text inside
    QCOMPARE(clics, 2);
    // A QPushButton accepts the press, so it goes no further: its own counter rises and the card's
    // stays at 2.
    QTest::mouseClick(boton, Qt::LeftButton); // the content's own button
    QCOMPARE(clicsBoton, 1);
    QCOMPARE(clics, 2);
    // It takes the keyboard and Space opens it (Enter too: the program's rule for every button).
    QCOMPARE(conAccion.pulsable()->focusPolicy(), Qt::StrongFocus);
    conAccion.pulsable()->setFocus();
    QTest::keyClick(conAccion.pulsable(), Qt::Key_Space);
    QCOMPARE(clics, 3);

    auto *texto = new QLabel("Sin acción");
    Tarjeta sinAccion(texto);
    sinAccion.resize(sinAccion.sizeHint());
    QTest::mouseClick(&sinAccion, Qt::LeftButton, {}, QPoint(5, 5));
    // Without an action pulsable() is null, so it must be tested before use. Such a card also
    // takes no focus and keeps the arrow cursor.
    QVERIFY(!sinAccion.pulsable());
    QCOMPARE(sinAccion.focusPolicy(), Qt::NoFocus);
    QCOMPARE(sinAccion.cursor().shape(), Qt::ArrowCursor);
    QCOMPARE(conAccion.cursor().shape(), Qt::PointingHandCursor);
}

void TestPiezasResumen::botonPrincipalSegunPermiso_data()
{
    QTest::addColumn<QStringList>("permisos");
    QTest::addColumn<QString>("boton");
    // With both permissions the clinical one wins, so the order in which they are checked matters.
    QTest::newRow("clínica y ventas") << QStringList {"ver_historia_clinica", "ingresar_ventas"}
                                      << QStringLiteral("Ronda de medicación");
    QTest::newRow("solo ventas") << QStringList {"ingresar_ventas"} << QStringLiteral("Nueva Venta");
    // Seeing the sales is not enough to get a button; the empty text stands for no button at all.
    QTest::newRow("ninguno") << QStringList {"consultar_ventas"} << QString();
}

void TestPiezasResumen::botonPrincipalSegunPermiso()
{
    QFETCH(QStringList, permisos);
    QFETCH(QString, boton);
    // Both reads succeed with empty data. The button is looked up without waiting, because it has
    // to follow from the permissions and not from a read.
    Resumen r(permisos, std::optional<CajaModel>(), NotificacionesModel {});
    auto *b = r.vista->findChild<BotonNuevaVenta *>();
    QCOMPARE(b ? b->text() : QString(), boton);
}

// On the wide layout the main button stands beside the residence panel as tall as it; under it (the
// narrow layout) it keeps its own height.
void TestPiezasResumen::botonPrincipalAltoComoElPanel()
{
    Resumen r({QStringLiteral("ver_historia_clinica")}, std::optional<CajaModel>(), NotificacionesModel {});
    auto *panel = r.vista->findChild<QWidget *>(QStringLiteral("panelResidencia"));
    QVERIFY(panel);
    BotonNuevaVenta *boton = nullptr;
    // The height settles when the layout events run, so the button is looked up again on each try
    // until it matches the panel.
    QVERIFY(testkit::waitUntil([&] {
        boton = r.vista->findChild<BotonNuevaVenta *>();
        return boton && boton->isVisible() && boton->height() == panel->height();
    }));
    // Guards the test itself: if the panel were no taller than the button's natural height, equal
    // heights would not show that the button was stretched.
    QVERIFY2(panel->height() > boton->sizeHint().height(), qPrintable(QString::number(panel->height())));
    QCOMPARE(boton->y(), panel->y());

    // Changing the layout replaces the button, so the earlier pointer must not be used again. The
    // wait looks for a single remaining button, placed below the panel.
    r.vista->setAncho(false);
    QVERIFY(testkit::waitUntil([&] {
        const auto botones = r.vista->findChildren<BotonNuevaVenta *>(); // the wide one goes later
        boton = botones.size() == 1 ? botones.first() : nullptr;
        return boton && boton->isVisible() && boton->y() > panel->y();
    }));
    QCOMPARE(boton->height(), boton->sizeHint().height());
}

void TestPiezasResumen::ventasDeHoy()
{
    VentasEstadisticasModel m;
    // In cents: 123450 reads "$ 1.234,50", and 100000 reads "$ 1.000" because zero cents are left
    // out. The card amount of 0 gives no line, and the 9900 of the Point charges must not appear.
    m.hoy = hoyCon(123450, 1, 100000, 0, 23450, 9900);
    // A negative amount tells "above 0" from "not 0": it must give no line either.
    m.hoy.cuentaCorriente = -5;
    {
        Resumen r({QStringLiteral("consultar_ventas")}, std::optional<CajaModel>(), NotificacionesModel {}, m);
        // The dash is the text without figures, so the wait ends when the real total has arrived.
        QVERIFY(testkit::waitUntil([&] { return r.texto("ventasTotal") != QStringLiteral("—"); }));
        QCOMPARE(r.texto("ventasTotal"), QStringLiteral("$ 1.234,50"));
        QCOMPARE(r.texto("ventasCantidad"), QStringLiteral("1 venta"));
        // Only what is above 0; "Mercado Pago" is the direct amount, never the Point charges.
        QCOMPARE(r.desglose(), (QStringList {"Efectivo", "$ 1.000", "Mercado Pago", "$ 234,50"}));
    }
    m.hoy = hoyCon(0, 0, 0, 0, 0, 0);
    {
        Resumen r({QStringLiteral("consultar_ventas")}, std::optional<CajaModel>(), NotificacionesModel {}, m);
        QVERIFY(testkit::waitUntil([&] { return r.texto("ventasTotal") != QStringLiteral("—"); }));
        QCOMPARE(r.texto("ventasTotal"), QStringLiteral("$ 0"));
        QCOMPARE(r.texto("ventasCantidad"), QStringLiteral("0 ventas"));
        // With no sales the total still shows 0, but the breakdown is hidden as a whole.
        QVERIFY(!r.visible("ventasDesglose"));
    }
    {
        Resumen r({QStringLiteral("consultar_ventas")}, std::optional<CajaModel>(), NotificacionesModel {}, std::nullopt);
        QVERIFY(r.visible("panelVentas"));
        // The failed read is shown (the count leaves "Cargando…"), with no figure.
        QVERIFY(testkit::waitUntil([&] { return r.texto("ventasCantidad") == QStringLiteral("—"); }));
        QCOMPARE(r.texto("ventasTotal"), QStringLiteral("—"));
    }
    {
        // The figures are available here, yet without the permission to consult sales the panel
        // stays hidden.
        Resumen r({QStringLiteral("ingresar_ventas")}, std::optional<CajaModel>(), NotificacionesModel {}, m);
        QVERIFY(!r.visible("panelVentas"));
    }
}

void TestPiezasResumen::avisos_data()
{
    QTest::addColumn<QList<NotificacionModel>>("lista");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("tonoStock");
    QTest::addColumn<QString>("otros");
    QTest::addColumn<bool>("borde");
    QTest::newRow("nada") << QList<NotificacionModel>() << "Stock en orden" << "exito" << "Sin otros avisos" << false;
    // Amounts of the same type are added, 3 + 4 = 7, and a single notice at level "alerta" is
    // enough to turn the tone to error.
    QTest::newRow("3 y 4 con alerta") << QList<NotificacionModel> {avisoDe("stock", 3), avisoDe("stock", 4, "alerta")}
                                      << "7 productos para reponer" << "error" << "Sin otros avisos" << true;
    // The other notices count by amount, not by entry: 2 + 1 gives "3 avisos" from two entries.
    // One product takes the singular.
    QTest::newRow("uno sin alerta, otros") << QList<NotificacionModel> {avisoDe("stock", 1), avisoDe("point", 2),
                                                                         avisoDe("presupuesto", 1)}
                                           << "1 producto para reponer" << "aviso" << "3 avisos" << true;
    // Notices that are not about stock give the card no coloured border.
    QTest::newRow("un aviso") << QList<NotificacionModel> {avisoDe("point", 1)} << "Stock en orden" << "exito"
                              << "1 aviso" << false;
}

void TestPiezasResumen::avisos()
{
    QFETCH(QList<NotificacionModel>, lista);
    QFETCH(QString, stock);
    QFETCH(QString, tonoStock);
    QFETCH(QString, otros);
    QFETCH(bool, borde);
    // The static function is checked alone first; the same list then goes through the provider to
    // check that the labels and the card show its result.
    const ResumenDelDia::Avisos a = ResumenDelDia::avisosDe(NotificacionesModel {0, lista});
    QCOMPARE(a.tituloStock, stock);
    QCOMPARE(AppTheme::nombreTono(a.colorStock), tonoStock);
    QCOMPARE(a.tituloAvisos, otros);
    QCOMPARE(a.borde.has_value(), borde);
    // When there is a border, it takes the tone of the stock line.
    if (borde)
        QCOMPARE(*a.borde, a.colorStock);
    Resumen r({}, std::optional<CajaModel>(), NotificacionesModel {0, lista});
    QVERIFY(testkit::waitUntil([&] { return r.texto("avisosStockTitulo") == stock; }));
    QCOMPARE(r.texto("avisosOtrosTitulo"), otros);
    auto *tarjeta = r.vista->findChild<Tarjeta *>(QStringLiteral("tarjetaAvisos"));
    // Only the colour is compared, since the card draws its accent with a lower alpha. Without a
    // border the neutral outline is expected.
    QCOMPARE(tarjeta->contorno().rgb(), borde ? a.colorStock.rgb() : QColor(0xE2, 0xDC, 0xEC).rgb());
}

void TestPiezasResumen::panelResidencia()
{
    // Only 1 takes the singular; 0 takes the plural. "por terminarse" reads the same for any
    // amount.
    QCOMPARE(PanelResidencia::textoAtrasadas(1), QStringLiteral("1 atrasada"));
    QCOMPARE(PanelResidencia::textoAtrasadas(0), QStringLiteral("0 atrasadas"));
    QCOMPARE(PanelResidencia::textoPorTerminarse(1), QStringLiteral("1 por terminarse"));
    QCOMPARE(PanelResidencia::textoIncidencias(1), QStringLiteral("1 incidencia abierta"));
    QCOMPARE(PanelResidencia::textoIncidencias(2), QStringLiteral("2 incidencias abiertas"));
    // The values go by position: 1 resident, 8 doses, 5 given, 1 late, 0 running out, 2 open
    // incidents. Swapping the second and third would read "8 de 5".
    ResumenResidenciaModel m {1, 8, 5, 1, 0, 2};
    Resumen r({}, std::optional<CajaModel>(), NotificacionesModel {}, VentasEstadisticasModel {}, m);
    QVERIFY(testkit::waitUntil([&] { return r.texto("panelCantidad") == QStringLiteral("1"); }));
    QCOMPARE(r.texto("panelResidentes"), QStringLiteral("residente"));
    QCOMPARE(r.texto("panelMedicacion"), QStringLiteral("Medicación de hoy: 5 de 8 tomas dadas"));
    // A chip with 0 is still shown, but it is not urgent.
    QCOMPARE(r.chips(), (QStringList {"1 atrasada!", "0 por terminarse", "2 incidencias abiertas!"}));

    Resumen sinDatos({}, std::optional<CajaModel>(), NotificacionesModel {}, VentasEstadisticasModel {}, std::nullopt);
    // Waiting on the provider's own error makes sure that the dashes below are read after the
    // failure and not while still loading.
    QVERIFY(testkit::waitUntil([&] { return sinDatos.contenedor.read(resumenResidenciaProvider).hasError(); }));
    QCOMPARE(sinDatos.texto("panelCantidad"), QStringLiteral("—"));
    QCOMPARE(sinDatos.texto("panelResidentes"), QStringLiteral("residentes"));
    QVERIFY(sinDatos.chips().isEmpty());
    QVERIFY(!sinDatos.visible("panelMedicacion"));
}

// A register that could not be read is not "Caja cerrada"; notices never read are not "in order".
void TestPiezasResumen::lecturasFallidasNoSonBuenasNoticias()
{
    // Both arguments are empty at the outer level, so both reads fail.
    Resumen r({}, std::nullopt, std::nullopt);
    QVERIFY(testkit::waitUntil([&] { return r.texto("cajaDetalle") == QStringLiteral("No pudimos cargar el estado de la caja."); }));
    // The title stays neutral, claiming neither an open nor a closed register.
    QCOMPARE(r.texto("cajaTitulo"), QStringLiteral("Caja"));
    QVERIFY(testkit::waitUntil([&] { return r.texto("avisosStockTitulo") == QStringLiteral("—"); }));
    QCOMPARE(r.texto("avisosOtrosTitulo"), QStringLiteral("—"));
}

void TestPiezasResumen::estadoDeCaja()
{
    CajaModel caja;
    // The register is open but has no summary yet, so the detail must say that the cash is unknown
    // instead of showing 0.
    caja.estado = QStringLiteral("abierta");
    {
        Resumen r({}, std::optional<CajaModel>(caja), NotificacionesModel {});
        QVERIFY(testkit::waitUntil([&] { return r.texto("cajaTitulo") == QStringLiteral("Caja abierta"); }));
        QCOMPARE(r.texto("cajaDetalle"), QStringLiteral("Sin datos del efectivo"));
    }
    caja.resumen = CajaResumenModel {};
    // In cents, so 985000 reads "$ 9.850".
    caja.resumen->totalEfectivo = 985000;
    {
        Resumen r({}, std::optional<CajaModel>(caja), NotificacionesModel {});
        QVERIFY(testkit::waitUntil([&] { return r.texto("cajaTitulo") == QStringLiteral("Caja abierta"); }));
        QCOMPARE(r.texto("cajaDetalle"), QStringLiteral("En efectivo: $ 9.850"));
    }
    {
        // A good read that finds no register is what counts as closed, unlike the failed read of
        // the test above.
        Resumen r({}, std::optional<CajaModel>(), NotificacionesModel {});
        QVERIFY(testkit::waitUntil([&] { return r.texto("cajaTitulo") == QStringLiteral("Caja cerrada"); }));
        QCOMPARE(r.texto("cajaDetalle"), QStringLiteral("Abrila para empezar a vender"));
    }
}

// The home's refresh reads the notices, the sales figures and the register again, and ends once the
// register has been read.
void TestPiezasResumen::refrescoLeeCajaYVentas()
{
    // The counters are captured by reference and declared before the container, so they outlive
    // the providers that raise them.
    int cajas = 0;
    int ventas = 0;
    state::Container contenedor {
            state::override(cajaControllerProvider,
                            [&](state::Ref &) -> QCoro::Task<std::optional<CajaModel>> {
                                ++cajas;
                                co_return std::nullopt;
                            }),
            state::override(ventasEstadisticasProvider,
                            [&](state::Ref &) -> QCoro::Task<VentasEstadisticasModel> {
                                ++ventas;
                                co_return VentasEstadisticasModel {};
                            }),
            state::override(notificacionesProvider, NotificacionesModel {}),
            state::override(resumenResidenciaProvider, ResumenResidenciaModel {})};
    // This permission makes the sales panel visible, as the test of today's sales shows.
    testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({QStringLiteral("consultar_ventas")}));
    HomeScreen home;
    home.show();
    // Both first reads must be over before the refresh, so that a later count of 2 can only come
    // from reading again.
    QVERIFY(testkit::waitUntil([&] { return cajas == 1 && ventas == 1; }));
    testkit::run(home.refrescar());
    // Checked without waiting, since the refresh must not end before the register is read. The
    // sales may arrive later, so their count is waited for.
    QCOMPARE(cajas, 2);
    QVERIFY(testkit::waitUntil([&] { return ventas == 2; }));
}

// The class declares Q_OBJECT inside a .cpp, so the generated .moc has to be included after it for
// the test to link.
QUELVARA_TEST_MAIN(TestPiezasResumen)
#include "tst_piezas_resumen.moc"
