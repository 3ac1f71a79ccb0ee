// The screen kit's views: the list model replacing rows by key (checked by Qt's model tester), the
// list with its empty state, keyboard and activation, and the view of an entry's read through
// loading, error, retry and refresh.

#include "core/errors.h"
#include "core/state/state.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/tonos.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/baldosa.h"
#include "core/widgets/cuadricula.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/etiqueta_ajustada.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/refresco.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QAbstractItemModelTester>
#include <cmath>
#include <QCoro/QCoroSignal>
#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPainter>
#include <QPushButton>
#include <QRandomGenerator>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QWheelEvent>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

// A read the test lets end: each read waits for the gate, then gives the next scripted reply
// (none: a reply that cannot be read, final at once).
class Puerta : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void abierta();
};

namespace {

struct Fila
{
    QString id;
    QString texto;
    bool operator==(const Fila &) const = default;
};

// "a b' c": one row per word, the id is the letter, a quote changes the text.
QList<Fila> filas(const QString &descripcion)
{
    QList<Fila> resultado;
    for (const QString &palabra : descripcion.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        resultado.append({palabra.left(1), palabra});
    return resultado;
}

// A card list of `modelo` filling `ventana`, shown at `tamano`.
VistaLista *listaEnVentana(QWidget &ventana, QAbstractItemModel *modelo, QSize tamano)
{
    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    tarjetas->setModel(modelo);
    auto *lista = new VistaLista(tarjetas);
    (new QVBoxLayout(&ventana))->addWidget(lista);
    ventana.resize(tamano);
    ventana.show();
    return lista;
}

ModeloLista<Fila> *nuevoModelo(QObject *parent)
{
    return new ModeloLista<Fila>([](const Fila &f) { return f.id; },
                                 [](const Fila &f) { return DatosTarjeta {.titulo = f.texto}; }, parent);
}

QStringList titulos(const QAbstractItemModel &m)
{
    QStringList t;
    for (int i = 0; i < m.rowCount(); ++i)
        t << m.index(i, 0).data().toString();
    return t;
}

struct Guion
{
    Puerta puerta;
    QList<std::optional<QString>> respuestas;
};
Guion *guion = nullptr;

const auto lecturaProvider = state::future<QString>([](state::Ref &) -> QCoro::Task<QString> {
    Guion *g = guion;
    co_await qCoro(&g->puerta, &Puerta::abierta);
    const std::optional<QString> respuesta = g->respuestas.takeFirst();
    if (!respuesta)
        throw FormatError(QStringLiteral("ilegible"));
    co_return *respuesta;
});

// Reads of an entry with an input: each read waits until the test answers it by its input.
struct Lectura
{
    QString entrada;
    Puerta puerta;
    std::optional<QString> respuesta;
};
QList<std::shared_ptr<Lectura>> pendientes;

const auto entradaProvider = state::holder<QString>(QStringLiteral("a"));
const auto conEntradaProvider = state::future<QString>([](state::Ref &ref) -> QCoro::Task<QString> {
    const QString entrada = ref.watch(entradaProvider);
    auto lectura = std::make_shared<Lectura>();
    lectura->entrada = entrada;
    pendientes.append(lectura);
    co_await qCoro(&lectura->puerta, &Puerta::abierta);
    if (!lectura->respuesta)
        throw FormatError(QStringLiteral("ilegible"));
    co_return entrada + QLatin1Char(':') + *lectura->respuesta;
});

// Answers the oldest pending read of `entrada` ("!" fails it).
bool responder(const QString &entrada, const QString &respuesta)
{
    for (qsizetype i = 0; i < pendientes.size(); ++i) {
        if (pendientes.at(i)->entrada != entrada)
            continue;
        const std::shared_ptr<Lectura> lectura = pendientes.takeAt(i);
        if (respuesta != QLatin1String("!"))
            lectura->respuesta = respuesta;
        Q_EMIT lectura->puerta.abierta();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        return true;
    }
    return false;
}

} // namespace

class TestVistas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void textosEnTonoLegibles_data();
    void textosEnTonoLegibles();
    void preguntaAntesDeBorrar_data();
    void preguntaAntesDeBorrar();
    void modeloPorClave_data();
    void modeloPorClave();
    void modeloAlAzar();
    void quitaPorTramos();
    void etiquetaAjustadaMideComoQLabel();
    void tablaConColumnas();
    void columnaConEstilo_data();
    void columnaConEstilo();
    void tarjetasDibujadasAlPedirlas();
    void listaAjustadaMideSinRecorrerTodo_data();
    void listaAjustadaMideSinRecorrerTodo();
    void listaLargaDisponeLoQueMuestra();
    void disposicionesAcotadas();
    void paginaLargaSueltaSusFilas();
    void modeloLargoReordenaDeUnaVez();
    void filaCambiadaSeDisponeDeNuevo_data();
    void filaCambiadaSeDisponeDeNuevo();
    void fuenteNuevaDisponeDeNuevo();
    void listaVaciaTeclasYActivacion();
    void chipsYAvatar();
    void accionDeFila();
    void cuadriculaSigueElAncho_data();
    void cuadriculaSigueElAncho();
    void cuadriculaTeclado();
    void mantenerYMenuContextual();
    void baldosaEnSuTono();
    void accionesConTextoYGrupos();
    void filasSiguenElAncho();
    void vistaDeUnaLectura();
    void ultimaFilaSobreElBotonFlotante();
    void cabeceraPrimeraEnTab_data();
    void cabeceraPrimeraEnTab();
    void lecturaConEntrada_data();
    void lecturaConEntrada();
    void cabeceraPeriodo_data();
    void cabeceraPeriodo();
    void dialogoEsperado_data();
    void dialogoEsperado();
    void marcoDialogo();
    void marcoCreceConSuTexto();
};

