// A day of the shop against the stand-in's store (its demo route files and the shop kept in memory
// over them), driven by the program's own repositories: every write reads back from the lists and
// details, the stock, the balances and the register. Then repeats (kept once) and refusals (keep
// nothing).

#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "registro_pruebas.h"
#include "services/articulos_repository.h"
#include "services/caja_repository.h"
#include "services/clientes_repository.h"
#include "services/empleados_repository.h"
#include "services/notas_credito_repository.h"
#include "services/presupuestos_repository.h"
#include "services/proveedores_repository.h"
#include "services/remitos_repository.h"
#include "services/sync_api_service.h"
#include "services/sync_service.h"
#include "services/ventas_repository.h"
#include "test_helpers.h"
#include "tienda_en_memoria.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kRutasDemo = QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes");
const QString kNegocio = QStringLiteral("Residencia Quelvara");
const QString kMostrador = QStringLiteral("dev-mostrador");
const QString kAgua = QStringLiteral("art-0003");
const QString kYerba = QStringLiteral("art-0006");

// The stand-in's service on loopback and the program's repositories on a client signed in as the
// demo user, on a device of its own.
struct TiendaDemo
{
    testkit::FakePlatform plataforma;
    FakeService servicio;
    QTemporaryDir dir;
    std::shared_ptr<ApiClient> cliente
            = std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    CajaRepository caja {std::make_shared<CajaApiService>(cliente), db, kNegocio};
    VentasRepository ventas {std::make_shared<VentasApiService>(cliente), db, kNegocio};
    NotasCreditoRepository notas {std::make_shared<NotasCreditoApiService>(cliente)};
    ClientesRepository clientes {std::make_shared<ClientesApiService>(cliente), db, kNegocio};
    ArticulosRepository articulos {std::make_shared<ArticulosApiService>(cliente), db, kNegocio};
    ProveedoresRepository proveedores {std::make_shared<ProveedoresApiService>(cliente)};
    ComprasRepository compras {std::make_shared<ComprasApiService>(cliente)};
    RemitosRepository remitos {std::make_shared<RemitosApiService>(cliente)};
    PresupuestosRepository presupuestos {std::make_shared<PresupuestosApiService>(cliente)};
    EmpleadosRepository empleados {std::make_shared<EmpleadosApiService>(cliente)};
    SyncService sync {db, std::make_shared<SyncApiService>(cliente), SecureStorageService(), cliente};

    TiendaDemo()
    {
        QString error;
        if (!loadRouteFiles(servicio, kRutasDemo, &error)
            || !instalarTiendaEnMemoria(servicio, kRutasDemo, &error))
            qFatal("%s", qPrintable(error));
        cliente->setToken(QStringLiteral("demo-token-quelvara"));
        plataforma.setKeychainValue(QStringLiteral("device_id"), kMostrador);
    }

    ArticuloModel articulo(const QString &id) { return testkit::run(articulos.ver(id)); }
    qint64 stock(const QString &id) { return articulo(id).stockActual.value_or(-1); }
    Json get(const QString &ruta, ApiClient::Query query = {})
    {
        return testkit::run(cliente->get(ruta, std::move(query)));
    }
    // The status a write is answered with (a 2xx's too).
    int estadoDe(QCoro::Task<Json> &&pedido)
    {
        try {
            testkit::run(std::move(pedido));
        } catch (const RequestError &e) {
            return e.status();
        }
        return 200;
    }
};

NuevaVenta venta(const QString &formaPago, QList<CartItem> items,
                 std::optional<QString> clienteId = std::nullopt)
{
    NuevaVenta v;
    v.formaPago = formaPago;
    v.items = std::move(items);
    v.clienteId = std::move(clienteId);
    return v;
}

template<typename T>
QStringList idsDe(const PaginatedResponse<T> &pagina)
{
    QStringList ids;
    for (const T &x : pagina.data)
        ids << x.id;
    return ids;
}

QStringList motivosDe(const QList<MovimientoStockModel> &movimientos)
{
    QStringList motivos;
    for (const MovimientoStockModel &m : movimientos)
        motivos << m.motivo;
    return motivos;
}

} // namespace

class TestDiaDeTienda : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unDia();
    void elCatalogoYElEquipo();
    void unaRepeticionSeGuardaUnaVez();
    void unRechazoNoDejaRastro();
};

