// Credit notes against the fake service: the note read strictly, the body of a new one, the form's
// limits (while the sale's notes load, fail, arrive or shrink), its refusals and its outcomes (a 2xx
// with an unreadable body, a request without reply), the sale detail's block and the list.

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "core/theme/app_theme.h"
#include "core/widgets/campos.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/refresco.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "metatipos_prueba.h"
#include "providers/database_providers.h"
#include "providers/notas_credito_providers.h"
#include "providers/ventas_providers.h"
#include "registro_pruebas.h"
#include "screens/notas_credito/nota_credito_form_screen.h"
#include "screens/notas_credito/notas_credito_list_screen.h"
#include "screens/notas_credito/widgets/nota_credito_list_item.h"
#include "screens/ventas/venta_detail_screen.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// The client's base URL and the routes registered on the fake service both start with this prefix,
// so the paths a test registers match the ones the client asks for.
const QString kApi = QStringLiteral("/gestion/api");
// One path serves both the GET of the sale's notes and the POST of a new one, so routes and
// request counts are told apart by method.
const QString kNotasVenta = kApi + QStringLiteral("/ventas/v1/notas-credito");

// The subtotal follows from the quantity at a fixed unit price of 1000, so two units give 2000.
// The id must be one of the line ids in venta() ("l1" to "l3") for the returned units to count
// against that line.
Json itemNota(const char *ventaItemId, int cantidad)
{
    return Json {{"venta_item_id", ventaItemId},
                 {"articulo", {{"id", "a"}, {"descripcion", "Pañales"}}},
                 {"cantidad", cantidad},
                 {"precio_unitario", 1000},
                 {"subtotal", cantidad * 1000}};
}

// Without items the note has an empty array and so takes nothing from any line's limit. The total
// stays at 250000 whatever the items add up to; amounts are in hundredths, which is why the list
// test expects "-$2500.00" for it.
Json notaJson(const char *id, int numero, Json items = Json::array())
{
    return Json {{"id", id},           {"numero", numero}, {"total", 250000}, {"motivo", "Fallado"},
                 {"created_at", "2026-12-16T10:15:00-03:00"}, {"venta", {{"id", "v1"}, {"numero", 1339}}},
                 {"items", std::move(items)}};
}

// Works on its own copy, so the caller's note is unchanged. Each key in extra replaces the whole
// value and nothing is merged: passing "items" drops the earlier lines. A null value leaves the
// key present, so a test that needs it absent has to erase it.
Json conNotasCredito(Json base, const Json &extra)
{
    for (const auto &[k, v] : extra.items())
        base[k] = v;
    return base;
}

// Three lines with 3, 2 and 4 units sold, 9000 in total. Their positions are the indexes the
// form's accessors take: 0 is "l1", 1 is "l2" and 2 is "l3".
VentaModel venta()
{
    auto item = [](const char *id, const char *desc, int cantidad) {
        return Json {{"id", id}, {"articulo", {{"id", "a"}, {"descripcion", desc}}}, {"cantidad", cantidad},
                     {"precio_unitario", 1000}, {"subtotal", cantidad * 1000}};
    };
    return VentaModel::fromJson(Json {{"id", "v1"}, {"numero", 1339}, {"total", 9000}, {"forma_pago", "efectivo"},
                                      {"tipo_comprobante", "X"},
                                      {"items", {item("l1", "Pañales", 3), item("l2", "Alcohol", 2), item("l3", "Agua", 4)}}});
}

