// The sales core: the cart and its attempt id, and registering a sale online and offline (rows,
// lines and queued operation together or not at all, also across a killed process).

#include "core/network/api_client.h"
#include "core/network/validation_errors.h"
#include "core/offline/app_database.h"
#include "core/offline/lineas_venta.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "models/descuento.h"
#include "providers/caja_providers.h"
#include "providers/cart_providers.h"
#include "providers/clientes_providers.h"
#include "providers/notificaciones_providers.h"
#include "providers/ventas_providers.h"
#include "services/articulos_repository.h"
#include "fake_service_data.h"
#include "registro_pruebas.h"
#include "screens/comun/venta_historial_item.h"
#include "test_helpers.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// Sets both prices to the same amount. The cart tests below look at precioVigente, so a test
// needing the two prices to differ has to change the result itself.
ArticuloModel articulo(const QString &id, qint64 precio)
{
    ArticuloModel a;
    a.id = id;
    a.descripcion = QStringLiteral("Artículo ") + id;
    a.precioVenta = precio;
    a.precioVigente = precio;
    return a;
}

// Flattens a cart into one string so that a data row can state lines, quantities, prices and order
// in a single comparison. Two units of a at 1250 followed by three of b at 399 give "ax2@1250
// bx3@399"; an empty cart gives an empty string.
QString lineas(const QList<CartItem> &items)
{
    QStringList out;
    for (const CartItem &i : items)
        out << QStringLiteral("%1x%2@%3").arg(i.articulo.id).arg(i.cantidad).arg(i.articulo.precioVigente);
    return out.join(QLatin1Char(' '));
}

// The answer of the service to a registered sale. Its number 41 is what tests look for to tell
// this answer from a sale stored locally, which has no number.
Json ventaJson(const char *id = "v-1")
{
    return Json {{"id", id}, {"numero", 41}, {"total", 2500}, {"forma_pago", "efectivo"}, {"tipo_comprobante", "X"}};
}

// Ids follow the position: the size is read before the append, so the first pair becomes art-1 and
// the second art-2. Two pairs therefore never share an id, even at the same price.
QList<CartItem> items(std::initializer_list<std::pair<qint64, qint64>> lineas) // price, quantity
{
    QList<CartItem> out;
    for (const auto &[precio, cantidad] : lineas)
        out.append(CartItem {articulo(QStringLiteral("art-%1").arg(out.size() + 1), precio), cantidad});
    return out;
}

// Returns the keys in the order the object yields them. The tests compare that order too, and it
// is not alphabetical (id, tipo_comprobante, forma_pago), so they rely on Json keeping the order
// of insertion.
QStringList clavesVentas(const Json &o)
{
    QStringList out;
    for (const auto &[k, v] : o.items())
        out << QString::fromStdString(k);
    return out;
}

// One isolated installation for each test: fake platform, fake service, temporary folder, database
// and repository. The members are built in the order they are declared, and each uses earlier
// ones: the client needs the address of the service, db the folder, repo both client and db.
// Moving a declaration can make one read another that does not exist yet. Destruction runs
// backwards, so db is let go before its folder is removed.
struct EntornoVentas
{
    // With no folder given the database lives in the temporary one and disappears with the test.
    // The process that gets killed passes a folder owned by its parent, so that the data is still
    // there to be read after its death.
    explicit EntornoVentas(const QString &carpeta = QString())
        : db(std::make_shared<AppDatabase>(carpeta.isEmpty() ? dir.path() : carpeta))
    {
        // Put in place before any sale, because the repository takes the device's id from the
        // keychain and the tests expect dev-1 in the bodies sent and in the rows stored.
        plataforma.setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1"));
        // These two routes are the reads that follow a registered sale. Giving them an answer here
        // lets a test confirm a sale without setting them up itself.
        servicio.on("GET", "/gestion/api/caja/actual").respond(404, Json::object());
        servicio.on("GET", "/gestion/api/notificaciones").respond(200, Json {{"total", 0}, {"data", Json::array()}});
    }

    testkit::FakePlatform plataforma;
    FakeService servicio;
    QTemporaryDir dir;
    std::shared_ptr<ApiClient> cliente = std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    std::shared_ptr<AppDatabase> db;
    VentasRepository repo {std::make_shared<VentasApiService>(cliente), db, QStringLiteral("Almacén Demo")};

    QList<LocalVenta> ventas() { return testkit::run(db->localVentas().select()); }
    // Sorted by rowid so that the lines come back as they were inserted; crearOffline pairs them
    // by index with the lines of the cart and with those of the payload.
    QList<LocalVentaItem> lineas() { return testkit::run(db->localVentaItems().select({}, db::Order {"rowid"})); }
    QList<OperacionesPendiente> operaciones() { return testkit::run(db->operacionesPendientes().select()); }
    // Stores the local copy of a customer, which is where a sale made without a connection finds
    // the percentage to discount.
    void clienteLocal(const QString &id, qint64 porcentaje)
    {
        auto c = LocalClientesCompanion::insert(id, QStringLiteral("Cliente ") + id);
        c.porcentajeDescuento = porcentaje;
        testkit::run(db->localClientes().insert(c));
    }
};

} // namespace

// Qt Test runs the private slots in the order declared here and calls a slot once per row of the
// function with the same name plus _data. Tests build their own environment or container, so none
// depends on what an earlier one left.
class TestVentas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void descuento_data();
    void descuento();
    void reglasDelCobro_data();
    void reglasDelCobro();
    void carrito_data();
    void carrito();
    void intentoDeVenta();
    void crearEnLinea();
    void idDelEquipoQueFalla();
    void crearOffline_data();
    void crearOffline();
    void rechazoYReintento();
    void offlineAtomico();
    void sobreviveSigkill();
    void sinRespuestaNoSeEsperaOtraVez();
    void ventasDeCliente();
    void demostracion();
    void screenshots();
};

