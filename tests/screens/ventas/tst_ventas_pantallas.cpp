// The sales screens against the fake service: the statistics, monthly and ranking replies read
// strictly, the list and ranking queries, the sales screen's two layouts, its chart and its panels
// failing each on its own; a sale's detail (its lines, totals, actions and void) and its electronic
// invoice panel (states, issue, link, WhatsApp address).

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/platform/app_services.h"
#include "core/offline/app_database.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/refresco.h"
#include "core/widgets/campos.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "metatipos_prueba.h"
#include "providers/arca_providers.h"
#include "providers/database_providers.h"
#include "providers/notas_credito_providers.h"
#include "providers/ventas_providers.h"
#include "registro_pruebas.h"
#include "screens/ventas/venta_detail_screen.h"
#include "screens/ventas/ventas_list_screen.h"
#include "screens/ventas/widgets/factura_arca_seccion.h"
#include "screens/ventas/widgets/grafico_mensual.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Base path of the fake service's API. kVentas below is built from it, so this constant has to
// stay first: constants in one source file are initialised in the order they are written.
const QString kApiVentasPantallas = QStringLiteral("/gestion/api");
const QString kVentas = kApiVentasPantallas + QStringLiteral("/ventas");

// One period's totals with just the five keys the model insists on. Amounts are in cents, as
// everywhere in these replies, and the payment methods add up to the total: 100000 + 50000 + 0 =
// 150000. The optional keys are left out so that a row can add them.
Json periodoJson()
{
    return Json {{"total", 150000}, {"cantidad", 3}, {"efectivo", 100000}, {"tarjeta", 50000}, {"cuenta_corriente", 0}};
}

Json estadisticasJson()
{
    // All four periods hold the same figures, so a test can replace one of them and know that the
    // other three still read.
    return Json {{"hoy", periodoJson()}, {"semana", periodoJson()}, {"mes", periodoJson()}, {"anio", periodoJson()}};
}

// Wraps the rows as the only page of a paged list, with the total equal to the rows given.
Json pagina(Json data)
{
    // The size is taken before the move. Braced values are evaluated from left to right, so a size
    // read inside the list would come from a value already moved away.
    const auto n = data.size();
    return Json {{"data", std::move(data)}, {"current_page", 1}, {"last_page", 1}, {"total", n}};
}

// The smallest sale the tests use: no status, lines, subtotal, discount, seller or date of
// voiding. Each test adds the keys it is about. The total of 235000 cents appears on screen as
// $2350.00.
Json ventaJsonVentasPantallas(const char *id = "v1")
{
    return Json {{"id", id},
                 {"numero", 1342},
                 {"total", 235000},
                 {"forma_pago", "efectivo"},
                 {"tipo_comprobante", "X"},
                 {"created_at", "2025-03-05T09:07:00"}};
}

// Sets each key of `extra` over a copy of `base`, so the caller's object is untouched. The merge
// is one level deep: a nested object is replaced whole. A null is stored as null and does not
// remove the key, which is why the tests of absent keys call erase instead.
Json conVentasPantallas(Json base, const Json &extra)
{
    for (const auto &[k, v] : extra.items())
        base[k] = v;
    return base;
}

// A sale line with a nested article. The subtotal is worked out here, so 2 units at 70000 cents
// give 140000, shown as $1400.00.
Json itemJson(const char *id, const char *desc, int cantidad, int precio)
{
    return Json {{"id", id},
                 {"articulo", {{"id", "a"}, {"descripcion", desc}}},
                 {"cantidad", cantidad},
                 {"precio_unitario", precio},
                 {"subtotal", cantidad * precio}};
}

// An electronic voucher in the given state, with letter B and without number, CAE, environment or
// error. Keys in `extra` win over the ones set here, so a row can also replace the defaults.
Json comprobanteJson(const char *estado, Json extra = Json::object())
{
    return conVentasPantallas(Json {{"id", "c1"}, {"estado", estado}, {"letra", "B"}, {"tipo", 6}, {"punto_venta", 3},
                     {"importe_total", 235000}, {"importe_neto", 194215}},
               extra);
}

// Everything one test needs: fake platform, fixed clock, service, database, client, provider
// container and navigator. The order of the members matters. The client needs the service's
// address, the database the folder's path and the container hands out both. They are destroyed in
// reverse, so the navigator and its pages go before the container and the service they use.
struct EntornoVentasPantallas
{
    explicit EntornoVentasPantallas(QStringList permisos = {QStringLiteral("ingresar_devoluciones")})
    {
        // The session goes in before any screen exists, as the permissions decide which actions a
        // sale's page shows. These three replies are the ones a test would otherwise have to
        // repeat. A test that needs another answer registers the same route again after
        // construction.
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba(permisos));
        servicio.on("GET", kApiVentasPantallas + QStringLiteral("/arca/estado")).respond(200, Json {{"activo", true}});
        servicio.on("GET", kVentas + QStringLiteral("/{id}/notas-credito")).respond(200, Json::array());
        servicio.on("GET", kApiVentasPantallas + QStringLiteral("/notificaciones")).respond(200, Json {{"total", 0}, {"data", Json::array()}});
    }

    testkit::FakePlatform plataforma;
    // A fixed moment, so delays, retries and time-outs pass only when a test advances the clock.
    // It is the same day the chart test gives as today.
    FakeClock reloj {QDateTime(QDate(2026, 12, 16), QTime(9, 0))};
    // Puts `reloj` in force for the life of the environment, so it has to be declared after it and
    // destroyed before it.
    FakeClock::Installed instalado {reloj};
    FakeService servicio;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    std::shared_ptr<ApiClient> cliente = std::make_shared<ApiClient>(servicio.url(kApiVentasPantallas));
    // The providers give out this environment's client and database. Since screens and
    // repositories share `cliente`, enCamino can see the requests of them all. The lambdas read
    // the members through `this`, so an environment must not be copied or moved.
    state::Container contenedor {
            state::override(apiClientProvider, [this](state::Ref &) { return cliente; }),
            state::override(appDatabaseProvider, [this](state::Ref &) { return db; })};
    AppNavigator nav;

    // Counts the GET requests that the service has received. One that the client has only just
    // sent may not be in it yet, so a test that must prove there was no read uses soloLecturas.
    qsizetype lecturas(const QString &ruta) const { return servicio.requestsTo("GET", ruta.toUtf8()).size(); }
    // `metodo` requests to a path ending in `ruta` under way (sent, not answered yet).
    int enCamino(const QByteArray &metodo, const QString &ruta) const
    {
        return testkit::requestsUnderWay(*cliente, metodo, ruta);
    }
    // Exactly `n` reads of `ruta`, all answered, once the posted events have run: no further read left.
    bool soloLecturas(const QString &ruta, qsizetype n) const
    {
        // Posted events run first. A read asked for by an event still in the queue would be
        // neither under way nor counted, and the check would pass too early.
        QCoreApplication::processEvents();
        return enCamino("GET", ruta) == 0 && lecturas(ruta) == n;
    }
    // Read from the container and not built by hand, so the repository works with the overridden
    // client.
    std::shared_ptr<VentasRepository> repo() { return contenedor.read(ventasRepositoryProvider); }

    VentaDetailScreen *detalle(const Json &venta)
    {
        // The reply is registered before the page exists, since the page may ask for the sale as
        // soon as it is pushed. The page is returned still loading: callers wait for
        // cargada(d->vista()) before they look at its labels.
        servicio.on("GET", kVentas + QStringLiteral("/v1")).respond(200, venta);
        auto *d = new VentaDetailScreen(QStringLiteral("v1"));
        nav.push(d);
        nav.resize(1000, 800);
        nav.show();
        return d;
    }
};

