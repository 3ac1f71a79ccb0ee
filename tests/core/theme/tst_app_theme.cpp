// The theme's texts in a tone, legible on the page and on the tone's soft fill.

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <cmath>

class TestAppTheme : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textosEnTonoLegibles_data();
    void textosEnTonoLegibles();
    void focoTraeAlaVistaSoloLoQueNoEmpiezaEnElla();
    void focoEmpujadoPorElLayoutVuelveALaVista();
};

void TestAppTheme::textosEnTonoLegibles_data()
{
    QTest::addColumn<QString>("tono");
    QTest::addColumn<QRgb>("relleno"); // the tone's soft fill; 0: none
    QTest::addColumn<double>("opacidad");
    QTest::newRow("gris") << "gris" << QRgb(0) << 0.0;
    QTest::newRow("exito") << "exito" << AppColors::success << 0.12;
    QTest::newRow("aviso") << "aviso" << AppColors::warning << 0.14;
    QTest::newRow("atencion") << "atencion" << AppColors::coral << 0.12;
    QTest::newRow("error") << "error" << AppColors::error << 0.10;
    QTest::newRow("marca") << "marca" << AppColors::purple << 0.10;
}

// A text in a tone reads at 4.5:1 or more on the page and on its tone's soft fill; so does a text
// in a colour that is data (a shift's colour) once made legible.
void TestAppTheme::textosEnTonoLegibles()
{
    QFETCH(QString, tono);
    QFETCH(QRgb, relleno);
    QFETCH(double, opacidad);
    AppTheme::light().applyToApplication();
    QWidget pagina;
    AppTheme::paintPage(&pagina);
    auto *texto = new QLabel(QStringLiteral("Texto"), &pagina);
    AppTheme::darRol(texto, QString(), tono);
    texto->ensurePolished();
    const QColor color = texto->palette().color(QPalette::WindowText);
    const QColor fondoPagina = QColor::fromRgba(AppColors::page);
    double peor = AppTheme::contraste(color, fondoPagina);
    if (relleno) {
        const QColor c = QColor::fromRgba(relleno);
        const auto mezcla = [opacidad](int a, int b) { return int(std::lround(a * opacidad + b * (1 - opacidad))); };
        const QColor suave(mezcla(c.red(), fondoPagina.red()), mezcla(c.green(), fondoPagina.green()),
                           mezcla(c.blue(), fondoPagina.blue()));
        peor = std::min(peor, AppTheme::contraste(color, suave));
    }
    qInfo("%s: %.2f:1", qPrintable(tono), peor);
    QVERIFY2(peor >= 4.5, qPrintable(QString::number(peor)));

    for (const QRgb dato : {0xFFFFD54Fu, 0xFF4FC3F7u, 0xFF81C784u, 0xFF5E5675u}) {
        const QColor legible = AppTheme::legible(QColor::fromRgba(dato));
        QVERIFY(AppTheme::contraste(legible, Qt::white) >= 4.5);
        QVERIFY(qAbs(legible.hue() - QColor::fromRgba(dato).hue()) <= 2);
    }
}

// A control that takes the keyboard from outside its scroll area comes into view when it starts
// below the view; one whose top is already in view (a list low on a page that opens on it) leaves
// the page where it is, so the head of the page stays seen.
void TestAppTheme::focoTraeAlaVistaSoloLoQueNoEmpiezaEnElla()
{
    AppTheme::installControlDefaults();
    QWidget ventana;
    auto *capa = new QVBoxLayout(&ventana);
    auto *afuera = new QPushButton(QStringLiteral("Afuera"));
    auto *area = new QScrollArea;
    capa->addWidget(afuera);
    capa->addWidget(area);
    auto *contenido = new QWidget;
    contenido->setFixedSize(300, 2000);
    auto *bajo = new QPushButton(QStringLiteral("Bajo"), contenido);
    bajo->setGeometry(10, 260, 100, 200); // starts in the 300 px view, ends below it
    auto *lejos = new QPushButton(QStringLiteral("Lejos"), contenido);
    lejos->setGeometry(10, 1500, 100, 30);
    area->setWidget(contenido);
    area->setFixedSize(320, 300);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    afuera->setFocus();
    ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));

    bajo->setFocus(Qt::OtherFocusReason);
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    lejos->setFocus(Qt::OtherFocusReason);
    QVERIFY(area->viewport()->rect().contains(lejos->mapTo(area->viewport(), QPoint(0, 0))));
}

// A control with the keyboard that the page's layout pushes out of view (a block above it taking its
// final height after the page put the keyboard there) comes back into view; once the user has
// scrolled it away, a later move of the layout leaves the page where the user put it.
void TestAppTheme::focoEmpujadoPorElLayoutVuelveALaVista()
{
    AppTheme::installControlDefaults();
    QWidget ventana;
    auto *capa = new QVBoxLayout(&ventana);
    auto *area = new QScrollArea;
    area->setWidgetResizable(true);
    area->setFixedSize(320, 300);
    capa->addWidget(area);
    auto *contenido = new QWidget;
    auto *col = new QVBoxLayout(contenido);
    auto *bloque = new QWidget;
    bloque->setFixedHeight(40);
    auto *lista = new QPushButton(QStringLiteral("Lista"));
    lista->setFixedHeight(150);
    auto *resto = new QWidget;
    resto->setFixedHeight(1500);
    col->addWidget(bloque);
    col->addWidget(lista);
    col->addWidget(resto);
    area->setWidget(contenido);
    ventana.show();
    ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ventana));
    lista->setFocus(Qt::OtherFocusReason);
    QCOMPARE(area->verticalScrollBar()->value(), 0);
    const auto arribaVisible = [&]() {
        return area->viewport()->rect().contains(lista->mapTo(area->viewport(), QPoint(0, 0)));
    };
    QVERIFY(arribaVisible());

    bloque->setFixedHeight(600); // the block above takes its final height
    QVERIFY(testkit::waitUntil([&]() { return lista->y() > 600; }));
    QVERIFY(arribaVisible());

    area->verticalScrollBar()->setValue(area->verticalScrollBar()->maximum()); // the user looks below
    const int puesto = area->verticalScrollBar()->value();
    QVERIFY(!arribaVisible());
    bloque->setFixedHeight(620);
    QVERIFY(testkit::waitUntil([&]() { return lista->y() > 620; }));
    QCOMPARE(area->verticalScrollBar()->value(), puesto);
}

QUELVARA_TEST_MAIN(TestAppTheme)
#include "tst_app_theme.moc"
