// The point of sale against the fake service and a real local store, offscreen: the charge flow by
// payment method (cash, card through the Point terminal or not, current account), the retry of a
// refused sale, the Point charge kept with the cart, the layouts at 900 and 901, F12, the customer's
// discount, the result dialog, and a sale registered while the screen is away.

#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "core/platform/app_services.h"
#include "core/theme/app_theme.h"
#include "core/widgets/campo_con_error.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "providers/arca_providers.h"
#include "providers/cart_providers.h"
#include "providers/ventas_providers.h"
#include "registro_pruebas.h"
#include "screens/pos/widgets/point_charge_dialog.h"
#include "screens/pos/pos_screen.h"
#include "screens/comun/articulo_search_field.h"
#include "screens/pos/widgets/cart_list.h"
#include "screens/pos/widgets/efectivo_pago_dialog.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

const QString kApiPos = QStringLiteral("/gestion/api");

// A customer whose discount is a whole percentage; 0 means no discount.
ClienteModel clienteCon(qint64 porcentaje)
{
    ClienteModel c;
    c.id = QStringLiteral("cli-1");
    c.nombre = QStringLiteral("Ana");
    c.porcentajeDescuento = porcentaje;
    return c;
}

// Prices are in cents: 2500 is shown as "$ 25". The list price and the current price are equal, so
// no offer comes into the figures.
ArticuloModel articulo(const QString &id, qint64 precio)
{
    ArticuloModel a;
    a.id = id;
    a.descripcion = QStringLiteral("Artículo ") + id;
    a.precioVenta = precio;
    a.precioVigente = precio;
    return a;
}

// The service's answer to a registered sale. Its total and its "X" are fixed whatever was sent, so
// the tests read the request's body to learn what the screen asked for. Without a `comprobante`
// the field is null and the sale has no invoice.
Json ventaJson(const char *forma = "efectivo", Json comprobante = nullptr)
{
    return Json {{"id", "v-1"},           {"numero", 41},       {"total", 2500},
                 {"forma_pago", forma},   {"tipo_comprobante", "X"}, {"comprobante_arca", std::move(comprobante)}};
}

// An authorised invoice whose figures agree, 2066 + 434 = 2500. The type's name and the full
// number also make up the name of the printed document.
Json comprobanteAutorizado()
{
    return Json {{"id", "c1"},
                 {"estado", "autorizado"},
                 {"letra", "B"},
                 {"tipo", 6},
                 {"punto_venta", 3},
                 {"nombre_tipo", "Factura B"},
                 {"numero_completo", "0003-00000042"},
                 {"cae", "74123456789012"},
                 {"cae_vence", "2026-12-27"},
                 {"importe_total", 2500},
                 {"importe_neto", 2066},
                 {"importe_iva", 434},
                 {"qr_url", "https://www.arca.gob.ar/fe/qr/?p=abc"}};
}

