// The quote screens and the printed quote against the fake service and the fake platform: the form's
// readings and figures, its requests and its refusals; the detail's notice, its buttons by state and
// permission, its conversion and duplicate; the list's rows; the PDF read back, and the logo's
// download.

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/nombres_de_archivo.h"
#include "core/platform/app_services.h"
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
#include "models/articulo_model.h"
#include "providers/presupuestos_providers.h"
#include "registro_pruebas.h"
#include "screens/presupuestos/presupuesto_detail_screen.h"
#include "screens/presupuestos/presupuesto_form_screen.h"
#include "services/presupuesto_pdf.h"
#include "screens/presupuestos/presupuestos_list_screen.h"
#include "screens/presupuestos/widgets/estado_presupuesto_chip.h"
#include "screens/comun/forma_pago_selector.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QPainter>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>

using namespace std::chrono_literals;

namespace {

// Exercises the quote form, detail, list and printed document, with HTTP answered by a FakeService
// and platform calls recorded by a FakePlatform. The page tests build an
// EntornoPresupuestosPantallas, register the routes they need before the action that requests
// them, push a screen on its navigator and poll with testkit::waitUntil until a page, message or
// request shows up. Answers start from presupuestoJson, whose keys a test overrides; modelo parses
// the same JSON for tests that need no service. The PDF tests read the finished bytes back through
// QPdfDocument and command-line tools. Amounts are whole cents throughout: 150000 is shown as "$
// 1.500".
const QString kPresupuestos = QStringLiteral("/gestion/api/presupuestos");

// One line as the service sends it. The subtotal is worked out here so it agrees with the other
// two figures: 2 units at 150000 cents give 300000, which is also the subtotal and total of the
// base quote below.
Json item(const char *articulo, const char *descripcion, qint64 cantidad, qint64 precio)
{
    return Json {{"articulo_id", articulo},
                 {"articulo", {{"id", articulo}, {"descripcion", descripcion}}},
                 {"cantidad", cantidad},
                 {"precio_unitario", precio},
                 {"subtotal", cantidad * precio}};
}

// The base quote: number 42, in force, without discount, created on 1 March 2026 and valid until
// the 16th, so 15 days. Its figures are fixed values: a test that overrides the items or the
// discount has to override subtotal and total too if it relies on them.
Json presupuestoJson(Json extra = Json::object())
{
    Json j {{"id", "p1"},
            {"numero", 42},
            {"estado", "vigente"},
            {"created_at", "2026-03-01T12:00:00-03:00"},
            {"subtotal", 300000},
            {"descuento", 0},
            {"total", 300000},
            {"cliente_id", "c1"},
            {"cliente", {{"id", "c1"}, {"nombre", "Almacén Sur"}, {"telefono", "341"}}},
            {"items", Json::array({item("a1", "Yerba", 2, 150000)})},
            {"valido_hasta", "2026-03-16"}};
    // Each key of `extra` replaces the whole top-level value; nested objects are not merged.
    // Overriding "cliente" with just a name therefore drops the id and the telephone as well,
    // while a null override leaves the key present with a null value.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        j[it.key()] = it.value();
    return j;
}

// Goes through fromJson rather than filling the model by hand, so the tests see nulls and dates
// exactly as the parser leaves them.
PresupuestoModel modelo(Json extra = Json::object())
{
    return PresupuestoModel::fromJson(presupuestoJson(std::move(extra)));
}

// The answer to a conversion. Its total is that of the base quote.
Json ventaJson()
{
    return Json {{"id", "v9"}, {"numero", 1342}, {"total", 300000}, {"forma_pago", "efectivo"}, {"tipo_comprobante", "X"}};
}

// Both permissions are needed for the full set of detail buttons: with ingresar_ventas alone the
// cancel button stays hidden, as the "sólo vende" row shows.
const QStringList kVende {QStringLiteral("ingresar_ventas"), QStringLiteral("ingresar_devoluciones")};

// The order of the members matters. The container's client takes its address from the service, and
// destruction runs backwards: the navigator goes first, then the container, then the service and
// the platform. The override also captures `this`, so a fixture has to stay where it was built.
struct EntornoPresupuestosPantallas
{
    explicit EntornoPresupuestosPantallas(QStringList permisos = kVende)
    {
        // The session is put in the container before a test pushes a screen, because the screens
        // decide which buttons to show from the user's permissions.
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba(permisos));
        // The conversion request carries this value as its device_id; conversionReemplazaLaPagina
        // compares it in the body.
        plataforma.setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1"));
        // The default answer for the detail of p1. A test that wants another state registers the
        // same route again and relies on the later answer being the one served.
        servicio.on("GET", kPresupuestos + "/p1").respond(200, presupuestoJson());
        nav.resize(1200, 800);
    }

    testkit::FakePlatform plataforma;
    FakeService servicio;
    // Points the real ApiClient at the fake service under the same prefix that kPresupuestos
    // spells out, so the paths the screens request match the registered routes.
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    })};
    AppNavigator nav;

    QList<FakeRequest> pedidos(const char *metodo, const QString &ruta) const
    {
        return servicio.requestsTo(metodo, ruta.toUtf8());
    }
    // `metodo` requests to `ruta` sent and not answered yet.
    int enCurso(const QByteArray &metodo, const QString &ruta)
    {
        // Complements pedidos, which lists what has reached the service. To show that an action
        // sent nothing a test checks both: no request received and none still on its way.
        return testkit::requestsUnderWay(*contenedor.read(apiClientProvider), metodo, ruta);
    }
};

// The text of the message bar showing for `w`, or an empty string when there is none, so a test
// can wait for it to become non-empty without handling a null bar.
QString mensaje(QWidget *w)
{
    const SnackBar *bar = SnackBar::current(w);
    return bar ? bar->text() : QString();
}

