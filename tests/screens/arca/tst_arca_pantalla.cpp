// The e-invoicing set-up screen offscreen against the fake service and the fake platform: the date
// conversions, the body of a save, the steps by configuration, the connection test, the certificate
// request (its question, its dialog, a file that cannot be written) and the upload.

#include "core/network/api_client.h"
#include "core/nombres_de_archivo.h"
#include "core/platform/app_services.h"
#include "core/platform/platform_channel.h"
#include "core/widgets/campos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "providers/arca_providers.h"
#include "registro_pruebas.h"
#include "screens/arca/arca_screen.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include "core/navigation/app_navigator.h"
#include <QTest>
#include <QToolButton>

namespace {

// The client takes this base, and pedidos() puts it before the short paths it is given; the
// replies are scripted with the whole path.
const QString kBase = QStringLiteral("/gestion/api");

// The saved set-up as the service sends it, used for reads and for the replies to writes. The
// flags say how far the set-up has got: without a key the upload is disabled, and with key and
// certificate step 3 opens. Both dates carry a time, which the screen leaves out.
Json configJson(bool clave = false, bool certificado = false, bool activo = false, const char *ambiente = "homologacion")
{
    return Json {{"cuit", "30712345679"},   {"razon_social", "Residencia Demo"}, {"condicion_iva", "responsable_inscripto"},
                 {"punto_venta", 3},         {"concepto", 2},                      {"ambiente", ambiente},
                 {"activo", activo},         {"tiene_clave", clave},               {"tiene_certificado", certificado},
                 {"inicio_actividades", "2019-07-01T00:00:00.000000Z"},          {"ingresos_brutos", nullptr},
                 {"domicilio", "Calle 1"},   {"certificado_vence", "2027-01-09T12:00:00"}};
}

// What a test of the screen needs, built in declaration order: the client takes its address from
// the service, and the container hands out that client. Tests declare it before the screen, so the
// screen is destroyed first.
struct Entorno
{
    // Runs once the members below exist, so the session is put into a container that already uses
    // the fake service.
    Entorno() { testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({}, {QStringLiteral("admin_comercio")})); }
    testkit::FakePlatform plataforma;
    FakeService servicio;
    std::shared_ptr<ApiClient> cliente = std::make_shared<ApiClient>(servicio.url(kBase));
    state::Container contenedor {
            state::override(apiClientProvider, [this](state::Ref &) { return cliente; })};
    // Takes the path without the base: "/arca/configuracion" counts requests to
    // "/gestion/api/arca/configuracion". It reads the log, so a request that is still on its way
    // may not count yet.
    int pedidos(const QByteArray &metodo, const QString &ruta) const
    {
        return int(servicio.requestsTo(metodo, (kBase + ruta).toUtf8()).size());
    }
    // Nothing `metodo` to `ruta` was sent: none under way once the posted events have run, and none
    // in the log. A request exists from its send until its reply, by which time the log has it.
    bool nadaEnviado(const QByteArray &metodo, const QString &ruta) const
    {
        // The whole log is looked at, so this serves while the test has made no such request
        // before. Where one has gone out already, compare two counts of pedidos() instead.
        QCoreApplication::processEvents();
        return testkit::requestsUnderWay(*cliente, metodo, ruta) == 0 && pedidos(metodo, ruta) == 0;
    }
};

// Gives an empty text when no notice is showing, so it can be polled inside waitUntil without a
// null check.
QString aviso(QWidget *w)
{
    SnackBar *s = SnackBar::current(w);
    return s ? s->text() : QString();
}

// Types key by key after clearing, so whatever the field filters sees the characters as they come
// in. The editor has to be a QLineEdit: for another kind the cast gives null and the next line
// would crash.
void escribir(CampoTexto *c, const QString &texto)
{
    auto *linea = qobject_cast<QLineEdit *>(c->editor());
    linea->clear();
    QTest::keyClicks(linea, texto);
}

// Dialogs may open some turns after the click, so this waits for one of that name to be visible.
// When the time runs out it returns what the last search found, null if there was none; callers
// check the pointer before going on.
template<typename D>
D *dialogo(QWidget *pantalla, const char *nombre)
{
    D *d = nullptr;
    testkit::waitUntil([&]() {
        d = pantalla->findChild<D *>(QLatin1String(nombre));
        return d && d->isVisible();
    });
    return d;
}

// Null when there is no button of that name, which callers use without checking: a renamed button
// shows as a crash of the test.
QPushButton *boton(QWidget *w, const char *nombre)
{
    return w->findChild<QPushButton *>(QLatin1String(nombre));
}

// The fields and steps are meaningful once the configuration has been read, so tests call this
// before touching them. A failure here marks the test but does not stop the caller.
void esperarContenido(ArcaScreen &p)
{
    QVERIFY(testkit::waitUntil([&] { return p.vista()->estado() == VistaAsincrona::Estado::contenido; }));
}

} // namespace