void TestVistas::modeloPorClave_data()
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
void TestVistas::modeloPorClave()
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
void TestVistas::modeloAlAzar()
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
void TestVistas::quitaPorTramos()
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

// The wrapping label that keeps its heights answers as a QLabel does, also after its text or
// font changed.
void TestVistas::etiquetaAjustadaMideComoQLabel()
{
    EtiquetaAjustada ajustada(QStringLiteral("No pudimos cargar los artículos."));
    QLabel etiqueta(ajustada.text());
    for (QLabel *l : {static_cast<QLabel *>(&ajustada), &etiqueta}) {
        l->setWordWrap(true);
        l->setAlignment(Qt::AlignHCenter);
    }
    const auto comparar = [&]() {
        for (const int ancho : {40, 90, 200, 90, 600, 40})
            QCOMPARE(ajustada.heightForWidth(ancho), etiqueta.heightForWidth(ancho));
    };
    comparar();
    const QString largo = QStringLiteral("Un texto bastante más largo que ocupa varias líneas cuando el ancho es poco");
    ajustada.setText(largo);
    etiqueta.setText(largo);
    comparar();
    QFont grande = ajustada.font();
    grande.setPixelSize(30);
    ajustada.setFont(grande);
    etiqueta.setFont(grande);
    comparar();
    ajustada.setContentsMargins(10, 0, 10, 0);
    etiqueta.setContentsMargins(10, 0, 10, 0);
    comparar();
}

void TestVistas::tablaConColumnas()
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

void TestVistas::columnaConEstilo_data()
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

void TestVistas::columnaConEstilo()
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
void TestVistas::tarjetasDibujadasAlPedirlas()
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

void TestVistas::listaAjustadaMideSinRecorrerTodo_data()
{
    QTest::addColumn<int>("filas");
    QTest::addColumn<int>("medidas"); // rows whose height is asked
    QTest::newRow("corta: cada fila") << 3 << 3;
    QTest::newRow("justa") << ListaTarjetas::kFilasMedidas << ListaTarjetas::kFilasMedidas;
    QTest::newRow("larga: las primeras") << 100000 << ListaTarjetas::kFilasMedidas;
}

// The height a fitted list asks for is the sum of its rows', and asking it costs the same however long
// the list is: past the rows it measures, the rest are taken as tall as those.
void TestVistas::listaAjustadaMideSinRecorrerTodo()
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

// A long list's rows: every seventh card is taller (three lines under its title).
QList<Fila> filasLargas(int cuantas)
{
    QList<Fila> lista;
    lista.reserve(cuantas);
    for (int i = 0; i < cuantas; ++i)
        lista.append({QString::number(i), QStringLiteral("fila %1").arg(i)});
    return lista;
}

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
void TestVistas::listaLargaDisponeLoQueMuestra()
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

// The kept layouts are bounded: past the bound the one used longest ago makes room for the new one,
// never all of them at once; a layout in use stays.
void TestVistas::disposicionesAcotadas()
{
    DelegadoTarjeta::soltarDisposiciones();
    const auto estilo = DelegadoTarjeta::Estilo::tarjeta;
    const auto tarjeta = [](int i) { return DatosTarjeta {.titulo = QStringLiteral("tarjeta %1").arg(i)}; };
    const int maximo = DelegadoTarjeta::kDisposicionesMaximas;
    for (int i = 0; i < maximo + 500; ++i) {
        DelegadoTarjeta::alto(tarjeta(i), estilo, 320);
        DelegadoTarjeta::alto(tarjeta(0), estilo, 320); // in use all along
        QVERIFY(DelegadoTarjeta::disposicionesGuardadas() <= maximo);
    }
    QCOMPARE(DelegadoTarjeta::disposicionesGuardadas(), maximo);
    QVERIFY(DelegadoTarjeta::disposicionGuardada(tarjeta(0), estilo, 320));
    QVERIFY(!DelegadoTarjeta::disposicionGuardada(tarjeta(1), estilo, 320));
    QVERIFY(!DelegadoTarjeta::disposicionGuardada(tarjeta(500), estilo, 320));
    for (int i = 501; i < maximo + 500; ++i)
        QVERIFY(DelegadoTarjeta::disposicionGuardada(tarjeta(i), estilo, 320));
    // Another width shares the bound: the oldest of the first width goes for it.
    DelegadoTarjeta::alto(tarjeta(7), estilo, 500);
    QCOMPARE(DelegadoTarjeta::disposicionesGuardadas(), maximo);
    QVERIFY(DelegadoTarjeta::disposicionGuardada(tarjeta(7), estilo, 500));
    QVERIFY(!DelegadoTarjeta::disposicionGuardada(tarjeta(501), estilo, 320));
    QVERIFY(DelegadoTarjeta::disposicionGuardada(tarjeta(502), estilo, 320));
}