// A test's whole world: clock, service, database, client, container and navigator. Member order
// matters. The database needs the directory, the client needs the service's URL, and the
// container's overrides hand out both. The navigator comes last, so it is destroyed first, while
// everything its pages read from still exists.
struct EntornoNotasCredito
{
    EntornoNotasCredito()
    {
        // The session and the two routes below are set up for every test, so each test registers
        // only the answers it is about. The user is given just the permission named here.
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({QStringLiteral("ingresar_devoluciones")}));
        servicio.on("GET", kApi + QStringLiteral("/arca/estado")).respond(200, Json {{"activo", false}});
        servicio.on("GET", kApi + QStringLiteral("/notificaciones")).respond(200, Json {{"total", 0}, {"data", Json::array()}});
        nav.resize(900, 800);
    }

    testkit::FakePlatform plataforma;
    FakeClock reloj;
    FakeClock::Installed instalado {reloj};
    FakeService servicio;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    std::shared_ptr<ApiClient> cliente = std::make_shared<ApiClient>(servicio.url(kApi));
    // Whatever reads these two providers, repository and screens alike, gets the client aimed at
    // the fake service and the database in the temporary directory.
    state::Container contenedor {
            state::override(apiClientProvider, [this](state::Ref &) { return cliente; }),
            state::override(appDatabaseProvider, [this](state::Ref &) { return db; })};
    AppNavigator nav;

    std::shared_ptr<NotasCreditoRepository> repo() { return contenedor.read(notasCreditoRepositoryProvider); }
    // Counts requests that reached the service, answered or not: a hung GET counts as one. Tests
    // use it to tell that a read has started, or started again.
    qsizetype lecturas(const QString &ruta) const { return servicio.requestsTo("GET", ruta.toUtf8()).size(); }

    // A plain page goes in first so that the navigator has somewhere to return to when the form
    // closes after a successful send. From then on tests only compare the returned pointer with
    // the current page and do not use it.
    NotaCreditoFormScreen *formulario()
    {
        auto *base = new QWidget;
        nav.push(base);
        auto *f = new NotaCreditoFormScreen(venta());
        nav.push(f);
        nav.show();
        return f;
    }
};

// Gives an empty string while no message is showing, so a wait can poll it before the bar appears.
// Success messages are looked up from the navigator, because the form has been left by then.
QString mensaje(QWidget *w)
{
    const SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

// On the form's plus and minus buttons each click is one unit, so three clicks on mas(0) choose 3.
void clicks(QPushButton *b, int n)
{
    for (int i = 0; i < n; ++i)
        QTest::mouseClick(b, Qt::LeftButton);
}


} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot ending in _data
// supplies the rows for the one it is named after. Tests that need the service build their own
// environment, so no route, choice or clock time carries over from one to the next.
class TestNotasCredito : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once before the first test, so every screen is built with the theme already applied.
    void initTestCase() { AppTheme::light().applyToApplication(); }

    void lectura_data();
    void lectura();
    void porVenta_data();
    void porVenta();

    void limites();
    void mientrasCargaYTrasFallo();
    void limitesQueAchican();
    void cuerpoYExito();
    void cuerpoIlegibleEsExito();
    void sinRespuestaReleeLasNotas();
    void rechazos();

    void bloqueDelDetalle();
    void lista();
    void listaConFallo();

    void screenshots();
};

void TestNotasCredito::lectura_data()
{
    QTest::addColumn<Json>("nota");
    QTest::addColumn<int>("lineas"); // -1: none; -2: the reply fails
    QTest::addColumn<bool>("conVenta");
    const Json base = notaJson("n1", 12, Json::array({itemNota("l1", 2)}));
    // An absent key and a null are separate cases: here the key is erased, while the "items null"
    // row keeps it with a null value. Both must read as a note without items, not as an empty
    // list.
    Json sinItems = base;
    sinItems.erase("items");
    QTest::newRow("con líneas") << base << 1 << true;
    QTest::newRow("items ausente") << sinItems << -1 << true;
    QTest::newRow("items null") << conNotasCredito(base, {{"items", nullptr}}) << -1 << true;
    // The sale may be null and the note still reads, only without a sale number. Compare the "sin
    // motivo" row, where a null reason rejects the note.
    QTest::newRow("venta null") << conNotasCredito(base, {{"venta", nullptr}}) << 1 << false;
    // One bad line rejects the whole note; it is not skipped. The same holds for the next row,
    // where a subtotal of 1.5 is not a whole amount.
    QTest::newRow("articulo null") << conNotasCredito(base, {{"items", {conNotasCredito(itemNota("l1", 1), {{"articulo", nullptr}})}}}) << -2 << true;
    QTest::newRow("subtotal de línea decimal") << conNotasCredito(base, {{"items", {conNotasCredito(itemNota("l1", 1), {{"subtotal", 1.5}})}}}) << -2 << true;
    QTest::newRow("sin motivo") << conNotasCredito(base, {{"motivo", nullptr}}) << -2 << true;
}

