// The list model: rows replaced by key (checked by Qt's model tester), in runs, with columns for a
// table, and cards drawn only when a view asks for them.

#include "core/widgets/modelo_lista.h"
#include "core/widgets/tarjeta.h"
#include "core/widgets/vista_lista.h"
#include "listas_de_prueba.h"
#include "registro_pruebas.h"

#include <QAbstractItemModelTester>
#include <QIcon>
#include <QPixmap>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>

class TestModeloLista : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void modeloLargoReordenaDeUnaVez();
    void modeloPorClave_data();
    void modeloPorClave();
    void modeloAlAzar();
    void quitaPorTramos();
    void tablaConColumnas();
    void columnaConEstilo_data();
    void columnaConEstilo();
    void tarjetasDibujadasAlPedirlas();
};

void TestModeloLista::modeloPorClave_data()
{
    QTest::addColumn<QString>("antes");
    QTest::addColumn<QString>("despues");
    QTest::addColumn<int>("insertadas");
    QTest::addColumn<int>("quitadas");
    QTest::addColumn<int>("movidas");
    QTest::addColumn<int>("cambiadas");
    QTest::newRow("de vacía a tres") << "" << "a b c" << 1 << 0 << 0 << 0;
    QTest::newRow("cambia una") << "a b c" << "a b' c" << 0 << 0 << 0 << 1;
    QTest::newRow("igual") << "a b c" << "a b c" << 0 << 0 << 0 << 0;
    QTest::newRow("quita y agrega") << "a b c d" << "a c e" << 1 << 2 << 0 << 0;
    QTest::newRow("la última pasa adelante") << "a b c" << "c a b" << 0 << 0 << 1 << 0;
    QTest::newRow("mueve y cambia") << "a b c" << "b' a c" << 0 << 0 << 1 << 1;
    QTest::newRow("repetidas") << "a a' b" << "a b" << 0 << 1 << 0 << 0;
    QTest::newRow("todo nuevo") << "a b" << "x y z" << 1 << 1 << 0 << 0;
    QTest::newRow("a vacía") << "a b c" << "" << 0 << 1 << 0 << 0;
    // As many rows as before: the rows are compared first, and a key that changed in its place
    // (or rows that crossed) falls back to the keys, with nothing announced twice.
    QTest::newRow("cambian dos") << "a b c" << "a' b c'" << 0 << 0 << 0 << 2;
    QTest::newRow("otra clave en su lugar") << "a b c" << "a d c" << 1 << 1 << 0 << 0;
    QTest::newRow("cambia y otra clave") << "a b c" << "a' d c" << 1 << 1 << 0 << 1;
    QTest::newRow("se cruzan") << "a b" << "b a" << 0 << 0 << 1 << 0;
    QTest::newRow("repetidas cambian") << "a a' b" << "a a b'" << 0 << 0 << 0 << 2;
}

