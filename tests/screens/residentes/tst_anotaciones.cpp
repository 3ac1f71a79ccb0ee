// The annotation line, the care styles and the incident card, and the evolutions, care and
// incidents tabs with the incident dialog, driven offscreen against the fake service.

#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/campos.h"
#include "core/network/api_client.h"
#include "core/theme/app_colors.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "fake_clock.h"
#include "hasta_que_venza.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "providers/quelvara_providers.h"
#include "registro_pruebas.h"
#include "screens/residentes/evoluciones.h"
#include "screens/residentes/incidencias_residente.h"
#include "screens/comun/anotaciones.h"
#include "screens/residentes/widgets/dialogos_clinicos.h"
#include "screens/residentes/widgets/form_incidencia.h"
#include "screens/comun/tarjeta_incidencia.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QApplication>
#include <QCheckBox>
#include <QMenu>
#include <QLabel>
#include <QToolButton>
#include <QPushButton>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Path as the fake service records it. The ApiClient below is built on "/gestion/api", so the
// "/quelvara" part comes from the code that makes the request.
const QString kApi = QStringLiteral("/gestion/api/quelvara");

// Initialised after kApi, which it reads, so the two must stay in this order. Kept as bytes
// because recorded requests are looked up by byte path; route registration takes a QString, hence
// the fromUtf8 calls throughout.
const QByteArray kR1 = (kApi + "/residentes/r1").toUtf8();

// One per test row: a fake service and a container whose API client talks to it. Tests declare it
// before their tab or form, so that the widget is destroyed first.
struct Entorno
{
    // The session is set up before a tab exists. The three lists answer with no rows, so a tab's
    // first read succeeds without each test stating it. A test that needs rows registers the same
    // route again, as listaDeIncidencias does.
    Entorno()
    {
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({"ver_historia_clinica"}));
        for (const char *lista : {"/evoluciones", "/cuidados", "/incidencias"})
            servicio.on("GET", QString::fromUtf8(kR1 + lista)).respond(200, Json {{"data", Json::array()}});
    }
    // `ruta` is relative to resident r1. The PUTs that mark an incident go to "/incidencias/<id>"
    // outside that prefix, so those tests ask `servicio` directly.
    QList<FakeRequest> pedidos(const QByteArray &metodo, const QByteArray &ruta) const
    {
        return servicio.requestsTo(metodo, kR1 + ruta);
    }
    // Spins until every request sent so far has its answer.
    bool quieto() { return testkit::waitUntil([this]() { return testkit::requestsUnderWay(*contenedor.read(apiClientProvider)) == 0; }); }
    // Declared before `contenedor`, so it is built first and destroyed last: the client in the
    // container holds this service's address.
    FakeService servicio;
    // The override captures `this`, so an Entorno must stay where it was built and not be copied
    // or moved.
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    })};
};

// Goes through fromJson rather than setting fields, so the rows also test how the model reads its
// keys. Malformed JSON in a row throws here.
AnotacionModel anotacion(const QByteArray &json)
{
    return AnotacionModel::fromJson(Json::parse(json.toStdString()));
}

// With no changes this is an open, moderate fall whose family has not been told. Changes are
// merged key by key: {"gravedad":null,"tipo":"fuga"} drops the severity, replaces the type and
// leaves the id, description and date as they are.
IncidenciaModel incidencia(Json cambios = Json::object())
{
    Json j {{"id", "in-1"}, {"tipo", "caida"}, {"gravedad", "moderada"}, {"descripcion", "Se cayó del sillón"},
            {"ocurrida_at", "2026-12-15T10:30:00"}};
    // A null in `cambios` takes the key away.
    for (const auto &[clave, valor] : cambios.items()) {
        if (valor.is_null())
            j.erase(clave);
        else
            j[clave] = valor;
    }
    return IncidenciaModel::fromJson(j);
}

// Searches the whole tree below `w`, hidden labels included, so a match shows that the label
// exists with this text, not that it can be seen.
QStringList textos(const QWidget *w, const QString &nombre)
{
    QStringList t;
    for (const QLabel *l : w->findChildren<QLabel *>(nombre))
        t << l->text();
    return t;
}

} // namespace

// Qt Test runs each slot once per row of the `_data` slot of the same name, in the order declared
// here. initTestCase is the exception: it runs before the others wherever it stands.
class TestAnotaciones : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void claseYTitulo_data();
    void claseYTitulo();
    void estiloDeCuidado();
    void lineaMuestra_data();
    void lineaMuestra();

    void tarjeta_data();
    void tarjeta();
    void tarjetaMarca_data();
    void tarjetaMarca();

    void initTestCase();
    void evolucionEnBlancoNoEnvia();
    void evolucionGuardadaVaciaElCampo_data();
    void evolucionGuardadaVaciaElCampo();
    void cuidadoRegistra_data();
    void cuidadoRegistra();
    void incidenciaSinTexto();
    void incidenciaConFotos();
    void incidenciaReintentaSoloFotos();
    void fotosReemplazanLaEleccion();
    void listaDeIncidencias();
};