// One point of sale with its world. The fake clock is installed before the service and the client
// are built, so delays and timers follow it. The window is declared after the container and is
// destroyed before it, together with the screen that uses the container.
struct Entorno
{
    testkit::FakePlatform plataforma;
    FakeClock reloj;
    FakeClock::Installed instalado {reloj};
    FakeService servicio;
    QTemporaryDir dir;
    std::shared_ptr<ApiClient> cliente = std::make_shared<ApiClient>(servicio.url(kApiPos));
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) { return cliente; }),
                                 state::override(appDatabaseProvider, [this](state::Ref &) { return db; })};
    QWidget ventana;
    // The screen in the window now. The window owns it; a test may delete it to leave the screen
    // and call `abrir` to come back.
    PosScreen *pos = nullptr;

    // `vinculada` says whether a Mercado Pago account is linked and `arcaActiva` whether
    // electronic invoicing is on. The width chooses between the two layouts.
    explicit Entorno(bool vinculada = false, bool arcaActiva = false, int ancho = 1280,
                     QStringList permisos = {QStringLiteral("ingresar_ventas")})
    {
        plataforma.setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1"));
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba(permisos));
        // These routes answer what the screen asks for on its own. They are set before `abrir`, as
        // the constructor ends by waiting until no request is under way.
        servicio.on("GET", kApiPos + QStringLiteral("/caja/actual")).respond(404, Json::object());
        servicio.on("GET", kApiPos + QStringLiteral("/notificaciones")).respond(200, Json {{"total", 0}, {"data", Json::array()}});
        servicio.on("GET", kApiPos + QStringLiteral("/tenant/mercadopago/status")).respond(200, Json {{"connected", vinculada}});
        servicio.on("GET", kApiPos + QStringLiteral("/arca/estado"))
                .respond(200, Json {{"activo", arcaActiva}, {"ambiente", "homologacion"}, {"razon_social", "Demo"}});
        servicio.on("GET", kApiPos + QStringLiteral("/clientes")).respond(200, Json {{"data", Json::array()}, {"current_page", 1}, {"last_page", 1}, {"total", 0}});
        ventana.resize(ancho, 800);
        auto *l = new QVBoxLayout(&ventana);
        // Without margins the screen is exactly as wide as the window, which the tests at 900 and
        // 901 depend on.
        l->setContentsMargins(0, 0, 0, 0);
        abrir();
        ventana.show();
        QVERIFY(QTest::qWaitForWindowExposed(&ventana));
        QVERIFY(testkit::waitUntil([&] { return testkit::requestsUnderWay(*cliente) == 0; }));
    }
    // Builds a new screen over the same container, so the cart and a charge already made are found
    // again while the screen's own choices start afresh.
    void abrir()
    {
        pos = new PosScreen(&contenedor);
        ventana.layout()->addWidget(pos);
    }
    // The notifier the screen listens to: changing the cart here is what a search or a scan would
    // do.
    std::shared_ptr<CartNotifier> cart() { return contenedor.read(cartNotifierProvider); }
    QList<FakeRequest> ventas() const { return servicio.requestsTo("POST", (kApiPos + QStringLiteral("/ventas")).toUtf8()); }
    FakeRoute &rutaVentas() { return servicio.on("POST", kApiPos + QStringLiteral("/ventas")); }
    // Looks first among the visible top-level windows and then below the test window. The second
    // search does not ask for visibility, so a closed dialog under the window still counts until
    // it is deleted, and "no dialog" means it is really gone.
    template<typename D>
    D *dialogo() const
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (auto *d = qobject_cast<D *>(w); d && d->isVisible())
                return d;
        }
        return ventana.findChild<D *>();
    }
    // A real click, so a disabled button charges nothing, as for the user.
    void cobrar() { QTest::mouseClick(pos->cobrar(), Qt::LeftButton); }
    bool quieto() const { return testkit::requestsUnderWay(*cliente) == 0; }
    // No sale sent: once the action's events have run and every request under way has been answered
    // (a request exists from its send until its reply, by which time the log has it), none in the log.
    bool ningunaVenta()
    {
        QCoreApplication::processEvents();
        return testkit::waitUntil([&] { return quieto(); }) && ventas().isEmpty();
    }
    // The text of the notice now on the screen, empty when there is none.
    QString snack() const
    {
        SnackBar *s = SnackBar::current(pos);
        return s ? s->text() : QString();
    }
    // The terminal charge approved: one terminal, the intent "pi-1", its state FINISHED at the first poll.
    void pointAprueba()
    {
        const QString mp = kApiPos + QStringLiteral("/tenant/mercadopago");
        servicio.on("GET", mp + QStringLiteral("/devices")).respond(200, Json {{"devices", {{{"id", "T1"}, {"operating_mode", "PDV"}}}}});
        servicio.on("POST", mp + QStringLiteral("/payment-intent")).respond(201, Json {{"payment_intent_id", "pi-1"}});
        servicio.on("GET", mp + QStringLiteral("/payment-intent/pi-1")).respond(200, Json {{"status", "FINISHED"}});
    }
    // Waits for the terminal dialog to end approved.
    bool terminarPoint()
    {
        PointChargeDialog *d = nullptr;
        // Waits for the stage and also for no request under way. The next poll is then on the
        // clock; advancing earlier would pass over a timer not yet set.
        if (!testkit::waitUntil([&] { return (d = dialogo<PointChargeDialog>()) && d->etapa() == QStringLiteral("_Etapa.esperandoPago") && quieto(); }))
            return false;
        // Brings the poll that reads FINISHED.
        reloj.advance(2000ms);
        if (!testkit::waitUntil([&] { return d->etapa() == QStringLiteral("_Etapa.aprobado"); }))
            return false;
        // The approved dialog stays up for a moment and closes by itself once the clock moves on.
        reloj.advance(600ms);
        return testkit::waitUntil([&] { return !dialogo<PointChargeDialog>(); });
    }
    // The cash dialog: `monto` typed and confirmed, or closed without confirming.
    bool efectivo(const QString &monto)
    {
        EfectivoPagoDialog *d = nullptr;
        // The assignment inside the condition keeps the dialog that was found for the lines below.
        if (!testkit::waitUntil([&] { return (d = dialogo<EfectivoPagoDialog>()) != nullptr; }))
            return false;
        if (monto.isEmpty()) {
            d->reject();
        } else {
            testkit::typeText(d->campoMonto()->findChild<QLineEdit *>(), monto);
            QTest::mouseClick(d->confirmar(), Qt::LeftButton);
        }
        // True only if the dialog went away. An amount too low leaves the confirm button disabled,
        // the dialog open and this wait failing.
        return testkit::waitUntil([&] { return !dialogo<EfectivoPagoDialog>(); });
    }
};

} // namespace

// The tests share nothing but what `initTestCase` sets up; each builds its own `Entorno` and so
// its own cart, store and clock.
class TestPos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cobro_data();
    void cobro();
    void tarjetaAprobadaLuego422();
    void cobroPointDeOtraVenta();
    void vaciarOlvidaElCobroPoint();
    void anchos_data();
    void anchos();
    void f12();
    void descuentoDelCliente();
    void efectivoConMiles();
    void totalQueNoEntra_data();
    void totalQueNoEntra();
    void emparejarSeVe();
    void tabDesdeLaBusqueda();
    void textosDelResultado_data();
    void textosDelResultado();
    void ventaRegistradaFueraDePantalla();
    void imprimirDesdeElResultado();
    void ventaSinConexionConservaLaFactura();
    void cartListRedibujaUnaFila();
};

void TestPos::initTestCase()
{
    // Done once for the run, on the channel's single instance. The printing test needs it to see
    // its previews.
    appservices::registerPrinting(PlatformChannel::instance());
    // The screen as it is drawn: its sizes and colours come from the theme.
    AppTheme::light().applyToApplication();
}

void TestPos::cobro_data()
{
    QTest::addColumn<QString>("forma");
    QTest::addColumn<bool>("vinculada");
    QTest::addColumn<bool>("arca");
    QTest::addColumn<QString>("efectivo"); // typed in the cash dialog; "" closes it
    QTest::addColumn<bool>("conCliente");
    // False means that no sale may leave the screen and that the cart, the customer and the method
    // stay.
    QTest::addColumn<bool>("registra");
    QTest::addColumn<QString>("mpOrderId"); // "" none
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("aviso");

    // The cart in these rows is one article of 2500 cents, $ 25. Here the cash dialog is closed,
    // so nothing is sent.
    QTest::newRow("efectivo cancelado") << "efectivo" << false << false << "" << false << false << "" << "" << "";
    // "30" is $ 30 against a total of $ 25, enough to confirm.
    QTest::newRow("efectivo confirmado") << "efectivo" << false << false << "30" << false << true << "" << "X" << "";
    // Without a linked account there is no terminal to ask: the card sale goes out directly and
    // carries no payment reference.
    QTest::newRow("tarjeta sin cuenta vinculada") << "tarjeta" << false << false << "" << false << true << "" << "X" << "";
    // The reference of the terminal's payment, "pi-1", travels with the sale.
    QTest::newRow("tarjeta con Point") << "tarjeta" << true << false << "" << false << true << "pi-1" << "X" << "";
    // The account is linked, yet this method is registered without the terminal. The terminal
    // belongs to "tarjeta".
    QTest::newRow("mercado_pago no abre el Point") << "mercado_pago" << true << false << "" << false << true << "" << "X" << "";
    QTest::newRow("cuenta corriente sin cliente")
            << "cuenta_corriente" << false << false << "" << false << false << "" << ""
            << "Elegí un cliente para vender a cuenta corriente";
    QTest::newRow("cuenta corriente con cliente") << "cuenta_corriente" << false << false << "" << true << true << "" << "X" << "";
    // With invoicing active the sale asks for "F" without anybody touching the switch, which
    // starts on.
    QTest::newRow("factura con ARCA activo") << "transferencia" << false << true << "" << false << true << "" << "F" << "";
}