// A long list's page that goes lets its rows and their layouts go: the rows it read are no longer
// shared with the model, and no layout is kept.
void TestVistas::paginaLargaSueltaSusFilas()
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

// A long list whose kept rows change their order is rearranged at once: one layout change, no row
// moved one by one, nothing reset; a row keeps its persistent index and the view its current row.
void TestVistas::modeloLargoReordenaDeUnaVez()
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

void TestVistas::filaCambiadaSeDisponeDeNuevo_data()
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
void TestVistas::filaCambiadaSeDisponeDeNuevo()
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

// The kept layouts follow the application's font: a larger one lays the same row out taller (a
// flat row's texts take the application's size), and the old font brings the old height back.
void TestVistas::fuenteNuevaDisponeDeNuevo()
{
    const QFont original = QApplication::font();
    const DatosTarjeta tarjeta {.titulo = QStringLiteral("Yerba mate compuesta con hierbas serranas, paquete de medio kilo"),
                                .subtitulo = QStringLiteral("Almacén · Playadito")};
    const auto estilo = DelegadoTarjeta::Estilo::fila;
    const int antes = DelegadoTarjeta::alto(tarjeta, estilo, 320);
    QFont grande = original;
    grande.setPixelSize(28);
    QApplication::setFont(grande);
    const int conGrande = DelegadoTarjeta::alto(tarjeta, estilo, 320);
    QApplication::setFont(original);
    QVERIFY2(conGrande > antes, qPrintable(QStringLiteral("%1 -> %2").arg(antes).arg(conGrande)));
    QCOMPARE(DelegadoTarjeta::alto(tarjeta, estilo, 320), antes);
}

void TestVistas::listaVaciaTeclasYActivacion()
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

namespace {

int pixelesCercanos(const QImage &imagen, const QColor &color)
{
    int n = 0;
    for (int y = 0; y < imagen.height(); ++y)
        for (int x = 0; x < imagen.width(); ++x) {
            const QColor c = imagen.pixelColor(x, y);
            if (qAbs(c.red() - color.red()) + qAbs(c.green() - color.green()) + qAbs(c.blue() - color.blue()) < 12)
                ++n;
        }
    return n;
}

QImage pintada(const DatosTarjeta &t, int ancho)
{
    QImage imagen(ancho, DelegadoTarjeta::alto(t, DelegadoTarjeta::Estilo::fila, ancho), QImage::Format_ARGB32);
    imagen.fill(Qt::white);
    QPainter p(&imagen);
    DelegadoTarjeta::pintar(&p, imagen.rect(), t, DelegadoTarjeta::Estilo::fila, QStyle::State_Enabled, 1.0);
    return imagen;
}

} // namespace

// Chips take a line of their own (wrapping), in their tone; the avatar shows initials on its tint;
// the row's accessible text says the chips and its description names the action.
void TestVistas::chipsYAvatar()
{
    DatosTarjeta t {.titulo = QStringLiteral("Ibuprofeno"), .subtitulo = QStringLiteral("400 mg")};
    const int sinChips = DelegadoTarjeta::alto(t, DelegadoTarjeta::Estilo::fila, 400);
    t.chips = {{QStringLiteral("Alergia"), Tone::Error}, {QStringLiteral("08:00"), std::nullopt, QStringLiteral("schedule")}};
    const int conChips = DelegadoTarjeta::alto(t, DelegadoTarjeta::Estilo::fila, 400);
    QVERIFY(conChips > sinChips);
    // Many chips on a narrow row wrap onto more lines; one far too long is cut, not widened.
    DatosTarjeta muchos = t;
    for (int i = 0; i < 8; ++i)
        muchos.chips.append({QStringLiteral("Etiqueta %1").arg(i)});
    QVERIFY(DelegadoTarjeta::alto(muchos, DelegadoTarjeta::Estilo::fila, 240) > conChips);
    DatosTarjeta largo = t;
    largo.chips = {{QString(200, QLatin1Char('x'))}};
    QCOMPARE(DelegadoTarjeta::alto(largo, DelegadoTarjeta::Estilo::fila, 240),
             DelegadoTarjeta::alto(DatosTarjeta {.titulo = t.titulo, .subtitulo = t.subtitulo, .chips = {{QStringLiteral("x")}}},
                                   DelegadoTarjeta::Estilo::fila, 240));

    // The error chip's fill is painted.
    QColor fondoError = AppTheme::tone(Tone::Error);
    const QImage conError = pintada(t, 400);
    QImage blanco(1, 1, QImage::Format_ARGB32);
    blanco.fill(Qt::white);
    {
        QPainter p(&blanco);
        QColor c = fondoError;
        c.setAlphaF(0.14);
        p.fillRect(blanco.rect(), c);
    }
    QVERIFY(pixelesCercanos(conError, blanco.pixelColor(0, 0)) > 100);
    QCOMPARE(pixelesCercanos(pintada(DatosTarjeta {.titulo = t.titulo}, 400), blanco.pixelColor(0, 0)), 0);

    // The avatar: initials on a round badge of its tint.
    QCOMPARE(DatosTarjeta::iniciales(QStringLiteral("  ana maría pérez ")), QStringLiteral("AP"));
    QCOMPARE(DatosTarjeta::iniciales(QStringLiteral("Marta")), QStringLiteral("M"));
    QCOMPARE(DatosTarjeta::iniciales(QString()), QStringLiteral("?"));
    DatosTarjeta persona {.titulo = QStringLiteral("Ana Pérez"), .avatar = QStringLiteral("AP"), .colorAvatar = QColor(0, 160, 0)};
    QImage tinte(1, 1, QImage::Format_ARGB32);
    tinte.fill(Qt::white);
    {
        QPainter p(&tinte);
        p.fillRect(tinte.rect(), QColor(0, 160, 0, 41));
    }
    QVERIFY(pixelesCercanos(pintada(persona, 400), tinte.pixelColor(0, 0)) > 300);
    QVERIFY(DelegadoTarjeta::alto(persona, DelegadoTarjeta::Estilo::fila, 400) >= 40);

    // What a screen reader hears.
    ModeloLista<DatosTarjeta> modelo([](const DatosTarjeta &d) { return d.titulo; },
                                     [](const DatosTarjeta &d) { return d; });
    DatosTarjeta conAccion = t;
    conAccion.accion = QStringLiteral("more_vert");
    conAccion.nombreAccion = QStringLiteral("Más acciones");
    modelo.setFilas({conAccion});
    QCOMPARE(modelo.index(0, 0).data(Qt::AccessibleTextRole).toString(), "Ibuprofeno. 400 mg. Alergia. 08:00");
    QVERIFY(modelo.index(0, 0).data(Qt::AccessibleDescriptionRole).toString().startsWith("Más acciones"));
}

