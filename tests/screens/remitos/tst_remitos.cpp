// Delivery notes against the fake service: the reader, the create and convert bodies, writes taken
// with a reply that cannot be read, the list's and the detail's colours, the buttons by state and
// permission, the form's lines, question and save, and the detail's void and conversion (the refusal
// for a current account without customer, the busy flag, the sale's page in the note's place).

#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/campo_con_error.h"
#include "core/widgets/campos.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "providers/remitos_providers.h"
#include "registro_pruebas.h"
#include "screens/comun/anulacion_dialog.h"
#include "screens/remitos/remito_detail_screen.h"
#include "screens/remitos/remito_form_screen.h"
#include "screens/remitos/remitos_list_screen.h"
#include "screens/comun/cliente_selector_field.h"
#include "screens/comun/forma_pago_selector.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

// Exercises the repository, the providers and the screens through an ApiClient pointed at a
// scripted fake service. Tests that need the service build an Entorno, set or replace replies by
// route, act on widgets or the repository, and compare the logged requests with what is shown or
// returned. Dialogs are looked up among the application's top-level windows, and waits run the
// event loop until a condition holds. Where a moment in mid-request matters, a fake clock is
// installed before the Entorno, so a delayed reply stays held until the test advances it. Routes
// must be set before the action that requests them.
Q_DECLARE_METATYPE(QRgb)

namespace {

const QString kApi = QStringLiteral("/gestion/api");

// Wraps `data` as the one and only page: the total is the number of elements, so a list of one
// note reports total 1 and last page 1.
Json pagina(Json data)
{
    return Json {{"data", data}, {"current_page", 1}, {"last_page", 1}, {"total", Json(data.size())}};
}

// A complete note that the reader accepts; tests break or replace one field at a time. Passing
// nullptr as `estado` or `cliente` writes a JSON null, which is not the same as a missing key.
// Amounts are whole cents: 3 at 12500 make the line's 37500. The extra braces around the line make
// "items" an array holding one object, so tests can reach `["items"][0]`.
Json remitoJson(const char *id, Json estado = "vigente", Json cliente = Json {{"nombre", "Marta"}})
{
    return Json {{"id", id},
                 {"numero", 1021},
                 {"total", 125050},
                 {"estado", estado},
                 {"created_at", "2026-12-16T10:05:00-03:00"},
                 {"cliente", cliente},
                 {"vendedor", {{"name", "Lucía"}}},
                 {"motivo_anulacion", nullptr},
                 {"subtotal", 125050},
                 {"descuento", nullptr},
                 {"venta_id", nullptr},
                 {"anulado_at", nullptr},
                 {"items",
                  {{{"articulo", {{"descripcion", "Pañales"}}}, {"cantidad", 3}, {"precio_unitario", 12500}, {"subtotal", 37500}}}}};
}

Json ventaJson(const char *id)
{
    return Json {{"id", id}, {"numero", 1421}, {"total", 125050}, {"forma_pago", "efectivo"}, {"tipo_comprobante", "X"}};
}

// Only the description is decoded as UTF-8, because it carries accents ("Pañales"); ids are plain
// ASCII. The price is in cents.
ArticuloModel articulo(const char *id, const char *descripcion, qint64 precio)
{
    ArticuloModel a;
    a.id = QString::fromLatin1(id);
    a.descripcion = QString::fromUtf8(descripcion);
    a.precioVigente = precio;
    return a;
}

// The first permission governs creating and converting, the second voiding; the rows of
// botones_data give them one at a time.
const QStringList kTodos {QStringLiteral("ingresar_ventas"), QStringLiteral("ingresar_devoluciones")};

// Members are built in the order they are declared and destroyed in reverse. The client needs the
// service's URL, the container and the repository need the client, and `nav` comes last so that it
// goes first, while everything its pages may use still exists. Keep that order when adding
// members.
struct Entorno
{
    explicit Entorno(QStringList permisos = kTodos)
    {
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba(permisos));
        // The conversion body carries this value as its "device_id"; cuerpos() compares it.
        plataforma.setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1"));
        // Default replies, one note in the list and two details. A test that sets the same route
        // again replaces the reply for later requests.
        servicio.on("GET", kApi + "/remitos").respond(200, pagina(Json::array({remitoJson("r1")})));
        servicio.on("GET", kApi + "/remitos/r1").respond(200, remitoJson("r1"));
        // r2 has a null customer, which the refusal of a current account in convertir() depends
        // on.
        servicio.on("GET", kApi + "/remitos/r2").respond(200, remitoJson("r2", "vigente", nullptr));
    }