void TestPos::cobro()
{
    QFETCH(QString, forma);
    QFETCH(bool, vinculada);
    QFETCH(bool, arca);
    QFETCH(QString, efectivo);
    QFETCH(bool, conCliente);
    QFETCH(bool, registra);
    QFETCH(QString, mpOrderId);
    QFETCH(QString, tipo);
    QFETCH(QString, aviso);

    Entorno e(vinculada, arca);
    // The link is read from the service after opening. Charging a card before it is known would
    // take the way without a terminal.
    QVERIFY(testkit::waitUntil([&] { return e.pos->cuentaVinculada() == vinculada; }));
    QCOMPARE(e.pos->interruptorFactura()->isVisibleTo(e.pos), arca);
    // The answer has to be in place before the click, as some methods send the sale straight away.
    e.rutaVentas().respond(201, ventaJson(forma.toUtf8().constData()));
    if (vinculada)
        e.pointAprueba();
    e.cart()->agregar(articulo(QStringLiteral("a"), 2500));
    e.pos->setFormaPago(forma);
    if (conCliente)
        e.pos->setCliente(clienteCon(0));
    e.cobrar();

    if (forma == QLatin1String("efectivo"))
        QVERIFY(e.efectivo(efectivo));
    if (forma == QLatin1String("tarjeta") && vinculada)
        QVERIFY(e.terminarPoint());
    // For the linked card the dialog has ended by now; for the other rows it must not have opened.
    QVERIFY(!e.dialogo<PointChargeDialog>());
    if (registra) {
        // Waits for the reply as well as for the request, so the checks below see the sale
        // finished.
        QVERIFY(testkit::waitUntil([&] { return e.ventas().size() == 1 && e.quieto(); }));
    } else {
        // Refused on the spot (the cash dialog closed, or no customer).
        QVERIFY(e.ningunaVenta());
    }
    if (!aviso.isEmpty())
        QCOMPARE(e.snack(), aviso);
    if (!registra) {
        // Nothing lost: the cart, the customer and the method stay.
        QCOMPARE(e.contenedor.read(cartProvider).size(), 1);
        QCOMPARE(e.pos->formaPago(), forma);
        return;
    }
    const Json cuerpo = e.ventas().first().json();
    QCOMPARE(QString::fromStdString(cuerpo["forma_pago"]), forma);
    QCOMPARE(QString::fromStdString(cuerpo["tipo_comprobante"]), tipo);
    // The key is absent when there was no terminal payment, rather than sent empty.
    QCOMPARE(cuerpo.contains("mp_order_id"), !mpOrderId.isEmpty());
    if (!mpOrderId.isEmpty())
        QCOMPARE(QString::fromStdString(cuerpo["mp_order_id"]), mpOrderId);
    QCOMPARE(cuerpo.contains("cliente_id"), conCliente);
    QVERIFY(testkit::waitUntil([&] { return e.pos->dialogoResultado() != nullptr; }));
    // A registered sale clears the cart and the customer but keeps the method for the next one.
    QVERIFY(e.contenedor.read(cartProvider).isEmpty());
    QVERIFY(!e.pos->cliente());
    QCOMPARE(e.pos->formaPago(), forma); // the method stays
    QCOMPARE(e.ventas().size(), 1);
}

// Card approved on the terminal, then the service refuses the sale: "Cobrar" again sends the same id
// and the same payment intent without opening the terminal, also after leaving the screen.
void TestPos::tarjetaAprobadaLuego422()
{
    Entorno e(true);
    QVERIFY(testkit::waitUntil([&] { return e.pos->cuentaVinculada(); }));
    e.pointAprueba();
    // The reference is kept because the same route changes its answer further down, from 422 to
    // 201.
    auto &ventas = e.rutaVentas().respond(422, Json {{"message", "Sin stock"}, {"errors", Json::object()}});
    e.cart()->agregar(articulo(QStringLiteral("a"), 2500));
    e.pos->setFormaPago(QStringLiteral("tarjeta"));
    e.cobrar();
    QVERIFY(e.terminarPoint());
    QVERIFY(testkit::waitUntil([&] { return e.ventas().size() == 1 && e.quieto(); }));
    QVERIFY(testkit::waitUntil([&] { return e.snack() == QStringLiteral("No pudimos registrar la venta. Probá de nuevo."); }));
    // A refused sale leaves the cart in place to be charged again.
    QCOMPARE(e.contenedor.read(cartProvider).size(), 1);

    // Away and back: a new screen, the same cart and charge.
    delete e.pos;
    e.abrir();
    // Without this wait the account would not yet count as linked, and a missing terminal dialog
    // would prove nothing.
    QVERIFY(testkit::waitUntil([&] { return e.pos->cuentaVinculada() && e.quieto(); }));
    // A new screen starts on cash, so the card has to be chosen again.
    e.pos->setFormaPago(QStringLiteral("tarjeta"));
    ventas.respond(201, ventaJson("tarjeta"));
    // Taken before the second attempt; the number must not grow, or the customer would be charged
    // twice.
    const int intents = int(e.servicio.requestsTo("POST", "/gestion/api/tenant/mercadopago/payment-intent").size());
    e.cobrar();
    QVERIFY(!e.dialogo<PointChargeDialog>());
    QVERIFY(testkit::waitUntil([&] { return e.ventas().size() == 2 && e.quieto(); }));
    QCOMPARE(e.servicio.requestsTo("POST", "/gestion/api/tenant/mercadopago/payment-intent").size(), intents);
    const Json a = e.ventas().at(0).json();
    const Json b = e.ventas().at(1).json();
    // Both attempts carry the same id and the same payment, so they stand for one sale and not
    // two.
    QCOMPARE(b["id"], a["id"]);
    QCOMPARE(b["mp_order_id"], "pi-1");
    QCOMPARE(a["mp_order_id"], "pi-1");
    QVERIFY(testkit::waitUntil([&] { return e.pos->dialogoResultado() != nullptr; }));
    // Once the sale is registered its payment is forgotten, so the next cart cannot use it.
    QVERIFY(!e.cart()->cobroPoint());
}

