// The supplier and purchase screens against the fake service: the line dialog's readings, the
// supplier selector's pause and failures, the purchase form's lines, refusals and save, the supplier
// form, the supplier list's search, and the two details (balance colour, permissions, payment, void).

#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/theme/app_theme.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/campo_con_error.h"
#include "core/widgets/campos.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "metatipos_prueba.h"
#include "providers/proveedores_providers.h"
#include "registro_pruebas.h"
#include "screens/comun/pago_cta_cte_dialog.h"
#include "screens/compras/compra_detail_screen.h"
#include "screens/compras/compra_form_screen.h"
#include "screens/compras/compras_list_screen.h"
#include "screens/compras/widgets/compra_item_dialog.h"
#include "screens/comun/anulacion_dialog.h"
#include "screens/comun/proveedor_selector_field.h"
#include "screens/proveedores/proveedor_detail_screen.h"
#include "screens/proveedores/proveedor_form_screen.h"
#include "screens/proveedores/proveedores_list_screen.h"
#include "screens/comun/articulo_search_field.h"
#include "screens/comun/forma_pago_selector.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

// Drives the real supplier and purchase screens, dialogs and providers against an HTTP fake, and
// judges them by what they show and by which requests arrive. Tests that need the service build an
// Entorno, which joins a session, canned answers, a state container and a navigator; they act
// through widgets or public methods and wait with waitUntil for the effect. An answer has to be
// registered before the action that fetches it, and a later registration for the same route takes
// the place of the earlier one. Where a pause or a request in flight is under test, a FakeClock is
// installed and time moves by advance.
Q_DECLARE_METATYPE(Tone)

namespace {

const QString kApi = QStringLiteral("/gestion/api");

// Wraps rows in the service's paging envelope as a complete single page: current and last page are
// both 1, so there is nothing further to load. The total follows the rows, so two suppliers give a
// total of 2.
Json pagina(Json data)
{
    return Json {{"data", data}, {"current_page", 1}, {"last_page", 1}, {"total", Json(data.size())}};
}

// The telephone is null and the CUIT is null unless given, so the optional fields are absent by
// default and a test states the one it needs.
Json proveedorJson(const char *id, const char *nombre, Json cuit = nullptr)
{
    return Json {{"id", id}, {"nombre", nombre}, {"cuit", cuit}, {"telefono", nullptr}, {"activo", true}};
}

// Amounts are in centavos: 15000 reads as $150.00. The extra pair of braces around the line makes
// "items" an array holding one object, which formularioGuarda_data relies on when it indexes
// element 0.
Json compraJson(const char *id, const char *estado = "completada")
{
    return Json {{"id", id},
                 {"total", 47050},
                 {"forma_pago", "efectivo"},
                 {"estado", estado},
                 {"created_at", "2026-12-10T14:00:00-03:00"},
                 {"proveedor", {{"nombre", "Droguería del Sur"}}},
                 {"items",
                  {{{"articulo", {{"descripcion", "Gasas"}}}, {"cantidad", 3}, {"precio_unitario", 15000}, {"subtotal", 45000}}}}};
}

// The balance is in centavos and positive when money is owed to the supplier: 30000 shows as
// $300.00. The account has no movements.
Json cuentaJson(qint64 saldo)
{
    return Json {{"saldo", saldo}, {"movimientos", pagina(Json::array())}};
}

// The description is read as UTF-8 because it may hold accents; ids here are plain ASCII. The cost
// is in centavos, and 0 when a test does not care about it.
ArticuloModel articulo(const char *id, const char *descripcion, qint64 costo = 0)
{
    ArticuloModel a;
    a.id = QString::fromLatin1(id);
    a.descripcion = QString::fromUtf8(descripcion);
    a.precioCosto = costo;
    return a;
}

// Default session for Entorno. The permission tests pass subsets of this list to see which buttons
// go away.
const QStringList kTodos {QStringLiteral("modificar_proveedores"), QStringLiteral("ingresar_compras"),
                          QStringLiteral("ingresar_devoluciones")};

// The order of the members matters: the container's client needs the service's URL, so the service
// is declared first and destroyed later, and the navigator is destroyed before the container.
struct Entorno
{
    // Sets the session and the device id before any screen exists, then gives each route that the
    // screens read a successful answer. Tests override single routes afterwards. The device id
    // comes back in the body of a purchase as "dev-1".
    explicit Entorno(QStringList permisos = kTodos)
    {
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba(permisos));
        plataforma.setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1"));
        servicio.on("GET", kApi + "/proveedores").respond(200, pagina(Json::array({proveedorJson("p1", "Droguería del Sur")})));
        servicio.on("GET", kApi + "/proveedores/p1").respond(200, proveedorJson("p1", "Droguería del Sur", "30-1"));
        servicio.on("GET", kApi + "/proveedores/p1/cuenta-corriente").respond(200, cuentaJson(30000));
        servicio.on("GET", kApi + "/proveedores/p1/compras").respond(200, pagina(Json::array({compraJson("c1")})));
        servicio.on("GET", kApi + "/compras").respond(200, pagina(Json::array({compraJson("c1")})));
        servicio.on("GET", kApi + "/compras/c1").respond(200, compraJson("c1"));
    }

    testkit::FakePlatform plataforma;
    FakeService servicio;
    // The lambda runs when the client is first asked for, not here, and points the client at the
    // fake service. The base path is the same as kApi, so the routes registered above match what
    // the client requests.
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    })};
    AppNavigator nav;

    // Counts what the service has logged, whether or not it has answered yet; a delayed answer is
    // already counted. The query is not part of the match, so searches count under their bare
    // route.
    qsizetype pedidos(const QByteArray &metodo, const QString &ruta) const
    {
        return servicio.requestsTo(metodo, (kApi + ruta).toUtf8()).size();
    }
    // `metodo` requests to `ruta` sent and not answered yet.
    int enCurso(const QByteArray &metodo, const QString &ruta)
    {
        // Asks the client instead of the service, which also catches a request that has left but
        // has not been logged yet.
        return testkit::requestsUnderWay(*contenedor.read(apiClientProvider), metodo, kApi + ruta);
    }
    // After the events an action posted have run: nothing `metodo` to `ruta` under way nor logged.
    bool nadaEnviado(const QByteArray &metodo, const QString &ruta)
    {
        QCoreApplication::processEvents();
        // Both halves are needed: a request just sent is not in the service's log, and a finished
        // one is no longer under way.
        return enCurso(metodo, ruta) == 0 && pedidos(metodo, ruta) == 0;
    }
};

