// The catalogue's screens against the fake service: the article form's body, checks and barcode
// lookup, the two dialogs' input tables, the rows, the detail's stock adjustment, the list's CSV
// exchange and bulk change, and the missing-stock report's file.

#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/campos.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "providers/arca_providers.h"
#include "providers/articulos_providers.h"
#include "preguntas.h"
#include "registro_pruebas.h"
#include "screens/articulos/articulo_detail_screen.h"
#include "screens/articulos/articulo_form_screen.h"
#include "screens/articulos/articulos_list_screen.h"
#include "screens/articulos/importe.h"
#include "screens/articulos/stock_faltante_screen.h"
#include "screens/articulos/widgets/actualizar_precios_masivo_dialog.h"
#include "screens/articulos/widgets/ajustar_stock_dialog.h"
#include "screens/articulos/widgets/articulo_filas.h"
#include "screens/articulos/widgets/no_encontrados_dialog.h"
#include "services/articulos_repository.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"
#include "zona_local.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// The client gets this path through servicio.url, while the routes registered in the tests spell
// it out in full. A change here has to be made in those literals as well, or no request would meet
// its route.
const QString kBase = QStringLiteral("/gestion/api");

// Amounts are in centavos: 50000 is the "$500.00" of the detail page. The rate is 10.5 and not the
// 21.0 a new article is sent with, so an edit that lost the article's own rate would show. The
// tests change their own copy of this object, but several compare its values literally, such as
// stock 4, minimum 2 and the bar code.
Json articuloJsonCatalogo(const char *id = "a1", const char *descripcion = "Agua mineral 500")
{
    return Json {{"id", id},
                 {"descripcion", descripcion},
                 {"codigo_barras", "779000000001"},
                 {"marca", "Sierra"},
                 {"rubro", nullptr},
                 {"imagen_url", nullptr},
                 {"precio_costo", 50000},
                 {"precio_venta", 100000},
                 {"precio_promocional", nullptr},
                 {"promocion_desde", nullptr},
                 {"promocion_hasta", nullptr},
                 {"stock_actual", 4},
                 {"stock_minimo", 2},
                 {"alicuota_iva", 10.5}};
}

Json paginaCatalogo(Json data)
{
    // The size is read before the move: the braces below are evaluated from left to right, so a
    // size() in "total" would look at an array already emptied.
    const auto n = data.size();
    return Json {{"data", std::move(data)}, {"current_page", 1}, {"last_page", 1}, {"total", n}};
}

// Waits for the transient message `texto` and compares it, so that a wrong one is shown.
#define ESPERAR_MENSAJE(w, texto)                                                                                 \
    do {                                                                                                          \
        testkit::waitUntil([&]() { return mensaje(w) == QString(texto); }, 5000);                                 \
        QCOMPARE(mensaje(w), QString(texto));                                                                     \
    } while (false)

// Gives an empty string when no bar is shown, so a comparison with a real message fails instead of
// reading a null pointer. ESPERAR_MENSAJE may name it above this point because a macro is only
// expanded where it is used.
QString mensaje(QWidget *w)
{
    const SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

// One test's whole world: the fake service with the catalogue's usual answers, a platform that
// records file dialogs, a local database in its own folder, and the navigator that shows the
// pages. The order of the members matters: the container's overrides read servicio and dir, so
// those come first, and destruction runs backwards, so the navigator goes before the container and
// the service goes last.
struct EntornoCatalogo
{
    // Registers the answers that the pages need in order to open. A test that wants another one
    // calls on() again with the same method and path, and the later answer takes over, even for a
    // page already open. The default permission makes the editing actions available; permisos()
    // passes an empty list to see them hidden.
    explicit EntornoCatalogo(QStringList permisos = {QStringLiteral("modificar_articulos")})
    {
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba(permisos));
        servicio.on("GET", "/gestion/api/arca/estado").respond(200, Json {{"activo", false}, {"condicion_iva", "monotributista"}});
        // A page of exactly one article, so the list tests can take rowCount() == 1 as the sign
        // that the first read has arrived.
        servicio.on("GET", "/gestion/api/articulos").respond(200, paginaCatalogo(Json::array({articuloJsonCatalogo()})));
        servicio.on("GET", "/gestion/api/articulos/{id}").respond(200, articuloJsonCatalogo());
        servicio.on("GET", "/gestion/api/articulos/{id}/movimientos")
                .respond(200, Json {{"data",
                                     {{{"id", "m1"},
                                       {"cantidad", 5},
                                       {"motivo", "Compra"},
                                       {"nota", nullptr},
                                       {"usuario", nullptr},
                                       {"created_at", "2025-03-05T12:07:00Z"}}}}});
        nav.push(new QWidget); // the page under the one tried, so that it can close
        nav.resize(1100, 800);
        nav.show();
    }
    FakeService servicio;
    testkit::FakePlatform plataforma;
    QTemporaryDir dir;
    // Both overrides capture this, so an environment has to stay where it was built: a copy or a
    // moved object would leave them pointing at the old one. Each environment makes its own client
    // and database, which keeps one data row's articles out of the next.
    state::Container contenedor {
            state::override(apiClientProvider,
                            [this](state::Ref &) { return std::make_shared<ApiClient>(servicio.url(kBase)); }),
            state::override(appDatabaseProvider,
                            [this](state::Ref &) { return std::make_shared<AppDatabase>(dir.path()); })};
    AppNavigator nav;

    // Counts what the service has received so far for one concrete path: "/gestion/api/articulos"
    // does not include "/gestion/api/articulos/a1". The tests take the number before a step and
    // expect it plus one afterwards, so reads made while a page was opening do not matter.
    qsizetype pedidos(const QByteArray &metodo, const QByteArray &ruta) const
    {
        return servicio.requestsTo(metodo, ruta).size();
    }
    // `metodo` requests to `ruta` sent and not answered yet.
    int enCurso(const QByteArray &metodo, const QByteArray &ruta)
    {
        // This asks the client and not the service, which closes the gap left by pedidos(): a
        // request already sent but not yet received would not be counted there. A test that
        // nothing was sent therefore checks that both are zero.
        return testkit::requestsUnderWay(*contenedor.read(apiClientProvider), metodo, QString::fromUtf8(ruta));
    }
    // A watch of the article list, as a list screen keeps one.
    state::Watch mirarLista()
    {
        // The callback does nothing; the watch only gives the provider a listener, so that a list
        // marked as out of date is read again and shows as one more GET. Callers keep the result
        // in a local variable for as long as they count those reads.
        return state::watch(&nav, contenedor, articulosListProvider, [](const auto &) {});
    }
    // Pushes the page and runs the pending events once, so that callers find it shown. The tests
    // never delete what they pass here. A test that expects the page to close keeps a QPointer to
    // it, since the raw pointer may dangle after that.
    template<typename S>
    S *abrir(S *pantalla)
    {
        nav.push(pantalla);
        QApplication::processEvents();
        return pantalla;
    }
};

// Gives a task without a result the value true, so that it can be handed to testkit::start and
// followed through done and error. An exception thrown by the task leaves through the co_await, so
// true means that it ran to its end. The task is moved because it can be awaited by one owner
// only.
QCoro::Task<bool> hecho(QCoro::Task<> tarea)
{
    co_await std::move(tarea);
    co_return true;
}

// Goes through fromJson, as an article from the service does, so a test describes its case by
// changing the JSON keys and covers the reading of them too.
ArticuloModel articuloCatalogo(Json j = articuloJsonCatalogo())
{
    return ArticuloModel::fromJson(j);
}

// Sets the text at once, without key strokes. The key has to belong to the form at hand: campo()
// gives null for a field the form lacks, as "stock_inicial" is when editing, and the result is
// used here without a check.
void escribir(ArticuloFormScreen *f, const char *clave, const QString &texto)
{
    f->campo(QLatin1String(clave))->setText(texto);
}

// The dialog of `tipo` shown over `ventana`, once it is there.
template<typename D>
D *dialogo(QWidget *ventana)
{
    // The search starts at the top window, so any widget of the page will do as argument. Being
    // visible is part of the condition because detalleYAjuste opens the same kind of dialog three
    // times on one window, and a closed one that still exists must not be taken for the new one.
    // If the wait runs out, the result is whatever the last search gave, which is null when there
    // was none.
    D *d = nullptr;
    testkit::waitUntil([&]() {
        d = ventana->window()->findChild<D *>();
        return d && d->isVisible();
    });
    return d;
}

// The failure text of `vista` itself, not of a view nested in its content.
QString textoDeFallo(VistaAsincrona *vista)
{
    // Views can be nested and findChildren looks at all depths, so the page's view also yields the
    // label of the history inside it. For each label the loop climbs to the nearest VistaAsincrona
    // and accepts the label only if that is the view asked for. With no such label the result is
    // empty, which fails the callers' check for "Error: ".
    for (QLabel *l : vista->findChildren<QLabel *>(QStringLiteral("vistaErrorTexto"))) {
        QWidget *w = l->parentWidget();
        while (w && !qobject_cast<VistaAsincrona *>(w))
            w = w->parentWidget();
        if (w == vista)
            return l->text();
    }
    return QString();
}

} // namespace

// Qt Test runs the private slots in the order declared here, and a slot with a _data partner once
// for each row of it. The screen tests build a fresh EntornoCatalogo inside the slot, and the
// dialog tests a bare window, so rows do not depend on one another. A new test has to be declared
// here to run at all; its definition alone is not enough.
class TestCatalogo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Runs once, before the first test, because the channel is a single instance shared by the
    // whole process. The FakePlatform of each environment then records and answers the open and
    // save requests that go through it.
    void initTestCase() { appservices::registerFileSelector(PlatformChannel::instance()); }
    void importes_data();
    void importes();
    void cuerpoDelFormulario_data();
    void cuerpoDelFormulario();
    void enterEnElUltimoCampoGuarda();
    void edicionYDias();
    void diasDeUnaPromocionSinConexion_data();
    void diasDeUnaPromocionSinConexion();
    void importeIlegibleNoEnvia_data();
    void importeIlegibleNoEnvia();
    void chequeoDePromocion_data();
    void chequeoDePromocion();
    void guardadoAceptadoConRespuestaIlegible();
    void selectorDeFechasNoRecorta();
    void busquedaPorCodigo();
    void dialogoAjuste_data();
    void dialogoAjuste();
    void dialogoMasivo_data();
    void dialogoMasivo();
    void preguntaMasiva_data();
    void preguntaMasiva();
    void colorDeStock_data();
    void colorDeStock();
    void filas();
    void detalleYAjuste();
    void detalleQueNoSeLee();
    void permisos();
    void exportarEImportar();
    void resumenDeImportacion_data();
    void resumenDeImportacion();
    void cambioMasivo();
    void csvFaltantes_data();
    void csvFaltantes();
    void pantallaFaltantes();
    void tabDeLaBusquedaALaLista();
    void screenshots();
};

