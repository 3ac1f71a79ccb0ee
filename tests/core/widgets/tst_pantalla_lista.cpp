// A section's list page: its search field follows the section's filter (and the filter outlives the
// page), the rows of the read, a row's page on a click or Enter, and the "Nuevo" button shown only
// while the session allows it.

#include "core/errors.h"
#include "core/navigation/app_navigator.h"
#include "core/state/state.h"
#include "core/widgets/pantalla_lista.h"
#include "core/widgets/vista_lista.h"
#include "listas_de_prueba.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

// A section's filter as the domain's are: the search (none: no filter) and copyWith.
struct FiltrosPantalla
{
    std::optional<QString> search;
    FiltrosPantalla copyWith(const QString &texto) const { return {texto}; }
    bool operator==(const FiltrosPantalla &) const = default;
};

const auto filtrosPantallaProvider = state::holder<FiltrosPantalla>(FiltrosPantalla {});
// Who is signed in, and whether that user may create rows.
const auto sesionPantallaProvider = state::holder<QString>(QString());
bool puedeCrearEnPantalla = false;
int paginasDeFilaHechas = 0;

// The rows "a" to "e" whose text holds the search; "!" fails the read.
const auto filasPantallaProvider = state::future<QList<Fila>>([](state::Ref &ref) -> QCoro::Task<QList<Fila>> {
    const QString buscado = ref.watch(filtrosPantallaProvider).search.value_or(QString());
    if (buscado == QLatin1String("!"))
        throw FormatError(QStringLiteral("ilegible"));
    QList<Fila> resultado;
    for (const Fila &f : filas(QStringLiteral("ana beto carla dario elena")))
        if (f.texto.contains(buscado))
            resultado.append(f);
    co_return resultado;
});

class PantallaDePrueba : public PantallaLista<Fila>
{
public:
    explicit PantallaDePrueba(bool conNuevo = true)
        : PantallaLista({.titulo = QStringLiteral("Personas"), .nombre = QStringLiteral("PersonasScreen"),
                         .textoNuevo = conNuevo ? QStringLiteral("Nueva persona") : QString(),
                         .nombreNuevo = QStringLiteral("nuevaPersona"),
                         .busqueda = {{.nombre = QStringLiteral("busquedaPersonas"), .texto = QStringLiteral("Buscar...")}},
                         .textoVacio = QStringLiteral("No se encontraron personas"),
                         .textoError = QStringLiteral("No pudimos cargar las personas.")},
                        [](const Fila &f) { return f.id; },
                        [](const Fila &f) { return DatosTarjeta {.titulo = f.texto}; }, nullptr)
    {
        buscarEn(filtrosPantallaProvider);
        mostrar(filasPantallaProvider);
        abrirCon([](const Fila &f) {
            ++paginasDeFilaHechas;
            auto *pagina = new QLabel(f.texto);
            pagina->setObjectName(QStringLiteral("pagina_") + f.id);
            return pagina;
        });
        nuevoAbre([]() {
            auto *pagina = new QLabel;
            pagina->setObjectName(QStringLiteral("paginaNueva"));
            return pagina;
        });
        nuevoSegun(sesionPantallaProvider, []() { return puedeCrearEnPantalla; });
    }
};

// The list page as the only page of a navigator in a shown window.
struct VentanaConLista
{
    QWidget ventana;
    AppNavigator *nav = new AppNavigator(&ventana);
    PantallaDePrueba *pagina;

    explicit VentanaConLista(bool conNuevo = true) : pagina(new PantallaDePrueba(conNuevo))
    {
        (new QVBoxLayout(&ventana))->addWidget(nav);
        nav->push(pagina);
        ventana.resize(800, 600);
        ventana.show();
    }
    QAbstractItemView *filasVistas() const { return pagina->lista()->vista(); }
};

} // namespace

class TestPantallaLista : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { puedeCrearEnPantalla = false; }
    void busquedaSigueAlFiltro();
    void filaAbreSuPagina();
    void nuevoSegunLaSesion();
};