// Empty when no bar is showing, so it can be polled while waiting, and a missing message fails a
// comparison instead of dereferencing null.
QString mensaje(QWidget *w)
{
    const SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

// Finds the first visible top-level widget of type D, or null. Hidden ones are skipped, so a
// dialog that was closed but not yet destroyed does not count as open. A base type such as QDialog
// matches its subclasses too, hence the optional object name to tell them apart.
template<typename D>
D *abierto(const QString &nombre = {})
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *d = qobject_cast<D *>(w);
        if (d && d->isVisible() && (nombre.isEmpty() || d->objectName() == nombre))
            return d;
    }
    return nullptr;
}

// True for loaded content alone; an error is a different state, so waiting on this times out when
// a read fails.
bool cargada(VistaAsincrona *v)
{
    return v->estado() == VistaAsincrona::Estado::contenido;
}

// Gives a task without a result the value true when it finishes, so that its end and its error can
// be watched through testkit::start. The task is taken by value because the coroutine frame must
// keep it alive after the caller's expression ends. An exception from it passes through the
// co_await.
QCoro::Task<bool> hecho(QCoro::Task<> tarea)
{
    co_await std::move(tarea);
    co_return true;
}

// Answers the line dialog that is open with these texts.
void responderLinea(const QString &cantidad, const QString &precio)
{
    CompraItemDialog *d = nullptr;
    // The dialog is opened by a coroutine, so it may not exist yet. A QVERIFY that fails here
    // returns from this helper only; the calling test is marked as failed but carries on.
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<CompraItemDialog>()) != nullptr; }));
    d->campoCantidad()->setText(cantidad);
    d->campoPrecio()->setText(precio);
    d->confirmar();
    // A refused line leaves the dialog open, so being hidden proves that the texts were accepted.
    // This reads the dialog after confirming it, so confirmar may hide it but must not destroy it
    // on the spot.
    QVERIFY(!d->isVisible());
}

} // namespace

// Holds no fields: each slot builds its own state and leaves nothing for the next. Qt Test pairs a
// slot with the one of the same name ending in _data and runs it once per row.
class TestComprasPantallas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lineaLeida_data();
    void lineaLeida();
    void dialogoDeLinea();
    void selector();
    void formularioLineasYTotal();
    void formularioRechazos();
    void formularioGuarda_data();
    void formularioGuarda();
    void formularioFalla();
    void proveedorForm();
    void busquedaDeProveedores();
    void colorDelSaldo_data();
    void colorDelSaldo();
    void permisos_data();
    void permisos();
    void pagoSinSaldoCargadoYUnaVez();
    void cuentaYComprasConSusNombres();
    void anulacion();
};

// Each row is a quantity and a price as typed, with the unit price expected in centavos. An empty
// optional means that the line as a whole is refused, whichever of the two texts is at fault.
void TestComprasPantallas::lineaLeida_data()
{
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<std::optional<qint64>>("centavos"); // none: refused
    QTest::newRow("coma") << "1" << "12,5" << std::optional<qint64>(1250);
    // 0,125 is 12.5 centavos, and the half rounds up to 13.
    QTest::newRow("tercer decimal") << "1" << "0,125" << std::optional<qint64>(13);
    // 1,005 is exactly 100.5 centavos, so it rounds to 101. A double holds slightly less than
    // 1.005 and would give 100, so the text has to be read as a decimal.
    QTest::newRow("decimal exacto") << "1" << "1,005" << std::optional<qint64>(101);
    // A single dot with no comma is the decimal separator: 123.45 becomes 12345 centavos.
    QTest::newRow("punto decimal") << "1" << "123.45" << std::optional<qint64>(12345);
    // Zero is a valid price, unlike the empty text further down.
    QTest::newRow("cero") << "1" << "0" << std::optional<qint64>(0);
    // With a comma present the dot groups thousands: 1.234,50 is 1234.50, that is 123450 centavos.
    QTest::newRow("miles") << "1" << "1.234,50" << std::optional<qint64>(123450);
    QTest::newRow("puntos ambiguos") << "1" << "1.2.3" << std::optional<qint64>();
    QTest::newRow("negativo") << "1" << "-1" << std::optional<qint64>();
    QTest::newRow("vacío") << "1" << "" << std::optional<qint64>();
    // The price is good in this row and the next, so the refusal can come from the quantity alone:
    // it must be a whole number of at least 1.
    QTest::newRow("cantidad 0") << "0" << "10" << std::optional<qint64>();
    QTest::newRow("cantidad decimal") << "2.5" << "10" << std::optional<qint64>();
    // Blanks around the quantity are ignored. The expected value is the unit price, so 10 gives
    // 1000 and not 3 times that.
    QTest::newRow("cantidad con blancos") << " 3 " << "10" << std::optional<qint64>(1000);
    // The quantity fits in a signed 64-bit integer, but multiplied by 200 centavos it would
    // overflow. It is also far past the highest quantity accepted.
    QTest::newRow("no cabe en centavos") << "9000000000000000000" << "2" << std::optional<qint64>();
    // A barcode scanned into the quantity, a sign, past a thousand million: not a count of units.
    QTest::newRow("código de barras") << "7790250012345" << "0" << std::optional<qint64>();
    QTest::newRow("con signo") << "+5" << "10" << std::optional<qint64>();
    // The limit is inclusive: a thousand million passes and one more, in the next row, does not.
    QTest::newRow("el máximo") << "1000000000" << "10" << std::optional<qint64>(1000);
    // With a price of 0 the subtotal is 0 and cannot overflow, so this refusal comes from the
    // limit on the quantity itself.
    QTest::newRow("pasado el máximo") << "1000000001" << "0" << std::optional<qint64>();
    // The largest value a qint64 holds: it converts without error, so a check on conversion alone
    // would let it through.
    QTest::newRow("máximo de 64 bits") << "9223372036854775807" << "0" << std::optional<qint64>();
}