// Rows are replaced by key: inserted, removed, moved and changed, never reset; a row kept by key
// keeps its persistent index.
void TestModeloLista::modeloPorClave()
{
    QFETCH(QString, antes);
    QFETCH(QString, despues);
    QObject dueno;
    ModeloLista<Fila> *m = nuevoModelo(&dueno);
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m->setFilas(filas(antes));
    QPersistentModelIndex ultima = m->index(m->rowCount() - 1, 0);
    const QString idUltima = ultima.isValid() ? m->fila(ultima.row()).id : QString();

    QSignalSpy insercion(m, &QAbstractItemModel::rowsInserted);
    QSignalSpy quita(m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy mueve(m, &QAbstractItemModel::rowsMoved);
    QSignalSpy cambia(m, &QAbstractItemModel::dataChanged);
    QSignalSpy reinicios(m, &QAbstractItemModel::modelReset);
    m->setFilas(filas(despues));

    QStringList esperados;
    for (const Fila &f : filas(despues))
        esperados << f.texto;
    QCOMPARE(titulos(*m), esperados);
    QFETCH(int, insertadas);
    QFETCH(int, quitadas);
    QFETCH(int, movidas);
    QFETCH(int, cambiadas);
    QCOMPARE(insercion.size(), insertadas);
    QCOMPARE(quita.size(), quitadas);
    QCOMPARE(mueve.size(), movidas);
    QCOMPARE(cambia.size(), cambiadas);
    QCOMPARE(reinicios.size(), 0);
    if (ultima.isValid())
        QCOMPARE(m->fila(ultima.row()).id, idUltima);
}

// Many random changes in a row, each checked by the tester, always end in the new order.
void TestModeloLista::modeloAlAzar()
{
    QObject dueno;
    ModeloLista<Fila> *m = nuevoModelo(&dueno);
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QSignalSpy reinicios(m, &QAbstractItemModel::modelReset);
    QRandomGenerator azar(12345);
    for (int paso = 0; paso < 300; ++paso) {
        QList<Fila> nuevas;
        const int cuantas = azar.bounded(12);
        for (int i = 0; i < cuantas; ++i) {
            const QString id(QChar(u'a' + azar.bounded(10)));
            nuevas.append({id, id + QString::number(azar.bounded(3))});
        }
        m->setFilas(nuevas);
        QCOMPARE(m->filas(), nuevas);
        QStringList esperados;
        for (const Fila &f : nuevas)
            esperados << f.texto;
        QCOMPARE(titulos(*m), esperados);
    }
    QCOMPARE(reinicios.size(), 0);
}

// Rows that go in many runs: each run is announced on its own, and at each announcement the model
// already shows the rows that remain (a view reading it between two runs reads the right rows).
void TestModeloLista::quitaPorTramos()
{
    QObject dueno;
    ModeloLista<Fila> *m = nuevoModelo(&dueno);
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QList<Fila> antes;
    QList<Fila> despues;
    for (int i = 0; i < 60; ++i) {
        const QString id = QString::number(i);
        antes.append({id, id});
        if (i % 5 == 0)
            despues.append({id, id + QStringLiteral("'")});
    }
    m->setFilas(antes);
    QPersistentModelIndex ultima = m->index(55, 0);
    QStringList espejo = titulos(*m);
    int tramos = 0;
    connect(m, &QAbstractItemModel::rowsRemoved, &dueno, [&](const QModelIndex &, int primera, int ultimaQuitada) {
        ++tramos;
        espejo.remove(primera, ultimaQuitada - primera + 1);
        QCOMPARE(titulos(*m), espejo);
    });
    m->setFilas(despues);
    QCOMPARE(tramos, 12);
    QStringList esperados;
    for (const Fila &f : despues)
        esperados << f.texto;
    QCOMPARE(titulos(*m), esperados);
    QCOMPARE(m->filas(), despues);
    QCOMPARE(m->fila(ultima.row()).id, QStringLiteral("55"));
    m->setFilas({});
    QCOMPARE(m->rowCount(), 0);
}

void TestModeloLista::tablaConColumnas()
{
    QObject dueno;
    ModeloLista<Fila> *m = nuevoModelo(&dueno);
    m->setColumnas({{QStringLiteral("Código"), [](const Fila &f) { return QVariant(f.id); }},
                    {QStringLiteral("Texto"), [](const Fila &f) { return QVariant(f.texto); }, Qt::AlignRight}});
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m->setFilas(filas("a b"));
    QSignalSpy cambiadas(m, &QAbstractItemModel::dataChanged);
    m->setFilas(filas("a b'"));
    QCOMPARE(m->columnCount(), 2);
    QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), "Texto");
    QCOMPARE(m->index(1, 1).data().toString(), "b'");
    QCOMPARE(m->index(1, 1).data(Qt::TextAlignmentRole).toInt(), int(Qt::AlignRight));
    // The changed row is announced across all its columns.
    QCOMPARE(cambiadas.size(), 1);
    QCOMPARE(cambiadas.first().at(0).toModelIndex(), m->index(1, 0));
    QCOMPARE(cambiadas.first().at(1).toModelIndex(), m->index(1, 1));
}

void TestModeloLista::columnaConEstilo_data()
{
    // A column with every option and one with none: what each role gives for the row "a" / "b".
    QTest::addColumn<int>("columna");
    QTest::addColumn<int>("rol");
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::newRow("texto") << 1 << int(Qt::DisplayRole) << QVariant("a") << QVariant("b");
    QTest::newRow("color del texto") << 1 << int(Qt::ForegroundRole) << QVariant(QColor(Qt::red)) << QVariant();
    QTest::newRow("fondo") << 1 << int(Qt::BackgroundRole) << QVariant(QColor(Qt::blue)) << QVariant(QColor(Qt::green));
    QTest::newRow("sin color") << 0 << int(Qt::ForegroundRole) << QVariant() << QVariant();
    QTest::newRow("sin fondo") << 0 << int(Qt::BackgroundRole) << QVariant() << QVariant();
    QTest::newRow("sin negrita") << 0 << int(Qt::FontRole) << QVariant() << QVariant();
}