void TestDiaDeTienda::unDia()
{
    TiendaDemo t;
    const ArticuloModel agua = t.articulo(kAgua);
    const ArticuloModel yerba = t.articulo(kYerba);
    const qint64 aguaAlAbrir = *agua.stockActual;
    const qint64 yerbaAlAbrir = *yerba.stockActual;
    const qint64 ventasDeHoyAlAbrir
            = t.get(QStringLiteral("/ventas/estadisticas"))["hoy"]["cantidad"].get<qint64>();
    const qint64 deudaConDrogueria
            = testkit::run(t.proveedores.cuentaCorriente(QStringLiteral("prov-01"))).saldo;

    // The demo's register is open on the first device that asks, with the demo's figures: closed
    // with the cash it expects, the device has none open.
    const std::optional<CajaModel> deLaDemo = testkit::run(t.caja.actual());
    QVERIFY(deLaDemo && deLaDemo->estaAbierta() && deLaDemo->resumen);
    const CajaModel cierreDeLaDemo = testkit::run(t.caja.cerrar(deLaDemo->resumen->totalEfectivo));
    QCOMPARE(cierreDeLaDemo.id, deLaDemo->id);
    QCOMPARE(cierreDeLaDemo.diferencia, 0);
    QVERIFY(!testkit::run(t.caja.actual()));

    // The day's register opens on this device, with nothing sold yet.
    const CajaModel abierta = testkit::run(t.caja.abrir(1000000));
    QVERIFY(abierta.estaAbierta());
    QCOMPARE(abierta.resumen->totalEfectivo, 1000000);
    QCOMPARE(testkit::run(t.caja.actual()), abierta);
    QCOMPARE(testkit::run(t.caja.historial()).data.first(), abierta);

    // A cash sale, priced from its lines and numbered after the demo's.
    const VentaModel primera
            = testkit::run(t.ventas.crear(venta(QStringLiteral("efectivo"), {{agua, 2}, {yerba, 1}})));
    QCOMPARE(primera.total, 2 * agua.precioVigente + yerba.precioVigente);
    QCOMPARE(primera.items->size(), 2);
    QVERIFY(!primera.offline && primera.numero);
    QCOMPARE(testkit::run(t.ventas.ver(primera.id)), primera);
    QCOMPARE(testkit::run(t.ventas.listar(std::nullopt)).data.first(), primera);
    QCOMPARE(t.stock(kAgua), aguaAlAbrir - 2);

    // A new customer with a discount buys on account and pays part of it.
    const ClienteModel rosa = testkit::run(t.clientes.crear(Json {{"nombre", "Rosa Díaz"},
                                                                  {"condicion_iva", "consumidor_final"},
                                                                  {"porcentaje_descuento", 10},
                                                                  {"limite_cuenta_corriente", 5000000}}));
    QCOMPARE(testkit::run(t.clientes.ver(rosa.id)), rosa);
    QVERIFY(idsDe(testkit::run(t.clientes.listar(QStringLiteral("díaz")))).contains(rosa.id));
    const VentaModel segunda
            = testkit::run(t.ventas.crear(venta(QStringLiteral("cuenta_corriente"), {{agua, 3}}, rosa.id)));
    QCOMPARE(segunda.numero, *primera.numero + 1);
    QCOMPARE(segunda.subtotal, 3 * agua.precioVigente);
    QCOMPARE(segunda.descuento, 3 * agua.precioVigente / 10);
    QCOMPARE(segunda.cliente, rosa.nombre);
    QCOMPARE(testkit::run(t.clientes.registrarPago(rosa.id, QStringLiteral("efectivo"), 100000,
                                                   QStringLiteral("A cuenta"))),
             segunda.total - 100000);
    ClienteCuentaCorrienteModel cuenta = testkit::run(t.clientes.cuentaCorriente(rosa.id));
    QCOMPARE(cuenta.saldo, segunda.total - 100000);
    QCOMPARE(cuenta.limite, 5000000);
    QCOMPARE(cuenta.movimientos.data.size(), 2);
    QCOMPARE(cuenta.movimientos.data[0].monto, segunda.total);
    QCOMPARE(cuenta.movimientos.data[1].monto, -100000);
    QCOMPARE(idsDe(testkit::run(t.clientes.ventas(rosa.id))), QStringList {segunda.id});

    // A sale made without a connection arrives with the sync, as the replay sends it.
    t.servicio.setMode(FakeService::Mode::Refuse);
    const VentaModel sinConexion
            = testkit::run(t.ventas.crear(venta(QStringLiteral("efectivo"), {{yerba, 2}})));
    QVERIFY(sinConexion.offline);
    t.servicio.setMode(FakeService::Mode::Answer);
    testkit::run(t.sync.sincronizar(kNegocio));
    const VentaModel tercera = testkit::run(t.ventas.ver(sinConexion.id));
    QCOMPARE(tercera.total, sinConexion.total);
    QCOMPARE(tercera.numero, *primera.numero + 2);
    QCOMPARE(t.servicio.requestsTo("POST", "/gestion/api/ventas").size(), 3);

    // The first sale is voided: its goods come back and it leaves the completed ones.
    const VentaModel anulada = testkit::run(t.ventas.anular(primera.id, QStringLiteral("Se arrepintió")));
    QVERIFY(anulada.estaAnulada());
    QCOMPARE(anulada.motivoAnulacion, QStringLiteral("Se arrepintió"));
    QCOMPARE(testkit::run(t.ventas.listar(QStringLiteral("anulada"))).data.first(), anulada);
    QVERIFY(!idsDe(testkit::run(t.ventas.listar(QStringLiteral("completada")))).contains(primera.id));

    // A credit note gives back one unit of the account sale, at what was charged for it.
    const NotaCreditoModel nota = testkit::run(
            t.notas.crear(segunda.id, {{segunda.items->first().id, 1}}, QStringLiteral("Vino fallada")));
    QCOMPARE(nota.total, segunda.total / 3);
    QCOMPARE(nota.ventaNumero, segunda.numero);
    QCOMPARE(testkit::run(t.notas.porVenta(segunda.id)), QList<NotaCreditoModel> {nota});
    QCOMPARE(testkit::run(t.notas.listar()).data.first(), nota);
    cuenta = testkit::run(t.clientes.cuentaCorriente(rosa.id));
    QCOMPARE(cuenta.saldo, segunda.total - 100000 - nota.total);

    // A purchase on account brings goods in, sets their cost and is owed to the supplier.
    const std::optional<CompraModel> compra = testkit::run(t.compras.crear(
            QStringLiteral("prov-01"), QStringLiteral("cuenta_corriente"), true,
            QStringLiteral("A-0001-00000077"), {CompraItemDraft {t.articulo(kAgua), 24, 30000}}));
    QVERIFY(compra);
    QCOMPARE(compra->total, 24 * 30000);
    QCOMPARE(testkit::run(t.compras.ver(compra->id)), *compra);
    QCOMPARE(testkit::run(t.compras.listar()).data.first(), *compra);
    QCOMPARE(testkit::run(t.proveedores.compras(QStringLiteral("prov-01"))).data.first().id, compra->id);
    QCOMPARE(testkit::run(t.proveedores.cuentaCorriente(QStringLiteral("prov-01"))).saldo,
             deudaConDrogueria + compra->total);
    QCOMPARE(t.articulo(kAgua).precioCosto, 30000);

    // A delivery note takes its goods at once; its sale later takes nothing more.
    const std::optional<RemitoModel> remito
            = testkit::run(t.remitos.crear(QStringLiteral("cli-0001"), {{kYerba, 2}}));
    QVERIFY(remito && remito->estaVigente());
    QCOMPARE(remito->total, 2 * yerba.precioVigente);
    QCOMPARE(testkit::run(t.remitos.listar()).data.first(), *remito);
    const qint64 yerbaConRemito = t.stock(kYerba);
    const VentaConvertida delRemito
            = testkit::run(t.remitos.convertirAVenta(remito->id, QStringLiteral("efectivo")));
    QVERIFY(delRemito.venta);
    QCOMPARE(delRemito.venta->total, remito->total);
    QCOMPARE(delRemito.venta->cliente, QStringLiteral("Marta Gómez (hija de Elena Gómez)"));
    QVERIFY(testkit::run(t.remitos.ver(remito->id)).estaConvertido());
    QCOMPARE(testkit::run(t.ventas.ver(*delRemito.ventaId)), *delRemito.venta);
    QCOMPARE(t.stock(kYerba), yerbaConRemito);
    // The customer's history: today's sale over the demo's three (the undated one last).
    const PaginatedResponse<VentaModel> deMarta = testkit::run(t.clientes.ventas(QStringLiteral("cli-0001")));
    QCOMPARE(idsDe(deMarta),
             (QStringList {*delRemito.ventaId, "ven-demo-0098", "ven-demo-0090", "ven-demo-0071"}));

    // A quote at its own price and discount becomes a sale of the same total.
    const PresupuestoModel presupuesto = testkit::run(t.presupuestos.crear(
            rosa.id, 15, {LineaPresupuesto {kAgua, 5, 65000}}, QStringLiteral("Entrega el lunes"), 10.0));
    QCOMPARE(presupuesto.total, 5 * 65000 - 5 * 6500);
    QCOMPARE(presupuesto.clienteNombre, rosa.nombre);
    QCOMPARE(testkit::run(t.presupuestos.ver(presupuesto.id)), presupuesto);
    const VentaModel delPresupuesto
            = testkit::run(t.presupuestos.convertirAVenta(presupuesto.id, QStringLiteral("transferencia")));
    QCOMPARE(delPresupuesto.total, presupuesto.total);
    QCOMPARE(testkit::run(t.presupuestos.ver(presupuesto.id)).estado, QStringLiteral("convertido"));

    // A withdrawal, and the register closes against the cash it expected.
    testkit::run(t.caja.registrarMovimiento(50000, QStringLiteral("Pago al repartidor"),
                                            QStringLiteral("retiro")));
    const qint64 esperado = 1000000 + tercera.total + delRemito.venta->total - 50000;
    const CajaModel cerrada = testkit::run(t.caja.cerrar(esperado - 1000));
    QCOMPARE(cerrada.montoFinalCalculado, esperado);
    QCOMPARE(cerrada.diferencia, -1000);
    QCOMPARE(cerrada.resumen->ventas,
             segunda.total + tercera.total + delRemito.venta->total + delPresupuesto.total);
    QCOMPARE(cerrada.resumen->totalCuentaCorriente, segunda.total);
    QCOMPARE(cerrada.resumen->totalTransferencia, delPresupuesto.total);
    QCOMPARE(cerrada.resumen->retiros, 50000);
    QVERIFY(!testkit::run(t.caja.actual()));
    QCOMPARE(testkit::run(t.caja.historial()).data.first(), cerrada);

    // The day read back: the sales newest first, the stock and its movements, today's figures.
    QCOMPARE(idsDe(testkit::run(t.ventas.listar(std::nullopt))).mid(0, 5),
             (QStringList {delPresupuesto.id, *delRemito.ventaId, tercera.id, segunda.id, primera.id}));
    QCOMPARE(t.stock(kAgua), aguaAlAbrir - 2 + 2 - 3 + 1 + 24 - 5);
    QCOMPARE(t.stock(kYerba), yerbaAlAbrir - 1 + 1 - 2 - 2);
    QCOMPARE(motivosDe(testkit::run(t.articulos.movimientos(kAgua))).mid(0, 6),
             (QStringList {"Venta", "Compra", "Devolución", "Anulación", "Venta", "Venta"}));
    QCOMPARE(t.get(QStringLiteral("/ventas/estadisticas"))["hoy"]["cantidad"].get<qint64>(),
             ventasDeHoyAlAbrir + 4);
}