// The charge belongs to one card amount: another method or another total sends nothing.
void TestPos::cobroPointDeOtraVenta()
{
    Entorno e(true);
    e.cart()->agregar(articulo(QStringLiteral("a"), 2500));
    // Puts an approved payment of $ 25 into the cart directly, with no terminal involved.
    e.cart()->guardarCobroPoint(CobroPoint {QStringLiteral("pi-9"), 2500});
    e.rutaVentas().respond(201, ventaJson());
    QVERIFY(testkit::waitUntil([&] { return e.quieto(); }));

    e.pos->setFormaPago(QStringLiteral("efectivo"));
    e.cobrar();
    const QString aviso = QStringLiteral("Ya se cobraron $ 25 con Point para esta venta: volvé a tarjeta con ese total.");
    // Read right after the click: the refusal comes before any dialog or request.
    QCOMPARE(e.snack(), aviso);
    QVERIFY(!e.dialogo<EfectivoPagoDialog>());

    e.pos->setFormaPago(QStringLiteral("tarjeta"));
    // The total becomes 2600 cents while the payment was for 2500, so the card does not match
    // either.
    e.cart()->agregar(articulo(QStringLiteral("b"), 100));
    e.cobrar();
    QCOMPARE(e.snack(), aviso);
    QVERIFY(e.ningunaVenta());

    // Back to that total by card: sent with the reference, no terminal.
    e.cart()->quitar(QStringLiteral("b"));
    e.cobrar();
    QVERIFY(testkit::waitUntil([&] { return e.ventas().size() == 1 && e.quieto(); }));
    QCOMPARE(e.ventas().first().json()["mp_order_id"], "pi-9");
    QVERIFY(!e.dialogo<PointChargeDialog>());
}

// Emptying the cart gives up the sale the payment belonged to, whereas adding a line does not.
void TestPos::vaciarOlvidaElCobroPoint()
{
    Entorno e;
    e.cart()->agregar(articulo(QStringLiteral("a"), 2500));
    e.cart()->guardarCobroPoint(CobroPoint {QStringLiteral("pi-9"), 2500});
    e.cart()->agregar(articulo(QStringLiteral("b"), 100)); // other lines keep it
    QVERIFY(e.cart()->cobroPoint());
    e.cart()->vaciar();
    QVERIFY(!e.cart()->cobroPoint());
}

// The two widths on either side of the change: 900 is still the narrow layout and 901 the first
// desktop one.
void TestPos::anchos_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<bool>("escritorio");
    QTest::newRow("900") << 900 << false;
    QTest::newRow("901") << 901 << true;
}

void TestPos::anchos()
{
    QFETCH(int, ancho);
    QFETCH(bool, escritorio);
    Entorno e(false, false, ancho);
    // The layout decides the rest together: the shortcuts' row, the bottom bar, the button's
    // height and the compact cart.
    QCOMPARE(e.pos->escritorio(), escritorio);
    QCOMPARE(e.pos->atajos()->isVisibleTo(e.pos), escritorio);
    QCOMPARE(e.pos->barraInferior()->isVisibleTo(e.pos), !escritorio);
    QCOMPARE(e.pos->cobrar()->height(), escritorio ? 64 : 56);
    QCOMPARE(e.pos->carrito()->compacto(), !escritorio);
    e.cart()->agregar(articulo(QStringLiteral("a"), 2500));
    // The key is named only where the shortcuts are shown.
    QCOMPARE(e.pos->cobrar()->text(), escritorio ? QStringLiteral("Cobrar  (F12)") : QStringLiteral("Cobrar"));
    QCOMPARE(e.pos->formaPago(), QStringLiteral("efectivo"));
    QVERIFY(!e.pos->cliente());
    // The invoice choice starts on even here, where invoicing is not active and the switch is
    // hidden. The choice alone asks for nothing: in `cobro` the rows without ARCA send "X".
    QVERIFY(e.pos->facturaElectronica());
}

// F12 charges only with lines and nothing loading; F2 goes to the search.
void TestPos::f12()
{
    Entorno e;
    QTest::keyClick(e.pos, Qt::Key_F2);
    QVERIFY(testkit::waitUntil([&] { return QApplication::focusWidget() == e.pos->buscador()->campo(); }));
    // Takes the focus out of the search field, so the key goes to the screen itself.
    e.pos->setFocus();
    // A transfer opens no dialog on the way, so a sale sent by mistake would show up in the log at
    // once.
    e.pos->setFormaPago(QStringLiteral("transferencia"));
    // The cart is empty: the shortcut must obey the same rule as the disabled button.
    QTest::keyClick(e.pos, Qt::Key_F12);
    QVERIFY(e.ningunaVenta());
    QVERIFY(!e.pos->cobrar()->isEnabled());

    e.cart()->agregar(articulo(QStringLiteral("a"), 2500));
    // The delay runs on the fake clock, so the answer is held until the clock advances and
    // "loading" lasts as long as the test needs.
    e.rutaVentas().delay(300ms).respond(201, ventaJson("transferencia"));
    QVERIFY(e.pos->cobrar()->isEnabled());
    QTest::keyClick(e.pos, Qt::Key_F12);
    QVERIFY(testkit::waitUntil([&] { return !e.pos->cobrar()->isEnabled(); }));
    QVERIFY(testkit::waitUntil([&] { return e.ventas().size() == 1; }));
    // The service holds the answer: the sale is loading.
    QTest::keyClick(e.pos, Qt::Key_F12); // loading: nothing more
    QCoreApplication::processEvents();
    // Still the first request alone: the second key press added none.
    QCOMPARE(testkit::requestsUnderWay(*e.cliente, "POST", QStringLiteral("/ventas")), 1);
    e.reloj.advance(300ms);
    QVERIFY(testkit::waitUntil([&] { return e.pos->dialogoResultado() != nullptr && e.quieto(); }));
    QCOMPARE(e.ventas().size(), 1);
}