    testkit::FakePlatform plataforma;
    FakeService servicio;
    std::shared_ptr<ApiClient> cliente = std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    // The provider hands out the same client that `repo` uses, so enCurso() sees the requests of
    // the screens as well as those of the repository.
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) { return cliente; })};
    RemitosRepository repo {std::make_shared<RemitosApiService>(cliente)};
    AppNavigator nav;

    // Counts requests that have reached the service, including those whose delayed reply is still
    // held. `ruta` goes without the API prefix and is matched whole: "/remitos" does not count
    // "/remitos/r1".
    qsizetype pedidos(const QByteArray &metodo, const QString &ruta) const
    {
        return servicio.requestsTo(metodo, (kApi + ruta).toUtf8()).size();
    }
    // `metodo` requests to `ruta` sent and not answered yet.
    int enCurso(const QByteArray &metodo, const QString &ruta) const
    {
        return testkit::requestsUnderWay(*cliente, metodo, kApi + ruta);
    }
    // After the events an action posted have run: nothing `metodo` to `ruta` under way nor logged.
    bool nadaEnviado(const QByteArray &metodo, const QString &ruta) const
    {
        QCoreApplication::processEvents();
        // Both checks are needed: a request may have left without being logged yet, or may be
        // logged and already answered.
        return enCurso(metodo, ruta) == 0 && pedidos(metodo, ruta) == 0;
    }
};

// Gives an empty string when no bar is shown, so tests can wait for a message by waiting for
// non-empty text.
QString mensaje(QWidget *w)
{
    const SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

// Returns the first visible top-level window of type D, or null. An empty `nombre` accepts any
// object name. The visibility test leaves out dialogs that are closed but not yet destroyed.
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

bool cargada(VistaAsincrona *v)
{
    return v->estado() == VistaAsincrona::Estado::contenido;
}

// Waits for the quantity dialog, because the action that asks for it runs asynchronously. A failed
// QVERIFY here returns from this helper only: the failure is recorded and the calling test goes
// on.
void responderCantidad(const QString &cantidad)
{
    ItemCantidadDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<ItemCantidadDialog>()) != nullptr; }));
    d->campoCantidad()->setText(cantidad);
    d->findChild<QPushButton *>(QStringLiteral("dialogoConfirmar"))->click();
}

// Answers the open question or choice with its button `nombre` ("confirmar" or "cancelar").
void responder(const QString &dialogo, const char *nombre)
{
    QDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<QDialog>(dialogo)) != nullptr; }));
    d->findChild<QPushButton *>(QLatin1String(nombre))->click();
}

// Opens the conversion, picks `forma` and confirms.
void convertirCon(RemitoDetailScreen *detalle, const QString &forma)
{
    detalle->botonConvertir()->click();
    QDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<QDialog>(QStringLiteral("dialogoConvertir"))) != nullptr; }));
    auto *selector = d->findChild<FormaPagoSelector *>();
    // The selector's buttons are told apart by their visible label, so the internal value is first
    // turned into its text.
    for (QAbstractButton *b : selector->botones()) {
        if (b->text() == etiquetaFormaPago(forma))
            b->click();
    }
    // Checked before confirming: if no label matched, the helper stops here instead of converting
    // with some other payment method.
    QCOMPARE(selector->seleccionado(), forma);
    d->findChild<QPushButton *>(QStringLiteral("confirmar"))->click();
}

} // namespace

// Qt Test runs the private slots in the order declared, and a slot with a `_data` partner once for
// each row of its table. The class keeps no fields, so each test sets up what it needs and none
// relies on an earlier one.
class TestRemitos : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void lector_data();
    void lector();
    void cuerpos();
    void escriturasAceptadas();
    void colores_data();
    void colores();
    void botones_data();
    void botones();
    void chipDelDetalle_data();
    void chipDelDetalle();
    void formulario();
    void formularioGuarda();
    void anular();
    void convertir();
    void conversionFallidaYPantallaCerrada();
    void paginasRecorridasDeprisa();
};

// Each row starts from a full note and changes one field. In rows where `lee` is false the last
// two columns are fillers, since lector() stops at the exception.
void TestRemitos::lector_data()
{
    QTest::addColumn<Json>("json");
    QTest::addColumn<bool>("lee");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<int>("lineas"); // -1: none

    // A missing state and a null one both read as "vigente".
    Json sinEstado = remitoJson("r");
    sinEstado.erase("estado");
    QTest::newRow("sin estado") << sinEstado << true << "vigente" << 1;
    QTest::newRow("estado nulo") << remitoJson("r", nullptr) << true << "vigente" << 1;
    // No "items" key leaves the lines without a value, while an empty array gives a list of size
    // 0; the two must stay distinct.
    Json sinItems = remitoJson("r", "anulado");
    sinItems.erase("items");
    QTest::newRow("sin items") << sinItems << true << "anulado" << -1;
    Json vacios = remitoJson("r", "pendiente");
    vacios["items"] = Json::array();
    QTest::newRow("items vacíos") << vacios << true << "pendiente" << 0;
    // One line without its article makes the whole note unreadable. escriturasAceptadas() and
    // formularioGuarda() use this same damage to produce a reply that cannot be read.
    Json articuloNulo = remitoJson("r");
    articuloNulo["items"][0]["articulo"] = nullptr;
    QTest::newRow("artículo nulo") << articuloNulo << false << "" << 0;
    Json fecha = remitoJson("r");
    fecha["anulado_at"] = "ayer";
    QTest::newRow("anulado_at ilegible") << fecha << false << "" << 0;
    // An array is the wrong type for each of these keys and must be refused. Null is accepted for
    // "descuento" and "venta_id", as the base note shows.
    for (const char *clave : {"subtotal", "descuento", "venta_id"}) {
        Json j = remitoJson("r");
        j[clave] = Json::array();
        QTest::newRow(clave) << j << false << "" << 0;
    }
    // Unlike the state, the number has no default: without it the note is refused.
    Json sinNumero = remitoJson("r");
    sinNumero.erase("numero");
    QTest::newRow("sin número") << sinNumero << false << "" << 0;
}