// Rows with "clase" expect it to be obeyed; rows without it expect the class to be worked out from
// the rest of the JSON. The enum travels as int and is cast back to the same form in the test.
void TestAnotaciones::claseYTitulo_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("clase");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QRgb>("color");
    const int inc = int(LineaAnotacion::Clase::incidencia);
    const int cui = int(LineaAnotacion::Clase::cuidado);
    const int evo = int(LineaAnotacion::Clase::evolucion);
    QTest::newRow("incidencia grave") << QByteArray(R"({"tipo":"caida","clase":"incidencia","gravedad":"grave","at":"2026-12-15T10:00:00"})")
                                      << inc << "Incidencia: Caída" << QRgb(0xFFE0505F);
    QTest::newRow("incidencia leve") << QByteArray(R"({"tipo":"ulcera","clase":"incidencia","gravedad":"leve","at":"2026-12-15T10:00:00"})")
                                     << inc << "Incidencia: Úlcera o herida" << QRgb(0xFFE8A23C);
    // Two fallbacks in one row: an unknown type is shown as its raw key after "Incidencia: ", and
    // a missing severity gets the same colour as "leve".
    QTest::newRow("incidencia sin gravedad, tipo desconocido") << QByteArray(R"({"tipo":"fuga","clase":"incidencia","at":"2026-12-15T10:00:00"})")
                                                               << inc << "Incidencia: fuga" << QRgb(0xFFE8A23C);
    QTest::newRow("cuidado") << QByteArray(R"({"tipo":"higiene","registrado_at":"2026-12-15T10:00:00"})")
                             << cui << "Higiene" << QRgb(0xFF3D8FD1);
    // An explicit class beats a type that belongs to another one. "higiene" is then looked up
    // among the evolutions, is not found there, and stays in lower case instead of becoming
    // "Higiene".
    QTest::newRow("clave de cuidado con otra clase") << QByteArray(R"({"tipo":"higiene","clase":"evolucion","at":"2026-12-15T10:00:00"})")
                                                     << evo << "higiene" << QRgb(0xFF6B4E9B);
    QTest::newRow("evolución médica") << QByteArray(R"({"tipo":"medica","escrita_at":"2026-12-15T10:00:00"})")
                                      << evo << "Médica" << QRgb(0xFFE8896B);
    QTest::newRow("evolución de turno") << QByteArray(R"({"tipo":"turno","escrita_at":"2026-12-15T10:00:00"})")
                                        << evo << "Parte de turno" << QRgb(0xFF6B4E9B);
    // Unknown evolutions keep their raw key and share the colour of "turno"; "medica" is the one
    // evolution here with a colour of its own.
    QTest::newRow("evolución desconocida") << QByteArray(R"({"tipo":"kinesio","escrita_at":"2026-12-15T10:00:00"})")
                                           << evo << "kinesio" << QRgb(0xFF6B4E9B);
}

void TestAnotaciones::claseYTitulo()
{
    QFETCH(QByteArray, json);
    QFETCH(int, clase);
    QFETCH(QString, titulo);
    QFETCH(QRgb, color);
    const LineaAnotacion::Estilo e = LineaAnotacion::estilo(anotacion(json));
    QCOMPARE(int(e.clase), clase);
    QCOMPARE(e.titulo, titulo);
    // rgba() includes the alpha byte, so the expected values must be written with the leading FF.
    QCOMPARE(e.color.rgba(), color);
}

void TestAnotaciones::estiloDeCuidado()
{
    // An unknown key, the real "otro" type and a null key must all end in the same neutral style,
    // so a care type added on the server still gets an icon and a colour.
    for (const QString &clave : {QStringLiteral("desconocido"), QStringLiteral("otro"), QString()}) {
        const EstiloCuidado e = estiloCuidado(clave);
        QCOMPARE(e.icono, "check_circle");
        QCOMPARE(e.color.rgba(), QRgb(0xFF5E5675));
    }
    // A known key must not fall through to the neutral colour checked above.
    QCOMPARE(estiloCuidado("deposicion").color.rgba(), QRgb(0xFF8D6E63));
    // Every icon the care types name is drawn.
    for (const Vocablo &v : tiposCuidado())
        QVERIFY2(!iconoPixmap(estiloCuidado(v.clave).icono, Qt::black, 24).toImage().isNull(), qPrintable(v.clave));
}