// The tests share no screen or service: each makes its own, and every data row starts again from
// nothing. What they do share is the platform channel and the clipboard, so a test that reads the
// clipboard sets or clears it first.
class TestArcaPantalla : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { appservices::registerFileSelector(PlatformChannel::instance()); }
    // Qt Test calls init before each test and again before each of its data rows.
    void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }

    void fechas_data();
    void fechas();
    void sinConfiguracion();
    void cuerpoYMensajes();
    void fechaInvalidaNoEnvia_data();
    void fechaInvalidaNoEnvia();
    void rechazoMuestraMensajeYConservaElFormulario();
    void cargarUnaSolaVez();
    void prueba();
    void instruccionesSegunLoGuardado();
    void pedidoPreguntaYGuarda();
    void nombreDelPedido_data();
    void nombreDelPedido();
    void certificado();
    void archivoDeCertificado_data();
    void archivoDeCertificado();

    void screenshots();
};

void TestArcaPantalla::fechas_data()
{
    QTest::addColumn<QString>("texto");
    QTest::addColumn<QString>("iso"); // empty: refused
    // Day first, with single digits filled up with zeros: 5/7 is the 5th of July, so the month
    // goes ahead as 07 and the day as 05.
    QTest::newRow("día y mes sueltos") << "5/7/2019" << "2019-07-05";
    QTest::newRow("con blancos") << " 1/2/2020 " << "2020-02-01";
    QTest::newRow("año primero") << "2020-02-01" << "";
    // Refused, not carried over to March. The row for 2024's 29th of February shows that the
    // calendar is consulted and that February is not simply cut at 28.
    QTest::newRow("31 de febrero") << "31/02/2024" << "";
    QTest::newRow("mes 13") << "5/13/2020" << "";
    QTest::newRow("29 de febrero bisiesto") << "29/02/2024" << "2024-02-29";
}

void TestArcaPantalla::fechas()
{
    QFETCH(QString, texto);
    QFETCH(QString, iso);
    // A refused date comes back without a value, which value_or turns into the empty text used in
    // the table.
    QCOMPARE(arca::aIso(texto).value_or(QString()), iso);
    QCOMPARE(arca::deIso(QStringLiteral("2019-07-01")), QStringLiteral("01/07/2019"));
    // The way back is stricter than the way in: month and day need two digits, and what does not
    // fit gives an empty text.
    QCOMPARE(arca::deIso(QStringLiteral("2019-7-1")), QString());
}

void TestArcaPantalla::sinConfiguracion()
{
    Entorno e;
    // A JSON null is how the service says that nothing has been saved yet; it is content, not an
    // error, so the screen shows an empty form.
    e.servicio.on("GET", "/gestion/api/arca/configuracion").respond(200, Json());
    ArcaScreen p;
    p.show();
    esperarContenido(p);
    QVERIFY(p.paso(1)->habilitado() && !p.paso(1)->hecho());
    QVERIFY(!p.paso(2)->habilitado());
    QVERIFY(!p.paso(3)->habilitado());
    // isVisibleTo asks whether the button would show if the screen did, so a step that is closed
    // counts as hidden whatever the state of the window.
    QVERIFY(!p.findChild<QWidget *>(QStringLiteral("botonGenerarPedido"))->isVisibleTo(&p));
    QVERIFY(!p.findChild<QWidget *>(QStringLiteral("botonProbar"))->isVisibleTo(&p));
    // The choices of a new form. cuerpoYMensajes() leaves them alone and finds them in the body as
    // monotributista, concept 1 and homologacion.
    QCOMPARE(p.findChild<QComboBox *>(QStringLiteral("comboCondicionIva"))->currentText(), QStringLiteral("Monotributo"));
    QCOMPARE(p.findChild<QComboBox *>(QStringLiteral("comboConcepto"))->currentText(), QStringLiteral("Productos"));
    QVERIFY(p.findChild<QPushButton *>(QStringLiteral("ambientePrueba"))->isChecked());

    // Bad input: the CUIT takes no letters, the point of sale only digits.
    escribir(p.campoCuit(), QStringLiteral("20-1234a5678-9"));
    // The letter is dropped and the hyphens stay in the field; they are taken out when the body is
    // made.
    QCOMPARE(p.campoCuit()->text(), QStringLiteral("20-12345678-9"));
    escribir(p.campoPuntoVenta(), QStringLiteral("1-2x"));
    // The hyphen and the x are dropped, leaving "12" from "1-2x".
    QCOMPARE(p.campoPuntoVenta()->text(), QStringLiteral("12"));
}