// Unreadable rows must throw FormatError. The others check the state, the presence and count of
// lines, and the customer's name.
void TestRemitos::lector()
{
    QFETCH(Json, json);
    QFETCH(bool, lee);
    QFETCH(QString, estado);
    QFETCH(int, lineas);
    if (!lee) {
        QVERIFY_THROWS_EXCEPTION(FormatError, RemitoModel::fromJson(json));
        return;
    }
    const RemitoModel r = RemitoModel::fromJson(json);
    QCOMPARE(r.estado, estado);
    // Only the exact word "vigente" counts as in force; an unknown state such as "pendiente" does
    // not.
    QCOMPARE(r.estaVigente(), estado == QLatin1String("vigente"));
    QCOMPARE(r.items.has_value(), lineas >= 0);
    if (lineas >= 0)
        QCOMPARE(r.items->size(), lineas);
    QCOMPARE(r.clienteNombre, std::optional<QString>(QStringLiteral("Marta")));
    // Every state reads as a word, also one the program does not know.
    QCOMPARE(RemitoModel::etiquetaEstado(r.estado), estado.left(1).toUpper() + estado.mid(1));
}

// Bodies are compared byte for byte, so the order of keys matters as well as their values, and a
// key too many fails.
void TestRemitos::cuerpos()
{
    Entorno e;
    e.servicio.on("POST", kApi + "/remitos").respond(201, remitoJson("r9"));
    e.servicio.on("POST", kApi + "/remitos/{id}/convertir-venta").respond(201, ventaJson("v1"));
    // Without a customer the "cliente_id" key is left out altogether, not sent as null.
    testkit::run(e.repo.crear(std::nullopt, {{QStringLiteral("a1"), 3}, {QStringLiteral("a2"), 1}}));
    QCOMPARE(e.servicio.lastRequest().body,
             QByteArray(R"({"items":[{"articulo_id":"a1","cantidad":3},{"articulo_id":"a2","cantidad":1}]})"));
    testkit::run(e.repo.crear(QStringLiteral("c1"), {{QStringLiteral("a1"), 2}}));
    QCOMPARE(e.servicio.lastRequest().body, QByteArray(R"({"cliente_id":"c1","items":[{"articulo_id":"a1","cantidad":2}]})"));
    // The caller gives only the note and the payment method; the receipt type "X" and the device
    // id are added on the way to the service.
    const VentaConvertida v = testkit::run(e.repo.convertirAVenta(QStringLiteral("r1"), QStringLiteral("tarjeta")));
    QCOMPARE(e.servicio.lastRequest().path, QByteArray("/gestion/api/remitos/r1/convertir-venta"));
    QCOMPARE(e.servicio.lastRequest().body,
             QByteArray(R"({"tipo_comprobante":"X","forma_pago":"tarjeta","device_id":"dev-1"})"));
    QCOMPARE(v.ventaId, std::optional<QString>(QStringLiteral("v1")));
    // With no argument the list asks for page 1 explicitly.
    testkit::run(e.repo.listar());
    QCOMPARE(e.servicio.lastRequest().queryValue(QStringLiteral("page")), QStringLiteral("1"));
}