// The text of the snack bar now showing for `w`, or an empty string when there is none. Tests wait
// for an exact text, so having no bar yet just means another turn of the wait.
QString mensajeVentasPantallas(QWidget *w)
{
    const SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

// True only for content. A view in its error state does not count as loaded, so a wait on this
// fails with its time-out instead of going on with an empty page.
bool cargada(VistaAsincrona *v)
{
    return v->estado() == VistaAsincrona::Estado::contenido;
}

// Dialogs are windows of their own, so they are looked for among the application's top-level
// widgets and not under the page. Hidden ones are passed over, which lets a test use null as proof
// that the dialog has closed. With two open it gives the first found, so a test keeps one open at
// a time.
MarcoDialogo *dialogoAbierto()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *d = qobject_cast<MarcoDialogo *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// Looks through all the descendants of `padre` and gives null when none has both this type and
// this object name. The names are a contract with the screens: renaming an object there means
// renaming it here.
template<typename W>
W *hijo(QWidget *padre, const char *nombre)
{
    return padre->findChild<W *>(QString::fromLatin1(nombre));
}


} // namespace

// Qt Test runs each private slot as a test and uses the slot of the same name ending in _data for
// its rows. The tests share no state of their own: those that need a service build an
// EntornoVentasPantallas for themselves, once per row.
class TestVentasPantallas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test. The theme and the two platform handlers belong to the
    // whole process and not to one environment, so they are set here. The link, PDF and ticket
    // tests depend on those handlers.
    void initTestCase()
    {
        AppTheme::light().applyToApplication();
        appservices::registerUrlLauncher(PlatformChannel::instance());
        appservices::registerPrinting(PlatformChannel::instance());
    }

    // ---- the replies ----
    void periodos_data();
    void periodos();
    void mensualesYRanking_data();
    void mensualesYRanking();

    // ---- the queries ----
    void listaConYSinFiltro();
    void rankingPorPeriodo();
    void anularMandaElMotivo();

    // ---- the sales screen ----
    void disposicionPorAncho_data();
    void disposicionPorAncho();
    void grafico();
    void panelesFallanPorSeparado();
    void refrescoInvalidaLosCuatro();

    // ---- the sale's detail ----
    void lineasSoloConDatos();
    void accionesPorPermisoYEstado_data();
    void accionesPorPermisoYEstado();
    void anulacion();
    void anulacionFallida();
    void anulacionEnBlanco();
    void anulacionSinRespuesta();

    // ---- the invoice panel ----
    void panelOculto_data();
    void panelOculto();
    void estadosDelComprobante_data();
    void estadosDelComprobante();
    void facturarNoAutorizada_data();
    void facturarNoAutorizada();
    void enlaces();
    void imprimirYPdf();
    void whatsappDeOtroEsquema_data();
    void whatsappDeOtroEsquema();

    void screenshots();
};

// ---- the replies ----

void TestVentasPantallas::periodos_data()
{
    QTest::addColumn<Json>("periodo");
    QTest::addColumn<bool>("lee");
    QTest::addColumn<qint64>("transferencia");
    QTest::addColumn<qint64>("sinRegistrarCantidad");
    const Json base = periodoJson();
    QTest::newRow("optativos ausentes: 0") << base << true << qint64(0) << qint64(0);
    // A null optional reads like an absent one, as 0. For the five required keys below, null is as
    // bad as absent.
    QTest::newRow("optativos null: 0") << conVentasPantallas(base, {{"transferencia", nullptr}, {"mercado_pago_sin_registrar_cantidad", nullptr}})
                                       << true << qint64(0) << qint64(0);
    QTest::newRow("optativos con valor") << conVentasPantallas(base, {{"transferencia", 900}, {"mercado_pago_sin_registrar_cantidad", 2}})
                                         << true << qint64(900) << qint64(2);
    // Two rows for each required key, one without it and one with null, so ten rows that must
    // fail. The numbers at the end of those rows are never compared.
    for (const char *clave : {"total", "cantidad", "efectivo", "tarjeta", "cuenta_corriente"}) {
        Json sin = base;
        sin.erase(clave);
        QTest::newRow(qPrintable(QStringLiteral("sin %1").arg(QLatin1String(clave)))) << sin << false << qint64(0) << qint64(0);
        QTest::newRow(qPrintable(QStringLiteral("%1 null").arg(QLatin1String(clave))))
                << conVentasPantallas(base, {{clave, nullptr}}) << false << qint64(0) << qint64(0);
    }
    // 1.5 is a valid JSON number, but amounts are whole cents: it has to fail and not be cut to 1.
    QTest::newRow("total decimal") << conVentasPantallas(base, {{"total", 1.5}}) << false << qint64(0) << qint64(0);
}

void TestVentasPantallas::periodos()
{
    QFETCH(Json, periodo);
    QFETCH(bool, lee);
    QFETCH(qint64, transferencia);
    QFETCH(qint64, sinRegistrarCantidad);
    // One period that does not read fails the whole reply.
    Json respuesta = estadisticasJson();
    // Only the month is replaced, the other periods being good. What the row says about reading
    // therefore depends on this one period.
    respuesta["mes"] = periodo;
    try {
        const auto m = VentasEstadisticasModel::fromJson(respuesta);
        // Both outcomes are checked. A bad period that reads stops here, and a good one that
        // throws stops in the catch, so no row can pass by taking the wrong path.
        QVERIFY(lee);
        QCOMPARE(m.mes.transferencia, transferencia);
        QCOMPARE(m.mes.mercadoPagoSinRegistrarCantidad, sinRegistrarCantidad);
        // The rows that read change only optional keys, so the total is still the 150000 of
        // periodoJson.
        QCOMPARE(m.mes.total, qint64(150000));
    } catch (const FormatError &) {
        QVERIFY(!lee);
    }
}

void TestVentasPantallas::mensualesYRanking_data()
{
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<Json>("respuesta");
    QTest::addColumn<int>("filas"); // -1: the reply fails
    // A complete month and a complete product. Each failing row below spoils one key of one of
    // them, so the failure can only come from that key.
    const Json mes {{"anio", 2026}, {"mes", 12}, {"total", 100}, {"cantidad", 1}};
    const Json producto {{"articulo_id", "a1"}, {"descripcion", "Agua"}, {"cantidad_vendida", 3}, {"total_vendido", 300}};
    const QString m = QStringLiteral("/estadisticas-mensuales");
    const QString r = QStringLiteral("/productos-mas-vendidos");
    // An empty list is a good reply with 0 rows, while a reply without the key fails. The two must
    // not be taken for each other.
    QTest::newRow("meses vacío") << m << Json {{"meses", Json::array()}} << 0;
    QTest::newRow("dos meses") << m << Json {{"meses", {mes, conVentasPantallas(mes, {{"mes", 11}})}}} << 2;
    QTest::newRow("sin meses") << m << Json::object() << -1;
    QTest::newRow("mes sin total") << m << Json {{"meses", {conVentasPantallas(mes, {{"total", nullptr}})}}} << -1;
    QTest::newRow("ranking") << r << Json {{"productos", {producto}}} << 1;
    QTest::newRow("producto sin descripción") << r << Json {{"productos", {conVentasPantallas(producto, {{"descripcion", nullptr}})}}} << -1;
    // Ids are strings. A number is refused and not converted, so 5 does not become "5".
    QTest::newRow("id numérico") << r << Json {{"productos", {conVentasPantallas(producto, {{"articulo_id", 5}})}}} << -1;
}