void TestNotasCredito::lectura()
{
    QFETCH(Json, nota);
    QFETCH(int, lineas);
    QFETCH(bool, conVenta);
    try {
        const NotaCreditoModel n = NotaCreditoModel::fromJson(nota);
        // Reached only when the reading did not throw, so a row marked -2 fails here if its note
        // was accepted.
        QVERIFY(lineas != -2);
        // 1 means the items are there and -1 means they are not. The size is compared only in the
        // first case, since there is nothing to look into otherwise.
        QCOMPARE(n.items.has_value(), lineas >= 0);
        if (n.items)
            QCOMPARE(int(n.items->size()), lineas);
        QCOMPARE(n.ventaNumero.has_value(), conVenta);
    } catch (const FormatError &) {
        // Only a FormatError counts as the expected refusal, and only for rows marked -2.
        QCOMPARE(lineas, -2);
    }
}

void TestNotasCredito::porVenta_data()
{
    QTest::addColumn<Json>("respuesta");
    QTest::addColumn<int>("notas"); // -1: fails
    QTest::newRow("vacía") << Json::array() << 0;
    QTest::newRow("dos") << Json::array({notaJson("n2", 13), notaJson("n1", 12)}) << 2;
    // An object wrapping "data" is the shape of the paged list, not of a sale's notes. This read
    // takes a bare array, so the object must be refused, not read as empty.
    QTest::newRow("un objeto") << Json {{"data", Json::array()}} << -1;
}

void TestNotasCredito::porVenta()
{
    QFETCH(Json, respuesta);
    QFETCH(int, notas);
    EntornoNotasCredito e;
    e.servicio.on("GET", kNotasVenta).respond(200, respuesta);
    try {
        const auto lista = testkit::run(e.repo()->porVenta(QStringLiteral("v1")));
        // This also covers the row that should fail: a size can never equal -1, so a normal return
        // there fails the test.
        QCOMPARE(int(lista.size()), notas);
        // The service's order is kept: note 13 came first in the reply and is first in the list.
        if (notas == 2)
            QCOMPARE(lista.at(0).numero, qint64(13));
    } catch (const FormatError &) {
        QCOMPARE(notas, -1);
    }
}

void TestNotasCredito::limites()
{
    EntornoNotasCredito e;
    // Line 1: 3 sold, 2 returned in two notes; line 2: fully returned.
    e.servicio.on("GET", kNotasVenta)
            .respond(200, Json::array({notaJson("n1", 12, {itemNota("l1", 1), itemNota("l2", 2)}), notaJson("n2", 13, {itemNota("l1", 1)})}));
    auto *f = e.formulario();
    // The quantity buttons stay off until the notes have been read, so every test waits for this
    // before clicking them.
    QVERIFY(testkit::waitUntil([&] { return f->limitesConocidos(); }));
    QCOMPARE(f->detalle(0)->text(), QStringLiteral("Vendidos: 3 · Disponibles: 1"));
    // With nothing returned from the line, the text leaves out the available units, which would
    // only repeat the 4 sold.
    QCOMPARE(f->detalle(2)->text(), QStringLiteral("Vendidos: 4"));
    QVERIFY(f->mas(0)->isEnabled());
    QVERIFY(!f->menos(0)->isEnabled());
    QTest::mouseClick(f->mas(0), Qt::LeftButton);
    QCOMPARE(f->cantidad(0)->text(), QStringLiteral("1"));
    // One chosen out of one available: the line is at its limit, so it can only go down.
    QVERIFY(!f->mas(0)->isEnabled());
    QVERIFY(f->menos(0)->isEnabled());
    QCOMPARE(f->detalle(1)->text(), QStringLiteral("Vendidos: 2 · Disponibles: 0"));
    QVERIFY(!f->mas(1)->isEnabled());
    QVERIFY(!f->menos(1)->isEnabled());
}

