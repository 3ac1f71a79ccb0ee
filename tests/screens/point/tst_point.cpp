// Card terminal charges: the Point data (paths, bodies, states, strict reads), the charge dialog
// (stages, polling on a fake clock, the cancel check, Escape) and the list of charges (filters,
// pages, superseded replies, rows).

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "providers/mercado_pago_providers.h"
#include "registro_pruebas.h"
#include "screens/pos/widgets/point_charge_dialog.h"
#include "screens/point/point_cobros_screen.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Both sides share this prefix: the client's base URL ends in it and ruta() and pedidos() prepend
// it, so a change here moves them together. Paths written out in full in the checks, such as in
// rutasYCuerpos(), have to follow by hand.
const QString kApi = QStringLiteral("/gestion/api");
// consultas(), cancelaciones() and estado() of Entorno spell this id out as "pi-1". A test that
// uses them must have its POST answered with this same id, or their counts stay at zero.
const QString kIntent = QStringLiteral("pi-1");

Json dispositivo(const char *id)
{
    return Json {{"id", id}, {"operating_mode", "PDV"}};
}

// Amounts are whole cents: 123456 is shown by the list as $1234.56. The default has no sale and is
// approved, so it counts as charged without a sale; tests change single keys of the result to get
// the other cases.
Json cobro(const std::string &id, qint64 monto = 123456, const char *estado = "aprobado", Json venta = nullptr)
{
    return Json {{"id", id},         {"monto", monto},        {"estado", estado},
                 {"terminal_id", "T1"}, {"mp_order_id", nullptr}, {"created_at", "2025-03-05T09:07:00"},
                 {"venta", venta},   {"usuario", {{"name", "Ana"}}}, {"mp_payment_id", nullptr}};
}

Json pagina(Json data, int actual, int ultima)
{
    // The size is read before `data` is moved. Inside the braces below the elements are evaluated
    // from left to right, so asking there would find a value already emptied. It counts this
    // page's rows only: page 1 of 3 with three rows says 3, not 9.
    const auto total = data.size();
    return Json {{"data", std::move(data)}, {"current_page", actual}, {"last_page", ultima}, {"total", total}};
}

// A page of `n` charges named after its page.
Json paginaDe(int numero, int ultima, int n = 3, const char *estado = "aprobado")
{
    // Starts as an explicit array, so that `n` = 0 still gives [] and not null. Ids join page and
    // position: page 2 with three rows gives p2-0, p2-1 and p2-2, which keeps rows of different
    // pages apart.
    Json data = Json::array();
    for (int i = 0; i < n; ++i)
        data.push_back(cobro("p" + std::to_string(numero) + "-" + std::to_string(i), 1000, estado));
    return pagina(std::move(data), numero, ultima);
}

// The order of the members matters. The installed clock refers to `reloj`, the client needs the
// service's URL, and the container hands out the client. `ventana` comes last and so is destroyed
// first, taking its child dialogs with it while the container they were given still exists.
struct Entorno
{
    testkit::FakePlatform plataforma;
    FakeClock reloj;
    FakeClock::Installed instalado {reloj};
    FakeService servicio;
    std::shared_ptr<ApiClient> cliente = std::make_shared<ApiClient>(servicio.url(kApi));
    // The provider always gives this one client, so quieto() and the other counts of requests
    // under way see what the repository, read from the same container, sends.
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) { return cliente; })};
    QWidget ventana;

    Entorno()
    {
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba());
        ventana.resize(800, 600);
        ventana.show();
    }
    std::shared_ptr<MercadoPagoRepository> repo() { return contenedor.read(mercadoPagoRepositoryProvider); }
    FakeRoute &ruta(const QByteArray &metodo, const QString &resto)
    {
        // Gives the route itself, so that delay, condition and reply can be chained. Tests change
        // an answer midway by registering the same path again, and count on the later route
        // replying instead of the earlier one.
        return servicio.on(metodo, kApi + QStringLiteral("/tenant/mercadopago") + resto);
    }
    QList<FakeRequest> pedidos(const QByteArray &metodo, const QString &resto) const
    {
        return servicio.requestsTo(metodo, (kApi + QStringLiteral("/tenant/mercadopago") + resto).toUtf8());
    }
    // Counts queries that have reached the service, answered or not: one that hangs already counts
    // as 1. To know that the answer is in as well, combine it with quieto().
    int consultas() const { return int(pedidos("GET", QStringLiteral("/payment-intent/pi-1")).size()); }
    // Looks at the client's side, so it also notices a request that has left but not reached the
    // service yet. After a route that hangs it stays false until that request ends.
    bool quieto() const { return testkit::requestsUnderWay(*cliente) == 0; }
    void dispositivos(Json listos, Json otros = nullptr)
    {
        // With `otros` null the key is left out altogether instead of being sent as null.
        // rutasYCuerpos() needs that absence, while errores_data() builds its own body to send the
        // explicit null.
        Json cuerpo {{"devices", std::move(listos)}};
        if (!otros.is_null())
            cuerpo["otros_dispositivos"] = std::move(otros);
        ruta("GET", QStringLiteral("/devices")).respond(200, cuerpo);
    }
    // Sets what the queries from now on will find. Tests call it between polls to move the payment
    // on, as from OPEN to FINISHED.
    void estado(const char *status) { ruta("GET", QStringLiteral("/payment-intent/pi-1")).respond(200, Json {{"status", status}}); }

    // Opens the dialog for `monto` and gives it with the outcome of its wait.
    std::pair<PointChargeDialog *, std::shared_ptr<testkit::Outcome<std::optional<QString>>>> abrir(qint64 monto = 150000)
    {
        // A dialog that ended before goes first, so that the new one is the window's only one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The wait is only started, so the test can press buttons and move the clock while it
        // runs; `done` and `value` of the outcome tell how it ended. The dialog is given as a
        // plain pointer, so a test that looks at it after closing must hold it in a QPointer.
        auto outcome = testkit::start(PointChargeDialog::pedir(&ventana, monto, &contenedor));
        return {ventana.findChild<PointChargeDialog *>(), outcome};
    }
    // Waiting for the payment with the intent open: its request answered.
    // `antes`: the charges this service was already asked for, by earlier dialogs of the same test.
    bool conIntent(PointChargeDialog *d, qsizetype antes = 0) const
    {
        // The stage alone is not enough, because the dialog is already in esperandoPago while the
        // POST is unanswered. Polls are timed from that answer, so moving the clock before it
        // would shift every later tick.
        return testkit::waitUntil([&] {
            return d->etapa() == QStringLiteral("_Etapa.esperandoPago")
                    && pedidos("POST", QStringLiteral("/payment-intent")).size() == antes + 1
                    && testkit::requestsUnderWay(*cliente, "POST", kApi + QStringLiteral("/tenant/mercadopago/payment-intent")) == 0;
        });
    }
    int cancelaciones() const { return int(pedidos("DELETE", QStringLiteral("/payment-intent/pi-1")).size()); }
    // Moves the clock one poll and waits for its query to be answered.
    void tick()
    {
        // Taken before the clock moves, as the poll may leave during advance(). Arrival alone
        // would not do either: the dialog changes stage only once the reply is in, hence the
        // quieto() below. A failure here ends tick() alone, so the calling test goes on, already
        // marked as failed.
        const int antes = consultas();
        reloj.advance(2000ms);
        QVERIFY(testkit::waitUntil([&] { return consultas() > antes && quieto(); }));
    }
};

bool visible(QPushButton *b)
{
    // Asks whether the button would show if its window did, so the answer depends on the button
    // and its parents inside the dialog and not on the dialog being on screen.
    return b->isVisibleTo(b->window());
}

} // namespace

// QtTest runs each private slot as a test, and a slot ending in _data feeds rows to the slot of
// the same name, which runs once per row. Each test builds its own Entorno, so no routes, clock or
// session carry over from one to the next.
class TestPoint : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void estados_data();
    void estados();
    void rutasYCuerpos();
    void consultaDeCadaFiltro_data();
    void consultaDeCadaFiltro();
    void lecturas();

    void unaTerminal();
    void dosTerminales();
    void activacion_data();
    void activacion();
    void consultaLentaSinSegunda();
    void terminalQueNuncaResponde();
    void cancelarConConsultaEnVueloAprobado();
    void cancelarQueEncuentraFallido();
    void rechazadoYManual();
    void errores_data();
    void errores();
    void escape_data();
    void escape();
    void cerradoAMitadDelPedido();
    void dejadoMientrasSeAbre_data();
    void dejadoMientrasSeAbre();
    void dejadoMientrasVerifica();

    void listaAbreYPagina();
    void cambioDeFiltroDescartaPaginaVieja();
    void cargarMasFallaYReintenta();
    void recargaFallidaConservaFilas();
    void filas();
    void listaConDatosMalos();
    void screenshots();
};

// ---- data ----