// The expected amounts are centavos, and an empty optional means that the text is refused. The
// rows fix which character is the decimal mark, how a third decimal rounds, and where the largest
// amount lies.
void TestCatalogo::importes_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<std::optional<qint64>>("centavos");
    QTest::newRow("coma") << "9,5" << std::optional<qint64>(950);
    QTest::newRow("dos decimales") << "12,50" << std::optional<qint64>(1250);
    // Half a centavo rounds up: 1,005 pesos are 100.5 centavos, so 101. The row also rules out a
    // reading by way of double, where 1.005 times 100 comes out just under 100.5 and would round
    // to 100.
    QTest::newRow("medio centavo arriba") << "1,005" << std::optional<qint64>(101);
    QTest::newRow("menos de medio") << "1,0049" << std::optional<qint64>(100);
    QTest::newRow("solo decimales") << ",5" << std::optional<qint64>(50);
    QTest::newRow("blancos") << "  100  " << std::optional<qint64>(10000);
    QTest::newRow("miles") << "1.234,56" << std::optional<qint64>(123456);
    QTest::newRow("punto decimal") << "12.50" << std::optional<qint64>(1250);
    // One point followed by three digits separates thousands, so this is 1500 pesos or 150000
    // centavos. In "12.50" above only two digits follow, and there the point is the decimal mark.
    QTest::newRow("punto de miles") << "1.500" << std::optional<qint64>(150000);
    // The groups after the points do not have three digits and two points cannot both be decimal
    // marks, so the text is refused rather than read in one of several ways.
    QTest::newRow("puntos ambiguos") << "1.2.3" << std::optional<qint64>();
    QTest::newRow("letras") << "abc" << std::optional<qint64>();
    QTest::newRow("infinito") << "Infinity" << std::optional<qint64>();
    QTest::newRow("negativo") << "-5" << std::optional<qint64>();
    QTest::newRow("dos comas") << "1,2,3" << std::optional<qint64>();
    // The limit itself is accepted: 999999999999,99 pesos are 99999999999999 centavos. The next
    // row is one centavo more and is refused, which fixes the edge from both sides.
    QTest::newRow("tope") << "999999999999,99" << std::optional<qint64>(kImporteMaximo);
    QTest::newRow("sobre el tope") << "1000000000000" << std::optional<qint64>();
    // Twenty nines exceed what a qint64 can hold, even before the step to centavos. The result has
    // to be a refusal and not a number that wrapped round.
    QTest::newRow("no cabe") << "99999999999999999999" << std::optional<qint64>();
    QTest::newRow("vacío") << "" << std::optional<qint64>();
}

void TestCatalogo::importes()
{
    QFETCH(QString, texto);
    QFETCH(std::optional<qint64>, centavos);
    QCOMPARE(leerImporte(texto), centavos);
    // Writing an amount for editing and reading it back must give the same centavos, or opening
    // and saving a form would change a price. Only the amount has to survive, not the text:
    // "1,005" was read as 101, and it is 101 that must come back. Refused texts have no amount to
    // write.
    if (centavos)
        QCOMPARE(leerImporte(importeEditable(*centavos)), centavos);
}

void TestCatalogo::cuerpoDelFormulario_data()
{
    // Every input is the text typed in the form, and the last column is the whole request body,
    // compared byte for byte. The order of the keys and the form of the numbers, such as 21.0, are
    // therefore part of what is checked.
    QTest::addColumn<QString>("venta");
    QTest::addColumn<QString>("promo");
    QTest::addColumn<QString>("inicial");
    QTest::addColumn<QString>("minimo");
    QTest::addColumn<QByteArray>("cuerpo");
    // With nearly everything empty, the cost becomes 0, while the promotional price, its days and
    // the minimum stock go as null. "stock_inicial" is not sent at all, and neither are the empty
    // texts for brand, category, bar code and image.
    QTest::newRow("sólo venta 9,5")
            << "9,5" << "" << "" << ""
            << QByteArray(R"({"descripcion":"Yerba","precio_costo":0,"precio_venta":950,"precio_promocional":null,)"
                          R"("promocion_desde":null,"promocion_hasta":null,"stock_minimo":null,"alicuota_iva":21.0})");
    // The promotional price 99,99 becomes 9999 centavos, one below the 10000 of the sale price,
    // and so passes the check. The blanks round " 12 " are dropped, and an initial stock that was
    // typed adds its key before the minimum.
    QTest::newRow("promo 99,99 y stocks")
            << "100" << "99,99" << " 12 " << "3"
            << QByteArray(R"({"descripcion":"Yerba","precio_costo":0,"precio_venta":10000,"precio_promocional":9999,)"
                          R"("promocion_desde":null,"promocion_hasta":null,"stock_inicial":12,"stock_minimo":3,"alicuota_iva":21.0})");
}

void TestCatalogo::cuerpoDelFormulario()
{
    QFETCH(QString, venta);
    QFETCH(QString, promo);
    QFETCH(QString, inicial);
    QFETCH(QString, minimo);
    QFETCH(QByteArray, cuerpo);
    EntornoCatalogo e;
    // The form closes only when the save is accepted with a reply, and that closing is what the
    // test waits for further down.
    e.servicio.on("POST", "/gestion/api/articulos").respond(201, articuloJsonCatalogo("a9", "Yerba"));
    auto *f = e.abrir(new ArticuloFormScreen(std::nullopt));
    QCOMPARE(f->titulo(), "Nuevo artículo");
    QVERIFY(f->campo("stock_inicial"));
    // The blanks are typed on purpose: the expected body has "Yerba" without them.
    escribir(f, "descripcion", QStringLiteral(" Yerba "));
    escribir(f, "precio_venta", venta);
    escribir(f, "precio_promocional", promo);
    escribir(f, "stock_inicial", inicial);
    escribir(f, "stock_minimo", minimo);
    // A closed page may be deleted, and the wait below goes on looking for it. The QPointer turns
    // null then, and null is not among the pages either, so both ways of closing end the wait.
    QPointer<ArticuloFormScreen> vivo(f);
    QTest::mouseClick(f->boton(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return !e.nav.pages().contains(vivo.data()); }));
    // By now the form has closed, so its request has arrived. value(0) gives an empty request if
    // there is none, and the comparison then fails with both bodies printed.
    QCOMPARE(e.servicio.requestsTo("POST", "/gestion/api/articulos").value(0).body, cuerpo);
}

// Enter in the form's last field saves (it never opens the phone scan); while the save runs the
// phone scan cannot be used either.
void TestCatalogo::enterEnElUltimoCampoGuarda()
{
    FakeClock reloj; // the save's answer waits for it
    // The clock is installed before the environment is built, so the client and the service count
    // time on it from the start. It moves only through advance(), which leaves the save unanswered
    // for as long as the checks below need.
    FakeClock::Installed instalado(reloj);
    EntornoCatalogo e;
    e.servicio.on("POST", "/gestion/api/articulos").respond(201, articuloJsonCatalogo("a9", "Yerba")).delay(std::chrono::milliseconds(100));
    auto *f = e.abrir(new ArticuloFormScreen(std::nullopt));
    escribir(f, "descripcion", QStringLiteral("Yerba"));
    escribir(f, "precio_venta", QStringLiteral("1500"));
    QWidget *minimo = f->campo("stock_minimo")->editor();
    minimo->setFocus();
    // A real key press in the editor, because the question is which action Enter reaches from that
    // field. Calling guardar() would not tell.
    QTest::keyClick(minimo, Qt::Key_Return);
    // Only once the service has the request is the save certainly under way. The scan button has
    // to be checked between this point and the advance of the clock.
    QVERIFY(testkit::waitUntil([&]() { return !e.servicio.requestsTo("POST", "/gestion/api/articulos").isEmpty(); }));
    auto *escanear = f->findChild<QAbstractButton *>(QStringLiteral("escanearConCelular"));
    QVERIFY(escanear);
    QVERIFY(!escanear->isEnabled());
    QPointer<ArticuloFormScreen> vivo(f);
    reloj.advance(std::chrono::milliseconds(100));
    QVERIFY(testkit::waitUntil([&]() { return !e.nav.pages().contains(vivo.data()); }));
    // A phone scan would have asked the service for such a session, so no request here means that
    // Enter never started one. The count below adds that Enter saved once and not twice.
    QVERIFY(e.servicio.requestsTo("POST", "/gestion/api/sesiones-pos").isEmpty());
    QCOMPARE(e.servicio.requestsTo("POST", "/gestion/api/articulos").size(), 1);
}

// An edit sends the article's own rate, never "stock_inicial", and the promotion days as written.
void TestCatalogo::edicionYDias()
{
    EntornoCatalogo e;
    e.servicio.on("PUT", "/gestion/api/articulos/{id}").respond(200, articuloJsonCatalogo());
    Json j = articuloJsonCatalogo();
    j["precio_promocional"] = 80000;
    // A day that comes as midnight in UTC keeps its calendar day: the button shows 05/03/2025 and
    // the body sends "2025-03-05".
    j["promocion_desde"] = "2025-03-05T00:00:00Z";
    j["precio_costo"] = 12345;
    auto *f = e.abrir(new ArticuloFormScreen(articuloCatalogo(j)));
    QCOMPARE(f->titulo(), "Editar artículo");
    QVERIFY(!f->campo("stock_inicial"));
    QCOMPARE(f->campo("precio_costo")->text(), "123,45");
    QCOMPARE(f->botonDesde()->text(), "Desde: 05/03/2025");
    QCOMPARE(f->botonHasta()->text(), "Vigencia hasta");
    QVERIFY(f->botonQuitarFechas()->isVisible());
    // The rate's row is hidden, yet the body below must still carry the 10.5 of the article. A
    // hidden field must not fall back to 21.0.
    QVERIFY(!f->filaIva()->isVisible());
    escribir(f, "marca", QString()); // an emptied field is left out
    // The body is built directly and nothing is sent. Untouched fields come from the article, the
    // cost 12345 survives the trip through the text "123,45", and the emptied brand has no key. An
    // unset last day does have one, with null.
    const Json b = *f->cuerpoArticulo();
    QCOMPARE(b.dump(), std::string(R"({"descripcion":"Agua mineral 500","codigo_barras":"779000000001","precio_costo":12345,)"
                                   R"("precio_venta":100000,"precio_promocional":80000,"promocion_desde":"2025-03-05",)"
                                   R"("promocion_hasta":null,"stock_minimo":2,"alicuota_iva":10.5})"));
    // The first argument picks the end of the range: false sets the last day, as the button's text
    // on the next line shows.
    f->ponerDia(false, QDate(2025, 4, 1));
    QCOMPARE(f->botonHasta()->text(), "Hasta: 01/04/2025");
    QTest::mouseClick(f->botonQuitarFechas(), Qt::LeftButton);
    QVERIFY(!f->botonQuitarFechas()->isVisible());
    // Removing the days keeps both keys in the body with null, whereas an empty text field loses
    // its key.
    const Json sinDias = *f->cuerpoArticulo();
    QVERIFY(sinDias["promocion_desde"].is_null() && sinDias["promocion_hasta"].is_null());
}

