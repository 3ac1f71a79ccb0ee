// The list of cards: its height when fitted, its layout in batches and anew when a row or the width
// changes, the empty state, the keyboard, a row's actions and group headings, the room it leaves
// under a page's floating button.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/tarjeta.h"
#include "core/widgets/vista_lista.h"
#include "listas_de_prueba.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QPointer>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// The card delegate, counting the rows whose height it is asked.
struct DelegadoQueCuenta : DelegadoTarjeta
{
    using DelegadoTarjeta::DelegadoTarjeta;
    mutable int pedidas = 0;
    QSize sizeHint(const QStyleOptionViewItem &opcion, const QModelIndex &indice) const override
    {
        ++pedidas;
        return DelegadoTarjeta::sizeHint(opcion, indice);
    }
};

} // namespace

class TestVistaLista : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void listaAjustadaMideSinRecorrerTodo_data();
    void listaAjustadaMideSinRecorrerTodo();
    void listaLargaDisponeLoQueMuestra();
    void paginaLargaSueltaSusFilas();
    void filaCambiadaSeDisponeDeNuevo_data();
    void filaCambiadaSeDisponeDeNuevo();
    void listaVaciaTeclasYActivacion();
    void accionDeFila();
    void accionesConTextoYGrupos();
    void filasSiguenElAncho();
    void ultimaFilaSobreElBotonFlotante();
};

void TestVistaLista::listaAjustadaMideSinRecorrerTodo_data()
{
    QTest::addColumn<int>("filas");
    QTest::addColumn<int>("medidas"); // rows whose height is asked
    QTest::newRow("corta: cada fila") << 3 << 3;
    QTest::newRow("justa") << ListaTarjetas::kFilasMedidas << ListaTarjetas::kFilasMedidas;
    QTest::newRow("larga: las primeras") << 100000 << ListaTarjetas::kFilasMedidas;
}

// The height a fitted list asks for is the sum of its rows', and asking it costs the same however long
// the list is: past the rows it measures, the rest are taken as tall as those.
void TestVistaLista::listaAjustadaMideSinRecorrerTodo()
{
    QFETCH(int, filas);
    QFETCH(int, medidas);
    QWidget dueno;
    auto *m = new ModeloLista<Fila>([](const Fila &f) { return f.id; },
                                    [](const Fila &f) {
                                        // Every third row is taller: a subtitle under its title.
                                        return DatosTarjeta {.titulo = f.texto,
                                                             .subtitulo = f.id.toInt() % 3 == 2 ? f.texto : QString()};
                                    },
                                    &dueno);
    QList<Fila> lista;
    for (int i = 0; i < filas; ++i)
        lista.append({QString::number(i), QStringLiteral("fila %1").arg(i)});
    m->setFilas(lista);
    auto *vista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila, &dueno);
    auto *delegado = new DelegadoQueCuenta(DelegadoTarjeta::Estilo::fila, vista);
    vista->setItemDelegate(delegado);
    vista->setModel(m);
    vista->setAjustada(true);
    vista->resize(400, 300);

    QStyleOptionViewItem opcion;
    opcion.initFrom(vista);
    const int baja = delegado->sizeHint(opcion, m->index(0, 0)).height();
    const int alta = delegado->sizeHint(opcion, m->index(2, 0)).height();
    QVERIFY(alta > baja);
    delegado->pedidas = 0;
    const int alto = vista->sizeHint().height() - 2 * vista->frameWidth();
    QCOMPARE(delegado->pedidas, medidas);
    // Exact for a short list; for a long one, within 1 % of it.
    const qint64 exacto = qint64(filas - filas / 3) * baja + qint64(filas / 3) * alta;
    QVERIFY2(qAbs(alto - exacto) <= (filas == medidas ? 0 : exacto / 100),
             qPrintable(QStringLiteral("%1 / %2").arg(alto).arg(exacto)));
}

namespace {

DatosTarjeta tarjetaLarga(const Fila &f)
{
    const bool alta = f.id.toInt() % 7 == 0;
    return DatosTarjeta {.titulo = f.texto, .subtitulo = alta ? QStringLiteral("uno\ndos\ntres") : QString()};
}

// A page with a long list of `lista`, shown, laid out and painted once.
struct PaginaLarga
{
    QWidget pagina;
    ModeloLista<Fila> *modelo = new ModeloLista<Fila>([](const Fila &f) { return f.id; }, &tarjetaLarga, &pagina);
    ListaTarjetas *vista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila, &pagina);