void TestPoint::estados_data()
{
    QTest::addColumn<Json>("respuesta");
    QTest::addColumn<PointPaymentEstado>("esperado");
    // Upper or lower case makes no difference, and the words are found within a longer text:
    // "Payment_Approved" below counts as approved too.
    QTest::newRow("finished en minúsculas") << Json {{"status", "finished"}} << PointPaymentEstado::aprobado;
    QTest::newRow("approved") << Json {{"status", "Payment_Approved"}} << PointPaymentEstado::aprobado;
    QTest::newRow("canceled") << Json {{"status", "CANCELED"}} << PointPaymentEstado::fallido;
    QTest::newRow("error") << Json {{"status", "error"}} << PointPaymentEstado::fallido;
    QTest::newRow("rejected") << Json {{"status", "REJECTED"}} << PointPaymentEstado::fallido;
    // Whatever is neither an approval nor a failure means keep waiting. The same goes for an
    // empty, null or absent status, so a reply without one does not end the charge or throw.
    QTest::newRow("open") << Json {{"status", "OPEN"}} << PointPaymentEstado::esperando;
    QTest::newRow("vacío") << Json {{"status", ""}} << PointPaymentEstado::esperando;
    QTest::newRow("null") << Json {{"status", nullptr}} << PointPaymentEstado::esperando;
    QTest::newRow("sin status") << Json::object() << PointPaymentEstado::esperando;
    // This text matches both ways, and the approval wins: "FINISHED" is looked at before "ERROR".
    // Swapping the two checks would report a finished payment as failed and invite a second
    // charge.
    QTest::newRow("finish y error") << Json {{"status", "FINISHED_WITH_ERROR"}} << PointPaymentEstado::aprobado;
    // An approval denied is a failure, though its text holds "APPROVED".
    QTest::newRow("not approved") << Json {{"status", "NOT_APPROVED"}} << PointPaymentEstado::fallido;
    QTest::newRow("disapproved") << Json {{"status", "disapproved"}} << PointPaymentEstado::fallido;
    QTest::newRow("no aprobado") << Json {{"status", "PAYMENT NOT APPROVED"}} << PointPaymentEstado::fallido;
}

void TestPoint::estados()
{
    QFETCH(Json, respuesta);
    QFETCH(PointPaymentEstado, esperado);
    Entorno e;
    e.ruta("GET", QStringLiteral("/payment-intent/{id}")).respond(200, respuesta);
    // run() drives the event loop until the reply is read, so lastRequest() on the next line is
    // this query.
    QCOMPARE(testkit::run(e.repo()->consultarEstado(kIntent)), esperado);
    QCOMPARE(e.servicio.lastRequest().path, QByteArray("/gestion/api/tenant/mercadopago/payment-intent/pi-1"));
}

void TestPoint::rutasYCuerpos()
{
    Entorno e;
    e.ruta("POST", QStringLiteral("/devices/{id}/modo-integrado")).respond(200, Json::object());
    // The space must become %20 and the slash %2F. An unescaped slash would split the id into two
    // path segments and {id} would no longer match it.
    testkit::run(e.repo()->api()->activarModoIntegrado(QStringLiteral("PAX A910/7")));
    QCOMPARE(e.servicio.lastRequest().path, QByteArray("/gestion/api/tenant/mercadopago/devices/PAX%20A910%2F7/modo-integrado"));
    // Nothing at all is sent as body, not even an empty JSON object.
    QVERIFY(e.servicio.lastRequest().body.isEmpty());

    e.ruta("POST", QStringLiteral("/payment-intent")).respond(201, Json {{"payment_intent_id", "pi-9"}});
    // 150050 is $1500.50 in cents and goes out as that same whole number. The id comes back from
    // "payment_intent_id", and a 201 is as good as a 200.
    QCOMPARE(testkit::run(e.repo()->crearCobro(QStringLiteral("T1"), 150050)), QStringLiteral("pi-9"));
    QCOMPARE(e.servicio.lastRequest().json(), (Json {{"device_id", "T1"}, {"monto", 150050}}));

    e.ruta("DELETE", QStringLiteral("/payment-intent/{id}")).respond(200, Json::object());
    // The path carries only the intent, so the terminal has to travel in the body of the DELETE.
    testkit::run(e.repo()->cancelarCobro(QStringLiteral("T1"), QStringLiteral("pi-9")));
    QCOMPARE(e.servicio.lastRequest().path, QByteArray("/gestion/api/tenant/mercadopago/payment-intent/pi-9"));
    QCOMPARE(e.servicio.lastRequest().json(), (Json {{"device_id", "T1"}}));

    // Two requests of their own; no "otros_dispositivos" is none, no "devices" fails only the first.
    e.dispositivos(Json::array());
    QVERIFY(testkit::run(e.repo()->listarDispositivos()).isEmpty());
    QVERIFY(testkit::run(e.repo()->listarDispositivosNoIntegrados()).isEmpty());
    QCOMPARE(e.pedidos("GET", QStringLiteral("/devices")).size(), 2);
    // The reverse case: this body has only the other terminals. Reading the ready ones throws,
    // while the second method takes N1 from the very same reply.
    e.ruta("GET", QStringLiteral("/devices")).respond(200, Json {{"otros_dispositivos", {dispositivo("N1")}}});
    QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(e.repo()->listarDispositivos()));
    QCOMPARE(testkit::run(e.repo()->listarDispositivosNoIntegrados()), (QList<PointDeviceModel> {{QStringLiteral("N1")}}));
}

void TestPoint::consultaDeCadaFiltro_data()
{
    QTest::addColumn<int>("chip");
    QTest::addColumn<QString>("query");
    // `chip` is the position in both chips() and filtros(), so a filter added in the middle shifts
    // the numbers of the rows after it. The query is compared as raw text, which makes the order
    // of its parameters part of the check.
    QTest::newRow("Todos") << 0 << QStringLiteral("page=1");
    QTest::newRow("Aprobados") << 1 << QStringLiteral("page=1&estado=aprobado");
    QTest::newRow("Rechazados") << 2 << QStringLiteral("page=1&estado=rechazado");
    QTest::newRow("Cancelados") << 3 << QStringLiteral("page=1&estado=cancelado");
    QTest::newRow("Pendientes") << 4 << QStringLiteral("page=1&estado=esperando");
    QTest::newRow("Devueltos") << 5 << QStringLiteral("page=1&estado=devuelto");
    // Not a state of the charge but a flag of its own, so this query has no "estado" at all.
    QTest::newRow("Sin venta") << 6 << QStringLiteral("page=1&sin_venta=1");
}

// The repository's query, and the same through the screen's chips.
void TestPoint::consultaDeCadaFiltro()
{
    QFETCH(int, chip);
    QFETCH(QString, query);
    Entorno e;
    e.ruta("GET", QStringLiteral("/cobros")).respond(200, paginaDe(1, 1));
    // The repository on its own, with a page other than the first: the state and page 3 appear,
    // and `false` leaves "sin_venta" out instead of sending a 0.
    testkit::run(e.repo()->listarCobros(QStringLiteral("rechazado"), 3, false));
    QCOMPARE(e.servicio.lastRequest().rawQuery, QByteArray("page=3&estado=rechazado"));

    AppNavigator nav;
    auto *screen = new PointCobrosScreen;
    nav.push(screen);
    nav.show();
    // The first load must be over before the click, or lastRequest() might still be the opening
    // one when the chip's query is checked.
    QVERIFY(testkit::waitUntil([&] { return !screen->cargando(); }));
    QCOMPARE(e.servicio.lastRequest().rawQuery, QByteArray("page=1"));
    QCOMPARE(screen->chips().at(chip)->text(), PointCobrosScreen::filtros().at(chip).second);
    QTest::mouseClick(screen->chips().at(chip), Qt::LeftButton);
    // Relies on cargando() being true again as soon as the click returns. If the flag were raised
    // later, this wait could end at once and the check would read the opening request.
    QVERIFY(testkit::waitUntil([&] { return !screen->cargando(); }));
    QCOMPARE(QString::fromUtf8(e.servicio.lastRequest().rawQuery), query);
    QVERIFY(screen->chips().at(chip)->isChecked());
}