void TestArcaPantalla::cuerpoYMensajes()
{
    Entorno e;
    // The reference is kept because the test changes what this read answers as the configuration
    // moves on.
    auto &config = e.servicio.on("GET", "/gestion/api/arca/configuracion").respond(200, Json());
    e.servicio.on("PUT", "/gestion/api/arca/configuracion").respond(200, configJson());
    ArcaScreen p;
    p.show();
    esperarContenido(p);
    escribir(p.campoCuit(), QStringLiteral("20-12345678-9"));
    // Spaces around a text are trimmed in the body, and a field of blanks alone, as the next one,
    // goes as null.
    escribir(p.campoRazonSocial(), QStringLiteral("  Demo SRL "));
    escribir(p.campoDomicilio(), QStringLiteral("   "));
    escribir(p.campoInicio(), QStringLiteral("5/7/2019"));
    // Changed before the click, so that a read following the save finds the same configuration as
    // the reply to the PUT.
    config.respond(200, configJson());
    boton(&p, "botonGuardarDatos")->click();
    QVERIFY(testkit::waitUntil([&] { return aviso(&p) == QStringLiteral("Datos guardados"); }));
    const Json cuerpo = e.servicio.requestsTo("PUT", "/gestion/api/arca/configuracion").last().json();
    // Compared as text, so the order of the keys counts too: Json keeps them as they were added.
    // The CUIT loses its hyphens, the point of sale that nobody typed goes as 0, and 5/7/2019
    // arrives as 2019-07-05. There is no "activo": saving the data does not touch the switch.
    QCOMPARE(QString::fromStdString(cuerpo.dump()),
             QStringLiteral(R"({"cuit":"20123456789","razon_social":"Demo SRL","condicion_iva":"monotributista",)"
                            R"("punto_venta":0,"concepto":1,"ambiente":"homologacion","domicilio":null,)"
                            R"("ingresos_brutos":null,"inicio_actividades":"2019-07-05"})"));
    // After the save the steps follow the new configuration and the typed values stay.
    QVERIFY(testkit::waitUntil([&] { return p.paso(1)->hecho() && p.paso(2)->habilitado(); }));
    // The field keeps its spaces although the body was trimmed and the reply carries another name,
    // "Residencia Demo". Replies move the steps and do not refill the form.
    QCOMPARE(p.campoRazonSocial()->text(), QStringLiteral("  Demo SRL "));
    QCOMPARE(p.campoCuit()->text(), QStringLiteral("20-12345678-9"));

    // The switch sends the whole form with "activo", and says what it did.
    config.respond(200, configJson(true, true, false));
    // Makes the screen read again, now with key and certificate, which is what opens step 3 and
    // its switch.
    e.contenedor.invalidate(arcaConfiguracionProvider);
    QVERIFY(testkit::waitUntil([&] { return p.paso(3)->habilitado(); }));
    QCOMPARE(p.findChild<QLabel *>(QStringLiteral("subtituloActivo"))->text(),
             QStringLiteral("Activala cuando la prueba de conexión dé bien."));
    // The PUT and the read both have to say active from here, because the switch is checked below
    // against the new configuration.
    e.servicio.on("PUT", "/gestion/api/arca/configuracion").respond(200, configJson(true, true, true));
    config.respond(200, configJson(true, true, true));
    p.interruptor()->click();
    QVERIFY(testkit::waitUntil([&] { return aviso(&p) == QStringLiteral("Factura electrónica activada"); }));
    const Json activar = e.servicio.requestsTo("PUT", "/gestion/api/arca/configuracion").last().json();
    // "activo" comes last, after the nine keys of a plain save, which gives the ten counted below.
    QVERIFY(activar.back() == Json(true));
    QCOMPARE(QString::fromStdString(std::prev(activar.end()).key()), QStringLiteral("activo"));
    QCOMPARE(int(activar.size()), 10);
    // The notice may come before the switch has followed the configuration, so its position is
    // awaited separately.
    QVERIFY(testkit::waitUntil([&] { return p.interruptor()->isChecked(); }));
    QCOMPARE(p.findChild<QLabel *>(QStringLiteral("subtituloActivo"))->text(),
             QStringLiteral("Al cobrar aparece la opción de hacer factura (de prueba)."));
    // The read turns to inactive, while the PUT still replies with active. The notice expected
    // below is therefore not taken from the reply to the PUT.
    config.respond(200, configJson(true, true, false));
    p.interruptor()->click();
    QVERIFY(testkit::waitUntil([&] { return aviso(&p) == QStringLiteral("Factura electrónica desactivada"); }));
    QVERIFY(e.servicio.requestsTo("PUT", "/gestion/api/arca/configuracion").last().json()["activo"] == Json(false));
}

void TestArcaPantalla::fechaInvalidaNoEnvia_data()
{
    QTest::addColumn<QString>("fecha");
    // These are dates that fechas() sees refused; here the same refusal has to stop the form.
    QTest::newRow("año primero") << "2020-02-01";
    QTest::newRow("31 de febrero") << "31/02/2024";
    QTest::newRow("mes 13") << "5/13/2020";
}