// The first environment lives in an inner block so that it and its installed clock are gone before
// the second is built.
void TestNotasCredito::mientrasCargaYTrasFallo()
{
    {
        EntornoNotasCredito e;
        FakeRoute &colgada = e.servicio.on("GET", kNotasVenta).hang();
        Q_UNUSED(colgada);
        auto *f = e.formulario();
        QVERIFY(testkit::waitUntil([&] { return e.lecturas(kNotasVenta) == 1; })); // the read is under way
        QVERIFY(!f->limitesConocidos());
        QVERIFY(!f->mas(0)->isEnabled());
        QVERIFY(!f->generar()->isEnabled());
        // With the notes still unread the form shows only what was sold; it does not present 3 as
        // available.
        QCOMPARE(f->detalle(0)->text(), QStringLiteral("Vendidos: 3"));

    }
    // A failed read: said, with "Reintentar"; nothing can be chosen or sent.
    EntornoNotasCredito g;
    g.servicio.on("GET", kNotasVenta).respond(500, Json::object());
    auto *h = g.formulario();
    // Nothing here advances the clock by hand, so the wait is given the clock itself, along with a
    // check that no read of the notes is under way.
    QVERIFY(testkit::hastaQue(
            g.reloj, [&] { return h->avisoError()->isVisible(); },
            [&] {
                return testkit::requestsUnderWay(*g.cliente, "GET", QStringLiteral("/notas-credito")) == 0;
            }));
    QVERIFY(!h->mas(0)->isEnabled());
    QVERIFY(!h->generar()->isEnabled());
    // The new answer must be registered before the click, or the retry would meet the 500 again.
    g.servicio.on("GET", kNotasVenta).respond(200, Json::array());
    QTest::mouseClick(h->avisoError()->findChild<QPushButton *>(QStringLiteral("botonReintentarDevoluciones")), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return h->limitesConocidos(); }));
    QVERIFY(!h->avisoError()->isVisible());
    // An empty list of notes is a valid answer: the limits are known and sending is enabled
    // although nothing is chosen. The missing quantity is refused on the click, as rechazos()
    // shows.
    QVERIFY(h->generar()->isEnabled());
}

void TestNotasCredito::limitesQueAchican()
{
    EntornoNotasCredito e;
    e.servicio.on("GET", kNotasVenta).respond(200, Json::array());
    auto *f = e.formulario();
    QVERIFY(testkit::waitUntil([&] { return f->limitesConocidos(); }));
    clicks(f->mas(0), 3);
    clicks(f->mas(2), 2);
    // elegidas() takes the sale line's id, while mas(), menos(), cantidad() and detalle() take its
    // position.
    QCOMPARE(f->elegidas(QStringLiteral("l1")), qint64(3));
    // Someone returned two units of line 1 meanwhile: the choice drops to the new limit.
    e.servicio.on("GET", kNotasVenta).respond(200, Json::array({notaJson("n1", 12, {itemNota("l1", 2)})}));
    e.contenedor.invalidate(notasCreditoPorVentaProvider(QStringLiteral("v1")));
    QVERIFY(testkit::waitUntil([&] { return f->elegidas(QStringLiteral("l1")) == 1; }));
    QCOMPARE(f->cantidad(0)->text(), QStringLiteral("1"));
    QCOMPARE(f->elegidas(QStringLiteral("l3")), qint64(2));
}