// The back office's writes: a new article (found by its code), a stock count, a bulk price change
// of one brand, a new supplier, an employee's permissions.
void TestDiaDeTienda::elCatalogoYElEquipo()
{
    TiendaDemo t;
    const ArticuloModel nuevo = testkit::run(t.articulos.crear(Json {{"descripcion", "Talco 200 g"},
                                                                     {"codigo_barras", "7790000000999"},
                                                                     {"marca", "Plenitud"},
                                                                     {"precio_costo", 40000},
                                                                     {"precio_venta", 90000},
                                                                     {"stock_inicial", 12}}));
    QCOMPARE(nuevo.stockActual, 12);
    QCOMPARE(nuevo.precioVigente, 90000);
    QCOMPARE(testkit::run(t.articulos.listar(QStringLiteral("talco"))).data, QList<ArticuloModel> {nuevo});
    QCOMPARE(testkit::run(t.articulos.buscarPorCodigo(QStringLiteral("7790000000999")))->articulo, nuevo);

    testkit::run(t.articulos.ajustarStock(nuevo.id, -3, QStringLiteral("Roturas")));
    QCOMPARE(t.stock(nuevo.id), 9);
    const QList<MovimientoStockModel> movimientos = testkit::run(t.articulos.movimientos(nuevo.id));
    QCOMPARE(movimientos.size(), 1);
    QCOMPARE(movimientos.first().cantidad, -3);
    QCOMPARE(movimientos.first().nota, QStringLiteral("Roturas"));

    // +10 % on the sale price of one brand only; a promotion in force keeps its price of the day.
    const ArticuloModel agua = t.articulo(kAgua); // another brand
    const ArticuloModel enPromocion = t.articulo(QStringLiteral("art-0001")); // Plenitud, on promotion
    QVERIFY(enPromocion.enPromocion);
    QCOMPARE(testkit::run(t.articulos.actualizarPreciosMasivo(QStringLiteral("precio_venta"),
                                                              QStringLiteral("plenitud"), std::nullopt,
                                                              QStringLiteral("porcentaje"), 10)),
             2);
    QCOMPARE(t.articulo(nuevo.id).precioVenta, 99000);
    QCOMPARE(t.articulo(nuevo.id).precioVigente, 99000);
    QCOMPARE(t.articulo(QStringLiteral("art-0001")).precioVenta, enPromocion.precioVenta * 11 / 10);
    QCOMPARE(t.articulo(QStringLiteral("art-0001")).precioVigente, enPromocion.precioVigente);
    QCOMPARE(t.articulo(kAgua), agua);

    const std::optional<ProveedorModel> proveedor = testkit::run(
            t.proveedores.crear(Json {{"nombre", "Talcos del Norte"}, {"cuit", "30-71111111-1"}}));
    QVERIFY(proveedor);
    QCOMPARE(testkit::run(t.proveedores.ver(proveedor->id)), *proveedor);
    QCOMPARE(testkit::run(t.proveedores.listar(QStringLiteral("talcos"))).data,
             QList<ProveedorModel> {*proveedor});
    QCOMPARE(testkit::run(t.proveedores.cuentaCorriente(proveedor->id)).saldo, 0);

    const QStringList permisos {QStringLiteral("ingresar_ventas"), QStringLiteral("abrir_caja")};
    QCOMPARE(testkit::run(t.empleados.cambiarPermisos(QStringLiteral("3"), permisos)).permissions, permisos);
    const QList<EmpleadoModel> equipo = testkit::run(t.empleados.listar());
    const auto romina = std::find_if(equipo.cbegin(), equipo.cend(),
                                     [](const EmpleadoModel &e) { return e.id == QStringLiteral("3"); });
    QVERIFY(romina != equipo.cend());
    QCOMPARE(romina->permissions, permisos);
}