void TestPoint::lecturas()
{
    // No sale: nothing of a sale; approved without one is charged without a sale.
    const PointCobroModel sin = PointCobroModel::fromJson(cobro("c1"));
    QVERIFY(!sin.ventaId && !sin.ventaNumero && !sin.ventaAnulada);
    // Two conditions together: state "aprobado" and no sale. The rejected charge further down has
    // no sale either and is not counted.
    QVERIFY(sin.cobradoSinVenta());
    QCOMPARE(sin.usuario, QStringLiteral("Ana"));
    QCOMPARE(sin.createdAt->date(), QDate(2025, 3, 5));
    // A voided sale keeps its id and number.
    const PointCobroModel anulada =
            PointCobroModel::fromJson(cobro("c2", 10, "aprobado", {{"id", "v7"}, {"numero", 12}, {"estado", "anulada"}}));
    // Voiding only sets ventaAnulada. Since the id stays, the approved charge is not taken for one
    // without a sale, and its row in the list can still open that sale.
    QCOMPARE(anulada.ventaId, QStringLiteral("v7"));
    QCOMPARE(anulada.ventaNumero, 12);
    QVERIFY(anulada.ventaAnulada);
    QVERIFY(!anulada.cobradoSinVenta());
    QVERIFY(!PointCobroModel::fromJson(cobro("c3", 10, "rechazado")).cobradoSinVenta());

    // Strict reads.
    for (const char *clave : {"id", "monto", "estado", "terminal_id"}) {
        // Each round starts from a complete charge and takes out one key, so the error can only
        // come from that key.
        Json j = cobro("c4");
        j.erase(clave);
        QVERIFY_THROWS_EXCEPTION(FormatError, PointCobroModel::fromJson(j));
    }
    Json decimal = cobro("c5");
    // A whole value is still refused when it arrives as a decimal: 1234.0 is a floating-point
    // number in JSON terms, and amounts are integers in cents.
    decimal["monto"] = 1234.0;
    QVERIFY_THROWS_EXCEPTION(FormatError, PointCobroModel::fromJson(decimal));
    Json fecha = cobro("c6");
    // A null date is accepted, as filas() shows, but a text that is no date is an error and is not
    // read as null.
    fecha["created_at"] = "ayer";
    QVERIFY_THROWS_EXCEPTION(FormatError, PointCobroModel::fromJson(fecha));
    Json orden = cobro("c7");
    // The order id may be null, as in cobro(), but if it is there it has to be text: a number is
    // not converted.
    orden["mp_order_id"] = 5;
    QVERIFY_THROWS_EXCEPTION(FormatError, PointCobroModel::fromJson(orden));
    QVERIFY_THROWS_EXCEPTION(FormatError, PointDeviceModel::fromJson(Json {{"operating_mode", "PDV"}}));
    QVERIFY_THROWS_EXCEPTION(FormatError, PointDeviceModel::fromJson(Json {{"id", 7}}));
    QCOMPARE(textoDe(PointPaymentEstado::fallido), QStringLiteral("PointPaymentEstado.fallido"));
}

// ---- dialog ----

void TestPoint::unaTerminal()
{
    Entorno e;
    e.dispositivos({dispositivo("T1")});
    // The delay runs on the fake clock, so the answer stays back until advance(300ms) below. That
    // gives the test as long as it needs to look at the dialog with the charge still being opened.
    e.ruta("POST", QStringLiteral("/payment-intent")).delay(300ms).respond(201, Json {{"payment_intent_id", "pi-1"}});
    e.estado("OPEN");
    auto [d, fin] = e.abrir(150000);
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), QStringLiteral("Cobrar con Point"));
    // Read before the event loop has run again, so the reply with the terminals cannot have been
    // handled yet.
    QCOMPARE(d->etapa(), QStringLiteral("_Etapa.cargandoDispositivos"));
    QCOMPARE(d->botonCerrar()->text(), QStringLiteral("Cerrar"));
    // No choosing stage: the intent is asked at once; "Cancelar" can be pressed meanwhile.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("POST", QStringLiteral("/payment-intent")).size() == 1; }));
    // The service holds the intent's answer.
    QCOMPARE(testkit::requestsUnderWay(*e.cliente, "POST", QStringLiteral("/payment-intent")), 1);
    QCOMPARE(d->etapa(), QStringLiteral("_Etapa.esperandoPago"));
    QCOMPARE(d->texto(), QStringLiteral("Esperando que el cliente pase la tarjeta en el Point..."));
    QCOMPARE(d->botonCerrar()->text(), QStringLiteral("Cancelar"));
    QVERIFY(d->botonCerrar()->isEnabled());
    QCOMPARE(e.pedidos("POST", QStringLiteral("/payment-intent")).first().json(),
             (Json {{"device_id", "T1"}, {"monto", 150000}}));
    e.reloj.advance(300ms);
    // The two seconds count from the intent's answer, not from its request. Were they counted from
    // the request, the first poll would fall 1700 ms after this point and the next check, at 1999
    // ms, would find it.
    QVERIFY(e.conIntent(d));
    // Polls every 2 s.
    e.reloj.advance(1999ms);
    // Both checks are needed: the count is 0 if no query arrived, and quieto() rules out one that
    // has just left and is still on its way.
    QVERIFY(e.quieto());
    QCOMPARE(e.consultas(), 0);
    e.reloj.advance(1ms);
    QVERIFY(testkit::waitUntil([&] { return e.consultas() == 1 && e.quieto(); }));
    // The first query found OPEN and left the dialog waiting. The second, made by tick(), finds
    // this.
    e.estado("FINISHED");
    e.tick();
    QCOMPARE(d->etapa(), QStringLiteral("_Etapa.aprobado"));
    QCOMPARE(d->texto(), QStringLiteral("¡Pago aprobado!"));
    QVERIFY(!visible(d->botonCerrar()));
    // The approval stays on screen for 600 ms before pedir() gives its result. The closing button
    // is hidden meanwhile, and 599 ms must not be enough.
    e.reloj.advance(599ms);
    QVERIFY(!fin->done);
    e.reloj.advance(1ms);
    QVERIFY(testkit::waitUntil([&] { return fin->done; }));
    QCOMPARE(*fin->value, kIntent);
    // Nothing polls any more.
    e.reloj.advance(10s);
    QVERIFY(e.quieto());
    // One query that found OPEN and one that found FINISHED. Ten seconds more would have brought
    // five others if the timer had kept running.
    QCOMPARE(e.consultas(), 2);
}

void TestPoint::dosTerminales()
{
    Entorno e;
    e.dispositivos({dispositivo("T1"), dispositivo("T2")});
    e.ruta("POST", QStringLiteral("/payment-intent")).respond(201, Json {{"payment_intent_id", "pi-1"}});
    auto [d, fin] = e.abrir(99950);
    // With more than one terminal ready the dialog stops to ask; with a single one it goes
    // straight on, as in unaTerminal().
    QVERIFY(testkit::waitUntil([&] { return d->etapa() == QStringLiteral("_Etapa.eligiendoDispositivo"); }));
    auto *vista = d->terminales()->vista();
    QCOMPARE(vista->model()->rowCount(), 2);
    QCOMPARE(vista->model()->index(1, 0).data().toString(), QStringLiteral("T2"));
    QVERIFY(e.quieto());
    // No charge may be opened before a terminal is chosen, or it would appear on one the cashier
    // did not mean.
    QVERIFY(e.pedidos("POST", QStringLiteral("/payment-intent")).isEmpty());
    // An item view takes its mouse events on the viewport, and visualRect() gives the row in the
    // viewport's coordinates, so a click sent to the view itself would miss.
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(vista->model()->index(1, 0)).center());
    QVERIFY(e.conIntent(d));
    QCOMPARE(d->etapa(), QStringLiteral("_Etapa.esperandoPago"));
    QCOMPARE(e.pedidos("POST", QStringLiteral("/payment-intent")).size(), 1);
    QCOMPARE(e.pedidos("POST", QStringLiteral("/payment-intent")).first().json(),
             (Json {{"device_id", "T2"}, {"monto", 99950}}));
    QVERIFY(!fin->done);
}

void TestPoint::activacion_data()
{
    QTest::addColumn<bool>("falla");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<int>("pedidos");
    QTest::newRow("las dos") << false << QStringLiteral("Listo. Reiniciá el Point y volvé a tocar Cobrar.") << 2;
    // One failure stops the rest: the second terminal is not tried, so a single request is
    // expected out of two terminals.
    QTest::newRow("falla la primera")
            << true << QStringLiteral("No pudimos activar el modo integrado. Lo puede hacer el administrador del negocio.")
            << 1;
}