// 1005 cents at 10 %: 904 shown, with the subtotal and the discount over it, and asked for in the
// cash dialog.
void TestPos::descuentoDelCliente()
{
    Entorno e;
    e.cart()->agregar(articulo(QStringLiteral("a"), 1005));
    QCOMPARE(e.pos->total()->text(), QStringLiteral("$ 10,05"));
    QVERIFY(!e.pos->descuento()->isVisibleTo(e.pos));
    e.pos->setCliente(clienteCon(10));
    // 10 % of 1005 is 100.5 cents. The discount shown is 101 and the total 904, so the two figures
    // add up to the subtotal exactly.
    QCOMPARE(e.pos->totalMostrado(), 904);
    QCOMPARE(e.pos->total()->text(), QStringLiteral("$ 9,04"));
    QVERIFY(e.pos->descuento()->isVisibleTo(e.pos));
    QCOMPARE(e.pos->subtotal()->text(), QStringLiteral("$ 10,05"));
    QCOMPARE(e.pos->etiquetaDescuento()->text(), QStringLiteral("Descuento (10 %)"));
    QCOMPARE(e.pos->descuento()->text(), QStringLiteral("-$ 1,01"));
    // The lines follow the cart; a customer without a discount has none.
    e.cart()->agregar(articulo(QStringLiteral("b"), 3795));
    QCOMPARE(e.pos->subtotal()->text(), QStringLiteral("$ 48"));
    QCOMPARE(e.pos->descuento()->text(), QStringLiteral("-$ 4,80"));
    QCOMPARE(e.pos->total()->text(), QStringLiteral("$ 43,20"));
    e.pos->setCliente(clienteCon(0));
    QVERIFY(!e.pos->descuento()->isVisibleTo(e.pos));
    QCOMPARE(e.pos->total()->text(), QStringLiteral("$ 48"));
    // Back to 1005 cents and, with the customer of 10 %, to a total of 904.
    e.cart()->quitar(QStringLiteral("b"));
    e.pos->setCliente(clienteCon(10));
    e.cobrar();
    EfectivoPagoDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (d = e.dialogo<EfectivoPagoDialog>()) != nullptr; }));
    // One cent short of the discounted total, so it cannot be confirmed; 9,04 is exactly enough.
    // Had the dialog asked for the undiscounted 10,05, the second amount would fail too.
    testkit::typeText(d->campoMonto()->findChild<QLineEdit *>(), QStringLiteral("9,03"));
    QVERIFY(!d->puedeConfirmar());
    d->campoMonto()->findChild<QLineEdit *>()->clear();
    testkit::typeText(d->campoMonto()->findChild<QLineEdit *>(), QStringLiteral("9,04"));
    QVERIFY(d->puedeConfirmar());
    d->reject();
    QVERIFY(testkit::waitUntil([&] { return !e.dialogo<EfectivoPagoDialog>(); }));
    // Closing the cash dialog loses neither the lines nor the customer.
    QCOMPARE(e.contenedor.read(cartProvider).size(), 1);
    QCOMPARE(e.pos->cliente()->id, QStringLiteral("cli-1"));
}

// The total is shown with a "." for the thousands: the cash dialog reads what is typed the same way.
void TestPos::efectivoConMiles()
{
    Entorno e;
    e.cart()->agregar(articulo(QStringLiteral("a"), 909000));
    QCOMPARE(e.pos->total()->text(), QStringLiteral("$ 9.090"));
    e.rutaVentas().respond(201, ventaJson());
    e.cobrar();
    EfectivoPagoDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (d = e.dialogo<EfectivoPagoDialog>()) != nullptr; }));
    // $ 10.000 against $ 9.090 leaves 91000 cents, $ 910, of change. With the "." read as a
    // decimal point this would be $ 10 and too little.
    testkit::typeText(d->campoMonto()->editor(), QStringLiteral("10.000"));
    QCOMPARE(d->campoMonto()->text(), QStringLiteral("10.000"));
    QCOMPARE(d->vueltoCentavos(), std::optional<qint64>(91000));
    QVERIFY(d->puedeConfirmar());
    QTest::mouseClick(d->confirmar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return e.ventas().size() == 1; }));
}

// The sizes cover a wide desktop, the narrowest desktop layout and the narrow one.
void TestPos::totalQueNoEntra_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("alto");
    QTest::newRow("1440 x 900") << 1440 << 900;
    QTest::newRow("901: el panel más angosto") << 901 << 700;
    QTest::newRow("800 x 600") << 800 << 600;
}