    explicit PaginaLarga(const QList<Fila> &lista)
    {
        vista->setModel(modelo);
        modelo->setFilas(lista);
        vista->resize(400, 600);
        pagina.show();
        pintar();
    }
    void pintar()
    {
        vista->doItemsLayout();
        vista->viewport()->repaint();
    }
    int altoDe(int fila) const
    {
        return DelegadoTarjeta::alto(tarjetaLarga(modelo->fila(fila)), DelegadoTarjeta::Estilo::fila,
                                     vista->viewport()->width());
    }
};

} // namespace

// A long list lays out the rows it shows, not every row: before its first paint, and after a jump
// far down, only the rows it measures and those on the screen were laid out. A row painted with
// another height than the estimate is placed again with its own, the rows after it under it.
void TestVistaLista::listaLargaDisponeLoQueMuestra()
{
    DelegadoTarjeta::soltarDisposiciones();
    const quint64 antes = DelegadoTarjeta::disposicionesHechas();
    PaginaLarga p(filasLargas(100000));
    QVERIFY(p.vista->estima());
    const int visibles = p.vista->viewport()->height() / p.altoDe(1) + 1;
    // The rows measured once for each width: the scroll bar that comes with the rows narrows it.
    const quint64 hastaPintar = DelegadoTarjeta::disposicionesHechas() - antes;
    QVERIFY2(hastaPintar <= quint64(2 * (ListaTarjetas::kFilasMedidas + visibles)),
             qPrintable(QString::number(hastaPintar)));

    // Far down, where every height was an estimate: the tall row is placed with its own height.
    const int alta = 70000;
    QCOMPARE(alta % 7, 0);
    p.vista->scrollTo(p.modelo->index(alta, 0), QAbstractItemView::PositionAtTop);
    p.pintar();
    QVERIFY(testkit::waitUntil([&] {
        p.pintar();
        return p.vista->visualRect(p.modelo->index(alta, 0)).height() == p.altoDe(alta);
    }));
    QVERIFY(p.altoDe(alta) > p.altoDe(alta + 1));
    for (int fila = alta; fila < alta + 3; ++fila) {
        const QRect esta = p.vista->visualRect(p.modelo->index(fila, 0));
        QCOMPARE(esta.height(), p.altoDe(fila));
        QCOMPARE(p.vista->visualRect(p.modelo->index(fila + 1, 0)).top(), esta.bottom() + 1);
    }
    QCOMPARE(p.vista->indexAt(p.vista->visualRect(p.modelo->index(alta, 0)).center()).row(), alta);
    const quint64 conElSalto = DelegadoTarjeta::disposicionesHechas() - antes;
    QVERIFY2(conElSalto <= hastaPintar + quint64(3 * visibles), qPrintable(QString::number(conElSalto)));

    // The end of the list is reached, its last row shown whole.
    p.vista->scrollToBottom();
    QVERIFY(testkit::waitUntil([&] {
        p.pintar();
        p.vista->scrollToBottom();
        return p.vista->viewport()->rect().contains(p.vista->visualRect(p.modelo->index(99999, 0)));
    }));
}

// A long list's page that goes lets its rows and their layouts go: the rows it read are no longer
// shared with the model, and no layout is kept.
void TestVistaLista::paginaLargaSueltaSusFilas()
{
    QList<Fila> lista = filasLargas(100000);
    auto p = std::make_unique<PaginaLarga>(lista);
    QPointer<QAbstractItemModel> modelo(p->modelo);
    QVERIFY(!lista.isDetached()); // taken as it was read, not copied
    QVERIFY(DelegadoTarjeta::disposicionesGuardadas() > 0);
    p.reset();
    QVERIFY(!modelo);
    QVERIFY(lista.isDetached());
    QCOMPARE(DelegadoTarjeta::disposicionesGuardadas(), 0);
}