template<typename D>
D *abierto()
{
    for (QWidget *w : QApplication::allWidgets()) {
        if (auto *d = qobject_cast<D *>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

// Looks through every widget of the application because the screens create their dialogs
// themselves and the tests hold no pointer to them. The visibility check matters when several
// dialogs of one name follow each other: one that is closed but not yet deleted is passed over.
QDialog *dialogo(const char *nombre)
{
    for (QWidget *w : QApplication::allWidgets()) {
        auto *d = qobject_cast<QDialog *>(w);
        if (d && d->isVisible() && d->objectName() == QLatin1String(nombre))
            return d;
    }
    return nullptr;
}

// True for loaded content alone. A view that ends in an error stays false, so the wait times out
// instead of the test going on with an empty page.
bool cargada(VistaAsincrona *v)
{
    return v->estado() == VistaAsincrona::Estado::contenido;
}

// An article with just the fields these tests give the form: id, description and current price in
// cents. The rest keep the model's defaults.
ArticuloModel articulo(const char *id, const char *descripcion, qint64 precio)
{
    ArticuloModel a;
    a.id = QString::fromUtf8(id);
    a.descripcion = QString::fromUtf8(descripcion);
    a.precioVigente = precio;
    return a;
}

// A command-line reader of a PDF (pdftotext, pdffonts, pdfimages) on the bytes.
QString leerCon(const QString &programa, const QStringList &argumentos, const QByteArray &pdf)
{
    // The readers take a file path, so the bytes go through a temporary folder that is deleted
    // with its contents on return.
    QTemporaryDir dir;
    const QString ruta = dir.filePath(QStringLiteral("p.pdf"));
    QFile f(ruta);
    f.open(QIODevice::WriteOnly);
    f.write(pdf);
    // Closing flushes the buffered bytes; the reader is another process and would otherwise see a
    // short or empty file.
    f.close();
    QProcess p;
    // pdftotext writes a .txt file beside its input unless the output is named "-", which sends
    // the text to standard output. The other readers already print there and take no such
    // argument.
    p.start(programa, QStringList(argumentos) << ruta << (programa == QLatin1String("pdftotext") ? QStringList {QStringLiteral("-")} : QStringList {}));
    // Waits up to 20 seconds. Neither the exit code nor a failed start is reported, so a reader
    // that could not run shows up as an empty text.
    p.waitForFinished(20000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Pages count from 0 here, while the printed footer counts from 1: index 1 holds "Página 2 de 3".
QString textoPagina(QPdfDocument &doc, int pagina)
{
    return doc.getAllText(pagina).text();
}

// A quote of many short lines, for page breaks. `lineas` has to be at least 4, because the entry
// at index 3 is given a long description afterwards. The totals stay those of the base quote until
// the caller sets them.
PresupuestoModel largo(int lineas)
{
    PresupuestoModel p = modelo();
    QList<PresupuestoItemModel> items;
    for (int i = 0; i < lineas; ++i)
        items.append({QStringLiteral("a%1").arg(i), QStringLiteral("Artículo %1").arg(i), 1, 1000, 1000});
    // Too long for one row of the description column, so the document has to wrap it.
    items[3].articuloDescripcion = QStringLiteral("Pañales adultos talle G por ocho unidades presentación hospitalaria "
                                                  "con barrera antiderrame y cierre reutilizable caja cerrada");
    p.items = items;
    return p;
}

// A small plain picture of 40 x 20 pixels. The logo test compares a downloaded logo with a second
// call of this function, so each call has to give the same bytes.
QByteArray png()
{
    QImage img(40, 20, QImage::Format_RGB32);
    img.fill(Qt::red);
    QByteArray b;
    QBuffer buf(&b);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return b;
}

// Counts the pictures embedded in a PDF from the table that pdfimages prints, one row for each.
int imagenes(const QByteArray &pdf)
{
    const QStringList lineas = leerCon(QStringLiteral("pdfimages"), {QStringLiteral("-list")}, pdf)
                                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // Three lines of output mean one picture. The lower bound of 0 covers an empty output, which
    // would otherwise count as -2.
    return int(std::max<qsizetype>(0, lineas.size() - 2)); // two header lines
}

} // namespace

// Qt Test runs the private slots in the order declared here, initTestCase first. A slot whose name
// ends in _data supplies rows, and its namesake runs once for each of them. The page tests each
// build their own fixture, so none depends on what an earlier one left behind.
class TestPresupuestosPantallas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void centavos_data();
    void centavos();
    void numero_data();
    void numero();
    void descuentoInicial_data();
    void descuentoInicial();
    void diasIniciales_data();
    void diasIniciales();
    void colores_data();
    void colores();
    void figurasYPedidoNuevo();
    void edicionEnviaPreciosYPorcentajeExacto();
    void edicionAvisaArticulosPerdidos();
    void articuloElegidoReabreSuLinea();
    void clienteConDescuento();
    void dialogoDeLinea_data();
    void dialogoDeLinea();
    void guardadoFallidoConservaTodo();
    void avisos_data();
    void avisos();
    void botonesPorEstadoYPermiso_data();
    void botonesPorEstadoYPermiso();
    void conversionCuentaCorrienteSinCliente();
    void conversionReemplazaLaPagina();
    void duplicadoReemplazaLaPagina();
    void whatsappSoloHttpsEImpresion();
    void listaYAlta();
    void archivo_data();
    void archivo();
    void pdfLeido();
    void pdfDeUnaPagina();
    void pdfConCaracteresAjenos();
    void logo_data();
    void logo();
    void logoGrandeSeAchica();
    void logoSinRespuesta();
    void pdfConLogo();
    void screenshots();
};

void TestPresupuestosPantallas::initTestCase()
{
    // The channel is a single instance for the whole process, so its handlers are registered once,
    // ahead of the tests that open an address, print or share.
    appservices::registerUrlLauncher(PlatformChannel::instance());
    appservices::registerPrinting(PlatformChannel::instance());
}

// --- readings of the form -------------------------------------------------------------------

void TestPresupuestosPantallas::centavos_data()
{
    // The rows pin down how a dot is read: before a group of three digits it separates thousands
    // ("1.500" is 150000 cents), otherwise it is a decimal point ("1.50" is 150). A comma is the
    // decimal sign, and a second comma makes the text unreadable.
    QTest::addColumn<QString>("texto");
    QTest::addColumn<std::optional<qint64>>("esperado");
    QTest::newRow("miles") << "1.500" << std::optional<qint64>(150000);
    QTest::newRow("entero") << "1500" << std::optional<qint64>(150000);
    QTest::newRow("miles y coma") << "1.500,50" << std::optional<qint64>(150050);
    QTest::newRow("coma") << "1500,50" << std::optional<qint64>(150050);
    QTest::newRow("12,5") << "12,5" << std::optional<qint64>(1250);
    QTest::newRow("12.5") << "12.5" << std::optional<qint64>(1250);
    QTest::newRow("1.50 decimal") << "1.50" << std::optional<qint64>(150);
    QTest::newRow("millones") << "12.345.678" << std::optional<qint64>(1234567800);
    QTest::newRow("cero") << "0" << std::optional<qint64>(0);
    // Half a cent rounds up: 0,005 is 0.5 cents and reads as 1.
    QTest::newRow("medio centavo") << "0,005" << std::optional<qint64>(1);
    QTest::newRow("blancos") << "  7 " << std::optional<qint64>(700);
    // An empty optional means "no amount", which is not the same as the zero that "0" gives. The
    // caller needs the difference: the line dialog refuses a blank price and accepts a free one.
    QTest::newRow("vacío") << "" << std::optional<qint64>();
    QTest::newRow("sólo blancos") << "   " << std::optional<qint64>();
    QTest::newRow("coma sola") << "," << std::optional<qint64>();
    QTest::newRow("punto solo") << "." << std::optional<qint64>();
    QTest::newRow("dos comas") << "1,2,3" << std::optional<qint64>();
    QTest::newRow("negativo") << "-5" << std::optional<qint64>();
    QTest::newRow("letras") << "abc" << std::optional<qint64>();
    // Refused for its size, not for overflow: 99999999999 would be 9999999999900 cents, well
    // within a qint64. The next row, of 23 digits, does not fit a qint64 at all.
    QTest::newRow("demasiado") << "99999999999" << std::optional<qint64>();
    QTest::newRow("desborde") << "99999999999999999999999" << std::optional<qint64>();
}

void TestPresupuestosPantallas::centavos()
{
    QFETCH(QString, texto);
    QFETCH(std::optional<qint64>, esperado);
    QCOMPARE(PresupuestoFormScreen::centavos(texto), esperado);
}

void TestPresupuestosPantallas::numero_data()
{
    QTest::addColumn<qint64>("centavos");
    QTest::addColumn<QString>("texto");
    // The text is made for editing, not for display: no thousands separator and no currency sign,
    // decimals left out for whole amounts and otherwise written with two digits, so 1250 gives
    // "12,50" and 5 gives "0,05".
    QTest::newRow("entero") << qint64(150000) << "1500";
    QTest::newRow("decimales") << qint64(1250) << "12,50";
    QTest::newRow("centavos") << qint64(5) << "0,05";
    QTest::newRow("cero") << qint64(0) << "0";
}

void TestPresupuestosPantallas::numero()
{
    QFETCH(qint64, centavos);
    QFETCH(QString, texto);
    QCOMPARE(PresupuestoFormScreen::numero(centavos), texto);
    // What the field shows reads back as the same price.
    QCOMPARE(PresupuestoFormScreen::centavos(texto), std::optional<qint64>(centavos));
}

void TestPresupuestosPantallas::descuentoInicial_data()
{
    // When `nuevo` is true the form opens without a quote and `extra` is ignored. Otherwise
    // `extra` overrides the base quote.
    QTest::addColumn<Json>("extra");
    QTest::addColumn<bool>("nuevo");
    QTest::addColumn<QString>("texto");
    QTest::newRow("nuevo") << Json::object() << true << "";
    QTest::newRow("sin descuento") << Json {{"descuento", 0}} << false << "";
    QTest::newRow("descuento nulo") << Json {{"descuento", nullptr}} << false << "";
    // Without a subtotal there is nothing to take a percentage of, so the field opens blank even
    // though a discount is present.
    QTest::newRow("subtotal nulo") << Json {{"subtotal", nullptr}, {"descuento", 100}} << false << "";
    QTest::newRow("entero") << Json {{"subtotal", 300000}, {"descuento", 30000}} << false << "10";
    // The stored discount is an amount and the field shows a percentage: 125 of 1000 cents is 12.5
    // %.
    QTest::newRow("medio") << Json {{"subtotal", 1000}, {"descuento", 125}} << false << "12.5";
    // 100000 of 300000 is 33.333... %, shown with one decimal. The form keeps the exact value
    // apart from this text; edicionEnviaPreciosYPorcentajeExacto checks that.
    QTest::newRow("tercio") << Json {{"subtotal", 300000}, {"descuento", 100000}} << false << "33.3";
}

void TestPresupuestosPantallas::descuentoInicial()
{
    QFETCH(Json, extra);
    QFETCH(bool, nuevo);
    QFETCH(QString, texto);
    QCOMPARE(PresupuestoFormScreen::descuentoInicial(nuevo ? std::nullopt : std::optional(modelo(extra))), texto);
}

void TestPresupuestosPantallas::diasIniciales_data()
{
    QTest::addColumn<Json>("extra");
    QTest::addColumn<bool>("nuevo");
    QTest::addColumn<int>("dias");
    // A new quote opens with 15 days. Zero, in the rows further down, is the choice without an
    // expiry date.
    QTest::newRow("nuevo") << Json::object() << true << 15;
    QTest::newRow("30 días") << Json {{"created_at", "2025-03-01T12:00:00-03:00"}, {"valido_hasta", "2025-03-31"}} << false
                             << 30;
    // From 1 to 30 March there are 29 days, which is not one of the periods the form recognises,
    // so it falls back to 15 instead of showing the real difference.
    QTest::newRow("29 días") << Json {{"created_at", "2025-03-01T12:00:00-03:00"}, {"valido_hasta", "2025-03-30"}} << false
                             << 15;
    QTest::newRow("7 días") << Json {{"created_at", "2025-03-01T12:00:00-03:00"}, {"valido_hasta", "2025-03-08"}} << false
                            << 7;
    // With either date missing there is no period to count, and the form opens without an expiry.
    QTest::newRow("sin vencimiento") << Json {{"valido_hasta", nullptr}} << false << 0;
    QTest::newRow("sin creación") << Json {{"created_at", nullptr}} << false << 0;
    // 12:00 UTC is the same calendar day in Buenos Aires and in Madrid.
    QTest::newRow("mediodía UTC") << Json {{"created_at", "2025-03-01T12:00:00Z"}, {"valido_hasta", "2025-03-16"}} << false
                                  << 15;
}

void TestPresupuestosPantallas::diasIniciales()
{
    QFETCH(Json, extra);
    QFETCH(bool, nuevo);
    QFETCH(int, dias);
    QCOMPARE(PresupuestoFormScreen::diasIniciales(nuevo ? std::nullopt : std::optional(modelo(extra))), dias);

    // Created at 01:30 UTC on 2 March: still 1 March west of Greenwich, 2 March east of it. The days
    // count from the local date, so the same quote opens differently in each zone.
    const PresupuestoModel p = modelo({{"created_at", "2025-03-02T01:30:00Z"}, {"valido_hasta", "2025-03-31"}});
    // Counted to 31 March, a local date of 1 March gives 30 days, which is kept. From 2 March it
    // is 29, which falls back to 15. The expected value is worked out from the zone of the machine
    // so the test holds in any of them.
    const int esperado = p.fechaDeCreacion->toLocalTime().date() == QDate(2025, 3, 1) ? 30 : 15;
    QCOMPARE(PresupuestoFormScreen::diasIniciales(p), esperado);
}

void TestPresupuestosPantallas::colores_data()
{
    QTest::addColumn<Json>("extra");
    QTest::addColumn<QString>("etiqueta");
    QTest::addColumn<QRgb>("color");
    // The state of the quote comes before the customer's answer: a converted quote reads
    // "Convertido" even if the answer on it was a refusal.
    QTest::newRow("convertido y rechazado") << Json {{"estado", "convertido"}, {"respuesta", "rechazado"}} << "Convertido"
                                            << QRgb(0xFF1E9E6F);
    QTest::newRow("anulado") << Json {{"estado", "anulado"}} << "Anulado" << QRgb(0xFFE0505F);
    // Label and colour are decided separately. The label follows the state, "Anulado", while the
    // colour follows the customer's acceptance, so this quote has the green of an accepted one and
    // not the red of the row above.
    QTest::newRow("anulado aceptado") << Json {{"estado", "anulado"}, {"respuesta", "aceptado"}} << "Anulado"
                                      << QRgb(0xFF1E9E6F);
    // Expiry outranks having been opened. The next two rows share one colour: opening a quote
    // changes its label alone.
    QTest::newRow("vencido y visto") << Json {{"vencido", true}, {"visto_at", "2026-03-02T10:00:00Z"}} << "Vencido"
                                     << QRgb(0xFFE8A23C);
    QTest::newRow("visto") << Json {{"visto_at", "2026-03-02T10:00:00Z"}} << "Visto" << QRgb(0xFF5C7CE0);
    QTest::newRow("vigente") << Json::object() << "Vigente" << QRgb(0xFF5C7CE0);
    QTest::newRow("rechazado") << Json {{"respuesta", "rechazado"}} << "Rechazado" << QRgb(0xFFE0505F);
}

void TestPresupuestosPantallas::colores()
{
    QFETCH(Json, extra);
    QFETCH(QString, etiqueta);
    QFETCH(QRgb, color);
    const PresupuestoModel p = modelo(extra);
    EstadoPresupuestoChip chip(p, true);
    QCOMPARE(chip.text(), etiqueta);
    QCOMPARE(EstadoPresupuestoChip::colorDe(p).rgba(), color);
    // The card in the list has to carry a single chip with the label that the chip widget shows,
    // so the list and the detail cannot disagree.
    const DatosTarjeta fila = PresupuestoListItem::tarjeta(p);
    QCOMPARE(fila.chips.size(), 1);
    QCOMPARE(fila.chips.first().texto, etiqueta);
}

// --- the form --------------------------------------------------------------------------------

void TestPresupuestosPantallas::figurasYPedidoNuevo()
{
    EntornoPresupuestosPantallas e;
    Json creado = presupuestoJson({{"id", "p7"}, {"numero", 7}});
    e.servicio.on("POST", kPresupuestos).respond(201, creado);
    // A page below the form, so that after saving the form can leave the navigator and something
    // remains under it.
    e.nav.push(new QWidget);
    auto *form = new PresupuestoFormScreen();
    e.nav.push(form);
    // The fields are article id, description, list price, price charged and quantity. The lines
    // are written straight into the form, so mostrarLineas has to follow to bring the rows and the
    // totals on screen up to date.
    form->lineas_ = {{QStringLiteral("a1"), QStringLiteral("Yerba"), 150000, 150000, 2},
                     {QStringLiteral("a2"), QStringLiteral("Té"), 30000, 30000, 1}};
    form->mostrarLineas();
    form->descuento_->setText(QStringLiteral("10"));
    // 2 x 150000 + 30000 is 330000; 10 % of that is 33000, which leaves 297000 cents, shown as "$
    // 2.970".
    QCOMPARE(form->subtotal(), 330000);
    QCOMPARE(form->montoDescuento(), 33000);
    QCOMPARE(form->total(), 297000);
    QCOMPARE(form->totalValor_->text(), QStringLiteral("$ 2.970"));
    QCOMPARE(form->descuentoEtiqueta_->text(), QStringLiteral("Descuento 10%"));

    // 12,5 % of 999 cents is 124.875: 125 cents.
    form->lineas_ = {{QStringLiteral("a1"), QStringLiteral("Yerba"), 999, 999, 1}};
    form->descuento_->setText(QStringLiteral("12,5"));
    // The amount is worked out from the current lines and text at each call, so this holds without
    // a mostrarLineas after the lines were replaced.
    QCOMPARE(form->montoDescuento(), 125);
    // Above 100 counts as 100; an unreadable text as 0; the row repeats what was typed. Either is
    // told under the field, leaves no total and is not saved.
    form->descuento_->setText(QStringLiteral("150"));
    QCOMPARE(form->porcentaje(), 100.0);
    QCOMPARE(form->descuentoEtiqueta_->text(), QStringLiteral("Descuento 150%"));
    QCOMPARE(form->campoDescuento_->errorText(), std::optional<QString>(QStringLiteral("El descuento va de 0 a 100 %.")));
    QCOMPARE(form->totalValor_->text(), QStringLiteral("-"));
    // Refused because of the 150 %. The refusals are not checked one by one: the count of requests
    // after the valid save shows that none of them got through.
    form->guardar();
    form->descuento_->setText(QStringLiteral("1,2,3"));
    QCOMPARE(form->porcentaje(), 0.0);
    // isVisibleTo asks whether the row would show if the form did, so it also works while the
    // form's window is not on screen.
    QVERIFY(!form->filasDescuento_->isVisibleTo(form));
    QCOMPARE(form->campoDescuento_->errorText(), std::optional<QString>(QStringLiteral("Revisá el descuento.")));
    form->guardar();
    form->descuento_->setText(QStringLiteral("100"));
    QCOMPARE(form->campoDescuento_->errorText(), std::nullopt);
    // A full discount is valid: the total is a real zero, not the "-" of a figure that cannot be
    // given.
    QCOMPARE(form->totalValor_->text(), QStringLiteral("$ 0"));

    // A line whose amount does not fit shows "-", and so does the total; it is not saved either.
    form->lineas_ = {{QStringLiteral("a1"), QStringLiteral("Yerba"), 1000000000, 1000000000, 999999999}};
    form->descuento_->setText(QString());
    form->mostrarLineas();
    QCOMPARE(form->subtotalValor_->text(), QStringLiteral("-"));
    QCOMPARE(form->totalValor_->text(), QStringLiteral("-"));
    form->guardar();

    // The second line charges 25000 against a list price of 30000, which makes it the special one
    // in the request below.
    form->lineas_ = {{QStringLiteral("a1"), QStringLiteral("Yerba"), 150000, 150000, 2},
                     {QStringLiteral("a2"), QStringLiteral("Té"), 30000, 25000, 1}};
    form->descuento_->setText(QStringLiteral("10"));
    // The entry with 0 days is the one without expiry; the request sends it as a null
    // dias_validez.
    form->validez_->setCurrentIndex(form->validez_->findData(0));
    form->guardar();
    QVERIFY(testkit::waitUntil([&] { return !e.pedidos("POST", kPresupuestos).isEmpty(); }));
    QCOMPARE(e.pedidos("POST", kPresupuestos).size(), 1); // the refused ones above sent nothing
    // A line at list price goes without its price; the special one with it.
    QCOMPARE(e.pedidos("POST", kPresupuestos).first().body,
             QByteArray(R"({"cliente_id":null,"dias_validez":null,"observaciones":null,"descuento_porcentaje":10.0,)"
                        R"("items":[{"articulo_id":"a1","cantidad":2},{"articulo_id":"a2","cantidad":1,"precio_unitario":25000}]})"));
    QVERIFY(testkit::waitUntil([&] { return !e.nav.pages().contains(form); }));
}

void TestPresupuestosPantallas::edicionEnviaPreciosYPorcentajeExacto()
{
    EntornoPresupuestosPantallas e;
    // A third off: the field shows 33.3, the request keeps the exact third.
    const PresupuestoModel p = modelo({{"subtotal", 300000}, {"descuento", 100000}, {"total", 200000},
                                        {"items", Json::array({item("a1", "Yerba", 2, 150000)})}});
    e.servicio.on("PUT", kPresupuestos + "/p1").respond(200, presupuestoJson());
    auto *form = new PresupuestoFormScreen(p);
    e.nav.push(form);
    QCOMPARE(form->descuento_->text(), QStringLiteral("33.3"));
    // Taken from the text, 33.3 % of 300000 would be 99900. The 100000 shows that the form still
    // works with the exact third while the field is untouched.
    QCOMPARE(form->montoDescuento(), 100000);
    QCOMPARE(form->total(), 200000);
    QCOMPARE(form->validez_->currentData().toInt(), 15);
    QVERIFY(!form->perdidas_->isVisibleTo(form));
    form->guardar();
    QVERIFY(testkit::waitUntil([&] { return !e.pedidos("PUT", kPresupuestos + "/p1").isEmpty(); }));
    const Json cuerpo = Json::parse(e.pedidos("PUT", kPresupuestos + "/p1").first().body.toStdString());
    // An edited quote differs here from a new one, where a line at list price is sent without it.
    QCOMPARE(cuerpo["items"][0]["precio_unitario"].get<qint64>(), 150000); // unchanged price still sent
    QCOMPARE(cuerpo["cliente_id"].get<std::string>(), std::string("c1"));
    QCOMPARE(cuerpo["dias_validez"].get<qint64>(), 15);
    // A tolerance is needed because the fraction has no exact double. Sending the shown 33.3 would
    // miss by about 0.03 and fail.
    QVERIFY(qAbs(cuerpo["descuento_porcentaje"].get<double>() - 100.0 / 3.0) < 1e-9);

    // Once typed over, the field's own text counts.
    auto *otra = new PresupuestoFormScreen(p);
    e.nav.push(otra);
    // Setting the text the field already has does not count as a change: the exact third stays in
    // force and the discount is still 100000.
    otra->descuento_->setText(QStringLiteral("33.3"));
    QCOMPARE(otra->montoDescuento(), 100000);
    // A different text takes over: 33 % of 300000 is 99000.
    otra->descuento_->setText(QStringLiteral("33"));
    QCOMPARE(otra->montoDescuento(), 99000);
}

void TestPresupuestosPantallas::edicionAvisaArticulosPerdidos()
{
    EntornoPresupuestosPantallas e;
    Json sinArticulo = item("a2", "Té", 1, 30000);
    // A line whose article no longer exists keeps its description and amounts but has no article
    // to refer to.
    sinArticulo["articulo_id"] = nullptr;
    sinArticulo["articulo"] = nullptr;
    // A second lost line, so the notice has to use the plural and count both.
    Json otro = sinArticulo;
    const PresupuestoModel p = modelo({{"items", Json::array({item("a1", "Yerba", 2, 150000), sinArticulo, otro})}});
    auto *form = new PresupuestoFormScreen(p);
    e.nav.push(form);
    // The lost lines are left out as soon as the form opens, not at the moment of saving; the
    // notice announces what saving will make permanent.
    QCOMPARE(form->lineas_.size(), 1);
    QVERIFY(form->perdidas_->isVisibleTo(form));
    QCOMPARE(form->perdidas_->text(), QStringLiteral("2 artículos ya no existen y se quitarán al guardar."));
}

void TestPresupuestosPantallas::articuloElegidoReabreSuLinea()
{
    EntornoPresupuestosPantallas e;
    auto *form = new PresupuestoFormScreen();
    e.nav.push(form);
    const ArticuloModel yerba = articulo("a1", "Yerba", 150000);
    // The call returns while the dialog is still open, which is why each step that follows waits
    // for the dialog to appear or for its effect on the form.
    form->agregarArticulo(yerba);
    QVERIFY(testkit::waitUntil([] { return dialogo("lineaDialog") != nullptr; }));
    // The object name is what vouches for this static_cast, since dialogo returns a plain QDialog.
    auto *d = static_cast<PresupuestoFormScreen::LineaDialog *>(dialogo("lineaDialog"));
    QCOMPARE(d->primaria()->text(), QStringLiteral("Agregar"));
    d->cantidad()->setText(QStringLiteral("3"));
    d->confirmar();
    QVERIFY(testkit::waitUntil([&] { return form->modelo_->filas().size() == 1; }));
    QCOMPARE(form->lineas_.first().cantidad, 3);

    form->agregarArticulo(yerba);
    QVERIFY(testkit::waitUntil([] { return dialogo("lineaDialog") != nullptr; }));
    d = static_cast<PresupuestoFormScreen::LineaDialog *>(dialogo("lineaDialog"));
    // Choosing an article that is already in the quote opens its existing line, with the quantity
    // given before, and the button reads "Listo" instead of "Agregar". A second line for the same
    // article is not created.
    QCOMPARE(d->primaria()->text(), QStringLiteral("Listo"));
    QCOMPARE(d->cantidad()->text(), QStringLiteral("3"));
    d->precio()->setText(QStringLiteral("1.400"));
    d->confirmar();
    // "1.400" reads as 140000 cents, below the list price of 150000, which is what adds the
    // special price mark to the row.
    QVERIFY(testkit::waitUntil([&] { return form->lineas_.first().precio == 140000; }));
    QCOMPARE(form->lineas_.size(), 1);
    QVERIFY(form->modelo_->tarjeta(0).subtitulo.endsWith(QStringLiteral("  · precio especial")));

    // A cancelled dialog adds nothing.
    form->agregarArticulo(articulo("a2", "Té", 30000));
    QVERIFY(testkit::waitUntil([] { return dialogo("lineaDialog") != nullptr; }));
    dialogo("lineaDialog")->reject();
    // Rejecting closes the dialog, but the form deals with it later. Waiting for abierto_ to clear
    // makes sure the counts below are taken after that.
    QVERIFY(testkit::waitUntil([&] { return !form->abierto_; }));
    QCOMPARE(form->lineas_.size(), 1);
    QCOMPARE(form->modelo_->filas().size(), 1);
}

void TestPresupuestosPantallas::clienteConDescuento()
{
    EntornoPresupuestosPantallas e;
    auto *form = new PresupuestoFormScreen();
    e.nav.push(form);
    ClienteModel c(QStringLiteral("c5"), QStringLiteral("Marta"));
    c.porcentajeDescuento = 5;
    form->alCambiarCliente(c);
    // Choosing a customer fills the empty discount field with the customer's own percentage.
    // Taking the customer away again leaves it there.
    QCOMPARE(form->descuento_->text(), QStringLiteral("5"));
    form->alCambiarCliente(std::nullopt);
    QCOMPARE(form->descuento_->text(), QStringLiteral("5"));
    // A discount typed by hand wins: choosing the customer with 5 % again does not overwrite the
    // 8.
    form->descuento_->setText(QStringLiteral("8"));
    form->alCambiarCliente(c);
    QCOMPARE(form->descuento_->text(), QStringLiteral("8"));
}

void TestPresupuestosPantallas::dialogoDeLinea_data()
{
    QTest::addColumn<QString>("cantidad");
    QTest::addColumn<QString>("precio");
    QTest::addColumn<QString>("error"); // empty: accepted
    const QString cantidad = QStringLiteral("La cantidad tiene que ser 1 o más.");
    const QString precio = QStringLiteral("Escribí el importe así: 1.500,50");
    QTest::newRow("cantidad vacía") << "" << "1500" << cantidad;
    QTest::newRow("cantidad 0") << "0" << "1500" << cantidad;
    // With both fields wrong the quantity is reported first; the dialog shows one error at a time.
    QTest::newRow("ambos mal") << "" << "" << cantidad;
    QTest::newRow("precio vacío") << "2" << "" << precio;
    QTest::newRow("coma sola") << "2" << "," << precio;
    // A negative or oversized price gets a message of its own, although centavos gives the same
    // empty result for these as for a text it cannot read.
    QTest::newRow("precio negativo") << "2" << "-5" << "El monto no puede ser negativo.";
    QTest::newRow("precio enorme") << "2" << "99999999999" << "Es demasiado grande: revisá el número.";
    // A price of zero is accepted, unlike a quantity of zero.
    QTest::newRow("gratis") << "1" << "0" << "";
    QTest::newRow("bien") << "2" << "1.500,50" << "";
}

void TestPresupuestosPantallas::dialogoDeLinea()
{
    QFETCH(QString, cantidad);
    QFETCH(QString, precio);
    QFETCH(QString, error);
    // Declared before the dialog so that the dialog is destroyed first. In the reverse order the
    // parent would delete a child that lives on the stack.
    QWidget dueno;
    PresupuestoFormScreen::LineaDialog d({QStringLiteral("a1"), QStringLiteral("Yerba"), 150000, 150000, 1}, true,
                                         &dueno);
    QCOMPARE(d.nota()->text(), QStringLiteral("De lista: $ 1.500"));
    // The note shows the list price formatted for reading, the field the plain text of numero,
    // which can be edited and read back.
    QCOMPARE(d.precio()->text(), QStringLiteral("1500"));
    d.cantidad()->setText(cantidad);
    d.precio()->setText(precio);
    d.confirmar();
    if (error.isEmpty()) {
        QVERIFY(d.resultado());
        QCOMPARE(d.result(), int(QDialog::Accepted));
    } else {
        QVERIFY(!d.resultado());
        // The message is read from the price field even when the quantity is at fault: the dialog
        // has one place for errors, and the list price note gives way to it.
        QCOMPARE(d.precio()->error(), std::optional<QString>(error));
        QVERIFY(d.nota()->isHidden());
    }
}

void TestPresupuestosPantallas::guardadoFallidoConservaTodo()
{
    EntornoPresupuestosPantallas e;
    // The service's own message has to reach the user, after the form's prefix.
    e.servicio.on("POST", kPresupuestos).respond(422, Json {{"message", "El cliente está inactivo."}});
    auto *form = new PresupuestoFormScreen();
    e.nav.push(form);
    form->guardar();
    // A quote without lines is refused in the form itself, at once, so no wait is needed before
    // reading the message.
    QCOMPARE(mensaje(form), QStringLiteral("Agregá al menos un artículo"));
    // Gives a request started by mistake the chance to get going before the two checks that none
    // exists.
    QCoreApplication::processEvents();
    QCOMPARE(e.enCurso("POST", kPresupuestos), 0);
    QVERIFY(e.pedidos("POST", kPresupuestos).isEmpty());

    form->lineas_ = {{QStringLiteral("a1"), QStringLiteral("Yerba"), 150000, 150000, 2}};
    form->mostrarLineas();
    form->descuento_->setText(QStringLiteral("7"));
    form->observaciones_->setText(QStringLiteral("Entrega el lunes"));
    form->guardar();
    // Waits for the prefix and not for just any message, because the bar from the first refusal
    // may still be showing.
    QVERIFY(testkit::waitUntil([&] { return mensaje(form).startsWith(QStringLiteral("No se pudo guardar: ")); }));
    QCOMPARE(mensaje(form), QStringLiteral("No se pudo guardar: El cliente está inactivo."));
    QVERIFY(e.nav.pages().contains(form));
    QCOMPARE(form->lineas_.size(), 1);
    QCOMPARE(form->modelo_->filas().size(), 1);
    QCOMPARE(form->descuento_->text(), QStringLiteral("7"));
    QCOMPARE(form->observaciones_->text(), QStringLiteral("Entrega el lunes"));
    // The button has to leave its busy state after a failure, or the user could not try again with
    // the data that was kept.
    QVERIFY(!form->boton_->isBusy());
}

// --- the detail ------------------------------------------------------------------------------

void TestPresupuestosPantallas::avisos_data()
{
    QTest::addColumn<Json>("extra");
    QTest::addColumn<QString>("texto"); // empty: no notice
    QTest::addColumn<QRgb>("color");
    // The notice gives the time in the local zone, so the expected text is converted the same way.
    // A fixed hour would hold in one zone and fail in the others.
    const QString hora = QDateTime::fromString(QStringLiteral("2026-03-05T14:30:00-03:00"), Qt::ISODate)
                                 .toLocalTime()
                                 .toString(QStringLiteral("dd/MM 'a las' HH:mm"));
    // The invitation to convert is added while the quote can still be converted; the next row,
    // already converted, keeps just the first sentence.
    QTest::newRow("aceptado vigente") << Json {{"respuesta", "aceptado"}, {"respondido_at", "2026-03-05T14:30:00-03:00"}}
                                      << QStringLiteral("El cliente lo aceptó el %1. Ya podés convertirlo en venta.").arg(hora)
                                      << QRgb(0xFF1E9E6F);
    QTest::newRow("aceptado convertido")
            << Json {{"estado", "convertido"}, {"respuesta", "aceptado"}, {"respondido_at", "2026-03-05T14:30:00-03:00"}}
            << QStringLiteral("El cliente lo aceptó el %1.").arg(hora) << QRgb(0xFF1E9E6F);
    // Without a time of answer the sentence ends after the verb instead of leaving a gap where the
    // date would go.
    QTest::newRow("aceptado sin hora") << Json {{"respuesta", "aceptado"}, {"estado", "anulado"}}
                                       << QStringLiteral("El cliente lo aceptó.") << QRgb(0xFF1E9E6F);
    QTest::newRow("rechazado") << Json {{"respuesta", "rechazado"}, {"respondido_at", "2026-03-05T14:30:00-03:00"}}
                               << QStringLiteral("El cliente lo rechazó el %1.").arg(hora) << QRgb(0xFFE0505F);
    // Expiry outranks having been opened, although the quote has a visto_at.
    QTest::newRow("vencido") << Json {{"vencido", true}, {"visto_at", "2026-03-05T14:30:00-03:00"}}
                             << QStringLiteral("Está vencido. Duplicalo para mandarle uno con los precios de hoy.")
                             << QRgb(0xFFE8A23C);
    // On a cancelled quote the advice to duplicate the expired one is left out, and there is no
    // notice at all.
    QTest::newRow("vencido anulado") << Json {{"vencido", true}, {"estado", "anulado"}} << QString() << QRgb(0);
    // A link means the quote was sent. With both a link and an opening time the opening is
    // reported; with the link alone, the next row, the notice says it has not been opened yet.
    QTest::newRow("visto") << Json {{"visto_at", "2026-03-05T14:30:00-03:00"}, {"enlace", "https://q/1"}}
                           << QStringLiteral("El cliente lo abrió el %1.").arg(hora) << QRgb(0xFF6B4E9B);
    QTest::newRow("enviado") << Json {{"enlace", "https://q/1"}}
                             << QStringLiteral("Enviado: el cliente todavía no lo abrió.") << QRgb(0xFF5E5675);
    QTest::newRow("nada") << Json::object() << QString() << QRgb(0);
}

void TestPresupuestosPantallas::avisos()
{
    QFETCH(Json, extra);
    QFETCH(QString, texto);
    QFETCH(QRgb, color);
    const auto aviso = PresupuestoDetailScreen::avisoDe(modelo(extra));
    QCOMPARE(aviso.has_value(), !texto.isEmpty());
    if (aviso) {
        QCOMPARE(aviso->texto, texto);
        QCOMPARE(aviso->color.rgba(), color);
    }
    // The customer's comment travels in a field of its own, already in quotation marks. This check
    // uses no row data and is repeated with each row.
    const auto comentado = PresupuestoDetailScreen::avisoDe(modelo(
            {{"respuesta", "rechazado"}, {"respuesta_comentario", "Muy caro"}}));
    QCOMPARE(comentado->comentario, std::optional<QString>(QStringLiteral("\"Muy caro\"")));
}

void TestPresupuestosPantallas::botonesPorEstadoYPermiso_data()
{
    QTest::addColumn<Json>("extra");
    QTest::addColumn<QStringList>("permisos");
    QTest::addColumn<QString>("visibles"); // editar, duplicar, whatsapp, convertir, anular as E D W C A
    QTest::newRow("vigente, todo") << Json::object() << kVende << "EDWCA";
    // Once the customer has accepted the quote it can no longer be edited, but it can still be
    // sent, converted and cancelled. An expired one, the next row, keeps all five buttons.
    QTest::newRow("aceptado vigente") << Json {{"respuesta", "aceptado"}} << kVende << "DWCA";
    QTest::newRow("vencido") << Json {{"vencido", true}} << kVende << "EDWCA";
    // A converted or cancelled quote is closed: duplicating it is all that remains.
    QTest::newRow("convertido") << Json {{"estado", "convertido"}, {"respuesta", "aceptado"}} << kVende << "D";
    QTest::newRow("anulado") << Json {{"estado", "anulado"}} << kVende << "D";
    QTest::newRow("sólo vende") << Json::object() << QStringList {QStringLiteral("ingresar_ventas")} << "EDWC";
    // Sending by WhatsApp asks for no permission of its own.
    QTest::newRow("sin permisos") << Json::object() << QStringList {} << "W";
}

void TestPresupuestosPantallas::botonesPorEstadoYPermiso()
{
    QFETCH(Json, extra);
    QFETCH(QStringList, permisos);
    QFETCH(QString, visibles);
    EntornoPresupuestosPantallas e(permisos);
    e.servicio.on("GET", kPresupuestos + "/p1").respond(200, presupuestoJson(extra));
    auto *d = new PresupuestoDetailScreen(QStringLiteral("p1"));
    e.nav.push(d);
    // Until the quote has loaded its state is unknown, so the edit button starts hidden even for a
    // user who may edit.
    QVERIFY(!d->botonEditar()->isVisibleTo(d));
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    // The letters are added in the fixed order E D W C A, and the expected strings have to follow
    // it.
    QString vistos;
    if (d->botonEditar()->isVisibleTo(d))
        vistos += QLatin1Char('E');
    if (d->botonDuplicar()->isVisibleTo(d))
        vistos += QLatin1Char('D');
    if (d->botonWhatsApp()->isVisibleTo(d))
        vistos += QLatin1Char('W');
    if (d->botonConvertir()->isVisibleTo(d))
        vistos += QLatin1Char('C');
    if (d->botonAnular()->isVisibleTo(d))
        vistos += QLatin1Char('A');
    QCOMPARE(vistos, visibles);
}

void TestPresupuestosPantallas::conversionCuentaCorrienteSinCliente()
{
    EntornoPresupuestosPantallas e;
    e.servicio.on("GET", kPresupuestos + "/p1").respond(200, presupuestoJson({{"cliente", nullptr}, {"cliente_id", nullptr}}));
    e.servicio.on("POST", kPresupuestos + "/p1/convertir-venta").respond(201, ventaJson());
    auto *d = new PresupuestoDetailScreen(QStringLiteral("p1"));
    e.nav.push(d);
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    d->convertirAVenta();
    QVERIFY(testkit::waitUntil([] { return dialogo("dialogoConvertir") != nullptr; }));
    auto *selector = dialogo("dialogoConvertir")->findChild<FormaPagoSelector *>();
    QVERIFY(selector);
    // Finds the button through the same function that labels it, so a change of wording does not
    // break the test.
    for (QAbstractButton *b : selector->botones()) {
        if (b->text() == etiquetaFormaPago(QStringLiteral("cuenta_corriente")))
            b->click();
    }
    QCOMPARE(selector->seleccionado(), QStringLiteral("cuenta_corriente"));
    dialogo("dialogoConvertir")->findChild<QPushButton *>(QStringLiteral("confirmar"))->click();
    QVERIFY(testkit::waitUntil([&] { return !mensaje(d).isEmpty(); }));
    // The screen refuses before sending anything: a sale on account needs a customer to charge,
    // and this quote has none. The route answers 201, so a request that slipped through would
    // succeed and be noticed below.
    QCOMPARE(mensaje(d), QStringLiteral("Este presupuesto no tiene cliente asociado, no se puede facturar a cuenta corriente."));
    QCOMPARE(e.enCurso("POST", kPresupuestos + "/p1/convertir-venta"), 0);
    QVERIFY(e.pedidos("POST", kPresupuestos + "/p1/convertir-venta").isEmpty());
    // After the refusal the page has to be free again, or its buttons would stay blocked.
    QVERIFY(!d->procesando());
}

void TestPresupuestosPantallas::conversionReemplazaLaPagina()
{
    EntornoPresupuestosPantallas e;
    e.servicio.on("POST", kPresupuestos + "/p1/convertir-venta").respond(201, ventaJson());
    auto *lista = new QWidget;
    e.nav.push(lista);
    auto *d = new PresupuestoDetailScreen(QStringLiteral("p1"));
    e.nav.push(d);
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    d->convertirAVenta();
    QVERIFY(testkit::waitUntil([] { return dialogo("dialogoConvertir") != nullptr; }));
    dialogo("dialogoConvertir")->findChild<QPushButton *>(QStringLiteral("confirmar"))->click();
    // The old page may already be deleted by now, so its pointer is compared and not followed.
    QVERIFY(testkit::waitUntil([&] { return e.nav.currentPage() != d; }));
    QCOMPARE(e.nav.currentPage()->objectName(), QStringLiteral("VentaDetailScreen"));
    // Still two pages: the sale took the place of the quote instead of going on top of it, and
    // going back leads to the list and not to a quote that has been converted.
    QCOMPARE(e.nav.depth(), 2);
    // The dialog was confirmed without choosing anything, so the receipt type and the payment form
    // here are its defaults.
    QCOMPARE(e.pedidos("POST", kPresupuestos + "/p1/convertir-venta").first().body,
             QByteArray(R"({"tipo_comprobante":"X","forma_pago":"efectivo","device_id":"dev-1"})"));
}

void TestPresupuestosPantallas::duplicadoReemplazaLaPagina()
{
    EntornoPresupuestosPantallas e;
    e.servicio.on("POST", kPresupuestos + "/p1/duplicar").respond(201, presupuestoJson({{"id", "p2"}, {"numero", 43}}));
    // The new page loads its quote by id, so the copy needs an answer to GET as well as the one to
    // the POST.
    e.servicio.on("GET", kPresupuestos + "/p2").respond(200, presupuestoJson({{"id", "p2"}, {"numero", 43}}));
    auto *d = new PresupuestoDetailScreen(QStringLiteral("p1"));
    e.nav.push(d);
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    d->duplicar();
    // The page is marked busy before the call returns, and the disabled button keeps a second
    // click from making a second copy.
    QVERIFY(d->procesando());
    QVERIFY(!d->botonDuplicar()->isEnabled());
    QVERIFY(testkit::waitUntil([&] { return e.nav.currentPage() != d; }));
    auto *nueva = qobject_cast<PresupuestoDetailScreen *>(e.nav.currentPage());
    QVERIFY(nueva);
    QCOMPARE(nueva->presupuestoId(), QStringLiteral("p2"));
    QCOMPARE(e.nav.depth(), 1);
    // The message appears on the new page, because the one that started the copy has been
    // replaced.
    QCOMPARE(mensaje(nueva), QStringLiteral("Se creó el presupuesto #43 con los precios de hoy."));

    // A refusal keeps the page and says why.
    e.servicio.on("POST", kPresupuestos + "/p2/duplicar").respond(422, Json {{"message", "Sin stock"}});
    // The replacement page has to finish loading before it is asked to duplicate in its turn.
    QVERIFY(testkit::waitUntil([&] { return cargada(nueva->vista()); }));
    nueva->duplicar();
    QVERIFY(testkit::waitUntil([&] { return !nueva->procesando(); }));
    QCOMPARE(mensaje(nueva), QStringLiteral("No se pudo duplicar: Sin stock"));
    QCOMPARE(e.nav.currentPage(), nueva);
}

void TestPresupuestosPantallas::whatsappSoloHttpsEImpresion()
{
    EntornoPresupuestosPantallas e;
    auto *d = new PresupuestoDetailScreen(QStringLiteral("p1"));
    e.nav.push(d);
    QVERIFY(testkit::waitUntil([&] { return cargada(d->vista()); }));
    // The address to open comes from the service's answer. One with a file: scheme must not reach
    // the platform: the user gets a message and nothing is opened.
    e.servicio.on("POST", kPresupuestos + "/p1/enlace")
            .respond(200, Json {{"enlace", "https://q/p1"}, {"texto", "Hola"}, {"whatsapp", "file:///etc/passwd"}});
    d->enviarWhatsApp();
    QVERIFY(testkit::waitUntil([&] { return !mensaje(d).isEmpty(); }));
    QVERIFY(e.plataforma.openedUrls().isEmpty());
    // Another quote whose link is a proper https address.
    e.servicio.on("GET", kPresupuestos + "/p2").respond(200, presupuestoJson({{"id", "p2"}}));
    e.servicio.on("POST", kPresupuestos + "/p2/enlace")
            .respond(200, Json {{"enlace", "https://q/p2"}, {"texto", "Hola"}, {"whatsapp", "https://wa.me/?text=Hola"}});
    auto *otro = new PresupuestoDetailScreen(QStringLiteral("p2"));
    e.nav.push(otro);
    QVERIFY(testkit::waitUntil([&] { return cargada(otro->vista()); }));
    otro->enviarWhatsApp();
    QVERIFY(testkit::waitUntil([&] { return !e.plataforma.openedUrls().isEmpty(); }));
    // The address is passed on unchanged, and the refused one from the first page is not in the
    // list either.
    QCOMPARE(e.plataforma.openedUrls(), QStringList {QStringLiteral("https://wa.me/?text=Hola")});

    // Print and save hand the document over under the quote's file name.
    otro->imprimir();
    QVERIFY(testkit::waitUntil([&] { return !e.plataforma.previews().isEmpty(); }));
    QCOMPARE(e.plataforma.previews().first().name, QStringLiteral("Presupuesto 42 - Almacén Sur.pdf"));
    QVERIFY(e.plataforma.previews().first().bytes.startsWith("%PDF"));
    otro->compartirPdf();
    QVERIFY(testkit::waitUntil([&] { return !e.plataforma.shares().isEmpty(); }));
    QCOMPARE(e.plataforma.shares().first().name, QStringLiteral("Presupuesto 42 - Almacén Sur.pdf"));
}

// --- the list --------------------------------------------------------------------------------

void TestPresupuestosPantallas::listaYAlta()
{
    const PresupuestoModel sinCliente = modelo({{"cliente", nullptr}, {"cliente_id", nullptr}, {"created_at", nullptr}});
    // With neither a date nor a customer there is nothing to join, and the subtitle is a plain "-"
    // instead of a lone separator.
    QCOMPARE(PresupuestoListItem::subtitulo(sinCliente), QStringLiteral("-"));
    const DatosTarjeta t = PresupuestoListItem::tarjeta(modelo());
    QCOMPARE(t.titulo, QStringLiteral("Presupuesto #42"));
    QVERIFY(t.subtitulo.endsWith(QStringLiteral(" · Almacén Sur")));
    QCOMPARE(t.textoFinal, QStringLiteral("$ 3.000"));

    // A user who may look but not sell. The list loads as usual; what is missing is the button for
    // a new quote.
    EntornoPresupuestosPantallas soloMira({QStringLiteral("consultar_ventas")});
    soloMira.servicio.on("GET", kPresupuestos)
            .respond(200, Json {{"data", Json::array()}, {"current_page", 1}, {"last_page", 1}, {"total", 0}});
    auto *l = new PresupuestosListScreen;
    soloMira.nav.push(l);
    QVERIFY(testkit::waitUntil([&] { return cargada(l->vista()); }));
    QVERIFY(!l->botonNuevo()->isVisibleTo(l));

    EntornoPresupuestosPantallas e;
    e.servicio.on("GET", kPresupuestos)
            .respond(200, Json {{"data", Json::array({presupuestoJson()})}, {"current_page", 1}, {"last_page", 1}, {"total", 1}});
    e.servicio.on("POST", kPresupuestos).respond(201, presupuestoJson());
    auto *lista = new PresupuestosListScreen;
    e.nav.push(lista);
    QVERIFY(testkit::waitUntil([&] { return cargada(lista->vista()); }));
    QVERIFY(lista->botonNuevo()->isVisibleTo(lista));
    QCOMPARE(lista->presupuestos()->filas().size(), 1);
    // Leaving the form without saving opens nothing; saving opens the new quote above the list.
    lista->nuevoPresupuesto();
    QVERIFY(testkit::waitUntil([&] { return qobject_cast<PresupuestoFormScreen *>(e.nav.currentPage()); }));
    // The pointer turns null when the form is deleted. Waiting for that, and then running the
    // pending events, gives the list time to react to the closed form before the test checks that
    // nothing was opened.
    QPointer<QWidget> dejado(e.nav.currentPage());
    e.nav.pop();
    QVERIFY(testkit::waitUntil([&] { return !dejado; }));
    QCoreApplication::processEvents();
    QCOMPARE(e.nav.currentPage(), lista);
    QCOMPARE(e.nav.depth(), 1);
    QCOMPARE(e.enCurso("POST", kPresupuestos), 0);
    lista->nuevoPresupuesto();
    QVERIFY(testkit::waitUntil([&] { return qobject_cast<PresupuestoFormScreen *>(e.nav.currentPage()); }));
    auto *form = qobject_cast<PresupuestoFormScreen *>(e.nav.currentPage());
    form->lineas_ = {{QStringLiteral("a1"), QStringLiteral("Yerba"), 150000, 150000, 2}};
    form->guardar();
    QVERIFY(testkit::waitUntil([&] { return qobject_cast<PresupuestoDetailScreen *>(e.nav.currentPage()); }));
    // The list and the detail: the form has gone, so going back from the new quote does not lead
    // to a form already saved.
    QCOMPARE(e.nav.depth(), 2);
}

// --- the document ----------------------------------------------------------------------------

void TestPresupuestosPantallas::archivo_data()
{
    QTest::addColumn<Json>("extra");
    QTest::addColumn<QString>("nombre");
    // Without a customer the name ends at the number, with no dangling hyphen.
    QTest::newRow("sin cliente") << Json {{"numero", 7}, {"cliente", nullptr}, {"cliente_id", nullptr}}
                                 << "Presupuesto 7.pdf";
    // A slash would split the name into folders, so it becomes a hyphen. Blanks around it are
    // kept, as the next row shows.
    QTest::newRow("barra") << Json {{"numero", 57}, {"cliente", {{"nombre", "Almacén/Sur"}}}}
                           << "Presupuesto 57 - Almacén-Sur.pdf";
    QTest::newRow("barra con blancos") << Json {{"numero", 12}, {"cliente", {{"nombre", "Almacén / Sur"}}}}
                                       << "Presupuesto 12 - Almacén - Sur.pdf";
    // Characters that file systems refuse, other than the slashes, are dropped without a
    // replacement.
    QTest::newRow("dos puntos y asterisco") << Json {{"numero", 7}, {"cliente", {{"nombre", "A: B*C"}}}}
                                            << "Presupuesto 7 - A BC.pdf";
    QTest::newRow("todos") << Json {{"numero", 1}, {"cliente", {{"nombre", R"(a\b/c:d*e?f"g<h>i|j)"}}}}
                           << "Presupuesto 1 - a-b-cdefghij.pdf";
    // A customer's name is typed by anyone: it never makes a name too long to write, nor a reversed one.
    const std::string acentos = QString(130, QChar(0xE9)).toStdString();
    // The limit is in bytes, not letters. é takes 2 bytes in UTF-8, so 90 of them are 180; with
    // the 16 of "Presupuesto 3 - " and the 4 of ".pdf" the name comes to 200. The 130 given would
    // have needed 260 for themselves.
    QTest::newRow("130 letras acentuadas") << Json {{"numero", 3}, {"cliente", {{"nombre", acentos}}}}
                                           << QString("Presupuesto 3 - " + QString(90, QChar(0xE9)) + ".pdf");
    const std::string ideogramas = QString(100, QChar(0x6F22)).toStdString();
    // These take 3 bytes each, so 60 fill the same 180 bytes. The cut falls between characters,
    // not within one.
    QTest::newRow("100 ideogramas") << Json {{"numero", 3}, {"cliente", {{"nombre", ideogramas}}}}
                                    << QString("Presupuesto 3 - " + QString(60, QChar(0x6F22)) + ".pdf");
    // The line break becomes a blank, and the right-to-left override, which would display the rest
    // of the name reversed, is removed.
    QTest::newRow("salto y marca bidi") << Json {{"numero", 4}, {"cliente", {{"nombre", "Ana\nP\u202Eérez"}}}}
                                        << "Presupuesto 4 - Ana Pérez.pdf";
}

void TestPresupuestosPantallas::archivo()
{
    QFETCH(Json, extra);
    QFETCH(QString, nombre);
    const QString archivo = PresupuestoDetailScreen::archivo(modelo(extra));
    QCOMPARE(archivo, nombre);
    QVERIFY(archivo.toUtf8().size() <= kMaxBytesNombreDeArchivo);
    QTemporaryDir carpeta;
    QFile escrito(carpeta.filePath(archivo));
    // Creates the file for real, so the name is also tried against the file system of the machine
    // and not just against the expected text.
    QVERIFY2(escrito.open(QIODevice::WriteOnly), qPrintable(escrito.errorString()));
}

void TestPresupuestosPantallas::pdfLeido()
{
    PresupuestoModel p = largo(55);
    // Set by hand, and on purpose different from the 55 lines of 1000 cents, which add up to
    // 55000: the document has to print the model's totals instead of adding the lines again.
    p.subtotal = 1000000;
    p.descuento = 150000;
    p.total = 850000;
    // Several details are missing, so the header has to join those present without a loose
    // separator; the check on "341 555 ·" further down covers the end of that row.
    p.comercio = ComercioPresupuesto {QStringLiteral("Residencia Quelvara"), QStringLiteral("30-7"), std::nullopt,
                                      QStringLiteral("341 555"), std::nullopt, std::nullopt};
    p.observaciones = QStringLiteral("  Entrega en 48 h.  ");
    const QByteArray pdf = presupuestoPdf(p, std::nullopt);

    QPdfDocument doc;
    QBuffer buffer;
    buffer.setData(pdf);
    // The document reads through this device, so it stays open for as long as pages are being
    // read.
    buffer.open(QIODevice::ReadOnly);
    doc.load(&buffer);
    QCOMPARE(doc.status(), QPdfDocument::Status::Ready);
    QCOMPARE(doc.pageCount(), 3);
    const QSizeF a4 = doc.pagePointSize(0);
    // A4 is 210 x 297 mm, which is 595.28 x 841.89 points. The margin of half a point allows for
    // rounding in the writer.
    QVERIFY(qAbs(a4.width() - 595.28) < 0.5 && qAbs(a4.height() - 841.89) < 0.5);

    const QString primera = textoPagina(doc, 0);
    const QString segunda = textoPagina(doc, 1);
    const QString tercera = textoPagina(doc, 2);
    // The number is padded to six digits on paper, while the file name and the list show it plain.
    QVERIFY2(primera.contains(QStringLiteral("N° 000042")), qPrintable(primera));
    QVERIFY(primera.contains(QStringLiteral("PRESUPUESTO")));
    QVERIFY(primera.contains(QStringLiteral("Fecha: 01/03/2026")));
    QVERIFY(primera.contains(QStringLiteral("Válido hasta: 16/03/2026")));
    QVERIFY(primera.contains(QStringLiteral("CUIT 30-7")));
    QVERIFY(primera.contains(QStringLiteral("341 555")) && !primera.contains(QStringLiteral("341 555 ·")));
    QVERIFY(primera.contains(QStringLiteral("DESCRIPCIÓN")));
    // The title row on the first page only; the header and footer on every page.
    QVERIFY(!segunda.contains(QStringLiteral("DESCRIPCIÓN")));
    QVERIFY(!tercera.contains(QStringLiteral("PRECIO UNIT.")));
    QVERIFY(segunda.contains(QStringLiteral("N° 000042")));
    QVERIFY(segunda.contains(QStringLiteral("Página 2 de 3")));
    QVERIFY(primera.contains(QStringLiteral("Documento no válido como factura.")));
    QVERIFY(tercera.contains(QStringLiteral("Página 3 de 3")));
    // Totals, the notes and the validity note at the end.
    QVERIFY(tercera.contains(QStringLiteral("Subtotal")));
    QVERIFY(tercera.contains(QStringLiteral("$ 10.000")));
    QVERIFY(tercera.contains(QStringLiteral("- $ 1.500")));
    QVERIFY(tercera.contains(QStringLiteral("TOTAL")));
    QVERIFY(tercera.contains(QStringLiteral("$ 8.500")));
    QVERIFY(tercera.contains(QStringLiteral("Observaciones")));
    QVERIFY(tercera.contains(QStringLiteral("Precios válidos hasta el 16/03/2026. Pasada esa fecha pueden cambiar.")));

    // The long description wraps onto lines of its own.
    const QString texto = leerCon(QStringLiteral("pdftotext"), {QStringLiteral("-layout")}, pdf);
    QVERIFY(texto.contains(QStringLiteral("Pañales adultos talle G")));
    // Fails just when the whole description is found on a single line. The -layout option keeps
    // the lines as they are on the page, so a wrapped text does not come out joined.
    QVERIFY(!texto.contains(QStringLiteral("caja cerrada")) || !texto.contains(QStringLiteral("Pañales adultos talle G por ocho unidades presentación hospitalaria con barrera antiderrame y cierre reutilizable caja cerrada")));

    const QString fuentes = leerCon(QStringLiteral("pdffonts"), {}, pdf);
    // Looks for the names within the output because an embedded subset carries a prefix before the
    // font's name.
    QVERIFY2(fuentes.contains(QStringLiteral("PTSans-Regular")) && fuentes.contains(QStringLiteral("PTSans-Bold")),
             qPrintable(fuentes));
    QVERIFY(!fuentes.contains(QStringLiteral(" no  ")) || fuentes.count(QStringLiteral("yes")) >= 2);
}

void TestPresupuestosPantallas::pdfDeUnaPagina()
{
    // Notes made of blanks and a discount of zero count as absent: neither the "Observaciones"
    // block nor the subtotal row is printed. On a single page the page number is left out too.
    PresupuestoModel p = modelo({{"observaciones", "   "}, {"descuento", 0}});
    const QByteArray pdf = presupuestoPdf(p, std::nullopt);
    QPdfDocument doc;
    QBuffer buffer;
    buffer.setData(pdf);
    buffer.open(QIODevice::ReadOnly);
    doc.load(&buffer);
    QCOMPARE(doc.pageCount(), 1);
    const QString t = textoPagina(doc, 0);
    QVERIFY(t.contains(QStringLiteral("Documento no válido como factura.")));
    QVERIFY(!t.contains(QStringLiteral("Página")));
    QVERIFY(!t.contains(QStringLiteral("Subtotal")));
    QVERIFY(!t.contains(QStringLiteral("Observaciones")));
    QVERIFY(t.contains(QStringLiteral("Cliente")));
    QVERIFY(t.contains(QStringLiteral("Tel. 341")));
}

void TestPresupuestosPantallas::pdfConCaracteresAjenos()
{
    PresupuestoModel p = modelo();
    // Mixes scripts, an emoji and a control character. The document has to come out whatever the
    // font can draw, and the text around those characters must survive; no claim is made about the
    // ones the font may lack.
    p.clienteNombre = QStringLiteral("客户 Ωmega 😀 \u0007fin");
    p.items = QList<PresupuestoItemModel> {{QStringLiteral("a1"), QStringLiteral("Taza ☕ grande"), 1, 100, 100}};
    p.comercio = ComercioPresupuesto {QStringLiteral("Comercio ✓"), std::nullopt, std::nullopt, std::nullopt,
                                      std::nullopt, std::nullopt};
    // Bytes that are no picture stand in the logo's place: the document is written without a logo
    // instead of failing.
    const QByteArray pdf = presupuestoPdf(p, QByteArray("esto no es una imagen"));
    QVERIFY(pdf.startsWith("%PDF"));
    const QString texto = leerCon(QStringLiteral("pdftotext"), {}, pdf);
    QVERIFY2(texto.contains(QStringLiteral("Ωmega")), qPrintable(texto));
    QVERIFY(texto.contains(QStringLiteral("fin")));
    QCOMPARE(imagenes(pdf), 0);
}

void TestPresupuestosPantallas::logo_data()
{
    QTest::addColumn<QString>("ruta"); // served by the fake service; empty: the address is given whole
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<bool>("hay");
    QTest::newRow("imagen") << "/logo.png" << QString() << true;
    // Served with a valid picture in the body, so it is the 404 status that rules it out.
    QTest::newRow("error") << "/error.png" << QString() << false;
    QTest::newRow("vacío") << "/vacio.png" << QString() << false;
    // A valid picture followed by 4 MiB of padding, so the size alone is the reason to refuse it.
    QTest::newRow("más de 4 MB") << "/grande.png" << QString() << false;
    // Addresses of local files and built-in resources are not followed, even though Qt could read
    // them: a logo has to come over the network.
    QTest::newRow("archivo") << QString() << "file:///etc/hostname" << false;
    QTest::newRow("recurso") << QString() << "qrc:/assets/images/logo.png" << false;
    QTest::newRow("sin dirección") << QString() << QString() << false;
}

void TestPresupuestosPantallas::logo()
{
    QFETCH(QString, ruta);
    QFETCH(QString, direccion);
    QFETCH(bool, hay);
    FakeService servicio;
    servicio.on("GET", "/logo.png").respondBytes(200, png(), "image/png");
    servicio.on("GET", "/error.png").respondBytes(404, png(), "image/png");
    servicio.on("GET", "/vacio.png").respondBytes(200, QByteArray(), "image/png");
    servicio.on("GET", "/grande.png").respondBytes(200, png() + QByteArray(4 * 1024 * 1024, 'x'), "image/png");
    const std::optional<QString> url = !ruta.isEmpty() ? std::optional(servicio.url(ruta))
            : direccion.isEmpty()                     ? std::nullopt
                                                      : std::optional(direccion);
    const std::optional<QByteArray> bytes = testkit::run(logoDelComercio(url));
    QCOMPARE(bytes.has_value(), hay);
    if (hay) {
        // A logo that is already small passes through byte for byte, without being encoded again.
        QCOMPARE(*bytes, png());
        // No authorisation or other header of the service's client goes with it.
        QVERIFY(!servicio.lastRequest().hasHeader("Authorization"));
    }
}

// A logo of thousands of pixels a side arrives scaled to the document's 300 dpi, in its proportions.
void TestPresupuestosPantallas::logoGrandeSeAchica()
{
    QImage grande(3000, 1500, QImage::Format_RGB32);
    grande.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    grande.save(&buf, "PNG");
    FakeService servicio;
    servicio.on("GET", "/grande.png").respondBytes(200, bytes, "image/png");
    const std::optional<QByteArray> logo = testkit::run(logoDelComercio(servicio.url(QStringLiteral("/grande.png"))));
    QVERIFY(logo);
    const QImage leido = QImage::fromData(*logo);
    // The width sets the scale: 110 pt is 110 / 72 x 300 = 458.3 pixels, taken up to 459, and half
    // of that is 229. The height limit of 56 pt would have allowed 233.
    QCOMPARE(leido.size(), QSize(459, 229)); // 110 x 56 pt at 300 dpi, two to one
    QCOMPARE(leido.pixelColor(200, 100), QColor(Qt::darkBlue));
    QCOMPARE(imagenes(presupuestoPdf(modelo(), *logo)), 1);
    // Bytes that are not a picture give no logo.
    QVERIFY(!logoParaDocumento("GIF89a, o eso dice").has_value());
}

void TestPresupuestosPantallas::logoSinRespuesta()
{
    FakeClock reloj;
    // The fake clock goes in before the request starts, so that the time limit is measured on it
    // and the test does not wait real seconds.
    FakeClock::Installed instalado(reloj);
    FakeService servicio;
    servicio.on("GET", "/lento.png").hang();
    auto resultado = testkit::start(logoDelComercio(servicio.url(QStringLiteral("/lento.png"))));
    // The request has to have reached the service before the clock moves; otherwise the test would
    // not show that it is the silence after it that is cut short.
    QVERIFY(testkit::waitUntil([&] { return !servicio.requestsTo("GET", "/lento.png").isEmpty(); }));
    QVERIFY(!resultado->done);
    reloj.advance(5s);
    QVERIFY(testkit::waitUntil([&] { return resultado->done; }));
    // Running out of time ends like any other failure, with no logo and no exception, so the
    // document can still be printed.
    QVERIFY(!resultado->value->has_value());
}

void TestPresupuestosPantallas::pdfConLogo()
{
    const PresupuestoModel p = modelo();
    QCOMPARE(imagenes(presupuestoPdf(p, png())), 1);
    // A logo in a format the writer does not take (BMP) goes through PNG.
    QImage img(30, 30, QImage::Format_RGB32);
    img.fill(Qt::blue);
    QByteArray bmp;
    QBuffer buf(&bmp);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "BMP");
    QCOMPARE(imagenes(presupuestoPdf(p, bmp)), 1);
    // A web page served in place of a picture leaves the document without a logo.
    QCOMPARE(imagenes(presupuestoPdf(p, QByteArray("<html>no</html>"))), 0);
}

// Pictures for a look by eye, written only when QUELVARA_SHOTS names a folder: the line dialog, and
// the PDF of two demo quotes (the one with a discount and notes, the one of 60 lines) with each page
// rendered at 100 dpi.
void TestPresupuestosPantallas::screenshots()
{
    const QString carpeta = testkit::carpetaFotos();
    if (carpeta.isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    QDir().mkpath(carpeta);
    QWidget dueno;
    dueno.resize(500, 400);
    dueno.show();
    auto *d = new PresupuestoFormScreen::LineaDialog(
            {QStringLiteral("a1"), QStringLiteral("Yerba mate suave 1 kg"), 480000, 480000, 2}, false, &dueno);
    d->show();
    // A lone comma cannot be read as a price, so confirming leaves the dialog open with its error
    // showing, ready for the picture.
    d->precio()->setText(QStringLiteral(","));
    d->confirmar();
    testkit::foto(d, QStringLiteral("presupuesto-linea-error"));
    // Deleted by hand before its parent, which lives on the stack until the end of the test.
    delete d;

    QFile f(QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes/60-presupuestos.json"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const Json datos = Json::parse(f.readAll().toStdString());
    for (const Json &ruta : datos["routes"]) {
        const std::string camino = ruta["path"].get<std::string>();
        // Takes just the two demo quotes from the recorded routes. The method is compared too,
        // since one path may serve several.
        if (ruta["method"] != "GET" || (camino != "/gestion/api/presupuestos/pre-0042"
                                        && camino != "/gestion/api/presupuestos/pre-0034"))
            continue;
        const PresupuestoModel p = PresupuestoModel::fromJson(ruta["body"]);
        const QString nombre = QStringLiteral("presupuesto-%1").arg(p.numero);
        const QByteArray pdf = presupuestoPdf(p, png());
        QFile salida(carpeta + QLatin1Char('/') + nombre + QStringLiteral(".pdf"));
        QVERIFY(salida.open(QIODevice::WriteOnly));
        salida.write(pdf);
        salida.close();
        QPdfDocument doc;
        QBuffer buffer;
        buffer.setData(pdf);
        buffer.open(QIODevice::ReadOnly);
        doc.load(&buffer);
        for (int i = 0; i < doc.pageCount(); ++i) {
            const QSizeF pt = doc.pagePointSize(i);
            // A point is 1/72 of an inch, so an A4 width of 595.28 points at 100 dpi gives about
            // 827 pixels.
            QImage img = doc.render(i, (pt * 100.0 / 72.0).toSize());
            QImage fondo(img.size(), QImage::Format_RGB32);
            fondo.fill(Qt::white);
            // Painted over white so that the saved picture has an opaque page. The painter is a
            // temporary that ends with this statement, which it must do before the image is saved.
            QPainter(&fondo).drawImage(0, 0, img);
            QVERIFY(fondo.save(carpeta + QLatin1Char('/') + nombre + QStringLiteral("-p%1.png").arg(i + 1)));
        }
    }
}

QUELVARA_TEST_MAIN(TestPresupuestosPantallas)
#include "tst_presupuestos_pantallas.moc"