// The discount the cashier charges and the one a sale stored offline keeps are one computation:
// the same cent on every row, also where a double would round the other way (amounts near the bound).
void TestVentas::descuento_data()
{
    QTest::addColumn<qint64>("subtotal");
    QTest::addColumn<qint64>("porcentaje");
    QTest::addColumn<qint64>("descuento");
    QTest::addColumn<qint64>("total");
    // 1005 × 10 / 100 is 100.5, and the half goes up to 101, leaving 904. The next row has 150.45,
    // below the half, and stays at 150.
    QTest::newRow("10 %: 100,5 redondea hacia arriba") << 1005LL << 10LL << 101LL << 904LL;
    QTest::newRow("15 %: 150,45") << 1003LL << 15LL << 150LL << 853LL;
    QTest::newRow("sin descuento") << 500LL << 0LL << 0LL << 500LL;
    QTest::newRow("100 %") << 500LL << 100LL << 500LL << 0LL;
    // The discount is kept as computed, 650, while the total stops at 0. The next row is the other
    // end: a discount of -50 is kept, but the total stops at the subtotal of 500. So subtotal
    // minus discount does not equal the total in these two rows.
    QTest::newRow("130 % no da negativo") << 500LL << 130LL << 650LL << 0LL;
    QTest::newRow("-10 % no sube el total") << 500LL << -10LL << -50LL << 500LL;
    // Near the amounts' bound a double rounds these the other way: x,4 made x,5 and up, x,5 made down.
    QTest::newRow("10 % cerca del tope") << 9007199254721004LL << 10LL << 900719925472100LL << 8106479329248904LL;
    // 9007199254720996 × 15 / 100 is 1351079888208149.4 and rounds down. The row after it gives
    // 270215977641634.5 and rounds up to 270215977641635. At this size neighbouring doubles are
    // too far apart to hold those fractions exactly, so integer arithmetic is needed to get both
    // right.
    QTest::newRow("15 % cerca del tope") << 9007199254720996LL << 15LL << 1351079888208149LL << 7656119366512847LL;
    QTest::newRow("3 % cerca del tope") << 9007199254721150LL << 3LL << 270215977641635LL << 8736983277079515LL;
}

// Checks one row in three places: the bare computation, the total the controller would charge, and
// the sale stored offline. If one of them rounded or clamped on its own, the cashier would charge
// one amount and the database would keep another.
void TestVentas::descuento()
{
    QFETCH(qint64, subtotal);
    QFETCH(qint64, porcentaje);
    QFETCH(qint64, descuento);
    QFETCH(qint64, total);
    const ImporteConDescuento calculado = conDescuento(subtotal, porcentaje);
    QCOMPARE(calculado.descuento, descuento);
    QCOMPARE(calculado.total, total);

    // What the point of sale charges for a cart of that subtotal and a customer with that discount...
    EntornoVentas e;
    // The container uses the client and database of the environment instead of creating its own.
    // The overrides capture e by reference, so e has to be declared first and outlive the
    // container.
    state::Container contenedor {state::override(apiClientProvider, [&](state::Ref &) { return e.cliente; }),
                                 state::override(appDatabaseProvider, [&](state::Ref &) { return e.db; })};
    // A single line of quantity 1 makes the subtotal of the cart exactly the one in the row, large
    // amounts included. The state is set directly, without going through agregar.
    contenedor.set(cartProvider, items({{subtotal, 1}}));
    ClienteModel cliente;
    cliente.id = QStringLiteral("c-1");
    cliente.porcentajeDescuento = porcentaje;
    const auto ventas = contenedor.read(ventaControllerNotifierProvider);
    QCOMPARE(ventas->total(cliente).total, total);
    QCOMPARE(ventas->cobro(QStringLiteral("efectivo"), cliente).total, total);
    // ...is what the same sale stored without a connection keeps.
    e.clienteLocal(cliente.id, porcentaje);
    // Refused connections send crear down the offline path. The customer was stored just before,
    // since that path works out the discount from the local copy and not from the ClienteModel
    // used above.
    e.servicio.setMode(FakeService::Mode::Refuse);
    const VentaModel v = testkit::run(e.repo.crear({.clienteId = cliente.id,
                                                    .formaPago = QStringLiteral("efectivo"),
                                                    .items = contenedor.read(cartProvider)}));
    QVERIFY(v.offline);
    QCOMPARE(v.descuento, descuento);
    QCOMPARE(v.total, total);
}

// "Cobrar" goes on, or is refused with the text the point of sale shows, by the method, the
// customer and the Point charge the cart holds; a "Registrar sin Point" for another method or total
// is dropped.
void TestVentas::reglasDelCobro_data()
{
    QTest::addColumn<QString>("forma");
    QTest::addColumn<qint64>("porcentaje"); // -1: no customer
    QTest::addColumn<QString>("cobro"); // the cart's Point charge: "" none, else "reference:amount"
    QTest::addColumn<QString>("rechazo");
    QTest::addColumn<QString>("queda"); // the charge the sale carries and the cart keeps afterwards
    QTest::addColumn<QString>("mpOrderId");
    const QString sinCliente = QStringLiteral("Elegí un cliente para vender a cuenta corriente");
    const QString cobrada
            = QStringLiteral("Ya se cobraron $ 25 con Point para esta venta: volvé a tarjeta con ese total.");
    // The cart of this test is worth 1250 × 2 = 2500, so a charge of 2500 matches the total as
    // long as there is no discount. A discount of 10 % brings the total to 2250 and the same
    // charge no longer matches.
    QTest::newRow("cuenta corriente sin cliente") << "cuenta_corriente" << -1LL << "" << sinCliente << "" << "";
    QTest::newRow("cuenta corriente con cliente") << "cuenta_corriente" << 0LL << "" << "" << "" << "";
    QTest::newRow("efectivo sin cliente") << "efectivo" << -1LL << "" << "" << "" << "";
    QTest::newRow("Point por este total") << "tarjeta" << -1LL << "pi-1:2500" << "" << "pi-1:2500" << "pi-1";
    // A real Point charge that does not match blocks the sale and stays in the cart, because that
    // money has already been taken. The "manual" rows further down have the same mismatches, but
    // there the mark is dropped and the sale goes on.
    QTest::newRow("Point y otra forma de pago") << "efectivo" << -1LL << "pi-1:2500" << cobrada << "pi-1:2500" << "";
    QTest::newRow("Point y otro total (descuento)") << "tarjeta" << 10LL << "pi-1:2500" << cobrada << "pi-1:2500" << "";
    // A matching manual mark stays with the sale like a real charge, but gives no mpOrderId: there
    // is no Point order to name.
    QTest::newRow("sin Point, mismo total") << "tarjeta" << -1LL << "manual:2500" << "" << "manual:2500" << "";
    QTest::newRow("sin Point, otra forma de pago") << "transferencia" << -1LL << "manual:2500" << "" << "" << "";
    QTest::newRow("sin Point, otro total") << "tarjeta" << 10LL << "manual:2500" << "" << "" << "";
}