// The largest totals with a customer's discount: the figures get smaller until they fit, nothing is
// cut and the panel keeps its width.
void TestPos::totalQueNoEntra()
{
    QFETCH(int, ancho);
    QFETCH(int, alto);
    Entorno e(false, false, ancho);
    e.ventana.resize(ancho, alto);
    // 90 million million pesos in cents; less 20 % it gives the 72.000.000.000.000 expected below.
    e.cart()->agregar(articulo(QStringLiteral("a"), 9'000'000'000'000'000));
    e.pos->setCliente(clienteCon(20));
    QCOMPARE(e.pos->total()->text(), QStringLiteral("$ 72.000.000.000.000"));
    // The layout has to settle first, since the figure's font depends on the width it is given.
    QCoreApplication::processEvents();
    CifraAjustada *total = e.pos->total();
    const QFont f = total->fuenteAjustada();
    // Measured with the font actually used, against the space inside the label's margins.
    QVERIFY2(QFontMetrics(f).horizontalAdvance(total->text()) <= total->contentsRect().width(),
             qPrintable(QStringLiteral("%1 px en %2").arg(QFontMetrics(f).horizontalAdvance(total->text())).arg(total->width())));
    // The figure shrinks no further than this floor, so fitting must be reached at a size that can
    // still be read.
    QVERIFY(f.pixelSize() >= CifraAjustada::kMinimo);
    // All of it inside the block that holds it, which stays in the window.
    QWidget *bloque = total->parentWidget();
    // Both rectangles are brought into the container's coordinates before comparing, as each
    // widget's own start at 0.
    QVERIFY(bloque->rect().contains(QRect(total->mapTo(bloque, QPoint(0, 0)), total->size())));
    QVERIFY(e.pos->rect().contains(QRect(bloque->mapTo(e.pos, QPoint(0, 0)), bloque->size())));
    if (e.pos->escritorio()) {
        // The panel is fixed at 400 px: a long figure must not push it wider at the cost of the
        // cart.
        QCOMPARE(e.pos->findChild<QFrame *>(QStringLiteral("panelCobro"))->width(), 400);
        QVERIFY(f.pixelSize() < 44); // it did not fit at the full size
    }
    // A small total keeps the full size.
    e.pos->setCliente(std::nullopt);
    // The huge line goes away with the customer, so the next figure starts from nothing.
    e.cart()->vaciar();
    e.cart()->agregar(articulo(QStringLiteral("b"), 480000));
    QCoreApplication::processEvents();
    // The full size is 44 px in the desktop layout and 30 in the narrow one. Reaching it again
    // shows that the shrinking is undone and does not pile up.
    QCOMPARE(e.pos->total()->fuenteAjustada().pixelSize(), e.pos->escritorio() ? 44 : 30);
    e.cart()->agregar(articulo(QStringLiteral("c"), 300000));
    e.pos->setCliente(clienteCon(10));
    QVERIFY(testkit::foto(e.pos, QStringLiteral("pos_descuento_%1x%2").arg(ancho).arg(alto)));
    e.cart()->agregar(articulo(QStringLiteral("a"), 9'000'000'000'000'000));
    QVERIFY(testkit::foto(e.pos, QStringLiteral("pos_total_grande_%1x%2").arg(ancho).arg(alto)));
}

// "Emparejar celular" on the purple title row: its icon stands out from the row at 3:1 or more.
void TestPos::emparejarSeVe()
{
    // Opened with the permission to change articles as well as the one to sell, unlike the default
    // of the other tests.
    Entorno e(false, false, 1280, {QStringLiteral("ingresar_ventas"), QStringLiteral("modificar_articulos")});
    QAbstractButton *b = e.pos->botonEmparejar();
    QVERIFY(b->isVisible());
    const QImage imagen = e.pos->grab(QRect(b->mapTo(e.pos, QPoint(0, 0)), b->size())).toImage();
    // A pixel next to the button's corner, away from the icon, stands for the colour behind it.
    const QColor fondo = imagen.pixelColor(1, 1);
    // 1 is the contrast of a colour with itself, the lowest there is, so an invisible icon would
    // keep this value and fail.
    double mejor = 1;
    for (int y = 0; y < imagen.height(); ++y) {
        // The best pixel counts: the smoothed edges of an icon blend into the background and would
        // drag an average down.
        for (int x = 0; x < imagen.width(); ++x)
            mejor = std::max(mejor, AppTheme::contraste(imagen.pixelColor(x, y), fondo));
    }
    QVERIFY2(mejor >= 3.0, qPrintable(QStringLiteral("%1:1").arg(mejor, 0, 'f', 2)));
    for (const QSize tamano : {QSize(1440, 900), QSize(800, 600)}) {
        e.ventana.resize(tamano);
        QVERIFY(testkit::foto(e.pos, QStringLiteral("pos_emparejar_%1x%2").arg(tamano.width()).arg(tamano.height())));
    }
}

// After F2 the tab key goes from control to control; none of the steps lands on a scroll area, which
// shows no focus.
void TestPos::tabDesdeLaBusqueda()
{
    Entorno e;
    e.cart()->agregar(articulo(QStringLiteral("a"), 2500));
    // The application reports a focus widget only for an active window, so the test waits for that
    // before pressing keys.
    e.ventana.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&e.ventana));
    QTest::keyClick(e.pos, Qt::Key_F2);
    QVERIFY(testkit::waitUntil([&] { return QApplication::focusWidget() == e.pos->buscador()->campo(); }));
    QWidget *panel = e.pos->findChild<QFrame *>(QStringLiteral("panelCobro"));
    bool enElPanel = false;
    for (int i = 0; i < 30; ++i) {
        // Sent to the widget that has the focus at that moment, as a real key would be, so each
        // step starts where the last one ended.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QWidget *foco = QApplication::focusWidget();
        QVERIFY(foco);
        // Lists are scroll areas by inheritance but are allowed, since the keyboard moves through
        // their rows. A plain scroll area fails, and its name is printed.
        QVERIFY2(!qobject_cast<QAbstractScrollArea *>(foco) || qobject_cast<QAbstractItemView *>(foco),
                 qPrintable(foco->objectName()));
        enElPanel = enElPanel || panel->isAncestorOf(foco);
    }
    QVERIFY(enElPanel); // the panel's fields are reached
}

// The rows compare texts alone, so the sales are built by hand and carry just the fields those
// texts use.
void TestPos::textosDelResultado_data()
{
    QTest::addColumn<VentaModel>("venta");
    QTest::addColumn<bool>("facturaPedida");
    QTest::addColumn<QStringList>("textos"); // title, text, invoice line, tone

    VentaModel online;
    online.numero = 41;
    online.total = 123450;
    // An invoice was asked for but the sale came back without one, so there is no line about it.
    QTest::newRow("en línea") << online << true
                              << QStringList {"¡Venta registrada!", "Venta #41\nTotal: $ 1.234,50", "", ""};
    VentaModel autorizada = online;
    ComprobanteArcaModel c;
    c.estado = QStringLiteral("autorizado");
    c.nombreTipo = QStringLiteral("Factura B");
    c.numeroCompleto = QStringLiteral("0003-00000042");
    c.cae = QStringLiteral("7412");
    autorizada.comprobanteArca = c;
    QTest::newRow("autorizada") << autorizada << true
                                << QStringList {"¡Venta registrada!", "Venta #41\nTotal: $ 1.234,50",
                                                "Factura B 0003-00000042\nCAE 7412", "exito"};
    VentaModel rechazada = online;
    // The same invoice is changed from row to row. This one still has the number and the CAE of
    // the authorised one, and the next still has this error, so the rows also show that the state
    // alone picks the text.
    c.estado = QStringLiteral("rechazado");
    c.error = QStringLiteral("CUIT inválido");
    rechazada.comprobanteArca = c;
    QTest::newRow("rechazada") << rechazada << true
                               << QStringList {"¡Venta registrada!", "Venta #41\nTotal: $ 1.234,50",
                                               "ARCA rechazó la factura: CUIT inválido", "error"};
    VentaModel pendiente = online;
    c.estado = QStringLiteral("pendiente");
    pendiente.comprobanteArca = c;
    // No invoice was asked for, yet the line appears: for a sale made online the invoice it
    // carries is what counts.
    QTest::newRow("pendiente") << pendiente << false
                               << QStringList {"¡Venta registrada!", "Venta #41\nTotal: $ 1.234,50",
                                               "La factura queda pendiente: se pide sola apenas ARCA responda.", "aviso"};
    // A sale kept offline has no invoice yet, so here the request for one decides, as the two rows
    // below show.
    VentaModel offline;
    offline.offline = true;
    offline.total = 904;
    QTest::newRow("sin conexión con factura")
            << offline << true
            << QStringList {"Venta guardada sin conexión", "Se sincroniza sola apenas vuelva internet.\nTotal: $ 9,04",
                            "La factura se hace al sincronizar.", ""};
    QTest::newRow("sin conexión sin factura")
            << offline << false
            << QStringList {"Venta guardada sin conexión", "Se sincroniza sola apenas vuelva internet.\nTotal: $ 9,04", "", ""};
}

void TestPos::textosDelResultado()
{
    QFETCH(VentaModel, venta);
    QFETCH(bool, facturaPedida);
    QFETCH(QStringList, textos);
    // A static function of the sale: no screen, service or container is needed.
    const PosScreen::TextosResultado t = PosScreen::textosResultado(venta, facturaPedida, true);
    QCOMPARE((QStringList {t.titulo, t.texto, t.lineaFactura, t.tono}), textos);
}

// A sale registered while the point of sale is not shown empties the cart and ends the attempt; the
// point of sale shows its result the next time it opens, so the same cart is never charged twice.
void TestPos::ventaRegistradaFueraDePantalla()
{
    Entorno e;
    e.cart()->agregar(articulo(QStringLiteral("a"), 2500));
    e.pos->setFormaPago(QStringLiteral("transferencia"));
    // The held reply gives time to destroy the screen between the request and its answer.
    e.rutaVentas().delay(200ms).respond(201, ventaJson("transferencia"));
    e.cobrar();
    QVERIFY(testkit::waitUntil([&] { return e.ventas().size() == 1; }));
    QCOMPARE(testkit::requestsUnderWay(*e.cliente, "POST", QStringLiteral("/ventas")), 1);
    delete e.pos; // left before the reply
    e.pos = nullptr;
    e.reloj.advance(200ms);
    // The sale is finished by the container's controller, which goes on without a screen.
    QVERIFY(testkit::waitUntil([&] { return e.quieto() && e.contenedor.read(ventaControllerProvider).hasData(); }));
    QVERIFY(e.contenedor.read(cartProvider).isEmpty());
    // The attempt ends with the sale; if it stayed, the next cart would go out under the id
    // already registered.
    QVERIFY(e.contenedor.read(cartIntentoProvider).isEmpty());

    e.abrir();
    QVERIFY(testkit::waitUntil([&] { return e.pos->dialogoResultado() != nullptr; }));
    QCOMPARE(e.pos->dialogoResultado()->titulo()->text(), QStringLiteral("¡Venta registrada!"));
    // The cart was emptied, so there is nothing left to charge behind the dialog.
    QVERIFY(!e.pos->cobrar()->isEnabled());
    // The mark is taken down once the result has been shown, so opening the screen again does not
    // repeat it.
    QVERIFY(!e.contenedor.read(ventaPorMostrarProvider));
    // "Nueva venta" clears the sale.
    QTest::mouseClick(e.pos->dialogoResultado()->findChild<QPushButton *>(QStringLiteral("nuevaVenta")), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return !e.pos->dialogoResultado(); }));
    QCOMPARE(e.contenedor.read(ventaControllerProvider).value(), std::nullopt);
}