// The field shows the search in force when the page opens; every edit replaces the filter, the
// rows follow it, and a search that finds nothing says so.
void TestPantallaLista::busquedaSigueAlFiltro()
{
    state::Container contenedor;
    contenedor.set(filtrosPantallaProvider, FiltrosPantalla {QStringLiteral("a")});
    VentanaConLista v;
    QCOMPARE(v.pagina->busqueda()->text(), QStringLiteral("a"));
    QVERIFY(testkit::waitUntil([&]() { return v.pagina->modelo()->rowCount() == 4; }));
    QCOMPARE(titulos(*v.pagina->modelo()), (QStringList {"ana", "carla", "dario", "elena"}));

    v.pagina->busqueda()->setText(QStringLiteral("ar"));
    QCOMPARE(contenedor.read(filtrosPantallaProvider).search, std::optional<QString>(QStringLiteral("ar")));
    QVERIFY(testkit::waitUntil([&]() { return titulos(*v.pagina->modelo()) == QStringList {"carla", "dario"}; }));

    v.pagina->busqueda()->setText(QStringLiteral("zz"));
    auto *vacio = v.pagina->lista()->findChild<QLabel *>(QStringLiteral("vacioTexto"));
    QVERIFY(testkit::waitUntil([&]() { return vacio->isVisible(); }));
    QCOMPARE(vacio->text(), QStringLiteral("No se encontraron personas"));
    QCOMPARE(v.pagina->modelo()->rowCount(), 0);

    v.pagina->busqueda()->setText(QStringLiteral("!"));
    QVERIFY(testkit::waitUntil([&]() { return v.pagina->vista()->estado() == VistaAsincrona::Estado::error; }));
}

// A click or Enter on a row opens that row's page over the list; outside a navigator a row opens
// nothing.
void TestPantallaLista::filaAbreSuPagina()
{
    state::Container contenedor;
    VentanaConLista v;
    QVERIFY(QTest::qWaitForWindowExposed(&v.ventana));
    QVERIFY(testkit::waitUntil([&]() { return v.pagina->modelo()->rowCount() == 5; }));
    QAbstractItemView *filasVistas = v.filasVistas();
    QTest::mouseClick(filasVistas->viewport(), Qt::LeftButton, {},
                      filasVistas->visualRect(v.pagina->modelo()->index(2, 0)).center());
    QCOMPARE(v.nav->depth(), 2);
    QCOMPARE(v.nav->currentPage()->objectName(), QStringLiteral("pagina_c"));

    QVERIFY(v.nav->pop());
    filasVistas->setFocus();
    filasVistas->setCurrentIndex(v.pagina->modelo()->index(4, 0));
    QTest::keyClick(filasVistas, Qt::Key_Return);
    QCOMPARE(v.nav->currentPage()->objectName(), QStringLiteral("pagina_e"));

    PantallaDePrueba sola;
    sola.resize(600, 400);
    sola.show();
    QVERIFY(testkit::waitUntil([&]() { return sola.modelo()->rowCount() == 5; }));
    QSignalSpy activadas(sola.lista(), &VistaLista::activada);
    const int hechas = paginasDeFilaHechas;
    sola.lista()->vista()->setFocus();
    sola.lista()->vista()->setCurrentIndex(sola.modelo()->index(0, 0));
    QTest::keyClick(sola.lista()->vista(), Qt::Key_Return);
    QCOMPARE(activadas.size(), 1);
    QCOMPARE(paginasDeFilaHechas, hechas); // not even made
}

// "Nuevo" shows while the signed-in user may create, asked again on every change of the session:
// another user, or a sign-out, hides it. It opens the new row's page. A page without its text has
// no button.
void TestPantallaLista::nuevoSegunLaSesion()
{
    state::Container contenedor;
    contenedor.set(sesionPantallaProvider, QStringLiteral("lectora"));
    VentanaConLista v;
    QPushButton *nuevo = v.pagina->botonNuevo();
    QVERIFY(nuevo);
    QVERIFY(nuevo->isHidden());

    puedeCrearEnPantalla = true;
    contenedor.set(sesionPantallaProvider, QStringLiteral("administradora"));
    QVERIFY(testkit::waitUntil([&]() { return nuevo->isVisible(); }));
    QTest::mouseClick(nuevo, Qt::LeftButton);
    QCOMPARE(v.nav->currentPage()->objectName(), QStringLiteral("paginaNueva"));
    QVERIFY(v.nav->pop());

    puedeCrearEnPantalla = false;
    contenedor.set(sesionPantallaProvider, QString());
    QVERIFY(testkit::waitUntil([&]() { return nuevo->isHidden(); }));

    VentanaConLista sinNuevo(false);
    QVERIFY(!sinNuevo.pagina->botonNuevo());
}

QUELVARA_TEST_MAIN(TestPantallaLista)
#include "tst_pantalla_lista.moc"