void TestVistaLista::filaCambiadaSeDisponeDeNuevo_data()
{
    QTest::addColumn<int>("estilo");
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("despues");
    QTest::addColumn<int>("anchoAntes");
    QTest::addColumn<int>("anchoDespues");
    QTest::addColumn<int>("alto"); // how the row's height changes: -1, 0 or 1
    const QString largo = QStringLiteral("Yerba mate compuesta con hierbas serranas, paquete de medio kilo");
    for (const auto estilo : {DelegadoTarjeta::Estilo::tarjeta, DelegadoTarjeta::Estilo::fila}) {
        const QByteArray e = estilo == DelegadoTarjeta::Estilo::tarjeta ? "tarjeta: " : "fila: ";
        const int i = int(estilo);
        QTest::newRow(QByteArray(e + "otro texto, mismo alto").constData()) << i << "Yerba" << "Mate" << 320 << 320 << 0;
        QTest::newRow(QByteArray(e + "el texto se alarga").constData()) << i << "Yerba" << largo << 320 << 320 << 1;
        QTest::newRow(QByteArray(e + "el texto se acorta").constData()) << i << largo << "Yerba" << 320 << 320 << -1;
        QTest::newRow(QByteArray(e + "la lista se angosta").constData()) << i << largo << largo << 900 << 320 << 1;
        QTest::newRow(QByteArray(e + "la lista se ensancha").constData()) << i << largo << largo << 320 << 900 << -1;
    }
}

// A row's layout is kept from its measure to its paints: a row whose card changes, or a list whose
// width changes, is measured and painted anew, exactly as a list that never showed the old row.
void TestVistaLista::filaCambiadaSeDisponeDeNuevo()
{
    QFETCH(int, estilo);
    QFETCH(QString, antes);
    QFETCH(QString, despues);
    QFETCH(int, anchoAntes);
    QFETCH(int, anchoDespues);
    QFETCH(int, alto);
    struct Lista
    {
        ListaTarjetas vista;
        ModeloLista<Fila> *modelo;
        Lista(int estilo, const QString &titulo, int ancho)
            : vista(DelegadoTarjeta::Estilo(estilo)), modelo(nuevoModelo(&vista))
        {
            vista.setModel(modelo);
            poner(titulo);
            vista.resize(ancho, 400);
            vista.show();
        }
        void poner(const QString &titulo)
        {
            modelo->setFilas({{QStringLiteral("a"), QStringLiteral("Primera fila")},
                              {QStringLiteral("b"), titulo},
                              {QStringLiteral("c"), QStringLiteral("Última fila")}});
        }
        QRect rect(int fila)
        {
            vista.doItemsLayout();
            return vista.visualRect(modelo->index(fila, 0));
        }
        QImage imagen()
        {
            vista.doItemsLayout();
            return vista.viewport()->grab().toImage();
        }
    };
    Lista vieja(estilo, antes, anchoAntes);
    QVERIFY(QTest::qWaitForWindowExposed(&vieja.vista));
    const QRect rectAntes = vieja.rect(1);
    const QImage imagenAntes = vieja.imagen(); // painted: its layouts are kept

    vieja.poner(despues);
    vieja.vista.resize(anchoDespues, 400);
    QCoreApplication::processEvents();
    Lista nueva(estilo, despues, anchoDespues);
    QVERIFY(QTest::qWaitForWindowExposed(&nueva.vista));

    const QRect rectDespues = vieja.rect(1);
    QCOMPARE(rectDespues, nueva.rect(1));
    QCOMPARE(vieja.rect(2), nueva.rect(2));
    QCOMPARE(rectDespues.height() > rectAntes.height(), alto > 0);
    QCOMPARE(rectDespues.height() < rectAntes.height(), alto < 0);
    const QImage imagenDespues = vieja.imagen();
    QCOMPARE(imagenDespues, nueva.imagen());
    QVERIFY(imagenDespues != imagenAntes);
}