// "Ticket" prints the authorised invoice; without readable issuer data it says so and prints nothing.
void TestPos::imprimirDesdeElResultado()
{
    Entorno e(false, true);
    e.cart()->agregar(articulo(QStringLiteral("a"), 2500));
    e.pos->setFormaPago(QStringLiteral("transferencia"));
    e.rutaVentas().respond(201, ventaJson("transferencia", comprobanteAutorizado()));
    e.cobrar();
    QVERIFY(testkit::waitUntil([&] { return e.pos->dialogoResultado() != nullptr; }));
    auto *d = e.pos->dialogoResultado();
    // An authorised invoice offers the A4 print beside the ticket.
    QVERIFY(d->findChild<QPushButton *>(QStringLiteral("facturaA4")));
    QVERIFY(!d->findChild<QPushButton *>(QStringLiteral("ticketFiscal")));
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("ticket")), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return e.plataforma.previews().size() == 1; }));
    // Type and number from the invoice in the reply, joined by a space.
    QCOMPARE(e.plataforma.previews().first().name, QStringLiteral("Factura B 0003-00000042.pdf"));
    QVERIFY(e.pos->dialogoResultado()); // the print leaves the dialog open

    // From here on the issuer's data cannot be read: the route fails, and the invalidation forces
    // a new reading in place of the one kept.
    e.servicio.on("GET", kApiPos + QStringLiteral("/arca/estado")).respond(500, Json::object());
    e.contenedor.invalidate(arcaEstadoProvider);
    // The hidden switch shows that the failed reading has arrived. Clicking earlier could still
    // print with the old data.
    QVERIFY(testkit::waitUntil([&] { return e.quieto() && !e.pos->interruptorFactura()->isVisibleTo(e.pos); }));
    QTest::mouseClick(d->findChild<QPushButton *>(QStringLiteral("facturaA4")), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return e.snack() == QStringLiteral("No pudimos leer los datos del emisor. Probá de nuevo."); }));
    // Still the one preview from the ticket: the failed print opened none.
    QCOMPARE(e.plataforma.previews().size(), 1);
}

