// The customers' screens against the fake service and a real local store: the form's body and its
// refusals, the offline creation, the detail's blocks, balance colours, permissions and payment, and
// the list's search.

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/offline/app_database.h"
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
#include "providers/clientes_providers.h"
#include "providers/database_providers.h"
#include "registro_pruebas.h"
#include "screens/ventas/venta_detail_screen.h"
#include "screens/clientes/cliente_detail_screen.h"
#include "screens/clientes/cliente_form_screen.h"
#include "screens/clientes/clientes_list_screen.h"
#include "screens/comun/pago_cta_cte_dialog.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <optional>

using namespace std::chrono_literals;

// Test data columns are stored by metatype, so addColumn and QFETCH can carry these two types, in
// cuerpo and in colorDelSaldo, once Qt knows them.
Q_DECLARE_METATYPE(EntradaCliente)
Q_DECLARE_METATYPE(Tone)

namespace {

// Full path as the service sees it, including the "/gestion/api" base that the ApiClient below is
// built on.
const QString kClientes = QStringLiteral("/gestion/api/clientes");

// One customer as the service sends it. Money is in cents, so the limit of 50000 shows as
// "$500.00". The phone and the e-mail are null on purpose: the detail's data block must leave
// their lines out.
Json clienteJsonClientesPantallas(const char *id, const char *nombre)
{
    return Json {{"id", id},
                 {"nombre", nombre},
                 {"dni_cuit", "20-1"},
                 {"condicion_iva", "consumidor_final"},
                 {"direccion", "Mitre 1"},
                 {"telefono", nullptr},
                 {"email", nullptr},
                 {"zona", "Centro"},
                 {"porcentaje_descuento", 10},
                 {"activo", true},
                 {"limite_cuenta_corriente", 50000}};
}

// Wraps an array in the paging envelope. It declares a single page whatever the size, and the
// total follows the array: one customer gives total 1, an empty array gives 0.
Json pagina(Json data)
{
    return Json {{"data", data}, {"current_page", 1}, {"last_page", 1}, {"total", Json(data.size())}};
}

// An account whose only movement equals the balance, in cents: cuentaJson(30000) is what the
// detail shows as "Saldo: $300.00". The limit stays at 50000, and the movement's user and note are
// null.
Json cuentaJson(qint64 saldo)
{
    return Json {{"saldo", saldo},
                 {"limite", 50000},
                 {"movimientos", pagina(Json::array({Json {{"id", "m1"},
                                                           {"tipo", "venta"},
                                                           {"monto", saldo},
                                                           {"created_at", "2026-12-01T10:00:00-03:00"},
                                                           {"usuario", nullptr},
                                                           {"nota", nullptr}}}))}};
}

Json estadisticasJson()
{
    return Json {{"hoy", {{"total", 0}, {"cantidad", 0}}},
                 {"mes", {{"total", 250}, {"cantidad", 1}}},
                 {"anio", {{"total", 1250}, {"cantidad", 2}}}};
}

// Both permissions these screens look at: the first governs editing and creating, the second the
// payment button. It is the default session, and the "ambos" row.
const QStringList kTodos {QStringLiteral("modificar_clientes"), QStringLiteral("actualizar_caja")};

// What a test needs around a screen: service, store, client, container and navigator. The order of
// the members matters. The client takes its address from the service and the store its folder from
// dir, so those come first; destruction runs backwards, so nav goes before the container, and the
// container before the client, the store and the folder they use.
struct EntornoClientesPantallas
{
    // Signs in a user with the given permissions and registers a working answer for each read of
    // customer c1 and for the list. A test that needs another answer registers the same route
    // again afterwards, and the newer one is served.
    explicit EntornoClientesPantallas(QStringList permisos = kTodos)
    {
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba(permisos));
        plataforma.setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1"));
        servicio.on("GET", kClientes).respond(200, pagina(Json::array({clienteJsonClientesPantallas("c1", "Marta Gómez")})));
        servicio.on("GET", kClientes + "/c1").respond(200, clienteJsonClientesPantallas("c1", "Marta Gómez"));
        servicio.on("GET", kClientes + "/c1/cuenta-corriente").respond(200, cuentaJson(30000));
        servicio.on("GET", kClientes + "/c1/estadisticas").respond(200, estadisticasJson());
        servicio.on("GET", kClientes + "/c1/ventas").respond(200, pagina(Json::array()));
    }

