// The article search field (pause, Enter, blanks, a late reply, the focus after a selection, the
// promoted price line) and the item quantity dialog, driven with QTest under FakeClock.

#include "core/network/api_client.h"
#include "fake_clock.h"
#include "fake_service.h"
#include "providers/articulos_providers.h"
#include "core/theme/app_colors.h"
#include "core/widgets/vista_lista.h"
#include "screens/comun/articulo_search_field.h"
#include "core/widgets/campo_con_error.h"
#include "core/widgets/snack_bar.h"
#include "registro_pruebas.h"
#include "screens/comun/item_cantidad_dialog.h"
#include "test_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Prices are in centavos: 950 shows as "$9.50". Without a promo, precio_vigente falls back to the
// sale price and promocion_vigente is false. The stock is a Json so that a row can carry null,
// which the price line treats differently from a number.
Json articulo(const char *id, const char *desc, qint64 venta, std::optional<qint64> promo, Json stock)
{
    return Json {{"id", id},
                 {"descripcion", desc},
                 {"precio_costo", 100},
                 {"precio_venta", venta},
                 {"precio_vigente", promo.value_or(venta)},
                 {"promocion_vigente", promo.has_value()},
                 {"stock_actual", stock}};
}

// The member order matters. The clock is declared before its installation, and the service and the
// folder before the container whose overrides use them. The window comes after the container, so
// it is destroyed first, together with the search field it owns, while the container pointer held
// by the field is still valid.
struct Entorno
{
    FakeClock reloj;
    FakeClock::Installed instalado {reloj};
    FakeService servicio;
    QTemporaryDir dir;
    // The overrides capture this, so an Entorno has to stay where it was built.
    state::Container contenedor {
            state::override(apiClientProvider,
                            [this](state::Ref &) {
                                return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
                            }),
            state::override(appDatabaseProvider,
                            [this](state::Ref &) { return std::make_shared<AppDatabase>(dir.path()); })};
    QWidget ventana;
    // Stands for the widget that should receive the focus after a selection. The window owns it.
    QLineEdit *otro = new QLineEdit(&ventana);
    QList<ArticuloModel> elegidos;

    Entorno()
    {
        // The default reply, whatever the search text: a1 has a promotion and stock, a2 has
        // neither. A test changes it by registering the same route again.
        servicio.on("GET", "/gestion/api/articulos")
                .respond(200, Json {{"data",
                                     {articulo("a1", "Galletitas", 950, 800, 4),
                                      articulo("a2", "Yerba", 950, std::nullopt, nullptr)}},
                                    {"current_page", 1},
                                    {"last_page", 1},
                                    {"total", 2}});
    }
    // The window owns the returned field, which hands its selections to elegidos. A null foco
    // means that no widget is named to take the focus afterwards. The window is shown here because
    // the tests check visibility and focus.
    ArticuloSearchField *campo(QWidget *foco = nullptr)
    {
        auto *c = new ArticuloSearchField([this](const ArticuloModel &a) { elegidos.append(a); }, false, foco,
                                          &contenedor, &ventana);
        c->move(0, 40);
        c->resize(400, 300);
        ventana.resize(400, 400);
        ventana.show();
        return c;
    }
    int pedidos() const { return int(servicio.requestsTo("GET", "/gestion/api/articulos").size()); }
    // Searches sent and not answered yet: with pedidos(), what the field has sent so far.
    int enCurso() { return testkit::requestsUnderWay(*contenedor.read(apiClientProvider), "GET", "/gestion/api/articulos"); }
};

} // namespace

// QTest calls the private slots by name through the meta-object, and a slot ending in _data fills
// the table for the slot it is named after. As the class is declared in a .cpp, the .moc include
// at the end is what brings in its meta-object code.
class TestArticuloWidgets : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void pausaUnaSolaBusqueda();
    void blancosNoBuscan();
    void enterEligeElPrimero_data();
    void enterEligeElPrimero();
    void enterSinResultadosOFallo();
    void respuestaTardiaIgnorada();
    void lineaDePrecio();
    void cantidad_data();
    void cantidad();
};