void TestNotasCredito::cuerpoYExito()
{
    EntornoNotasCredito e;
    e.servicio.on("GET", kNotasVenta).respond(200, Json::array());
    e.servicio.on("GET", kApi + QStringLiteral("/ventas/v1")).respond(200, Json {{"id", "v1"}, {"numero", 1}, {"total", 1}, {"forma_pago", "efectivo"}, {"tipo_comprobante", "X"}});
    // Something has to be watching the sale's detail for a refresh to show up as another request.
    // The handle is kept until the end of the test, and the first read is awaited below so that
    // the second can be told apart.
    auto detalle = state::watch(&e.nav, e.contenedor, ventaDetailProvider(QStringLiteral("v1")), [](const auto &) {});
    auto *f = e.formulario();
    QVERIFY(testkit::waitUntil([&] { return f->limitesConocidos() && e.lecturas(kApi + QStringLiteral("/ventas/v1")) == 1; }));
    e.servicio.on("POST", kNotasVenta).respond(201, notaJson("n9", 14));
    clicks(f->mas(2), 2);
    clicks(f->mas(0), 1);
    // The blanks and the line break around the reason must not be sent: the body carries
    // "Vencido".
    f->motivo()->setText(QStringLiteral("  Vencido \n"));
    QTest::mouseClick(f->generar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return e.nav.currentPage() != f; }));
    const FakeRequest envio = e.servicio.requestsTo("POST", kNotasVenta.toUtf8()).last();
    QCOMPARE(envio.json(),
             (Json {{"motivo", "Vencido"}, {"items", {{{"venta_item_id", "l1"}, {"cantidad", 1}}, {{"venta_item_id", "l3"}, {"cantidad", 2}}}}}));
    // The comparison above may not notice the order of the keys, so the raw bytes are checked too.
    // The ten characters are the opening brace, the quoted key (8) and the colon.
    QCOMPARE(QString::fromUtf8(envio.body.left(10)), QStringLiteral("{\"motivo\":"));
    QVERIFY(testkit::waitUntil([&] { return mensaje(&e.nav) == QStringLiteral("Nota de crédito generada"); }));
    // A new note makes the sale's detail out of date, so success must have it read again: one
    // request before, two now.
    QVERIFY(testkit::waitUntil([&] { return e.lecturas(kApi + QStringLiteral("/ventas/v1")) == 2; }));
}

// The 201 alone decides: the note exists even if the reply cannot be read. Showing a failure would
// lead the user to generate it twice.
void TestNotasCredito::cuerpoIlegibleEsExito()
{
    EntornoNotasCredito e;
    e.servicio.on("GET", kNotasVenta).respond(200, Json::array());
    auto *f = e.formulario();
    QVERIFY(testkit::waitUntil([&] { return f->limitesConocidos(); }));
    e.servicio.on("POST", kNotasVenta).respondBytes(201, "ok", "text/plain");
    QTest::mouseClick(f->mas(0), Qt::LeftButton);
    f->motivo()->setText(QStringLiteral("Fallado"));
    QTest::mouseClick(f->generar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return e.nav.currentPage() != f; }));
    QVERIFY(testkit::waitUntil([&] { return mensaje(&e.nav) == QStringLiteral("Nota de crédito generada"); }));
}

void TestNotasCredito::sinRespuestaReleeLasNotas()
{
    EntornoNotasCredito e;
    e.servicio.on("GET", kNotasVenta).respond(200, Json::array());
    auto *f = e.formulario();
    QVERIFY(testkit::waitUntil([&] { return f->limitesConocidos(); }));
    QTest::mouseClick(f->mas(0), Qt::LeftButton);
    QTest::mouseClick(f->mas(0), Qt::LeftButton);
    f->motivo()->setText(QStringLiteral("Fallado"));
    // The note was made but the reply never came; the next read of the notes shows it, slowly.
    FakeRoute &colgada = e.servicio.on("POST", kNotasVenta).hang();
    Q_UNUSED(colgada);
    // Counted before sending, so that any later read of the notes is known to come from the failed
    // attempt and not from opening the form.
    const qsizetype antes = e.lecturas(kNotasVenta);
    QTest::mouseClick(f->generar(), Qt::LeftButton);
    // The clock may move only once the POST has reached the service; the 16 seconds must run
    // against a request already under way.
    QVERIFY(testkit::waitUntil([&] { return !e.servicio.requestsTo("POST", kNotasVenta.toUtf8()).isEmpty(); }));
    // The read that follows the time-out (15 s on) is answered 2 s after it arrives: past this step.
    e.servicio.on("GET", kNotasVenta)
            .respond(200, Json::array({notaJson("n9", 14, {itemNota("l1", 2)})}))
            .delay(2s);
    e.reloj.advance(16s);
    QVERIFY(testkit::waitUntil([&] {
        return mensaje(f) == QStringLiteral("No sabemos si se generó: revisá las notas de crédito de la venta antes de reintentar.");
    }));
    // With the outcome unknown the form stays open, unlike after a success.
    QCOMPARE(e.nav.currentPage(), f);
    QVERIFY(testkit::waitUntil([&] { return e.lecturas(kNotasVenta) > antes; }));
    QVERIFY(!f->generar()->isEnabled()); // until the notes are read again
    e.reloj.advance(2s);
    QVERIFY(testkit::waitUntil([&] { return f->limitesConocidos(); }));
    // The new read shows two of the three units already returned, so the 2 chosen drop to 3 - 2 =
    // 1. Only then can the form be sent again.
    QCOMPARE(f->elegidas(QStringLiteral("l1")), qint64(1));
    QVERIFY(f->generar()->isEnabled());
}