// An article of the offline search shows and sends its promotion's days as the local days of its
// instants, the days an article read with local date-times shows (the search makes its date-times at
// the local offset): hours near midnight, whose day in UTC is another.
void TestCatalogo::diasDeUnaPromocionSinConexion_data()
{
    QTest::addColumn<QByteArray>("zona");
    QTest::addColumn<QDate>("diaDesde");
    QTest::addColumn<QTime>("horaDesde");
    QTest::addColumn<QDate>("diaHasta");
    QTest::addColumn<QTime>("horaHasta");
    // The clocks in Berlin go forward on 28 March 2027, so 29 March at 00:30 is two hours ahead of
    // UTC, where it is still the 28th at 22:30. An offset of one hour, as before the change, would
    // give 23:30 of the day before.
    QTest::newRow("Berlín, tras el cambio de hora")
            << QByteArray("Europe/Berlin") << QDate(2027, 3, 29) << QTime(0, 30) << QDate(2027, 4, 2) << QTime(23, 30);
    // Three hours behind UTC, both ends fall on the next day there: 10 January 23:30 is the 11th
    // at 02:30, and 31 January 23:59:59 is 1 February at 02:59:59, which is another month as well.
    QTest::newRow("Buenos Aires, de noche") << QByteArray("America/Argentina/Buenos_Aires") << QDate(2027, 1, 10)
                                            << QTime(23, 30) << QDate(2027, 1, 31) << QTime(23, 59, 59);
    // An offset with half an hour: 1 May 00:15 is 30 April 18:45 in UTC, and 2 May 00:00 is 1 May
    // 18:30. The last day starts exactly at midnight, where one minute less would already be the
    // wrong day.
    QTest::newRow("Calcuta, de madrugada")
            << QByteArray("Asia/Kolkata") << QDate(2027, 5, 1) << QTime(0, 15) << QDate(2027, 5, 2) << QTime(0, 0);
}

void TestCatalogo::diasDeUnaPromocionSinConexion()
{
    QFETCH(QByteArray, zona);
    QFETCH(QDate, diaDesde);
    QFETCH(QTime, horaDesde);
    QFETCH(QDate, diaHasta);
    QFETCH(QTime, horaHasta);
    // The zone has to be set before any date-time is made, because the QDateTime values below are
    // built from a day and an hour in the local zone.
    ZonaLocal enZona(zona);
    FakeClock reloj; // before the promotion: its days are shown
    FakeClock::Installed instalado(reloj);
    EntornoCatalogo e;
    QTemporaryDir dir;
    // A database apart from the environment's own: the repository is built by hand on this one,
    // and only the article inserted here can be found in it.
    auto db = std::make_shared<AppDatabase>(dir.path());
    const QDateTime desde(diaDesde, horaDesde);
    const QDateTime hasta(diaHasta, horaHasta);
    auto fila = LocalArticulosCompanion::insert(QStringLiteral("a1"), QStringLiteral("Yerba"), 50000, 100000);
    fila.precioPromocional = 90000;
    fila.promocionDesde = desde;
    fila.promocionHasta = hasta;
    testkit::run(db->localArticulos().insert(fila));
    // Without a client there is no service to ask, so the article can only come from the local row
    // inserted above.
    const ArticulosRepository repo(nullptr, db, QStringLiteral("Almacén Demo"));
    // If nothing is found, value(0) gives an empty article, and the first comparison in the loop
    // fails rather than an index being out of range.
    const ArticuloModel hallado = testkit::run(repo.listarOffline(std::nullopt)).data.value(0);
    // The same article with the date-times put back exactly as they were made in the local zone.
    // The loop holds both to the same texts, so a search that gave the right instant with another
    // offset would show another day and fail.
    ArticuloModel local = hallado;
    local.promocionDesde = desde;
    local.promocionHasta = hasta;

    const QString dd = diaDesde.toString(QStringLiteral("dd/MM/yyyy"));
    const QString dh = diaHasta.toString(QStringLiteral("dd/MM/yyyy"));
    const QString linea = QStringLiteral("Promoción programada: $900.00 desde ") + dd + QStringLiteral(" hasta ") + dh;
    for (const ArticuloModel &a : {hallado, local}) {
        QCOMPARE(ArticuloDetailScreen::lineaPromocion(a), linea);
        auto *f = e.abrir(new ArticuloFormScreen(a));
        QCOMPARE(f->botonDesde()->text(), QStringLiteral("Desde: ") + dd);
        QCOMPARE(f->botonHasta()->text(), QStringLiteral("Hasta: ") + dh);
        const Json b = *f->cuerpoArticulo();
        // The body carries the plain day, such as "2027-03-29", with no hour or offset that could
        // move it.
        QCOMPARE(QString::fromStdString(b["promocion_desde"].get<std::string>()), diaDesde.toString(Qt::ISODate));
        QCOMPARE(QString::fromStdString(b["promocion_hasta"].get<std::string>()), diaHasta.toString(Qt::ISODate));
    }
}

void TestCatalogo::importeIlegibleNoEnvia_data()
{
    QTest::addColumn<QString>("clave");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("error");
    // An amount that does not read says how to write one, as the cash dialogs do.
    const QString ejemplo = QStringLiteral("Escribí el importe así: 1.500,50");
    QTest::newRow("venta con puntos ambiguos") << "precio_venta" << "1.234.5" << ejemplo;
    QTest::newRow("costo letras") << "precio_costo" << "abc" << ejemplo;
    QTest::newRow("promo infinita") << "precio_promocional" << "Infinity" << ejemplo;
    // This text is a well-formed number but lies above the limit of 999999999999,99 pesos, so the
    // message speaks of its size and not of how to write it. Its value in centavos would not fit a
    // qint64 either.
    QTest::newRow("venta enorme") << "precio_venta" << "99999999999999999" << "Es demasiado grande: revisá el número.";
    // Stock is counted in whole units, so the comma that an amount allows is an error here.
    QTest::newRow("stock inicial decimal") << "stock_inicial" << "2,5" << "Cantidad no válida";
    QTest::newRow("mínimo letras") << "stock_minimo" << "diez" << "Cantidad no válida";
}

void TestCatalogo::importeIlegibleNoEnvia()
{
    QFETCH(QString, clave);
    QFETCH(QString, texto);
    QFETCH(QString, error);
    EntornoCatalogo e;
    e.servicio.on("POST", "/gestion/api/articulos").respond(201, articuloJsonCatalogo());
    auto *f = e.abrir(new ArticuloFormScreen(std::nullopt));
    // The form is first made complete, so that the bad text written next is its only fault. In the
    // rows about the sale price that text replaces the 1000.
    escribir(f, "descripcion", QStringLiteral("Yerba"));
    escribir(f, "precio_venta", QStringLiteral("1000"));
    f->campo(clave)->setText(texto);
    QTest::mouseClick(f->boton(), Qt::LeftButton);
    QApplication::processEvents();
    QCOMPARE(f->campo(clave)->errorText(), std::optional<QString>(error));
    QCOMPARE(f->campo(clave)->text(), texto);
    // The focus goes to the field at fault and the text stays as typed, so that it can be
    // corrected on the spot.
    QVERIFY(f->campo(clave)->editor()->hasFocus());
    // Nothing is on its way and nothing has arrived. The second count alone could pass too early,
    // with a request still travelling.
    QCOMPARE(e.enCurso("POST", "/gestion/api/articulos"), 0);
    QCOMPARE(e.pedidos("POST", "/gestion/api/articulos"), 0);
    QVERIFY(e.nav.pages().contains(f));
    // Typing clears the message.
    f->campo(clave)->setText(QStringLiteral("1"));
    QCOMPARE(f->campo(clave)->errorText(), std::nullopt);
}

void TestCatalogo::chequeoDePromocion_data()
{
    QTest::addColumn<QString>("venta");
    QTest::addColumn<QString>("promo");
    QTest::addColumn<bool>("aceptado");
    // The promotional price has to be strictly lower, so an equal one is refused. The next row,
    // one centavo lower, is accepted.
    QTest::newRow("igual") << "100" << "100" << false;
    QTest::newRow("menor") << "100" << "99,99" << true;
    // An empty sale price counts as 0, and a promotional price of 0 is not lower than that.
    QTest::newRow("venta vacía, promo 0") << "" << "0" << false;
    // Both prices are compared after rounding to centavos: 0,995 becomes 100, the same as the 1
    // peso of the sale price. Compared as typed, it would look lower and pass.
    QTest::newRow("medio centavo decide") << "1" << "0,995" << false;
}

void TestCatalogo::chequeoDePromocion()
{
    QFETCH(QString, venta);
    QFETCH(QString, promo);
    QFETCH(bool, aceptado);
    EntornoCatalogo e;
    auto *f = e.abrir(new ArticuloFormScreen(std::nullopt));
    escribir(f, "descripcion", QStringLiteral("Yerba"));
    escribir(f, "precio_venta", venta);
    escribir(f, "precio_promocional", promo);
    // cuerpoArticulo() does the checks itself. On a refusal it shows the message and returns
    // nothing, so no save and no service are needed here.
    QCOMPARE(f->cuerpoArticulo().has_value(), aceptado);
    if (!aceptado)
        QCOMPARE(mensaje(f), "El precio promocional debe ser menor al precio de venta");
    // Without a description nothing else is looked at.
    escribir(f, "descripcion", QStringLiteral("  "));
    // This holds in the refused rows too, where the price is still wrong: the description is
    // checked first, and its message replaces the one about the price.
    QVERIFY(!f->cuerpoArticulo());
    QCOMPARE(mensaje(f), "La descripción es obligatoria");
}

// The service took the new article but its reply cannot be read: the form closes as saved and
// the list reads again; a failure with a reply keeps the form and what was typed.
void TestCatalogo::guardadoAceptadoConRespuestaIlegible()
{
    EntornoCatalogo e;
    // This reply can be read and says that the save failed, so the form must not close. Its
    // message ends up in the text shown to the user.
    e.servicio.on("POST", "/gestion/api/articulos").respond(500, Json {{"message", "Se cayó"}});
    auto *f = e.abrir(new ArticuloFormScreen(std::nullopt));
    escribir(f, "descripcion", QStringLiteral("Yerba"));
    escribir(f, "precio_venta", QStringLiteral("10"));
    QTest::mouseClick(f->boton(), Qt::LeftButton);
    ESPERAR_MENSAJE(f, "Error al guardar: Se cayó");
    QVERIFY(e.nav.pages().contains(f));
    QCOMPARE(f->campo("descripcion")->text(), "Yerba");

    e.servicio.on("POST", "/gestion/api/articulos").respond(201, Json {{"id", "a9"}});
    // The watch below makes one read of its own. Waiting for it to arrive before the save keeps it
    // from being taken for the read that the save has to cause.
    const auto listas = e.pedidos("GET", "/gestion/api/articulos");
    const state::Watch lista = e.mirarLista();
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", "/gestion/api/articulos") == listas + 1; }));
    QPointer<ArticuloFormScreen> vivo(f);
    QTest::mouseClick(f->boton(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return !e.nav.pages().contains(vivo.data()); }));
    // One request for each click: the refused one and the accepted one. A reply that cannot be
    // read must not make the form send the article again, since the service has already taken it.
    QCOMPARE(e.pedidos("POST", "/gestion/api/articulos"), 2);
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", "/gestion/api/articulos") == listas + 2; }));
}