void TestArcaPantalla::fechaInvalidaNoEnvia()
{
    QFETCH(QString, fecha);
    Entorno e;
    e.servicio.on("GET", "/gestion/api/arca/configuracion").respond(200, configJson());
    ArcaScreen p;
    p.show();
    esperarContenido(p);
    // The service sent 2019-07-01T00:00:00.000000Z: the time is cut off and the day is shown as it
    // stands.
    QCOMPARE(p.campoInicio()->text(), QStringLiteral("01/07/2019"));
    escribir(p.campoInicio(), fecha);
    boton(&p, "botonGuardarDatos")->click();
    // Checked without a wait, since the date is refused during the click, before any request.
    QCOMPARE(p.campoInicio()->errorText().value_or(QString()), QStringLiteral("Fecha no válida (dd/mm/aaaa)"));
    p.interruptor()->click(); // the switch neither
    QVERIFY(e.nadaEnviado("PUT", QStringLiteral("/arca/configuracion")));
    // A save that is turned down early must not leave the screen busy, or its buttons would stay
    // blocked.
    QVERIFY(!p.ocupado());
    // The wrong date stays in the field to be corrected.
    QCOMPARE(p.campoInicio()->text(), fecha);
}

void TestArcaPantalla::rechazoMuestraMensajeYConservaElFormulario()
{
    Entorno e;
    e.servicio.on("GET", "/gestion/api/arca/configuracion").respond(200, configJson());
    // The errors are listed by field, so the message has to reach the CUIT field and not just a
    // notice.
    e.servicio.on("PUT", "/gestion/api/arca/configuracion")
            .respond(422, Json {{"message", "El CUIT no es válido."}, {"errors", {{"cuit", {"El CUIT no es válido."}}}}});
    ArcaScreen p;
    p.show();
    esperarContenido(p);
    // Far too short for a CUIT, yet the form sends it: the service is the one that judges the
    // number, and its refusal is what this test needs.
    escribir(p.campoCuit(), QStringLiteral("20-1"));
    boton(&p, "botonGuardarDatos")->click();
    QVERIFY(testkit::waitUntil([&] { return p.campoCuit()->errorText().has_value(); }));
    QCOMPARE(*p.campoCuit()->errorText(), QStringLiteral("El CUIT no es válido."));
    // The message can appear before the save has quite ended, so the end is awaited before
    // checking that the button works again.
    QVERIFY(testkit::waitUntil([&] { return !p.ocupado(); }));
    QCOMPARE(p.campoCuit()->text(), QStringLiteral("20-1"));
    QVERIFY(boton(&p, "botonGuardarDatos")->isEnabled());
}

void TestArcaPantalla::cargarUnaSolaVez()
{
    Entorno e;
    auto &config = e.servicio.on("GET", "/gestion/api/arca/configuracion").respond(200, configJson());
    ArcaScreen p;
    p.show();
    esperarContenido(p);
    // The first read does fill the form, here with the digits as the service keeps them, without
    // hyphens.
    QCOMPARE(p.campoCuit()->text(), QStringLiteral("30712345679"));
    QCOMPARE(p.campoPuntoVenta()->text(), QStringLiteral("3"));
    QCOMPARE(p.findChild<QComboBox *>(QStringLiteral("comboConcepto"))->currentText(), QStringLiteral("Servicios"));
    escribir(p.campoRazonSocial(), QStringLiteral("Otra"));
    // Differs from the first reply in two ways: the key changes a button's text, which tells when
    // the second read has arrived, and the name would overwrite the typed one if the form were
    // filled again.
    Json otra = configJson(true);
    otra["razon_social"] = "Del servicio";
    config.respond(200, otra);
    e.contenedor.invalidate(arcaConfiguracionProvider);
    // Without this wait the next check could pass simply because the new configuration had not
    // come yet.
    QVERIFY(testkit::waitUntil([&] {
        return p.findChild<QPushButton *>(QStringLiteral("botonGenerarPedido"))->text() == QStringLiteral("Generar otro pedido");
    }));
    QCOMPARE(p.campoRazonSocial()->text(), QStringLiteral("Otra"));
}