void TestComprasPantallas::lineaLeida()
{
    QFETCH(QString, cantidad);
    QFETCH(QString, precio);
    QFETCH(std::optional<qint64>, centavos);
    const std::optional<CompraItemDraft> d = CompraItemDialog::leer(articulo("a1", "Gasas"), cantidad, precio);
    // Compared first because a failed QCOMPARE leaves the test; past this point a draft that
    // exists implies an expected price, and dereferencing it is valid.
    QCOMPARE(d.has_value(), centavos.has_value());
    if (d)
        QCOMPARE(d->precioUnitario, *centavos);
}

void TestComprasPantallas::dialogoDeLinea()
{
    QWidget ventana;
    ventana.show();
    // With no draft the line starts at one unit and at the article's cost: 12345 centavos appear
    // as 123.45.
    CompraItemDialog nuevo(articulo("a1", "Gasas", 12345), std::nullopt, &ventana);
    QCOMPARE(nuevo.windowTitle(), QStringLiteral("Gasas"));
    QCOMPARE(nuevo.campoCantidad()->text(), QStringLiteral("1"));
    QCOMPARE(nuevo.campoPrecio()->text(), QStringLiteral("123.45"));
    // With a draft its own figures win over the article's cost: the price shown is 0.99, from 99
    // centavos, and not 123.45.
    CompraItemDialog editado(articulo("a1", "Gasas", 12345), CompraItemDraft {articulo("a1", "Gasas"), 4, 99}, &ventana);
    QCOMPARE(editado.campoCantidad()->text(), QStringLiteral("4"));
    QCOMPARE(editado.campoPrecio()->text(), QStringLiteral("0.99"));

    // A refusal keeps the dialog open with its texts and the field at fault focused.
    editado.show();
    // A widget has keyboard focus only inside the active window, and activation may take some
    // turns of the event loop, hence the waits on hasFocus below.
    editado.activateWindow();
    editado.campoCantidad()->setText(QStringLiteral("2.5"));
    editado.confirmar();
    QVERIFY(editado.isVisible());
    QCOMPARE(editado.campoCantidad()->text(), QStringLiteral("2.5"));
    QVERIFY(testkit::waitUntil([&] { return editado.campoCantidad()->editor()->hasFocus(); }));
    // The quantity is corrected before the price is spoilt, so the focus moving to the price shows
    // that the dialog picks out the field at fault.
    editado.campoCantidad()->setText(QStringLiteral("2"));
    editado.campoPrecio()->setText(QStringLiteral("1.2.3"));
    editado.confirmar();
    QVERIFY(editado.isVisible());
    QVERIFY(testkit::waitUntil([&] { return editado.campoPrecio()->editor()->hasFocus(); }));
    // A price of 0 is accepted here as it is in leer, and the result becomes available once the
    // dialog confirms.
    editado.campoPrecio()->setText(QStringLiteral("0"));
    editado.confirmar();
    QVERIFY(!editado.isVisible());
    QCOMPARE(editado.resultado()->cantidad, 2);
    QCOMPARE(editado.resultado()->precioUnitario, 0);
}

void TestComprasPantallas::selector()
{
    Entorno e;
    FakeClock reloj;
    // The search pause is measured on this clock, so it ends when the test advances it and not
    // with the time the test takes to run.
    FakeClock::Installed instalado(reloj);
    // Filled by reference from the field's callback. Declared before the window that owns the
    // field, so it outlives the field.
    QList<QString> elegidos;
    QWidget ventana;
    auto *campo = new ProveedorSelectorField(std::nullopt, [&](const ProveedorModel &p) { elegidos.append(p.id); },
                                             nullptr, &ventana);
    ventana.show();
    QCOMPARE(campo->nombre()->text(), QStringLiteral("Elegí un proveedor"));
    campo->abrirBusqueda();
    QDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<QDialog>(QStringLiteral("proveedorBuscadorDialog"))); }));
    auto *texto = d->findChild<QLineEdit *>(QStringLiteral("proveedorBuscadorCampo"));
    auto *lista = d->findChild<QAbstractItemView *>(QStringLiteral("proveedorBuscadorLista"));
    // Captures the pointer by reference, so after the dialog is opened a second time and lista
    // reassigned, it counts the rows of the new list.
    auto filas = [&] { return lista->model()->rowCount(); };
    // Opening the dialog may already have read suppliers, so the checks below count from here and
    // not from zero.
    const qsizetype antes = e.pedidos("GET", QStringLiteral("/proveedores"));

    // Fast typing: one request, for the final text as typed.
    e.servicio.on("GET", kApi + "/proveedores")
            .respond(200, pagina(Json::array({proveedorJson("p1", "Droguería del Sur", "30-1"),
                                              proveedorJson("p2", "Panadería")})));
    QTest::keyClicks(texto, QStringLiteral("dro "));
    // One millisecond short of the 350 ms pause: nothing may be under way or logged yet. The next
    // advance completes it exactly.
    reloj.advance(349ms);
    QCOMPARE(e.enCurso("GET", QStringLiteral("/proveedores")), 0);
    QCOMPARE(e.pedidos("GET", QStringLiteral("/proveedores")), antes);
    reloj.advance(1ms);
    QVERIFY(testkit::waitUntil([&] { return filas() == 2; }));
    QCOMPARE(e.pedidos("GET", QStringLiteral("/proveedores")), antes + 1);
    // The trailing blank is sent as typed; the search text is not trimmed.
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("search")), QStringLiteral("dro "));

    // A failure keeps the results and says why.
    e.servicio.on("GET", kApi + "/proveedores").respond(500, Json {{"message", "caído"}});
    QTest::keyClicks(texto, QStringLiteral("x"));
    reloj.advance(350ms);
    // Waits until the failing request has been both logged and answered. Checking the rows any
    // earlier would only see the state before the failure.
    QVERIFY(testkit::waitUntil([&] {
        return e.pedidos("GET", QStringLiteral("/proveedores")) == antes + 2
                && e.enCurso("GET", QStringLiteral("/proveedores")) == 0;
    }));
    QVERIFY(testkit::waitUntil([&] { return SnackBar::current(d); }));
    QVERIFY(SnackBar::current(d)->text().startsWith(QStringLiteral("No pudimos buscar: ")));
    QCOMPARE(filas(), 2);

    // Blanks only: the list empties at once, no request.
    texto->setText(QStringLiteral("   "));
    // Well past the 350 ms pause, so a request that had merely been postponed would show up in the
    // counts below.
    reloj.advance(1s);
    QCOMPARE(filas(), 0);
    QCOMPARE(e.enCurso("GET", QStringLiteral("/proveedores")), 0);
    QCOMPARE(e.pedidos("GET", QStringLiteral("/proveedores")), antes + 2);

    // "Cancelar" chooses nothing; a row chooses and closes.
    d->findChild<QPushButton *>(QStringLiteral("cancelar"))->click();
    // The old dialog has to be gone before the field is opened again, or the search by name could
    // find the old one.
    QVERIFY(testkit::waitUntil([&] { return !abierto<QDialog>(QStringLiteral("proveedorBuscadorDialog")); }));
    QVERIFY(elegidos.isEmpty());
    e.servicio.on("GET", kApi + "/proveedores").respond(200, pagina(Json::array({proveedorJson("p2", "Panadería")})));
    campo->abrirBusqueda();
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<QDialog>(QStringLiteral("proveedorBuscadorDialog"))); }));
    // The earlier pointers belong to the closed dialog, so the text field and the list are looked
    // up again in the new one.
    texto = d->findChild<QLineEdit *>(QStringLiteral("proveedorBuscadorCampo"));
    lista = d->findChild<QAbstractItemView *>(QStringLiteral("proveedorBuscadorLista"));
    QTest::keyClicks(texto, QStringLiteral("pan"));
    reloj.advance(350ms);
    QVERIFY(testkit::waitUntil([&] { return filas() == 1; }));
    QCOMPARE(lista->model()->index(0, 0).data().toString(), QStringLiteral("Panadería"));
    // Emits the list's own signal for row 0 in place of a mouse click. The choice is checked on
    // the next line without waiting, so the callback has to run within the emit.
    Q_EMIT d->findChild<VistaLista *>()->activada(0);
    QCOMPARE(elegidos, QList<QString> {QStringLiteral("p2")});
    QVERIFY(testkit::waitUntil([&] { return !abierto<QDialog>(QStringLiteral("proveedorBuscadorDialog")); }));
}