    testkit::FakePlatform plataforma;
    FakeService servicio;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    std::shared_ptr<ApiClient> cliente
            = std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    // The overrides hand out this object's own client and store, so a test can inspect the same
    // instances the screens work with. The lambdas capture `this`: the environment has to stay
    // where it was built.
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) { return cliente; }),
                                 state::override(appDatabaseProvider, [this](state::Ref &) { return db; })};
    AppNavigator nav;

    // Counts the reads that reached the service, answered or not; a reply still being held counts
    // too.
    qsizetype lecturas(const QString &ruta) const { return servicio.requestsTo("GET", ruta.toUtf8()).size(); }
    // Exactly `n` reads of `ruta`, all answered, once the posted events have run: no further read left.
    bool soloLecturas(const QString &ruta, qsizetype n) const
    {
        // A refresh that is only queued has sent nothing yet; without this turn of the event loop
        // the count could look final too early.
        QCoreApplication::processEvents();
        // With n = 2, one read so far, a second still unanswered, or a third one all give false.
        // That makes it usable both as a wait condition and as a last check.
        return testkit::requestsUnderWay(*cliente, "GET", ruta) == 0 && lecturas(ruta) == n;
    }
    // The requests to the customers' endpoints (the frame's top bar asks for others).
    qsizetype pedidos() const
    {
        // Matches by prefix and ignores the method: a POST to the collection and a GET of
        // "/c1/ventas" both add one.
        qsizetype n = 0;
        for (const FakeRequest &r : servicio.requests())
            n += r.path.startsWith(kClientes.toUtf8()) ? 1 : 0;
        return n;
    }
};

// The text of the snack bar now showing for `w`, or an empty string when there is none, so a test
// can wait for it to become non-empty.
QString mensaje(QWidget *w)
{
    const SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

// Finds an open dialog by its type among the application's top-level windows, since the screens
// don't hand out a pointer to it. Hidden instances are skipped; nullptr means none is open yet, so
// callers poll it with waitUntil.
template<typename D>
D *abierto()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<D *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// The smallest entry that is accepted. The name carries spaces at both ends, so each body built
// from it also checks the trimming; the fields left alone check the defaults, discount 0 and limit
// null.
EntradaCliente entradaNueva()
{
    EntradaCliente e;
    e.nombre = QStringLiteral("  Marta Gómez ");
    e.condicionIva = QStringLiteral("monotributista");
    return e;
}

// True just for the content state: a block that ended in error, or is still loading, doesn't count
// as loaded.
bool cargada(VistaAsincrona *v)
{
    return v->estado() == VistaAsincrona::Estado::contenido;
}

} // namespace

// Qt Test runs the slots in the order they are declared and feeds each one from the slot of the
// same name ending in _data, once per row. No state passes between tests: those that need the
// service or the store build their own environment, while cuerpo and colorDelSaldo call plain
// functions and need none.
class TestClientesPantallas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cuerpo_data();
    void cuerpo();
    void formularioDeUnClienteGuardado();
    void entradaInvalidaNoEnvia_data();
    void entradaInvalidaNoEnvia();
    void creacionSinConexionCierra();
    void actualizacionRefrescaDetalleYLista();
    void detalleConUnBloqueFallido();
    void ventaDelHistorialAbreSuDetalle();
    void colorDelSaldo_data();
    void colorDelSaldo();
    void botonesPorPermiso_data();
    void botonesPorPermiso();
    void pagoUnaSolaVez();
    void pagoFallido_data();
    void pagoFallido();
    void busquedaPorTecla();
    void reabrirMuestraLaBusqueda();
};

