// The kit list page's title row: its own controls and the "Más acciones" menu, shown with "Nuevo" as the
// session allows; the search that follows its filter and the rows of the read.

#include "core/navigation/app_navigator.h"
#include "core/state/state.h"
#include "core/widgets/pantalla_lista.h"
#include "core/widgets/vista_lista.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QAction>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A disengaged search means no filter, which is how the holder below starts. The three providers
// chain together: the page's search field writes this filter, the read watches it, and the rows
// are listed again from the result.
struct FiltroDePrueba
{
    std::optional<QString> search;
    // The new filter is built from the text alone, since search is the only member to carry. Empty
    // text gives an engaged but empty search, which is not equal to the default filter although
    // the read treats both alike.
    FiltroDePrueba copyWith(const QString &texto) const { return {texto}; }
    bool operator==(const FiltroDePrueba &) const = default;
};

// The providers are shared constants, but each test sets and reads their values through its own
// container, so one test's filter or permission does not reach the next.
const auto filtroDePrueba = state::holder<FiltroDePrueba>(FiltroDePrueba {});
const auto puedeDePrueba = state::holder<bool>(false);
const auto nombresDePrueba = state::future<QList<QString>>([](state::Ref &ref) -> QCoro::Task<QList<QString>> {
    const QString texto = ref.watch(filtroDePrueba).search.value_or(QString());
    QList<QString> nombres;
    for (const QString &n : {QStringLiteral("Ana"), QStringLiteral("Beto"), QStringLiteral("Bruno")}) {
        // Every name starts with an empty text, so no search lists all three. With "b" the
        // case-insensitive match keeps Beto and Bruno; with "a" it keeps only Ana.
        if (n.startsWith(texto, Qt::CaseInsensitive))
            nombres << n;
    }
    co_return nombres;
});

class PaginaDePrueba : public PantallaLista<QString>
{
public:
    // Texts of the menu entries run so far, in the order they were triggered.
    QStringList elegidas;

    // conNuevo ties the menu's visibility to that of "Nuevo"; propia becomes the page's own
    // control in the title row.
    PaginaDePrueba(bool conNuevo, QWidget *propia)
        : PantallaLista({.titulo = QStringLiteral("Nombres"),
                         .nombre = QStringLiteral("PaginaDePrueba"),
                         .textoNuevo = QStringLiteral("Nuevo nombre"),
                         .nombreNuevo = QStringLiteral("nuevoNombre"),
                         .busqueda = {{.nombre = QStringLiteral("busquedaNombres"), .texto = QStringLiteral("Buscar...")}},
                         .textoVacio = QStringLiteral("Sin nombres"),
                         .textoError = QStringLiteral("No pudimos cargar los nombres."),
                         .nuevoRedondo = true,
                         .nombreLista = QStringLiteral("listaNombres"),
                         .menu = {{.nombre = QStringLiteral("menuNombres"), .conNuevo = conNuevo}},
                         .acciones = {propia}},
                        [](const QString &n) { return n; },
                        [](const QString &n) { return DatosTarjeta {.titulo = n}; }, nullptr)
    {
        // The order of these calls is the order of the entries in the menu, which the test reads
        // by position.
        agregarAlMenu(QStringLiteral("Exportar"), [this]() { elegidas << QStringLiteral("Exportar"); });
        agregarAlMenu(QStringLiteral("Importar"), [this]() { elegidas << QStringLiteral("Importar"); });
        buscarEn(filtroDePrueba);
        mostrar(nombresDePrueba);
        abrirCon([](const QString &n) {
            auto *w = new QWidget;
            // The row's text becomes the page's object name, so a test can tell which row was
            // opened.
            w->setObjectName(n);
            return w;
        });
        nuevoSegun(puedeDePrueba, []() {
            // The permission is read from the current container at each call instead of being
            // captured. With no current container the answer is false and "Nuevo" stays hidden.
            state::Container *c = state::Container::current();
            return c && c->read(puedeDePrueba);
        });
    }
};

} // namespace

class TestPantallaListaTitulo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void accionesDeLaFilaDeTitulo_data();
    void accionesDeLaFilaDeTitulo();
    void busquedaYFilas();
};

void TestPantallaListaTitulo::accionesDeLaFilaDeTitulo_data()
{
    QTest::addColumn<bool>("conNuevo");
    QTest::newRow("con Nuevo") << true;
    QTest::newRow("siempre") << false;
}