// A write that names its record, sent again under another idempotency key (its reply was lost and
// the replay sends it), is answered as the first time and kept once; a write without an id of its
// own is kept once by its key.
void TestDiaDeTienda::unaRepeticionSeGuardaUnaVez()
{
    TiendaDemo t;
    const std::string dispositivo = kMostrador.toStdString();
    QCOMPARE(t.estadoDe(t.cliente->post(
                     QStringLiteral("/caja/abrir"),
                     Json {{"id", "caja-0"}, {"monto_inicial", 0}, {"device_id", dispositivo}})),
             200);
    struct Caso
    {
        const char *nombre;
        QString ruta;
        Json cuerpo;
        std::function<qint64(TiendaDemo &)> medida; // what the write changes once
        bool mismaClave = false;
    };
    const auto totalDe = [](const char *lista) {
        return [lista](TiendaDemo &t) {
            return t.get(QString::fromLatin1(lista))["total"].get<qint64>();
        };
    };
    const Caso casos[] = {
            {"venta", QStringLiteral("/ventas"),
             Json {{"id", "ven-repetida"},
                   {"tipo_comprobante", "X"},
                   {"forma_pago", "efectivo"},
                   {"device_id", dispositivo},
                   {"items", Json::array({Json {{"articulo_id", "art-0003"}, {"cantidad", 1}}})}},
             [](TiendaDemo &t) {
                 return t.stock(kAgua);
             }},
            {"cliente", QStringLiteral("/clientes"),
             Json {{"id", "cli-repetido"}, {"nombre", "Ana Repetida"}}, totalDe("/clientes")},
            {"movimiento de caja", QStringLiteral("/caja/movimiento"),
             Json {{"id", "mov-repetido"},
                   {"tipo", "ingreso"},
                   {"monto", 500},
                   {"nota", "Cambio"},
                   {"device_id", dispositivo}},
             [](TiendaDemo &t) {
                 return t.get(QStringLiteral("/caja/actual"),
                              {{QStringLiteral("device_id"), kMostrador}})["resumen"]["ingresos"]
                         .get<qint64>();
             }},
            {"compra", QStringLiteral("/compras"),
             Json {{"proveedor_id", "prov-02"},
                   {"forma_pago", "efectivo"},
                   {"actualiza_costo", false},
                   {"items",
                    Json::array({Json {
                            {"articulo_id", "art-0003"}, {"cantidad", 6}, {"precio_unitario", 100}}})}},
             totalDe("/compras"), true},
    };
    for (const Caso &c : casos) {
        const qint64 antes = c.medida(t);
        const QString clave = c.mismaClave ? ApiClient::newIdempotencyKey() : QString();
        const Json primera = testkit::run(t.cliente->post(c.ruta, c.cuerpo, {}, clave));
        const qint64 despues = c.medida(t);
        QVERIFY2(despues != antes, c.nombre);
        const Json otra = testkit::run(t.cliente->post(c.ruta, c.cuerpo, {}, clave));
        QVERIFY2(otra == primera, c.nombre);
        QCOMPARE(c.medida(t), despues);
    }
}