void TestVentas::reglasDelCobro()
{
    QFETCH(QString, forma);
    QFETCH(qint64, porcentaje);
    QFETCH(QString, cobro);
    QFETCH(QString, rechazo);
    QFETCH(QString, queda);
    QFETCH(QString, mpOrderId);
    // Reads the notation of the rows: "pi-1:2500" gives the reference pi-1 and the amount 2500. An
    // empty text gives nullopt, so "no charge" can be compared directly with what the cart and the
    // controller return.
    const auto leerCobro = [](const QString &texto) -> std::optional<CobroPoint> {
        if (texto.isEmpty())
            return std::nullopt;
        return CobroPoint {texto.section(u':', 0, 0), texto.section(u':', 1).toLongLong()};
    };
    state::Container contenedor;
    const auto cart = contenedor.read(cartNotifierProvider);
    contenedor.set(cartProvider, items({{1250, 2}}));
    if (const auto c = leerCobro(cobro))
        cart->guardarCobroPoint(*c);
    std::optional<ClienteModel> cliente;
    // -1 leaves the customer out altogether, whereas 0 is a customer without discount. The two
    // must stay apart, because a sale on account is refused for the first and accepted for the
    // second.
    if (porcentaje >= 0) {
        cliente = ClienteModel {};
        cliente->id = QStringLiteral("c-1");
        cliente->porcentajeDescuento = porcentaje;
    }
    const auto ventas = contenedor.read(ventaControllerNotifierProvider);
    const CobroVenta r = ventas->cobro(forma, cliente);
    QCOMPARE(r.rechazo.value_or(QString()), rechazo);
    if (rechazo.isEmpty()) {
        // The -1 that stands for no customer is raised to 0 here; passed on as it is, it would be
        // taken for a percentage.
        QCOMPARE(r.total, conDescuento(2500, std::max<qint64>(porcentaje, 0)).total);
        QCOMPARE(r.point, leerCobro(queda));
        // The sale is built from the charge cobro returned and not from the one first put in the
        // cart. A dropped manual mark therefore cannot travel with it.
        const NuevaVenta v = VentaController::venta(forma, cliente, false, contenedor.read(cartProvider), r.point);
        QCOMPARE(v.mpOrderId.value_or(QString()), mpOrderId);
        QCOMPARE(v.clienteId, cliente ? std::optional(cliente->id) : std::nullopt);
    }
    // Outside the condition on purpose: a refusal has to leave the cart's charge as it was, and a
    // sale that goes on must have dropped a mark that no longer applies.
    QCOMPARE(cart->cobroPoint(), leerCobro(queda));
}

// Each row runs its steps on a fresh cart: "+id:precio" adds, "=id:n" sets the quantity, "-id"
// removes, "0" empties.
void TestVentas::carrito_data()
{
    QTest::addColumn<QStringList>("pasos");
    QTest::addColumn<QString>("esperado");
    // In the row "línea que no cabe", 99999999999999 × 184468 goes past 64 bits and, if it wrapped
    // around, would come out as 55926290263916, a positive amount that looks perfectly valid. With
    // 92234 the wrapped result would be negative. Testing both shows that the cart has to detect
    // the overflow before multiplying, since looking at the sign or size of the result would miss
    // the first.
    QTest::addColumn<qint64>("total");
    QTest::addColumn<int>("pitidos");
    QTest::newRow("vacío") << QStringList() << QString() << 0LL << 0;
    QTest::newRow("dos veces el mismo: una línea, dos pitidos")
            << QStringList {"+a:1250", "+a:1250"} << "ax2@1250" << 2500LL << 2;
    // 2 × 1250 + 3 × 399 = 3697. There are two beeps for four steps because adding sounds and
    // setting a quantity does not.
    QTest::newRow("total de varias líneas") << QStringList {"+a:1250", "+b:399", "=a:2", "=b:3"}
                                            << "ax2@1250 bx3@399" << 3697LL << 2;
    QTest::newRow("3 a 1250 y 1 a 99") << QStringList {"+a:1250", "+b:99", "=a:3"} << "ax3@1250 bx1@99" << 3849LL
                                       << 2;
    // Adding a again at 2000 raises its quantity but keeps the price of 1250, so the total is 2 ×
    // 1250 + 10 = 2510. It still counts as an add and beeps.
    QTest::newRow("el precio del primer agregado queda")
            << QStringList {"+a:1250", "+b:10", "+a:2000"} << "ax2@1250 bx1@10" << 2510LL << 3;
    QTest::newRow("cantidad 0 quita la línea") << QStringList {"+a:100", "+b:5", "=a:0"} << "bx1@5" << 5LL << 2;
    QTest::newRow("cantidad negativa quita la línea") << QStringList {"+a:100", "=a:-3"} << QString() << 0LL << 1;
    QTest::newRow("id ajeno no cambia nada") << QStringList {"+a:100", "=z:4", "-z"} << "ax1@100" << 100LL << 1;
    // After b is removed and added again it goes to the end, with its new price: its old place
    // between a and c is not remembered.
    QTest::newRow("quitar conserva el orden")
            << QStringList {"+a:1", "+b:2", "+c:3", "-b", "+b:9"} << "ax1@1 cx1@3 bx1@9" << 13LL << 4;
    QTest::newRow("vaciar") << QStringList {"+a:1", "+b:2", "0"} << QString() << 0LL << 2;
    // A change whose line or total would not fit is refused, without a beep: the cart stays as it was.
    QTest::newRow("línea que no cabe") << QStringList {"+a:99999999999999", "=a:92234", "=a:184468"}
                                        << "ax1@99999999999999" << 99999999999999LL << 1;
    // The second line would take the total to 10000000000000000, above the 9007199254740991 that
    // the next row reaches exactly and is allowed. The third step would raise the first line to
    // that same excessive amount, so it is refused as well and just the first add beeps.
    QTest::newRow("total que no cabe") << QStringList {"+a:5000000000000000", "+b:5000000000000000", "+a:1"}
                                       << "ax1@5000000000000000" << 5000000000000000LL << 1;
    QTest::newRow("al tope") << QStringList {"+a:4503599627370495", "+b:4503599627370496"}
                             << "ax1@4503599627370495 bx1@4503599627370496" << 9007199254740991LL << 2;
}