void TestVistaLista::listaVaciaTeclasYActivacion()
{
    QWidget ventana;
    ModeloLista<Fila> *m = nuevoModelo(&ventana);
    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    tarjetas->setModel(m);
    auto *lista = new VistaLista(tarjetas);
    lista->setTextoVacio(QStringLiteral("Sin resultados."));
    (new QVBoxLayout(&ventana))->addWidget(lista);
    ventana.resize(400, 500);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    auto *vacio = lista->findChild<QLabel *>(QStringLiteral("vacioTexto"));
    QVERIFY(vacio->isVisible());
    QCOMPARE(vacio->text(), "Sin resultados.");
    QVERIFY(!tarjetas->isVisible());

    m->setFilas(filas("a b c"));
    QVERIFY(tarjetas->isVisible());
    QVERIFY(!vacio->isVisible());
    QSignalSpy activadas(lista, &VistaLista::activada);

    // A click chooses the row under it.
    QTest::mouseClick(tarjetas->viewport(), Qt::LeftButton, {}, tarjetas->visualRect(m->index(1, 0)).center());
    QCOMPARE(activadas.size(), 1);
    QCOMPARE(activadas.takeFirst().at(0).toInt(), 1);
    QCOMPARE(tarjetas->currentIndex().row(), 1);

    // The keyboard moves the current row; Enter chooses it.
    tarjetas->setFocus();
    QTest::keyClick(tarjetas, Qt::Key_Down);
    QCOMPARE(tarjetas->currentIndex().row(), 2);
    QTest::keyClick(tarjetas, Qt::Key_Home);
    QTest::keyClick(tarjetas, Qt::Key_Return);
    QCOMPARE(activadas.size(), 1);
    QCOMPARE(activadas.takeFirst().at(0).toInt(), 0);

    // A refresh that changes one row leaves the current row where it was.
    QTest::keyClick(tarjetas, Qt::Key_End);
    m->setFilas(filas("a b' c"));
    QCOMPARE(tarjetas->currentIndex().row(), 2);

    m->setFilas({});
    QVERIFY(vacio->isVisible());
    QVERIFY(!tarjetas->isVisible());
}