// Follows the form's lines through adding, replacing, cancelling and removing, checking the total
// at each change. Nothing is sent to save the purchase.
void TestComprasPantallas::formularioLineasYTotal()
{
    Entorno e;
    auto *form = new CompraFormScreen;
    e.nav.push(form);
    e.nav.show();
    QCOMPARE(form->etiquetaTotal()->text(), QStringLiteral("$0.00"));
    QVERIFY(form->listaLineas()->vacia());

    // agregarArticulo is a coroutine that waits for the line dialog. Launching it lets the test go
    // on and answer that dialog; the form is passed as the context the task belongs to.
    launch(form, [form]() { return form->agregarArticulo(articulo("a1", "Gasas", 10000)); });
    responderLinea(QStringLiteral("3"), QStringLiteral("150"));
    launch(form, [form]() { return form->agregarArticulo(articulo("a2", "Alcohol")); });
    responderLinea(QStringLiteral("1"), QStringLiteral("20,50"));
    QCOMPARE(form->lineas().size(), 2);
    // 3 × 15000 + 1 × 2050 = 47050 centavos.
    QCOMPARE(form->etiquetaTotal()->text(), QStringLiteral("$470.50"));

    // The same article again opens its line with its figures; confirming replaces it.
    launch(form, [form]() { return form->agregarArticulo(articulo("a1", "Gasas", 10000)); });
    CompraItemDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<CompraItemDialog>()) != nullptr; }));
    // The dialog shows the line already entered, 3 at 150.00, and not a new line with one unit at
    // the article's cost of 100.00.
    QCOMPARE(d->campoCantidad()->text(), QStringLiteral("3"));
    QCOMPARE(d->campoPrecio()->text(), QStringLiteral("150.00"));
    // Finds the same dialog, still open, and confirms it with 5 units. The total becomes 5 × 15000
    // + 2050 = 77050 centavos.
    responderLinea(QStringLiteral("5"), QStringLiteral("150"));
    QCOMPARE(form->lineas().size(), 2);
    QCOMPARE(form->lineas().at(0).cantidad, 5);
    QCOMPARE(form->etiquetaTotal()->text(), QStringLiteral("$770.50"));

    // Cancelling changes nothing.
    const auto edicion = testkit::start(hecho(form->editarItem(1)));
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<CompraItemDialog>()) != nullptr; }));
    d->reject();
    QVERIFY(testkit::waitUntil([&] { return edicion->done; }));
    QVERIFY(!edicion->error);
    QCOMPARE(form->lineas().size(), 2);
    QCOMPARE(form->lineas().at(1).precioUnitario, 2050);

    // Removes index 0 twice because the second line moves up to 0 once the first is gone.
    form->quitar(0);
    form->quitar(0);
    QVERIFY(form->listaLineas()->vacia());
    QCOMPARE(form->etiquetaTotal()->text(), QStringLiteral("$0.00"));
}

// The refusals come in order, the supplier before the lines, and are shown during the click
// itself: the message is read with no waiting. The final check covers both clicks.
void TestComprasPantallas::formularioRechazos()
{
    Entorno e;
    auto *form = new CompraFormScreen;
    e.nav.push(form);
    e.nav.show();
    form->boton()->click();
    QCOMPARE(mensaje(form), QStringLiteral("Elegí un proveedor"));
    form->setProveedor(ProveedorModel {.id = QStringLiteral("p1"), .nombre = QStringLiteral("Droguería")});
    form->boton()->click();
    QCOMPARE(mensaje(form), QStringLiteral("Agregá al menos un artículo"));
    QVERIFY(e.nadaEnviado("POST", QStringLiteral("/compras")));
}