void TestVentas::carrito()
{
    QFETCH(QStringList, pasos);
    QFETCH(QString, esperado);
    QFETCH(qint64, total);
    QFETCH(int, pitidos);
    testkit::FakePlatform plataforma;
    state::Container contenedor;
    const auto cart = contenedor.read(cartNotifierProvider);
    for (const QString &paso : pasos) {
        // What follows the sign is split at the colon, giving the id and, if present, the number.
        // The step "0" has no sign: it leaves an empty part that nobody reads and ends in the
        // default branch, which empties the cart.
        const QStringList partes = paso.mid(1).split(QLatin1Char(':'));
        switch (paso.at(0).toLatin1()) {
        case '+':
            cart->agregar(articulo(partes.at(0), partes.at(1).toLongLong()));
            break;
        case '=':
            cart->actualizarCantidad(partes.at(0), partes.at(1).toLongLong());
            break;
        case '-':
            cart->quitar(partes.at(0));
            break;
        default:
            cart->vaciar();
        }
    }
    QCOMPARE(lineas(contenedor.read(cartProvider)), esperado);
    QCOMPARE(contenedor.read(cartTotalProvider), total);
    // Waits instead of comparing at once, so a sound that reaches the platform after the call
    // returned is still counted. Rows expecting no beep pass on the first look.
    QVERIFY(testkit::waitUntil([&] { return plataforma.playedSounds().size() == pitidos; }));
    for (const QString &sonido : plataforma.playedSounds())
        QCOMPARE(sonido, QStringLiteral(":/assets/audio/beep.wav"));
    // The fake platform just records the path it is given, so the sound could be missing from the
    // program's resources and the checks above would still pass.
    QVERIFY(QFile::exists(QStringLiteral(":/assets/audio/beep.wav")));
}

// The attempt id identifies a sale across retries. It stays the same while the lines do, and is
// replaced when they change or when that very attempt is closed.
void TestVentas::intentoDeVenta()
{
    testkit::FakePlatform plataforma;
    state::Container contenedor;
    const auto cart = contenedor.read(cartNotifierProvider);
    cart->agregar(articulo(QStringLiteral("a"), 100));
    const QString id = cart->intentoDeVenta();
    // QUuid::fromString gives a null id for text that is not a UUID, so this checks the format and
    // not just that there is some text.
    QVERIFY(!QUuid::fromString(id).isNull());
    QCOMPARE(cart->intentoDeVenta(), id);
    cart->actualizarCantidad(QStringLiteral("z"), 3); // the same lines: the same attempt
    // Closing an attempt that is not the current one has no effect. A late reply for an earlier
    // sale therefore cannot take the id away from the one now in the cart.
    cart->cerrarIntento(QStringLiteral("otro"));
    QCOMPARE(cart->intentoDeVenta(), id);

    cart->actualizarCantidad(QStringLiteral("a"), 2); // other lines: another sale
    const QString segundo = cart->intentoDeVenta();
    QVERIFY(segundo != id);
    cart->cerrarIntento(segundo); // registered
    QVERIFY(cart->intentoDeVenta() != segundo);
}

// With the service answering, the sale goes out in one request and leaves no local row. The test
// fixes the exact body, since key names, optional keys and line ids are what the service sees.
void TestVentas::crearEnLinea()
{
    EntornoVentas e;
    e.servicio.on("POST", "/gestion/api/ventas").respond(201, ventaJson());
    const VentaModel v = testkit::run(e.repo.crear(
            {.formaPago = QStringLiteral("efectivo"), .id = QStringLiteral("id-1"), .items = items({{1250, 2}})}));
    QCOMPARE(v.numero, 41);
    QVERIFY(!v.offline);
    // Comparing the whole text also proves what is absent: with no customer and no Point order,
    // those keys are left out and not sent as null. The id of the line comes from the id of the
    // sale and its position, so sending the sale again repeats the same line ids.
    QCOMPARE(e.servicio.lastRequest().json().dump(),
             R"({"id":"id-1","tipo_comprobante":"X","forma_pago":"efectivo","device_id":"dev-1",)"
             R"("items":[{"id":")" + lineasventa::id(QStringLiteral("id-1"), 0).toStdString()
                     + R"(","articulo_id":"art-1","cantidad":2}]})");

    testkit::run(e.repo.crear({.clienteId = QStringLiteral("c-9"),
                               .facturar = true,
                               .formaPago = QStringLiteral("mercado_pago"),
                               .items = {},
                               .mpOrderId = QStringLiteral("mp-7")}));
    const Json cuerpo = e.servicio.lastRequest().json();
    // Without an attempt id from the caller, the repository makes one before sending.
    QCOMPARE(clavesVentas(cuerpo),
             QStringList({"id", "tipo_comprobante", "forma_pago", "device_id", "cliente_id", "mp_order_id", "items"}));
    QVERIFY(!QUuid::fromString(QString::fromStdString(cuerpo["id"].get<std::string>())).isNull());
    QCOMPARE(cuerpo["tipo_comprobante"], "F");
    QCOMPARE(cuerpo["items"], Json::array());
    // Neither of the two sales above was copied to the local table, which is where the offline
    // path would have put them.
    QVERIFY(e.ventas().isEmpty());
    // The device's id comes from the keychain once, at the repository's first sale.
    QCOMPARE(e.plataforma.calls().count(QStringLiteral("keychain.read")), 1);

    // The id contains a slash to show that it is sent as a single segment of the path; taken as a
    // separator, it would not fit a route with one {id}.
    e.servicio.on("GET", "/gestion/api/ventas/{id}").respond(200, ventaJson("a/b"));
    QCOMPARE(testkit::run(e.repo.ver(QStringLiteral("a/b"))).id, QStringLiteral("a/b"));
    // An answer of 200 whose sale lacks the other fields is reported as FormatError, not turned
    // into a half-filled sale.
    e.servicio.on("GET", "/gestion/api/ventas/{id}").respond(200, Json {{"id", "x"}});
    QVERIFY_THROWS_EXCEPTION(FormatError, testkit::run(e.repo.ver(QStringLiteral("x"))));
    e.servicio.setMode(FakeService::Mode::Refuse); // showing a sale has no offline path
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(e.repo.ver(QStringLiteral("x"))));
}

// Without the device's id no sale can be sent, so the failure has to reach the caller before any
// request leaves. It must not be remembered either, or one bad read would block every later sale.
void TestVentas::idDelEquipoQueFalla()
{
    // A keychain that fails stops that sale and is asked again at the next one.
    EntornoVentas e;
    e.servicio.on("POST", "/gestion/api/ventas").respond(201, ventaJson());
    e.plataforma.failNextKeychainCall(testkit::FakePlatform::KeychainOp::Read);
    const NuevaVenta venta {.formaPago = QStringLiteral("efectivo"), .id = QStringLiteral("id-1"), .items = items({{1250, 2}})};
    QVERIFY_THROWS_EXCEPTION(std::exception, testkit::run(e.repo.crear(venta)));
    // Gives a request that had been queued the chance to start. Without this turn of the event
    // loop the two checks below could pass simply by looking too early.
    QCoreApplication::processEvents();
    QCOMPARE(testkit::requestsUnderWay(*e.cliente, "POST", QStringLiteral("/ventas")), 0);
    QVERIFY(e.servicio.requestsTo("POST", "/gestion/api/ventas").isEmpty());
    // The same sale with the same id now goes through, since the simulated failure covers a single
    // keychain call.
    testkit::run(e.repo.crear(venta));
    QCOMPARE(e.servicio.lastRequest().json()["device_id"], "dev-1");
}