void TestNotasCredito::rechazos()
{
    EntornoNotasCredito e;
    e.servicio.on("GET", kNotasVenta).respond(200, Json::array());
    auto *f = e.formulario();
    QVERIFY(testkit::waitUntil([&] { return f->limitesConocidos(); }));
    f->motivo()->setText(QStringLiteral("Fallado"));
    // The reason is filled in here, so the missing quantity is what stops the send. The second
    // attempt reverses it: a unit is chosen and the reason is blank.
    QTest::mouseClick(f->generar(), Qt::LeftButton);
    QCOMPARE(mensaje(f), QStringLiteral("Indicá al menos una cantidad a devolver"));
    QTest::mouseClick(f->mas(1), Qt::LeftButton);
    // A reason made only of spaces counts as empty, in line with the trimming done before sending.
    f->motivo()->setText(QStringLiteral("   "));
    QTest::mouseClick(f->generar(), Qt::LeftButton);
    QCOMPARE(mensaje(f), QStringLiteral("Contá el motivo de la devolución"));
    // Neither sent: none under way once the posted events have run, none in the log.
    QCoreApplication::processEvents();
    QCOMPARE(testkit::requestsUnderWay(*e.cliente, "POST", QStringLiteral("/notas-credito")), 0);
    QVERIFY(e.servicio.requestsTo("POST", kNotasVenta.toUtf8()).isEmpty());

    // The service's own message is shown after the form's fixed prefix.
    e.servicio.on("POST", kNotasVenta).respond(422, Json {{"message", "La venta está anulada."}});
    f->motivo()->setText(QStringLiteral("Roto"));
    QTest::mouseClick(f->generar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return mensaje(f) == QStringLiteral("No se pudo generar: La venta está anulada."); }));
    QCOMPARE(e.nav.currentPage(), f);
    // A refusal keeps the choice and the reason, so the user can correct and send again without
    // filling in the form anew.
    QCOMPARE(f->elegidas(QStringLiteral("l2")), qint64(1));
    QCOMPARE(f->motivo()->text(), QStringLiteral("Roto"));
    QVERIFY(f->generar()->isEnabled());
}