void TestComprasPantallas::formularioGuarda_data()
{
    QTest::addColumn<int>("estado");
    QTest::addColumn<Json>("respuesta");
    QTest::newRow("leída") << 201 << compraJson("c9");
    Json sinArticulo = compraJson("c9");
    // Without its article the line cannot be read, yet the 201 says that the purchase exists. The
    // form must close as for a readable answer; reporting a failure would invite the user to enter
    // the same purchase twice.
    sinArticulo["items"][0].erase("articulo");
    QTest::newRow("ilegible: también hecha") << 201 << sinArticulo;
}

void TestComprasPantallas::formularioGuarda()
{
    QFETCH(int, estado);
    QFETCH(Json, respuesta);
    FakeClock reloj;
    // The service's 200 ms delay runs on this clock, so the answer is held back until the test
    // advances it. That leaves a stable interval in which to inspect the form while it is sending.
    FakeClock::Installed instalado(reloj);
    Entorno e;
    e.servicio.on("POST", kApi + "/compras").delay(200ms).respond(estado, respuesta);
    // Listening keeps the list in use, so the save causes a second read of it that can be counted.
    // Its first read has to arrive before the purchase is sent, or the two could not be told
    // apart.
    const auto lista = e.contenedor.listen(comprasListProvider, [](const auto &) { });
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", QStringLiteral("/compras")) == 1; }));
    // A supplier whose detail was loaded keeps its account and history after the purchase.
    const auto cuenta = e.contenedor.listen(proveedorCuentaCorrienteProvider(QStringLiteral("p1")), [](const auto &) { });
    const auto historial = e.contenedor.listen(proveedorComprasProvider(QStringLiteral("p1")), [](const auto &) { });
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", QStringLiteral("/proveedores/p1/compras")) == 1; }));

    // A page beneath the form, so that closing the form after the save has somewhere to return to.
    auto *base = new QWidget;
    e.nav.push(base);
    auto *form = new CompraFormScreen;
    e.nav.push(form);
    e.nav.show();
    form->setProveedor(ProveedorModel {.id = QStringLiteral("p1"), .nombre = QStringLiteral("Droguería")});
    // An invoice number made of blanks counts as none: the body compared below has no such key.
    form->factura()->setText(QStringLiteral("   "));
    form->actualizaCosto()->setChecked(false);
    launch(form, [form]() { return form->agregarArticulo(articulo("a1", "Gasas")); });
    responderLinea(QStringLiteral("3"), QStringLiteral("150"));
    form->boton()->click();
    // While it is sent nothing of it can change.
    QVERIFY(form->boton()->isBusy());
    const QList<QWidget *> controles {form->selector(), form->factura(), form->buscador(), form->listaLineas(),
                                      form->actualizaCosto()};
    for (QWidget *w : controles)
        QVERIFY(!w->isEnabled());
    // Called directly, since a disabled list cannot pass on the click: the method itself has to
    // refuse while the form is busy.
    form->quitar(0);
    QCOMPARE(form->lineas().size(), 1);
    // Still so while the service has it and has not answered.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("POST", QStringLiteral("/compras")) == 1; }));
    QCOMPARE(e.nav.currentPage(), form);
    QVERIFY(form->boton()->isBusy());
    for (QWidget *w : controles)
        QVERIFY(!w->isEnabled());

    reloj.advance(200ms);
    QVERIFY(testkit::waitUntil([&] { return e.nav.currentPage() == base; }));
    // Compared byte by byte, so the order of the keys counts too. 150 travels as 15000 centavos.
    // value(0) yields an empty request if none arrived, which fails the comparison without reading
    // out of range.
    QCOMPARE(e.servicio.requestsTo("POST", (kApi + "/compras").toUtf8()).value(0).body,
             QByteArray(R"({"proveedor_id":"p1","forma_pago":"efectivo","actualiza_costo":false,"device_id":"dev-1",)"
                        R"("items":[{"articulo_id":"a1","cantidad":3,"precio_unitario":15000}]})"));
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", QStringLiteral("/compras")) == 2; }));
    // The list's read was the only one: the supplier's are not under way either once the events
    // of the save ran.
    QCoreApplication::processEvents();
    QCOMPARE(e.enCurso("GET", QStringLiteral("/proveedores/p1/cuenta-corriente")), 0);
    QCOMPARE(e.enCurso("GET", QStringLiteral("/proveedores/p1/compras")), 0);
    // One request, although the form was busy for a while and one of the answers cannot be read.
    QCOMPARE(e.pedidos("POST", QStringLiteral("/compras")), 1);
    QCOMPARE(e.pedidos("GET", QStringLiteral("/proveedores/p1/cuenta-corriente")), 1);
    QCOMPARE(e.pedidos("GET", QStringLiteral("/proveedores/p1/compras")), 1);
}

// A rejected purchase must leave the form as the user filled it, ready to correct and send again:
// same page, same supplier, same line, and the controls enabled.
void TestComprasPantallas::formularioFalla()
{
    Entorno e;
    e.servicio.on("POST", kApi + "/compras").respond(422, Json {{"message", "Proveedor inactivo"}});
    auto *form = new CompraFormScreen;
    e.nav.push(form);
    e.nav.show();
    form->setProveedor(ProveedorModel {.id = QStringLiteral("p1"), .nombre = QStringLiteral("Droguería")});
    form->factura()->setText(QStringLiteral(" A-1 "));
    launch(form, [form]() { return form->agregarArticulo(articulo("a1", "Gasas")); });
    responderLinea(QStringLiteral("2"), QStringLiteral("10"));
    form->boton()->click();
    QVERIFY(testkit::waitUntil([&] { return !mensaje(form).isEmpty(); }));
    QCOMPARE(mensaje(form), QStringLiteral("No se pudo guardar: Proveedor inactivo"));
    // The number is trimmed in the request alone; the field keeps its blanks, as the last check
    // shows.
    QCOMPARE(e.servicio.lastRequest().json()["numero_factura"], Json("A-1"));
    QCOMPARE(e.nav.currentPage(), form);
    QVERIFY(!form->boton()->isBusy());
    QVERIFY(form->selector()->isEnabled());
    QCOMPARE(form->lineas().size(), 1);
    QCOMPARE(form->proveedor()->id, QStringLiteral("p1"));
    QCOMPARE(form->factura()->text(), QStringLiteral(" A-1 "));
}