void TestPoint::activacion()
{
    QFETCH(bool, falla);
    QFETCH(QString, texto);
    QFETCH(int, pedidos);
    Entorno e;
    // None is ready but two others exist, which leads to the activation. The space in "N 1" makes
    // sure that the id is escaped on this way too.
    e.dispositivos(Json::array(), {dispositivo("N 1"), dispositivo("N2")});
    e.ruta("POST", QStringLiteral("/devices/{id}/modo-integrado")).delay(100ms).respond(falla ? 500 : 200, Json::object());
    auto [d, fin] = e.abrir();
    QVERIFY(testkit::waitUntil([&] { return d->etapa() == QStringLiteral("_Etapa.activandoModo"); }));
    // Ready terminals and the others are separate calls of the repository that read the same
    // address, so reaching this stage takes two requests.
    QCOMPARE(e.pedidos("GET", QStringLiteral("/devices")).size(), 2);
    QVERIFY(visible(d->botonActivar()));
    QCOMPARE(d->botonCerrar()->text(), QStringLiteral("Cerrar"));
    QTest::mouseClick(d->botonActivar(), Qt::LeftButton);
    // Text and disabled state change within the click itself, before any reply, so a second press
    // cannot start the activation twice.
    QCOMPARE(d->botonActivar()->text(), QStringLiteral("Activando..."));
    QVERIFY(!d->botonActivar()->isEnabled());
    // One terminal after the other, each answer held by the service until the clock moves.
    const auto activaciones = [&] {
        // Counting by method is enough, since the activations are the only POSTs this test can
        // cause.
        int n = 0;
        for (const FakeRequest &r : e.servicio.requests())
            n += r.method == "POST" ? 1 : 0;
        return n;
    };
    // While the answer to request `n` is held back, exactly `n` have arrived. Two sent at once
    // would pass 1 before the clock moved.
    for (int n = 1; n <= pedidos; ++n) {
        QVERIFY(testkit::waitUntil([&] { return activaciones() == n; }));
        QCOMPARE(d->botonActivar()->text(), QStringLiteral("Activando..."));
        e.reloj.advance(100ms);
    }
    // Success ends in the error stage as well: the terminal must be restarted before it can
    // charge, so there is nothing to go on with. Only the text tells the two outcomes apart.
    QVERIFY(testkit::waitUntil([&] { return d->etapa() == QStringLiteral("_Etapa.error"); }));
    QCOMPARE(d->texto(), texto);
    QVERIFY(e.quieto());
    QList<FakeRequest> hechos;
    for (const FakeRequest &r : e.servicio.requests()) {
        if (r.method == "POST")
            hechos.append(r);
    }
    QCOMPARE(hechos.size(), pedidos);
    QCOMPARE(hechos.first().path, QByteArray("/gestion/api/tenant/mercadopago/devices/N%201/modo-integrado"));
    if (pedidos == 2)
        QCOMPARE(hechos.last().path, QByteArray("/gestion/api/tenant/mercadopago/devices/N2/modo-integrado"));
    QVERIFY(visible(d->botonRegistrar()));
    QCOMPARE(d->botonCerrar()->text(), QStringLiteral("Cerrar"));
    QTest::mouseClick(d->botonCerrar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return fin->done; }));
    // The wait has ended, but the string within it is absent: that is how pedir() says that no
    // charge was made.
    QVERIFY(!fin->value->has_value());
}

void TestPoint::consultaLentaSinSegunda()
{
    Entorno e;
    e.dispositivos({dispositivo("T1")});
    e.ruta("POST", QStringLiteral("/payment-intent")).respond(201, Json {{"payment_intent_id", "pi-1"}});
    // The query gets no answer at all, so the dialog is left with one under way through all the
    // later ticks.
    e.ruta("GET", QStringLiteral("/payment-intent/pi-1")).hang();
    auto [d, fin] = e.abrir();
    QVERIFY(e.conIntent(d));
    // Five periods make ten seconds. tick() cannot be used here, because it waits for a quiet
    // client and this one never becomes quiet.
    for (int i = 0; i < 5; ++i) {
        e.reloj.advance(2000ms);
        QVERIFY(testkit::waitUntil([&] { return e.consultas() == 1; }));
        // The first query still hangs, and no second one left: it would be under way too.
        QCoreApplication::processEvents();
        QCOMPARE(testkit::requestsUnderWay(*e.cliente, "GET", QStringLiteral("/payment-intent/pi-1")), 1);
    }
    // Five ticks, one query: a tick that finds the earlier query unanswered sends nothing.
    QCOMPARE(e.consultas(), 1);
    QCOMPARE(d->etapa(), QStringLiteral("_Etapa.esperandoPago"));
}

void TestPoint::terminalQueNuncaResponde()
{
    Entorno e;
    e.dispositivos({dispositivo("T1")});
    e.ruta("POST", QStringLiteral("/payment-intent")).respond(201, Json {{"payment_intent_id", "pi-1"}});
    e.ruta("DELETE", QStringLiteral("/payment-intent/pi-1")).respond(200, Json::object());
    e.estado("OPEN");
    auto [d, fin] = e.abrir();
    QVERIFY(e.conIntent(d));
    // 44 ticks of 2 s make 88 s, each with its own query finding OPEN. The limit is the tick after
    // them, at 90 s.
    for (int i = 1; i <= 44; ++i) {
        e.tick();
        QCOMPARE(e.consultas(), i);
    }
    QVERIFY(e.pedidos("DELETE", QStringLiteral("/payment-intent/pi-1")).isEmpty());
    // The 45th tick: the cancel and one last query, then the warning; nothing polls after it.
    e.tick();
    QVERIFY(testkit::waitUntil([&] { return d->etapa() == QStringLiteral("_Etapa.error"); }));
    const auto cancelaciones = e.pedidos("DELETE", QStringLiteral("/payment-intent/pi-1"));
    QCOMPARE(cancelaciones.size(), 1);
    QCOMPARE(cancelaciones.first().json(), (Json {{"device_id", "T1"}}));
    // 44 polls and the look-up after the cancel. The last tick does not poll as well, or this
    // would be 46.
    QCOMPARE(e.consultas(), 45);
    // The query after the cancel still found OPEN, so the dialog cannot tell whether the card will
    // be charged. It must not say that the charge failed, since that would lead to a second one.
    QCOMPARE(d->texto(), QStringLiteral("El cobro puede seguir abierto: cancelalo en el Point antes de cerrar. Si la "
                                        "tarjeta ya se cobró, no vuelvas a cobrar y tocá \"Registrar sin Point\"."));
    QVERIFY(visible(d->botonRegistrar()));
    e.reloj.advance(20s);
    QVERIFY(e.quieto());
    QCOMPARE(e.consultas(), 45);
    QTest::mouseClick(d->botonRegistrar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return fin->done; }));
    // This word takes the place of an intent id. Callers of pedir() therefore have three outcomes
    // to handle: an id, "manual" or nothing.
    QCOMPARE(*fin->value, QStringLiteral("manual"));
}

void TestPoint::cancelarConConsultaEnVueloAprobado()
{
    Entorno e;
    e.dispositivos({dispositivo("T1")});
    e.ruta("POST", QStringLiteral("/payment-intent")).respond(201, Json {{"payment_intent_id", "pi-1"}});
    e.ruta("DELETE", QStringLiteral("/payment-intent/pi-1")).respond(200, Json::object());
    // The first poll stays unanswered, so the approval can only reach the dialog through the query
    // that the cancel makes by itself.
    e.ruta("GET", QStringLiteral("/payment-intent/pi-1")).hang();
    auto [d, fin] = e.abrir();
    QVERIFY(e.conIntent(d));
    e.reloj.advance(2000ms);
    QVERIFY(testkit::waitUntil([&] { return e.consultas() == 1; }));
    // The card goes through just before the cancel.
    e.estado("APPROVED");
    // The status is already APPROVED at this point, so the look-up after the cancel is sure to
    // find it, whatever the DELETE answers.
    QTest::mouseClick(d->botonCerrar(), Qt::LeftButton);
    QCOMPARE(d->texto(), QStringLiteral("Cancelando el cobro en el Point..."));
    // The way out stays open while the check runs.
    QCOMPARE(d->botonCerrar()->text(), QStringLiteral("Cerrar"));
    QVERIFY(d->botonCerrar()->isEnabled());
    QVERIFY(!fin->done);
    // The cancel was accepted with a 200 and the charge still counts as approved. What the query
    // says wins over the cancel's answer; otherwise money already taken would be left without a
    // sale.
    QVERIFY(testkit::waitUntil([&] { return d->etapa() == QStringLiteral("_Etapa.aprobado"); }));
    QCOMPARE(d->texto(), QStringLiteral("¡Pago aprobado!"));
    QVERIFY(testkit::waitUntil(
            [&] { return e.pedidos("DELETE", QStringLiteral("/payment-intent/pi-1")).size() == 1; }));
    e.reloj.advance(600ms);
    QVERIFY(testkit::waitUntil([&] { return fin->done; }));
    QCOMPARE(*fin->value, kIntent);
}

void TestPoint::cancelarQueEncuentraFallido()
{
    Entorno e;
    e.dispositivos({dispositivo("T1")});
    e.ruta("POST", QStringLiteral("/payment-intent")).respond(201, Json {{"payment_intent_id", "pi-1"}});
    // The cancel itself fails, as if the service could not reach the terminal.
    e.ruta("DELETE", QStringLiteral("/payment-intent/pi-1")).respond(500, Json {{"message", "no"}});
    e.estado("OPEN");
    auto [d, fin] = e.abrir();
    QVERIFY(e.conIntent(d));
    e.tick();
    e.estado("CANCELED");
    QTest::mouseClick(d->botonCerrar(), Qt::LeftButton);
    // A failed cancel request is ignored: the query after it decides.
    QVERIFY(testkit::waitUntil([&] { return fin->done; }));
    // Once the user has asked to leave, a failed payment closes the dialog without a word. The
    // same state found by an ordinary poll stays on screen as an error, as in rechazadoYManual().
    QVERIFY(!fin->value->has_value());
    QCOMPARE(e.consultas(), 2);
}