// The trailing action emits its row on a click (without choosing the row) and on the Menu key or
// Shift+F10; a row without an action ignores those keys.
void TestVistas::accionDeFila()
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

namespace {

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

} // namespace

void TestVistas::cuadriculaSigueElAncho_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("columnas");
    QTest::newRow("tres cartas") << 1000 << 3;
    QTest::newRow("dos cartas") << 700 << 2;
    QTest::newRow("una carta") << 360 << 1;
}

// Cards in columns that follow the width (at most three), side by side without overlapping, each
// drawn at its column's width; tiles keep their size, and an adjusted grid asks for all its lines.
void TestVistas::cuadriculaSigueElAncho()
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
void TestVistas::cuadriculaTeclado()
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
void TestVistas::mantenerYMenuContextual()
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

// A tile is painted in its tone: the free (success) ground and the brand's; each tone's bold text
// reads on its ground.
void TestVistas::baldosaEnSuTono()
{
    const auto pintar = [](const QString &tono) {
        QImage imagen(104, 76, QImage::Format_ARGB32);
        imagen.fill(Qt::white);
        QPainter p(&imagen);
        DatosTarjeta t {.titulo = QStringLiteral("Libre"), .subtitulo = QStringLiteral("Cama A"), .icono = QStringLiteral("bed")};
        t.tinte = coloresTono(tono).color;
        DelegadoBaldosa::pintar(&p, imagen.rect(), t, QStyle::State_Enabled, nullptr);
        p.end();
        return imagen;
    };
    const QImage libre = pintar(QStringLiteral("exito"));
    const QImage ocupada = pintar(QStringLiteral("marca"));
    // The ground inside the border, away from the texts.
    const QColor fondoLibre = libre.pixelColor(8, 40);
    const QColor fondoOcupada = ocupada.pixelColor(8, 40);
    QVERIFY(fondoLibre.green() > fondoLibre.red());
    QCOMPARE(fondoOcupada, QColor::fromRgba(AppColors::lavender));
    QVERIFY(pixelesCercanos(libre, coloresTono(QStringLiteral("exito")).color) > 10); // the icon
    QVERIFY(pixelesCercanos(ocupada, QColor::fromRgba(AppColors::purple)) > 10);
    // Every tone's bold text reads on its ground.
    for (const QString &tono : {QStringLiteral("exito"), QStringLiteral("marca"), QStringLiteral("aviso"), QString()}) {
        const ColoresTono c = coloresTono(tono);
        QColor fondo = c.fondo;
        const qreal a = fondo.alphaF();
        fondo = QColor(int(fondo.red() * a + 255 * (1 - a)), int(fondo.green() * a + 255 * (1 - a)),
                       int(fondo.blue() * a + 255 * (1 - a)));
        QVERIFY2(AppTheme::contraste(c.texto, fondo) >= 4.5, qPrintable(tono));
    }
}

// Further actions with a text: a click emits the row and the action (not a disabled one), the Menu
// key lists them by name; a group heading above a row takes no click, adds its height and is said
// with the row; narrower than the row asks, the actions go under the texts.
void TestVistas::accionesConTextoYGrupos()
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
void TestVistas::filasSiguenElAncho()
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
void TestVistas::ultimaFilaSobreElBotonFlotante()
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