void TestVentasPantallas::mensualesYRanking()
{
    QFETCH(QString, ruta);
    QFETCH(Json, respuesta);
    QFETCH(int, filas);
    EntornoVentasPantallas e;
    e.servicio.on("GET", kVentas + ruta).respond(200, respuesta);
    try {
        // The route picks the repository call, so one body serves both replies. A reply that reads
        // gives a size of 0 or more and can never match the -1 of the failing rows. A FormatError
        // is accepted only when the row expects -1.
        const qsizetype n = ruta.contains(QLatin1String("mensuales"))
                ? testkit::run(e.repo()->estadisticasMensuales()).size()
                : testkit::run(e.repo()->productosMasVendidos(QStringLiteral("mes"))).size();
        QCOMPARE(int(n), filas);
    } catch (const FormatError &) {
        QCOMPARE(filas, -1);
    }
}

// ---- the queries ----

void TestVentasPantallas::listaConYSinFiltro()
{
    EntornoVentasPantallas e;
    e.servicio.on("GET", kVentas).respond(200, pagina(Json::array({ventaJsonVentasPantallas()})));
    const auto todas = testkit::run(e.repo()->listar(std::nullopt));
    QCOMPARE(todas.data.size(), 1);
    FakeRequest r = e.servicio.lastRequest();
    // Without a filter the query has no `estado` at all, not an empty one.
    QCOMPARE(r.query().toString(), QStringLiteral("page=1"));
    testkit::run(e.repo()->listar(QStringLiteral("anulada")));
    r = e.servicio.lastRequest();
    QCOMPARE(r.query().toString(), QStringLiteral("estado=anulada&page=1"));

    // The entry follows the filter.
    auto w = state::watch(&e.nav, e.contenedor, ventasListProvider, [](const auto &) {});
    // The first read has to finish before the filter changes. Otherwise the last request could be
    // either of the two.
    QVERIFY(testkit::waitUntil([&] { return e.contenedor.read(ventasListProvider).hasValue(); }));
    // Nothing asks for the list here: changing the filter is enough for the watched provider to
    // read again. `w` is kept to the end of the test so that the provider stays watched.
    e.contenedor.set(ventaFiltroEstadoProvider, std::optional<QString>(QStringLiteral("completada")));
    QVERIFY(testkit::waitUntil([&] { return e.servicio.lastRequest().query().toString() == QStringLiteral("estado=completada&page=1"); }));
}

// The ranking follows its period provider. It starts with the month, and each change must send a
// request with the new period.
void TestVentasPantallas::rankingPorPeriodo()
{
    EntornoVentasPantallas e;
    const QString ruta = kVentas + QStringLiteral("/productos-mas-vendidos");
    e.servicio.on("GET", ruta).respond(200, Json {{"productos", Json::array()}});
    auto w = state::watch(&e.nav, e.contenedor, productosMasVendidosProvider, [](const auto &) {});
    // Counts the requests so far by their `periodo` value. Telling the periods apart shows which
    // one was asked for, which a plain count of requests would not.
    const auto pedidosCon = [&](const char *periodo) {
        qsizetype n = 0;
        for (const FakeRequest &r : e.servicio.requestsTo("GET", ruta.toUtf8()))
            n += r.queryValue(QStringLiteral("periodo")) == QLatin1String(periodo) ? 1 : 0;
        return n;
    };
    QVERIFY(testkit::waitUntil([&] { return pedidosCon("mes") == 1; }));
    e.contenedor.set(productoRankingPeriodoProvider, QStringLiteral("dia"));
    QVERIFY(testkit::waitUntil([&] { return pedidosCon("dia") == 1; }));
    e.contenedor.set(productoRankingPeriodoProvider, QStringLiteral("mes"));
    // Going back to the month gives a second request for it: the first answer is not kept and used
    // again.
    QVERIFY(testkit::waitUntil([&] { return pedidosCon("mes") == 2; }));
}

void TestVentasPantallas::anularMandaElMotivo()
{
    EntornoVentasPantallas e;
    e.servicio.on("POST", kVentas + QStringLiteral("/{id}/anular")).respond(200, conVentasPantallas(ventaJsonVentasPantallas(), {{"estado", "anulada"}}));
    // The id has a slash on purpose. It must travel as v%2F1, a single path segment. Sent raw it
    // would split into two and ask for another path.
    const VentaModel v = testkit::run(e.repo()->anular(QStringLiteral("v/1"), QStringLiteral("Cobrada dos veces")));
    QVERIFY(v.estaAnulada());
    QCOMPARE(e.servicio.lastRequest().path, QByteArray("/gestion/api/ventas/v%2F1/anular"));
    // The body holds the reason and nothing else, as the comparison is with the whole object.
    QCOMPARE(e.servicio.lastRequest().json(), (Json {{"motivo", "Cobrada dos veces"}}));
}

// ---- the sales screen ----

void TestVentasPantallas::disposicionPorAncho_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<bool>("cuadrantes");
    // The limit lies between 900 and 901: up to 900 wide the panels go in a column, from 901 in a
    // grid.
    QTest::newRow("900: en columna") << 900 << false;
    QTest::newRow("901: en grilla") << 901 << true;
    QTest::newRow("1440") << 1440 << true;
    QTest::newRow("800") << 800 << false;
}

void TestVentasPantallas::disposicionPorAncho()
{
    QFETCH(int, ancho);
    QFETCH(bool, cuadrantes);
    EntornoVentasPantallas e;
    auto *s = new VentasListScreen;
    e.nav.push(s);
    // No sales replies are registered here. The layout depends on the width alone, so it is
    // checked without waiting for data.
    e.nav.resize(ancho, 700);
    e.nav.show();
    QVERIFY(QTest::qWaitForWindowExposed(&e.nav));
    QCOMPARE(s->cuadrantes(), cuadrantes);
    // And back when the window changes.
    e.nav.resize(cuadrantes ? 900 : 901, 700);
    // A grid goes down to 900 and a column goes up to 901, so the rows cross the limit in both
    // directions on a page already showing.
    QVERIFY(testkit::waitUntil([&] { return s->cuadrantes() != cuadrantes; }));
}

void TestVentasPantallas::grafico()
{
    // The chart is never shown. columnas() gives the bars and labels that can be checked without
    // painting.
    GraficoMensual g;
    g.resize(600, 220);
    // An empty list draws nothing.
    g.setMeses({}, QDate(2026, 12, 16));
    QVERIFY(g.columnas().isEmpty());

    // Each month is year, month, total in cents and number of sales. The largest total, 1000000,
    // sets the scale for the other bars.
    g.setMeses({{2025, 12, 1000000, 10}, {2026, 1, 0, 0}, {2026, 2, 123456, 1}, {2026, 12, 500000, 4}}, QDate(2026, 12, 16));
    const auto c = g.columnas();
    QCOMPARE(c.size(), 4);
    QCOMPARE(c.at(0).barra.height(), GraficoMensual::kAltoBarras);
    QCOMPARE(c.at(1).barra.height(), 3.0); // 2 % of 110 is 2.2: never under 3 px
    // Half of the largest total gives half the height: 500000 / 1000000 x 110 = 55.
    QCOMPARE(c.at(3).barra.height(), 55.0);
    // Whole pesos; nothing for 0.
    QCOMPARE(c.at(0).monto, QStringLiteral("$10000"));
    QCOMPARE(c.at(1).monto, QString());
    // 123456 cents are 1234.56 pesos, rounded to 1235 and not cut to 1234.
    QCOMPARE(c.at(2).monto, QStringLiteral("$1235"));
    QCOMPARE(c.at(0).mes, QStringLiteral("Dic"));
    QCOMPARE(c.at(2).mes, QStringLiteral("Feb"));
    // The current month by year and month: the December of another year is not.
    QVERIFY(!c.at(0).actual);
    QVERIFY(c.at(3).actual);
    // A bar's width does not depend on its total.
    QCOMPARE(c.at(0).barra.width(), c.at(3).barra.width());
    // Every month at 0: all bars at 2 %, and no labels.
    g.setMeses({{2026, 11, 0, 0}, {2026, 12, 0, 0}}, QDate(2026, 12, 16));
    for (const auto &col : g.columnas()) {
        QCOMPARE(col.barra.height(), GraficoMensual::kMinimoAlto);
        QVERIFY(col.monto.isEmpty());
    }
    // The amount comes first and the maximum second: 1000 / 10000 x 110 = 11. With a maximum of 0
    // there is nothing to divide by, and the result is the minimum height.
    QCOMPARE(GraficoMensual::altoBarra(1000, 10000), 11.0);
    QCOMPARE(GraficoMensual::altoBarra(0, 0), GraficoMensual::kMinimoAlto);
}