// The three rows carry the same moment under "escrita_at", "registrado_at" and "at", and all
// expect "05/03 09:07". `residente` and `texto` are lists so that an empty one can mean that
// nothing is shown.
void TestAnotaciones::lineaMuestra_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<bool>("conResidente");
    QTest::addColumn<QStringList>("residente");
    QTest::addColumn<QString>("hora");
    QTest::addColumn<QStringList>("texto");
    // The resident is asked for but the JSON has none, so the title has no dangling separator; the
    // empty text must add no blank line to the subtitle.
    QTest::newRow("sin autor ni texto") << QByteArray(R"({"tipo":"general","escrita_at":"2026-03-05T09:07:00","texto":""})")
                                        << true << QStringList() << "05/03 09:07" << QStringList();
    // The JSON names a resident, but conResidente is false, so the name must stay out of the
    // title. "detalle" serves as the text here.
    QTest::newRow("autor, texto de detalle") << QByteArray(R"({"tipo":"comida","registrado_at":"2026-03-05T09:07:00","detalle":"Comió la mitad","autor":"Lucía","residente":"Ana Paz"})")
                                             << false << QStringList() << "05/03 09:07 · Lucía" << QStringList {"Comió la mitad"};
    QTest::newRow("con residente") << QByteArray(R"({"tipo":"comida","at":"2026-03-05T09:07:00","residente":"Ana Paz"})")
                                   << true << QStringList {"Ana Paz"} << "05/03 09:07" << QStringList();
}

void TestAnotaciones::lineaMuestra()
{
    QFETCH(QByteArray, json);
    QFETCH(bool, conResidente);
    QFETCH(QStringList, residente);
    QFETCH(QString, hora);
    QFETCH(QStringList, texto);
    const AnotacionModel a = anotacion(json);
    const DatosTarjeta linea = LineaAnotacion::tarjeta(a, conResidente);
    const QString tipo = LineaAnotacion::estilo(a).titulo;
    // The type's title is taken from estilo(), whose values claseYTitulo checks, so this line
    // tests just the resident prefix: "Ana Paz · " and then the type.
    QCOMPARE(linea.titulo, residente.isEmpty() ? tipo : residente.first() + " · " + tipo);
    // The whole subtitle is compared. The second row, for example, expects "05/03 09:07 · Lucía",
    // a line break and "Comió la mitad"; with no text there must be no line break at all.
    QCOMPARE(linea.subtitulo, (QStringList {hora} + texto).join('\n'));
}

// `cambios` is merged over the default incident. `chips` leaves out the severity, which the test
// puts in front, and `neutral` means a card without a tint.
void TestAnotaciones::tarjeta_data()
{
    QTest::addColumn<QByteArray>("cambios");
    QTest::addColumn<QString>("gravedad");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QStringList>("chips");
    QTest::addColumn<QStringList>("botones");
    QTest::addColumn<bool>("neutral");
    QTest::addColumn<QStringList>("acciones");
    QTest::newRow("abierta sin avisar") << QByteArray(R"({})") << "moderada" << "Caída"
                                        << QStringList {"Falta avisar a la familia"}
                                        << QStringList {"Marcar familia avisada", "Marcar resuelta"} << false
                                        << QStringList();
    // The flag comes as the number 1 rather than true and must still count as told, which also
    // removes that mark from the menu. The photos are counted by entries, so two empty objects
    // give "2 fotos".
    QTest::newRow("abierta avisada, fotos") << QByteArray(R"({"familia_avisada":1,"fotos":[{},{}],"acciones":"Curación"})")
                                            << "moderada" << "Caída"
                                            << QStringList {"Familia avisada", "2 fotos"}
                                            << QStringList {"Marcar resuelta"} << false
                                            << QStringList {"Qué se hizo: Curación"};
    // Once resolved, the card offers no marks, even though the family was not told; the chip that
    // says so remains. The date is turned from 2026-12-16 into 16/12/2026.
    QTest::newRow("resuelta sin avisar") << QByteArray(R"({"resuelta_at":"2026-12-16"})") << "moderada" << "Caída"
                                         << QStringList {"Falta avisar a la familia", "Resuelta 16/12/2026"}
                                         << QStringList() << true << QStringList();
    // The null removes the severity, which then reads as "leve", and the unknown type appears as
    // its raw key.
    QTest::newRow("sin gravedad, tipo propio") << QByteArray(R"({"gravedad":null,"tipo":"fuga"})") << "leve" << "fuga"
                                               << QStringList {"Falta avisar a la familia"}
                                               << QStringList {"Marcar familia avisada", "Marcar resuelta"} << false
                                               << QStringList();
}

void TestAnotaciones::tarjeta()
{
    QFETCH(QByteArray, cambios);
    QFETCH(QString, gravedad);
    QFETCH(QString, tipo);
    QFETCH(QStringList, chips);
    QFETCH(QStringList, botones);
    QFETCH(bool, neutral);
    QFETCH(QStringList, acciones);
    // The severity then the chips, the marks behind "⋮", tinted in the severity's colour while open.
    const IncidenciaModel inc = incidencia(Json::parse(cambios.toStdString()));
    const DatosTarjeta fila = TarjetaIncidencia::tarjeta(inc, false);
    QStringList textosChips;
    for (const ChipTarjeta &c : fila.chips)
        textosChips << c.texto;
    // Compares order as well as content; the second row expects "moderada", "Familia avisada", "2
    // fotos".
    QCOMPARE(textosChips, QStringList {gravedad} + chips);
    QCOMPARE(fila.titulo, tipo);
    QCOMPARE(TarjetaIncidencia::marcas(inc), botones);
    // The card shows its menu button exactly when there is a mark to offer, so a click cannot open
    // an empty menu.
    QCOMPARE(fila.accion.isEmpty(), botones.isEmpty());
    QCOMPARE(fila.tinte.isValid(), !neutral);
    // Checks just that the line is part of the subtitle. Rows with an empty list check nothing
    // here.
    for (const QString &a : acciones)
        QVERIFY(fila.subtitulo.contains(a));
}