// Loading, then the page's error with "Reintentar", a retry, and refreshes from the frame's button
// that keep the last value on screen (even when they fail).
void TestVistas::vistaDeUnaLectura()
{
    Guion g;
    guion = &g;
    state::Container contenedor;
    AppScaffold marco(QStringLiteral("Prueba"), new QWidget);
    int dibujos = 0;
    QString mostrado;
    auto *vista = new VistaAsincrona(new QLabel, QStringLiteral("No pudimos cargar la prueba."));
    (new QVBoxLayout(marco.cuerpo()))->addWidget(vista);
    vista->mostrar(contenedor, lecturaProvider, [&](const QString &v) {
        ++dibujos;
        mostrado = v;
    });
    vista->refrescarDesde(&marco);
    marco.resize(800, 600);
    marco.show();
    auto *error = vista->findChild<QWidget *>(QStringLiteral("vistaError"));
    QCOMPARE(vista->estado(), VistaAsincrona::Estado::cargando);
    QVERIFY(vista->findChild<QWidget *>(QStringLiteral("vistaCargando"))->isVisible());

    g.respuestas = {std::nullopt};
    Q_EMIT g.puerta.abierta();
    QVERIFY(testkit::waitUntil([&]() { return vista->estado() == VistaAsincrona::Estado::error; }));
    QVERIFY(error->isVisible());
    QCOMPARE(vista->findChild<QLabel *>(QStringLiteral("vistaErrorTexto"))->text(), "No pudimos cargar la prueba.");
    QCOMPARE(dibujos, 0);

    g.respuestas = {QStringLiteral("uno")};
    QTest::mouseClick(vista->findChild<QPushButton *>(QStringLiteral("botonReintentar")), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return vista->estado() == VistaAsincrona::Estado::cargando; }));
    Q_EMIT g.puerta.abierta();
    QVERIFY(testkit::waitUntil([&]() { return vista->estado() == VistaAsincrona::Estado::contenido; }));
    QCOMPARE(mostrado, "uno");
    QCOMPARE(dibujos, 1);
    QVERIFY(!error->isVisible());

    BotonRefrescar *refrescar = marco.botonRefrescar();
    QVERIFY(refrescar);
    QCOMPARE(refrescar->accessibleName(), "Actualizar");
    for (const std::optional<QString> &respuesta : {std::optional<QString>(QStringLiteral("dos")),
                                                    std::optional<QString>()}) {
        g.respuestas = {respuesta};
        QSignalSpy terminado(refrescar, &BotonRefrescar::terminado);
        QTest::mouseClick(refrescar, Qt::LeftButton);
        QVERIFY(refrescar->ocupado());
        QCOMPARE(vista->estado(), VistaAsincrona::Estado::contenido); // the last value stays meanwhile
        QCOMPARE(dibujos, respuesta ? 1 : 2);
        Q_EMIT g.puerta.abierta();
        QVERIFY(terminado.wait());
        QCOMPARE(vista->estado(), VistaAsincrona::Estado::contenido);
        QCOMPARE(mostrado, "dos");
        QCOMPARE(dibujos, 2);
    }
    guion = nullptr;
}

// The header's focusable widgets come right after the view in Tab order, before its pages, whether
// the header is set before the view joins its window or after (and the view takes no focus itself).
void TestVistas::cabeceraPrimeraEnTab_data()
{
    QTest::addColumn<bool>("yaEnVentana");
    QTest::newRow("antes de entrar a la ventana") << false;
    QTest::newRow("con la vista ya en su ventana") << true;
}

void TestVistas::cabeceraPrimeraEnTab()
{
    QFETCH(bool, yaEnVentana);
    QWidget ventana;
    auto *columna = new QVBoxLayout(&ventana);
    auto *antes = new QPushButton(QStringLiteral("antes"));
    auto *contenido = new QLineEdit;
    auto *vista = new VistaAsincrona(contenido, QStringLiteral("No pudimos cargar la prueba."));
    auto *cabecera = new QWidget;
    auto *fila = new QHBoxLayout(cabecera);
    auto *busqueda = new QLineEdit;
    auto *filtro = new QPushButton(QStringLiteral("filtro"));
    fila->addWidget(busqueda);
    fila->addWidget(filtro);
    if (!yaEnVentana)
        vista->setCabecera(cabecera);
    columna->addWidget(antes);
    columna->addWidget(vista);
    auto *despues = new QPushButton(QStringLiteral("después"));
    columna->addWidget(despues);
    if (yaEnVentana)
        vista->setCabecera(cabecera);

    QList<QWidget *> orden;
    for (QWidget *w = ventana.nextInFocusChain(); w != &ventana; w = w->nextInFocusChain()) {
        if (w->focusPolicy() != Qt::NoFocus)
            orden << w;
    }
    auto *reintentar = vista->findChild<QPushButton *>(QStringLiteral("botonReintentar"));
    QCOMPARE(orden, (QList<QWidget *> {antes, busqueda, filtro, reintentar, contenido, despues}));
    QCOMPARE(vista->focusPolicy(), Qt::NoFocus);
}