void TestVentasPantallas::panelesFallanPorSeparado()
{
    EntornoVentasPantallas e;
    // Only the list fails. The other three panels have good replies, so they must reach their
    // content whatever happens to it.
    e.servicio.on("GET", kVentas).respond(500, Json {{"message", "Caído"}});
    e.servicio.on("GET", kVentas + QStringLiteral("/estadisticas")).respond(200, estadisticasJson());
    e.servicio.on("GET", kVentas + QStringLiteral("/estadisticas-mensuales")).respond(200, Json {{"meses", Json::array()}});
    e.servicio.on("GET", kVentas + QStringLiteral("/productos-mas-vendidos"))
            .respond(200, Json {{"productos", {{{"articulo_id", "a1"}, {"descripcion", "Agua"}, {"cantidad_vendida", 3}, {"total_vendido", 210000}}}}});
    auto *s = new VentasListScreen;
    e.nav.push(s);
    e.nav.resize(1200, 800);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&] { return cargada(s->vistaRanking()) && cargada(s->vistaEstadisticas()) && cargada(s->vistaTendencia()); }));
    // The avatar is the product's place in the ranking, counted from 1, and the final text is its
    // sales in pesos: 210000 cents are $2100.00.
    QCOMPARE(s->ranking()->tarjeta(0).avatar, QStringLiteral("1"));
    QCOMPARE(s->ranking()->tarjeta(0).subtitulo, QStringLiteral("3 vendidos"));
    QCOMPARE(s->ranking()->tarjeta(0).textoFinal, QStringLiteral("$2100.00"));
    // A reply with no months is content and not an error: the view counts as loaded and the chart
    // has no columns.
    QVERIFY(s->grafico()->columnas().isEmpty());
    // The list's retries run out on the fake clock; the other panels stay as they are.
    QVERIFY(testkit::hastaQue(
            e.reloj, [&] { return s->vistaOperaciones()->estado() == VistaAsincrona::Estado::error; },
            [&] { return e.enCamino("GET", QStringLiteral("/ventas")) == 0; }));
    // Checked again after the list's failure, as an error that spread to its neighbours would show
    // only now.
    QVERIFY(cargada(s->vistaRanking()));
    QVERIFY(cargada(s->vistaEstadisticas()));
    // The cards: three fixed items always, the others only with an amount.
    auto *card = s->findChild<QWidget *>(QStringLiteral("estadisticaCard"));
    QVERIFY(card);
    // findChild gives one of several cards. Any of them will do, since estadisticasJson puts the
    // same 3 sales in every period.
    QCOMPARE(hijo<QLabel>(card, "estadisticaCantidad")->text(), QStringLiteral("3 ventas"));
    // The chips start at the current period and filter.
    QVERIFY(s->chipsPeriodo().at(1)->isChecked());
    QVERIFY(s->chipsFiltro().at(0)->isChecked());
}

void TestVentasPantallas::refrescoInvalidaLosCuatro()
{
    EntornoVentasPantallas e;
    for (const char *r : {"", "/estadisticas", "/estadisticas-mensuales", "/productos-mas-vendidos"})
        e.servicio.on("GET", kVentas + QString::fromLatin1(r)).respond(500, Json::object());
    // Registered after the loop, which also covers the list's own path, so that the list is the
    // one route to answer well. With an empty page it loads and shows itself as empty.
    e.servicio.on("GET", kVentas).respond(200, pagina(Json::array()));
    auto *s = new VentasListScreen;
    e.nav.push(s);
    e.nav.resize(1200, 800);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&] { return cargada(s->vistaOperaciones()); }));
    QVERIFY(s->listaOperaciones()->vacia());
    // Both counts are taken just before the click. The list has settled, so exactly one more read
    // is expected of it. The statistics are failing and may be read more than once, so for them
    // any increase is enough.
    const qsizetype antes = e.lecturas(kVentas);
    const qsizetype estadisticas = e.lecturas(kVentas + QStringLiteral("/estadisticas"));
    QTest::mouseClick(s->botonRefrescar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return e.lecturas(kVentas) == antes + 1; }));
    QVERIFY(testkit::waitUntil([&] { return e.lecturas(kVentas + QStringLiteral("/estadisticas")) > estadisticas; }));
}

// ---- the sale's detail ----

void TestVentasPantallas::lineasSoloConDatos()
{
    {
        // The inner block ends this environment before the second one is built, so two installed
        // clocks never overlap.
        EntornoVentasPantallas e;
        auto *d = e.detalle(conVentasPantallas(ventaJsonVentasPantallas(), {{"subtotal", 237500}, {"descuento", 250}, {"vendedor", {{"name", "Lucía"}}},
                                              {"items", {itemJson("i1", "Agua", 2, 70000)}}}));
        QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
        QCOMPARE(hijo<QLabel>(d, "numeroVenta")->text(), QStringLiteral("Venta #1342"));
        QCOMPARE(hijo<QLabel>(d, "fechaVenta")->text(), QStringLiteral("05/03/2025 09:07"));
        QVERIFY(hijo<QLabel>(d, "vendedorVenta")->isVisible());
        QVERIFY(!hijo<QLabel>(d, "clienteVenta")->isVisible());
        QCOMPARE(hijo<QLabel>(d, "formaPagoVenta")->text(), QStringLiteral("Forma de pago: Efectivo"));
        // A discount is shown as a negative amount, with the sign after the peso symbol: 250 cents
        // are $-2.50.
        QCOMPARE(hijo<QLabel>(d, "descuentoVenta")->text(), QStringLiteral("$-2.50"));
        QVERIFY(hijo<QLabel>(d, "descuentoVenta")->isVisible());
        QCOMPARE(hijo<QLabel>(d, "subtotalVenta")->text(), QStringLiteral("$2375.00"));
        // The total shown is the one in the reply and is not worked out on the page: 237500 - 250
        // would be 237250, while the label says $2350.00.
        QCOMPARE(hijo<QLabel>(d, "totalVenta")->text(), QStringLiteral("$2350.00"));
        QCOMPARE(d->lineas()->tarjeta(0).subtitulo, QStringLiteral("2 x $700.00"));
        QCOMPARE(d->lineas()->tarjeta(0).textoFinal, QStringLiteral("$1400.00"));
        // The credit notes route answers with an empty list, so their block stays hidden.
        QVERIFY(!d->bloqueNotas()->isVisible());
        QVERIFY(!hijo<QLabel>(d, "chipAnulada")->isVisible());

    }
    // Without them: no seller, no subtotal, a discount of 0 gives no row, no lines, no date.
    EntornoVentasPantallas f;
    Json sin = ventaJsonVentasPantallas();
    // Erased and not set to null, to cover a sale that comes without the key. The date label then
    // stays empty.
    sin.erase("created_at");
    auto *g = f.detalle(conVentasPantallas(sin, {{"descuento", 0}}));
    QVERIFY(testkit::waitUntil([&] { return cargada(g->vista()); }));
    QVERIFY(!hijo<QLabel>(g, "vendedorVenta")->isVisible());
    QVERIFY(!hijo<QLabel>(g, "subtotalVenta")->isVisible());
    QVERIFY(!hijo<QLabel>(g, "descuentoVenta")->isVisible());
    QCOMPARE(hijo<QLabel>(g, "fechaVenta")->text(), QString());
    QCOMPARE(g->lineas()->rowCount(), 0);
}