void TestVentas::crearOffline_data()
{
    QTest::addColumn<QString>("cliente"); // "-": final consumer; "ausente": not in local_clientes
    QTest::addColumn<qint64>("porcentaje");
    QTest::addColumn<QList<CartItem>>("lineas");
    QTest::addColumn<qint64>("subtotal");
    QTest::addColumn<qint64>("descuento");
    QTest::addColumn<qint64>("total");
    // 1250 × 2 + 399 × 3 = 3697. Having two lines also gives the comparison of order and line ids
    // something to tell apart.
    QTest::newRow("sin cliente") << "-" << 0LL << items({{1250, 2}, {399, 3}}) << 3697LL << 0LL << 3697LL;
    QTest::newRow("10 % de 1005") << "c-1" << 10LL << items({{335, 3}}) << 1005LL << 101LL << 904LL;
    QTest::newRow("15 % de 1003") << "c-1" << 15LL << items({{1003, 1}}) << 1003LL << 150LL << 853LL;
    QTest::newRow("100 %") << "c-1" << 100LL << items({{500, 1}}) << 500LL << 500LL << 0LL;
    // 150 % of 500 is 750. The full discount is stored even though the total stops at 0, following
    // the same rule as the rows of descuento.
    QTest::newRow("150 %: total 0, descuento completo") << "c-1" << 150LL << items({{500, 1}}) << 500LL << 750LL << 0LL;
    // The sale keeps the id of the customer but takes no discount, because there is no local
    // percentage to apply. Not having the copy does not prevent the sale.
    QTest::newRow("cliente sin copia local") << "ausente" << 0LL << items({{500, 1}}) << 500LL << 0LL << 500LL;
    QTest::newRow("sin líneas") << "-" << 0LL << QList<CartItem>() << 0LL << 0LL << 0LL;
}

// Follows one offline sale through the three places that must agree: the model handed back, the
// rows stored and the operation queued for later. The id, the amounts and the time are compared
// across them.
void TestVentas::crearOffline()
{
    QFETCH(QString, cliente);
    QFETCH(qint64, porcentaje);
    QFETCH(QList<CartItem>, lineas);
    QFETCH(qint64, subtotal);
    QFETCH(qint64, descuento);
    QFETCH(qint64, total);
    EntornoVentas e;
    if (cliente == QLatin1String("c-1"))
        e.clienteLocal(cliente, porcentaje);
    // A second customer with 50 % is there as a decoy: if the discount were read from the wrong
    // row, or applied to a sale without customer, the amounts would not match.
    e.clienteLocal(QStringLiteral("otro"), 50);
    e.servicio.setMode(FakeService::Mode::Refuse);
    std::optional<QString> clienteId;
    if (cliente != QLatin1String("-"))
        clienteId = cliente;
    const VentaModel v = testkit::run(e.repo.crear({.clienteId = clienteId,
                                                    .facturar = true,
                                                    .formaPago = QStringLiteral("tarjeta"),
                                                    .id = QStringLiteral("intento-1"),
                                                    .items = lineas}));
    QVERIFY(v.offline);
    QCOMPARE(v.id, QStringLiteral("intento-1"));
    QVERIFY(!v.numero);
    QCOMPARE(v.subtotal, subtotal);
    QCOMPARE(v.descuento, descuento);
    QCOMPARE(v.total, total);

    const auto ventas = e.ventas();
    QCOMPARE(ventas.size(), 1);
    const LocalVenta &fila = ventas[0];
    QCOMPARE(fila.id, v.id);
    QCOMPARE(fila.tipoComprobante, QStringLiteral("X"));
    // Compared as an optional, so a sale to a final consumer has to be stored without a customer
    // and not with an empty id.
    QCOMPARE(fila.clienteId, clienteId);
    QCOMPARE(fila.deviceId, QStringLiteral("dev-1"));
    QCOMPARE(fila.subtotal, subtotal);
    QCOMPARE(fila.descuento, descuento);
    QCOMPARE(fila.total, total);
    QVERIFY(fila.pendienteSync);
    QVERIFY(!fila.numero);
    const auto filas = e.lineas();
    // Has to come before the loop, which uses the same index for both lists and would run past the
    // end of the shorter one.
    QCOMPARE(filas.size(), lineas.size());
    for (qsizetype i = 0; i < filas.size(); ++i) {
        QCOMPARE(filas[i].ventaId, v.id);
        QCOMPARE(filas[i].articuloId, lineas[i].articulo.id);
        QCOMPARE(filas[i].precioUnitario, lineas[i].articulo.precioVigente);
        QCOMPARE(filas[i].subtotal, lineas[i].subtotalCentavos());
    }

    const auto ops = e.operaciones();
    QCOMPARE(ops.size(), 1);
    QCOMPARE(ops[0].tipoOperacion, QStringLiteral("crear_venta"));
    QCOMPARE(ops[0].entidadLocalId, v.id);
    // Row and operation carry one and the same moment. Two separate readings of the clock could
    // differ, and the sale would then have one time here and another once sent.
    QCOMPARE(ops[0].ocurridaEn, fila.ocurridaEn);
    const Json payload = json::parse(ops[0].payload.toUtf8());
    QStringList esperadas {"id", "tipo_comprobante", "forma_pago", "device_id"};
    if (clienteId)
        esperadas << "cliente_id";
    // The moment of the sale travels last and is found in the queued payload but not in the body
    // sent online, since a queued sale reaches the service later than it happened.
    esperadas << "items" << "ocurrida_en";
    QCOMPARE(clavesVentas(payload), esperadas);
    QCOMPARE(payload["id"], "intento-1");
    QCOMPARE(payload["tipo_comprobante"], "F"); // the invoice is asked for by the replay
    QCOMPARE(payload["items"].size(), std::size_t(lineas.size()));
    // Each line is sent under the id it is stored with here.
    for (qsizetype i = 0; i < filas.size(); ++i)
        QCOMPARE(QString::fromStdString(payload["items"][std::size_t(i)]["id"]), filas[i].id);
}