void TestCatalogo::selectorDeFechasNoRecorta()
{
    const QDate hoy(2026, 6, 1);
    // Without a chosen day the picker covers 365 days back and 730 ahead; from 1 June 2026 that is
    // 1 June 2025 to 31 May 2028. The two cases after it stretch one end just as far as the chosen
    // day, so an old or distant promotion can still be shown, and leave the other end alone.
    QCOMPARE(ArticuloFormScreen::rangoDelSelector(std::nullopt, hoy), std::pair(hoy.addDays(-365), hoy.addDays(730)));
    QCOMPARE(ArticuloFormScreen::rangoDelSelector(QDate(2020, 1, 1), hoy), std::pair(QDate(2020, 1, 1), hoy.addDays(730)));
    QCOMPARE(ArticuloFormScreen::rangoDelSelector(QDate(2031, 1, 1), hoy), std::pair(hoy.addDays(-365), QDate(2031, 1, 1)));
}

void TestCatalogo::busquedaPorCodigo()
{
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    EntornoCatalogo e;
    // One route answers by code. "propio" gives the article a1 that the form is editing, "otro"
    // gives a different one, and a code not named here gets a suggestion from the general
    // catalogue.
    e.servicio.on("GET", "/gestion/api/articulos/buscar-codigo/{codigo}").handle([](const FakeRequest &r) {
        const QString codigo = r.params.value(QStringLiteral("codigo"));
        if (codigo == QLatin1String("404"))
            return FakeResponse::json(404, Json {{"message", "No"}});
        if (codigo == QLatin1String("propio"))
            return FakeResponse::json(200, Json {{"origen", "comercio"}, {"articulo", articuloJsonCatalogo("a1")}});
        if (codigo == QLatin1String("otro"))
            return FakeResponse::json(200, Json {{"origen", "comercio"}, {"articulo", articuloJsonCatalogo("a2", "Galletitas")}});
        if (codigo == QLatin1String("lento"))
            return FakeResponse::json(200, Json {{"origen", "catalogo"}, {"sugerencia", {{"descripcion", "X"}}}});
        return FakeResponse::json(200, Json {{"origen", "catalogo"},
                                             {"sugerencia", {{"descripcion", "Yerba 1kg"}, {"marca", "Norte"}, {"imagen_url", nullptr}}}});
    });

    // A code the service does not know.
    auto *f = e.abrir(new ArticuloFormScreen(std::nullopt));
    // The code is passed with blanks round it, while the handler compares with the bare "404", so
    // the form has to trim it before it asks.
    testkit::run(f->buscarPorCodigo(QStringLiteral(" 404 ")));
    QCOMPARE(mensaje(f), "No se encontró información para este código.");
    QVERIFY(f->botonBuscar()->isVisible() && !f->buscando()->isVisible());

    // A suggestion fills only the empty fields.
    escribir(f, "descripcion", QStringLiteral("Mi yerba"));
    // "Mi yerba" is already there and stays, although the suggestion has a description of its own.
    // The empty brand is filled, and the null image leaves its field empty.
    testkit::run(f->buscarPorCodigo(QStringLiteral("sugerido")));
    QCOMPARE(f->campo("descripcion")->text(), "Mi yerba");
    QCOMPARE(f->campo("marca")->text(), "Norte");
    QCOMPARE(f->campo("imagen_url")->text(), "");
    QCOMPARE(mensaje(f), "Datos completados automáticamente.");

    // The article being edited keeps its form and what was typed.
    auto *edicion = e.abrir(new ArticuloFormScreen(articuloCatalogo()));
    escribir(edicion, "precio_venta", QStringLiteral("77"));
    // The code belongs to the article already open. Loading that article again would throw away
    // the 77 typed as its price, so the page must remain the same object with its text.
    testkit::run(edicion->buscarPorCodigo(QStringLiteral("propio")));
    QCOMPARE(e.nav.currentPage(), edicion);
    QCOMPARE(edicion->campo("precio_venta")->text(), "77");

    // Another article replaces the form.
    testkit::run(edicion->buscarPorCodigo(QStringLiteral("otro")));
    QApplication::processEvents();
    // The page is taken from the navigator because the form itself made it. Being another object
    // with the id a2 shows that the form was replaced and not filled in again.
    auto *nuevo = qobject_cast<ArticuloFormScreen *>(e.nav.currentPage());
    QVERIFY(nuevo && nuevo != edicion);
    QCOMPARE(nuevo->articulo()->id, "a2");
    QCOMPARE(nuevo->titulo(), "Editar artículo");

    // Nothing happens after the form closed.
    e.servicio.on("GET", "/gestion/api/articulos/buscar-codigo/{codigo}")
            .delay(std::chrono::milliseconds(200))
            .respond(200, Json {{"origen", "catalogo"}, {"sugerencia", {{"descripcion", "X"}}}});
    // The page may be deleted as soon as it is popped, while its lookup is still waiting. The last
    // check has to be able to tell whether it still exists.
    QPointer<ArticuloFormScreen> cerrado(nuevo);
    // Started and not run to its end, since the form has to close while the lookup waits for its
    // answer. hecho() gives the task a value, so that done and error can be read.
    auto busqueda = testkit::start(hecho(nuevo->buscarPorCodigo(QStringLiteral("lento"))));
    e.nav.pop();
    // The clock may move only after the service has the request. Its delay of 200 ms counts from
    // there, and an earlier advance would be used up before the delay began.
    QVERIFY(testkit::waitUntil([&]() {
        return !e.servicio.requestsTo("GET", "/gestion/api/articulos/buscar-codigo/lento").isEmpty();
    }));
    QVERIFY(!busqueda->done);
    reloj.advance(std::chrono::milliseconds(200));
    QVERIFY(testkit::waitUntil([&]() { return busqueda->done; }));
    QVERIFY(!busqueda->error);
    QApplication::processEvents();
    // Either the page is gone, or it still shows its own description. The "X" of the late answer
    // must not have been written in it.
    QVERIFY(!cerrado || cerrado->campo("descripcion")->text() == QLatin1String("Galletitas"));
}

void TestCatalogo::dialogoAjuste_data()
{
    QTest::addColumn<bool>("salida");
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("motivo");
    QTest::addColumn<std::optional<qint64>>("resultado");
    QTest::addColumn<QString>("enFoco");
    // The amount is typed without a sign and the chosen direction gives it one: 3 going out is -3,
    // and the same 3 coming in is 3. A refused row has no result and names the field that must
    // take the focus.
    QTest::newRow("salida 3") << true << "3" << " rotura " << std::optional<qint64>(-3) << "";
    QTest::newRow("entrada 3") << false << "3" << "rotura" << std::optional<qint64>(3) << "";
    QTest::newRow("cero") << false << "0" << "x" << std::optional<qint64>() << "ajusteCantidad";
    QTest::newRow("negativa") << false << "-2" << "x" << std::optional<qint64>() << "ajusteCantidad";
    QTest::newRow("decimal") << false << "2,5" << "x" << std::optional<qint64>() << "ajusteCantidad";
    QTest::newRow("vacía") << false << "" << "x" << std::optional<qint64>() << "ajusteCantidad";
    QTest::newRow("motivo en blanco") << true << "1" << "   " << std::optional<qint64>() << "ajusteMotivo";
}

void TestCatalogo::dialogoAjuste()
{
    QFETCH(bool, salida);
    QFETCH(QString, cantidad);
    QFETCH(QString, motivo);
    QFETCH(std::optional<qint64>, resultado);
    QFETCH(QString, enFoco);
    QWidget ventana;
    ventana.show();
    auto pedido = testkit::start(AjustarStockDialog::pedir(&ventana));
    auto *d = dialogo<AjustarStockDialog>(&ventana);
    QVERIFY(d);
    QVERIFY(d->entrada()->isChecked());
    // Switching several times uses the last choice.
    QTest::mouseClick(salida ? d->entrada() : d->salida(), Qt::LeftButton);
    QTest::mouseClick(salida ? d->salida() : d->entrada(), Qt::LeftButton);
    d->cantidad()->setText(cantidad);
    d->motivo()->setText(motivo);
    QTest::mouseClick(d->confirmar(), Qt::LeftButton);
    QApplication::processEvents();
    if (!resultado) {
        QVERIFY(d->isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), enFoco);
        QCOMPARE(d->cantidad()->text(), cantidad);
        // The request is a coroutine that waits for the dialog, so it has to be closed before the
        // test leaves. The empty answer afterwards shows that closing is told apart from an
        // adjustment.
        d->reject();
        QVERIFY(testkit::waitUntil([&]() { return pedido->done; }));
        QVERIFY(!pedido->value->has_value());
        return;
    }
    QVERIFY(testkit::waitUntil([&]() { return pedido->done; }));
    // There are two layers of optional: the outer one holds what the finished task returned, and
    // the inner one is empty when the dialog was closed without confirming.
    QCOMPARE((*pedido->value)->cantidad, *resultado);
    QCOMPARE((*pedido->value)->nota, "rotura");
}

void TestCatalogo::dialogoMasivo_data()
{
    QTest::addColumn<QString>("valor");
    // Index 0 is a percentage and 1 an amount in pesos. The result is in whole per cent for the
    // first and in centavos for the second, so the same "-10" gives -10 or -1000.
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("marca");
    QTest::addColumn<std::optional<qint64>>("resultado");
    QTest::newRow("-10 %") << "-10" << 0 << "" << std::optional<qint64>(-10);
    QTest::newRow("-10 pesos") << "-10" << 1 << "" << std::optional<qint64>(-1000);
    QTest::newRow("+5 con marca") << " +5 " << 0 << " Norte " << std::optional<qint64>(5);
    QTest::newRow("cero") << "0" << 0 << "" << std::optional<qint64>();
    QTest::newRow("vacío") << "" << 0 << "" << std::optional<qint64>();
    QTest::newRow("coma") << "2,5" << 0 << "" << std::optional<qint64>();
    QTest::newRow("punto") << "2.5" << 1 << "" << std::optional<qint64>();
    // A cut of 100 % or more would leave a price at zero or below, so -99 is the lowest percentage
    // accepted. That limit does not hold for amounts: -100 pesos is valid and gives -10000.
    QTest::newRow("-100 %") << "-100" << 0 << "" << std::optional<qint64>();
    QTest::newRow("-250 %") << "-250" << 0 << "" << std::optional<qint64>();
    QTest::newRow("-99 %") << "-99" << 0 << "" << std::optional<qint64>(-99);
    QTest::newRow("-100 pesos") << "-100" << 1 << "" << std::optional<qint64>(-10000);
    // An amount reads as every typed amount does, in whole pesos.
    QTest::newRow("1.500 pesos") << "1.500" << 1 << "" << std::optional<qint64>(150000);
    QTest::newRow("-2.000 pesos") << " -2.000 " << 1 << "" << std::optional<qint64>(-200000);
    QTest::newRow("pesos con centavos") << "2,5" << 1 << "" << std::optional<qint64>();
    // The point separates thousands in amounts only. As a percentage the same text is refused, not
    // read as 1500 or as 1.5.
    QTest::newRow("1.500 %") << "1.500" << 0 << "" << std::optional<qint64>();
    QTest::newRow("monto que no cabe") << "999999999999999999" << 1 << "" << std::optional<qint64>();
    // The highest percentage accepted is 1000, and the next row, 1001, is refused.
    QTest::newRow("+1000 %") << "1000" << 0 << "" << std::optional<qint64>(1000);
    QTest::newRow("+1001 %") << "1001" << 0 << "" << std::optional<qint64>();
    QTest::newRow("+999999999 %") << "+999999999" << 0 << "" << std::optional<qint64>();
}