// What the shop refuses it answers with a reason and keeps no part of.
void TestDiaDeTienda::unRechazoNoDejaRastro()
{
    TiendaDemo t;
    const auto linea = [](const char *articulo, int cantidad) {
        return Json::array({Json {{"articulo_id", articulo}, {"cantidad", cantidad}}});
    };
    struct Caso
    {
        const char *nombre;
        QString ruta;
        Json cuerpo;
        int estado;
    };
    const Caso casos[] = {
            {"un artículo que no existe", QStringLiteral("/ventas"),
             Json {{"forma_pago", "efectivo"}, {"items", linea("art-9999", 1)}}, 422},
            {"cuenta corriente sin cliente", QStringLiteral("/ventas"),
             Json {{"forma_pago", "cuenta_corriente"}, {"items", linea("art-0003", 1)}}, 422},
            {"una cantidad de cero", QStringLiteral("/ventas"),
             Json {{"forma_pago", "efectivo"}, {"items", linea("art-0003", 0)}}, 422},
            {"anular una venta anulada", QStringLiteral("/ventas/ven-demo-1337/anular"),
             Json {{"motivo", "Otra vez"}}, 422},
            // The demo's sale 1339 sold 3 of its first line, and a credit note already gave back 2.
            {"devolver más de lo que queda", QStringLiteral("/ventas/ven-demo-1339/notas-credito"),
             Json {{"motivo", "Falla"},
                   {"items", Json::array({Json {{"venta_item_id", "vi-ven-demo-1339-0"}, {"cantidad", 2}}})}},
             422},
            {"cerrar sin caja abierta", QStringLiteral("/caja/cerrar"),
             Json {{"monto_final_declarado", 0}, {"device_id", "dev-mostrador"}}, 422},
            {"convertir un remito anulado", QStringLiteral("/remitos/rem-1019/convertir-venta"),
             Json {{"forma_pago", "efectivo"}}, 422},
            {"una venta que no existe", QStringLiteral("/ventas/ven-que-no-existe/anular"),
             Json {{"motivo", "x"}}, 404},
    };
    const Json ventas = t.get(QStringLiteral("/ventas"));
    const Json notas = t.get(QStringLiteral("/notas-credito"));
    const qint64 agua = t.stock(kAgua);
    for (const Caso &c : casos)
        QVERIFY2(t.estadoDe(t.cliente->post(c.ruta, c.cuerpo)) == c.estado, c.nombre);
    QCOMPARE(t.get(QStringLiteral("/ventas")), ventas);
    QCOMPARE(t.get(QStringLiteral("/notas-credito")), notas);
    QCOMPARE(t.stock(kAgua), agua);

    // The demo's own addresses beside the records still answer as the files say.
    QVERIFY(t.get(QStringLiteral("/ventas/estadisticas")).contains("hoy"));
    QVERIFY(t.get(QStringLiteral("/empleados/comisiones")).contains("empleados"));
    t.cliente->setToken(std::nullopt);
    QCOMPARE(t.estadoDe(t.cliente->get(QStringLiteral("/ventas"))), 401);
}

QUELVARA_TEST_GUILESS_MAIN(TestDiaDeTienda)
#include "tst_dia_de_tienda.moc"