// Rows for cuerpoCliente. The `<<` operator copies the entry into the row, so `e` can go on being
// changed for the next row without touching the earlier one.
void TestClientesPantallas::cuerpo_data()
{
    QTest::addColumn<EntradaCliente>("entrada");
    QTest::addColumn<bool>("edicion");
    QTest::addColumn<QByteArray>("esperado"); // the JSON text, or the refusal's message

    EntradaCliente e = entradaNueva();
    QTest::newRow("nuevo mínimo") << e << false
                                  << QByteArray(R"({"nombre":"Marta Gómez","condicion_iva":"monotributista",)"
                                                R"("porcentaje_descuento":0,"limite_cuenta_corriente":null})");
    e.dniCuit = QStringLiteral(" 27-1 ");
    e.direccion = QStringLiteral("Mitre 1");
    e.telefono = QStringLiteral("341");
    e.email = QStringLiteral("m@x.com");
    e.zona = QStringLiteral("Sur");
    e.descuento = QStringLiteral("15");
    // A comma is the decimal mark and a single decimal digit means tenths: "15,5" is 15.50, that
    // is 1550 cents.
    e.limite = QStringLiteral("15,5");
    QTest::newRow("nuevo completo")
            << e << false
            << QByteArray(R"({"nombre":"Marta Gómez","dni_cuit":"27-1","condicion_iva":"monotributista",)"
                          R"("direccion":"Mitre 1","telefono":"341","email":"m@x.com","zona":"Sur",)"
                          R"("porcentaje_descuento":15,"limite_cuenta_corriente":1550})");
    // An edit starts from the full entry. The address made of blanks drops out of the expected
    // body, the emptied limit is sent as null, and "activo" appears, which the bodies of new
    // customers don't have.
    EntradaCliente edit = e;
    edit.direccion = QStringLiteral("   ");
    edit.activo = false;
    edit.limite = QString();
    QTest::newRow("edición: campo vaciado, sin límite")
            << edit << true
            << QByteArray(R"({"nombre":"Marta Gómez","dni_cuit":"27-1","condicion_iva":"monotributista",)"
                          R"("telefono":"341","email":"m@x.com","zona":"Sur","porcentaje_descuento":15,)"
                          R"("limite_cuenta_corriente":null,"activo":false})");
    // A condition outside the known ones must pass through as it is, not be replaced by a default.
    // The limit shows that a lone dot before two digits is read as a decimal mark: "2.50" gives
    // 250 cents, not 25000.
    EntradaCliente iva = entradaNueva();
    iva.condicionIva = QStringLiteral("no_categorizado");
    iva.limite = QStringLiteral("2.50");
    QTest::newRow("IVA desconocido, límite con punto decimal")
            << iva << true
            << QByteArray(R"({"nombre":"Marta Gómez","condicion_iva":"no_categorizado",)"
                          R"("porcentaje_descuento":0,"limite_cuenta_corriente":250,"activo":true})");

    const QByteArray nombre = "El nombre es obligatorio";
    // A refused limit says what to type.
    const QByteArray limite = "El límite de cuenta corriente no es un monto válido. Escribí el importe así: 1.500,50";
    const QByteArray descuento = "El descuento tiene que ser un número entero entre 0 y 100.";
    // Builds an entry with one field spoiled. Each call starts from a fresh entradaNueva(), so a
    // refusal can only come from that field. The parameter is a plain function pointer, which
    // means the lambdas passed to it can't capture anything.
    auto con = [](void (*cambiar)(EntradaCliente &)) {
        EntradaCliente x = entradaNueva();
        cambiar(x);
        return x;
    };
    // A name is judged after trimming, so three spaces count as no name.
    QTest::newRow("nombre en blanco") << con([](EntradaCliente &x) { x.nombre = QStringLiteral("   "); }) << false
                                      << nombre;
    // "1.50.0" fits neither reading of the dot: its groups aren't thousands, and a number can't
    // have two decimal marks. It is refused instead of guessed at.
    QTest::newRow("límite con puntos ambiguos") << con([](EntradaCliente &x) { x.limite = QStringLiteral("1.50.0"); })
                                      << false << limite;
    // A negative amount gets its own hint after the shared first sentence, not the one on how to
    // write an amount.
    QTest::newRow("límite negativo") << con([](EntradaCliente &x) { x.limite = QStringLiteral("-2,50"); }) << false
                                     << QByteArray("El límite de cuenta corriente no es un monto válido. "
                                                   "El monto no puede ser negativo.");
    // 1e400 is beyond the largest double, about 1.8e308, so a conversion to floating point yields
    // infinity. The expected answer is the hint on how to write an amount, not the one for a
    // number that is too big.
    QTest::newRow("límite infinito") << con([](EntradaCliente &x) { x.limite = QStringLiteral("1e400"); }) << false
                                     << limite;
    // The number itself is finite, but in cents it is about 10^19, above the 9.22 × 10^18 that
    // fits in the qint64 limits are kept in. It must be refused before it can overflow.
    QTest::newRow("límite fuera de centavos")
            << con([](EntradaCliente &x) { x.limite = QStringLiteral("99999999999999999"); }) << false
            << QByteArray("El límite de cuenta corriente no es un monto válido. Es demasiado grande: revisá el número.");
    // A fraction is refused, not rounded to 10 or 11.
    QTest::newRow("descuento decimal") << con([](EntradaCliente &x) { x.descuento = QStringLiteral("10.5"); })
                                       << false << descuento;
    QTest::newRow("descuento texto") << con([](EntradaCliente &x) { x.descuento = QStringLiteral("abc"); }) << false
                                     << descuento;
    QTest::newRow("descuento 150") << con([](EntradaCliente &x) { x.descuento = QStringLiteral("150"); }) << false
                                   << descuento;
    QTest::newRow("descuento -5") << con([](EntradaCliente &x) { x.descuento = QStringLiteral("-5"); }) << false
                                  << descuento;
    // The upper end belongs to the range, so this row expects a body where 150 expects the
    // message.
    QTest::newRow("descuento 100") << con([](EntradaCliente &x) { x.descuento = QStringLiteral("100"); }) << false
                                   << QByteArray(R"({"nombre":"Marta Gómez","condicion_iva":"monotributista",)"
                                                 R"("porcentaje_descuento":100,"limite_cuenta_corriente":null})");
}

// cuerpoCliente returns either the body to send or the text of the refusal, and the row's expected
// value is compared with whichever came back. A wrong outcome can't slip through: a refusal never
// equals a JSON text, nor the other way round.
void TestClientesPantallas::cuerpo()
{
    QFETCH(EntradaCliente, entrada);
    QFETCH(bool, edicion);
    QFETCH(QByteArray, esperado);
    const std::variant<Json, QString> r = cuerpoCliente(entrada, edicion);
    if (const QString *m = std::get_if<QString>(&r))
        QCOMPARE(*m, QString::fromUtf8(esperado));
    else
        QCOMPARE(QByteArray::fromStdString(std::get<Json>(r).dump()), esperado);
}