void TestCatalogo::dialogoMasivo()
{
    QFETCH(QString, valor);
    QFETCH(int, tipo);
    QFETCH(QString, marca);
    QFETCH(std::optional<qint64>, resultado);
    QWidget ventana;
    ventana.show();
    auto pedido = testkit::start(ActualizarPreciosMasivoDialog::pedir(&ventana));
    auto *d = dialogo<ActualizarPreciosMasivoDialog>(&ventana);
    QVERIFY(d);
    QCOMPARE(d->focusProxy(), d->valor()); // the value field takes the focus on opening
    d->tipo()->setCurrentIndex(tipo);
    d->marca()->setText(marca);
    // Blanks alone must count as no category at all. Otherwise the change would be limited to a
    // category named with spaces.
    d->rubro()->setText(QStringLiteral("   "));
    d->valor()->setText(valor);
    // The value field has the focus since the dialog opened. It is taken away here, so that
    // finding it there after a refusal proves that the refusal moved it.
    d->marca()->setFocus();
    QTest::mouseClick(d->aplicar(), Qt::LeftButton);
    QApplication::processEvents();
    if (!resultado) {
        QVERIFY(d->isVisible());
        QCOMPARE(QApplication::focusWidget(), d->valor());
        QCOMPARE(d->valor()->text(), valor);
        QVERIFY(d->error()->isVisible()); // and says why
        QVERIFY(!d->error()->text().isEmpty());
        d->reject();
        QVERIFY(testkit::waitUntil([&]() { return pedido->done; }));
        return;
    }
    // It asks before it touches every article it names.
    QCOMPARE(testkit::responderPregunta(d), QStringLiteral("Actualizar precios"));
    QVERIFY(testkit::waitUntil([&]() { return pedido->done; }));
    // The outer optional is the task's result and the inner one the confirmed change. Both are
    // filled here, since the question was answered with yes.
    const CambioPrecios c = **pedido->value;
    QCOMPARE(c.valor, *resultado);
    QCOMPARE(c.campo, "precio_venta");
    QCOMPARE(c.tipo, tipo ? "monto" : "porcentaje");
    QCOMPARE(c.marca, marca.trimmed().isEmpty() ? std::nullopt : std::optional(marca.trimmed()));
    QCOMPARE(c.rubro, std::nullopt);
}

void TestCatalogo::preguntaMasiva_data()
{
    QTest::addColumn<int>("campo");
    QTest::addColumn<int>("tipo");
    QTest::addColumn<QString>("valor");
    QTest::addColumn<QString>("marca");
    QTest::addColumn<QString>("rubro");
    QTest::addColumn<QString>("pregunta");
    // Field index 0 is the sale price and 1 the cost. The sign of the value picks the verb,
    // "subir" or "bajar" for a percentage and "sumar" or "restar" for an amount, and the number
    // itself is then written without it.
    QTest::newRow("todo el catálogo") << 0 << 0 << "10" << "" << ""
                                      << "Vas a subir un 10 % el precio de venta de todo el catálogo.";
    QTest::newRow("baja de costo por marca") << 1 << 0 << "-5" << "Norte" << ""
                                             << "Vas a bajar un 5 % el precio de costo de los artículos de la marca \"Norte\".";
    QTest::newRow("pesos por rubro") << 0 << 1 << "1.500" << "" << "Almacén"
                                     << "Vas a sumar $ 1.500 al precio de venta de los artículos del rubro \"Almacén\".";
    QTest::newRow("resta por marca y rubro") << 0 << 1 << "-200" << "Norte" << "Almacén"
                                             << "Vas a restar $ 200 al precio de venta de los artículos de la marca "
                                                "\"Norte\" y el rubro \"Almacén\".";
}

// The question says what will change and over which articles; "Cancelar" keeps the dialog open with
// what was typed and gives nothing.
void TestCatalogo::preguntaMasiva()
{
    QFETCH(int, campo);
    QFETCH(int, tipo);
    QFETCH(QString, valor);
    QFETCH(QString, marca);
    QFETCH(QString, rubro);
    QFETCH(QString, pregunta);
    QWidget ventana;
    ventana.show();
    auto pedido = testkit::start(ActualizarPreciosMasivoDialog::pedir(&ventana));
    auto *d = dialogo<ActualizarPreciosMasivoDialog>(&ventana);
    QVERIFY(d);
    d->campo()->setCurrentIndex(campo);
    d->tipo()->setCurrentIndex(tipo);
    d->marca()->setText(marca);
    testkit::typeText(d->rubro(), rubro);
    d->valor()->setText(valor);
    QTest::mouseClick(d->aplicar(), Qt::LeftButton);
    QDialog *p = nullptr;
    QVERIFY(testkit::waitUntil([&]() {
        // The question is searched for inside the dialog and not in the window, where the dialog
        // itself would be the first QDialog found.
        p = d->findChild<QDialog *>();
        return p && p->isVisible();
    }));
    QCOMPARE(p->findChild<QLabel *>(QStringLiteral("dialogoTexto"))->text(), pregunta);
    // Only the first data row has both indexes at 0, so the pictures are made once, and only when
    // a folder for them is set.
    if (campo == 0 && tipo == 0 && !testkit::carpetaFotos().isEmpty()) {
        AppTheme::light().applyToApplication(); // a picture of the question as it is drawn
        for (const QSize tamano : {QSize(1440, 900), QSize(800, 600)}) {
            ventana.resize(tamano);
            QVERIFY(testkit::foto(p, QStringLiteral("precios_masivos_pregunta_%1x%2").arg(tamano.width()).arg(tamano.height())));
        }
    }
    // The false answers with "Cancelar". What the call returns is compared as well, so an
    // unexpected question would be noticed.
    QCOMPARE(testkit::responderPregunta(d, false), QStringLiteral("Actualizar precios"));
    QVERIFY(testkit::waitUntil([&]() { return !d->findChild<QDialog *>(); }));
    // Events are run once more after the question is gone. A dialog that wrongly closed along with
    // it, or finished its request, has the chance to do so before the checks.
    QCoreApplication::processEvents();
    QVERIFY(d->isVisible());
    QVERIFY(!pedido->done);
    QCOMPARE(d->valor()->text(), valor);
    d->reject();
    QVERIFY(testkit::waitUntil([&]() { return pedido->done; }));
    QVERIFY(!pedido->value->has_value());
}

void TestCatalogo::colorDeStock_data()
{
    // The columns are Json so that a row can hold null: a missing minimum and a missing stock
    // figure are cases of their own.
    QTest::addColumn<Json>("stock");
    QTest::addColumn<Json>("minimo");
    QTest::addColumn<std::optional<Tone>>("tono");
    QTest::addColumn<QString>("texto");
    // At 0 or below the tone is the error one, whatever the minimum. With a minimum, a stock equal
    // to it still warns and one unit more is fine: 10 of 10 against 11 of 10. Without one a fixed
    // threshold decides, and 3 warns while 5 does not. With no stock figure there is no tone.
    QTest::newRow("3 sin mínimo") << Json(3) << Json(nullptr) << std::optional(Tone::Warning) << "Stock: 3";
    QTest::newRow("5 sin mínimo") << Json(5) << Json(nullptr) << std::optional(Tone::Success) << "Stock: 5";
    QTest::newRow("10 de 10") << Json(10) << Json(10) << std::optional(Tone::Warning) << "Stock: 10 / mín. 10";
    QTest::newRow("11 de 10") << Json(11) << Json(10) << std::optional(Tone::Success) << "Stock: 11 / mín. 10";
    QTest::newRow("0 de 10") << Json(0) << Json(10) << std::optional(Tone::Error) << "Stock: 0 / mín. 10";
    QTest::newRow("-2") << Json(-2) << Json(nullptr) << std::optional(Tone::Error) << "Stock: -2";
    QTest::newRow("sin cifra") << Json(nullptr) << Json(4) << std::optional<Tone>() << "Stock: - / mín. 4";
}

void TestCatalogo::colorDeStock()
{
    QFETCH(Json, stock);
    QFETCH(Json, minimo);
    QFETCH(std::optional<Tone>, tono);
    QFETCH(QString, texto);
    Json j = articuloJsonCatalogo();
    j["stock_actual"] = stock;
    j["stock_minimo"] = minimo;
    const InsigniaStock i = ArticuloListItem::insignia(articuloCatalogo(j));
    QCOMPARE(i.tono, tono);
    QCOMPARE(i.texto, texto);
    // The card has to carry this same badge as its only chip, so a list cannot show another text
    // or tone than insignia() gives.
    QCOMPARE(ArticuloListItem::tarjeta(articuloCatalogo(j)).chips, (QList<ChipTarjeta> {{texto, tono}}));
}

void TestCatalogo::filas()
{
    Json j = articuloJsonCatalogo();
    j["marca"] = "Norte";
    j["precio_venta"] = 150000;
    // The current price alone changes nothing; the flag "promocion_vigente" decides. With the flag
    // the subtitle shows both prices, and further down, with the flag off and this price still in
    // the JSON, it shows only $1500.00.
    j["precio_vigente"] = 120000;
    j["promocion_vigente"] = true;
    const DatosTarjeta promo = ArticuloListItem::tarjeta(articuloCatalogo(j));
    QCOMPARE(ArticuloListItem::subtitulo(articuloCatalogo(j)), "Norte · $1500.00 → $1200.00");
    QCOMPARE(promo.colorSubtitulo, AppTheme::tone(Tone::Success));
    j["marca"] = nullptr;
    j["promocion_vigente"] = false;
    QCOMPARE(ArticuloListItem::subtitulo(articuloCatalogo(j)), "$1500.00");
    // An invalid colour means that none was chosen, so the card keeps its usual one.
    QVERIFY(!ArticuloListItem::tarjeta(articuloCatalogo(j)).colorSubtitulo.isValid());

    MovimientoStockModel m;
    // The sign of the quantity decides the look: -3 is stock going out, with the arrow up and the
    // error tone. The 5 further down gets a plus sign in its title and the arrow down.
    m.cantidad = -3;
    m.motivo = QStringLiteral("Venta");
    m.fechaDeCreacion = QDateTime(QDate(2025, 3, 5), QTime(9, 7));
    DatosTarjeta t = MovimientoStockItem::tarjeta(m);
    QCOMPARE(t.titulo, "-3 · Venta");
    QCOMPARE(t.subtitulo, "05/03/2025 09:07");
    QCOMPARE(t.icono, "arrow_upward");
    QCOMPARE(t.colorIcono, AppTheme::tone(Tone::Error));
    m.cantidad = 5;
    // User and note are optional, and each adds its own part to the subtitle. Without them the
    // date stands alone, with no separator left over.
    m.usuarioNombre = QStringLiteral("Ana");
    m.nota = QStringLiteral("Remito 4");
    t = MovimientoStockItem::tarjeta(m);
    QCOMPARE(t.titulo, "+5 · Venta");
    QCOMPARE(t.subtitulo, "05/03/2025 09:07 · Ana · Remito 4");
    QCOMPARE(t.icono, "arrow_downward");

    // Promotion lines: in force, scheduled with only a last day, none.
    Json p = articuloJsonCatalogo();
    p["precio_promocional"] = 90000;
    p["promocion_hasta"] = "2025-04-30";
    QCOMPARE(ArticuloDetailScreen::lineaPromocion(articuloCatalogo(p)), "Promoción programada: $900.00 hasta 30/04/2025");
    // Once the promotion is in force the line drops the days, even though the last one is still
    // set.
    p["promocion_vigente"] = true;
    QCOMPARE(ArticuloDetailScreen::lineaPromocion(articuloCatalogo(p)), "Precio promocional vigente: $900.00");
    QCOMPARE(ArticuloDetailScreen::lineaPromocion(articuloCatalogo()), "");
}

