// The view of an entry's read: loading, error, retry and refresh, a read that follows its input, and
// the header's place in the Tab order.

#include "core/errors.h"
#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/refresco.h"
#include "core/widgets/vista_asincrona.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QCoro/QCoroSignal>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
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

class TestVistaAsincrona : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void vistaDeUnaLectura();
    void cabeceraPrimeraEnTab_data();
    void cabeceraPrimeraEnTab();
    void lecturaConEntrada_data();
    void lecturaConEntrada();
};

// Loading, then the page's error with "Reintentar", a retry, and refreshes from the frame's button
// that keep the last value on screen (even when they fail).
void TestVistaAsincrona::vistaDeUnaLectura()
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
void TestVistaAsincrona::cabeceraPrimeraEnTab_data()
{
    QTest::addColumn<bool>("yaEnVentana");
    QTest::newRow("antes de entrar a la ventana") << false;
    QTest::newRow("con la vista ya en su ventana") << true;
}

void TestVistaAsincrona::cabeceraPrimeraEnTab()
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
void TestVistaAsincrona::lecturaConEntrada_data()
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

void TestVistaAsincrona::lecturaConEntrada()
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

QUELVARA_TEST_MAIN(TestVistaAsincrona)
#include "tst_vista_asincrona.moc"