void TestVentasPantallas::accionesPorPermisoYEstado_data()
{
    QTest::addColumn<QStringList>("permisos");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<bool>("acciones");
    // The permission or the administrator role is enough to get the actions, but a voided sale
    // offers none, even to a user who has both.
    const QStringList devoluciones {QStringLiteral("ingresar_devoluciones")};
    QTest::newRow("con permiso") << devoluciones << QStringList() << "completada" << true;
    QTest::newRow("administrador") << QStringList() << QStringList {QStringLiteral("admin_comercio")} << "completada" << true;
    QTest::newRow("sin permiso") << QStringList {QStringLiteral("consultar_ventas")} << QStringList() << "completada" << false;
    QTest::newRow("anulada") << devoluciones << QStringList {QStringLiteral("admin_comercio")} << "anulada" << false;
}

void TestVentasPantallas::accionesPorPermisoYEstado()
{
    QFETCH(QStringList, permisos);
    QFETCH(QStringList, roles);
    QFETCH(QString, estado);
    QFETCH(bool, acciones);
    EntornoVentasPantallas e(permisos);
    // Replaces the session set by the constructor, which knows only permissions, with one that
    // also has the row's roles.
    testkit::sesionDePrueba(e.contenedor, testkit::usuarioDePrueba(permisos, roles));
    // The reason is sent in every row, also for a sale that is not voided. That shows that the
    // label depends on the status and not on there being a reason.
    auto *d = e.detalle(conVentasPantallas(ventaJsonVentasPantallas(), {{"estado", estado.toStdString()}, {"motivo_anulacion", "Error de carga"}}));
    QVERIFY(!d->accionAnular()->isVisible()); // not while loading
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    QCOMPARE(d->accionAnular()->isVisible(), acciones);
    QCOMPARE(d->accionNotaCredito()->isVisible(), acciones);
    const bool anulada = estado == QLatin1String("anulada");
    QCOMPARE(hijo<QLabel>(d, "chipAnulada")->isVisible(), anulada);
    QCOMPARE(hijo<QLabel>(d, "motivoAnulacion")->isVisible(), anulada);
    if (anulada)
        QCOMPARE(hijo<QLabel>(d, "motivoAnulacion")->text(), QStringLiteral("Motivo de anulación: Error de carga"));
}

void TestVentasPantallas::anulacion()
{
    EntornoVentasPantallas e;
    e.servicio.on("GET", kVentas).respond(200, pagina(Json::array()));
    e.servicio.on("GET", kVentas + QStringLiteral("/estadisticas")).respond(200, estadisticasJson());
    // The list and the statistics are watched so that invalidating either would cause a read.
    // Without a watcher, the counts at the end could stay the same for the wrong reason.
    auto lista = state::watch(&e.nav, e.contenedor, ventasListProvider, [](const auto &) {});
    auto est = state::watch(&e.nav, e.contenedor, ventasEstadisticasProvider, [](const auto &) {});
    auto *d = e.detalle(ventaJsonVentasPantallas());
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()) && e.contenedor.read(ventasListProvider).hasValue(); }));
    e.servicio.on("POST", kVentas + QStringLiteral("/v1/anular")).respond(200, conVentasPantallas(ventaJsonVentasPantallas(), {{"estado", "anulada"}}));
    // Counted after the first load and before the click, so the growth checked below comes from
    // the void alone.
    const qsizetype ventas = e.lecturas(kVentas + QStringLiteral("/v1"));
    const qsizetype listas = e.lecturas(kVentas);
    const qsizetype estadisticas = e.lecturas(kVentas + QStringLiteral("/estadisticas"));
    // From here on a read of the sale gives it as voided, as the real service would after the
    // POST. The page can then show its chip from the new read.
    e.servicio.on("GET", kVentas + QStringLiteral("/v1")).respond(200, conVentasPantallas(ventaJsonVentasPantallas(), {{"estado", "anulada"}, {"motivo_anulacion", "Duplicada"}}));

    QTest::mouseClick(d->accionAnular(), Qt::LeftButton);
    MarcoDialogo *dialogo = nullptr;
    // The dialog opens without blocking the click, so the test goes on and waits for it to appear.
    QVERIFY(testkit::waitUntil([&] { return (dialogo = dialogoAbierto()) != nullptr; }));
    QCOMPARE(dialogo->titulo()->text(), QStringLiteral("Anular venta"));
    auto *campo = dialogo->findChild<CampoTexto *>(QStringLiteral("campoMotivo"));
    // The spaces around the reason are there to be trimmed: the POST must carry "Duplicada" and
    // nothing more.
    campo->setText(QStringLiteral("  Duplicada "));
    QTest::mouseClick(dialogo->primaria(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return !e.servicio.requestsTo("POST", "/gestion/api/ventas/v1/anular").isEmpty(); }));
    QCOMPARE(e.servicio.requestsTo("POST", "/gestion/api/ventas/v1/anular").last().json(), (Json {{"motivo", "Duplicada"}}));
    QVERIFY(testkit::waitUntil([&] { return mensajeVentasPantallas(d) == QStringLiteral("Venta anulada"); }));
    QVERIFY(testkit::waitUntil([&] { return hijo<QLabel>(d, "chipAnulada")->isVisible(); }));
    QVERIFY(e.lecturas(kVentas + QStringLiteral("/v1")) > ventas);
    QVERIFY(testkit::waitUntil([&] { return e.lecturas(kVentas) > listas; }));
    // Voiding reads the sale and the list again, but not the period totals, although they are
    // watched as well.
    QVERIFY(e.soloLecturas(kVentas + QStringLiteral("/estadisticas"), estadisticas));
    QVERIFY(!d->accionAnular()->isVisible());
}

void TestVentasPantallas::anulacionFallida()
{
    EntornoVentasPantallas e;
    auto *d = e.detalle(ventaJsonVentasPantallas());
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    FakeRoute &ruta = e.servicio.on("POST", kVentas + QStringLiteral("/v1/anular"))
                              .respond(422, Json {{"message", "La venta tiene una nota de crédito."}});
    // The delay runs on the fake clock, so the refusal cannot arrive before the test advances it.
    // That leaves a steady moment in which to check the busy page.
    ruta.delay(200ms);
    QTest::mouseClick(d->accionAnular(), Qt::LeftButton);
    MarcoDialogo *dialogo = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (dialogo = dialogoAbierto()) != nullptr; }));
    dialogo->findChild<CampoTexto *>(QStringLiteral("campoMotivo"))->setText(QStringLiteral("Error"));
    QTest::mouseClick(dialogo->primaria(), Qt::LeftButton);
    // The refusal is held by the service while the request runs.
    QVERIFY(testkit::waitUntil(
            [&] { return !e.servicio.requestsTo("POST", "/gestion/api/ventas/v1/anular").isEmpty(); }));
    QVERIFY(d->ocupada());
    QVERIFY(!d->accionAnular()->isEnabled());
    e.reloj.advance(200ms);
    // The page puts its own words before the service's message, so the user sees both what failed
    // and why. The action is then enabled again, as the sale is unchanged and can be tried again.
    QVERIFY(testkit::waitUntil([&] { return mensajeVentasPantallas(d) == QStringLiteral("No se pudo anular: La venta tiene una nota de crédito."); }));
    QVERIFY(d->accionAnular()->isEnabled());
    QVERIFY(d->accionAnular()->isVisible());
}