// A stored customer goes into the form and comes out again as a request body without a single
// edit; whatever the form can't show exactly would be altered by merely opening and saving it. A
// second form, with no customer, checks what a new one starts from.
void TestClientesPantallas::formularioDeUnClienteGuardado()
{
    EntornoClientesPantallas e;
    ClienteModel c(QStringLiteral("c1"), QStringLiteral("Kiosco"));
    c.condicionIva = QStringLiteral("no_categorizado");
    c.limiteCuentaCorriente = 250;
    c.activo = false;
    ClienteFormScreen form(c);
    QCOMPARE(form.titulo(), QStringLiteral("Editar cliente"));
    QCOMPARE(form.campo(QStringLiteral("porcentaje_descuento"))->text(), QString()); // 0 shows empty
    // 250 cents are written with a dot, and the body below shows that the same text is read back
    // as 250.
    QCOMPARE(form.campo(QStringLiteral("limite_cuenta_corriente"))->text(), QStringLiteral("2.50"));
    // The stored condition outside the four is one more entry, chosen, and goes back unchanged.
    QCOMPARE(form.condicionIva()->count(), 5);
    QCOMPARE(form.condicionIva()->currentText(), QStringLiteral("No categorizado")); // its code as words
    // The checkbox exists only when editing; the pointer is tested first because a new customer's
    // form returns null for it, as checked further down.
    QVERIFY(form.activo() && !form.activo()->isChecked());
    // std::get throws if the entry was refused, so a refusal fails the test here instead of being
    // compared as a body.
    const Json cuerpo = std::get<Json>(cuerpoCliente(form.entrada(), form.edicion()));
    QCOMPARE(cuerpo["condicion_iva"], Json("no_categorizado"));
    // The discount field was empty on screen, and an empty field means 0: the round trip loses
    // nothing.
    QCOMPARE(cuerpo["porcentaje_descuento"], Json(0));
    QCOMPARE(cuerpo["limite_cuenta_corriente"], Json(250));
    QCOMPARE(cuerpo["activo"], Json(false));

    ClienteFormScreen nuevo;
    QCOMPARE(nuevo.titulo(), QStringLiteral("Nuevo cliente"));
    QVERIFY(!nuevo.activo());
    QCOMPARE(nuevo.condicionIva()->count(), 4);
    // A new customer starts from this condition, so saving without touching the list still sends a
    // valid code.
    QCOMPARE(nuevo.condicionIva()->currentData().toString(), QStringLiteral("consumidor_final"));
}

// Each row names the field to spoil by its key, the text to type and the message expected. One row
// per kind of refusal is enough here, as cuerpo covers the variants.
void TestClientesPantallas::entradaInvalidaNoEnvia_data()
{
    QTest::addColumn<QString>("campo");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("nombre") << "nombre" << "  " << "El nombre es obligatorio";
    QTest::newRow("límite") << "limite_cuenta_corriente" << "1.50.0"
                            << "El límite de cuenta corriente no es un monto válido. Escribí el importe así: 1.500,50";
    QTest::newRow("descuento") << "porcentaje_descuento" << "10.5"
                               << "El descuento tiene que ser un número entero entre 0 y 100.";
}

// A refused entry has to leave things as they were: message shown, button free, nothing sent,
// typed text kept and the form still on top.
void TestClientesPantallas::entradaInvalidaNoEnvia()
{
    QFETCH(QString, campo);
    QFETCH(QString, texto);
    QFETCH(QString, mensaje);
    EntornoClientesPantallas e;
    auto *form = new ClienteFormScreen(std::nullopt);
    e.nav.push(form);
    e.nav.show();
    form->campo(QStringLiteral("nombre"))->setText(QStringLiteral("Marta"));
    form->campo(QStringLiteral("zona"))->setText(QStringLiteral("Sur"));
    // Set last, because in the "nombre" row this is the field already filled with "Marta", and the
    // blank text has to replace it.
    form->campo(campo)->setText(texto);
    // Counted after the page is shown, so that the comparison below covers only what the click
    // causes.
    const qsizetype antes = e.pedidos();
    form->boton()->click();
    // The `::` is needed because the fetched variable `mensaje` hides the function of the same
    // name. There is no wait: the refusal is shown during the click itself.
    QCOMPARE(::mensaje(form), mensaje);
    QVERIFY(!form->boton()->isBusy());
    // Gives a request that was queued by the click the chance to leave before the two checks that
    // none did.
    QCoreApplication::processEvents();
    // Looks at the client's side, where a request counts before it reaches the service; the next
    // line looks at the service's side.
    QCOMPARE(testkit::requestsUnderWay(*e.cliente, "POST", QStringLiteral("/clientes")), 0);
    QCOMPARE(e.pedidos(), antes);
    QCOMPARE(form->campo(campo)->text(), texto);
    QCOMPARE(form->campo(QStringLiteral("zona"))->text(), QStringLiteral("Sur"));
    QCOMPARE(e.nav.currentPage(), form);
}

