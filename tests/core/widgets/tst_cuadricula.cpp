// The grid of cards and tiles: columns that follow the width, the keyboard in two dimensions, press
// and hold and the context menu for a tile's action.

#include "core/theme/tonos.h"
#include "core/widgets/baldosa.h"
#include "core/widgets/cuadricula.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "listas_de_prueba.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

// `n` rows "a", "b", ...; the rows in `conAccion` carry an action.
ModeloLista<Fila> *modeloDeBaldosas(QObject *parent, int n, const QString &conAccion = {})
{
    auto *m = new ModeloLista<Fila>([](const Fila &f) { return f.id; },
                                    [conAccion](const Fila &f) {
                                        DatosTarjeta d {.titulo = f.texto, .subtitulo = QStringLiteral("Cama"),
                                                        .icono = QStringLiteral("bed")};
                                        d.tinte = coloresTono(QStringLiteral("exito")).color;
                                        if (conAccion.contains(f.id)) {
                                            d.accion = QStringLiteral("delete");
                                            d.nombreAccion = QStringLiteral("Borrar ") + f.texto;
                                        }
                                        return d;
                                    },
                                    parent);
    QList<Fila> filas;
    for (int i = 0; i < n; ++i)
        filas.append({QString(QChar('a' + i)), QStringLiteral("Fila ") + QChar('a' + i)});
    m->setFilas(filas);
    return m;
}

// A grid of tiles of 100 x 70, 8 apart, in a window `ancho` wide.
struct Grilla
{
    Grilla(int n, int ancho, const QString &conAccion = {})
    {
        modelo = modeloDeBaldosas(&ventana, n, conAccion);
        tarjetas = new CuadriculaTarjetas(DelegadoTarjeta::Estilo::tarjeta, {.separacion = 8});
        tarjetas->setItemDelegate(new DelegadoBaldosa(
                QSize(100, 70), [](const QModelIndex &i) -> QString { return QStringLiteral("Tocá ") + i.data().toString(); },
                tarjetas));
        tarjetas->setAjustada(true);
        tarjetas->setModel(modelo);
        lista = new VistaLista(tarjetas);
        auto *columna = new QVBoxLayout(&ventana);
        columna->setContentsMargins(0, 0, 0, 0);
        columna->addWidget(lista);
        columna->addStretch(1);
        ventana.resize(ancho, 600);
        ventana.show();
    }
    QPoint centro(int fila) const { return tarjetas->visualRect(modelo->index(fila, 0)).center(); }

    QWidget ventana;
    ModeloLista<Fila> *modelo;
    CuadriculaTarjetas *tarjetas;
    VistaLista *lista;
};

class TestCuadricula : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cuadriculaSigueElAncho_data();
    void cuadriculaSigueElAncho();
    void cuadriculaTeclado();
    void mantenerYMenuContextual();
};

void TestCuadricula::cuadriculaSigueElAncho_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("columnas");
    QTest::newRow("tres cartas") << 1000 << 3;
    QTest::newRow("dos cartas") << 700 << 2;
    QTest::newRow("una carta") << 360 << 1;
}

// Cards in columns that follow the width (at most three), side by side without overlapping, each
// drawn at its column's width; tiles keep their size, and an adjusted grid asks for all its lines.
void TestCuadricula::cuadriculaSigueElAncho()
{
    QFETCH(int, ancho);
    QFETCH(int, columnas);
    QWidget ventana;
    ModeloLista<Fila> *m = nuevoModelo(&ventana);
    m->setFilas(filas("a b c d e f g"));
    auto *tarjetas = new CuadriculaTarjetas(DelegadoTarjeta::Estilo::tarjeta,
                                            {.separacion = 12, .anchoMinimo = 300, .maxColumnas = 3});
    tarjetas->setModel(m);
    auto *columna = new QVBoxLayout(&ventana);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->addWidget(new VistaLista(tarjetas));
    ventana.resize(ancho, 500);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QVERIFY(testkit::waitUntil([&]() { return tarjetas->columnas() == columnas; }));
    QVERIFY(testkit::waitUntil([&]() {
        return tarjetas->visualRect(m->index(columnas == 1 ? 1 : columnas, 0)).top()
                > tarjetas->visualRect(m->index(0, 0)).top();
    }));
    const int anchoCelda = tarjetas->celda().width();
    QVERIFY(anchoCelda >= 300);
    for (int i = 0; i < m->rowCount(); ++i) {
        const QRect r = tarjetas->visualRect(m->index(i, 0));
        QCOMPARE(r.width(), anchoCelda);
        QVERIFY2(tarjetas->viewport()->rect().contains(QRect(r.left(), 0, r.width(), 1)), qPrintable(QString::number(i)));
        // Items of a line share its top; the next item of the line starts a gap further right.
        if (i % columnas != 0) {
            const QRect antes = tarjetas->visualRect(m->index(i - 1, 0));
            QCOMPARE(r.top(), antes.top());
            QCOMPARE(r.left(), antes.right() + 1 + 12);
        }
        QCOMPARE(tarjetas->indexAt(r.center()).row(), i);
    }

    // Tiles keep the delegate's size; three of 100 and their gaps fit in 340.
    Grilla grilla(7, 340);
    QVERIFY(QTest::qWaitForWindowExposed(&grilla.ventana));
    QVERIFY(testkit::waitUntil([&]() { return grilla.tarjetas->columnas() == 3; }));
    QCOMPARE(grilla.tarjetas->celda(), QSize(100, 70));
    QCOMPARE(grilla.tarjetas->sizeHint().height(), 3 * (70 + 8));
    QVERIFY(testkit::waitUntil([&]() { return grilla.tarjetas->height() == 3 * 78; }));
    QCOMPARE(grilla.tarjetas->indexAt(grilla.centro(4)).row(), 4);
    QCOMPARE(grilla.centro(4).x(), grilla.centro(1).x());
    QVERIFY(grilla.centro(4).y() > grilla.centro(1).y());
}