void TestArticuloWidgets::pausaUnaSolaBusqueda()
{
    Entorno e;
    auto *c = e.campo();
    c->campo()->setFocus();
    QTest::keyClicks(c->campo(), QStringLiteral("gal"));
    e.reloj.advance(349ms);
    QCOMPARE(e.enCurso() + e.pedidos(), 0);
    // More typing at 349 ms has to restart the pause. The next check comes 698 ms after "gal" but
    // 349 ms after the last letter, so still nothing may be sent; one more millisecond completes
    // the 350.
    testkit::typeText(c->campo(), QStringLiteral("lé"));
    e.reloj.advance(349ms);
    QCOMPARE(e.enCurso() + e.pedidos(), 0);
    e.reloj.advance(1ms);
    // Moving the fake clock ends the pause, but the reply still has to arrive, hence the wait.
    QVERIFY(testkit::waitUntil([&] { return !c->resultados().isEmpty() && !c->cargando(); }));
    QCOMPARE(e.pedidos(), 1);
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("search")), QStringLiteral("gallé"));
    QVERIFY(c->cajaResultados()->isVisible());
    QVERIFY(c->cajaResultados()->height() <= ArticuloSearchField::kAltoMaximoResultados);
}

void TestArticuloWidgets::blancosNoBuscan()
{
    Entorno e;
    auto *c = e.campo();
    // Typing "ab" starts a pause with real text, which is then deleted and replaced by blanks.
    // This covers a pause that was started for a valid search and ends when there is nothing left
    // to search for.
    QTest::keyClicks(c->campo(), QStringLiteral("ab"));
    QTest::keyClick(c->campo(), Qt::Key_Backspace);
    QTest::keyClick(c->campo(), Qt::Key_Backspace);
    QTest::keyClicks(c->campo(), QStringLiteral("  "));
    e.reloj.advance(1s);
    QTest::keyClick(c->campo(), Qt::Key_Return); // Enter with blanks does nothing either
    QCoreApplication::processEvents();
    QCOMPARE(e.enCurso() + e.pedidos(), 0);
    QVERIFY(c->resultados().isEmpty());
    // isHidden() reads the box's own hidden state, so the check does not pass merely because a
    // parent is not shown.
    QVERIFY(c->cajaResultados()->isHidden());
}

void TestArticuloWidgets::enterEligeElPrimero_data()
{
    QTest::addColumn<bool>("conFoco");
    QTest::newRow("con foco propio") << true;
    QTest::newRow("sin foco propio") << false;
}

void TestArticuloWidgets::enterEligeElPrimero()
{
    QFETCH(bool, conFoco);
    Entorno e;
    auto *c = e.campo(conFoco ? e.otro : nullptr);
    c->campo()->setFocus();
    // The service gives the same two articles for whatever is typed, so a1 is selected for being
    // first in the reply, not for matching this text. The clock does not move before the
    // selection, so the request can't come from the pause.
    QTest::keyClicks(c->campo(), QStringLiteral("779123"));
    QTest::keyClick(c->campo(), Qt::Key_Return);
    QVERIFY(testkit::waitUntil([&] { return !e.elegidos.isEmpty(); }));
    QCOMPARE(e.pedidos(), 1); // at once, without the pause
    QCOMPARE(e.elegidos.size(), 1);
    QCOMPARE(e.elegidos[0].id, QStringLiteral("a1"));
    QVERIFY(c->campo()->text().isEmpty());
    QVERIFY(c->cajaResultados()->isHidden());
    e.reloj.advance(1s); // the pause the typing started was cancelled
    QCOMPARE(e.enCurso(), 0);
    QCOMPARE(e.pedidos(), 1);
    // With a target the focus moves there. Without one the field still gives up the focus, and it
    // must not land on the other edit by chance.
    if (conFoco)
        QCOMPARE(QApplication::focusWidget(), e.otro);
    else
        QVERIFY(!c->campo()->hasFocus() && !e.otro->hasFocus());
}