// The trailing action emits its row on a click (without choosing the row) and on the Menu key or
// Shift+F10; a row without an action ignores those keys.
void TestVistaLista::accionDeFila()
{
    QWidget ventana;
    auto *m = new ModeloLista<Fila>([](const Fila &f) { return f.id; },
                                    [](const Fila &f) {
                                        DatosTarjeta d {.titulo = f.texto};
                                        if (f.id != QLatin1String("c")) {
                                            d.accion = QStringLiteral("more_vert");
                                            d.nombreAccion = QStringLiteral("Acciones de ") + f.texto;
                                        }
                                        return d;
                                    },
                                    &ventana);
    m->setFilas(filas("a b c"));
    VistaLista *lista = listaEnVentana(ventana, m, QSize(400, 500));
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QAbstractItemView *tarjetas = lista->vista();
    QSignalSpy activadas(lista, &VistaLista::activada);
    QSignalSpy acciones(lista, &VistaLista::accion);

    const QRect boton = DelegadoTarjeta::rectAccion(m->tarjeta(1), DelegadoTarjeta::Estilo::tarjeta,
                                                    tarjetas->visualRect(m->index(1, 0)));
    QVERIFY(!boton.isEmpty());
    QTest::mouseClick(tarjetas->viewport(), Qt::LeftButton, {}, boton.center());
    QCOMPARE(acciones.size(), 1);
    QCOMPARE(acciones.takeFirst().at(0).toInt(), 1);
    QCOMPARE(activadas.size(), 0);
    // Elsewhere on the row, a click chooses it.
    QTest::mouseClick(tarjetas->viewport(), Qt::LeftButton, {}, tarjetas->visualRect(m->index(1, 0)).center() - QPoint(100, 0));
    QCOMPARE(activadas.size(), 1);
    QCOMPARE(acciones.size(), 0);
    // Nothing to hit on a row without an action.
    QVERIFY(DelegadoTarjeta::rectAccion(m->tarjeta(2), DelegadoTarjeta::Estilo::tarjeta,
                                        tarjetas->visualRect(m->index(2, 0))).isEmpty());

    tarjetas->setFocus();
    QTest::keyClick(tarjetas, Qt::Key_Home);
    QTest::keyClick(tarjetas, Qt::Key_Menu);
    QCOMPARE(acciones.size(), 1);
    QCOMPARE(acciones.takeFirst().at(0).toInt(), 0);
    QTest::keyClick(tarjetas, Qt::Key_Down);
    QTest::keyClick(tarjetas, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(acciones.size(), 1);
    QCOMPARE(acciones.takeFirst().at(0).toInt(), 1);
    QTest::keyClick(tarjetas, Qt::Key_End);
    QTest::keyClick(tarjetas, Qt::Key_Menu);
    QCOMPARE(acciones.size(), 0);
}

// Further actions with a text: a click emits the row and the action (not a disabled one), the Menu
// key lists them by name; a group heading above a row takes no click, adds its height and is said
// with the row; narrower than the row asks, the actions go under the texts.
void TestVistaLista::accionesConTextoYGrupos()
{
    QWidget ventana;
    const auto dibujo = [](const Fila &f) {
        DatosTarjeta d {.titulo = f.texto};
        d.accionesExtra = {{.icono = {}, .nombre = QStringLiteral("Quitar ") + f.texto, .texto = QStringLiteral("Quitar")},
                           {.icono = QStringLiteral("add"), .nombre = QStringLiteral("Sumar ") + f.texto,
                            .texto = QStringLiteral("Sumar"), .forma = AccionTarjeta::Forma::lleno, .tono = Tone::Success,
                            .habilitada = f.id != QLatin1String("b")}};
        if (f.id == QLatin1String("a") || f.id == QLatin1String("c"))
            d.encabezado = {f.id == QLatin1String("a") ? QStringLiteral("Mañana") : QStringLiteral("Tarde"),
                            QStringLiteral("1 de 2"), QStringLiteral("schedule"), {}};
        return d;
    };
    auto *m = new ModeloLista<Fila>([](const Fila &f) { return f.id; }, dibujo, &ventana);
    m->setFilas(filas("a b c d"));
    VistaLista *lista = listaEnVentana(ventana, m, QSize(500, 700));
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QAbstractItemView *tarjetas = lista->vista();
    QSignalSpy activadas(lista, &VistaLista::activada);
    QSignalSpy extras(lista, &VistaLista::accionExtra);
    const auto estilo = DelegadoTarjeta::Estilo::tarjeta;

    // The heading is said with its row, and takes no click.
    QCOMPARE(m->index(2, 0).data(Qt::AccessibleTextRole).toString(), QStringLiteral("Tarde, 1 de 2. c"));
    QCOMPARE(m->index(1, 0).data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("Quitar b (tecla Menú)"));
    const QRect encabezado = DelegadoTarjeta::rectEncabezado(m->tarjeta(2), estilo, tarjetas->visualRect(m->index(2, 0)));
    QVERIFY(!encabezado.isEmpty());
    QVERIFY(DelegadoTarjeta::rectEncabezado(m->tarjeta(1), estilo, tarjetas->visualRect(m->index(1, 0))).isEmpty());
    const int antes = tarjetas->currentIndex().row();
    QVERIFY(antes != 2);
    QTest::mouseClick(tarjetas->viewport(), Qt::LeftButton, {}, encabezado.center());
    QCOMPARE(activadas.size(), 0);
    QCOMPARE(tarjetas->currentIndex().row(), antes);
    DatosTarjeta sinGrupo = m->tarjeta(2);
    sinGrupo.encabezado = {};
    QVERIFY(DelegadoTarjeta::alto(m->tarjeta(2), estilo, 500) >= DelegadoTarjeta::alto(sinGrupo, estilo, 500) + 30);

    // A click on an action emits it; on a disabled one, nothing.
    const auto rects = [&](int fila) {
        return DelegadoTarjeta::rectsAccionesExtra(m->tarjeta(fila), estilo, tarjetas->visualRect(m->index(fila, 0)));
    };
    QTest::mouseClick(tarjetas->viewport(), Qt::LeftButton, {}, rects(2).at(1).center());
    QCOMPARE(extras.size(), 1);
    QCOMPARE(extras.takeFirst(), (QVariantList {2, 1}));
    QTest::mouseClick(tarjetas->viewport(), Qt::LeftButton, {}, rects(1).at(1).center());
    QCOMPARE(extras.size(), 0);
    QCOMPARE(activadas.size(), 0);
    QVERIFY(rects(1).at(0).right() < rects(1).at(1).left());

    // The Menu key lists the row's actions by name; a disabled one is there, disabled.
    tarjetas->setFocus();
    tarjetas->setCurrentIndex(m->index(1, 0));
    QTest::keyClick(tarjetas, Qt::Key_Menu);
    QMenu *menu = nullptr;
    QVERIFY(QTest::qWaitFor([&]() { return (menu = tarjetas->findChild<QMenu *>("accionesFila")) && menu->isVisible(); }));
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions().at(0)->text(), QStringLiteral("Quitar b"));
    QVERIFY(menu->actions().at(0)->isEnabled());
    QVERIFY(!menu->actions().at(1)->isEnabled());
    menu->actions().at(0)->trigger();
    QCOMPARE(extras.size(), 1);
    QCOMPARE(extras.takeFirst(), (QVariantList {1, 0}));
    menu->close();
    QCOMPARE(activadas.size(), 0);

    // Narrower than the row asks: the actions on a line of their own, at the right end.
    DatosTarjeta estrecha = m->tarjeta(3);
    estrecha.anchoAccionesEnLinea = 600;
    const int alto = DelegadoTarjeta::alto(estrecha, estilo, 500);
    QVERIFY(alto > DelegadoTarjeta::alto(m->tarjeta(3), estilo, 500));
    const QList<QRect> debajo = DelegadoTarjeta::rectsAccionesExtra(estrecha, estilo, QRect(0, 0, 500, alto));
    const QList<QRect> alLado = DelegadoTarjeta::rectsAccionesExtra(m->tarjeta(3), estilo, QRect(0, 0, 500, alto));
    QVERIFY(debajo.first().top() > alLado.first().top());
    QCOMPARE(debajo.last().right(), alLado.last().right());
}