void TestVentasPantallas::anulacionEnBlanco()
{
    EntornoVentasPantallas e;
    auto *d = e.detalle(ventaJsonVentasPantallas());
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    QTest::mouseClick(d->accionAnular(), Qt::LeftButton);
    MarcoDialogo *dialogo = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (dialogo = dialogoAbierto()) != nullptr; }));
    // Three spaces trim to nothing. The dialog still closes on its main button, but a void without
    // a reason is not sent.
    dialogo->findChild<CampoTexto *>(QStringLiteral("campoMotivo"))->setText(QStringLiteral("   "));
    QTest::mouseClick(dialogo->primaria(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return dialogoAbierto() == nullptr; }));
    QCoreApplication::processEvents();
    // Two checks for one fact: nothing is on its way from the client, and nothing has reached the
    // service. Events run first so that a request still queued would be seen.
    QCOMPARE(e.enCamino("POST", QStringLiteral("/ventas/v1/anular")), 0);
    QVERIFY(e.servicio.requestsTo("POST", "/gestion/api/ventas/v1/anular").isEmpty());
    QVERIFY(!d->ocupada());
    QVERIFY(d->accionAnular()->isEnabled());
}

void TestVentasPantallas::anulacionSinRespuesta()
{
    // With no reply the void may have been done: the sale is read again, the page says it cannot
    // know, and nothing is sent again by itself.
    EntornoVentasPantallas e;
    auto *d = e.detalle(ventaJsonVentasPantallas());
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    // Set after the sale has loaded. The request reaches the service and never gets an answer, so
    // it can end only by the client's time-out.
    e.servicio.on("POST", kVentas + QStringLiteral("/v1/anular")).hang();
    const qsizetype ventas = e.lecturas(kVentas + QStringLiteral("/v1"));
    QTest::mouseClick(d->accionAnular(), Qt::LeftButton);
    MarcoDialogo *dialogo = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (dialogo = dialogoAbierto()) != nullptr; }));
    dialogo->findChild<CampoTexto *>(QStringLiteral("campoMotivo"))->setText(QStringLiteral("Duplicada"));
    QTest::mouseClick(dialogo->primaria(), Qt::LeftButton);
    // The clock moves only once the request has arrived. Advanced before that, the time would pass
    // with no request there to time out.
    QVERIFY(testkit::waitUntil(
            [&] { return !e.servicio.requestsTo("POST", "/gestion/api/ventas/v1/anular").isEmpty(); }));
    e.reloj.advance(16s); // past the reply's time-out
    // The result is kept so that a failure prints the message that was really showing.
    const bool visto = testkit::waitUntil([&] {
        return mensajeVentasPantallas(d)
                == QStringLiteral("No hubo respuesta: no sabemos si se anuló. Revisalo antes de reintentar.");
    });
    QVERIFY2(visto, qPrintable(mensajeVentasPantallas(d)));
    QVERIFY(testkit::waitUntil([&] { return e.lecturas(kVentas + QStringLiteral("/v1")) > ventas; }));
    // Exactly one POST, even after the time-out. The button is enabled again, which leaves a
    // second attempt to the user.
    QCOMPARE(e.servicio.requestsTo("POST", "/gestion/api/ventas/v1/anular").size(), 1);
    QVERIFY(d->accionAnular()->isEnabled());
}

// ---- the invoice panel ----

void TestVentasPantallas::panelOculto_data()
{
    QTest::addColumn<bool>("activo");
    QTest::addColumn<Json>("venta");
    QTest::addColumn<bool>("boton");
    QTest::newRow("activa: ofrece facturar") << true << ventaJsonVentasPantallas() << true;
    QTest::newRow("inactiva") << false << ventaJsonVentasPantallas() << false;
    // The sale's state also counts: with billing active, a voided sale without a voucher has
    // nothing to issue.
    QTest::newRow("anulada") << true << conVentasPantallas(ventaJsonVentasPantallas(), {{"estado", "anulada"}}) << false;
}

void TestVentasPantallas::panelOculto()
{
    QFETCH(bool, activo);
    QFETCH(Json, venta);
    QFETCH(bool, boton);
    EntornoVentasPantallas e;
    // Takes the place of the active state registered by the constructor, before the page asks for
    // it.
    e.servicio.on("GET", kApiVentasPantallas + QStringLiteral("/arca/estado")).respond(200, Json {{"activo", activo}});
    auto *d = e.detalle(venta);
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    // Waits for the ARCA state and for every request to end. Otherwise the rows that expect a
    // hidden panel could pass just because the answer had not come yet.
    QVERIFY(testkit::waitUntil(
            [&] { return e.contenedor.read(arcaEstadoProvider).hasValue() && e.enCamino({}, {}) == 0; }));
    QCoreApplication::processEvents();
    QCOMPARE(d->factura()->isVisible(), boton);

    // A sale only on this device: nothing either.
    VentaModel local = VentaModel::fromJson(ventaJsonVentasPantallas());
    // The panel is built alone, without a page or a service, since being offline is enough to hide
    // it. `marco` is its parent and deletes it. The parent is shown, so the panel is invisible by
    // its own choice.
    local.offline = true;
    QWidget marco;
    auto *panel = new FacturaArcaSeccion(local, {}, &marco);
    marco.show();
    QVERIFY(!panel->isVisible());
}

void TestVentasPantallas::estadosDelComprobante_data()
{
    QTest::addColumn<Json>("comprobante");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("tono");
    QTest::addColumn<QString>("detalle");
    QTest::addColumn<bool>("prueba");
    QTest::addColumn<bool>("reintentar");
    // Only the "produccion" environment hides the test chip: the rows below give no environment
    // and expect it. The title joins the letter and the full number, and the due date is turned
    // from 2026-12-26 into 26/12/2026.
    QTest::newRow("autorizado en producción")
            << comprobanteJson("autorizado", {{"numero_completo", "0003-00001523"}, {"cae", "745"}, {"cae_vence", "2026-12-26"},
                                              {"ambiente", "produccion"}})
            << "Factura B 0003-00001523" << "exito" << "CAE 745 · vence el 26/12/2026" << false << false;
    // Without an error from the service the panel gives its own explanation. With one, as in the
    // next row, the service's text takes its place.
    QTest::newRow("pendiente sin error") << comprobanteJson("pendiente") << "Factura B: esperando a ARCA" << "aviso"
                                         << "Se pide sola apenas ARCA responda." << true << true;
    QTest::newRow("pendiente con error") << comprobanteJson("pendiente", {{"error", "ARCA no responde"}})
                                         << "Factura B: esperando a ARCA" << "aviso" << "ARCA no responde" << true << true;
    // The type's name, when it comes, wins over the letter: comprobanteJson sets B, but the title
    // says Factura A.
    QTest::newRow("rechazado") << comprobanteJson("rechazado", {{"error", "CUIT inválido"}, {"nombre_tipo", "Factura A"}})
                               << "Factura A: ARCA la rechazó" << "error" << "CUIT inválido" << true << true;
}