void TestArcaPantalla::prueba()
{
    Entorno e;
    e.servicio.on("GET", "/gestion/api/arca/configuracion").respond(200, configJson(true, true));
    // Kept by reference, since the test gives this request three different replies in turn.
    auto &probar = e.servicio.on("POST", "/gestion/api/arca/probar")
                           .respond(200, Json::parse(R"({"message": "Conexión OK.", "ultimos": {"6": 12, "11": 3}})"));
    ArcaScreen p;
    p.show();
    esperarContenido(p);
    boton(&p, "botonProbar")->click();
    QVERIFY(testkit::waitUntil([&] { return p.resultadoPrueba()->isVisibleTo(&p); }));
    // The message is followed by the last numbers, key first and number after it: the pair "6": 12
    // reads as "factura 6 12". They come in the order of the reply.
    QCOMPARE(p.resultadoPrueba()->text(), QStringLiteral("Conexión OK. Último número autorizado: factura 6 12, factura 11 3."));
    QCOMPARE(p.resultadoPrueba()->property("tono").toString(), QStringLiteral("exito"));
    probar.respond(422, Json {{"message", "El certificado no corresponde."}});
    // The result can show while the screen is still busy, so its end is awaited before the next
    // click.
    QVERIFY(testkit::waitUntil([&] { return !p.ocupado(); }));
    boton(&p, "botonProbar")->click();
    // The label is already visible from the first test, so the wait is for its text.
    QVERIFY(testkit::waitUntil([&] { return p.resultadoPrueba()->text() == QStringLiteral("El certificado no corresponde."); }));
    QCOMPARE(p.resultadoPrueba()->property("tono").toString(), QStringLiteral("error"));
    // A failure without a result leaves the last text.
    probar.respond(500, Json {{"nada", 1}});
    QVERIFY(testkit::waitUntil([&] { return !p.ocupado(); }));
    boton(&p, "botonProbar")->click();
    // This reply has no message to show as a result. Any notice will do, since its wording is not
    // what is checked; the label has to keep the earlier refusal.
    QVERIFY(testkit::waitUntil([&] { return !aviso(&p).isEmpty() && !p.ocupado(); }));
    QCOMPARE(p.resultadoPrueba()->text(), QStringLiteral("El certificado no corresponde."));
}

void TestArcaPantalla::instruccionesSegunLoGuardado()
{
    Entorno e;
    // Saved as produccion, the one that is not the default, so the title can only come from the
    // configuration.
    e.servicio.on("GET", "/gestion/api/arca/configuracion").respond(200, configJson(false, false, false, "produccion"));
    ArcaScreen p;
    p.show();
    esperarContenido(p);
    auto *titulo = p.findChild<QToolButton *>(QStringLiteral("tituloInstrucciones"));
    QCOMPARE(titulo->text(), QStringLiteral("Cómo sacar el certificado de producción"));
    p.findChild<QPushButton *>(QStringLiteral("ambientePrueba"))->click(); // unsaved
    // The title stays with the saved environment: pressing the other button changes the form, and
    // the instructions follow once it is saved.
    QCOMPARE(titulo->text(), QStringLiteral("Cómo sacar el certificado de producción"));
    QCOMPARE(arca::instrucciones(QStringLiteral("produccion")).size(), 6);
    QCOMPARE(arca::instrucciones(QStringLiteral("homologacion")).size(), 5);
    // The address belongs in the second step, index 1.
    QVERIFY(arca::instrucciones(QStringLiteral("homologacion")).at(1).contains(QString::fromLatin1(arca::kSitioArca)));
    QVERIFY(!boton(&p, "botonCargarCertificado")->isEnabled()); // no key yet
    QCOMPARE(boton(&p, "botonGenerarPedido")->text(), QStringLiteral("Generar pedido de certificado"));
}

void TestArcaPantalla::pedidoPreguntaYGuarda()
{
    Entorno e;
    // With a key already saved, asking for a request would replace it, so the screen puts a
    // question first. The button's text also says "otro".
    auto &config = e.servicio.on("GET", "/gestion/api/arca/configuracion").respond(200, configJson(true, true));
    e.servicio.on("POST", "/gestion/api/arca/pedido-certificado")
            .respond(200, Json {{"archivo", "pedido.csr"}, {"csr", "-----BEGIN CERTIFICATE REQUEST-----\nABC\n"}});
    ArcaScreen p;
    p.show();
    esperarContenido(p);
    QCOMPARE(boton(&p, "botonGenerarPedido")->text(), QStringLiteral("Generar otro pedido"));

    // "Volver" sends nothing.
    boton(&p, "botonGenerarPedido")->click();
    auto *pregunta = dialogo<MarcoDialogo>(&p, "confirmarPedidoNuevo");
    QVERIFY(pregunta);
    pregunta->reject();
    // Asked while no request has gone out yet, as nadaEnviado() needs; after the accepted one
    // below it could no longer be used.
    QVERIFY(e.nadaEnviado("POST", QStringLiteral("/arca/pedido-certificado")));
    QVERIFY(!p.ocupado());

    boton(&p, "botonGenerarPedido")->click();
    pregunta = dialogo<MarcoDialogo>(&p, "confirmarPedidoNuevo");
    QVERIFY(pregunta);
    // Counted just before accepting, so the reads made until now do not pass for the one that has
    // to follow.
    const int lecturas = e.pedidos("GET", QStringLiteral("/arca/configuracion"));
    // After a new request the key is there and the certificate is not.
    config.respond(200, configJson(true, false));
    pregunta->accept();
    auto *pedido = dialogo<arca::PedidoDialog>(&p, "pedidoDialog");
    QVERIFY(pedido);
    // Read again: the read leaves as the dialog opens and may reach the service after it shows.
    QVERIFY(testkit::waitUntil(
            [&] { return e.pedidos("GET", QStringLiteral("/arca/configuracion")) > lecturas; }));
    // The text is shown as it came, final line break included; the bytes saved below are compared
    // against the same text.
    QCOMPARE(pedido->texto()->toPlainText(), QStringLiteral("-----BEGIN CERTIFICATE REQUEST-----\nABC\n"));

    // Answers are queued before the click, because the save dialog asks the platform as soon as it
    // opens.
    e.plataforma.queueSaveAnswer(QStringLiteral("/tmp/pedido.csr"));
    pedido->botonGuardar()->click();
    QVERIFY(testkit::waitUntil([&] { return e.plataforma.saveRequests().size() == 1; }));
    const QVariantMap guardado = e.plataforma.saveRequests().first();
    QCOMPARE(guardado.value(QStringLiteral("suggestedName")).toString(), QStringLiteral("pedido.csr"));
    QCOMPARE(guardado.value(QStringLiteral("bytes")).toByteArray(), QByteArray("-----BEGIN CERTIFICATE REQUEST-----\nABC\n"));

    // A file that cannot be written says so, and the text goes to the clipboard.
    QGuiApplication::clipboard()->clear();
    // The path is chosen and the writing then fails, which is a different case from a cancelled
    // dialog.
    e.plataforma.queueSaveAnswer(QStringLiteral("/sin/permiso.csr"));
    e.plataforma.failNextSave(QStringLiteral("write_failed"));
    pedido->botonGuardar()->click();
    // The notice is looked for on the dialog and not on the screen, which lies behind it. The
    // reason in the middle of the text is left open: only the beginning and the end are fixed.
    QVERIFY(testkit::waitUntil([&] { return aviso(pedido).startsWith(QStringLiteral("No se pudo guardar el archivo: ")); }));
    QVERIFY(aviso(pedido).endsWith(QStringLiteral("; el pedido quedó copiado.")));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("-----BEGIN CERTIFICATE REQUEST-----\nABC\n"));
    pedido->reject();
}