// A refused sale keeps the cart and its attempt; the retry is the same sale for the service.
void TestVentas::rechazoYReintento()
{
    EntornoVentas e;
    state::Container contenedor {state::override(apiClientProvider, [&](state::Ref &) { return e.cliente; }),
                                 state::override(appDatabaseProvider, [&](state::Ref &) { return e.db; })};
    contenedor.set(state::sessionIdentity, QStringLiteral("u1@negocio"));
    // This is the first of the two reads of the notices counted at the end of the test; the second
    // must come from the registered sale.
    testkit::run(contenedor.refresh(notificacionesProvider));
    const auto campana = contenedor.listen(notificacionesProvider, [](const auto &) { }); // a bell shows them
    const auto cart = contenedor.read(cartNotifierProvider);
    cart->agregar(articulo(QStringLiteral("a"), 1000));
    // The reference to the route is kept so that the same route can be changed from refusing to
    // accepting halfway through the test.
    auto &ventas = e.servicio.on("POST", "/gestion/api/ventas")
                           .respond(422, Json {{"message", "Sin stock de Artículo a"}, {"errors", Json::object()}});
    const auto controller = contenedor.read(ventaControllerNotifierProvider);
    QVERIFY(contenedor.read(ventaControllerProvider).hasData());
    QCOMPARE(contenedor.read(ventaControllerProvider).value(), std::nullopt);

    // No id is given: the controller supplies the attempt, and comparing the ids that were sent
    // shows when it keeps one and when it makes another.
    const NuevaVenta venta {.formaPago = QStringLiteral("efectivo"), .items = contenedor.read(cartProvider)};
    // The refusal does not come out of confirmar as an exception. It stays in the state of the
    // provider, from where it is rethrown below to read its message.
    testkit::run(controller->confirmar(venta));
    const VentaState fallida = contenedor.read(ventaControllerProvider);
    QVERIFY(fallida.hasError());
    try {
        fallida.rethrowError();
    } catch (const RequestError &error) {
        QCOMPARE(ValidationErrors::fromRequestError(error).message(), QStringLiteral("Sin stock de Artículo a"));
    }
    // A refusal is an answer, unlike a lost connection, so the sale must not take the offline
    // path: it would be queued although the service has already turned it down.
    QVERIFY(e.ventas().isEmpty());
    QVERIFY(e.operaciones().isEmpty());
    QCOMPARE(contenedor.read(cartProvider).size(), 1);
    const QString id = QString::fromStdString(e.servicio.lastRequest().json()["id"]);
    QCOMPARE(cart->intentoDeVenta(), id);
    // Nothing after a failure: no read of the register sent, none under way.
    QCoreApplication::processEvents();
    QCOMPARE(testkit::requestsUnderWay(*e.cliente, "GET", QStringLiteral("/caja/actual")), 0);
    QCOMPARE(e.servicio.requestsTo("GET", "/gestion/api/caja/actual").size(), 0);

    // Looks among the sales sent and not at the last request of all, since a registered sale is
    // followed by reads of other routes.
    const auto idEnviado = [&]() -> QString {
        return QString::fromStdString(e.servicio.requestsTo("POST", "/gestion/api/ventas").last().json()["id"]);
    };
    testkit::run(controller->confirmar(venta)); // the same sale again: the same attempt
    QCOMPARE(idEnviado(), id);
    // Anything else the sale sends changed (the method of payment, the customer, the invoice): it
    // is another sale, with an attempt of its own.
    NuevaVenta otra = venta;
    otra.formaPago = QStringLiteral("transferencia");
    testkit::run(controller->confirmar(otra));
    const QString otroId = idEnviado();
    QVERIFY(otroId != id);
    // Starts from the sale by transfer, so the customer is the one difference. A new id here means
    // that the customer alone is enough to make it another sale.
    NuevaVenta conCliente = otra;
    conCliente.clienteId = QStringLiteral("c-1");
    testkit::run(controller->confirmar(conCliente));
    QVERIFY(idEnviado() != otroId && idEnviado() != id);

    ventas.respond(201, ventaJson());
    testkit::run(controller->confirmar(conCliente));
    const QString registradoId = idEnviado();
    QVERIFY(registradoId != otroId && registradoId != id);
    // The five are the original and its retry, the transfer, the sale with customer and its retry.
    // That makes index 3 the last refused one, whose id the accepted retry has to repeat.
    QCOMPARE(e.servicio.requestsTo("POST", "/gestion/api/ventas").size(), 5);
    const QString ultimoFallido =
            QString::fromStdString(e.servicio.requestsTo("POST", "/gestion/api/ventas").at(3).json()["id"]);
    QCOMPARE(registradoId, ultimoFallido); // the retry of the same sale keeps its attempt
    QCOMPARE(contenedor.read(ventaControllerProvider).value()->numero, 41);
    QVERIFY(cart->intentoDeVenta() != registradoId); // registered: the next sale is another one
    // The register is read again, then the notices.
    QVERIFY(testkit::waitUntil(
            [&] { return e.servicio.requestsTo("GET", "/gestion/api/notificaciones").size() == 2; }));
    QStringList despues;
    for (const FakeRequest &r : e.servicio.requests())
        despues << QString::fromLatin1(r.path);
    // Keeps just what came after the last sale, so the reads made while preparing the test cannot
    // be mistaken for those the registration causes.
    despues = despues.mid(despues.lastIndexOf(QStringLiteral("/gestion/api/ventas")) + 1);
    QCOMPARE(despues.value(0), QStringLiteral("/gestion/api/caja/actual"));

    controller->limpiar();
    QCOMPARE(contenedor.read(ventaControllerProvider).value(), std::nullopt);
}

// Fails each statement in turn: the sale is either stored with its lines and its operation, or
// not at all.
void TestVentas::offlineAtomico()
{
    bool completo = false;
    // Each round starts from an empty database and fails one statement further on. The first round
    // whose statement lies beyond the end of the sale completes and stops the loop; the limit of
    // 12 keeps it from running on if that does not happen.
    for (int n = 1; n < 12 && !completo; ++n) {
        EntornoVentas e;
        e.clienteLocal(QStringLiteral("c-1"), 10);
        e.servicio.setMode(FakeService::Mode::Refuse);
        // Armed after the customer is stored, so that the failure lands on the sale and not on the
        // preparation.
        e.db->failStatementForTesting(n);
        try {
            testkit::run(e.repo.crear({.clienteId = QStringLiteral("c-1"),
                                       .formaPago = QStringLiteral("efectivo"),
                                       .items = items({{100, 1}, {200, 2}, {300, 3}})}));
            completo = true;
        } catch (const DatabaseError &) {
        }
        // Disarmed before looking at the tables; otherwise one of the queries below could be the
        // statement that fails.
        e.db->failStatementForTesting(0);
        QCOMPARE(e.ventas().size(), completo ? 1 : 0);
        QCOMPARE(e.lineas().size(), completo ? 3 : 0);
        QCOMPARE(e.operaciones().size(), completo ? 1 : 0);
        // One row for the sale, three for its lines and one for the operation are five writes at
        // least. Completing at n = 6 or later means that each of those positions was made to fail
        // first; finishing earlier would mean that the failures were not reaching them.
        if (completo)
            QVERIFY2(n > 5, "the statement that failed was not this sale's");
    }
    QVERIFY(completo);
}