// A script per row: "leer a=1" answers the pending read of input a ("!" fails it), "entrada b"
// sets the input, "refrescar" reads the same input again, "reintentar" clicks "Reintentar";
// "cargando", "error" and "ver a:1" check the page (the header stays usable throughout).
void TestVistas::lecturaConEntrada_data()
{
    QTest::addColumn<QStringList>("pasos");
    QTest::newRow("same input refreshed keeps its value")
            << QStringList {"leer a=1", "ver a:1", "refrescar", "ver a:1", "leer a=2", "ver a:2"};
    QTest::newRow("new input: loading, then its value")
            << QStringList {"leer a=1", "ver a:1", "entrada b", "cargando", "leer b=1", "ver b:1"};
    QTest::newRow("new input fails: error, Reintentar reads it")
            << QStringList {"leer a=1", "entrada b", "cargando", "leer b=!", "error", "reintentar", "cargando",
                            "leer b=2", "ver b:2"};
    QTest::newRow("late reply of the old input is dropped")
            << QStringList {"entrada b", "cargando", "leer a=1", "cargando", "leer b=1", "ver b:1"};
    QTest::newRow("late reply after a drawn value is dropped")
            << QStringList {"leer a=1", "refrescar", "entrada b", "cargando", "leer a=2", "cargando", "leer b=1",
                            "ver b:1"};
    QTest::newRow("refresh during a reload keeps loading")
            << QStringList {"leer a=1", "entrada b", "refrescar", "cargando", "leer b=1", "cargando", "leer b=2",
                            "ver b:2"};
    QTest::newRow("a failed refresh of the same input keeps its value")
            << QStringList {"leer a=1", "refrescar", "leer a=!", "ver a:1"};
}

void TestVistas::lecturaConEntrada()
{
    QFETCH(QStringList, pasos);
    pendientes.clear();
    state::Container contenedor;
    QWidget ventana;
    auto *cabecera = new QPushButton(QStringLiteral("Semana siguiente"));
    auto *vista = new VistaAsincrona(new QLabel, QStringLiteral("No pudimos cargar la semana."));
    vista->setCabecera(cabecera);
    (new QVBoxLayout(&ventana))->addWidget(vista);
    QString mostrado;
    QStringList ajenos; // values drawn under another input than the current one
    vista->mostrar(contenedor, conEntradaProvider, [&](const QString &v) {
        mostrado = v;
        if (!v.startsWith(contenedor.read(entradaProvider) + QLatin1Char(':')))
            ajenos << v;
    });
    ventana.resize(400, 300);
    ventana.show();
    auto *contenido = vista->contenido();
    for (const QString &paso : pasos) {
        const QString orden = paso.section(QLatin1Char(' '), 0, 0);
        const QString arg = paso.section(QLatin1Char(' '), 1);
        if (orden == QLatin1String("leer")) {
            QVERIFY2(responder(arg.section(QLatin1Char('='), 0, 0), arg.section(QLatin1Char('='), 1)), qPrintable(paso));
        } else if (orden == QLatin1String("entrada")) {
            contenedor.set(entradaProvider, arg);
        } else if (orden == QLatin1String("refrescar")) {
            contenedor.invalidate(conEntradaProvider);
        } else if (orden == QLatin1String("reintentar")) {
            QTest::mouseClick(vista->findChild<QPushButton *>(QStringLiteral("botonReintentar")), Qt::LeftButton);
        } else if (orden == QLatin1String("cargando")) {
            QCOMPARE(vista->estado(), VistaAsincrona::Estado::cargando);
            QVERIFY(!contenido->isVisible()); // nothing of the old input shown or clickable
        } else if (orden == QLatin1String("error")) {
            QCOMPARE(vista->estado(), VistaAsincrona::Estado::error);
            QVERIFY(vista->findChild<QWidget *>(QStringLiteral("vistaError"))->isVisible());
            QVERIFY(!contenido->isVisible());
        } else if (orden == QLatin1String("ver")) {
            QCOMPARE(vista->estado(), VistaAsincrona::Estado::contenido);
            QVERIFY(contenido->isVisible());
            QCOMPARE(mostrado, arg);
        } else {
            QFAIL(qPrintable(paso));
        }
        QVERIFY2(cabecera->isVisible() && cabecera->isEnabled(), qPrintable(paso));
    }
    QCOMPARE(ajenos, QStringList());
    // The view's own loading widget.
    auto *propio = new QLabel(QStringLiteral("Buscando la semana..."));
    vista->setCargando(propio);
    contenedor.set(entradaProvider, QStringLiteral("z"));
    QCOMPARE(vista->estado(), VistaAsincrona::Estado::cargando);
    QVERIFY(propio->isVisible());
    pendientes.clear();
}