// With the service refusing connections, saving must still succeed for the user: the form closes,
// and the customer waits in the local store with one queued operation to send later.
void TestClientesPantallas::creacionSinConexionCierra()
{
    EntornoClientesPantallas e;
    e.servicio.setMode(FakeService::Mode::Refuse);
    // A page under the form, so that closing it has somewhere to return to; seeing this page on
    // top is how the test knows the form closed.
    auto *base = new QWidget;
    e.nav.push(base);
    auto *form = new ClienteFormScreen(std::nullopt);
    e.nav.push(form);
    e.nav.show();
    form->campo(QStringLiteral("nombre"))->setText(QStringLiteral("Kiosco La Esquina"));
    form->campo(QStringLiteral("limite_cuenta_corriente"))->setText(QStringLiteral("15,5"));
    form->boton()->click();
    QVERIFY(testkit::waitUntil([&]() { return e.nav.currentPage() == base; }));

    const auto filas = testkit::run(e.db->localClientes().select());
    QCOMPARE(filas.size(), 1);
    QVERIFY(filas[0].pendienteSync);
    QCOMPARE(filas[0].nombre, QStringLiteral("Kiosco La Esquina"));
    // "15,5" was typed, so the local row holds 1550 cents, the same conversion as in the body sent
    // online.
    QCOMPARE(filas[0].limiteCuentaCorriente, std::optional<qint64>(1550));
    const auto ops = testkit::run(e.db->operacionesPendientes().select());
    QCOMPARE(ops.size(), 1);
    QCOMPARE(ops[0].tipoOperacion, QStringLiteral("crear_cliente"));
    // The queued operation points at the local row by its id; without that link the two couldn't
    // be matched when it is sent.
    QCOMPARE(ops[0].entidadLocalId, filas[0].id);
}

// Saving an edit has to refresh both places that show the customer: the detail under the form and
// the list.
void TestClientesPantallas::actualizacionRefrescaDetalleYLista()
{
    EntornoClientesPantallas e;
    Json actualizado = clienteJsonClientesPantallas("c1", "Marta Gómez de Paz");
    e.servicio.on("PUT", kClientes + "/c1").respond(200, actualizado);
    // The callback does nothing. Listening is what makes the list be read without a list screen,
    // and the handle is kept to the end of the test so the list stays in use and its second read
    // can be observed.
    const auto lista = e.contenedor.listen(clientesListProvider, [](const auto &) { });
    QVERIFY(testkit::waitUntil([&]() { return e.lecturas(kClientes) == 1; }));

    auto *detalle = new ClienteDetailScreen(QStringLiteral("c1"));
    e.nav.push(detalle);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&]() { return cargada(detalle->vistaCliente()); }));
    QVERIFY(detalle->botonEditar());
    detalle->botonEditar()->click();
    auto *form = qobject_cast<ClienteFormScreen *>(e.nav.currentPage());
    QVERIFY(form);
    QCOMPARE(form->campo(QStringLiteral("nombre"))->text(), QStringLiteral("Marta Gómez"));
    // Changed before the save: the detail reads the customer again after the PUT, and that read
    // must already find the new name.
    e.servicio.on("GET", kClientes + "/c1").respond(200, actualizado);
    form->campo(QStringLiteral("nombre"))->setText(QStringLiteral("Marta Gómez de Paz"));
    form->boton()->click();
    QVERIFY(testkit::waitUntil([&]() { return e.nav.currentPage() == detalle; }));

    // value(0) gives an empty request instead of reading out of range if no PUT arrived.
    const FakeRequest put = e.servicio.requestsTo("PUT", (kClientes + "/c1").toUtf8()).value(0);
    QCOMPARE(put.json()["nombre"], Json("Marta Gómez de Paz"));
    QCOMPARE(put.json()["activo"], Json(true));
    // One read came from listening at the start; the second can only come from the save.
    QVERIFY(testkit::waitUntil([&]() { return e.lecturas(kClientes) == 2; }));
    QVERIFY(testkit::waitUntil([&]() {
        return detalle->findChild<QLabel *>(QStringLiteral("nombreCliente"))->text()
                == QStringLiteral("Marta Gómez de Paz");
    }));
}

// A sale of the customer's history opens that sale's own detail.
void TestClientesPantallas::ventaDelHistorialAbreSuDetalle()
{
    EntornoClientesPantallas e;
    e.servicio.on("GET", kClientes + "/c1/ventas")
            .respond(200, pagina(Json::array({Json {{"id", "v7"}, {"numero", 7}, {"total", 250000},
                                                    {"forma_pago", "efectivo"}, {"tipo_comprobante", "X"},
                                                    {"created_at", "2025-03-05T12:00:00Z"}}})));
    auto *detalle = new ClienteDetailScreen(QStringLiteral("c1"));
    e.nav.push(detalle);
    e.nav.show();
    // The row is needed too, not just the loaded state, since the next step activates row 0.
    QVERIFY(testkit::waitUntil([&]() { return cargada(detalle->vistaVentas()) && !detalle->listaVentas()->vacia(); }));
    // Emits the list's own signal in place of a double click or Enter. The new page is expected on
    // top right after it, with no wait.
    Q_EMIT detalle->listaVentas()->activada(0);
    auto *venta = qobject_cast<VentaDetailScreen *>(e.nav.currentPage());
    QVERIFY(venta);
    QCOMPARE(venta->ventaId(), QStringLiteral("v7"));
}