void TestPantallaListaTitulo::accionesDeLaFilaDeTitulo()
{
    QFETCH(bool, conNuevo);
    state::Container contenedor;
    auto *propia = new QPushButton(QStringLiteral("Imprimir"));
    PaginaDePrueba pagina(conNuevo, propia);
    pagina.resize(800, 600);
    pagina.show();

    // The page's own control and the menu are in the title row, the menu last.
    QToolButton *menu = pagina.menu();
    QVERIFY(menu);
    QCOMPARE(menu->objectName(), QStringLiteral("menuNombres"));
    QCOMPARE(menu->accessibleName(), QStringLiteral("Más acciones"));
    QCOMPARE(propia->parentWidget(), menu->parentWidget());
    QLayout *fila = propia->parentWidget()->layout();
    // indexOf gives -1 for a widget that is not in the layout, and -1 would pass the comparison
    // alone, hence the first condition.
    QVERIFY(fila->indexOf(propia) >= 0 && fila->indexOf(propia) < fila->indexOf(menu));
    QVERIFY(propia->isVisible());

    // "Nuevo" is a round button named by its text; the menu follows it when it goes with it.
    QCOMPARE(pagina.botonNuevo()->text(), QString());
    QCOMPARE(pagina.botonNuevo()->accessibleName(), QStringLiteral("Nuevo nombre"));
    QVERIFY(!pagina.botonNuevo()->isVisible());
    // Without permission the menu is hidden in the "con Nuevo" row and visible in the "siempre"
    // row.
    QCOMPARE(menu->isVisible(), !conNuevo);
    contenedor.set(puedeDePrueba, true);
    QVERIFY(testkit::waitUntil([&]() { return pagina.botonNuevo()->isVisible(); }));
    QVERIFY(menu->isVisible());
    contenedor.set(puedeDePrueba, false);
    QVERIFY(testkit::waitUntil([&]() { return !pagina.botonNuevo()->isVisible(); }));
    QCOMPARE(menu->isVisible(), !conNuevo);

    // Its entries, in order, run what the screen gave them.
    const QList<QAction *> entradas = menu->menu()->actions();
    QCOMPARE(entradas.size(), 2);
    QCOMPARE(entradas.at(0)->text(), QStringLiteral("Exportar"));
    // Triggered last to first, so the recorded order shows that each entry runs its own action.
    entradas.at(1)->trigger();
    entradas.at(0)->trigger();
    QCOMPARE(pagina.elegidas, (QStringList {"Importar", "Exportar"}));
}

void TestPantallaListaTitulo::busquedaYFilas()
{
    state::Container contenedor;
    // Set before the page exists, so the field has to take its opening text from the filter.
    contenedor.set(filtroDePrueba, FiltroDePrueba {QStringLiteral("b")});
    QWidget ventana;
    auto *nav = new AppNavigator;
    (new QVBoxLayout(&ventana))->addWidget(nav);
    auto *pagina = new PaginaDePrueba(true, new QPushButton);
    nav->push(pagina);
    ventana.resize(800, 600);
    ventana.show();

    // The field shows the search in force; the list what it finds.
    QCOMPARE(pagina->busqueda()->text(), QStringLiteral("b"));
    QCOMPARE(pagina->lista()->findChild<ListaTarjetas *>()->objectName(), QStringLiteral("listaNombres"));
    QVERIFY(testkit::waitUntil([&]() { return pagina->modelo()->rowCount() == 2; }));
    pagina->busqueda()->setText(QStringLiteral("a"));
    // Checked without waiting: the filter must change within setText itself, while the rows come
    // from an asynchronous read and are polled for.
    QCOMPARE(contenedor.read(filtroDePrueba).search.value_or(QString()), QStringLiteral("a"));
    QVERIFY(testkit::waitUntil([&]() { return pagina->modelo()->filas() == QList<QString> {"Ana"}; }));

    // Row 0 is Ana only once the wait above has ended; under the earlier "b" it was Beto.
    Q_EMIT pagina->lista()->activada(0);
    QCOMPARE(nav->currentPage()->objectName(), QStringLiteral("Ana"));
}

QUELVARA_TEST_MAIN(TestPantallaListaTitulo)
#include "tst_pantalla_lista_titulo.moc"