// The period header: stepping by day, week and month over a month's and a year's end and a
// daylight-saving change, the holder it moves, the current period's button and the arrows' names.
void TestVistas::cabeceraPeriodo_data()
{
    QTest::addColumn<int>("paso");
    QTest::addColumn<QDate>("inicial");
    QTest::addColumn<int>("pasos");
    QTest::addColumn<QDate>("esperado");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("anterior");
    using P = CabeceraPeriodo::Paso;
    QTest::newRow("week, from a Wednesday, over the year's end")
            << int(P::semana) << QDate(2025, 12, 24) << 1 << QDate(2025, 12, 29) << "Semana del 29/12 al 4/1"
            << "Semana anterior";
    QTest::newRow("week back over a clock change") << int(P::semana) << QDate(2025, 3, 31) << -1 << QDate(2025, 3, 24)
                                                   << "Semana del 24/3 al 30/3" << "Semana anterior";
    QTest::newRow("month back over the year's start") << int(P::mes) << QDate(2026, 1, 31) << -1 << QDate(2025, 12, 1)
                                                      << "Diciembre 2025" << "Mes anterior";
    QTest::newRow("month from the 31st") << int(P::mes) << QDate(2026, 1, 31) << 1 << QDate(2026, 2, 1)
                                         << "Febrero 2026" << "Mes anterior";
    QTest::newRow("day over a month's end") << int(P::dia) << QDate(2026, 2, 28) << 1 << QDate(2026, 3, 1)
                                            << "1/3/2026" << "Día anterior";
}

void TestVistas::cabeceraPeriodo()
{
    QFETCH(int, paso);
    QFETCH(QDate, inicial);
    QFETCH(int, pasos);
    QFETCH(QDate, esperado);
    QFETCH(QString, titulo);
    QFETCH(QString, anterior);
    FakeClock reloj;
    reloj.setNow(QDateTime(QDate(2026, 6, 10), QTime(10, 0)));
    FakeClock::Installed instalado(reloj);
    const auto periodo = state::holder<QDate>(inicial);
    state::Container contenedor;
    CabeceraPeriodo cabecera {CabeceraPeriodo::Paso(paso)};
    cabecera.vincular(contenedor, periodo);
    cabecera.show();
    QCOMPARE(cabecera.anterior()->accessibleName(), anterior);
    QVERIFY(!cabecera.siguiente()->accessibleName().isEmpty());
    QVERIFY(!cabecera.actual()->isHidden()); // not the current period
    QSignalSpy movido(&cabecera, &CabeceraPeriodo::movido);
    for (int i = 0; i < std::abs(pasos); ++i)
        (pasos > 0 ? cabecera.siguiente() : cabecera.anterior())->click();
    QCOMPARE(contenedor.read(periodo), esperado);
    QCOMPARE(cabecera.periodo(), esperado);
    QCOMPARE(cabecera.titulo()->text(), titulo);
    QCOMPARE(movido.size(), std::abs(pasos));
    cabecera.actual()->click();
    QCOMPARE(contenedor.read(periodo), CabeceraPeriodo::actualDe(CabeceraPeriodo::Paso(paso)));
    QVERIFY(cabecera.actual()->isHidden());
}

void TestVistas::dialogoEsperado_data()
{
    QTest::addColumn<QString>("como");
    QTest::addColumn<int>("esperado");
    QTest::newRow("primaria") << "primaria" << int(QDialog::Accepted);
    QTest::newRow("cancelar") << "cancelar" << int(QDialog::Rejected);
    QTest::newRow("Esc") << "esc" << int(QDialog::Rejected);
    QTest::newRow("cerrado por una guardia") << "borrado" << int(QDialog::Rejected);
}

// A dialog is window-modal over its window and awaited without a nested loop: the wait ends with its
// result, Esc cancels it, and a dialog deleted while open (a gate took the screen) ends the wait.
void TestVistas::dialogoEsperado()
{
    QFETCH(QString, como);
    QFETCH(int, esperado);
    QWidget ventana;
    auto *pagina = new QWidget(&ventana);
    ventana.resize(600, 400);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));

    QPointer<MarcoDialogo> d = new MarcoDialogo(QStringLiteral("Nueva habitación"), pagina);
    auto *campo = new QLineEdit;
    d->cuerpo()->addWidget(campo);
    d->acciones({{QStringLiteral("Cancelar"), MarcoDialogo::Cancelar, "cancelar"},
                 {QStringLiteral("Crear"), MarcoDialogo::Primaria, "crear"}});
    std::optional<int> resultado;
    bool seguiaAhi = false; // the dialog, as the code after the wait finds it
    auto abrir = [&]() -> QCoro::Task<> {
        const int r = co_await abrirDialogo(d, campo);
        seguiaAhi = !d.isNull();
        resultado = r;
    };
    QCoro::Task<> tarea = abrir();
    QVERIFY(d->isVisible());
    QCOMPARE(d->windowModality(), Qt::WindowModal);
    QVERIFY(!resultado); // awaited, not run to its end inside the call
    QVERIFY(QTest::qWaitForWindowActive(d));
    QTRY_COMPARE(QApplication::focusWidget(), campo);

    if (como == QLatin1String("primaria"))
        QTest::mouseClick(d->primaria(), Qt::LeftButton);
    else if (como == QLatin1String("cancelar"))
        QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("cancelar")), Qt::LeftButton);
    else if (como == QLatin1String("esc"))
        QTest::keyClick(campo, Qt::Key_Escape);
    else
        delete pagina; // the dialog goes with its page
    QVERIFY(testkit::waitUntil([&]() { return resultado.has_value(); }));
    QCOMPARE(*resultado, esperado);
    // A deleted dialog is gone for the code after the wait, not half destroyed under its pointer.
    QCOMPARE(seguiaAhi, como != QLatin1String("borrado"));
    if (d)
        QVERIFY(!d->isVisible());
}