// The service goes out of reach with invoicing active: the switch stays, the sale is stored offline
// with its invoice asked for, and the result says the invoice is made when it syncs.
void TestPos::ventaSinConexionConservaLaFactura()
{
    Entorno e(false, true);
    QVERIFY(testkit::waitUntil([&] { return e.pos->interruptorFactura()->isVisibleTo(e.pos); }));
    e.pos->interruptorFactura()->setChecked(true);
    // From here connections are refused, unlike the 500 of the printing test, after which the
    // switch goes away. Here it must stay.
    e.servicio.setMode(FakeService::Mode::Refuse);
    const int lecturas = int(e.servicio.requestsTo("GET", (kApiPos + QStringLiteral("/arca/estado")).toUtf8()).size());
    e.contenedor.invalidate(arcaEstadoProvider);
    QVERIFY(testkit::waitUntil([&] { return e.quieto() && !e.contenedor.read(arcaEstadoProvider).isLoading(); }));
    // A refused connection never becomes a logged request, so an unchanged count shows that the
    // new reading did not get through.
    QCOMPARE(e.servicio.requestsTo("GET", (kApiPos + QStringLiteral("/arca/estado")).toUtf8()).size(), lecturas);
    QVERIFY(e.pos->interruptorFactura()->isVisibleTo(e.pos));

    e.cart()->agregar(articulo(QStringLiteral("a"), 2500));
    e.pos->setFormaPago(QStringLiteral("transferencia"));
    e.cobrar();
    // The result appears without any answer from the service, because the sale went to the local
    // store.
    QVERIFY(testkit::waitUntil([&] { return e.pos->dialogoResultado() != nullptr; }));
    auto *linea = e.pos->dialogoResultado()->findChild<QLabel *>(QStringLiteral("lineaFactura"));
    QVERIFY(linea);
    QCOMPARE(linea->text(), QStringLiteral("La factura se hace al sincronizar."));
    // Read from the database itself: exactly one operation waits, and its payload must keep the
    // "F", or syncing would register the sale without its invoice.
    const QList<OperacionesPendiente> cola = testkit::run(e.db->operacionesPendientes().select());
    QCOMPARE(cola.size(), 1);
    QCOMPARE(json::parse(cola.first().payload.toUtf8())["tipo_comprobante"], "F");
}

// A quantity change redraws one row: the model tells of that row only.
void TestPos::cartListRedibujaUnaFila()
{
    // 300 lines with ids "0" to "299", one unit each at 1250 cents. The list is long enough for a
    // full redraw to be wasteful.
    QList<CartItem> lineas;
    for (int i = 0; i < 300; ++i)
        lineas << CartItem {articulo(QString::number(i), 1250), 1};
    int quitada = 0;
    QList<std::pair<QString, qint64>> cantidades;
    CartList lista(lineas, [&](const QString &id, qint64 n) { cantidades << std::pair {id, n}; },
                   [&](const QString &) { ++quitada; }, false);
    // The three signals tell a precise change from a rebuild. A reset would make the view drop its
    // selection and draw again.
    QSignalSpy cambios(lista.modelo(), &QAbstractItemModel::dataChanged);
    QSignalSpy inserciones(lista.modelo(), &QAbstractItemModel::rowsInserted);
    QSignalSpy reinicios(lista.modelo(), &QAbstractItemModel::modelReset);
    lineas[150].cantidad = 3;
    // The whole list is handed over; finding the one line that differs is the list's work.
    lista.setLineas(lineas);
    QCOMPARE(cambios.size(), 1);
    QCOMPARE(cambios.first().at(0).toModelIndex().row(), 150);
    // A screen reader hears the row's quantity with the rest.
    const QString leido = lista.modelo()->index(150, 0).data(Qt::AccessibleTextRole).toString();
    QVERIFY2(leido.startsWith(QStringLiteral("3 unidades. ")) && leido.contains(QStringLiteral(" c/u. ")), qPrintable(leido));
    // The singular has its own form: "1 unidad", not "1 unidades".
    QVERIFY(lista.modelo()->index(0, 0).data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("1 unidad. ")));
    QCOMPARE(cambios.first().at(1).toModelIndex().row(), 150);
    QCOMPARE(inserciones.size(), 0);
    QCOMPARE(reinicios.size(), 0);
    const DatosTarjeta t = CartList::tarjeta(lineas[150]);
    // 1250 cents a unit and 3 x 1250 = 3750 for the line. The rows write cents with a point,
    // unlike the totals of the screen.
    QCOMPARE(t.subtitulo, QStringLiteral("$12.50 c/u"));
    QCOMPARE(t.textoFinal, QStringLiteral("$37.50"));
    QCOMPARE(t.codigo, QStringLiteral("3"));

    // Its buttons: "Restar" on one unit asks for 0 (the cart removes the line), "Sumar", "Quitar".
    lista.resize(700, 400);
    // The list has to be shown at a known size, as the rows' rectangles come from the laid-out
    // view.
    lista.show();
    QVERIFY(QTest::qWaitForWindowExposed(&lista));
    auto *vista = lista.vista()->vista();
    const QRect fila0 = vista->visualRect(lista.modelo()->index(0, 0));
    // The buttons are places within the row and not widgets, so the delegate is asked for their
    // rectangles and the clicks go to the view.
    const QList<QRect> extras = DelegadoTarjeta::rectsAccionesExtra(CartList::tarjeta(lineas[0]), DelegadoTarjeta::Estilo::fila, fila0);
    QCOMPARE(extras.size(), 2);
    // The callbacks only take notes, so the quantity stays at 1 between clicks: "Restar" asks for
    // 0 and "Sumar" then for 2, not 1.
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, extras[0].center());
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, extras[1].center());
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {},
                      DelegadoTarjeta::rectAccion(CartList::tarjeta(lineas[0]), DelegadoTarjeta::Estilo::fila, fila0).center());
    QCOMPARE(cantidades, (QList<std::pair<QString, qint64>> {{QStringLiteral("0"), 0}, {QStringLiteral("0"), 2}}));
    // Only "Quitar" calls the removal. Going down to 0 is reported as a quantity.
    QCOMPARE(quitada, 1);
}

QUELVARA_TEST_MAIN(TestPos)
#include "tst_pos.moc"