void TestComprasPantallas::proveedorForm()
{
    Entorno e;
    // A blank name sends nothing.
    auto *nuevo = new ProveedorFormScreen;
    e.nav.push(nuevo);
    e.nav.show();
    QCOMPARE(nuevo->titulo(), QStringLiteral("Nuevo proveedor"));
    // A new supplier has no "activo" box at all; the accessor returns null, and the box appears
    // when editing.
    QVERIFY(!nuevo->activo());
    nuevo->campo(QStringLiteral("nombre"))->setText(QStringLiteral("   "));
    nuevo->campo(QStringLiteral("cuit"))->setText(QStringLiteral("30-1"));
    nuevo->boton()->click();
    QCOMPARE(mensaje(nuevo), QStringLiteral("El nombre es obligatorio"));
    QVERIFY(e.nadaEnviado("POST", QStringLiteral("/proveedores")));
    QCOMPARE(nuevo->campo(QStringLiteral("cuit"))->text(), QStringLiteral("30-1"));

    // Editing sends "activo" untouched, leaves a cleared CUIT out, reads the supplier and the list again.
    e.servicio.on("PUT", kApi + "/proveedores/p1").respond(200, proveedorJson("p1", "Droguería del Sur"));
    // Both providers are listened to, so the save makes them read again. The first read of the
    // detail is awaited before editing, which makes the second one attributable to the save.
    const auto lista = e.contenedor.listen(proveedoresListProvider, [](const auto &) { });
    const auto detalle = e.contenedor.listen(proveedorDetailProvider(QStringLiteral("p1")), [](const auto &) { });
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", QStringLiteral("/proveedores/p1")) == 1; }));
    ProveedorModel p {.id = QStringLiteral("p1"), .nombre = QStringLiteral("Droguería"), .cuit = QStringLiteral("30-1")};
    auto *editar = new ProveedorFormScreen(p);
    e.nav.push(editar);
    QCOMPARE(editar->titulo(), QStringLiteral("Editar proveedor"));
    // The model above does not set activo, so the ticked box comes from the model's default.
    QVERIFY(editar->activo()->isChecked());
    editar->campo(QStringLiteral("cuit"))->setText(QStringLiteral("  "));
    editar->campo(QStringLiteral("nombre"))->setText(QStringLiteral(" Droguería del Sur "));
    editar->boton()->click();
    // Saving closes the form and uncovers the page pushed before it, here the unsaved new
    // supplier.
    QVERIFY(testkit::waitUntil([&] { return e.nav.currentPage() == nuevo; }));
    // The name is sent trimmed. The blanked CUIT is left out of the body altogether, not sent as
    // null or as empty text.
    QCOMPARE(e.servicio.requestsTo("PUT", (kApi + "/proveedores/p1").toUtf8()).value(0).body,
             QByteArray(R"({"nombre":"Droguería del Sur","activo":true})"));
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", QStringLiteral("/proveedores/p1")) == 2; }));
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", QStringLiteral("/proveedores")) == 2; }));
}

void TestComprasPantallas::busquedaDeProveedores()
{
    Entorno e;
    auto *lista = new ProveedoresListScreen;
    e.nav.push(lista);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&] { return cargada(lista->vista()); }));
    // With an empty search box the parameter is missing, not empty. The same is checked again
    // after the text is deleted.
    QVERIFY(!e.servicio.lastRequest().hasQueryItem(QStringLiteral("search")));
    QTest::keyClicks(lista->busqueda(), QStringLiteral("d"));
    // No fake clock is installed here, so waitUntil waits in real time. Reaching the exact count
    // first makes lastRequest the search just typed.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", QStringLiteral("/proveedores")) == 2; }));
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("search")), QStringLiteral("d"));
    QTest::keyClick(lista->busqueda(), Qt::Key_Backspace);
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", QStringLiteral("/proveedores")) == 3; }));
    QVERIFY(!e.servicio.lastRequest().hasQueryItem(QStringLiteral("search")));
    QVERIFY(testkit::waitUntil([&] { return cargada(lista->vista()); }));
    QCOMPARE(lista->proveedores()->filas().size(), 1);

    // The rows: CUIT and telephone that exist, "Inactivo" for an inactive supplier.
    ProveedorModel p {.id = QStringLiteral("p9"), .nombre = QStringLiteral("Textil"), .activo = false};
    // With neither CUIT nor telephone the subtitle is empty, with no stray separator; with both
    // they are joined by a middle dot.
    QCOMPARE(ProveedorListItem::subtitulo(p), QString());
    QCOMPARE(ProveedorListItem::tarjeta(p).chips.value(0).texto, QStringLiteral("Inactivo"));
    p.cuit = QStringLiteral("30-1");
    p.telefono = QStringLiteral("341");
    QCOMPARE(ProveedorListItem::subtitulo(p), QStringLiteral("30-1 · 341"));
}

// Zero is the boundary and still counts as settled: one centavo of debt is enough to change the
// tone to a warning.
void TestComprasPantallas::colorDelSaldo_data()
{
    QTest::addColumn<qint64>("saldo");
    // A column of this type works because Tone is declared as a metatype at the top.
    QTest::addColumn<Tone>("tono");
    QTest::newRow("a favor") << qint64(-1) << Tone::Success;
    QTest::newRow("cero") << qint64(0) << Tone::Success;
    QTest::newRow("deuda") << qint64(1) << Tone::Warning;
}

void TestComprasPantallas::colorDelSaldo()
{
    QFETCH(qint64, saldo);
    QFETCH(Tone, tono);
    QCOMPARE(ProveedorDetailScreen::colorSaldo(saldo), AppTheme::tone(tono));
}

// One permission governs creating, editing and paying suppliers, another the new purchase button,
// and another the void. The last row shows that voiding does not require the right to enter
// purchases.
void TestComprasPantallas::permisos_data()
{
    QTest::addColumn<QStringList>("permisos");
    QTest::addColumn<bool>("proveedores");
    QTest::addColumn<bool>("compras");
    QTest::addColumn<bool>("anular");
    QTest::newRow("todos") << kTodos << true << true << true;
    QTest::newRow("ninguno") << QStringList {} << false << false << false;
    QTest::newRow("solo proveedores") << QStringList {QStringLiteral("modificar_proveedores")} << true << false << false;
    QTest::newRow("solo devoluciones") << QStringList {QStringLiteral("ingresar_devoluciones")} << false << false << true;
}