void TestArcaPantalla::certificado()
{
    Entorno e;
    e.servicio.on("GET", "/gestion/api/arca/configuracion").respond(200, configJson(true, true));
    e.servicio.on("POST", "/gestion/api/arca/certificado").respond(200, configJson(true, true));
    ArcaScreen p;
    p.show();
    esperarContenido(p);
    // The expiry 2027-01-09 is written without leading zeros here, unlike the start date in the
    // form, which is shown as 01/07/2019.
    QCOMPARE(p.findChild<QLabel *>(QStringLiteral("estadoCertificado"))->text(),
             QStringLiteral("Certificado cargado, vence el 9/1/2027."));

    // Blanks send nothing and say nothing.
    boton(&p, "botonCargarCertificado")->click();
    auto *d = dialogo<arca::CertificadoDialog>(&p, "certificadoDialog");
    QVERIFY(d);
    // Spaces and a line break, so the text is not empty until it is trimmed.
    d->texto()->setPlainText(QStringLiteral("  \n "));
    boton(d, "certificadoCargar")->click();
    QVERIFY(e.nadaEnviado("POST", QStringLiteral("/arca/certificado")));
    QVERIFY(!p.ocupado());

    // A text that is not a certificate keeps the dialog open and says why; nothing is sent.
    boton(&p, "botonCargarCertificado")->click();
    // A second dialog: the pointer is taken anew because the one with the blanks has been closed.
    d = dialogo<arca::CertificadoDialog>(&p, "certificadoDialog");
    QVERIFY(d);
    d->texto()->setPlainText(QStringLiteral("hola"));
    boton(d, "certificadoCargar")->click();
    QVERIFY(d->isVisible());
    QVERIFY(d->error()->isVisible());
    // The message also quotes the marks that a certificate needs; its beginning is enough to tell
    // it from the one about size.
    QVERIFY(d->error()->text().startsWith(QStringLiteral("Eso no es un certificado: tiene que ir de")));
    QVERIFY(e.nadaEnviado("POST", QStringLiteral("/arca/certificado")));
    // A paste too big to be a certificate does not reach the field.
    QGuiApplication::clipboard()->setText(QString(arca::kMaxBytesCertificado + 1, QLatin1Char('A')));
    // With everything selected, a paste that was let in would replace "hola"; finding it intact
    // shows that the whole paste was refused and not cut to fit.
    d->texto()->selectAll();
    d->texto()->paste();
    QCOMPARE(d->texto()->toPlainText(), QStringLiteral("hola"));
    QVERIFY(d->error()->text().startsWith(QStringLiteral("Eso no es un certificado: pasa de 64 KB")));

    // A certificate file fills the field (text around it allowed, a malformed byte replaced); the text
    // goes as it stands.
    const QByteArray pem("alias orvesta \xff\n-----BEGIN CERTIFICATE-----\nMIIB\n-----END CERTIFICATE-----\n");
    // Name, path and contents of the file that the next open dialog will hand over.
    e.plataforma.queueOpenAnswer({testkit::FakeFile {QStringLiteral("c.crt"), QStringLiteral("/x/c.crt"), pem}});
    boton(d, "certificadoElegir")->click();
    QVERIFY(testkit::waitUntil([&] { return d->texto()->toPlainText() != QStringLiteral("hola"); }));
    // The refusal of the paste was still showing; a good file clears it.
    QVERIFY(!d->error()->isVisible());
    boton(d, "certificadoCargar")->click();
    QVERIFY(testkit::waitUntil([&] { return aviso(&p) == QStringLiteral("Certificado cargado"); }));
    // The byte 0xFF is not valid UTF-8 and becomes the replacement character U+FFFD, the same as
    // fromUtf8 does here. The alias line before the certificate and the last line break are sent
    // as well.
    QVERIFY(e.servicio.requestsTo("POST", "/gestion/api/arca/certificado").last().json()["certificado"]
            == Json(QString::fromUtf8(pem).toStdString()));
}