// `llamada` tells whether the callback must run, and an empty `aviso` skips the check of the
// message. Both marks in the test get the same answer.
void TestAnotaciones::tarjetaMarca_data()
{
    QTest::addColumn<int>("estado");
    QTest::addColumn<bool>("llamada");
    QTest::addColumn<QString>("aviso");
    QTest::newRow("bien") << 204 << true << "";
    QTest::newRow("rechazada") << 500 << false << "No se pudo actualizar la incidencia: Falló";
}

void TestAnotaciones::tarjetaMarca()
{
    QFETCH(int, estado);
    QFETCH(bool, llamada);
    QFETCH(QString, aviso);
    // Marking an incident as resolved sends today's date, so the clock is fixed to make the body
    // below predictable. It is declared before Entorno and so outlives the requests.
    FakeClock reloj(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    FakeClock::Installed instalado(reloj);
    Entorno e;
    const QByteArray ruta = (kApi + "/incidencias/in-1").toUtf8();
    e.servicio.on("PUT", QString::fromUtf8(ruta)).respond(estado, Json {{"message", "Falló"}});
    int llamadas = 0;
    // Stands in for the tab: it is the widget the marks are made from and the one on which a
    // failure message is looked for.
    auto *t = new QWidget;
    t->resize(600, 200);
    t->show();
    // Each mark is waited for until its answer has been taken in (the call on success, the message
    // on failure): a late answer would call back into a count that is gone with this row.
    const auto hecha = [&](int n) {
        return testkit::waitUntil([&]() {
            return e.servicio.requestsTo("PUT", ruta).size() == n
                    && testkit::requestsUnderWay(*e.contenedor.read(apiClientProvider)) == 0
                    && (llamada ? llamadas == n : SnackBar::current(t) != nullptr);
        });
    };
    // The label picks what is sent: this one writes the date, "Marcar familia avisada" below
    // writes the flag. Each PUT carries just its own field, so one mark does not overwrite the
    // other.
    TarjetaIncidencia::marcar(t, incidencia(), "Marcar resuelta", [&]() { ++llamadas; });
    QVERIFY(hecha(1));
    // After a refusal the callback must not run, since the caller uses it to read the list again.
    QCOMPARE(llamadas, llamada ? 1 : 0);
    QCOMPARE(e.servicio.requestsTo("PUT", ruta).first().json(), (Json {{"resuelta_at", "2026-12-16"}}));
    // The message joins a fixed prefix with the "message" of the server's answer, here "Falló".
    if (!aviso.isEmpty())
        QCOMPARE(SnackBar::current(t)->text(), aviso);
    TarjetaIncidencia::marcar(t, incidencia(), "Marcar familia avisada", [&]() { ++llamadas; });
    QVERIFY(hecha(2));
    QCOMPARE(e.servicio.requestsTo("PUT", ruta).last().json(), (Json {{"familia_avisada", true}}));
    QCOMPARE(llamadas, llamada ? 2 : 0);
    // Deleted while `llamadas` and the Entorno still exist, because the callbacks passed above
    // refer to them.
    delete t;
}

// Runs once, before all the rows: the photo tests choose their files through the selector
// registered here.
void TestAnotaciones::initTestCase()
{
    appservices::registerFileSelector(PlatformChannel::instance());
}

// Blank text leaves the button enabled, so the check happens on the click, which then does
// nothing: no request and no message.
void TestAnotaciones::evolucionEnBlancoNoEnvia()
{
    Entorno e;
    Evoluciones tab("r1");
    tab.show();
    // Waits for the first read to end, so that the later checks see the settled empty list and not
    // its loading state.
    QVERIFY(testkit::waitUntil([&]() { return tab.vista()->estado() == VistaAsincrona::Estado::contenido; }));
    tab.texto()->setText("   \n ");
    QVERIFY(tab.anotarBoton()->isEnabled());
    tab.anotarBoton()->click();
    // Lets any request started by the click finish, so that the absence of a POST below means
    // something.
    QVERIFY(e.quieto());
    QVERIFY(e.pedidos("POST", "/evoluciones").isEmpty());
    QVERIFY(!SnackBar::current(&tab));
    QCOMPARE(textos(&tab, "vacioTexto"), QStringList {"Todavía no hay evoluciones."});
}

void TestAnotaciones::evolucionGuardadaVaciaElCampo_data()
{
    QTest::addColumn<int>("estado"); // 0: no reply ever comes
    QTest::addColumn<QString>("queda"); // the field after the answer
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<bool>("relee"); // the list is read again
    QTest::newRow("guardada") << 204 << "" << "" << true;
    // The 500 has no body, so the generic text follows the prefix; compare tarjetaMarca, where the
    // server supplies the reason.
    QTest::newRow("rechazada") << 500 << "Durmió bien" << "No se pudo guardar la evolución: Ocurrió un error. Intentá de nuevo."
                               << false;
    // With no answer the note may or may not have been saved. The text is kept so that it is not
    // lost, and the list is read again to show what the server has.
    QTest::newRow("sin respuesta") << 0 << "Durmió bien" << AccionGuardar::mensajeSinRespuesta() << true;
}

// Each row makes one save and then checks the field, the type, the requests and the message. The
// clock is fake so that the row without an answer can reach its time limit without a real wait.
void TestAnotaciones::evolucionGuardadaVaciaElCampo()
{
    QFETCH(int, estado);
    QFETCH(QString, queda);
    QFETCH(QString, aviso);
    QFETCH(bool, relee);
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    Entorno e;
    FakeRoute &escritura = e.servicio.on("POST", QString::fromUtf8(kR1 + "/evoluciones"));
    if (estado == 0)
        escritura.hang();
    else
        escritura.respond(FakeResponse::empty(estado));
    Evoluciones tab("r1");
    tab.show();
    QVERIFY(e.quieto());
    // Counted after the tab's first read, so that later checks can speak of exactly one more.
    const int lecturas = e.pedidos("GET", "/evoluciones").size();
    // Picks a type other than the first, so that the body and the check on tipo() show that the
    // choice is sent and survives the save.
    tab.findChildren<QPushButton *>("chipEvolucion").at(1)->click(); // "Médica"
    tab.texto()->setText("  Durmió bien ");
    tab.anotarBoton()->click();
    // The button is disabled within the click itself, before events run, so a double click cannot
    // send the note twice.
    QVERIFY(!tab.anotarBoton()->isEnabled());
    QVERIFY(testkit::hastaQueVenza(reloj, [&]() { return !tab.ocupada(); }));
    QCOMPARE(e.pedidos("POST", "/evoluciones").first().json(), (Json {{"tipo", "medica"}, {"texto", "Durmió bien"}}));
    // Trimmed because the field was given spaces around the text; what counts is whether the words
    // stay or go.
    QCOMPARE(tab.texto()->text().trimmed(), queda);
    QCOMPARE(tab.tipo(), "medica");
    QVERIFY(tab.anotarBoton()->isEnabled());
    // Saved, or unknown: the list is read again; refused: nothing is, once the answer's events ran.
    if (relee)
        QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", "/evoluciones").size() == lecturas + 1; }));
    QVERIFY(e.quieto());
    // Handling the answer may queue work that starts another request. Running the events and then
    // waiting again makes the counts below final, which matters most for the row that expects no
    // new read.
    QCoreApplication::processEvents();
    QVERIFY(e.quieto());
    QCOMPARE(e.pedidos("GET", "/evoluciones").size(), lecturas + (relee ? 1 : 0));
    // One POST in every row: a failed or unanswered save is not repeated by itself, which could
    // store the note twice.
    QCOMPARE(e.pedidos("POST", "/evoluciones").size(), 1);
    QCOMPARE(SnackBar::current(&tab) ? SnackBar::current(&tab)->text() : QString(), aviso);
}

// `pregunta` tells whether the tile opens a dialog first. Hygiene is sent at once, with no
// "detalle" key.
void TestAnotaciones::cuidadoRegistra_data()
{
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<bool>("pregunta");
    QTest::addColumn<QString>("detalle"); // typed in the dialog; "-" cancels it
    QTest::addColumn<QByteArray>("cuerpo"); // empty: nothing sent
    QTest::newRow("higiene al instante") << "higiene" << false << "" << QByteArray(R"({"tipo":"higiene"})");
    QTest::newRow("comida con detalle") << "comida" << true << " Comió la mitad "
                                        << QByteArray(R"({"tipo":"comida","detalle":"Comió la mitad"})");
    // A detail made of spaces is left out of the body altogether instead of being sent as an empty
    // string.
    QTest::newRow("deposición sin detalle") << "deposicion" << true << "  " << QByteArray(R"({"tipo":"deposicion"})");
    QTest::newRow("otro cancelado") << "otro" << true << "-" << QByteArray();
}

// Clicks the tile, answers the dialog if one is due, and compares what was sent. One service route
// and one tab serve each row.
void TestAnotaciones::cuidadoRegistra()
{
    QFETCH(QString, tipo);
    QFETCH(bool, pregunta);
    QFETCH(QString, detalle);
    QFETCH(QByteArray, cuerpo);
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    Entorno e;
    e.servicio.on("POST", QString::fromUtf8(kR1 + "/cuidados")).respond(FakeResponse::empty(201));
    CuidadosResidente tab("r1");
    tab.resize(900, 700);
    tab.show();
    QVERIFY(e.quieto());
    tab.tile(tipo)->click();
    if (pregunta) {
        TextoDialog *d = nullptr;
        // The predicate also stores the pointer it finds, so `d` is set once the wait succeeds.
        QVERIFY(testkit::waitUntil([&]() { return (d = tab.findChild<TextoDialog *>()) != nullptr; }));
        QCOMPARE(d->windowTitle(), etiquetaDe(tiposCuidado(), tipo).value());
        if (detalle == "-") {
            d->reject();
        } else {
            d->campo()->setText(detalle);
            d->findChild<QPushButton *>("dialogoConfirmar")->click();
        }
    }
    // The same wait, events, wait sequence as in the evolutions test, so that a cancelled dialog
    // is given the chance to send something by mistake.
    QVERIFY(e.quieto());
    QCoreApplication::processEvents();
    QVERIFY(e.quieto());
    const QList<FakeRequest> enviados = e.pedidos("POST", "/cuidados");
    if (cuerpo.isEmpty()) {
        QVERIFY(enviados.isEmpty());
        QVERIFY(!SnackBar::current(&tab));
        return;
    }
    QCOMPARE(enviados.size(), 1);
    QCOMPARE(enviados.first().json(), Json::parse(cuerpo.toStdString()));
    // The message may appear a little after the answer has been taken in, so this retries instead
    // of checking once.
    QTRY_VERIFY(SnackBar::current(&tab));
    QCOMPARE(SnackBar::current(&tab)->text(), etiquetaDe(tiposCuidado(), tipo).value() + " registrado.");
    // Moves the fake time past the message's life, so its removal can be checked without waiting
    // for it.
    reloj.advance(2100ms);
    QVERIFY(!SnackBar::current(&tab));
}

// One form goes through both halves: first a blank description is refused without a request, then
// a real one is sent from the same dialog, which shows that the refusal leaves it usable.
void TestAnotaciones::incidenciaSinTexto()
{
    Entorno e;
    FormIncidencia form("r1");
    form.show();
    form.quePaso()->setText("   ");
    form.guardarBoton()->click();
    QCOMPARE(form.error(), "Contá qué pasó.");
    QVERIFY(e.quieto());
    QVERIFY(e.pedidos("POST", "/incidencias").isEmpty());
    // A default incident: a "caida", "leve", family not told, "acciones" sent as null.
    e.servicio.on("POST", QString::fromUtf8(kR1 + "/incidencias"))
            .respond(201, Json {{"id", "in-9"}, {"tipo", "caida"}, {"descripcion", "x"}, {"ocurrida_at", "2026-12-16T10:00:00"}});
    form.quePaso()->setText(" Se cayó ");
    form.guardarBoton()->click();
    // The earlier error is cleared by the click itself, not when the answer comes.
    QCOMPARE(form.error(), QString());
    QVERIFY(testkit::waitUntil([&]() { return form.result() == QDialog::Accepted; }));
    // Compares the dumped text, so key order, the explicit null and the trimmed description all
    // count.
    QCOMPARE(QByteArray::fromStdString(e.pedidos("POST", "/incidencias").first().json().dump()),
             QByteArray(R"({"tipo":"caida","gravedad":"leve","descripcion":"Se cayó","acciones":null,"familia_avisada":false})"));
}

namespace {

// Four files, of which "vacia.png" has no content. All four count as chosen, but three are
// uploaded.
QList<testkit::FakeFile> tresFotos()
{
    return {{"a.jpg", "/tmp/a.jpg", "AAA"}, {"vacia.png", "/tmp/vacia.png", {}}, {"b.png", "/tmp/b.png", "BBB"},
            {"c.heic", "/tmp/c.heic", "CCC"}};
}

// The file name and the two text parts of each upload, in order.
QStringList subidas(const QList<FakeRequest> &pedidos)
{
    // A part with a file name is written as that name, any other as its text, for example
    // "incidencia_id=in-9;archivo=a.jpg;". File contents are not compared.
    QStringList out;
    for (const FakeRequest &r : pedidos) {
        QString linea;
        for (const MultipartPart &p : r.multipart())
            linea += QString::fromUtf8(p.name) + "=" + (p.fileName ? QString::fromUtf8(*p.fileName) : p.text()) + ";";
        out << linea;
    }
    return out;
}

// Gives the fields values unlike the defaults checked in incidenciaSinTexto, so the body sent
// proves that each one is read. Leaves the form ready to save.
void llenar(FormIncidencia &form, testkit::FakePlatform &plataforma)
{
    form.setTipo("ulcera");
    form.setGravedad("grave");
    form.quePaso()->setText("Herida en el talón");
    form.queSeHizo()->setText(" Curación ");
    form.familia()->setChecked(true);
    // The answer must be queued before the click that opens the picker; a request with none queued
    // counts as cancelled.
    plataforma.queueOpenAnswer(tresFotos());
    form.fotosBoton()->click();
    QVERIFY(testkit::waitUntil([&]() { return form.elegidas().size() == 4; }));
    QCOMPARE(form.fotosBoton()->text(), "4 fotos elegidas");
}

} // namespace

// The incident is created first and its photos are uploaded afterwards, because each upload needs
// the id that the first answer returns.
void TestAnotaciones::incidenciaConFotos()
{
    Entorno e;
    testkit::FakePlatform plataforma;
    e.servicio.on("POST", QString::fromUtf8(kR1 + "/incidencias"))
            .respond(201, Json {{"id", "in-9"}, {"tipo", "ulcera"}, {"descripcion", "x"}, {"ocurrida_at", "2026-12-16T10:00:00"}});
    e.servicio.on("POST", QString::fromUtf8(kR1 + "/adjuntos")).respond(FakeResponse::empty(201));
    FormIncidencia form("r1");
    form.show();
    llenar(form, plataforma);
    QCOMPARE(plataforma.openRequests().first().value("filters").toStringList(),
             (QStringList {"jpg", "jpeg", "png", "webp", "heic"}));
    form.guardarBoton()->click();
    QVERIFY(!form.guardarBoton()->isEnabled());
    // The dialog is accepted once the uploads are through; the checks below find them all without
    // a further wait.
    QVERIFY(testkit::waitUntil([&]() { return form.result() == QDialog::Accepted; }));
    QCOMPARE(e.pedidos("POST", "/incidencias").size(), 1);
    QCOMPARE(QByteArray::fromStdString(e.pedidos("POST", "/incidencias").first().json().dump()),
             QByteArray(R"({"tipo":"ulcera","gravedad":"grave","descripcion":"Herida en el talón","acciones":"Curación","familia_avisada":true})"));
    // The uploads keep the chosen order and skip the empty file. "in-9" comes from the service's
    // answer, and the description is built from the label of the type.
    QCOMPARE(subidas(e.pedidos("POST", "/adjuntos")),
             (QStringList {"descripcion=Incidencia: Úlcera o herida;incidencia_id=in-9;archivo=a.jpg;",
                           "descripcion=Incidencia: Úlcera o herida;incidencia_id=in-9;archivo=b.png;",
                           "descripcion=Incidencia: Úlcera o herida;incidencia_id=in-9;archivo=c.heic;"}));
}

// Saving has two stages, and a retry must resume at the photo that failed, without creating the
// incident again.
void TestAnotaciones::incidenciaReintentaSoloFotos()
{
    Entorno e;
    testkit::FakePlatform plataforma;
    e.servicio.on("POST", QString::fromUtf8(kR1 + "/incidencias"))
            .respond(201, Json {{"id", "in-9"}, {"tipo", "ulcera"}, {"descripcion", "x"}, {"ocurrida_at", "2026-12-16T10:00:00"}});
    // Counts across both clicks: a.jpg is 1, b.png is 2 and refused, then the retry sends b.png as
    // 3 and c.heic as 4.
    int subidasHechas = 0;
    e.servicio.on("POST", QString::fromUtf8(kR1 + "/adjuntos")).handle([&](const FakeRequest &) {
        // The second photo is refused once.
        return ++subidasHechas == 2 ? FakeResponse::json(422, Json {{"message", "Archivo muy grande"}})
                                    : FakeResponse::empty(201);
    });
    FormIncidencia form("r1");
    form.show();
    llenar(form, plataforma);
    form.guardarBoton()->click();
    // Waits for the saving to end rather than for acceptance, since the dialog has to stay open
    // after the refusal.
    QVERIFY(testkit::waitUntil([&]() { return !form.guardando(); }));
    QVERIFY(form.isVisible());
    QVERIFY(form.error().startsWith("Archivo muy grande"));
    // The id kept here is what tells the second click that the incident already exists.
    QCOMPARE(form.creada(), std::optional<QString>("in-9"));
    QCOMPARE(form.quePaso()->text(), "Herida en el talón");
    QVERIFY(form.guardarBoton()->isEnabled());

    form.guardarBoton()->click();
    QVERIFY(testkit::waitUntil([&]() { return form.result() == QDialog::Accepted; }));
    QCOMPARE(e.pedidos("POST", "/incidencias").size(), 1);
    const QStringList archivos = subidas(e.pedidos("POST", "/adjuntos"));
    // Four and not five or six: a.jpg is not sent twice, and c.heic was not tried while b.png was
    // failing.
    QCOMPARE(archivos.size(), 4);
    QVERIFY(archivos.at(0).endsWith("archivo=a.jpg;"));
    QVERIFY(archivos.at(1).endsWith("archivo=b.png;"));
    QVERIFY(archivos.at(2).endsWith("archivo=b.png;"));
    QVERIFY(archivos.at(3).endsWith("archivo=c.heic;"));
}

// Calls the picker directly on a form that is not shown, three times: four files, then one, then a
// cancel.
void TestAnotaciones::fotosReemplazanLaEleccion()
{
    Entorno e;
    testkit::FakePlatform plataforma;
    FormIncidencia form("r1");
    QCOMPARE(form.fotosBoton()->text(), "Agregar fotos");
    plataforma.queueOpenAnswer(tresFotos());
    form.elegirFotos();
    QVERIFY(testkit::waitUntil([&]() { return form.elegidas().size() == 4; }));
    plataforma.queueOpenAnswer({{"d.jpg", "/tmp/d.jpg", "DDD"}});
    form.elegirFotos();
    // One and not five: a new choice replaces the old one instead of adding to it. The button text
    // below also changes to the singular.
    QVERIFY(testkit::waitUntil([&]() { return form.elegidas().size() == 1; }));
    QCOMPARE(form.fotosBoton()->text(), "1 foto elegida");
    form.elegirFotos(); // cancelled: the choice stays
    QVERIFY(testkit::waitUntil([&]() { return plataforma.openRequests().size() == 3; }));
    // Gives the cancelled answer time to arrive; without this the check could pass before the form
    // had reacted.
    QCoreApplication::processEvents();
    QCOMPARE(form.elegidas().first().name, "d.jpg");
}

void TestAnotaciones::listaDeIncidencias()
{
    Entorno e;
    // Replaces the empty list from Entorno. The first incident is open and names its resident, the
    // second is resolved, so one read covers both kinds of row.
    e.servicio.on("GET", QString::fromUtf8(kR1 + "/incidencias"))
            .respond(200, Json {{"data", Json::array({Json {{"id", "in-1"}, {"tipo", "caida"}, {"descripcion", "x"},
                                                             {"ocurrida_at", "2026-12-15T10:30:00"}, {"residente", "Ana Paz"}},
                                                       Json {{"id", "in-2"}, {"tipo", "salud"}, {"descripcion", "y"},
                                                             {"ocurrida_at", "2026-12-14T10:30:00"},
                                                             {"resuelta_at", "2026-12-15"}}})}});
    // Registered before the mark is triggered below; a successful PUT is what makes the tab read
    // the list again.
    e.servicio.on("PUT", kApi + "/incidencias/in-1").respond(FakeResponse::empty(204));
    IncidenciasResidente tab("r1");
    tab.resize(800, 700);
    tab.show();
    // The cards are rows of a model drawn by one view, so the test reads DatosTarjeta from the
    // model instead of looking for child widgets.
    QAbstractItemView *lista = tab.listaTarjetas()->vista();
    QVERIFY(testkit::waitUntil([&]() { return lista->model()->rowCount() == 2; }));
    // The record's own tab does not repeat the resident's name.
    const auto abierta = lista->model()->index(0, 0).data(roles::RolTarjeta).value<DatosTarjeta>();
    QCOMPARE(abierta.titulo, "Caída");
    QCOMPARE(abierta.accion, "more_vert");
    // A resolved incident has nothing left to mark.
    QVERIFY(lista->model()->index(1, 0).data(roles::RolTarjeta).value<DatosTarjeta>().accion.isEmpty());
    const int lecturas = e.pedidos("GET", "/incidencias").size();
    // The row's "⋮" (here the Menu key on it) offers the marks.
    lista->setFocus();
    // The Menu key acts on the current row of the focused view, so both must be set before the key
    // is sent.
    lista->setCurrentIndex(lista->model()->index(0, 0));
    QTest::keyClick(lista, Qt::Key_Menu);
    QMenu *menu = nullptr;
    // The cast gives null while no popup is open, or if the open one is not a menu, so the wait
    // goes on until the menu is there.
    QVERIFY(testkit::waitUntil([&]() { return (menu = qobject_cast<QMenu *>(QApplication::activePopupWidget())); }));
    QStringList marcas;
    for (QAction *a : menu->actions())
        marcas << a->text();
    QCOMPARE(marcas, (QStringList {"Marcar familia avisada", "Marcar resuelta"}));
    menu->actions().first()->trigger();
    // Triggering the action from code does not dismiss the popup, so it is closed by hand.
    menu->close();
    // One read more than before shows that the tab refreshes itself after the mark; the PUT has
    // been recorded by then.
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", "/incidencias").size() == lecturas + 1; }));
    QCOMPARE(e.servicio.requestsTo("PUT", (kApi + "/incidencias/in-1").toUtf8()).first().json(),
             (Json {{"familia_avisada", true}}));
}

// Supplies main() for this test program. The moc file is included after it because the class with
// Q_OBJECT is defined in this source file and not in a header.
QUELVARA_TEST_MAIN(TestAnotaciones)
#include "tst_anotaciones.moc"