// Checks that a sale is on disk by the time crear returns. The sale is made in another process, as
// a test cannot kill itself and then look at the result.
void TestVentas::sobreviveSigkill()
{
    QTemporaryDir dir;
    QProcess hijo;
    // The child is this same executable; the first argument makes it run venderYEsperar instead of
    // the tests.
    hijo.setProgram(QCoreApplication::applicationFilePath());
    hijo.setArguments({QStringLiteral("--vender-y-esperar"), dir.path()});
    hijo.start();
    QVERIFY(hijo.waitForStarted());
    // Also stops waiting if the child ends by itself, so that a failed start is reported by the
    // next check without using up the whole wait.
    QVERIFY(testkit::waitUntil(
            [&] { return hijo.readAllStandardOutput().contains("ok") || hijo.state() == QProcess::NotRunning; }));
    QCOMPARE(hijo.state(), QProcess::Running);
    hijo.kill(); // SIGKILL right after crear returned: no clean close
    QVERIFY(hijo.waitForFinished());
    QCOMPARE(hijo.exitStatus(), QProcess::CrashExit);

    // Opened once the child is dead, on the folder it was using. The sale, its two lines and its
    // operation must all be readable after the abrupt end.
    AppDatabase db(dir.path());
    const auto ventas = testkit::run(db.localVentas().select());
    QCOMPARE(ventas.size(), 1);
    QCOMPARE(ventas[0].id, QStringLiteral("v-kill"));
    QCOMPARE(testkit::run(db.localVentaItems().count()), 2);
    const auto ops = testkit::run(db.operacionesPendientes().select());
    QCOMPARE(ops.size(), 1);
    QCOMPARE(ops[0].entidadLocalId, QStringLiteral("v-kill"));
}

// While the service is unanswered the point of sale does not wait for it again: once a search got
// no reply, the next search and the sale take the local path at once, sending nothing (the clock
// does not move, so anything waiting for a time-out would never end); when the service answers the
// light check again, the next search goes to it.
void TestVentas::sinRespuestaNoSeEsperaOtraVez()
{
    // The clock is installed before the client exists, so that the client's waits are measured
    // with it. Being declared first, it also outlasts everything that uses it.
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    EntornoVentas e;
    // Shares the client with e.repo. That is what lets a search that got no reply spare the sale
    // its own wait: the knowledge is in the client, not in each repository.
    ArticulosRepository articulos(std::make_shared<ArticulosApiService>(e.cliente), e.db, QStringLiteral("Almacén Demo"));
    testkit::run(e.db->localArticulos().insert(
            LocalArticulosCompanion::insert(QStringLiteral("a-1"), QStringLiteral("Agua mineral 500"), 100, 1000)));
    QSignalSpy cambios(e.cliente.get(), &ApiClient::sinRespuestaCambio);
    e.servicio.setMode(FakeService::Mode::Hang);

    auto primera = testkit::start(articulos.listar(QStringLiteral("agua")));
    // Time is moved once the request has arrived. Advancing earlier could happen before the wait
    // for the reply has begun, and the search would then hang.
    QVERIFY(testkit::waitUntil([&]() { return !e.servicio.requestsTo("GET", "/gestion/api/articulos").isEmpty(); }));
    QVERIFY(!primera->done);
    reloj.advance(e.cliente->timeouts().receive);
    QVERIFY(testkit::waitUntil([&]() { return primera->done; }));
    QVERIFY(!primera->error);
    // The result is the article stored above: running out of time ends in the local copy and not
    // in an error.
    QCOMPARE(primera->value->data.size(), 1);
    QCOMPARE(cambios.size(), 1);
    QCOMPARE(cambios[0][0].toBool(), true);

    // Taken after the first search, so any request sent by the second search or by the sale would
    // show up as a difference.
    const qsizetype enviados = e.servicio.requests().size();
    auto segunda = testkit::start(articulos.listar(QStringLiteral("agua")));
    QVERIFY(testkit::waitUntil([&]() { return segunda->done; }));
    QVERIFY(!segunda->error);
    QCOMPARE(segunda->value->data.size(), 1);
    auto venta = testkit::start(e.repo.crear(
            {.formaPago = QStringLiteral("efectivo"), .id = QStringLiteral("v-local"), .items = items({{1000, 1}})}));
    QVERIFY(testkit::waitUntil([&]() { return venta->done; }));
    QVERIFY(!venta->error);
    QCOMPARE(venta->value->id, QStringLiteral("v-local"));
    QCOMPARE(testkit::run(e.db->operacionesPendientes().select()).size(), 1);
    QCOMPARE(e.servicio.requests().size(), enviados);

    // Back: the next light check finds the service, and the next search is the service's.
    e.servicio.setMode(FakeService::Mode::Answer);
    // The service answers with no articles while the local table still has one. The size of the
    // last result, 0 or 1, thus tells which of the two was asked.
    e.servicio.on("GET", "/gestion/api/articulos")
            .respond(200, Json {{"data", Json::array()}, {"current_page", 1}, {"last_page", 1}, {"total", 0}});
    // The check is expected to be the next thing the clock has pending, at its full interval.
    // Nothing else may be left waiting from the calls resolved locally.
    QCOMPARE(reloj.nextDelay(), ApiClient::kIntervaloSonda.count());
    reloj.advance(ApiClient::kIntervaloSonda);
    QVERIFY(testkit::waitUntil([&]() { return !e.cliente->sinRespuesta(); }));
    // One signal when the replies stopped and one when they came back: the second search and the
    // sale did not announce the same state again.
    QCOMPARE(cambios.size(), 2);
    QCOMPARE(e.servicio.requests().last().method, QByteArray("HEAD"));
    QCOMPARE(testkit::run(articulos.listar(QStringLiteral("agua"))).data.size(), 0);
}