// The frame: its title, the actions in the order given at the right end, the primary one styled as
// primary and the default; a dialog that was never given is awaited as refused.
void TestVistas::marcoDialogo()
{
    MarcoDialogo d(QStringLiteral("Quitar franja"));
    const QList<QPushButton *> b = d.acciones({{QStringLiteral("Cancelar")},
                                               {QStringLiteral("Ver turnos"), MarcoDialogo::Otra},
                                               {QStringLiteral("Quitar"), MarcoDialogo::Primaria}});
    QCOMPARE(d.titulo()->text(), QStringLiteral("Quitar franja"));
    QCOMPARE(d.windowTitle(), QStringLiteral("Quitar franja"));
    QCOMPARE(b.size(), 3);
    d.show();
    QVERIFY(b[0]->x() < b[1]->x() && b[1]->x() < b[2]->x());
    QCOMPARE(b[2]->property("class").toString(), QStringLiteral("primary"));
    QCOMPARE(b[0]->property("class").toString(), QStringLiteral("text"));
    QVERIFY(b[2]->isDefault() && !b[0]->isDefault());
    QCOMPARE(d.primaria(), b[2]);
    QSignalSpy otra(b[1], &QPushButton::clicked);
    b[1]->click();
    QCOMPARE(otra.size(), 1);
    QVERIFY(d.isVisible()); // "Otra" closes nothing

    std::optional<int> resultado;
    auto abrir = [&]() -> QCoro::Task<> { resultado = co_await abrirDialogo(nullptr); };
    QCoro::Task<> tarea = abrir();
    QVERIFY(testkit::waitUntil([&]() { return resultado.has_value(); }));
    QCOMPARE(*resultado, int(QDialog::Rejected));
}

// A dialog already shown whose text grows onto more lines grows with it, so nothing of it is cut.
void TestVistas::marcoCreceConSuTexto()
{
    MarcoDialogo d(QStringLiteral("Cobrar"));
    auto *contenido = new QWidget;
    contenido->setFixedWidth(320);
    auto *columna = new QVBoxLayout(contenido);
    auto *texto = new QLabel(QStringLiteral("Listo."));
    texto->setWordWrap(true);
    columna->addWidget(texto);
    d.cuerpo()->addWidget(contenido);
    d.acciones({{QStringLiteral("Cerrar")}});
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    const int antes = d.height();
    texto->setText(QStringLiteral("El cobro puede seguir abierto: cancelalo en la terminal antes de cerrar. Si la "
                                  "tarjeta ya se cobró, no vuelvas a cobrar y registralo sin la terminal."));
    QVERIFY(testkit::waitUntil([&]() { return texto->height() >= texto->heightForWidth(texto->width()); }));
    QVERIFY(d.height() > antes);
}

void TestVistas::textosEnTonoLegibles_data()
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
void TestVistas::textosEnTonoLegibles()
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

void TestVistas::preguntaAntesDeBorrar_data()
{
    QTest::addColumn<QString>("boton"); // "si", "no", "" (Esc)
    QTest::addColumn<bool>("confirmado");
    QTest::newRow("borrar") << "si" << true;
    QTest::newRow("volver") << "no" << false;
    QTest::newRow("esc") << "" << false;
}

// The question before a delete names what goes; only its "Borrar" confirms it, and the focus starts
// on "Volver", so that Enter alone deletes nothing.
void TestVistas::preguntaAntesDeBorrar()
{
    QFETCH(QString, boton);
    QFETCH(bool, confirmado);
    QWidget ventana;
    ventana.resize(600, 400);
    ventana.show();
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    auto resultado = testkit::start(confirmar(&ventana, QStringLiteral("¿Borrar a Ana Pérez?"),
                                              QStringLiteral("No se puede deshacer.")));
    MarcoDialogo *d = nullptr;
    QVERIFY(testkit::waitUntil([&]() { return (d = ventana.findChild<MarcoDialogo *>()) && d->isVisible(); }));
    QCOMPARE(d->titulo()->text(), QStringLiteral("¿Borrar a Ana Pérez?"));
    auto *no = d->findChild<QPushButton *>(QStringLiteral("no"));
    auto *si = d->findChild<QPushButton *>(QStringLiteral("si"));
    QCOMPARE(no->text(), QStringLiteral("Volver"));
    QCOMPARE(si->text(), QStringLiteral("Borrar"));
    QCOMPARE(d->focusWidget(), no);
    if (boton.isEmpty())
        QTest::keyClick(d, Qt::Key_Escape);
    else
        QTest::mouseClick(boton == QLatin1String("si") ? si : no, Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return resultado->done; }));
    QCOMPARE(*resultado->value, confirmado);
}

QUELVARA_TEST_MAIN(TestVistas)
#include "tst_vistas.moc"