void TestArcaPantalla::archivoDeCertificado_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problema"); // empty: taken
    // Beginnings of the two messages, compared with startsWith.
    const QString grande = QStringLiteral("Eso no es un certificado: pasa de 64 KB");
    const QString noEs = QStringLiteral("Eso no es un certificado: tiene que ir de");
    const QByteArray inicio("-----BEGIN CERTIFICATE-----\n");
    const QByteArray fin("\n-----END CERTIFICATE-----\n");
    // Fills the space between the marks so that the file has exactly the total asked for: the
    // marks take 28 and 27 bytes, and the other total - 55 are letters. The return type is written
    // out so that the sum is a real QByteArray; where Qt builds sums lazily, auto could return an
    // expression over temporaries.
    const auto enUnaLinea = [&](qsizetype total) -> QByteArray { return inicio + QByteArray(total - inicio.size() - fin.size(), 'A') + fin; };
    QTest::newRow("de varias líneas") << QByteArray(inicio + "MIIB\nCDEF" + fin) << QString();
    // The limit itself is still accepted, and one byte more is not. Having it all in one line also
    // shows that the length of a line does not matter.
    QTest::newRow("64 KB en una línea") << enUnaLinea(arca::kMaxBytesCertificado) << QString();
    QTest::newRow("un byte de más") << enUnaLinea(arca::kMaxBytesCertificado + 1) << grande;
    // Wrong on two counts, no marks and too long: the size is what gets reported.
    QTest::newRow("un mega sin saltos") << QByteArray(1024 * 1024, 'A') << grande;
    // The mark is broken by an invalid byte, which must lead to the message and not to a failure
    // to read the file.
    QTest::newRow("otra cosa") << QByteArray("\n-----BEGIN CERT\xff-----\n") << noEs;
    QTest::newRow("sin el final") << QByteArray(inicio + "MIIB\n") << noEs;
    // Both marks are present but in the wrong order, so looking for each on its own would not be
    // enough.
    QTest::newRow("el final antes") << QByteArray(fin + inicio) << noEs;
    // A request is what the user has at hand from the step before. Its marks begin like those of a
    // certificate, so the whole mark has to match.
    QTest::newRow("un pedido") << QByteArray("-----BEGIN CERTIFICATE REQUEST-----\nMIIB\n-----END CERTIFICATE REQUEST-----\n")
                               << noEs;
}

// A chosen file fills the field only when it is a certificate; else the field keeps its text and the
// dialog says why.
void TestArcaPantalla::archivoDeCertificado()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problema);
    // No service is needed: the dialog is tried on its own, with a plain window as parent that
    // also owns it.
    testkit::FakePlatform plataforma;
    QWidget ventana;
    ventana.resize(800, 600);
    ventana.show();
    auto *d = new arca::CertificadoDialog(&ventana);
    d->show();
    // A draft gives both outcomes something to show: an accepted file replaces it, a refused one
    // leaves it.
    d->texto()->setPlainText(QStringLiteral("borrador"));
    plataforma.queueOpenAnswer({testkit::FakeFile {QStringLiteral("c.crt"), QStringLiteral("/x/c.crt"), bytes}});
    d->botonElegir()->click();
    // Waits for either outcome, so a wrong one fails at once in the comparisons below and not by
    // running out of time.
    QVERIFY(testkit::waitUntil([&] { return d->error()->isVisible() || d->texto()->toPlainText() != QStringLiteral("borrador"); }));
    if (problema.isEmpty()) {
        // The contents go in whole, with their line breaks.
        QCOMPARE(d->texto()->toPlainText(), QString::fromUtf8(bytes));
        QVERIFY(!d->error()->isVisible());
    } else {
        QCOMPARE(d->texto()->toPlainText(), QStringLiteral("borrador"));
        // Prints the message that did appear when the beginning is another.
        QVERIFY2(d->error()->text().startsWith(problema), qPrintable(d->error()->text()));
    }
}