// The detail's blocks load independently: statistics that fail must not keep the customer, the
// account or the sales from showing.
void TestClientesPantallas::detalleConUnBloqueFallido()
{
    EntornoClientesPantallas e;
    // A reply that does not read fails at once (no retries).
    e.servicio.on("GET", kClientes + "/c1/estadisticas").respond(200, Json::object());
    auto *detalle = new ClienteDetailScreen(QStringLiteral("c1"));
    e.nav.push(detalle);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&]() {
        return detalle->vistaEstadisticas()->estado() == VistaAsincrona::Estado::error;
    }));
    QVERIFY(testkit::waitUntil([&]() { return cargada(detalle->vistaCuenta()) && cargada(detalle->vistaVentas()); }));
    QVERIFY(cargada(detalle->vistaCliente()));
    // 30000 and 50000 cents, from the environment's default answers.
    QCOMPARE(detalle->saldo()->text(), QStringLiteral("Saldo: $300.00"));
    QCOMPARE(detalle->limite()->text(), QStringLiteral("(límite $500.00)"));
    QCOMPARE(detalle->movimientos()->filas().size(), 1);
    QVERIFY(detalle->listaVentas()->vacia());
    QCOMPARE(detalle->findChild<QLabel *>(QStringLiteral("condicionIva"))->text(),
             QStringLiteral("Condición IVA: Consumidor Final"));
    // The phone and the e-mail came as null, so they have no line here, not even an empty one.
    QCOMPARE(detalle->findChild<QLabel *>(QStringLiteral("datosCliente"))->text(),
             QStringLiteral("DNI/CUIT: 20-1\nDirección: Mitre 1\nZona: Centro\nDescuento: 10%"));
    // The four reads left together, when the page was made.
    for (const QString &ruta : {QStringLiteral("/c1"), QStringLiteral("/c1/cuenta-corriente"),
                                QStringLiteral("/c1/estadisticas"), QStringLiteral("/c1/ventas")})
        QCOMPARE(e.lecturas(kClientes + ruta), 1);
}

// The edges of the three colours. Owing exactly the limit, 500 of 500, is still a warning, and 501
// is the first error. A zero balance is fine even when the limit is zero, so being at the limit
// doesn't matter while nothing is owed.
void TestClientesPantallas::colorDelSaldo_data()
{
    QTest::addColumn<qint64>("saldo");
    QTest::addColumn<std::optional<qint64>>("limite");
    QTest::addColumn<Tone>("tono");
    QTest::newRow("a favor") << qint64(-500) << std::optional<qint64>() << Tone::Success;
    QTest::newRow("cero") << qint64(0) << std::optional<qint64>(0) << Tone::Success;
    QTest::newRow("sin límite") << qint64(500) << std::optional<qint64>() << Tone::Warning;
    QTest::newRow("en el límite") << qint64(500) << std::optional<qint64>(500) << Tone::Warning;
    QTest::newRow("pasado") << qint64(501) << std::optional<qint64>(500) << Tone::Error;
}

void TestClientesPantallas::colorDelSaldo()
{
    QFETCH(qint64, saldo);
    QFETCH(std::optional<qint64>, limite);
    QFETCH(Tone, tono);
    QCOMPARE(ClienteDetailScreen::colorSaldo(saldo, limite), AppTheme::tone(tono));
}

void TestClientesPantallas::botonesPorPermiso_data()
{
    QTest::addColumn<QStringList>("permisos");
    QTest::addColumn<bool>("editar");
    QTest::addColumn<bool>("pagar");
    QTest::newRow("ambos") << kTodos << true << true;
    QTest::newRow("solo clientes") << QStringList {QStringLiteral("modificar_clientes")} << true << false;
    QTest::newRow("solo caja") << QStringList {QStringLiteral("actualizar_caja")} << false << true;
    QTest::newRow("ninguno") << QStringList {} << false << false;
}

// The two screens differ in how they withhold a button: the detail doesn't create it and returns
// null, the list creates it and hides it.
void TestClientesPantallas::botonesPorPermiso()
{
    QFETCH(QStringList, permisos);
    QFETCH(bool, editar);
    QFETCH(bool, pagar);
    EntornoClientesPantallas e(permisos);
    ClienteDetailScreen detalle(QStringLiteral("c1"));
    QCOMPARE(detalle.botonEditar() != nullptr, editar);
    QCOMPARE(detalle.botonPago() != nullptr, pagar);
    ClientesListScreen lista;
    // isHidden() is asked because this list is never shown: isVisible() would be false for every
    // button, permitted or not.
    QCOMPARE(!lista.botonNuevo()->isHidden(), editar);
}