void TestPoint::rechazadoYManual()
{
    Entorno e;
    e.dispositivos({dispositivo("T1")});
    e.ruta("POST", QStringLiteral("/payment-intent")).respond(201, Json {{"payment_intent_id", "pi-1"}});
    e.estado("REJECTED");
    auto [d, fin] = e.abrir();
    QVERIFY(e.conIntent(d));
    e.tick();
    // A single failed state found by a poll ends the wait. The button goes back to "Cerrar", as
    // there is no open charge left to cancel.
    QCOMPARE(d->etapa(), QStringLiteral("_Etapa.error"));
    QCOMPARE(d->texto(), QStringLiteral("El pago no se pudo completar en el Point."));
    QCOMPARE(d->botonCerrar()->text(), QStringLiteral("Cerrar"));
    QTest::mouseClick(d->botonRegistrar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return fin->done; }));
    QCOMPARE(*fin->value, QStringLiteral("manual"));
}

void TestPoint::errores_data()
{
    QTest::addColumn<Json>("dispositivos");
    QTest::addColumn<bool>("intentFalla");
    QTest::addColumn<QString>("texto");
    const QString consulta = QStringLiteral("No pudimos consultar tus terminales Point.");
    // T1 is perfectly readable, yet the one terminal without an id fails the whole list. It is not
    // skipped, so the user is not offered a partial list.
    QTest::newRow("terminal sin id") << Json {{"devices", {dispositivo("T1"), {{"operating_mode", "PDV"}}}}} << false
                                     << consulta;
    QTest::newRow("sin devices") << Json {{"otros_dispositivos", Json::array()}} << false << consulta;
    // An explicit null for the others reads the same as leaving them out. Both lists are empty
    // here, which is a different message from a look-up that failed.
    QTest::newRow("ninguna") << Json {{"devices", Json::array()}, {"otros_dispositivos", nullptr}} << false
                             << QStringLiteral("No encontramos ninguna terminal Point en tu cuenta de Mercado Pago.");
    QTest::newRow("el intent falla") << Json {{"devices", {dispositivo("T1")}}} << true
                                     << QStringLiteral("No pudimos iniciar el cobro en el Point.");
}

void TestPoint::errores()
{
    QFETCH(Json, dispositivos);
    QFETCH(bool, intentFalla);
    QFETCH(QString, texto);
    Entorno e;
    e.ruta("GET", QStringLiteral("/devices")).respond(200, dispositivos);
    // The failing reply still carries an intent id, so the dialog has to go by the status code and
    // not by what the body holds.
    e.ruta("POST", QStringLiteral("/payment-intent")).respond(intentFalla ? 422 : 201, Json {{"payment_intent_id", "pi-1"}});
    auto [d, fin] = e.abrir();
    QVERIFY(testkit::waitUntil([&] { return d->etapa() == QStringLiteral("_Etapa.error"); }));
    QCOMPARE(d->texto(), texto);
    // However the charge failed to start, the sale can still be recorded by hand, and the dialog
    // stays open until the user decides.
    QVERIFY(visible(d->botonRegistrar()));
    QVERIFY(!fin->done);
}

void TestPoint::escape_data()
{
    QTest::addColumn<QString>("etapa");
    QTest::addColumn<bool>("porCierre"); // the window's close button instead of Escape
    // Two ways out times seven situations give 14 rows. "esperandoSinIntent" is no stage of the
    // dialog: it stands for esperandoPago with the POST unanswered.
    for (bool cierre : {false, true}) {
        const char *como = cierre ? " (cerrar ventana)" : " (Escape)";
        for (const char *etapa : {"cargandoDispositivos", "eligiendoDispositivo", "activandoModo", "esperandoSinIntent",
                                  "esperandoPago", "aprobado", "error"})
            QTest::newRow(QByteArray(QByteArray(etapa) + como).constData()) << QString::fromLatin1(etapa) << cierre;
    }
}

// Escape and the close button do what the dialog's own closing button does.
void TestPoint::escape()
{
    QFETCH(QString, etapa);
    QFETCH(bool, porCierre);
    Entorno e;
    // These replies lead the dialog to the wanted situation: none for loading, two terminals for
    // choosing, only others for the activation, empty lists for the error, and one ready terminal
    // for the rest.
    if (etapa == QLatin1String("cargandoDispositivos"))
        e.ruta("GET", QStringLiteral("/devices")).hang();
    else if (etapa == QLatin1String("eligiendoDispositivo"))
        e.dispositivos({dispositivo("T1"), dispositivo("T2")});
    else if (etapa == QLatin1String("activandoModo"))
        e.dispositivos(Json::array(), {dispositivo("N1")});
    else if (etapa == QLatin1String("error"))
        e.dispositivos(Json::array());
    else
        e.dispositivos({dispositivo("T1")});
    if (etapa == QLatin1String("esperandoSinIntent"))
        e.ruta("POST", QStringLiteral("/payment-intent")).hang();
    else
        e.ruta("POST", QStringLiteral("/payment-intent")).respond(201, Json {{"payment_intent_id", "pi-1"}});
    // Keeps the cancel unanswered, so the check cannot finish and the dialog can be examined, and
    // left, in the middle of it.
    e.ruta("DELETE", QStringLiteral("/payment-intent/pi-1")).hang();
    e.estado(etapa == QLatin1String("aprobado") ? "FINISHED" : "OPEN");

    auto [d, fin] = e.abrir();
    // Three of the names pass through the same stage, so the first wait is for esperandoPago and
    // the blocks below bring each one to its own point.
    const bool esperando = etapa.startsWith(QLatin1String("esperando")) || etapa == QLatin1String("aprobado");
    const QString esperada = QStringLiteral("_Etapa.") + (esperando ? QStringLiteral("esperandoPago") : etapa);
    QVERIFY(testkit::waitUntil([&] { return d->etapa() == esperada; }));
    // The stage is set before the request arrives. Waiting for it makes sure that the way out is
    // tried with a charge that may really have been opened.
    if (etapa == QLatin1String("esperandoSinIntent"))
        QVERIFY(testkit::waitUntil([&] { return e.pedidos("POST", QStringLiteral("/payment-intent")).size() == 1; }));
    if (etapa == QLatin1String("esperandoPago"))
        QVERIFY(e.conIntent(d));
    if (etapa == QLatin1String("aprobado")) {
        QVERIFY(e.conIntent(d));
        e.tick();
        QCOMPARE(d->etapa(), QStringLiteral("_Etapa.aprobado"));
    }

    // A dialog that has closed may be deleted as soon as events run, and `d` would then dangle.
    // The QPointer turns null, which is why the checks below accept either no dialog or a hidden
    // one.
    QPointer<PointChargeDialog> dialogo(d);
    const auto salir = [&] {
        // close() sends the same close event as the button in the title bar, so both ways go
        // through the dialog's own handling.
        if (porCierre)
            dialogo->close();
        else
            QTest::keyClick(dialogo, Qt::Key_Escape);
    };
    salir();
    QApplication::processEvents();

    if (etapa == QLatin1String("esperandoSinIntent")) {
        // It leaves at once; the charge that may have been opened is awaited after it.
        QVERIFY(!dialogo || !dialogo->isVisible());
        QVERIFY(!fin->done);
    } else if (etapa == QLatin1String("esperandoPago")) {
        // The cancel and its check, not a plain close.
        QVERIFY(!fin->done);
        // Safe to use `d` here: the first try did not close the dialog, it only started the
        // cancel.
        QVERIFY(d->isVisible());
        QCOMPARE(d->texto(), QStringLiteral("Cancelando el cobro en el Point..."));
        QVERIFY(testkit::waitUntil([&] { return e.cancelaciones() == 1; }));
        // A second one while it runs leaves; the check goes on after the dialog, asking nothing twice.
        salir();
        QApplication::processEvents();
        QVERIFY(!dialogo || !dialogo->isVisible());
        QVERIFY(!fin->done);
        QCOMPARE(e.cancelaciones(), 1);
    } else if (etapa == QLatin1String("aprobado")) {
        // Leaving during the 600 ms of the success message does not lose the payment: the wait
        // still ends with the intent's id.
        QVERIFY(!fin->done);
        e.reloj.advance(600ms);
        QVERIFY(testkit::waitUntil([&] { return fin->done; }));
        QCOMPARE(*fin->value, kIntent);
    } else {
        // No charge was asked for in these situations, so there is nothing to cancel or look up
        // and the wait ends at once, even with the terminals' request still hanging.
        QVERIFY(testkit::waitUntil([&] { return fin->done; }));
        QVERIFY(!fin->value->has_value());
    }
}