// The detail shows the article and its history; an adjustment posts the movement and reads the
// article, its history and the list again; the button is off while it runs.
void TestCatalogo::detalleYAjuste()
{
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    EntornoCatalogo e;
    // The delay on the installed clock keeps the adjustment unanswered until the test advances it,
    // which leaves time to look at the button in between.
    e.servicio.on("POST", "/gestion/api/articulos/{id}/ajustar-stock").delay(std::chrono::milliseconds(100)).respond(200, Json::object());
    const state::Watch lista = e.mirarLista();
    auto *d = e.abrir(new ArticuloDetailScreen(QStringLiteral("a1")));
    // All three first reads, the article, its history and the list, have to be finished before the
    // counts are taken. One arriving late would be mistaken for a read caused by the adjustment.
    QVERIFY(testkit::waitUntil([&]() {
        return d->movimientos()->rowCount() == 1 && !d->lineas().isEmpty()
                && !e.contenedor.read(articulosListProvider).isLoading();
    }));
    // The lines have no entry for the category, which is null in this article, and none for a
    // promotion, since it has none.
    QCOMPARE(d->lineas(), (QStringList {"Stock actual: 4", "Precio de costo: $500.00", "Precio de venta: $1000.00",
                                        "Marca: Sierra", "Código de barras: 779000000001"}));
    const auto detalles = e.pedidos("GET", "/gestion/api/articulos/a1");
    const auto historiales = e.pedidos("GET", "/gestion/api/articulos/a1/movimientos");
    const auto listas = e.pedidos("GET", "/gestion/api/articulos");

    QTest::mouseClick(d->botonAjustar(), Qt::LeftButton);
    auto *dlg = dialogo<AjustarStockDialog>(d);
    QVERIFY(dlg);
    // The button is off from the moment the dialog opens and not just while the request runs, so a
    // second adjustment cannot be begun over the first.
    QVERIFY(!d->botonAjustar()->isEnabled());
    QTest::mouseClick(dlg->salida(), Qt::LeftButton);
    dlg->cantidad()->setText(QStringLiteral("2"));
    dlg->motivo()->setText(QStringLiteral("rotura"));
    QTest::mouseClick(dlg->confirmar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("POST", "/gestion/api/articulos/a1/ajustar-stock") == 1; }));
    QVERIFY(!d->botonAjustar()->isEnabled());
    reloj.advance(std::chrono::milliseconds(100));
    ESPERAR_MENSAJE(d, "Stock ajustado");
    QCOMPARE(e.servicio.requestsTo("POST", "/gestion/api/articulos/a1/ajustar-stock").value(0).json(),
             (Json {{"cantidad", -2}, {"nota", "rotura"}}));
    QVERIFY(d->botonAjustar()->isEnabled());
    QVERIFY(testkit::waitUntil([&]() {
        return e.pedidos("GET", "/gestion/api/articulos/a1") == detalles + 1
                && e.pedidos("GET", "/gestion/api/articulos/a1/movimientos") == historiales + 1
                && e.pedidos("GET", "/gestion/api/articulos") == listas + 1;
    }));

    // A refused adjustment says why and reads nothing again.
    e.servicio.on("POST", "/gestion/api/articulos/{id}/ajustar-stock").respond(422, Json {{"message", "Stock insuficiente"}});
    QTest::mouseClick(d->botonAjustar(), Qt::LeftButton);
    dlg = dialogo<AjustarStockDialog>(d);
    dlg->cantidad()->setText(QStringLiteral("200"));
    dlg->motivo()->setText(QStringLiteral("x"));
    QTest::mouseClick(dlg->confirmar(), Qt::LeftButton);
    ESPERAR_MENSAJE(d, "Error al ajustar stock: Stock insuficiente");
    QApplication::processEvents();
    // First nothing may be on its way to any of the three, and then the article's count must be
    // unchanged. Checking the count alone could miss a read that was sent but had not arrived.
    for (const QByteArray ruta : {"/gestion/api/articulos/a1", "/gestion/api/articulos/a1/movimientos", "/gestion/api/articulos"})
        QCOMPARE(e.enCurso("GET", ruta), 0);
    QCOMPARE(e.pedidos("GET", "/gestion/api/articulos/a1"), detalles + 1);

    // Without a reply it may have been made: the page says it cannot know and reads the article and
    // its history again; nothing is sent again.
    FakeRoute &colgada = e.servicio.on("POST", "/gestion/api/articulos/{id}/ajustar-stock").hang();
    Q_UNUSED(colgada);
    QTest::mouseClick(d->botonAjustar(), Qt::LeftButton);
    dlg = dialogo<AjustarStockDialog>(d);
    dlg->cantidad()->setText(QStringLiteral("1"));
    dlg->motivo()->setText(QStringLiteral("conteo"));
    QTest::mouseClick(dlg->confirmar(), Qt::LeftButton);
    // The third request: the accepted one, the refused one and this. It must have arrived before
    // the clock moves, or the time-out would not yet be running when the sixteen seconds pass.
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("POST", "/gestion/api/articulos/a1/ajustar-stock") == 3; }));
    reloj.advance(std::chrono::seconds(16)); // past the reply's time-out
    ESPERAR_MENSAJE(d, "No hubo respuesta: no sabemos si se ajustó el stock. Revisalo antes de reintentar.");
    QVERIFY(d->botonAjustar()->isEnabled());
    // (The list comes from the local catalogue while the service is taken as not answering.)
    QVERIFY(testkit::waitUntil([&]() {
        return e.pedidos("GET", "/gestion/api/articulos/a1") == detalles + 2
                && e.pedidos("GET", "/gestion/api/articulos/a1/movimientos") == historiales + 2;
    }));
    // Still three after the time-out and the new reads, so the adjustment was not repeated behind
    // the user's back.
    QCOMPARE(e.pedidos("POST", "/gestion/api/articulos/a1/ajustar-stock"), 3);

    // The pencil opens the form with the article.
    QTest::mouseClick(d->botonEditar(), Qt::LeftButton);
    auto *form = qobject_cast<ArticuloFormScreen *>(e.nav.currentPage());
    QVERIFY(form && form->articulo() && form->articulo()->id == QLatin1String("a1"));
}

// A read the service refuses says why, at once (the clock never moves here): the article that is not
// there, and the history alone when only it is refused.
void TestCatalogo::detalleQueNoSeLee()
{
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    EntornoCatalogo e;
    e.servicio.on("GET", "/gestion/api/articulos/{id}").respond(404, Json {{"message", "Artículo inexistente"}});
    auto *d = e.abrir(new ArticuloDetailScreen(QStringLiteral("a9")));
    // The installed clock stands still, so a page that waited some time and tried again before
    // showing the failure would never get here, and the wait would run out.
    QVERIFY(testkit::waitUntil([&]() { return d->vista()->estado() == VistaAsincrona::Estado::error; }));
    const QString articulo = textoDeFallo(d->vista());
    QVERIFY2(articulo.startsWith(QStringLiteral("Error: ")) && articulo.contains(QStringLiteral("404")), qPrintable(articulo));

    e.servicio.on("GET", "/gestion/api/articulos/{id}").respond(200, articuloJsonCatalogo());
    e.servicio.on("GET", "/gestion/api/articulos/{id}/movimientos").respond(403, Json {{"message", "Sin permiso"}});
    d = e.abrir(new ArticuloDetailScreen(QStringLiteral("a1")));
    // The article's view must show its content while the history inside it has failed: one refused
    // read must not hide what the other brought. That nesting is why textoDeFallo() looks for the
    // view a label belongs to.
    QVERIFY(testkit::waitUntil([&]() {
        return d->vista()->estado() == VistaAsincrona::Estado::contenido
                && d->vistaMovimientos()->estado() == VistaAsincrona::Estado::error;
    }));
    const QString historial = textoDeFallo(d->vistaMovimientos());
    QVERIFY2(historial.startsWith(QStringLiteral("Error: ")) && historial.contains(QStringLiteral("403")), qPrintable(historial));
}

void TestCatalogo::permisos()
{
    // The empty list has to be given explicitly, because the default argument grants
    // "modificar_articulos".
    EntornoCatalogo e {QStringList {}};
    auto *lista = e.abrir(new ArticulosListScreen);
    QVERIFY(!lista->menu()->isVisible());
    QVERIFY(!lista->botonNuevo()->isVisible());
    auto *d = e.abrir(new ArticuloDetailScreen(QStringLiteral("a1")));
    QVERIFY(!d->botonEditar()->isVisible());
    QVERIFY(!d->botonAjustar()->isVisible());
    // The session changes while the detail is open, and the same page has to bring its two buttons
    // back without being opened again.
    testkit::cambiarSesion(e.contenedor, AuthState::data(testkit::usuarioDePrueba({QStringLiteral("modificar_articulos")})));
    QApplication::processEvents();
    QVERIFY(d->botonEditar()->isVisible());
    QVERIFY(d->botonAjustar()->isVisible());
}