// Follows one payment from the button to the refreshed account and checks that pressing again in
// the meantime sends nothing more.
void TestClientesPantallas::pagoUnaSolaVez()
{
    // The clock is installed before the environment is built and outlives it, so the service's
    // delay and the client's timers run on fake time from start to end.
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    EntornoClientesPantallas e;
    // The reply is held until the test advances the clock by 300 ms, which leaves the payment in
    // progress for as long as the checks need.
    e.servicio.on("POST", kClientes + "/c1/pagos").delay(300ms).respond(201, Json {{"saldo", 10000}});
    auto *detalle = new ClienteDetailScreen(QStringLiteral("c1"));
    e.nav.push(detalle);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&]() { return cargada(detalle->vistaCuenta()); }));
    detalle->botonPago()->click();
    PagoCtaCteDialog *dialogo = nullptr;
    // The lambda stores the dialog it finds in `dialogo`, so the pointer is valid once the wait
    // succeeds.
    QVERIFY(testkit::waitUntil([&]() { return (dialogo = abierto<PagoCtaCteDialog>()) != nullptr; }));
    QVERIFY(!detalle->botonPago()->isEnabled());
    detalle->registrarPago(); // a second press while the first runs does nothing
    dialogo->campoMonto()->setText(QStringLiteral("200"));
    // Set before confirming, so that the read that follows the payment finds the new balance:
    // 30000 less 20000 leaves 10000, shown as "$100.00".
    e.servicio.on("GET", kClientes + "/c1/cuenta-corriente").respond(200, cuentaJson(10000));
    dialogo->findChild<QPushButton *>(QStringLiteral("dialogoConfirmar"))->click();
    QVERIFY(testkit::waitUntil([&]() { return e.servicio.requestsTo("POST", (kClientes + "/c1/pagos").toUtf8()).size() == 1; }));
    // The service holds the answer: the payment runs.
    QCOMPARE(testkit::requestsUnderWay(*e.cliente, "POST", QStringLiteral("/c1/pagos")), 1);
    QVERIFY(!detalle->botonPago()->isEnabled());
    reloj.advance(300ms);
    QVERIFY(testkit::waitUntil([&]() { return mensaje(detalle) == QStringLiteral("Pago registrado"); }));
    QVERIFY(detalle->botonPago()->isEnabled());
    // The account is read again; nothing else is.
    QVERIFY(testkit::waitUntil(
            [&]() { return detalle->saldo()->text() == QStringLiteral("Saldo: $100.00"); }));
    // Two reads: the one on opening and the one after the payment. The statistics stay at one.
    QVERIFY(e.soloLecturas(kClientes + "/c1/cuenta-corriente", 2));
    QVERIFY(e.soloLecturas(kClientes + "/c1/estadisticas", 1));
    QCOMPARE(e.servicio.requestsTo("POST", (kClientes + "/c1/pagos").toUtf8()).size(), 1);
    const Json body = e.servicio.requestsTo("POST", (kClientes + "/c1/pagos").toUtf8()).value(0).json();
    // "200" was typed, so 20000 cents are sent; the method is the dialog's preset, and the
    // untouched note goes as null, not as an empty text.
    QCOMPARE(body["monto"], Json(20000));
    QCOMPARE(body["forma_pago"], Json("efectivo"));
    QVERIFY(body["nota"].is_null());
}

// The two ways a payment can fail call for different handling; the last column is the total of
// account reads, counting the one made on opening.
void TestClientesPantallas::pagoFallido_data()
{
    QTest::addColumn<bool>("responde");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("lecturas");
    // Refused: nothing changed, so the account is not read again.
    QTest::newRow("rechazado") << true << QStringLiteral("No se pudo registrar: La caja está cerrada.") << 1;
    // No reply: it may have been recorded; the account is read again and the page says it cannot
    // know, and nothing is sent again.
    QTest::newRow("sin respuesta") << false
                                   << QStringLiteral("No hubo respuesta: no sabemos si se registró el pago. "
                                                     "Revisá la cuenta antes de reintentar.")
                                   << 2;
}

void TestClientesPantallas::pagoFallido()
{
    QFETCH(bool, responde);
    QFETCH(QString, texto);
    QFETCH(int, lecturas);
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    EntornoClientesPantallas e;
    // Keeps the route so the row can decide its behaviour: a 422 with a message, or a request that
    // is accepted and never answered.
    FakeRoute &pago = e.servicio.on("POST", kClientes + "/c1/pagos");
    if (responde)
        pago.respond(422, Json {{"message", "La caja está cerrada."}});
    else
        pago.hang();
    auto *detalle = new ClienteDetailScreen(QStringLiteral("c1"));
    e.nav.push(detalle);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&]() { return cargada(detalle->vistaCuenta()); }));
    detalle->botonPago()->click();
    PagoCtaCteDialog *dialogo = nullptr;
    QVERIFY(testkit::waitUntil([&]() { return (dialogo = abierto<PagoCtaCteDialog>()) != nullptr; }));
    dialogo->campoMonto()->setText(QStringLiteral("1,5"));
    dialogo->findChild<QPushButton *>(QStringLiteral("dialogoConfirmar"))->click();
    QVERIFY(testkit::waitUntil(
            [&]() { return e.servicio.requestsTo("POST", (kClientes + "/c1/pagos").toUtf8()).size() == 1; }));
    // Only the unanswered payment needs time to pass; a refusal arrives by itself.
    if (!responde)
        reloj.advance(16s); // past the reply's time-out
    // Waits for any message and compares afterwards, so a wrong text is reported as such and not
    // as a wait that ran out.
    QVERIFY(testkit::waitUntil([&]() { return !mensaje(detalle).isEmpty(); }));
    QCOMPARE(mensaje(detalle), texto);
    QVERIFY(detalle->botonPago()->isEnabled());
    // The new read, when there is one, starts after the message, so it is waited for. In the
    // refused row the count must stay at 1.
    QVERIFY(testkit::waitUntil(
            [&]() { return e.soloLecturas(kClientes + "/c1/cuenta-corriente", lecturas); }));
    // Even after the time-out the payment was sent once: repeating it could charge the customer
    // twice.
    QCOMPARE(e.servicio.requestsTo("POST", (kClientes + "/c1/pagos").toUtf8()).size(), 1);
}