// The arrows move in two dimensions, Down on the line before a short last line goes to its end,
// Home/End and the pages; Space and Enter choose, a click chooses the tile under it.
void TestCuadricula::cuadriculaTeclado()
{
    Grilla grilla(8, 340);
    QVERIFY(QTest::qWaitForWindowExposed(&grilla.ventana));
    QVERIFY(testkit::waitUntil([&]() { return grilla.tarjetas->columnas() == 3; }));
    QSignalSpy activadas(grilla.lista, &VistaLista::activada);
    CuadriculaTarjetas *t = grilla.tarjetas;
    t->setFocus();
    const auto ir = [&](Qt::Key tecla) {
        QTest::keyClick(t, tecla);
        return t->currentIndex().row();
    };
    QCOMPARE(ir(Qt::Key_Home), 0);
    QCOMPARE(ir(Qt::Key_Right), 1);
    QCOMPARE(ir(Qt::Key_Down), 4);
    QCOMPARE(ir(Qt::Key_Down), 7);
    QCOMPARE(ir(Qt::Key_Down), 7); // the last line
    QCOMPARE(ir(Qt::Key_Up), 4);
    QCOMPARE(ir(Qt::Key_Left), 3);
    QCOMPARE(ir(Qt::Key_Left), 2); // back to the end of the line above
    QCOMPARE(ir(Qt::Key_Right), 3); // on to the next line
    QCOMPARE(ir(Qt::Key_Up), 0);
    QCOMPARE(ir(Qt::Key_Up), 0); // the first line
    QCOMPARE(ir(Qt::Key_Left), 0);
    QCOMPARE(ir(Qt::Key_End), 7);
    QCOMPARE(ir(Qt::Key_Right), 7);
    QCOMPARE(ir(Qt::Key_PageUp), 1);
    QCOMPARE(ir(Qt::Key_PageDown), 7);
    // The last line has two items: from the third column of the line before it, Down goes to its
    // last item.
    QCOMPARE(ir(Qt::Key_Home), 0);
    QCOMPARE(ir(Qt::Key_End), 7);
    QCOMPARE(ir(Qt::Key_Up), 4);
    QCOMPARE(ir(Qt::Key_Right), 5);
    QCOMPARE(ir(Qt::Key_Down), 7);

    QTest::keyClick(t, Qt::Key_Up);
    QTest::keyClick(t, Qt::Key_Space);
    QTest::keyClick(t, Qt::Key_Return);
    QCOMPARE(activadas.size(), 2);
    QCOMPARE(activadas.at(0).at(0).toInt(), 4);
    QCOMPARE(activadas.at(1).at(0).toInt(), 4);
    activadas.clear();
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, grilla.centro(5));
    QCOMPARE(activadas.size(), 1);
    QCOMPARE(activadas.at(0).at(0).toInt(), 5);
    QCOMPARE(t->currentIndex().row(), 5);
    // A click in the gap between two tiles chooses nothing.
    activadas.clear();
    const QRect cinco = t->visualRect(grilla.modelo->index(5, 0));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, QPoint(cinco.left() - 4, cinco.center().y()));
    QCOMPARE(activadas.size(), 0);
}