void TestNotasCredito::bloqueDelDetalle()
{
    EntornoNotasCredito e;
    e.servicio.on("GET", kApi + QStringLiteral("/ventas/v1")).respond(200, Json {{"id", "v1"}, {"numero", 1}, {"total", 1}, {"forma_pago", "efectivo"}, {"tipo_comprobante", "X"}});
    e.servicio.on("GET", kNotasVenta).respond(200, Json::array());
    auto *d = new VentaDetailScreen(QStringLiteral("v1"));
    e.nav.push(d);
    e.nav.show();
    // The sale and its notes arrive separately. Waiting for the sale alone could check the block
    // before its notes were read, when being hidden proves nothing.
    QVERIFY(testkit::waitUntil([&] {
        return d->vista()->estado() == VistaAsincrona::Estado::contenido
                && e.contenedor.read(notasCreditoPorVentaProvider(QStringLiteral("v1"))).hasValue();
    }));
    QCOMPARE(e.lecturas(kNotasVenta), 1);
    // Lets the screen handle the value that has just arrived before its effect is checked: no
    // notes, no block.
    QCoreApplication::processEvents();
    QVERIFY(!d->bloqueNotas()->isVisible());
    e.servicio.on("GET", kNotasVenta).respond(200, Json::array({notaJson("n2", 13), conNotasCredito(notaJson("n1", 12), {{"motivo", "Roto"}, {"total", 1050}})}));
    e.contenedor.invalidate(notasCreditoPorVentaProvider(QStringLiteral("v1")));
    QVERIFY(testkit::waitUntil([&] { return d->bloqueNotas()->isVisible(); }));
    QCOMPARE(d->notas()->rowCount(), 2);
    QCOMPARE(d->notas()->tarjeta(0).titulo, QStringLiteral("NC #13 — Fallado"));
    QCOMPARE(d->notas()->tarjeta(1).titulo, QStringLiteral("NC #12 — Roto"));
    // 1050 hundredths, shown as a negative amount because a credit note takes away from the sale.
    QCOMPARE(d->notas()->tarjeta(1).textoFinal, QStringLiteral("-$10.50"));
}

void TestNotasCredito::lista()
{
    {
        EntornoNotasCredito e;
        // The sparsest row the list must still show: no sale and no date. Each gap becomes a "-"
        // in the texts expected below.
        Json sinVenta = conNotasCredito(notaJson("n1", 12), {{"venta", nullptr}});
        sinVenta.erase("created_at");
        e.servicio.on("GET", kApi + QStringLiteral("/notas-credito"))
                .respond(200, Json {{"data", {notaJson("n2", 13), sinVenta}}, {"current_page", 1}, {"last_page", 3}, {"total", 40}});
        auto *s = new NotasCreditoListScreen;
        e.nav.push(s);
        e.nav.show();
        QVERIFY(testkit::waitUntil([&] { return s->vista()->estado() == VistaAsincrona::Estado::contenido; }));
        QCOMPARE(s->notas()->rowCount(), 2);
        // Here the title names the sale and the reason moves to the subtitle; in the sale's own
        // block the title carries the reason instead.
        QCOMPARE(s->notas()->tarjeta(0).titulo, QStringLiteral("NC #13 — venta #1339"));
        QCOMPARE(s->notas()->tarjeta(0).textoFinal, QStringLiteral("-$2500.00"));
        QCOMPARE(s->notas()->tarjeta(0).subtitulo, QStringLiteral("16/12/2026 · Fallado"));
        QCOMPARE(s->notas()->tarjeta(1).titulo, QStringLiteral("NC #12 — venta #-"));
        QCOMPARE(s->notas()->tarjeta(1).subtitulo, QStringLiteral("- · Fallado"));
        const auto pedidos = e.servicio.requestsTo("GET", "/gestion/api/notas-credito");
        QCOMPARE(pedidos.size(), 1);
        // The reply announces three pages, but opening the screen asks only for the first.
        QCOMPARE(pedidos.at(0).query().toString(), QStringLiteral("page=1"));

    }
    // Empty.
    EntornoNotasCredito f;
    f.servicio.on("GET", kApi + QStringLiteral("/notas-credito")).respond(200, Json {{"data", Json::array()}, {"current_page", 1}, {"last_page", 1}, {"total", 0}});
    auto *t = new NotasCreditoListScreen;
    f.nav.push(t);
    f.nav.show();
    // An empty page is content, not an error; the list itself then shows the message.
    QVERIFY(testkit::waitUntil([&] { return t->vista()->estado() == VistaAsincrona::Estado::contenido; }));
    QVERIFY(t->lista()->vacia());
    QVERIFY(t->findChild<QLabel *>() != nullptr);
    // The message is searched for among all the labels by its exact text, and it must be visible:
    // a hidden label with the same text does not count.
    bool vacio = false;
    for (QLabel *l : t->findChildren<QLabel *>())
        vacio = vacio || (l->text() == QStringLiteral("Todavía no hay notas de crédito") && l->isVisible());
    QVERIFY(vacio);
}