void TestCatalogo::exportarEImportar()
{
    EntornoCatalogo e;
    // The filter is set before the page exists, so both the search field and the read that fills
    // the list have to start from it.
    e.contenedor.set(articuloFiltersProvider, ArticuloFilters {}.copyWith(QStringLiteral("agua")));
    auto *l = e.abrir(new ArticulosListScreen);
    QCOMPARE(l->busqueda()->text(), "agua");
    QVERIFY(testkit::waitUntil([&]() { return l->articulos()->rowCount() == 1; }));
    QCOMPARE(e.servicio.requestsTo("GET", "/gestion/api/articulos").last().queryValue(QStringLiteral("search")), "agua");

    // A failed download never opens the save dialog.
    e.servicio.on("GET", "/gestion/api/articulos/exportar").respond(500, Json {{"message", "Sin catálogo"}});
    // The file is downloaded first and the place to save it is asked for afterwards, so a failure
    // here must leave the platform without a single save request.
    l->exportar();
    ESPERAR_MENSAJE(l, "No se pudo exportar: Sin catálogo");
    QVERIFY(e.plataforma.saveRequests().isEmpty());
    // Cancelled: no message; saved: its path.
    e.servicio.on("GET", "/gestion/api/articulos/exportar").respondBytes(200, "codigo;precio\r\n", "text/csv");
    // The "-" is a marker put in place of the previous message. If it is still there after the
    // cancelled save, nothing was said; an empty message could not be expected, since the earlier
    // error was on show.
    SnackBar::showMessage(l, QStringLiteral("-"));
    l->exportar();
    QVERIFY(testkit::waitUntil([&]() { return e.plataforma.saveRequests().size() == 1; }));
    QApplication::processEvents();
    QCOMPARE(mensaje(l), "-");
    QCOMPARE(e.plataforma.saveRequests()[0].value(QStringLiteral("suggestedName")).toString(), "articulos.csv");
    // An answer has to be queued before the export asks for it. The save before this one had none
    // queued, and that is what counts as cancelled.
    e.plataforma.queueSaveAnswer(QStringLiteral("/tmp/cat.csv"));
    l->exportar();
    ESPERAR_MENSAJE(l, "Guardado en /tmp/cat.csv");
    QCOMPARE(e.plataforma.saveRequests()[1].value(QStringLiteral("bytes")).toByteArray(), QByteArray("codigo;precio\r\n"));
    e.plataforma.queueSaveAnswer(QStringLiteral("/tmp/x.csv"));
    e.plataforma.failNextSave();
    l->exportar();
    // Only the beginning is compared, since what follows is the reason that the platform gives for
    // the failed write.
    QVERIFY(testkit::waitUntil([&]() { return mensaje(l).startsWith(QLatin1String("No se pudo exportar: ")); }));

    // Import: the count alone, then the entries not found; each reads the list again.
    e.servicio.on("POST", "/gestion/api/articulos/importar").respond(200, Json {{"actualizados", 4}, {"no_encontrados", Json::array()}});
    const auto listas = e.pedidos("GET", "/gestion/api/articulos");
    // The chosen file has a name, a path and its bytes, so no file has to exist on the disk.
    e.plataforma.queueOpenAnswer({{QStringLiteral("precios.csv"), QStringLiteral("/tmp/precios.csv"), "a;b\n"}});
    l->importar();
    ESPERAR_MENSAJE(l, "4 artículos actualizados");
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", "/gestion/api/articulos") == listas + 1; }));
    e.servicio.on("POST", "/gestion/api/articulos/importar")
            .respond(200, Json {{"actualizados", 2}, {"no_encontrados", {"X1", "X2", "X3"}}});
    e.plataforma.queueOpenAnswer({{QStringLiteral("precios.csv"), QStringLiteral("/tmp/precios.csv"), "a;b\n"}});
    l->importar();
    ESPERAR_MENSAJE(l, "2 actualizados · 3 no encontrados: X1, X2, X3");
    // The list's new read reaches the service after the message: counted before the next step.
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", "/gestion/api/articulos") == listas + 2; }));
    // More entries than a message holds: the count and the first few, and the whole list to copy or save.
    Json muchos = Json::array();
    // The expected text holds one entry per line, with a line break after the last as well. The
    // copied text and the saved file are both compared with it, so they must agree to the byte.
    QStringList todos;
    for (int i = 0; i < 1000; ++i) {
        muchos.push_back("C" + std::to_string(i));
        todos << QStringLiteral("C%1").arg(i);
    }
    const QString entera = todos.join(QLatin1Char('\n')) + QLatin1Char('\n');
    e.servicio.on("POST", "/gestion/api/articulos/importar").respond(200, Json {{"actualizados", 2}, {"no_encontrados", muchos}});
    e.plataforma.queueOpenAnswer({{QStringLiteral("precios.csv"), QStringLiteral("/tmp/precios.csv"), "a;b\n"}});
    l->importar();
    auto *faltan = dialogo<NoEncontradosDialog>(l);
    QVERIFY(faltan);
    // The message names the first five entries and counts the rest: 1000 less 5 is 995.
    QCOMPARE(faltan->texto()->text(), "2 actualizados · 1000 no encontrados: C0, C1, C2, C3, C4 y 995 más.");
    // The clipboard belongs to the whole session and may hold something already. Emptying it makes
    // sure that the text found later comes from this button.
    QGuiApplication::clipboard()->clear();
    faltan->botonCopiar()->click();
    QVERIFY(testkit::waitUntil([&]() { return QGuiApplication::clipboard()->text() == entera; }));
    // The exports above have left their own save requests, so the new one is recognised by the
    // count growing by one.
    const auto guardados = e.plataforma.saveRequests().size();
    e.plataforma.queueSaveAnswer(QStringLiteral("/tmp/no_encontrados.txt"));
    faltan->botonGuardar()->click();
    QVERIFY(testkit::waitUntil([&]() { return e.plataforma.saveRequests().size() == guardados + 1; }));
    QCOMPARE(e.plataforma.saveRequests().last().value(QStringLiteral("suggestedName")).toString(), "no_encontrados.txt");
    QCOMPARE(e.plataforma.saveRequests().last().value(QStringLiteral("bytes")).toByteArray(), entera.toUtf8());
    ESPERAR_MENSAJE(faltan, "Guardado en /tmp/no_encontrados.txt");
    faltan->accept();
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", "/gestion/api/articulos") == listas + 3; }));
    // A refusal says the service's message and reads nothing again.
    e.servicio.on("POST", "/gestion/api/articulos/importar").respond(422, Json {{"message", "Archivo inválido"}});
    e.plataforma.queueOpenAnswer({{QStringLiteral("precios.csv"), QStringLiteral("/tmp/precios.csv"), "a;b\n"}});
    const auto antes = e.pedidos("GET", "/gestion/api/articulos");
    l->importar();
    ESPERAR_MENSAJE(l, "No se pudo importar: Archivo inválido");
    QApplication::processEvents();
    // As with the other refusals, nothing may be on its way before the unchanged count means that
    // the list was not read again.
    QCOMPARE(e.enCurso("GET", "/gestion/api/articulos"), 0);
    QCOMPARE(e.pedidos("GET", "/gestion/api/articulos"), antes);
}

void TestCatalogo::resumenDeImportacion_data()
{
    QTest::addColumn<QStringList>("noEncontrados");
    QTest::addColumn<QString>("resumen");
    // False means that the message leaves something out or alters it, which is when the dialog
    // with the full list is needed.
    QTest::addColumn<bool>("cabe"); // the message says the whole list
    // With nothing missing the sentence is another one, with "artículos" and no second part.
    QTest::newRow("ninguno") << QStringList() << "4 artículos actualizados" << true;
    QTest::newRow("cinco") << QStringList {"A", "B", "C", "D", "E"} << "4 actualizados · 5 no encontrados: A, B, C, D, E"
                           << true;
    // Five entries are the most that are named. From the sixth on, the rest is only counted, so
    // the message no longer says the whole list.
    QTest::newRow("seis") << QStringList {"A", "B", "C", "D", "E", "F"}
                          << "4 actualizados · 6 no encontrados: A, B, C, D, E y 1 más" << false;
    // A long entry is cut to 39 characters and an ellipsis, 40 in all. The million characters of
    // the next row show that the length of an entry cannot stretch the message.
    const QString largo = QString(39, QLatin1Char('x')) + QChar(0x2026);
    QTest::newRow("uno larguísimo") << QStringList {QString(1000000, QLatin1Char('x'))}
                                    << QString("4 actualizados · 1 no encontrados: " + largo) << false;
    // A line break inside an entry becomes a blank to keep the message on one line. The entry is
    // then not shown exactly as it came, so the message does not count as the whole list.
    QTest::newRow("con salto") << QStringList {"A\nB"} << "4 actualizados · 1 no encontrados: A B" << false;
}

// The message is bounded however many entries came, and however long each one is.
void TestCatalogo::resumenDeImportacion()
{
    QFETCH(QStringList, noEncontrados);
    QFETCH(QString, resumen);
    QFETCH(bool, cabe);
    QCOMPARE(NoEncontradosDialog::resumen(4, noEncontrados), resumen);
    QCOMPARE(NoEncontradosDialog::cabeEnElResumen(noEncontrados), cabe);
}

// A bulk change whose count cannot be read was still applied: the list reads again and the message
// has no count.
void TestCatalogo::cambioMasivo()
{
    EntornoCatalogo e;
    auto *l = e.abrir(new ArticulosListScreen);
    QVERIFY(testkit::waitUntil([&]() { return l->articulos()->rowCount() == 1; }));
    // Goes through one whole bulk change of 10 % with no brand or category, from the dialog to the
    // message. It returns nothing because the checks inside it leave with a plain return when they
    // fail.
    auto aplicar = [&](const QString &esperado) {
        l->actualizarPreciosMasivo();
        auto *d = dialogo<ActualizarPreciosMasivoDialog>(l);
        QVERIFY(d);
        d->valor()->setText(QStringLiteral("10"));
        QTest::mouseClick(d->aplicar(), Qt::LeftButton);
        QCOMPARE(testkit::responderPregunta(d), QStringLiteral("Actualizar precios"));
        ESPERAR_MENSAJE(l, esperado);
    };
    e.servicio.on("POST", "/gestion/api/articulos/actualizar-precios-masivo").respond(200, Json {{"actualizados", 7}});
    auto listas = e.pedidos("GET", "/gestion/api/articulos");
    aplicar(QStringLiteral("7 artículos actualizados"));
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", "/gestion/api/articulos") == listas + 1; }));
    // The status says that it worked, but there is no "actualizados" to read. The prices have
    // changed all the same, so the list has to be read again and only the number is missing from
    // the message.
    e.servicio.on("POST", "/gestion/api/articulos/actualizar-precios-masivo").respond(200, Json {{"ok", true}});
    aplicar(QStringLiteral("Precios actualizados"));
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", "/gestion/api/articulos") == listas + 2; }));
    e.servicio.on("POST", "/gestion/api/articulos/actualizar-precios-masivo").respond(422, Json {{"message", "Sin permiso"}});
    aplicar(QStringLiteral("No se pudo actualizar: Sin permiso"));
    // One request for each of the three calls, so neither the reply without a count nor the
    // refusal made the page send the change again.
    QCOMPARE(e.pedidos("POST", "/gestion/api/articulos/actualizar-precios-masivo"), 3);
}

void TestCatalogo::csvFaltantes_data()
{
    QTest::addColumn<std::optional<QString>>("texto");
    QTest::addColumn<QString>("celda");
    QTest::newRow("nada") << std::optional<QString>() << "";
    QTest::newRow("llano") << std::optional<QString>("Yerba") << "Yerba";
    // A spreadsheet takes a cell that begins with =, +, -, @, a tab or a carriage return for a
    // formula. An apostrophe in front makes it plain text, even for something as harmless as "-3".
    QTest::newRow("fórmula") << std::optional<QString>("=SUMA(A1)") << "'=SUMA(A1)";
    QTest::newRow("menos") << std::optional<QString>("-3") << "'-3";
    QTest::newRow("más") << std::optional<QString>("+54") << "'+54";
    QTest::newRow("arroba") << std::optional<QString>("@x") << "'@x";
    QTest::newRow("tab") << std::optional<QString>("\t=1") << "'\t=1";
    // The carriage return needs both treatments: the apostrophe because it comes first, and the
    // quotes because it would otherwise end the line. The tab above needs only the apostrophe.
    QTest::newRow("cr al frente") << std::optional<QString>("\r=1") << "\"'\r=1\"";
    QTest::newRow("punto y coma") << std::optional<QString>("a;b") << "\"a;b\"";
    QTest::newRow("comillas") << std::optional<QString>("5\" x") << "\"5\"\" x\"";
    // The apostrophe is put on first and the quotes go round the result. The other way about, the
    // apostrophe would stand outside the quotes and the semicolon would split the cell.
    QTest::newRow("fórmula y punto y coma") << std::optional<QString>("=a;b") << "\"'=a;b\"";
    // Only the start of the cell matters for the apostrophe. The = after the line break is inside
    // the quotes, which keep both lines in one cell.
    QTest::newRow("salto de línea") << std::optional<QString>("a\n=HIPER()") << "\"a\n=HIPER()\"";
    QTest::newRow("retorno") << std::optional<QString>("a\rb") << "\"a\rb\"";
}