// Rows as high as they need at the list's width: when only the width changes (a window's layout
// going from one form to another leaves the list narrower, then wider, at the same height), the rows
// are laid out again for the new width. Otherwise each card is painted for the new width into the
// slot of the old one: gaps where a group's heading should be, and rows left out of the paint.
void TestVistaLista::filasSiguenElAncho()
{
    QWidget ventana;
    const auto dibujo = [](const Fila &f) {
        DatosTarjeta d {.titulo = f.texto, .subtitulo = QStringLiteral("Levodopa 250 mg — 1 comprimido (oral)")};
        d.accionesExtra = {{.icono = {}, .nombre = QStringLiteral("No se dio"), .texto = QStringLiteral("No se dio")},
                           {.icono = QStringLiteral("check_circle"), .nombre = QStringLiteral("Dada"), .texto = QStringLiteral("Dada"),
                            .forma = AccionTarjeta::Forma::lleno, .tono = Tone::Success}};
        d.anchoAccionesEnLinea = 560; // narrower, the actions go under the texts: a taller row
        if (f.id.toInt() % 3 == 0)
            d.encabezado = {QStringLiteral("Grupo ") + f.id, QStringLiteral("0 de 3"), QStringLiteral("schedule"), {}};
        return d;
    };
    auto *m = new ModeloLista<Fila>([](const Fila &f) { return f.id; }, dibujo, &ventana);
    QList<Fila> filas;
    for (int i = 0; i < 12; ++i)
        filas.append({QString::number(i), QStringLiteral("Residente ") + QString::number(i)});
    m->setFilas(filas);
    VistaLista *lista = listaEnVentana(ventana, m, QSize(520, 400));
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    auto *tarjetas = static_cast<ListaTarjetas *>(lista->vista());
    QScrollBar *barra = tarjetas->verticalScrollBar();
    QVERIFY(QTest::qWaitFor([&]() { return barra->maximum() > 0; }));
    barra->setValue(barra->maximum() / 2);
    const auto estilo = DelegadoTarjeta::Estilo::tarjeta;
    // Every row as high as its card at the view's width, each right under the one before.
    const auto enSuLugar = [&]() {
        const int ancho = tarjetas->viewport()->width();
        for (int i = 0; i < m->rowCount(); ++i) {
            const QRect r = tarjetas->visualRect(m->index(i, 0));
            if (r.height() != DelegadoTarjeta::alto(m->tarjeta(i), estilo, ancho))
                return false;
            if (i > 0 && r.top() != tarjetas->visualRect(m->index(i - 1, 0)).bottom() + 1)
                return false;
        }
        return true;
    };
    QVERIFY(QTest::qWaitFor(enSuLugar));

    ventana.resize(800, 400);
    QVERIFY(QTest::qWaitFor([&]() { return tarjetas->viewport()->width() >= 560; }));
    QVERIFY(QTest::qWaitFor(enSuLugar));
    // What the window shows (not a fresh grab of the widget): each heading in the view is painted.
    const auto encabezadosPintados = [&]() {
        const QImage pantalla = ventana.screen()->grabWindow(ventana.winId()).toImage();
        const QPoint origen = tarjetas->viewport()->mapTo(&ventana, QPoint(0, 0));
        int vistos = 0;
        for (int i = 0; i < m->rowCount(); ++i) {
            const QRect r = DelegadoTarjeta::rectEncabezado(m->tarjeta(i), estilo, tarjetas->visualRect(m->index(i, 0)));
            if (r.isEmpty() || !tarjetas->viewport()->rect().contains(r))
                continue;
            ++vistos;
            int oscuros = 0;
            const QRect enVentana = r.translated(origen);
            for (int y = enVentana.top(); y <= enVentana.bottom(); ++y)
                for (int x = enVentana.left(); x < enVentana.left() + 160; ++x)
                    oscuros += qGray(pantalla.pixel(x, y)) < 128 ? 1 : 0;
            if (oscuros <= 20)
                return false;
        }
        return vistos > 0;
    };
    QVERIFY(QTest::qWaitFor(encabezadosPintados));
}