void TestNotasCredito::listaConFallo()
{
    EntornoNotasCredito e;
    // The status is 200 but "data" is a string, so it is the reading of the body that fails and
    // must end in the error state.
    e.servicio.on("GET", kApi + QStringLiteral("/notas-credito")).respond(200, Json {{"data", "no"}});
    auto *s = new NotasCreditoListScreen;
    e.nav.push(s);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&] { return s->vista()->estado() == VistaAsincrona::Estado::error; }));
    auto *texto = s->findChild<QLabel *>(QStringLiteral("vistaErrorTexto"));
    QVERIFY(texto->text().startsWith(QStringLiteral("Error: ")));
    // "Error: " is seven characters long, so something must follow the prefix.
    QVERIFY(texto->text().size() > 7);
    // The title row's refresh reads it again.
    e.servicio.on("GET", kApi + QStringLiteral("/notas-credito")).respond(200, Json {{"data", {notaJson("n1", 12)}}, {"current_page", 1}, {"last_page", 1}, {"total", 1}});
    QTest::mouseClick(s->botonRefrescar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&] { return s->vista()->estado() == VistaAsincrona::Estado::contenido; }));
    QCOMPARE(s->notas()->rowCount(), 1);
}

void TestNotasCredito::screenshots()
{
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    EntornoNotasCredito e;
    QString error;
    // The files' routes are loaded before any page is pushed, so the first requests already find
    // their answers.
    QVERIFY2(loadRouteFiles(e.servicio, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error), qPrintable(error));
    e.cliente->setToken(QStringLiteral("demo-token-quelvara"));
    // Registered after the files so that this empty answer is the one in force if they bring the
    // same route.
    e.servicio.on("GET", kApi + QStringLiteral("/notificaciones")).respond(200, Json {{"total", 0}, {"data", Json::array()}});
    e.nav.show();
    const auto foto = [&](QWidget *pagina, const QString &nombre, QSize tam) {
        e.nav.resize(tam);
        // The photo waits until the window has the requested size and the page fits its width;
        // taken earlier, it could show the previous layout.
        QVERIFY(testkit::waitUntil([&] { return e.nav.size() == tam && pagina->width() <= tam.width(); }));
        QVERIFY(testkit::foto(pagina, nombre));
    };
    auto *d = new VentaDetailScreen(QStringLiteral("ven-demo-1339"));
    e.nav.push(d);
    // Waiting for the content also makes it sound to dereference the sale just below, and waiting
    // for the block means the sale used must have at least one note.
    QVERIFY(testkit::waitUntil([&] { return d->vista()->estado() == VistaAsincrona::Estado::contenido && d->bloqueNotas()->isVisible(); }));
    auto *f = new NotaCreditoFormScreen(*d->venta());
    e.nav.push(f);
    QVERIFY(testkit::waitUntil([&] { return f->limitesConocidos(); }));
    QTest::mouseClick(f->mas(0), Qt::LeftButton);
    foto(f, QStringLiteral("nota-credito-form-1280"), {1280, 800});
    foto(f, QStringLiteral("nota-credito-form-800"), {800, 600});
    e.nav.removePage(f);
    auto *l = new NotasCreditoListScreen;
    e.nav.push(l);
    QVERIFY(testkit::waitUntil([&] { return l->vista()->estado() == VistaAsincrona::Estado::contenido; }));
    foto(l, QStringLiteral("notas-credito-1280"), {1280, 800});
    foto(l, QStringLiteral("notas-credito-800"), {800, 600});
}

// The class with Q_OBJECT is declared in this .cpp, so the output of moc has to be included here
// for its slots to be defined.
QUELVARA_TEST_MAIN(TestNotasCredito)
#include "tst_notas_credito.moc"