void TestPoint::cerradoAMitadDelPedido()
{
    Entorno e;
    e.ruta("GET", QStringLiteral("/devices")).delay(200ms).respond(200, Json {{"devices", {dispositivo("T1")}}});
    e.ruta("POST", QStringLiteral("/payment-intent")).respond(201, Json {{"payment_intent_id", "pi-1"}});
    auto [d, fin] = e.abrir();
    QPointer<PointChargeDialog> dialogo(d);
    // At this moment the reply with the terminals is held back by its delay, and no charge has
    // been opened.
    QTest::mouseClick(d->botonCerrar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return fin->done; }));
    QVERIFY(!fin->value->has_value());
    // The terminals' answer comes after the close.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", QStringLiteral("/devices")).size() == 1; }));
    e.reloj.advance(200ms);
    QVERIFY(testkit::waitUntil([&] { return e.quieto(); }));
    // The late reply could start a charge only once its handler has run. Running the events and
    // asking for quiet again catches a POST that would leave just after the first wait.
    QCoreApplication::processEvents();
    QVERIFY(e.quieto());
    QVERIFY(e.pedidos("POST", QStringLiteral("/payment-intent")).isEmpty());
    // The closed dialog may be gone by now. If it is still there, the reply must not have moved it
    // on to another stage.
    if (dialogo)
        QCOMPARE(dialogo->etapa(), QStringLiteral("_Etapa.cargandoDispositivos"));

    // Closed from outside while the intent is being opened (a dialog kept alive): the intent's answer
    // comes after the close and changes nothing in it; the charge is cancelled and asked once, never
    // polled.
    Entorno f;
    f.dispositivos({dispositivo("T1")});
    f.ruta("POST", QStringLiteral("/payment-intent")).delay(200ms).respond(201, Json {{"payment_intent_id", "pi-1"}});
    f.ruta("DELETE", QStringLiteral("/payment-intent/pi-1")).respond(200, Json::object());
    f.estado("CANCELED");
    // Built directly and not through pedir(), so it outlives its closing and its stage can be read
    // afterwards. Being declared after `f`, it is destroyed before its parent window, which
    // therefore does not delete it a second time.
    PointChargeDialog vivo(1000, &f.contenedor, &f.ventana);
    vivo.show();
    QVERIFY(testkit::waitUntil([&] { return vivo.etapa() == QStringLiteral("_Etapa.esperandoPago"); }));
    // done() ends the dialog without going through its button, Escape or the close event, so the
    // cleaning up of the charge cannot depend on any of those three.
    vivo.done(QDialog::Rejected);
    QVERIFY(testkit::waitUntil(
            [&] { return f.pedidos("POST", QStringLiteral("/payment-intent")).size() == 1; }));
    f.reloj.advance(200ms);
    QVERIFY(testkit::waitUntil([&] { return f.consultas() == 1 && f.quieto(); }));
    QCOMPARE(f.cancelaciones(), 1);
    // Five polling periods. The look-up after the cancel is a single query, so the count must stay
    // at 1.
    f.reloj.advance(10s);
    QVERIFY(f.quieto());
    QCOMPARE(f.consultas(), 1);
    QCOMPARE(vivo.etapa(), QStringLiteral("_Etapa.esperandoPago"));
}

void TestPoint::dejadoMientrasSeAbre_data()
{
    QTest::addColumn<QString>("apertura"); // "ok", "rechazo" (a reply) or "corte" (no reply)
    QTest::addColumn<QString>("estado"); // what the look-up finds
    QTest::addColumn<QString>("resultado"); // what pedir() gives; empty: none
    QTest::addColumn<bool>("aviso"); // the window says the outcome is unknown
    QTest::newRow("se cobró igual") << "ok" << "FINISHED" << kIntent << false;
    QTest::newRow("se canceló") << "ok" << "CANCELED" << QString() << false;
    QTest::newRow("sigue abierto") << "ok" << "OPEN" << QString() << true;
    // A refusal proves that no charge exists: no cancel, no query and no warning. The status in
    // this row and in the next is not asked for.
    QTest::newRow("no se abrió") << "rechazo" << "OPEN" << QString() << false;
    // Without a reply the charge may have been opened, but there is no id to cancel or look up.
    // The user has to be told to check the terminal.
    QTest::newRow("sin respuesta al abrir") << "corte" << "OPEN" << QString() << true;
}

// "Cancelar" while the intent is still being opened leaves at once; the charge is looked up after the
// dialog, and pedir() ends with what the look-up found.
void TestPoint::dejadoMientrasSeAbre()
{
    QFETCH(QString, apertura);
    QFETCH(QString, estado);
    QFETCH(QString, resultado);
    QFETCH(bool, aviso);
    Entorno e;
    e.dispositivos({dispositivo("T1")});
    // Kept as a reference because the row decides in steps what this one route does: first the
    // delay, then the reply, and for "corte" the cut.
    FakeRoute &intent = e.ruta("POST", QStringLiteral("/payment-intent")).delay(300ms);
    if (apertura == QLatin1String("rechazo"))
        intent.respond(422, Json {{"message", "Terminal ocupada"}});
    else
        intent.respond(201, Json {{"payment_intent_id", "pi-1"}});
    if (apertura == QLatin1String("corte"))
        intent.cutAfter(0);
    e.ruta("DELETE", QStringLiteral("/payment-intent/pi-1")).respond(200, Json::object());
    e.estado(estado.toLatin1().constData());
    auto [d, fin] = e.abrir();
    QPointer<PointChargeDialog> dialogo(d);
    // The press must come when the request has reached the service, so that what follows concerns
    // a charge possibly opened and not one never asked for.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("POST", QStringLiteral("/payment-intent")).size() == 1; }));
    QVERIFY(d->botonCerrar()->isEnabled());
    QTest::mouseClick(d->botonCerrar(), Qt::LeftButton);
    QVERIFY(!dialogo || !dialogo->isVisible());
    QVERIFY(!fin->done);
    // Releases the POST's answer, now that the dialog has closed. What runs from here on happens
    // without it.
    e.reloj.advance(300ms);
    QVERIFY(testkit::waitUntil([&] { return fin->done; }));
    // Nothing and an empty text are treated alike, which lets the rows write "none" as QString().
    QCOMPARE(fin->value->value_or(QString()), resultado);
    const bool abierto = apertura == QLatin1String("ok");
    // Only "ok" gives an id, and with it exactly one cancel and one look-up. With the other two
    // there is no address to send them to.
    QCOMPARE(e.cancelaciones(), abierto ? 1 : 0);
    QCOMPARE(e.consultas(), abierto ? 1 : 0);
    // Looked for in the window, since the dialog that started the charge is no longer there to
    // show anything. No bar at all counts as an empty text.
    SnackBar *barra = SnackBar::current(&e.ventana);
    QCOMPARE(barra ? barra->text() : QString(),
             aviso ? QStringLiteral("No sabemos si se cobró con Point: fijate en el Point o en \"Cobros con Point\" antes "
                                    "de volver a cobrar.")
                   : QString());
}

// With the check's replies trickling (from "Cancelar", or from the 90th second), "Cerrar" leaves; the
// check goes on after the dialog, and no second charge starts over the window until it ends.
void TestPoint::dejadoMientrasVerifica()
{
    Entorno e;
    e.dispositivos({dispositivo("T1")});
    e.ruta("POST", QStringLiteral("/payment-intent")).respond(201, Json {{"payment_intent_id", "pi-1"}});
    e.ruta("DELETE", QStringLiteral("/payment-intent/pi-1")).delay(5s).respond(200, Json::object());
    e.estado("OPEN");
    auto [d, fin] = e.abrir();
    QVERIFY(e.conIntent(d));
    // As in terminalQueNuncaResponde(): 88 s of polls that find OPEN, up to just before the limit.
    // The last tick is done by hand because tick() would wait for a query that comes only after
    // the cancel's held answer.
    for (int i = 1; i <= 44; ++i)
        e.tick();
    e.reloj.advance(2000ms); // the 45th tick: the cancel, whose answer takes 5 s
    QVERIFY(testkit::waitUntil([&] { return e.cancelaciones() == 1; }));
    QCOMPARE(d->texto(), QStringLiteral("Cancelando el cobro en el Point..."));
    QCOMPARE(d->botonCerrar()->text(), QStringLiteral("Cerrar"));
    QPointer<PointChargeDialog> dialogo(d);
    QTest::mouseClick(d->botonCerrar(), Qt::LeftButton);
    QVERIFY(!dialogo || !dialogo->isVisible());
    QVERIFY(!fin->done);

    // Another charge over the same window waits for this one's outcome.
    auto otro = testkit::start(PointChargeDialog::pedir(&e.ventana, 150000, &e.contenedor));
    // Refused on the spot, without waiting for any event: the outcome is already there, and it is
    // empty.
    QVERIFY(otro->done);
    QVERIFY(!otro->value->has_value());
    QCOMPARE(SnackBar::current(&e.ventana)->text(),
             QStringLiteral("Todavía estamos viendo cómo terminó el cobro anterior con Point. Esperá un momento y "
                            "volvé a tocar Cobrar."));
    // The refused attempt has asked the service for nothing; the one request is the first
    // charge's.
    QCOMPARE(e.pedidos("POST", QStringLiteral("/payment-intent")).size(), 1);

    // The card went through before the cancel: the sale goes on with the intent.
    e.estado("FINISHED");
    // The new status is in place before the cancel's answer is let through, and the look-up leaves
    // only after that answer, so it finds FINISHED.
    e.reloj.advance(5s);
    QVERIFY(testkit::waitUntil([&] { return fin->done; }));
    QCOMPARE(*fin->value, kIntent);
    QCOMPARE(e.cancelaciones(), 1);
    // 44 polls and one look-up, the same total as with the dialog open: leaving it neither repeats
    // nor skips the check.
    QCOMPARE(e.consultas(), 45);
}