void TestArticuloWidgets::enterSinResultadosOFallo()
{
    Entorno e;
    auto *c = e.campo();
    // First some hits.
    QTest::keyClicks(c->campo(), QStringLiteral("ga"));
    // This search is request 1, so the waits below count up to 2 and then 3.
    e.reloj.advance(350ms);
    QVERIFY(testkit::waitUntil([&] { return c->resultados().size() == 2 && !c->cargando(); }));

    // A failed search keeps the hits, says why and selects nothing.
    e.servicio.on("GET", "/gestion/api/articulos").respond(500, Json {{"message", "caído"}});
    // Two hits are already listed, yet Enter searches again instead of taking the first of them;
    // otherwise a stale article could be selected while the new search fails.
    QTest::keyClick(c->campo(), Qt::Key_Return);
    // The request count is part of the condition so that an idle state from before the search
    // can't end the wait early.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos() == 2 && !c->cargando(); }));
    QCOMPARE(c->resultados().size(), 2);
    QVERIFY(SnackBar::current(c));
    QCOMPARE(SnackBar::current(c)->text(), QStringLiteral("No pudimos buscar: caído"));
    QVERIFY(e.elegidos.isEmpty());

    // A search that finds nothing hides the box, keeps the text and selects nothing.
    e.servicio.on("GET", "/gestion/api/articulos")
            .respond(200, Json {{"data", Json::array()}, {"current_page", 1}, {"last_page", 1}, {"total", 0}});
    QTest::keyClick(c->campo(), Qt::Key_Return);
    QVERIFY(testkit::waitUntil([&] { return e.pedidos() == 3 && !c->cargando(); }));
    QVERIFY(c->cajaResultados()->isHidden());
    QCOMPARE(c->campo()->text(), QStringLiteral("ga"));
    QVERIFY(e.elegidos.isEmpty());
}

void TestArticuloWidgets::respuestaTardiaIgnorada()
{
    Entorno e;
    e.servicio.on("GET", "/gestion/api/articulos").hang();
    QPointer<ArticuloSearchField> c = e.campo();
    QTest::keyClicks(c->campo(), QStringLiteral("ga"));
    QTest::keyClick(c->campo(), Qt::Key_Return);
    // The field may be deleted once the service has the request; before that, the test would not
    // cover a search that is under way.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos() == 1; }));
    delete c.data();
    e.servicio.setMode(FakeService::Mode::Refuse); // the hung request ends now, with the field gone
    // Without a reply the search goes on to the local catalogue, which opens the database file.
    const auto db = e.contenedor.read(appDatabaseProvider);
    // The database file appearing proves that the abandoned search went on after the refused
    // request. Checking elegidos before that point would pass too early and prove nothing.
    QVERIFY(testkit::waitUntil([&] { return !db->path().isEmpty() && QFile::exists(db->path()); }));
    QCoreApplication::processEvents();
    QVERIFY(e.elegidos.isEmpty());
}

void TestArticuloWidgets::lineaDePrecio()
{
    Entorno e;
    auto *c = e.campo();
    QTest::keyClicks(c->campo(), QStringLiteral("x"));
    e.reloj.advance(350ms);
    QVERIFY(testkit::waitUntil([&] { return c->resultados().size() == 2; }));
    ListaTarjetas *lista = c->listaResultados();
    QCOMPARE(lista->model()->rowCount(), 2);
    // Reads the card data that the model gives for a row, so the texts are checked without looking
    // at painted pixels.
    const auto fila = [&](int i) { return lista->model()->index(i, 0).data(roles::RolTarjeta).value<DatosTarjeta>(); };
    // The promoted row shows 950 and 800 centavos as old and current price, followed by the stock.
    // The second row has a null stock, so that part is left out instead of showing 0.
    QCOMPARE(fila(0).subtitulo, QStringLiteral("$9.50 → $8.00 · stock: 4"));
    QCOMPARE(fila(0).colorSubtitulo, QColor::fromRgba(AppColors::success)); // green and bold
    QCOMPARE(fila(1).subtitulo, QStringLiteral("$9.50"));
    QVERIFY(!fila(1).colorSubtitulo.isValid());
    // visualRect() is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself. The second row is used to tell a click from Enter, which takes the first.
    QTest::mouseClick(lista->viewport(), Qt::LeftButton, {}, lista->visualRect(lista->model()->index(1, 0)).center());
    QCOMPARE(e.elegidos.value(0).id, QStringLiteral("a2"));
}