void TestVentasPantallas::estadosDelComprobante()
{
    QFETCH(Json, comprobante);
    QFETCH(QString, titulo);
    QFETCH(QString, tono);
    QFETCH(QString, detalle);
    QFETCH(bool, prueba);
    QFETCH(bool, reintentar);
    EntornoVentasPantallas e;
    // A voided sale with a voucher still shows it.
    auto *d = e.detalle(conVentasPantallas(ventaJsonVentasPantallas(), {{"estado", "anulada"}, {"comprobante_arca", comprobante}}));
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    FacturaArcaSeccion *p = d->factura();
    QVERIFY(p->isVisible());
    QCOMPARE(hijo<QLabel>(p, "tituloComprobante")->text(), titulo);
    QCOMPARE(hijo<QWidget>(p, "cajaComprobante")->property("tono").toString(), tono);
    QCOMPARE(hijo<QLabel>(p, "detalleComprobante")->text(), detalle);
    QCOMPARE(hijo<QLabel>(p, "chipPrueba")->isVisible(), prueba);
    QCOMPARE(hijo<QPushButton>(p, "botonReintentarFactura")->isVisible(), reintentar);
    // Retrying and copying the link exclude each other. Only an authorised voucher has a link to
    // give, and only the others can be asked for again.
    QCOMPARE(hijo<QPushButton>(p, "botonCopiarEnlace")->isVisible(), !reintentar);
}

void TestVentasPantallas::facturarNoAutorizada_data()
{
    QTest::addColumn<Json>("respuesta");
    QTest::addColumn<QString>("mensaje");
    QTest::newRow("con error") << comprobanteJson("rechazado", {{"error", "Sin CAE"}}) << "Sin CAE";
    // With no error in the voucher the page still has to say something, so it falls back on a text
    // of its own.
    QTest::newRow("sin error") << comprobanteJson("pendiente") << "ARCA no la autorizó todavía.";
}

void TestVentasPantallas::facturarNoAutorizada()
{
    QFETCH(Json, respuesta);
    QFETCH(QString, mensaje);
    EntornoVentasPantallas e;
    auto *d = e.detalle(ventaJsonVentasPantallas());
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()) && d->factura()->isVisible(); }));
    // The request succeeds with a 200. Whether there is an invoice is told by the state in the
    // body, so the page must not take the status code as an authorisation.
    e.servicio.on("POST", kVentas + QStringLiteral("/v1/facturar")).respond(200, respuesta).delay(150ms);
    // The count is taken before the sale's reply changes to one with the voucher. The growth below
    // and the box that appears both come from the read made after issuing.
    const qsizetype lecturas = e.lecturas(kVentas + QStringLiteral("/v1"));
    e.servicio.on("GET", kVentas + QStringLiteral("/v1")).respond(200, conVentasPantallas(ventaJsonVentasPantallas(), {{"comprobante_arca", respuesta}}));
    QTest::mouseClick(hijo<QPushButton>(d->factura(), "botonHacerFactura"), Qt::LeftButton);
    // Checked right after the click, with no events run in between: the panel has to be busy at
    // once, so that a second click cannot issue twice.
    QVERIFY(d->factura()->ocupada());
    QVERIFY(!hijo<QPushButton>(d->factura(), "botonHacerFactura")->isEnabled());
    // Still so while the service holds the answer.
    QVERIFY(testkit::waitUntil(
            [&] { return !e.servicio.requestsTo("POST", "/gestion/api/ventas/v1/facturar").isEmpty(); }));
    QVERIFY(d->factura()->ocupada());
    QVERIFY(!hijo<QPushButton>(d->factura(), "botonHacerFactura")->isEnabled());
    e.reloj.advance(150ms);
    QVERIFY(testkit::waitUntil([&] { return mensajeVentasPantallas(d) == mensaje; }));
    QVERIFY(testkit::waitUntil([&] { return e.lecturas(kVentas + QStringLiteral("/v1")) > lecturas; }));
    QVERIFY(testkit::waitUntil([&] { return hijo<QWidget>(d->factura(), "cajaComprobante")->isVisible(); }));
    QVERIFY(!d->factura()->ocupada());

    // A failed request: the service's message, and the sale is not read again.
    e.servicio.on("POST", kVentas + QStringLiteral("/v1/facturar")).respond(422, Json {{"message", "Falta el punto de venta."}});
    const qsizetype antes = e.lecturas(kVentas + QStringLiteral("/v1"));
    // The voucher was not authorised, so the panel now offers a retry instead of the first button.
    // Both use the same route.
    QTest::mouseClick(hijo<QPushButton>(d->factura(), "botonReintentarFactura"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return mensajeVentasPantallas(d) == QStringLiteral("Falta el punto de venta."); }));
    QVERIFY(testkit::waitUntil([&] { return !d->factura()->ocupada(); }));
    // The request failed and changed nothing, so reading the sale again would be a wasted request.
    // Hence the exact count and not just a comparison.
    QVERIFY(e.soloLecturas(kVentas + QStringLiteral("/v1"), antes));
}

void TestVentasPantallas::enlaces()
{
    EntornoVentasPantallas e;
    auto *d = e.detalle(conVentasPantallas(ventaJsonVentasPantallas(), {{"comprobante_arca", comprobanteJson("autorizado")}}));
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    // The link has a query with an ampersand to show that it reaches the clipboard exactly as it
    // came.
    const QString enlace = QStringLiteral("https://quelvara.example/f/0003-1?x=1&y=2");
    e.servicio.on("POST", kVentas + QStringLiteral("/v1/factura/enlace"))
            .respond(200, Json {{"enlace", enlace.toStdString()}, {"whatsapp", "https://wa.me/?text=hola"}})
            .delay(100ms);
    // Each link request is answered once it has reached the service and the clock has moved on.
    const auto soltarEnlace = [&](qsizetype n) {
        // `n` counts all the link requests since the test began, not only the latest, so the calls
        // go 1, 2, 3. The clock must wait for the arrival, as the delay belongs to a request the
        // service already has.
        QVERIFY(testkit::waitUntil([&] {
            return e.servicio.requestsTo("POST", "/gestion/api/ventas/v1/factura/enlace").size() == n;
        }));
        e.reloj.advance(100ms);
    };
    // A known text in the clipboard, to prove below that opening WhatsApp does not overwrite it.
    QGuiApplication::clipboard()->setText(QStringLiteral("antes"));
    QTest::mouseClick(hijo<QPushButton>(d->factura(), "botonWhatsapp"), Qt::LeftButton);
    // Both buttons ask the same route for the link, so one request disables the other button as
    // well.
    QVERIFY(!hijo<QPushButton>(d->factura(), "botonCopiarEnlace")->isEnabled());
    QVERIFY(testkit::waitUntil([&] { return e.enCamino("POST", QStringLiteral("/factura/enlace")) == 1; }));
    QVERIFY(d->factura()->ocupada());
    soltarEnlace(1);
    QVERIFY(testkit::waitUntil([&] { return !d->factura()->ocupada(); }));
    QCOMPARE(e.plataforma.openedUrls(), QStringList {QStringLiteral("https://wa.me/?text=hola")});
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("antes"));

    QTest::mouseClick(hijo<QPushButton>(d->factura(), "botonCopiarEnlace"), Qt::LeftButton);
    // The same reply holds both addresses. This button uses `enlace` and puts it in the clipboard,
    // while the WhatsApp one opens `whatsapp`.
    soltarEnlace(2);
    QVERIFY(testkit::waitUntil([&] { return mensajeVentasPantallas(d) == QStringLiteral("Enlace copiado"); }));
    QCOMPARE(QGuiApplication::clipboard()->text(), enlace);

    // Nothing took the address: said, not silent.
    e.plataforma.setUrlOpenResult(false);
    QTest::mouseClick(hijo<QPushButton>(d->factura(), "botonWhatsapp"), Qt::LeftButton);
    soltarEnlace(3);
    QVERIFY(testkit::waitUntil([&] { return mensajeVentasPantallas(d) == QStringLiteral("No se pudo abrir WhatsApp."); }));
}