// ---- the list ----

void TestPoint::listaAbreYPagina()
{
    Entorno e;
    // Each page has its own conditional route. `n` is captured by value, because the condition is
    // evaluated long after the loop has moved on.
    for (int n = 1; n <= 3; ++n)
        e.ruta("GET", QStringLiteral("/cobros"))
                .onlyIf([n](const FakeRequest &r) { return r.queryValue(QStringLiteral("page")) == QString::number(n); })
                .respond(200, paginaDe(n, 3));
    AppNavigator nav;
    auto *screen = new PointCobrosScreen;
    nav.push(screen);
    nav.show();
    QCOMPARE(screen->titulo(), QStringLiteral("Cobros con Point"));
    QVERIFY(screen->cargando());
    QVERIFY(testkit::waitUntil([&] { return !screen->cargando(); }));
    const auto *filas = screen->filas();
    // Three charges and the row "Cargar más", which is part of the model. Row numbers and counts
    // include it for as long as there are further pages.
    QCOMPARE(filas->rowCount(), 4);
    QCOMPARE(filas->tarjeta(3).titulo, QStringLiteral("Cargar más"));
    for (int n = 2; n <= 3; ++n) {
        // Always the last row: 3 for the second page, then 6 for the third once six charges are
        // loaded. Emitting the signal avoids having to scroll to the row and click it.
        Q_EMIT screen->lista()->activada(filas->rowCount() - 1);
        QVERIFY(testkit::waitUntil([&] { return !screen->cargando(); }));
        QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("page")), QString::number(n));
    }
    // The last page: no further row.
    QCOMPARE(filas->rowCount(), 9);
    // The last row is a charge and no longer an action. Three pages of three fill rows 0 to 8
    // exactly.
    QVERIFY(filas->fila(8).dato);
    QVERIFY(!screen->hayMas());
    // The refresh reloads from page 1.
    testkit::run(screen->cargar(true));
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("page")), QStringLiteral("1"));
    // Pages 2 and 3 are dropped and not kept behind the fresh page, so the list is back to three
    // charges and "Cargar más".
    QCOMPARE(filas->rowCount(), 4);
}

void TestPoint::cambioDeFiltroDescartaPaginaVieja()
{
    Entorno e;
    // Answers whatever the two conditional routes below do not take: the opening load and the
    // first page of Aprobados.
    e.ruta("GET", QStringLiteral("/cobros")).respond(200, paginaDe(1, 3));
    e.ruta("GET", QStringLiteral("/cobros"))
            .onlyIf([](const FakeRequest &r) { return r.queryValue(QStringLiteral("page")) == QLatin1String("2"); })
            .delay(300ms)
            .respond(200, paginaDe(2, 3));
    e.ruta("GET", QStringLiteral("/cobros"))
            .onlyIf([](const FakeRequest &r) { return r.queryValue(QStringLiteral("estado")) == QLatin1String("rechazado"); })
            .respond(200, pagina({cobro("r1", 500, "rechazado")}, 1, 1));
    AppNavigator nav;
    auto *screen = new PointCobrosScreen;
    nav.push(screen);
    nav.show();
    // Pressed while the opening load may still be under way, so this click already has to
    // supersede a request.
    QTest::mouseClick(screen->chips().at(1), Qt::LeftButton); // Aprobados
    QVERIFY(testkit::waitUntil([&] { return !screen->cargando() && screen->filas()->rowCount() == 4; }));
    Q_EMIT screen->lista()->activada(3); // "Cargar más": page 2 of Aprobados, slow
    // Page 2 must have left before the filter changes. Otherwise there would be no late reply and
    // the test would prove nothing.
    QVERIFY(testkit::waitUntil([&] { return e.servicio.lastRequest().queryValue(QStringLiteral("page")) == QLatin1String("2"); }));
    QTest::mouseClick(screen->chips().at(2), Qt::LeftButton); // Rechazados
    // The old rows go within the click and not when the new reply comes, so approved charges are
    // never seen under the chip for rejected ones.
    QCOMPARE(screen->filas()->rowCount(), 0);
    QVERIFY(testkit::waitUntil([&] { return screen->filas()->rowCount() == 1 && !screen->cargando(); }));
    // Then the old page arrives, late.
    e.reloj.advance(300ms);
    QVERIFY(testkit::waitUntil([&] { return e.quieto(); }));
    QCoreApplication::processEvents();
    // Had the late page been added, there would be four rows or more. Its arrival must not touch
    // the loading flag either, which is checked below.
    QCOMPARE(screen->filas()->rowCount(), 1);
    QCOMPARE(screen->filas()->fila(0).dato->id, QStringLiteral("r1"));
    QVERIFY(!screen->cargando());
}

void TestPoint::cargarMasFallaYReintenta()
{
    Entorno e;
    e.ruta("GET", QStringLiteral("/cobros")).respond(200, paginaDe(1, 3));
    // Kept to count its hits: only requests for page 2 reach it.
    FakeRoute &falla = e.ruta("GET", QStringLiteral("/cobros"))
                               .onlyIf([](const FakeRequest &r) { return r.queryValue(QStringLiteral("page")) == QLatin1String("2"); })
                               .respond(500, Json {{"message", "caído"}});
    AppNavigator nav;
    auto *screen = new PointCobrosScreen;
    nav.push(screen);
    nav.show();
    QVERIFY(testkit::waitUntil([&] { return !screen->cargando(); }));
    Q_EMIT screen->lista()->activada(3);
    QVERIFY(testkit::waitUntil([&] { return !screen->cargando(); }));
    QCOMPARE(falla.hits(), 1);
    // The three charges stay, and "Reintentar" takes the place of "Cargar más", so the count does
    // not change.
    QCOMPARE(screen->filas()->rowCount(), 4);
    QCOMPARE(screen->filas()->tarjeta(3).titulo, QStringLiteral("Reintentar"));
    Q_EMIT screen->lista()->activada(3);
    // Waits for the second hit too, because cargando() alone could still be false from before. The
    // retry asks for page 2 again and neither skips it nor starts over.
    QVERIFY(testkit::waitUntil([&] { return falla.hits() == 2 && !screen->cargando(); }));
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("page")), QStringLiteral("2"));
}

void TestPoint::recargaFallidaConservaFilas()
{
    Entorno e;
    e.ruta("GET", QStringLiteral("/cobros")).respond(200, paginaDe(1, 1));
    AppNavigator nav;
    auto *screen = new PointCobrosScreen;
    nav.push(screen);
    nav.show();
    QVERIFY(testkit::waitUntil([&] { return !screen->cargando(); }));
    // With a single page there is no extra row, so the count is just the charges.
    QCOMPARE(screen->filas()->rowCount(), 3);
    e.ruta("GET", QStringLiteral("/cobros")).respond(503, Json::object());
    testkit::run(screen->cargar(true));
    // A failed refresh does not empty the list: the three charges remain, and a fourth row offers
    // the retry.
    QCOMPARE(screen->filas()->rowCount(), 4);
    QCOMPARE(screen->filas()->tarjeta(3).titulo, QStringLiteral("Reintentar"));
    Q_EMIT screen->lista()->activada(3);
    QVERIFY(testkit::waitUntil([&] { return !screen->cargando(); }));
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("page")), QStringLiteral("2"));
}