void TestComprasPantallas::permisos()
{
    QFETCH(QStringList, permisos);
    QFETCH(bool, proveedores);
    QFETCH(bool, compras);
    QFETCH(bool, anular);
    Entorno e(permisos);
    ProveedoresListScreen lista;
    // isHidden tells the button's own state. The screen is not shown in this test, so isVisible
    // would be false whatever the permissions.
    QCOMPARE(!lista.botonNuevo()->isHidden(), proveedores);
    ProveedorDetailScreen detalle(QStringLiteral("p1"));
    // The detail leaves out the buttons that are not permitted, so the accessors return null,
    // whereas the lists above hide theirs.
    QCOMPARE(detalle.botonEditar() != nullptr, proveedores);
    QCOMPARE(detalle.botonPago() != nullptr, proveedores);
    ComprasListScreen listaCompras;
    QCOMPARE(!listaCompras.botonNuevo()->isHidden(), compras);
    CompraDetailScreen compra(QStringLiteral("c1"));
    // The void button depends on the purchase as well as on the permission, so it is judged once
    // the purchase has loaded.
    QVERIFY(testkit::waitUntil([&] { return cargada(compra.vista()); }));
    QCOMPARE(compra.botonAnular() && !compra.botonAnular()->isHidden(), anular);
}

void TestComprasPantallas::pagoSinSaldoCargadoYUnaVez()
{
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    Entorno e;
    // The account fails: the dialog gets a balance of 0 and refuses any amount.
    e.servicio.on("GET", kApi + "/proveedores/p1/cuenta-corriente").respond(200, Json::object());
    auto *detalle = new ProveedorDetailScreen(QStringLiteral("p1"));
    e.nav.push(detalle);
    e.nav.show();
    // The answer above is a 200 with an empty object: the request succeeds but the account cannot
    // be read from it, which puts this view alone in error. The supplier and its purchases still
    // load.
    QVERIFY(testkit::waitUntil([&] { return detalle->vistaCuenta()->estado() == VistaAsincrona::Estado::error; }));
    QVERIFY(testkit::waitUntil([&] { return cargada(detalle->vistaCompras()) && cargada(detalle->vistaProveedor()); }));
    QCOMPARE(detalle->nombre()->text(), QStringLiteral("Droguería del Sur"));
    detalle->botonPago()->click();
    PagoCtaCteDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<PagoCtaCteDialog>()) != nullptr; }));
    // One centavo, the smallest amount there is, already exceeds a balance of 0, so the dialog
    // stays open.
    d->campoMonto()->setText(QStringLiteral("0,01"));
    d->findChild<QPushButton *>(QStringLiteral("dialogoConfirmar"))->click();
    QVERIFY(d->isVisible());
    d->reject();
    // The button is released when the coroutine behind the dialog ends, which may be after reject
    // returns.
    QVERIFY(testkit::waitUntil([&] { return detalle->botonPago()->isEnabled(); }));

    // With the account loaded: one payment at a time, the balance read again before the next.
    e.servicio.on("GET", kApi + "/proveedores/p1/cuenta-corriente").respond(200, cuentaJson(30000));
    e.servicio.on("POST", kApi + "/proveedores/p1/pagos").delay(300ms).respond(201, Json {{"ok", true}});
    // Comes after the good answer has been registered, so the new read picks that one up.
    e.contenedor.invalidate(proveedorCuentaCorrienteProvider(QStringLiteral("p1")));
    QVERIFY(testkit::waitUntil([&] { return cargada(detalle->vistaCuenta()); }));
    QCOMPARE(detalle->saldo()->text(), QStringLiteral("Saldo: $300.00"));
    detalle->botonPago()->click();
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<PagoCtaCteDialog>()) != nullptr; }));
    QVERIFY(!detalle->botonPago()->isEnabled());
    // A second start while the dialog is open, bypassing the disabled button. It must do nothing;
    // the single payment counted at the end confirms it.
    detalle->registrarPago();
    d->campoMonto()->setText(QStringLiteral("300"));
    // Registered before confirming, so the read that follows the payment already finds the balance
    // at 0.
    e.servicio.on("GET", kApi + "/proveedores/p1/cuenta-corriente").respond(200, cuentaJson(0));
    d->findChild<QPushButton *>(QStringLiteral("dialogoConfirmar"))->click();
    // While the payment is with the service no other can start.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("POST", QStringLiteral("/proveedores/p1/pagos")) == 1; }));
    QVERIFY(!detalle->botonPago()->isEnabled());
    detalle->registrarPago();
    QVERIFY(!abierto<PagoCtaCteDialog>());
    reloj.advance(300ms);
    // The message comes after the account has been read again: the button and the new balance are
    // checked below with no further waiting.
    QVERIFY(testkit::waitUntil([&] { return mensaje(detalle) == QStringLiteral("Pago registrado"); }));
    QCOMPARE(e.enCurso("POST", QStringLiteral("/proveedores/p1/pagos")), 0);
    QCOMPARE(e.enCurso("GET", QStringLiteral("/proveedores/p1/compras")), 0);
    QCOMPARE(e.pedidos("POST", QStringLiteral("/proveedores/p1/pagos")), 1);
    QVERIFY(detalle->botonPago()->isEnabled());
    QCOMPARE(detalle->saldo()->text(), QStringLiteral("Saldo: $0.00"));
    // Still the first read: a payment changes the account but not the supplier's purchases, so
    // these are not requested again.
    QCOMPARE(e.pedidos("GET", QStringLiteral("/proveedores/p1/compras")), 1);
}