// A success status means the write was taken even if its reply cannot be read. The repository then
// returns no value instead of throwing, so callers can tell "done, but unreadable" from "refused".
void TestRemitos::escriturasAceptadas()
{
    Entorno e;
    Json ilegible = remitoJson("r9");
    ilegible["items"][0]["articulo"] = nullptr;
    e.servicio.on("POST", kApi + "/remitos").respond(201, ilegible);
    e.servicio.on("POST", kApi + "/remitos/{id}/anular").respondBytes(200, "ok", "text/plain");
    // The reply has an id but not the rest of a sale: `venta` stays empty while `ventaId` is still
    // recovered as "v7". For r2 there is no id either, so both are empty.
    e.servicio.on("POST", kApi + "/remitos/r1/convertir-venta").respond(201, Json {{"id", "v7"}});
    e.servicio.on("POST", kApi + "/remitos/r2/convertir-venta").respond(201, Json {{"ok", true}});
    QCOMPARE(testkit::run(e.repo.crear(std::nullopt, {{QStringLiteral("a1"), 1}})), std::nullopt);
    QCOMPARE(testkit::run(e.repo.anular(QStringLiteral("r1"), QStringLiteral("x"))), std::nullopt);
    const VentaConvertida conId = testkit::run(e.repo.convertirAVenta(QStringLiteral("r1"), QStringLiteral("efectivo")));
    QVERIFY(!conId.venta);
    QCOMPARE(conId.ventaId, std::optional<QString>(QStringLiteral("v7")));
    QCOMPARE(testkit::run(e.repo.convertirAVenta(QStringLiteral("r2"), QStringLiteral("efectivo"))).ventaId, std::nullopt);
    // The same creation now gets a 422, which must throw: the tolerance covers unreadable replies,
    // not refusals.
    e.servicio.on("POST", kApi + "/remitos").respond(422, Json {{"message", "Sin stock"}});
    QVERIFY_THROWS_EXCEPTION(RequestError, testkit::run(e.repo.crear(std::nullopt, {{QStringLiteral("a1"), 1}})));
}

void TestRemitos::colores_data()
{
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QRgb>("lista");
    QTest::addColumn<QRgb>("detalle");
    QTest::newRow("vigente") << "vigente" << QRgb(0xFF3D9E7A) << QRgb(0xFF3D9E7A);
    QTest::newRow("convertido") << "convertido" << QRgb(0xFF1E9E6F) << QRgb(0xFF1E9E6F);
    QTest::newRow("anulado") << "anulado" << QRgb(0xFFE0505F) << QRgb(0xFFE0505F);
    // The fallbacks differ: for an unknown state the list uses the colour of "vigente" and the
    // detail that of "anulado". The underscore also lets colores() check that the label does not
    // show it.
    QTest::newRow("desconocido") << "pendiente_firma" << QRgb(0xFF3D9E7A) << QRgb(0xFFE0505F);
}

// Checks both static colour functions and the list card's text without a service or a window.
void TestRemitos::colores()
{
    QFETCH(QString, estado);
    QFETCH(QRgb, lista);
    QFETCH(QRgb, detalle);
    QCOMPARE(RemitoListItem::colorEstado(estado), lista);
    QCOMPARE(RemitoDetailScreen::colorEstado(estado), detalle);
    RemitoModel r;
    r.estado = estado;
    // The state is the card's second chip. `value(1)` yields an empty chip if there are fewer, so
    // a missing chip fails the comparison instead of reading out of range.
    QCOMPARE(RemitoListItem::tarjeta(r).chips.value(1).texto, RemitoModel::etiquetaEstado(estado));
    QVERIFY(!RemitoListItem::tarjeta(r).chips.value(1).texto.contains(u'_'));
}

// A button needs both the state "vigente" and its own permission; with any other state listed
// here, having both permissions is not enough.
void TestRemitos::botones_data()
{
    QTest::addColumn<QStringList>("permisos");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<bool>("convertir");
    QTest::addColumn<bool>("anular");
    QTest::newRow("vigente, ambos") << kTodos << "vigente" << true << true;
    QTest::newRow("vigente, solo ventas") << QStringList {QStringLiteral("ingresar_ventas")} << "vigente" << true << false;
    QTest::newRow("vigente, solo devoluciones") << QStringList {QStringLiteral("ingresar_devoluciones")} << "vigente"
                                                << false << true;
    QTest::newRow("convertido") << kTodos << "convertido" << false << false;
    QTest::newRow("anulado") << kTodos << "anulado" << false << false;
}

void TestRemitos::botones()
{
    QFETCH(QStringList, permisos);
    QFETCH(QString, estado);
    QFETCH(bool, convertir);
    QFETCH(bool, anular);
    Entorno e(permisos);
    // Replaces the reply set by Entorno, and must come before the screen is built because the
    // screen requests the note.
    e.servicio.on("GET", kApi + "/remitos/r1").respond(200, remitoJson("r1", estado.toStdString()));
    RemitoDetailScreen detalle(QStringLiteral("r1"));
    QVERIFY(testkit::waitUntil([&] { return cargada(detalle.vista()); }));
    // The screen is never shown, so isVisible() would be false for all its children; isHidden()
    // tells whether the button itself was hidden.
    QCOMPARE(!detalle.botonConvertir()->isHidden(), convertir);
    QCOMPARE(!detalle.botonAnular()->isHidden(), anular);
    // The button for a new note depends on the permission alone, so there is no need to wait for
    // the list to load.
    RemitosListScreen lista;
    QCOMPARE(!lista.botonNuevo()->isHidden(), permisos.contains(QStringLiteral("ingresar_ventas")));
}