void TestPoint::filas()
{
    Entorno e;
    Json sinVenta = cobro("a", 123456, "aprobado");
    sinVenta["mp_payment_id"] = "998877";
    // A state the screen does not know. It has to appear as "Pendiente", with that state's icon
    // and colour, and not fail the page.
    Json rara = cobro("b", 5, "en_proceso");
    rara["usuario"] = nullptr;
    rara["created_at"] = nullptr;
    const Json anulada = cobro("c", 100, "devuelto", {{"id", "v9"}, {"numero", 31}, {"estado", "anulada"}});
    e.ruta("GET", QStringLiteral("/cobros")).respond(200, pagina({sinVenta, rara, anulada}, 1, 1));
    AppNavigator nav;
    auto *screen = new PointCobrosScreen;
    nav.push(screen);
    nav.show();
    QVERIFY(testkit::waitUntil([&] { return !screen->cargando(); }));
    const auto *filas = screen->filas();
    QCOMPARE(filas->rowCount(), 3);

    const DatosTarjeta a = filas->tarjeta(0);
    QCOMPARE(a.titulo, QStringLiteral("$1234.56 · Aprobado"));
    const QString fecha = PointCobrosScreen::fecha(PointCobroModel::fromJson(sinVenta).createdAt);
    // Pins the format that the line above computed with the screen's own function; without it the
    // subtitle check would accept any format.
    QCOMPARE(fecha, QStringLiteral("05/03/2025 09:07"));
    QCOMPARE(a.subtitulo, fecha + QStringLiteral(" · Ana\nPago en Mercado Pago: 998877"));
    QCOMPARE(a.chips.size(), 1);
    // The warning goes only with money taken and no sale. Row b has no sale either, but it is not
    // approved and says so in plain text in its subtitle.
    QCOMPARE(a.chips.first().texto, QStringLiteral("Cobrado sin venta registrada"));
    QCOMPARE(a.chips.first().tono, Tone::Warning);
    QCOMPARE(a.icono, QStringLiteral("check_circle"));
    QCOMPARE(a.colorIcono, QColor(0xFF1E9E6F));

    const DatosTarjeta b = filas->tarjeta(1);
    QCOMPARE(b.titulo, QStringLiteral("$0.05 · Pendiente"));
    QCOMPARE(b.icono, QStringLiteral("schedule"));
    QCOMPARE(b.colorIcono, QColor(0xFFE8A23C));
    // With user and date both null, their parts and separators vanish instead of leaving an empty
    // line or a stray dot.
    QCOMPARE(b.subtitulo, QStringLiteral("Sin venta"));
    QVERIFY(b.chips.isEmpty());

    const DatosTarjeta c = filas->tarjeta(2);
    QCOMPARE(c.titulo, QStringLiteral("$1.00 · Devuelto"));
    QVERIFY(c.subtitulo.endsWith(QStringLiteral("\nVenta #31 (anulada)")));
    QCOMPARE(c.colorIcono, QColor(0xFFCC5B5B));
    // The arrow promises that the row opens something, so it depends on there being a sale, voided
    // or not.
    QVERIFY(c.chevron && !a.chevron && !b.chevron);

    // Rows without a sale do not react; a voided sale's row opens that sale.
    Q_EMIT screen->lista()->activada(0);
    Q_EMIT screen->lista()->activada(1);
    QCOMPARE(nav.depth(), 1);
    Q_EMIT screen->lista()->activada(2);
    QCOMPARE(nav.depth(), 2);
    QCOMPARE(nav.currentPage()->objectName(), QStringLiteral("VentaDetailScreen"));
    // The sale is opened by its id, "v9", and not by its visible number, 31.
    QCOMPARE(nav.currentPage()->property("ventaId").toString(), QStringLiteral("v9"));
}

void TestPoint::listaConDatosMalos()
{
    Entorno e;
    Json mala = cobro("m", 10);
    // The right digits, but as text. The strict read refuses it, and with it the whole page: the
    // good charge next to it is not shown either.
    mala["monto"] = "10";
    e.ruta("GET", QStringLiteral("/cobros")).respond(200, pagina({cobro("ok"), mala}, 1, 1));
    AppNavigator nav;
    auto *screen = new PointCobrosScreen;
    nav.push(screen);
    nav.show();
    QVERIFY(testkit::waitUntil([&] { return !screen->cargando(); }));
    QCOMPARE(screen->filas()->rowCount(), 0);
    QVERIFY(screen->textoVacio()->isVisible());
    QCOMPARE(screen->textoVacio()->text(), QStringLiteral("No pudimos cargar los cobros."));
    QVERIFY(screen->reintentar()->isVisible());

    e.ruta("GET", QStringLiteral("/cobros")).respond(200, pagina(Json::array(), 1, 1));
    QTest::mouseClick(screen->reintentar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return !screen->cargando(); }));
    // An empty list and a failed load share the label but not the text, and only the failure
    // offers the retry button.
    QCOMPARE(screen->textoVacio()->text(), QStringLiteral("No hay cobros para mostrar."));
    QVERIFY(!screen->reintentar()->isVisible());
}

// Each stage of the dialog, against the stand-in's data (run by scripts/screenshots.sh).
void TestPoint::screenshots()
{
    // Needs a folder to write to, so an ordinary run skips it before any service is set up.
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    Entorno e;
    QString error;
    QVERIFY2(loadRouteFiles(e.servicio, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error),
             qPrintable(error));
    e.cliente->setToken(QStringLiteral("demo-token-quelvara"));
    e.ventana.setWindowTitle(QStringLiteral("Cobrar con Point"));
    e.ventana.resize(560, 420);
    // Kept as a lambda returning nothing because QVERIFY leaves the function it is in: a photo
    // that fails ends only the lambda, and the remaining scenes are still taken.
    const auto foto = [&](PointChargeDialog *d, const QString &nombre) {
        QVERIFY(testkit::foto(d, nombre));
    };
    // Loading (the terminals never answer), choosing (two terminals), the activation (none ready).
    {
        FakeRoute &colgada = e.ruta("GET", QStringLiteral("/devices")).hang();
        Q_UNUSED(colgada);
        auto [d, fin] = e.abrir(235000);
        foto(d, QStringLiteral("point-1-cargando"));
        d->done(QDialog::Rejected);
        // The hung request ends at its time-out; later scenes wait for the client to be quiet.
        e.reloj.advance(16000ms);
        QVERIFY(testkit::waitUntil([&] { return e.quieto(); }));
    }
    // Takes away the hanging route of the first scene. Everything goes at once, so the route files
    // have to be loaded again.
    e.servicio.clearRoutes();
    QVERIFY(loadRouteFiles(e.servicio, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error));
    {
        auto [d, fin] = e.abrir(235000);
        QVERIFY(testkit::waitUntil([&] { return d->etapa() == QStringLiteral("_Etapa.eligiendoDispositivo"); }));
        foto(d, QStringLiteral("point-2-eligiendo"));
        auto *vista = d->terminales()->vista();
        QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, vista->visualRect(vista->model()->index(0, 0)).center());
        QVERIFY(e.conIntent(d));
        foto(d, QStringLiteral("point-4-esperando"));
        e.reloj.advance(2000ms);
        // The stand-in answers the query 3 s after it arrives.
        QVERIFY(testkit::waitUntil([&] {
            // The intent's id comes from the route files here, so consultas(), which is tied to
            // "pi-1", cannot be used and the path is searched for its fixed part.
            for (const FakeRequest &r : e.servicio.requests())
                if (r.method == "GET" && r.path.contains("/payment-intent/"))
                    return true;
            return false;
        }));
        // Moved only after the query has arrived, as the answer's delay counts from that moment.
        // Advancing earlier would leave the reply waiting for time that has already passed.
        e.reloj.advance(3000ms);
        QVERIFY(testkit::waitUntil([&] { return d->etapa() == QStringLiteral("_Etapa.aprobado"); }));
        foto(d, QStringLiteral("point-5-aprobado"));
        e.reloj.advance(600ms);
        QVERIFY(testkit::waitUntil([&] { return fin->done; }));
    }
    {
        e.ruta("GET", QStringLiteral("/devices"))
                .respond(200, Json {{"devices", Json::array()}, {"otros_dispositivos", {dispositivo("NEWLAND_N950__NS00123456")}}});
        auto [d, fin] = e.abrir(235000);
        QVERIFY(testkit::waitUntil([&] { return d->etapa() == QStringLiteral("_Etapa.activandoModo"); }));
        foto(d, QStringLiteral("point-3-activando"));
        QTest::mouseClick(d->botonActivar(), Qt::LeftButton);
        QVERIFY(testkit::waitUntil([&] { return d->etapa() == QStringLiteral("_Etapa.error"); }));
        foto(d, QStringLiteral("point-6-error-activado"));
        d->done(QDialog::Rejected);
    }
    {
        e.ruta("GET", QStringLiteral("/devices")).respond(200, Json {{"devices", {dispositivo("PAX_A910__SMARTPOS1495357742")}}});
        e.ruta("GET", QStringLiteral("/payment-intent/{id}")).respond(200, Json {{"status", "OPEN"}});
        // The service remembers the charges of the earlier scenes. Without this count conIntent()
        // would wait for a total of 1 that has already been exceeded.
        const qsizetype antes = e.pedidos("POST", QStringLiteral("/payment-intent")).size();
        auto [d, fin] = e.abrir(235000);
        QVERIFY(e.conIntent(d, antes));
        // 45 ticks of 2 s reach the limit of 90 s, where the charge still open gives the warning.
        // Waiting for quiet stands in for tick(), which counts queries of "pi-1" only.
        for (int i = 0; i < 45; ++i) {
            e.reloj.advance(2000ms);
            QVERIFY(testkit::waitUntil([&] { return e.quieto(); }));
        }
        QVERIFY(testkit::waitUntil([&] { return d->etapa() == QStringLiteral("_Etapa.error"); }));
        foto(d, QStringLiteral("point-7-error-abierto"));
        d->done(QDialog::Rejected);
    }
}

// The .moc file is included after this because a class with Q_OBJECT is declared in a source file;
// without it the code that lets QtTest find the slots would not be built in.
QUELVARA_TEST_MAIN(TestPoint)
#include "tst_point.moc"