// The supplier's account names a purchase charged to it as a purchase, and its purchases show their
// payment method by its name, never by the service's code.
void TestComprasPantallas::cuentaYComprasConSusNombres()
{
    Entorno e;
    // Builds one account movement. Amounts are signed centavos: a charge adds to the debt and a
    // payment takes from it.
    const auto movimiento = [](const char *id, const char *tipo, qint64 monto) {
        return Json {{"id", id}, {"tipo", tipo}, {"monto", monto}, {"created_at", "2026-12-05T11:20:00-03:00"},
                     {"usuario", nullptr}, {"nota", nullptr}};
    };
    e.servicio.on("GET", kApi + "/proveedores/p1/cuenta-corriente")
            .respond(200, Json {{"saldo", 30000},
                                {"movimientos", pagina(Json::array({movimiento("m1", "venta", 40000),
                                                                    movimiento("m2", "pago", -10000),
                                                                    movimiento("m3", "bonificacion", -50)}))}});
    Json compra = compraJson("c1");
    compra["forma_pago"] = "transferencia";
    Json otra = compraJson("c2");
    // A code outside the usual names: its underscores become blanks and its first letter a
    // capital, giving "Mercado pago directo".
    otra["forma_pago"] = "mercado_pago_directo";
    e.servicio.on("GET", kApi + "/proveedores/p1/compras").respond(200, pagina(Json::array({compra, otra})));
    auto *detalle = new ProveedorDetailScreen(QStringLiteral("p1"));
    e.nav.push(detalle);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&] { return cargada(detalle->vistaCuenta()) && cargada(detalle->vistaCompras()); }));
    QStringList titulos;
    for (int i = 0; i < detalle->movimientos()->rowCount(); ++i)
        titulos << detalle->movimientos()->tarjeta(i).titulo;
    // Seen from the supplier, "venta" is titled as a purchase on account. A type the screen has no
    // name for, here "bonificacion", falls back to "Ajuste" and does not show its code.
    QCOMPARE(titulos, (QStringList {QStringLiteral("Compra a cuenta corriente"), QStringLiteral("Pago"),
                                    QStringLiteral("Ajuste")}));
    QCOMPARE(detalle->listaCompras()->rowCount(), 2);
    const QString primera = detalle->listaCompras()->tarjeta(0).subtitulo;
    const QString segunda = detalle->listaCompras()->tarjeta(1).subtitulo;
    QVERIFY2(primera.contains(QStringLiteral("Transferencia")), qPrintable(primera));
    QVERIFY2(segunda.contains(QStringLiteral("Mercado pago directo")), qPrintable(segunda));
    QVERIFY(!primera.contains(u'_') && !segunda.contains(u'_'));
    // The theme is applied to the whole application and so outlasts this test, which is why it is
    // set only when a folder for pictures is given.
    if (!testkit::carpetaFotos().isEmpty())
        AppTheme::light().applyToApplication(); // a picture of the page as it is drawn
    e.nav.resize(1440, 900);
    // Runs with or without a folder for pictures, so foto has to return true in both cases.
    QVERIFY(testkit::foto(detalle, QStringLiteral("proveedor_cuenta_1440x900")));
    e.nav.resize(800, 600);
    QVERIFY(testkit::foto(detalle, QStringLiteral("proveedor_cuenta_800x600")));
}

// Voids a purchase from its detail: first with a blank reason, which must send nothing, then with
// a real one, watching the screen before and after the delayed answer.
void TestComprasPantallas::anulacion()
{
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    Entorno e;
    auto *detalle = new CompraDetailScreen(QStringLiteral("c1"));
    e.nav.push(detalle);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&] { return cargada(detalle->vista()); }));
    QCOMPARE(detalle->items()->filas().size(), 1);
    QCOMPARE(detalle->etiqueta("formaPagoCompra")->text(), QStringLiteral("Forma de pago: Efectivo"));

    // A blank reason sends nothing.
    detalle->botonAnular()->click();
    AnulacionDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<AnulacionDialog>()) != nullptr; }));
    d->campo()->setText(QStringLiteral("   "));
    d->accion()->click();
    QVERIFY(e.nadaEnviado("POST", QStringLiteral("/compras/c1/anular")));
    // The refused attempt leaves the button enabled, which the second attempt below needs.
    QVERIFY(detalle->botonAnular()->isEnabled());

    Json anulada = compraJson("c1", "anulada");
    anulada["motivo_anulacion"] = "Duplicada";
    e.servicio.on("POST", kApi + "/compras/c1/anular").delay(200ms).respond(200, anulada);
    detalle->botonAnular()->click();
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<AnulacionDialog>()) != nullptr; }));
    d->campo()->setText(QStringLiteral("  Duplicada "));
    // Registered before confirming, so that reading the purchase again after the void gives the
    // voided one, in agreement with the answer to the POST.
    e.servicio.on("GET", kApi + "/compras/c1").respond(200, anulada);
    d->accion()->click();
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("POST", QStringLiteral("/compras/c1/anular")) == 1; }));
    QVERIFY(!detalle->botonAnular()->isEnabled());
    // Success must not be announced while the service still holds the request; the message may
    // appear only once the clock releases the answer.
    QVERIFY(mensaje(detalle) != QStringLiteral("Compra anulada"));
    reloj.advance(200ms);
    QVERIFY(testkit::waitUntil([&] { return mensaje(detalle) == QStringLiteral("Compra anulada"); }));
    // The reason is trimmed and is the only key in the body. The outer parentheses keep the macro
    // from splitting the braces at their comma.
    QCOMPARE(e.servicio.requestsTo("POST", (kApi + "/compras/c1/anular").toUtf8()).value(0).json(),
             (Json {{"motivo", "Duplicada"}}));
    // The button goes away when the screen shows the purchase as voided, which can come after the
    // message, hence the wait.
    QVERIFY(testkit::waitUntil([&] { return detalle->botonAnular()->isHidden(); }));
    // Asks whether the chip would be seen with its page shown, so the result does not depend on
    // the state of the window around it.
    QVERIFY(detalle->findChild<QLabel *>(QStringLiteral("chipAnulada"))->isVisibleTo(detalle));
    QCOMPARE(detalle->etiqueta("motivoCompra")->text(), QStringLiteral("Motivo de anulación: Duplicada"));
}

// Supplies the program's main for this test class. The generated moc file is included after it
// because a class with Q_OBJECT is defined in this source file and not in a header.
QUELVARA_TEST_MAIN(TestComprasPantallas)
#include "tst_compras_pantallas.moc"