// Three states at two window sizes give six rows. "pendiente_firma" must read "Pendiente firma":
// the underscore becomes a space and the first letter a capital.
void TestRemitos::chipDelDetalle_data()
{
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QSize>("tamano");
    for (const QSize tamano : {QSize(1440, 900), QSize(800, 600)}) {
        QTest::addRow("vigente %dx%d", tamano.width(), tamano.height()) << "vigente" << "Vigente" << tamano;
        QTest::addRow("convertido %dx%d", tamano.width(), tamano.height()) << "convertido" << "Convertido" << tamano;
        QTest::addRow("pendiente_firma %dx%d", tamano.width(), tamano.height())
                << "pendiente_firma" << "Pendiente firma" << tamano;
    }
}

// The state's pill holds its whole word, whatever the state and the window.
void TestRemitos::chipDelDetalle()
{
    QFETCH(QString, estado);
    QFETCH(QString, texto);
    QFETCH(QSize, tamano);
    AppTheme::light().applyToApplication(); // the pill is the theme's
    Entorno e;
    e.servicio.on("GET", kApi + "/remitos/r1").respond(200, remitoJson("r1", estado.toStdString()));
    auto *detalle = new RemitoDetailScreen(QStringLiteral("r1"));
    e.nav.push(detalle);
    e.nav.resize(tamano);
    e.nav.show();
    // Widths can only be measured once the window is exposed, the note is loaded and the pending
    // layout events have run, hence the three steps before measuring.
    QVERIFY(QTest::qWaitForWindowExposed(&e.nav));
    QVERIFY(testkit::waitUntil([&] { return cargada(detalle->vista()); }));
    QCoreApplication::processEvents();
    QVERIFY(testkit::foto(detalle, QStringLiteral("remito_detalle_%1_%2x%3").arg(estado).arg(tamano.width()).arg(tamano.height())));
    QLabel *chip = detalle->chip();
    QCOMPARE(chip->text(), texto);
    // Measures the text with the label's own font and compares it with the room inside the label,
    // which excludes the padding.
    const int anchoTexto = chip->fontMetrics().horizontalAdvance(texto);
    QVERIFY2(anchoTexto <= chip->contentsRect().width(),
             qPrintable(QStringLiteral("%1 px de texto en %2 px").arg(anchoTexto).arg(chip->contentsRect().width())));
    QVERIFY(chip->contentsRect().width() < chip->width()); // and the pill's own margins around it
}

// Follows the form's lines from empty to empty: the refusal, adding, editing, a cancelled save and
// removal.
void TestRemitos::formulario()
{
    Entorno e;
    auto *form = new RemitoFormScreen;
    e.nav.push(form);
    e.nav.show();
    // No lines: the refusal, no question.
    form->boton()->click();
    QCOMPARE(mensaje(form), QStringLiteral("Agregá al menos un artículo"));
    QCoreApplication::processEvents();
    QVERIFY(!abierto<QDialog>(QStringLiteral("dialogoPregunta")));

    // agregarArticulo() stays suspended while the quantity dialog is open, and launch() returns
    // meanwhile, which is what lets the next line answer it.
    launch(form, [form]() { return form->agregarArticulo(articulo("a1", "Pañales", 12500)); });
    responderCantidad(QStringLiteral("3"));
    launch(form, [form]() { return form->agregarArticulo(articulo("a2", "Crema", 50)); });
    responderCantidad(QStringLiteral("1"));
    // 3 x 12500 + 1 x 50 = 37550 cents.
    QCOMPARE(form->etiquetaTotal()->text(), QStringLiteral("$375.50"));
    // Choosing an article again edits its line.
    launch(form, [form]() { return form->agregarArticulo(articulo("a1", "Pañales", 12500)); });
    responderCantidad(QStringLiteral("2"));
    // Still two lines and in the same order: the new quantity replaces the old 3 instead of adding
    // to it, so the total is 2 x 12500 + 50 = 25050 cents.
    QCOMPARE(form->lineas().size(), 2);
    QCOMPARE(form->lineas().at(0).cantidad, 2);
    QCOMPARE(form->etiquetaTotal()->text(), QStringLiteral("$250.50"));

    // "Cancelar" in the question sends nothing and leaves the flag off.
    form->boton()->click();
    QDialog *pregunta = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (pregunta = abierto<QDialog>(QStringLiteral("dialogoPregunta"))); }));
    QVERIFY(!pregunta->findChildren<QLabel *>().isEmpty());
    // The question may hold several labels, so it is enough that one has the exact text.
    bool texto = false;
    for (QLabel *l : pregunta->findChildren<QLabel *>())
        texto = texto || l->text() == RemitoFormScreen::kTextoConfirmacion;
    QVERIFY(texto);
    responder(QStringLiteral("dialogoPregunta"), "cancelar");
    QVERIFY(e.nadaEnviado("POST", QStringLiteral("/remitos")));
    QVERIFY(!abierto<QDialog>(QStringLiteral("dialogoPregunta")));
    QVERIFY(!form->guardando());

    // Removed from the end: taking index 0 first would move the other line to 0 and leave index 1
    // out of range.
    form->quitar(1);
    form->quitar(0);
    QCOMPARE(form->etiquetaTotal()->text(), QStringLiteral("$0.00"));
    QVERIFY(form->listaLineas()->vacia());
}