// A tile's action: held for the time (then the release does not choose it), a right click, the
// Menu key; a press let go early or moved away chooses or does nothing; tiles without an action
// and a grid that does not hold are only chosen.
void TestCuadricula::mantenerYMenuContextual()
{
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    Grilla grilla(4, 340, QStringLiteral("bd"));
    QVERIFY(QTest::qWaitForWindowExposed(&grilla.ventana));
    QVERIFY(testkit::waitUntil([&]() { return grilla.tarjetas->columnas() == 3; }));
    mantenerParaAccion(grilla.lista);
    QWidget *vp = grilla.tarjetas->viewport();
    QSignalSpy activadas(grilla.lista, &VistaLista::activada);
    QSignalSpy acciones(grilla.lista, &VistaLista::accion);

    // Held: the action, and the release chooses nothing.
    QTest::mousePress(vp, Qt::LeftButton, {}, grilla.centro(1));
    reloj.advance(kMantenerFila - std::chrono::milliseconds(1));
    QCOMPARE(acciones.size(), 0);
    reloj.advance(std::chrono::milliseconds(1));
    QCOMPARE(acciones.size(), 1);
    QCOMPARE(acciones.at(0).at(0).toInt(), 1);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, grilla.centro(1));
    QCOMPARE(activadas.size(), 0);
    QCOMPARE(grilla.tarjetas->currentIndex().row(), 1);
    acciones.clear();

    // Let go early: a plain click, which chooses the tile.
    QTest::mousePress(vp, Qt::LeftButton, {}, grilla.centro(1));
    reloj.advance(kMantenerFila / 2);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, grilla.centro(1));
    reloj.advance(kMantenerFila);
    QCOMPARE(acciones.size(), 0);
    QCOMPARE(activadas.size(), 1);
    QCOMPARE(activadas.takeFirst().at(0).toInt(), 1);

    // A press that moves away is not held.
    QTest::mousePress(vp, Qt::LeftButton, {}, grilla.centro(3));
    QTest::mouseMove(vp, grilla.centro(3) + QPoint(30, 0));
    reloj.advance(kMantenerFila);
    QCOMPARE(acciones.size(), 0);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, grilla.centro(3) + QPoint(30, 0));

    // A tile without an action: holding it only chooses it.
    activadas.clear();
    QTest::mousePress(vp, Qt::LeftButton, {}, grilla.centro(0));
    reloj.advance(kMantenerFila);
    QTest::mouseRelease(vp, Qt::LeftButton, {}, grilla.centro(0));
    QCOMPARE(acciones.size(), 0);
    QCOMPARE(activadas.size(), 1);

    // A right click on a tile with an action runs it; on one without, nothing.
    const auto derecho = [&](int fila) {
        QContextMenuEvent e(QContextMenuEvent::Mouse, grilla.centro(fila), vp->mapToGlobal(grilla.centro(fila)));
        QApplication::sendEvent(vp, &e);
    };
    derecho(3);
    QCOMPARE(acciones.size(), 1);
    QCOMPARE(acciones.takeFirst().at(0).toInt(), 3);
    QCOMPARE(grilla.tarjetas->currentIndex().row(), 3);
    derecho(2);
    QCOMPARE(acciones.size(), 0);

    // The Menu key on the current tile.
    grilla.tarjetas->setFocus();
    QTest::keyClick(grilla.tarjetas, Qt::Key_Home);
    QTest::keyClick(grilla.tarjetas, Qt::Key_Right);
    QTest::keyClick(grilla.tarjetas, Qt::Key_Menu);
    QCOMPARE(acciones.size(), 1);
    QCOMPARE(acciones.takeFirst().at(0).toInt(), 1);
    // The action is named to screen readers; the tile's hint is its tooltip.
    QCOMPARE(grilla.modelo->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(), "Borrar Fila b (tecla Menú)");
    QCOMPARE(static_cast<DelegadoBaldosa *>(grilla.tarjetas->itemDelegate())->ayuda(grilla.modelo->index(1, 0)),
             "Tocá Fila b");

    // Without press-and-hold a held press is a click.
    Grilla sin(2, 340, QStringLiteral("ab"));
    QVERIFY(QTest::qWaitForWindowExposed(&sin.ventana));
    QVERIFY(testkit::waitUntil([&]() { return sin.tarjetas->columnas() == 3; }));
    QSignalSpy activadasSin(sin.lista, &VistaLista::activada);
    QSignalSpy accionesSin(sin.lista, &VistaLista::accion);
    QTest::mousePress(sin.tarjetas->viewport(), Qt::LeftButton, {}, sin.centro(1));
    reloj.advance(kMantenerFila * 2);
    QTest::mouseRelease(sin.tarjetas->viewport(), Qt::LeftButton, {}, sin.centro(1));
    QCOMPARE(accionesSin.size(), 0);
    QCOMPARE(activadasSin.size(), 1);
}

QUELVARA_TEST_MAIN(TestCuadricula)
#include "tst_cuadricula.moc"