void TestModeloLista::columnaConEstilo()
{
    QFETCH(int, columna);
    QFETCH(int, rol);
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QObject dueno;
    ModeloLista<Fila> *m = nuevoModelo(&dueno);
    QPixmap icono(8, 8);
    icono.fill(Qt::black);
    using Columna = ModeloLista<Fila>::Columna;
    Columna codigo;
    codigo.titulo = QStringLiteral("Código");
    codigo.valor = [](const Fila &f) { return QVariant(f.id); };
    Columna marca;
    marca.titulo = QStringLiteral("Marca");
    marca.valor = [](const Fila &f) { return QVariant(f.id); };
    marca.alineacion = Qt::AlignCenter;
    // An invalid colour leaves the view's own.
    marca.colorTexto = [](const Fila &f) { return f.id == QLatin1String("a") ? QColor(Qt::red) : QColor(); };
    marca.colorFondo = [](const Fila &f) { return f.id == QLatin1String("a") ? QColor(Qt::blue) : QColor(Qt::green); };
    marca.negrita = true;
    marca.icono = QIcon(icono);
    m->setColumnas({codigo, marca});
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    m->setFilas(filas("a b"));
    QCOMPARE(m->index(0, columna).data(rol), a);
    QCOMPARE(m->index(1, columna).data(rol), b);
    // The header: an icon and the title as its tooltip only where the column has an icon.
    QVERIFY(m->index(0, 1).data(Qt::FontRole).value<QFont>().bold());
    QVERIFY(!m->headerData(1, Qt::Horizontal, Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(m->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "Marca");
    QVERIFY(!m->headerData(0, Qt::Horizontal, Qt::DecorationRole).isValid());
    QVERIFY(!m->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());

    // The disc delegate paints the cell's text on its ground's colour, centred.
    TablaDatos tabla;
    tabla.setModel(m);
    tabla.setItemDelegateForColumn(1, new DelegadoDisco(30, &tabla));
    tabla.resize(300, 200);
    tabla.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tabla));
    const QImage imagen = tabla.viewport()->grab().toImage();
    const QRect celda = tabla.visualRect(m->index(0, 1));
    QCOMPARE(imagen.pixelColor(celda.center() + QPoint(-12, 0)), QColor(Qt::blue));
    QVERIFY(imagen.pixelColor(celda.left() + 1, celda.center().y()) != QColor(Qt::blue));
    QVERIFY(tabla.itemDelegateForColumn(1)->sizeHint(QStyleOptionViewItem(), m->index(0, 1)).height() >= 38);
}

// A refresh with the same keys touches only the rows that changed; a card is drawn when asked for,
// anew after each refresh, so a card that follows something outside its row (a "Cargando..." last
// row) shows the current state.
void TestModeloLista::tarjetasDibujadasAlPedirlas()
{
    QObject dueno;
    int dibujadas = 0;
    QString estado = QStringLiteral("Cargando");
    auto *m = new ModeloLista<Fila>([](const Fila &f) { return f.id; },
                                    [&](const Fila &f) {
                                        ++dibujadas;
                                        return DatosTarjeta {.titulo = f.texto + u' ' + estado};
                                    },
                                    &dueno);
    QList<Fila> lista;
    for (int i = 0; i < 1000; ++i)
        lista.append({QString::number(i), QStringLiteral("fila %1").arg(i)});
    m->setFilas(lista);
    QCOMPARE(dibujadas, 0);
    QCOMPARE(m->index(999, 0).data().toString(), "fila 999 Cargando");
    QCOMPARE(m->index(999, 0).data(roles::RolSubtitulo).toString(), QString());
    QCOMPARE(dibujadas, 1); // drawn once, kept for every role

    QSignalSpy cambiadas(m, &QAbstractItemModel::dataChanged);
    lista[500].texto = QStringLiteral("cambiada");
    estado = QStringLiteral("Cargar más");
    m->setFilas(lista);
    QCOMPARE(cambiadas.size(), 1);
    QCOMPARE(cambiadas.first().at(0).toModelIndex(), m->index(500, 0));
    QCOMPARE(dibujadas, 1);
    QCOMPARE(m->fila(500).texto, "cambiada");
    QCOMPARE(m->index(500, 0).data().toString(), "cambiada Cargar más");
    QCOMPARE(m->tarjeta(999).titulo, "fila 999 Cargar más");
    QCOMPARE(dibujadas, 3);
}

// A long list whose kept rows change their order is rearranged at once: one layout change, no row
// moved one by one, nothing reset; a row keeps its persistent index and the view its current row.
void TestModeloLista::modeloLargoReordenaDeUnaVez()
{
    QObject dueno;
    ModeloLista<Fila> *m = nuevoModelo(&dueno);
    const int n = 3000; // well past the rows moved one by one
    QList<Fila> lista = filasLargas(n);
    QSignalSpy insercion(m, &QAbstractItemModel::rowsInserted);
    m->setFilas(lista);
    QCOMPARE(insercion.size(), 1);
    QAbstractItemModelTester tester(m, QAbstractItemModelTester::FailureReportingMode::QtTest);
    QPersistentModelIndex guardada = m->index(10, 0);

    // Reversed, one row gone and one new in the middle.
    std::reverse(lista.begin(), lista.end());
    lista.removeAt(5);
    lista.insert(n / 2, {QStringLiteral("nueva"), QStringLiteral("nueva")});
    QSignalSpy mueve(m, &QAbstractItemModel::rowsMoved);
    QSignalSpy disposicion(m, &QAbstractItemModel::layoutChanged);
    QSignalSpy quita(m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reinicios(m, &QAbstractItemModel::modelReset);
    insercion.clear();
    m->setFilas(lista);
    QCOMPARE(m->filas(), lista);
    QCOMPARE(titulos(*m).at(n / 2), QStringLiteral("nueva"));
    QCOMPARE(mueve.size(), 0);
    QCOMPARE(disposicion.size(), 1);
    QCOMPARE(quita.size(), 1);
    QCOMPARE(insercion.size(), 1);
    QCOMPARE(reinicios.size(), 0);
    QCOMPARE(m->fila(guardada.row()).id, QStringLiteral("10"));
}

QUELVARA_TEST_MAIN(TestModeloLista)
#include "tst_modelo_lista.moc"