void TestCatalogo::csvFaltantes()
{
    QFETCH(std::optional<QString>, texto);
    QFETCH(QString, celda);
    QCOMPARE(FaltantesModel::celda(texto), celda);
}

void TestCatalogo::pantallaFaltantes()
{
    EntornoCatalogo e;
    // The two articles are the two kinds of row: one below its minimum with a negative stock, and
    // one exactly at it. Each also lacks some keys, so the cards and the file have to cope with
    // absent brand, category and bar code.
    e.servicio.on("GET", "/gestion/api/articulos/stock-bajo")
            .respond(200, Json {{"data",
                                 {{{"id", "a1"}, {"descripcion", "=SUMA(A1)"}, {"marca", "A;B"}, {"stock_actual", -2},
                                   {"stock_minimo", 5}, {"faltan", 7}},
                                  {{"id", "a2"}, {"descripcion", "Té \"verde\""}, {"rubro", "Infusiones"},
                                   {"codigo_barras", "77"}, {"stock_actual", 3}, {"stock_minimo", 3}, {"faltan", 0}}}}});
    auto *s = e.abrir(new StockFaltanteScreen);
    QVERIFY(testkit::waitUntil([&]() { return s->faltantes()->rowCount() == 2; }));
    QVERIFY(s->botonGuardar()->isVisible());
    QCOMPARE(s->sinStock()->text(), "Sin stock: 0");
    QCOMPARE(s->enMinimo()->text(), "En el mínimo: 2");
    const DatosTarjeta sinStock = s->faltantes()->tarjeta(0);
    QCOMPARE(sinStock.subtitulo, "A;B · Mínimo 5 · Sin stock");
    QCOMPARE(sinStock.avatar, "-2");
    QCOMPARE(sinStock.colorAvatar, AppTheme::tone(Tone::Error));
    // The chip says how much is missing: from -2 up to the minimum of 5 are 7 units. The second
    // article is missing 0, so its chip names the state and not a quantity.
    QCOMPARE(sinStock.chips, (QList<ChipTarjeta> {{"Reponer 7", Tone::Error}}));
    const DatosTarjeta enMinimo = s->faltantes()->tarjeta(1);
    QCOMPARE(enMinimo.subtitulo, "Mínimo 3 · Quedan 3");
    QCOMPARE(enMinimo.colorAvatar, AppTheme::tone(Tone::Warning));
    QCOMPARE(enMinimo.chips, (QList<ChipTarjeta> {{"En el mínimo", Tone::Warning}}));

    e.plataforma.queueSaveAnswer(QStringLiteral("/tmp/sf.csv"));
    s->exportar();
    ESPERAR_MENSAJE(s, "Guardado en /tmp/sf.csv");
    const QVariantMap pedido = e.plataforma.saveRequests().value(0);
    QCOMPARE(pedido.value(QStringLiteral("suggestedName")).toString(), "stock_faltante.csv");
    QCOMPARE(pedido.value(QStringLiteral("title")).toString(), "Guardar informe de stock faltante");
    // The file starts with the UTF-8 byte order mark, by which spreadsheet programs recognise the
    // accents, and its lines end in CR LF. The apostrophe goes only to the text that starts with
    // =; the stock -2 is a number and stays as it is. Absent values leave an empty cell, so each
    // row keeps its seven columns.
    QCOMPARE(pedido.value(QStringLiteral("bytes")).toByteArray(),
             QByteArray("\xEF\xBB\xBF"
                        "producto;marca;rubro;codigo_barras;stock_actual;stock_minimo;faltan\r\n"
                        "'=SUMA(A1);\"A;B\";;;-2;5;7\r\n"
                        "\"Té \"\"verde\"\"\";;Infusiones;77;3;3;0\r\n"));
    // Cancelled: nothing said.
    SnackBar::showMessage(s, QStringLiteral("-"));
    s->exportar();
    QVERIFY(testkit::waitUntil([&]() { return e.plataforma.saveRequests().size() == 2; }));
    QApplication::processEvents();
    QCOMPARE(mensaje(s), "-");

    // An empty report: "No falta nada", no save action.
    FaltantesModel vacio;
    QCOMPARE(vacio.aCsv().toUtf8(),
             QByteArray("\xEF\xBB\xBF" "producto;marca;rubro;codigo_barras;stock_actual;stock_minimo;faltan\r\n"));
    e.servicio.on("GET", "/gestion/api/articulos/stock-bajo").respond(200, Json {{"data", Json::array()}});
    // The page that is already open reads again, which checks that the save button is taken away
    // once there is nothing to save and not only left out on opening.
    testkit::run(s->vista()->refrescar());
    QVERIFY(testkit::waitUntil([&]() { return s->faltantes()->rowCount() == 0; }));
    QVERIFY(!s->botonGuardar()->isVisible());
    QCOMPARE(s->findChild<QLabel *>("vacioTitulo")->text(), "No falta nada");
}

// Tab goes from the search to the list under it and Shift+Tab back, without leaving the page.
void TestCatalogo::tabDeLaBusquedaALaLista()
{
    EntornoCatalogo e;
    auto *l = e.abrir(new ArticulosListScreen);
    QVERIFY(testkit::waitUntil([&]() { return l->articulos()->rowCount() == 1; }));
    l->busqueda()->setFocus(Qt::TabFocusReason);
    // The keys below are only meaningful once the search field really has the focus, and a window
    // may receive it a moment after asking.
    QVERIFY(testkit::waitUntil([&]() { return QApplication::focusWidget() == l->busqueda(); }));
    QTest::keyClick(l->busqueda(), Qt::Key_Tab);
    QWidget *lista = QApplication::focusWidget();
    QVERIFY(lista);
    // The next widget has to be the list itself, with nothing in between. Shift+Tab must then lead
    // back to the same field, which shows that the list does not trap the key.
    QCOMPARE(lista->objectName(), "listaArticulos");
    QTest::keyClick(lista, Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), l->busqueda());
}

// Pictures for a look by eye, written only when QUELVARA_SHOTS names a folder: the catalogue's pages
// and dialogs on the stand-in's data.
void TestCatalogo::screenshots()
{
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    AppTheme::light().applyToApplication();
    FakeService servicio;
    QString error;
    // The answers come from route files here, not from the small environment of the other tests.
    // If they cannot be loaded the test stops with the reason, rather than taking pictures of
    // empty pages.
    QVERIFY2(loadRouteFiles(servicio, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error), qPrintable(error));
    testkit::FakePlatform plataforma;
    QTemporaryDir dir;
    // The overrides capture the service and the folder by reference, so both are declared before
    // the container and outlive it.
    state::Container contenedor {state::override(apiClientProvider,
                                                 [&servicio](state::Ref &) {
                                                     auto c = std::make_shared<ApiClient>(servicio.url(kBase));
                                                     c->setToken(QStringLiteral("demo-token-quelvara"));
                                                     return c;
                                                 }),
                                 state::override(appDatabaseProvider,
                                                 [&dir](state::Ref &) { return std::make_shared<AppDatabase>(dir.path()); })};
    testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({QStringLiteral("modificar_articulos")}));
    AppNavigator nav;
    nav.resize(1440, 900);
    nav.show();
    // Waits until the page has its data and then a little longer, so that what is still being
    // drawn gets into the picture. Callers with nothing to wait for, such as after a resize, pass
    // a condition that is true at once.
    auto foto = [&](const QString &nombre, const std::function<bool()> &listo) {
        QVERIFY(testkit::waitUntil(listo, 5000));
        QTest::qWait(300);
        QVERIFY(testkit::foto(&nav, nombre));
    };

    auto *lista = new ArticulosListScreen;
    nav.push(lista);
    foto(QStringLiteral("articulos_lista_1440"), [&]() { return lista->articulos()->rowCount() > 0; });
    nav.resize(800, 600);
    foto(QStringLiteral("articulos_lista_800"), [] { return true; });
    nav.resize(1440, 900);

    auto *detalle = new ArticuloDetailScreen(QStringLiteral("art-0001"));
    nav.push(detalle);
    foto(QStringLiteral("articulo_detalle_promocion"), [&]() { return detalle->movimientos()->rowCount() > 0; });
    auto *programada = new ArticuloDetailScreen(QStringLiteral("art-0006"));
    nav.push(programada);
    foto(QStringLiteral("articulo_detalle_programada"), [&]() { return programada->movimientos()->rowCount() > 0; });

    programada->ajustarStock();
    auto *ajuste = dialogo<AjustarStockDialog>(programada);
    QVERIFY(ajuste);
    QTest::qWait(300);
    QVERIFY(testkit::foto(ajuste, QStringLiteral("dialogo_ajustar_stock")));
    // Closing the dialog ends the adjustment that waits for it, without sending one, before the
    // next page is pushed.
    ajuste->reject();

    auto *form = new ArticuloFormScreen(std::nullopt);
    nav.push(form);
    foto(QStringLiteral("articulo_form_nuevo"), [] { return true; });
    escribir(form, "descripcion", QStringLiteral("Yerba"));
    // An ambiguous amount, refused in importes_data as well: guardar() leaves the form open with
    // the message under the field, which is what the picture is for.
    escribir(form, "precio_venta", QStringLiteral("1.234.5"));
    form->guardar();
    foto(QStringLiteral("articulo_form_importe_no_valido"), [] { return true; });
    // The article is read through the repository first, so the form opens already filled with the
    // data of the route files.
    nav.push(new ArticuloFormScreen(testkit::run(contenedor.read(articulosRepositoryProvider)->ver(QStringLiteral("art-0001")))));
    foto(QStringLiteral("articulo_form_edicion"), [] { return true; });

    nav.push(new ArticulosListScreen);
    auto *l2 = qobject_cast<ArticulosListScreen *>(nav.currentPage());
    l2->actualizarPreciosMasivo();
    auto *masivo = dialogo<ActualizarPreciosMasivoDialog>(l2);
    QVERIFY(masivo);
    QTest::qWait(300);
    QVERIFY(testkit::foto(masivo, QStringLiteral("dialogo_precios_masivo")));
    masivo->reject();

    auto *informe = new StockFaltanteScreen;
    nav.push(informe);
    foto(QStringLiteral("stock_faltante"), [&]() { return informe->faltantes()->rowCount() > 0; });
}

// Makes the program's main function for this class. The moc output is included after it because
// the class with Q_OBJECT is declared in a .cpp file and not in a header.
QUELVARA_TEST_MAIN(TestCatalogo)
#include "tst_catalogo.moc"