// Saves twice from one form, first refused and then accepted with an unreadable reply, and follows
// the lock on the form while the second request is held.
void TestRemitos::formularioGuarda()
{
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    Entorno e;
    // Keeping this subscription makes the list provider active, so its second read can be seen at
    // the end. The first read is waited for so that the counts start from a known 1.
    const auto lista = e.contenedor.listen(remitosListProvider, [](const auto &) { });
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", QStringLiteral("/remitos")) == 1; }));
    // A page beneath the form, so that closing it after the save has somewhere to land.
    auto *base = new QWidget;
    e.nav.push(base);
    auto *form = new RemitoFormScreen;
    e.nav.push(form);
    e.nav.show();
    launch(form, [form]() { return form->agregarArticulo(articulo("a1", "Pañales", 12500)); });
    responderCantidad(QStringLiteral("3"));

    // A refusal keeps the lines and the customer.
    ClienteModel cliente(QStringLiteral("c1"), QStringLiteral("Marta"));
    form->setCliente(cliente);
    // The refusal has no delay, so it arrives without advancing the clock.
    e.servicio.on("POST", kApi + "/remitos").respond(422, Json {{"message", "Sin stock"}});
    form->boton()->click();
    responder(QStringLiteral("dialogoPregunta"), "confirmar");
    QVERIFY(testkit::waitUntil([&] { return !mensaje(form).isEmpty(); }));
    QCOMPARE(mensaje(form), QStringLiteral("No se pudo guardar: Sin stock"));
    QCOMPARE(form->lineas().size(), 1);
    QCOMPARE(form->cliente()->id, QStringLiteral("c1"));
    QVERIFY(!form->guardando());

    // Taken, with a reply that cannot be read: the page closes, the list reads again; while it is
    // sent the lines and the customer cannot change.
    Json ilegible = remitoJson("r9");
    ilegible["items"][0]["articulo"] = nullptr;
    e.servicio.on("POST", kApi + "/remitos").delay(200ms).respond(201, ilegible);
    form->boton()->click();
    responder(QStringLiteral("dialogoPregunta"), "confirmar");
    QVERIFY(testkit::waitUntil([&] { return form->guardando(); }));
    QVERIFY(!form->selector()->isEnabled());
    QVERIFY(!form->listaLineas()->isEnabled());
    // Called directly, past the disabled widgets: the form itself must ignore changes while it is
    // saving.
    form->quitar(0);
    form->setCliente(std::nullopt);
    QCOMPARE(form->lineas().size(), 1);
    QCOMPARE(form->cliente()->id, QStringLiteral("c1"));
    // So until the service answers.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("POST", QStringLiteral("/remitos")) == 2; }));
    QVERIFY(form->guardando());
    QCOMPARE(e.nav.currentPage(), form);
    reloj.advance(200ms);
    QVERIFY(testkit::waitUntil([&] { return e.nav.currentPage() == base; }));
    // The body sent still has the customer and all three units, so the attempts to change them in
    // mid-save had no effect.
    QCOMPARE(e.servicio.requestsTo("POST", (kApi + "/remitos").toUtf8()).last().body,
             QByteArray(R"({"cliente_id":"c1","items":[{"articulo_id":"a1","cantidad":3}]})"));
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", QStringLiteral("/remitos")) == 2; }));
}