// Under a page's floating button a list's rows end above the button: at its end the last row, with
// its trailing action, sits above the button. Without the button the rows go down to its foot.
void TestVistaLista::ultimaFilaSobreElBotonFlotante()
{
    QPushButton *boton = botonFlotantePrimario(QStringLiteral("Nuevo"), QStringLiteral("add"), QStringLiteral("nuevo"));
    AppScaffold marco(QStringLiteral("Prueba"), new QWidget, {.botonFlotante = boton});
    auto *modelo = new ModeloLista<Fila>([](const Fila &f) { return f.id; },
                                         [](const Fila &f) {
                                             return DatosTarjeta {.titulo = f.texto, .accion = QStringLiteral("chevron_right")};
                                         },
                                         &marco);
    QList<Fila> todas;
    for (int i = 0; i < 40; ++i)
        todas.append({QString::number(i), QStringLiteral("Fila %1").arg(i)});
    modelo->setFilas(todas);
    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    tarjetas->setModel(modelo);
    (new QVBoxLayout(marco.cuerpo()))->addWidget(new VistaLista(tarjetas));
    marco.resize(800, 600);
    marco.show();
    QVERIFY(QTest::qWaitForWindowExposed(&marco));
    QVERIFY(testkit::waitUntil([&]() { return tarjetas->espacioFinal() > 0; }));
    const auto ultimaSobreElBoton = [&]() {
        tarjetas->scrollToBottom();
        tarjetas->verticalScrollBar()->setValue(tarjetas->verticalScrollBar()->maximum());
        const QRect fila = tarjetas->visualRect(modelo->index(39, 0));
        const QRect enMarco(tarjetas->viewport()->mapTo(&marco, fila.topLeft()), fila.size());
        return enMarco.bottom() < boton->geometry().top();
    };
    QVERIFY(ultimaSobreElBoton());
    // Another window moves the button: the room follows it.
    for (const QSize tamano : {QSize(1440, 900), QSize(800, 600)}) {
        marco.resize(tamano);
        QVERIFY(testkit::waitUntil([&]() { return marco.size() == tamano; }));
        const QString foto = QStringLiteral("lista_con_boton_flotante_%1x%2").arg(tamano.width()).arg(tamano.height());
        QVERIFY(testkit::foto(&marco, foto)); // the window drawn at its new size
        QVERIFY(ultimaSobreElBoton());
        QVERIFY(testkit::foto(&marco, foto));
    }
    boton->hide();
    QVERIFY(testkit::waitUntil([&]() { return tarjetas->espacioFinal() == 0; }));
    tarjetas->verticalScrollBar()->setValue(tarjetas->verticalScrollBar()->maximum());
    const QRect fila = tarjetas->visualRect(modelo->index(39, 0));
    QCOMPARE(fila.bottom(), tarjetas->viewport()->height() - 1);
}

QUELVARA_TEST_MAIN(TestVistaLista)
#include "tst_vista_lista.moc"