// The customer's id has a slash, which must reach the service inside one segment and be read back
// there as c/1. The page brings two sales although the total says four, since what is counted is
// what came.
void TestVentas::ventasDeCliente()
{
    EntornoVentas e;
    e.servicio.on("GET", "/gestion/api/clientes/{id}/ventas")
            .respond(200, Json {{"data", {ventaJson("v-1"), ventaJson("v-2")}},
                                {"current_page", 1},
                                {"last_page", 2},
                                {"total", 4}});
    state::Container contenedor {state::override(apiClientProvider, [&](state::Ref &) { return e.cliente; }),
                                 state::override(appDatabaseProvider, [&](state::Ref &) { return e.db; })};
    const auto pagina = testkit::run(contenedor.refresh(clienteVentasProvider(QStringLiteral("c/1"))));
    QCOMPARE(pagina.data.size(), 2);
    QCOMPARE(pagina.data[1].id, QStringLiteral("v-2"));
    QCOMPARE(e.servicio.lastRequest().params.value(QStringLiteral("id")), QStringLiteral("c/1"));
}

namespace {

// The stand-in's demo data, read through the repositories as the program reads it.
struct Demostracion
{
    testkit::FakePlatform plataforma;
    FakeService servicio;
    QTemporaryDir dir;
    std::shared_ptr<ApiClient> cliente = std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());

    bool cargar()
    {
        cliente->setToken(QStringLiteral("demo-token-quelvara"));
        QString error;
        // The folder comes from a macro set when building, so the test finds the data whatever
        // directory it is run from. The reason for a failure is printed, because the caller just
        // sees false.
        const bool ok = loadRouteFiles(servicio, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error);
        if (!ok)
            qWarning() << error;
        return ok;
    }
};

} // namespace

void TestVentas::demostracion()
{
    Demostracion d;
    QVERIFY(d.cargar());
    VentasRepository ventas(std::make_shared<VentasApiService>(d.cliente), d.db, QStringLiteral("Almacén Demo"));
    // One line is sent and two come back, so what is being read is the demo answer and not an echo
    // of the request.
    const VentaModel v = testkit::run(ventas.crear({.formaPago = QStringLiteral("efectivo"), .items = items({{70000, 2}})}));
    QCOMPARE(v.items->size(), 2);
    QCOMPARE(v.items->at(1).alicuotaIva, 10.5);
    QCOMPARE(testkit::run(ventas.ver(v.id)).numero, v.numero);
    CajaRepository caja(std::make_shared<CajaApiService>(d.cliente), d.db, QStringLiteral("Almacén Demo"));
    QVERIFY(testkit::run(caja.actual())->resumen);
    // The steps with the register follow the order of a working day: open, withdraw, close. The
    // closing must come before the history is read, since it is one of the four counted there.
    QCOMPARE(testkit::run(caja.abrir(2000000)).estado, QStringLiteral("abierta"));
    testkit::run(caja.registrarMovimiento(300000, QStringLiteral("Soda"), QStringLiteral("retiro")));
    QCOMPARE(testkit::run(caja.cerrar(9800000)).diferencia, -50000);
    // The three closings of the demo history and the one just made.
    QCOMPARE(testkit::run(caja.historial()).data.size(), 4);
    ClientesRepository clientes(std::make_shared<ClientesApiService>(d.cliente), d.db,
                                QStringLiteral("Almacén Demo"));
    const auto historial = testkit::run(clientes.ventas(QStringLiteral("cli-0001")));
    // These two searches make sure that the demo data still covers the unusual cases, a voided
    // sale charged with Point and a sale without date, so that whatever shows the history has them
    // to draw.
    QVERIFY(std::any_of(historial.data.cbegin(), historial.data.cend(),
                        [](const VentaModel &v) { return v.estaAnulada() && v.cobradaConPoint; }));
    QVERIFY(std::any_of(historial.data.cbegin(), historial.data.cend(),
                        [](const VentaModel &v) { return !v.createdAt; }));
    // A sale that had fallen back to the offline path would look successful to the caller but
    // leave an operation here. Finding none shows that the service really answered it.
    QVERIFY(testkit::run(d.db->operacionesPendientes().select()).isEmpty());
}

// With QUELVARA_SHOTS naming a folder: a customer's sales as history rows, from the demo data.
void TestVentas::screenshots()
{
    const QString carpeta = qEnvironmentVariable("QUELVARA_SHOTS");
    // Skipped, not failed, when no folder is named: the pictures are made on request and an
    // ordinary run does not need them.
    if (carpeta.isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    QDir().mkpath(carpeta);
    Demostracion d;
    QVERIFY(d.cargar());
    ClientesRepository clientes(std::make_shared<ClientesApiService>(d.cliente), d.db,
                                QStringLiteral("Almacén Demo"));
    const auto historial = testkit::run(clientes.ventas(QStringLiteral("cli-0001")));

    // Lives on the stack and is the parent of the layout and of the rows, so those created with
    // new below are freed along with it.
    QWidget ventana;
    ventana.setWindowTitle(QStringLiteral("Ventas del cliente"));
    ventana.resize(460, 260);
    ventana.setAutoFillBackground(true);
    auto *columna = new QVBoxLayout(&ventana);
    for (const VentaModel &v : historial.data)
        columna->addWidget(new VentaHistorialItem(v, [] {}, &ventana));
    // Takes up the height left over, which keeps the rows at the top with their natural size
    // instead of spread over the window.
    columna->addStretch(1);
    ventana.show();
    // Without waiting for the window to be on screen, the picture could be taken before the rows
    // are painted.
    QVERIFY(QTest::qWaitForWindowExposed(&ventana));
    QVERIFY(testkit::foto(&ventana, QStringLiteral("venta_historial_items")));
}

// The child of sobreviveSigkill: registers a sale without a connection, says "ok" and waits to be
// killed.
static int venderYEsperar(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The folder is the one the parent created, passed as the second argument, so both processes
    // use the same database one after the other.
    EntornoVentas e(QString::fromLocal8Bit(argv[2]));
    e.servicio.setMode(FakeService::Mode::Refuse);
    testkit::run(e.repo.crear(
            {.formaPago = QStringLiteral("efectivo"), .id = QStringLiteral("v-kill"), .items = items({{100, 1}, {250, 2}})}));
    std::fputs("ok\n", stdout);
    // Output to a pipe is held in a buffer. Without the flush the "ok" could stay there while this
    // process waits, and the parent would not learn that the sale is stored.
    std::fflush(stdout);
    // Keeps the process alive with the database still open. Returning would close it in an orderly
    // way, and the parent needs to interrupt it before that.
    return app.exec();
}

// The 3 counts the program name, the option and the folder, which is what venderYEsperar needs to
// be able to read argv[2].
QUELVARA_TEST_MAIN_CON_HIJO(TestVentas, ::testkit::AppDePrueba::Ventanas, "--vender-y-esperar", 3, venderYEsperar)
#include "tst_ventas.moc"