// Voids a note through the dialog: a blank reason first, then a valid one whose reply is held to
// look at the busy state.
void TestRemitos::anular()
{
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    Entorno e;
    auto *detalle = new RemitoDetailScreen(QStringLiteral("r1"));
    e.nav.push(detalle);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&] { return cargada(detalle->vista()); }));
    QCOMPARE(detalle->chip()->text(), QStringLiteral("Vigente"));
    detalle->botonAnular()->click();
    AnulacionDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<AnulacionDialog>()) != nullptr; }));
    // A reason made only of spaces counts as empty and sends nothing.
    d->campo()->setText(QStringLiteral("   "));
    d->accion()->click();
    QVERIFY(e.nadaEnviado("POST", QStringLiteral("/remitos/r1/anular")));

    Json anulado = remitoJson("r1", "anulado");
    anulado["motivo_anulacion"] = "No se entregó";
    e.servicio.on("POST", kApi + "/remitos/r1/anular").delay(200ms).respond(200, anulado);
    detalle->botonAnular()->click();
    QVERIFY(testkit::waitUntil([&] { return (d = abierto<AnulacionDialog>()) != nullptr; }));
    d->campo()->setText(QStringLiteral(" No se entregó "));
    // Set before accepting, so that a read of the note after the void also says "anulado" and
    // cannot bring back the old state.
    e.servicio.on("GET", kApi + "/remitos/r1").respond(200, anulado);
    d->accion()->click();
    // From here until the clock advances, the request is at the service without a reply, which
    // makes the busy checks repeatable.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("POST", QStringLiteral("/remitos/r1/anular")) == 1; }));
    QVERIFY(detalle->ocupada());
    QVERIFY(!detalle->botonConvertir()->isEnabled());
    detalle->convertir(); // the busy flag keeps a second action from starting
    detalle->anular();
    QCoreApplication::processEvents();
    QVERIFY(!abierto<QDialog>(QStringLiteral("dialogoConvertir")));
    QVERIFY(!abierto<AnulacionDialog>());
    // Exactly one under way: the two direct calls above did not send another.
    QCOMPARE(e.enCurso("POST", QStringLiteral("/remitos/r1/anular")), 1);
    reloj.advance(200ms);
    QVERIFY(testkit::waitUntil([&] { return detalle->chip()->text() == QStringLiteral("Anulado"); }));
    QCOMPARE(e.pedidos("POST", QStringLiteral("/remitos/r1/anular")), 1);
    // The spaces typed around the reason are trimmed before sending. The extra parentheses keep
    // the comma inside the braces from splitting the macro's arguments.
    QCOMPARE(e.servicio.requestsTo("POST", (kApi + "/remitos/r1/anular").toUtf8()).value(0).json(),
             (Json {{"motivo", "No se entregó"}}));
    QVERIFY(detalle->botonAnular()->isHidden());
    QCOMPARE(detalle->findChild<QLabel *>(QStringLiteral("motivoRemito"))->text(),
             QStringLiteral("Motivo de anulación: No se entregó"));
    // A successful void shows no message; the changed page is the only sign of it.
    QVERIFY(mensaje(detalle).isEmpty());
}

// Keeps the list at the bottom of the stack throughout, to check both where the conversion leaves
// the user and that the list is read again.
void TestRemitos::convertir()
{
    Entorno e;
    auto *lista = new RemitosListScreen;
    e.nav.push(lista);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&] { return cargada(lista->vista()); }));

    // Without customer, a current account is refused with no request.
    auto *sinCliente = new RemitoDetailScreen(QStringLiteral("r2"));
    e.nav.push(sinCliente);
    QVERIFY(testkit::waitUntil([&] { return cargada(sinCliente->vista()); }));
    convertirCon(sinCliente, QStringLiteral("cuenta_corriente"));
    // Waiting for the message first gives the count of zero its meaning: by then the attempt has
    // already been decided.
    QVERIFY(testkit::waitUntil([&] { return !mensaje(sinCliente).isEmpty(); }));
    QCOMPARE(mensaje(sinCliente), RemitoDetailScreen::kSinClienteCuentaCorriente);
    QCOMPARE(e.pedidos("POST", QStringLiteral("/remitos/r2/convertir-venta")), 0);
    // Takes this page off the stack, so that the depth checked later counts only the list and what
    // replaces the next note.
    sinCliente->volver();

    // With a customer it is sent; the sale's page takes the note's place; back lands on the list,
    // which reads again.
    e.servicio.on("POST", kApi + "/remitos/r1/convertir-venta").respond(201, ventaJson("v1"));
    auto *detalle = new RemitoDetailScreen(QStringLiteral("r1"));
    e.nav.push(detalle);
    QVERIFY(testkit::waitUntil([&] { return cargada(detalle->vista()); }));
    convertirCon(detalle, QStringLiteral("cuenta_corriente"));
    QVERIFY(testkit::waitUntil([&] {
        return e.nav.currentPage() && e.nav.currentPage()->objectName() == QStringLiteral("VentaDetailScreen");
    }));
    // Two pages, the list and the sale. Had the sale been pushed on top of the note there would be
    // three, and going back would return to the note.
    QCOMPARE(e.nav.depth(), 2);
    QCOMPARE(e.nav.pages().first(), lista);
    QCOMPARE(e.servicio.requestsTo("POST", (kApi + "/remitos/r1/convertir-venta").toUtf8()).value(0).json()["forma_pago"],
             Json("cuenta_corriente"));
    // One read came when the list opened; the second must come from the conversion.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("GET", QStringLiteral("/remitos")) == 2; }));
    QVERIFY(e.pedidos("GET", QStringLiteral("/remitos/r1")) >= 1);
}