// Each keystroke starts a search, and replies may come back out of order; what is shown must
// belong to the text now in the field.
void TestClientesPantallas::busquedaPorTecla()
{
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    EntornoClientesPantallas e;
    // The first keystroke's reply arrives after the second's: the latest text wins.
    e.servicio.on("GET", kClientes)
            .onlyIf([](const FakeRequest &r) { return r.queryValue(QStringLiteral("search")) == QStringLiteral("M"); })
            .delay(400ms)
            .respond(200, pagina(Json::array({clienteJsonClientesPantallas("c1", "Marta"), clienteJsonClientesPantallas("c2", "Mario")})));
    e.servicio.on("GET", kClientes)
            .onlyIf([](const FakeRequest &r) { return r.queryValue(QStringLiteral("search")) == QStringLiteral("Ma"); })
            .respond(200, pagina(Json::array({clienteJsonClientesPantallas("c3", "Mabel")})));
    auto *lista = new ClientesListScreen;
    e.nav.push(lista);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&]() { return cargada(lista->vista()); }));
    testkit::typeText(lista->busqueda(), QStringLiteral("Ma"));
    // One read without a search, from opening the page, plus one for "M" and one for "Ma".
    QVERIFY(testkit::waitUntil([&]() { return e.servicio.requestsTo("GET", kClientes.toUtf8()).size() == 3; }));
    // "Ma" is shown while the service still holds the reply for "M".
    QVERIFY(testkit::waitUntil([&]() {
        // The request still under way is the one for "M", so meeting all three conditions at once
        // proves the newer result didn't wait for the older.
        return lista->clientes()->filas().size() == 1
                && lista->clientes()->fila(0).nombre == QStringLiteral("Mabel")
                && testkit::requestsUnderWay(*e.cliente, "GET", QStringLiteral("/clientes")) == 1;
    }));
    reloj.advance(400ms); // the late reply for "M" comes, and goes
    QVERIFY(testkit::waitUntil([&]() {
        return testkit::requestsUnderWay(*e.cliente, "GET", QStringLiteral("/clientes")) == 0;
    }));
    // Lets the late reply reach the screen if it is going to; only then do the checks below show
    // that it was dropped.
    QCoreApplication::processEvents();
    QCOMPARE(lista->clientes()->filas().size(), 1);
    QCOMPARE(lista->clientes()->fila(0).nombre, QStringLiteral("Mabel"));
    // One request per keystroke; two connections may reach the service in either order.
    const auto pedidos = e.servicio.requestsTo("GET", kClientes.toUtf8());
    // The read without a search is surely first, because the list had loaded before anything was
    // typed.
    QVERIFY(!pedidos[0].hasQueryItem(QStringLiteral("search")));
    QStringList busquedas {pedidos[1].queryValue(QStringLiteral("search")),
                           pedidos[2].queryValue(QStringLiteral("search"))};
    // Sorted, so the comparison doesn't depend on which of the two arrived first.
    busquedas.sort();
    QCOMPARE(busquedas, QStringList({QStringLiteral("M"), QStringLiteral("Ma")}));

    // "&" and "#" reach the service as typed, as part of the search.
    lista->busqueda()->clear();
    testkit::typeText(lista->busqueda(), QStringLiteral("a&b#"));
    // Each keystroke's request may reach the service in any order: the whole text's is looked for.
    auto completa = [&e]() -> std::optional<FakeRequest> {
        for (const FakeRequest &r : e.servicio.requestsTo("GET", kClientes.toUtf8())) {
            if (r.queryValue(QStringLiteral("search")) == QStringLiteral("a&b#"))
                return r;
        }
        return std::nullopt;
    };
    QVERIFY(testkit::waitUntil([&]() { return completa().has_value(); }));
    // Left unescaped, "&" would end the value and start another query item, and "#" would start
    // the URL's fragment; the search would then arrive as just "a".
    QVERIFY(!completa()->hasQueryItem(QStringLiteral("b#")));
}

// The search lives in the filters provider, not in the screen, so a list opened later takes its
// text from there.
void TestClientesPantallas::reabrirMuestraLaBusqueda()
{
    EntornoClientesPantallas e;
    // Set before the screen exists, as if an earlier list had left it; the field is expected to be
    // filled as soon as the screen is built.
    e.contenedor.set(clienteFiltersProvider, ClienteFilters {}.copyWith(QStringLiteral("farmacia")));
    ClientesListScreen lista;
    QCOMPARE(lista.busqueda()->text(), QStringLiteral("farmacia"));
    QVERIFY(testkit::waitUntil([&]() { return e.servicio.requestsTo("GET", kClientes.toUtf8()).size() == 1; }));
    // The very first read already carries the search: there is no unfiltered one before it.
    QCOMPARE(e.servicio.requestsTo("GET", kClientes.toUtf8()).last().queryValue(QStringLiteral("search")),
             QStringLiteral("farmacia"));
}

// The class is declared in this .cpp, so its moc output has to be included here for the Q_OBJECT
// code to be built.
QUELVARA_TEST_MAIN(TestClientesPantallas)
#include "tst_clientes_pantallas.moc"