// The null and the empty string differ here: QString() leaves the starting amount alone, while ""
// deletes it and confirms an empty field. "2,5" has acceptable characters but is refused because
// it is not a whole quantity.
void TestArticuloWidgets::cantidad_data()
{
    QTest::addColumn<int>("inicial"); // 0: a new line
    QTest::addColumn<QString>("texto"); // typed over the field; a null string keeps it
    QTest::addColumn<qint64>("cantidad"); // 0: refused
    QTest::newRow("nueva línea, 1") << 0 << QString() << 1LL;
    QTest::newRow("editando 7") << 7 << QString() << 7LL;
    QTest::newRow("12 con blancos") << 0 << " 12 " << 12LL;
    QTest::newRow("+3") << 0 << "+3" << 0LL; // a typed amount takes digits and one "," only
    QTest::newRow("0") << 0 << "0" << 0LL;
    QTest::newRow("-3") << 0 << "-3" << 0LL;
    QTest::newRow("2.5") << 0 << "2.5" << 0LL;
    QTest::newRow("2,5") << 0 << "2,5" << 0LL;
    QTest::newRow("abc") << 0 << "abc" << 0LL;
    QTest::newRow("vacío") << 0 << "" << 0LL;
}

void TestArticuloWidgets::cantidad()
{
    QFETCH(int, inicial);
    QFETCH(QString, texto);
    QFETCH(qint64, cantidad);
    ArticuloModel a;
    a.id = QStringLiteral("a1");
    a.descripcion = QStringLiteral("Galletitas");
    a.precioVenta = 950;
    a.precioVigente = 800;
    std::optional<ItemCantidadDraft> borrador;
    if (inicial)
        borrador = ItemCantidadDraft {a, inicial};
    ItemCantidadDialog d(a, borrador);
    d.show();
    // The dialog shows the current price, 800, and not the sale price, 950.
    QCOMPARE(d.findChild<QLabel *>(QStringLiteral("itemCantidadPrecio"))->text(), QStringLiteral("Precio: $8.00"));
    QLineEdit *campo = d.campoCantidad()->editor();
    // A new line starts at 1; an edited one starts at the quantity of its draft.
    QCOMPARE(campo->text(), QString::number(inicial ? inicial : 1));
    if (!texto.isNull()) {
        campo->selectAll();
        QTest::keyClick(campo, Qt::Key_Delete);
        QTest::keyClicks(campo, texto);
    }
    QTest::keyClick(campo, Qt::Key_Return); // Enter confirms, as "Agregar" does
    if (cantidad == 0) {
        // A refusal leaves the dialog open with an error and the text exactly as typed, even for
        // "abc", so the field may not filter or tidy it.
        QVERIFY(d.isVisible());
        QVERIFY(d.campoCantidad()->error().has_value());
        QCOMPARE(campo->text(), texto);
        return;
    }
    QCOMPARE(d.result(), int(QDialog::Accepted));
    QCOMPARE(d.resultado()->cantidad, cantidad);
    QCOMPARE(d.resultado()->articulo.id, QStringLiteral("a1"));
}

QUELVARA_TEST_MAIN(TestArticuloWidgets)
#include "tst_articulo_widgets.moc"