// The request's file name comes from the service: it is suggested only as a safe name.
void TestArcaPantalla::nombreDelPedido_data()
{
    QTest::addColumn<QString>("archivo");
    QTest::addColumn<QString>("sugerido");
    QTest::newRow("común") << "pedido.csr" << "pedido.csr";
    // The leading dot goes, so the file is not hidden, and the ending is added because the name
    // lacks it.
    QTest::newRow("oculto") << ".bashrc" << "bashrc.csr";
    // Slashes become hyphens and the dots at the front are removed; dots further in may stay,
    // since without slashes they lead nowhere.
    QTest::newRow("ruta") << "../../.ssh/authorized_keys" << "-..-.ssh-authorized_keys.csr";
    // U+202E makes what follows display from right to left, so "rsc.exe" would be read as
    // "exe.csr". The mark is taken out, the line break leaves a single space, and the real ending
    // is .csr.
    QTest::newRow("salto y marca bidi") << QString(QStringLiteral("orvesta\n") + QChar(0x202E) + QStringLiteral("rsc.exe"))
                                        << "orvesta rsc.exe.csr";
    // The limit is in bytes and é takes two in UTF-8: 98 letters and ".csr" make 200 bytes, and
    // the cut leaves no half letter and keeps the ending.
    QTest::newRow("130 letras acentuadas") << QString(130, QChar(0xE9)) << QString(QString(98, QChar(0xE9)) + ".csr");
    QTest::newRow("nada") << "" << "pedido.csr";
}

void TestArcaPantalla::nombreDelPedido()
{
    QFETCH(QString, archivo);
    QFETCH(QString, sugerido);
    testkit::FakePlatform plataforma;
    QWidget ventana;
    ventana.show();
    // Straight from the constructor with the name under test, so no request to the service is
    // involved.
    auto *d = new arca::PedidoDialog(QStringLiteral("-----BEGIN CERTIFICATE REQUEST-----"), archivo, &ventana);
    d->show();
    d->botonGuardar()->click();
    // No answer is queued: the name suggested is in the request, whatever the platform replies.
    QVERIFY(testkit::waitUntil([&] { return plataforma.saveRequests().size() == 1; }));
    const QString nombre = plataforma.saveRequests().first().value(QStringLiteral("suggestedName")).toString();
    QCOMPARE(nombre, sugerido);
    // Measured on the UTF-8 form, because a count of characters would let accented names go over.
    QVERIFY(nombre.toUtf8().size() <= kMaxBytesNombreDeArchivo);
}

// The empty set-up and the three steps done with a test result, at both sizes (run by
// scripts/screenshots.sh; the dialogs come from the stand-in's scene).
void TestArcaPantalla::screenshots()
{
    // Makes files, so it runs when a folder for them is given and is skipped otherwise.
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    for (const QSize tamano : {QSize(1280, 800), QSize(800, 600)}) {
        // Gives names such as arca_vacia_800x600, so the two sizes do not overwrite each other.
        const QString sufijo = QStringLiteral("_%1x%2").arg(tamano.width()).arg(tamano.height());
        {
            // Each picture has its own block, so its service, session and window are gone before
            // the next one starts.
            Entorno e;
            e.servicio.on("GET", "/gestion/api/arca/configuracion").respond(200, Json());
            AppNavigator nav;
            nav.resize(tamano);
            auto *p = new ArcaScreen;
            nav.push(p);
            nav.show();
            // The photo needs a window that has been laid out and drawn at the size asked for.
            QVERIFY(QTest::qWaitForWindowExposed(&nav));
            esperarContenido(*p);
            QVERIFY(testkit::foto(&nav, QStringLiteral("arca_vacia") + sufijo));
        }
        {
            Entorno e;
            e.servicio.on("GET", "/gestion/api/arca/configuracion").respond(200, configJson(true, true, true));
            e.servicio.on("POST", "/gestion/api/arca/probar")
                    .respond(200, Json::parse(R"({"message": "Conexión con ARCA correcta.", "ultimos": {"6": 12, "11": 3}})"));
            AppNavigator nav;
            nav.resize(tamano);
            auto *p = new ArcaScreen;
            nav.push(p);
            nav.show();
            QVERIFY(QTest::qWaitForWindowExposed(&nav));
            esperarContenido(*p);
            // The result of the test is part of the picture, so it is asked for and awaited first.
            boton(p, "botonProbar")->click();
            QVERIFY(testkit::waitUntil([&] { return p->resultadoPrueba()->isVisibleTo(p); }));
            // Folding the instructions leaves room for the steps.
            p->findChild<QToolButton *>(QStringLiteral("tituloInstrucciones"))->setChecked(false);
            // More than the bar's range: the value is held at its maximum, which is the end of the
            // page at either size.
            p->findChild<QScrollArea *>()->verticalScrollBar()->setValue(10000);
            QVERIFY(testkit::foto(&nav, QStringLiteral("arca_pasos_hechos") + sufijo));
        }
    }
}

QUELVARA_TEST_MAIN(TestArcaPantalla)
#include "tst_arca_pantalla.moc"