// First a refused conversion, which leaves the page usable, then one whose page is closed before
// the reply arrives.
void TestRemitos::conversionFallidaYPantallaCerrada()
{
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    Entorno e;
    e.servicio.on("POST", kApi + "/remitos/r1/convertir-venta").respond(422, Json {{"message", "Caja cerrada"}});
    auto *detalle = new RemitoDetailScreen(QStringLiteral("r1"));
    e.nav.push(detalle);
    e.nav.show();
    QVERIFY(testkit::waitUntil([&] { return cargada(detalle->vista()); }));
    convertirCon(detalle, QStringLiteral("efectivo"));
    QVERIFY(testkit::waitUntil([&] { return !mensaje(detalle).isEmpty(); }));
    QCOMPARE(mensaje(detalle), QStringLiteral("No se pudo convertir: Caja cerrada"));
    // The busy state must end after a failure too, or the user could not try again.
    QVERIFY(detalle->botonConvertir()->isEnabled());
    QCOMPARE(e.nav.currentPage(), detalle);

    // The page leaves while the request runs: nothing is done after.
    e.servicio.on("POST", kApi + "/remitos/r1/convertir-venta").delay(300ms).respond(201, ventaJson("v1"));
    auto *base = new QWidget;
    // Called with only a page, it clears the stack, so `base` ends up alone and the final depth
    // can be 1.
    e.nav.pushAndRemoveUntil(base);
    auto *otro = new RemitoDetailScreen(QStringLiteral("r1"));
    e.nav.push(otro);
    QVERIFY(testkit::waitUntil([&] { return cargada(otro->vista()); }));
    convertirCon(otro, QStringLiteral("efectivo"));
    QVERIFY(testkit::waitUntil([&] { return otro->ocupada(); }));
    // Becomes null when the page is destroyed, which lets the test wait for the real deletion and
    // not just for its leaving the stack.
    QPointer<RemitoDetailScreen> ido(otro);
    otro->volver();
    // The request outlives the page: it is the second one logged, after the refused one.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("POST", QStringLiteral("/remitos/r1/convertir-venta")) == 2; }));
    // The reply is released only once the page no longer exists, so that it arrives with nobody to
    // receive it.
    QVERIFY(testkit::waitUntil([&] { return !ido; }));
    reloj.advance(300ms);
    QVERIFY(testkit::waitUntil([&] { return e.enCurso("POST", QStringLiteral("/remitos/r1/convertir-venta")) == 0; }));
    QCoreApplication::processEvents();
    // The accepted conversion opened no sale's page: `base` is still on top and alone.
    QCOMPARE(e.nav.currentPage(), base);
    QCOMPARE(e.nav.depth(), 1);
}

// The list, a note and the form opened and left quickly, the window turning narrow and wide while
// they are shown, and a screen reader reading the window between every event: every page and its
// sidebar go with nothing of theirs left to run.
void TestRemitos::paginasRecorridasDeprisa()
{
    // There is little to compare here: the test passes if the pages can be created, read and
    // destroyed in this order without a crash.
    Entorno e;
    e.nav.resize(1440, 900);
    e.nav.show();
    // Alternates reading the accessibility tree with short turns of the event loop (at most 5 ms
    // each), so the tree is also read while pages are half built or on their way out.
    const auto leer = [&](int vueltas) {
        for (int i = 0; i < vueltas; ++i) {
            testkit::leerArbolAccesible(&e.nav);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    };
    for (int vuelta = 0; vuelta < 4; ++vuelta) {
        auto *lista = new RemitosListScreen;
        e.nav.push(lista);
        leer(3);
        QVERIFY(testkit::waitUntil([&] { return cargada(lista->vista()); }));
        // Emits the row's signal directly, as if it had been activated. The list holds only r1, so
        // index 0 opens that note's detail.
        Q_EMIT lista->lista()->activada(0);
        leer(2);
        // Even rounds set 800 and then 1440, odd ones 1440 and then 800, so the width changes with
        // the detail shown in round 0 and with the form shown in every round.
        e.nav.resize(vuelta % 2 ? 1440 : 800, 900);
        leer(2);
        QVERIFY(qobject_cast<RemitoDetailScreen *>(e.nav.currentPage()));
        // volver() is reached through the base class of the pages, so the same call serves the
        // detail and the form.
        static_cast<AppScaffold *>(e.nav.currentPage())->volver();
        leer(1);
        e.nav.push(new RemitoFormScreen);
        leer(2);
        e.nav.resize(vuelta % 2 ? 800 : 1440, 900);
        static_cast<AppScaffold *>(e.nav.currentPage())->volver();
        // No events are run between this push and the next line, so the detail is removed right
        // after it is created, before it can receive its note.
        e.nav.push(new RemitoDetailScreen(QStringLiteral("r2")));
        e.nav.pushAndRemoveUntil(new RemitosListScreen);
        leer(4);
        // Ends the round with a plain widget, so none of the screens stays on the stack when the
        // next one begins.
        e.nav.pushAndRemoveUntil(new QWidget);
        leer(2);
    }
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the .moc include
// below is needed to compile its meta-object code.
QUELVARA_TEST_MAIN(TestRemitos)
#include "tst_remitos.moc"