void TestVentasPantallas::imprimirYPdf()
{
    EntornoVentasPantallas e;
    // Without the issuer's data nothing is printed or saved, and the panel says so.
    auto *d = e.detalle(conVentasPantallas(ventaJsonVentasPantallas(), {{"comprobante_arca", comprobanteJson("autorizado", {{"numero_completo", "0003-00000001"}})}}));
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    // The constructor's ARCA reply has only `activo`, without business name or CUIT, so the
    // issuer's data are missing here.
    QTest::mouseClick(hijo<QPushButton>(d->factura(), "botonPdf"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return mensajeVentasPantallas(d) == QStringLiteral("No pudimos leer los datos del emisor. Probá de nuevo."); }));
    QVERIFY(e.plataforma.shares().isEmpty());

    // With them: "PDF" and printing work while a link request runs.
    e.servicio.on("GET", kApiVentasPantallas + QStringLiteral("/arca/estado"))
            .respond(200, Json {{"activo", true}, {"razon_social", "Residencia Demo"}, {"cuit", "30-71234567-9"}});
    // The state already read would go on being used. Invalidating it makes the new reply, with the
    // issuer's data, count.
    e.contenedor.invalidate(arcaEstadoProvider);
    // The link request never ends, so the panel stays busy for the rest of the test. The PDF and
    // the ticket do not need the link and must work all the same.
    e.servicio.on("POST", kVentas + QStringLiteral("/v1/factura/enlace")).hang();
    QTest::mouseClick(hijo<QPushButton>(d->factura(), "botonCopiarEnlace"), Qt::LeftButton);
    QVERIFY(d->factura()->ocupada());
    auto *pdf = hijo<QPushButton>(d->factura(), "botonPdf");
    QVERIFY(pdf->isEnabled());
    QTest::mouseClick(pdf, Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return e.plataforma.shares().size() == 1; }));
    // The file's name comes from the voucher's type, letter and number. The bytes are checked only
    // for the mark that starts every PDF.
    QCOMPARE(e.plataforma.shares().at(0).name, QStringLiteral("Factura B 0003-00000001.pdf"));
    QVERIFY(e.plataforma.shares().at(0).bytes.startsWith("%PDF"));
    // The ticket goes to the print preview and not to the share list, but under the same name as
    // the PDF.
    QTest::mouseClick(hijo<QPushButton>(d->factura(), "botonTicket"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return e.plataforma.previews().size() == 1; }));
    QCOMPARE(e.plataforma.previews().at(0).name, QStringLiteral("Factura B 0003-00000001.pdf"));
}

void TestVentasPantallas::whatsappDeOtroEsquema_data()
{
    QTest::addColumn<QString>("direccion");
    QTest::newRow("file") << "file:///etc/passwd";
    QTest::newRow("javascript") << "javascript:alert(1)";
    QTest::newRow("propio") << "intent://send#Intent;end";
    // The scheme is right but there is no host, so checking the scheme alone would let this one
    // through.
    QTest::newRow("https sin host") << "https:///x";
}

void TestVentasPantallas::whatsappDeOtroEsquema()
{
    QFETCH(QString, direccion);
    EntornoVentasPantallas e;
    auto *d = e.detalle(conVentasPantallas(ventaJsonVentasPantallas(), {{"comprobante_arca", comprobanteJson("autorizado")}}));
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    e.servicio.on("POST", kVentas + QStringLiteral("/v1/factura/enlace"))
            .respond(200, Json {{"enlace", "https://x"}, {"whatsapp", direccion.toStdString()}});
    QTest::mouseClick(hijo<QPushButton>(d->factura(), "botonWhatsapp"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] {
        return mensajeVentasPantallas(d) == QStringLiteral("No se abrió WhatsApp: la dirección que mandó el servicio no es válida.");
    }));
    // The message alone is not enough: this shows that the address never reached the platform.
    QVERIFY(e.plataforma.openedUrls().isEmpty());
}

// ---- pictures ----

void TestVentasPantallas::screenshots()
{
    // The pictures are made only when a folder for them is set. An ordinary run skips the test and
    // writes nothing.
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    EntornoVentasPantallas e(QStringList {QStringLiteral("ingresar_devoluciones")});
    QString error;
    QVERIFY2(loadRouteFiles(e.servicio, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error), qPrintable(error));
    e.cliente->setToken(QStringLiteral("demo-token-quelvara"));
    // Registered again after the route files, so that the notifications stay empty in the pictures
    // whatever those files say.
    e.servicio.on("GET", kApiVentasPantallas + QStringLiteral("/notificaciones")).respond(200, Json {{"total", 0}, {"data", Json::array()}});
    e.nav.show();
    const auto foto = [&](QWidget *pagina, const QString &nombre, QSize tam) {
        e.nav.resize(tam);
        // A resize may not have reached the page when the call returns. Taking the picture before
        // the new width has arrived would show the old layout under the new name.
        QVERIFY(testkit::waitUntil([&] { return e.nav.size() == tam && pagina->width() <= tam.width(); }));
        QVERIFY(testkit::foto(pagina, nombre));
    };
    auto *lista = new VentasListScreen;
    e.nav.push(lista);
    QVERIFY(testkit::waitUntil([&] { return cargada(lista->vistaOperaciones()) && cargada(lista->vistaTendencia()); }));
    foto(lista, QStringLiteral("ventas-1280"), {1280, 800});
    // At 800 the page is under the 900 limit and shows its column layout; the 1280 picture above
    // has the grid.
    foto(lista, QStringLiteral("ventas-800"), {800, 600});
    // Each pair is the sale's id in the loaded route files and the name of its picture. The ids
    // have to exist there, or the page never loads and the wait fails.
    for (const auto &[id, nombre] : QList<std::pair<QString, QString>> {{QStringLiteral("ven-demo-1342"), QStringLiteral("detalle-autorizada")},
                                                                          {QStringLiteral("ven-demo-1341"), QStringLiteral("detalle-pendiente")},
                                                                          {QStringLiteral("ven-demo-1340"), QStringLiteral("detalle-rechazada")},
                                                                          {QStringLiteral("ven-demo-1337"), QStringLiteral("detalle-anulada")},
                                                                          {QStringLiteral("ven-demo-1339"), QStringLiteral("detalle-con-notas")}}) {
        auto *d = new VentaDetailScreen(id);
        e.nav.push(d);
        QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
        foto(d, nombre, {1280, 800});
        if (nombre == QLatin1String("detalle-pendiente")) {
            QTest::mouseClick(d->accionAnular(), Qt::LeftButton);
            MarcoDialogo *dialogo = nullptr;
            QVERIFY(testkit::waitUntil([&] { return (dialogo = dialogoAbierto()) != nullptr; }));
            QVERIFY(QTest::qWaitForWindowExposed(dialogo));
            QVERIFY(testkit::foto(dialogo, QStringLiteral("detalle-dialogo-anular")));
            // Closed without confirming, so no void is sent. It also must not stay open, as
            // dialogoAbierto takes the first visible dialog it finds.
            dialogo->reject();
        }
        if (nombre == QLatin1String("detalle-con-notas"))
            foto(d, QStringLiteral("detalle-con-notas-800"), {800, 600});
        // Each page is taken out before the next is pushed, so they do not pile up in the
        // navigator.
        e.nav.removePage(d);
    }
}

// The .moc include has to stay after this: the class with Q_OBJECT is defined in a .cpp, so its
// generated code must be compiled together with it.
QUELVARA_TEST_MAIN(TestVentasPantallas)
#include "tst_ventas_pantallas.moc"
