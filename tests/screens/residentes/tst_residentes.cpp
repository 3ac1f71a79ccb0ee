// The residents' screens driven offscreen against the fake service: the list (search pause, the
// active/discharged switch, the "Nuevo residente" button by permission), the record (load failure
// and retry, tabs by permission, bed, discharge and readmission), the form (its body, a refused
// save's messages, a blank name) and the pieces they share.

#include "core/widgets/accion_guardar.h"
#include "core/widgets/flujo.h"
#include "core/form_values.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/widgets/campos.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/user_avatar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "hasta_que_venza.h"
#include "fake_service.h"
#include "providers/quelvara_providers.h"
#include "registro_pruebas.h"
#include "screens/residentes/residente_form_screen.h"
#include "screens/residentes/residente_screen.h"
#include "screens/residentes/residentes_screen.h"
#include "screens/residentes/widgets/dialogos_residente.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include "screens/residentes/widgets/buscadores.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "screens/medicacion/medicacion_screen.h"
#include "screens/comun/de_turno_ahora.h"
#include "screens/residentes/evoluciones.h"
#include "screens/residentes/prescripcion_form_screen.h"
#include "screens/personal/personal_form_screen.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/piezas.h"
#include "core/widgets/tarjeta.h"
#include <QPainter>
#include <QAbstractSpinBox>
#include <QPlainTextEdit>

#include <QHash>
#include <QImage>
#include <QVBoxLayout>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// The full path as the fake service receives it. The client gets the part up to "/gestion/api" as
// its base, so the same constant serves to register routes, to count requests and, with "/r1" and
// an action added, to address one record.
const QString kResidentes = QStringLiteral("/gestion/api/quelvara/residentes");

// A complete active resident with a bed, an allergy and the clinical flag on. Tests change single
// keys of the returned object before registering it, and several assert its literals ("Hab 1 · A",
// "Penicilina", "cama-1", "2024-01-02"), so a new value here must be carried to those
// expectations.
Json residenteJson(const char *id, const char *nombre)
{
    return Json {{"id", id}, {"cliente_id", "cli-1"}, {"nombre", nombre}, {"dni", "123"}, {"edad", 80},
                 {"cama_id", "cama-1"}, {"cama", "Hab 1 · A"}, {"fecha_ingreso", "2024-01-02"},
                 {"ve_clinica", true}, {"alergias", "Penicilina"}, {"diagnosticos", Json::array()},
                 {"contactos", Json::array()}};
}

// What a test needs around a screen: the service, the container whose client points at it, and a
// session. The screens are not handed any of it, so a test declares this before its screen; as
// locals go in reverse order, the screen is then also destroyed first.
struct EntornoResidentes
{
    explicit EntornoResidentes(QStringList permisos = {}, QStringList roles = {})
    {
        // The session carries just the permissions and roles asked for, and it is in place before
        // a screen is built, because buttons and tabs are decided from it.
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba(permisos, roles));
        // Default replies for the list and for "r1". A test that registers the same route again
        // gets the later reply, and a later one with a condition leaves the requests it does not
        // match to these defaults.
        servicio.on("GET", kResidentes).respond(200, Json {{"data", Json::array({residenteJson("r1", "Ana Paz")})}});
        servicio.on("GET", kResidentes + "/r1").respond(200, residenteJson("r1", "Ana Paz"));
    }
    // Declared before the container on purpose: members are built in this order and destroyed in
    // the reverse one, so the service is there for as long as the container's client may use its
    // address.
    FakeService servicio;
    // Replaces the client provider with one aimed at the local service. The lambda keeps `this`,
    // so the environment has to stay where it was built: a copy or a move would leave it pointing
    // at the old object.
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    })};
    // Reads of the list that reached the service, with their queries kept. The query is not part
    // of the match, so a search or a read of the discharged residents counts here as well as the
    // plain read.
    QList<FakeRequest> lecturas() const { return servicio.requestsTo("GET", kResidentes.toUtf8()); }
    // `metodo` requests to `ruta` (a whole path) sent and not answered yet.
    int enCurso(const QByteArray &metodo, const QString &ruta)
    {
        // Asks the container's own client, the one the screens use. A request just sent may not be
        // in the service's log yet, so a test that wants to prove that nothing was sent checks
        // both this count and the log.
        return testkit::requestsUnderWay(*contenedor.read(apiClientProvider), metodo, ruta);
    }
};

// The ground under `texto` as `marco` draws it over the page: the colour most of the text's box has.
QColor sueloBajo(QWidget *marco, QWidget *texto)
{
    // The frame takes its preferred size but at least 400 pixels of width, so that the text gets a
    // real box even though the frame is never shown.
    marco->resize(marco->sizeHint().expandedTo(QSize(400, 0)));
    marco->ensurePolished();
    // Without a show there is no event loop pass to place the children, so the layout is run by
    // hand; otherwise the text's rectangle would be measured before it has its place.
    if (marco->layout())
        marco->layout()->activate();
    QImage imagen(marco->size(), QImage::Format_ARGB32);
    // The page colour goes in first, so that wherever the frame paints nothing the ground counted
    // is the page.
    imagen.fill(QColor::fromRgba(AppColors::page));
    // DrawChildren without DrawWindowBackground: the widget's default window background must not
    // cover the page colour laid down before.
    marco->render(&imagen, QPoint(), QRegion(), QWidget::DrawChildren);
    // The text's box in the frame's coordinates. When the text is the frame itself, as with the
    // care tile, the mapping gives the origin and the box is the whole widget.
    const QRect caja(texto->mapTo(marco, QPoint()), texto->size());
    QHash<QRgb, int> cuenta;
    for (int y = caja.top(); y <= caja.bottom(); ++y)
        for (int x = caja.left(); x <= caja.right(); ++x)
            ++cuenta[imagen.pixel(x, y)];
    // Black starts as the leader with a count of 0, since a missing key reads as 0, so the first
    // colour seen takes over. With 80 pixels of ground and 20 of letters the ground wins; the
    // letters' smoothed edges split into many small counts and do not matter.
    QRgb mayor = 0;
    for (auto it = cuenta.cbegin(); it != cuenta.cend(); ++it)
        if (it.value() > cuenta.value(mayor))
            mayor = it.key();
    return QColor::fromRgb(mayor);
}

// Two beds in one room, the first taken by "r9" and the second free, whatever the totals say. The
// totals are set apart from the rooms, so mapa(2, 2) claims a full house while "B" is still free,
// which lets the dialog's note be tested separately from its options.
MapaCamasModel mapa(qint64 camas, qint64 ocupadas)
{
    MapaCamasModel m;
    m.camas = camas;
    m.ocupadas = ocupadas;
    HabitacionModel h {.id = "h1", .nombre = "Hab 1"};
    h.camas << CamaModel {.id = "c1", .nombre = "A", .residenteId = QStringLiteral("r9")}
            << CamaModel {.id = "c2", .nombre = "B"};
    m.data << h;
    return m;
}

} // namespace

// Qt Test calls the private slots in the order declared. A slot ending in `_data` fills the table
// for the one without the suffix, which then runs once per row with fresh locals, so the
// environment and the screens are rebuilt for each row.
class TestResidentes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void iniciales_data();
    void iniciales();
    void columnas_data();
    void columnas();
    void tarjeta_data();
    void tarjeta();
    void direcciones();

    void busquedaConPausa();
    void activosYEgresados();
    void egresadosQueFallan();
    void nuevoSegunPermiso_data();
    void nuevoSegunPermiso();

    void fichaFallaYReintenta();
    void pestanasSegunPermiso_data();
    void pestanasSegunPermiso();
    void egresoFallidoAvisa_data();
    void egresoFallidoAvisa();
    void fichaSePliegaAngosta_data();
    void fichaSePliegaAngosta();
    void encabezadoCompacto_data();
    void encabezadoCompacto();
    void textosNombradosLegibles_data();
    void textosNombradosLegibles();
    void formularioSinTabHastaSuPrimerCampo_data();
    void formularioSinTabHastaSuPrimerCampo();
    void vistaClinica_data();
    void vistaClinica();
    void cambioDeCama_data();
    void cambioDeCama();
    void egresoRelee();
    void diagnosticoLibre();
    void contactosConSusAcciones();
    void listaReleidaAlVolver();

    void dialogoCama();
    void dialogoEgresoHastaHoy();
    void contactoPrimeroResponsable();

    void cuerpoDelFormulario_data();
    void cuerpoDelFormulario();
    void nombreVacioNoEnvia();
    void rechazoMuestraMensajes_data();
    void rechazoMuestraMensajes();
    void ingresoBorrado();
};

// The first row has outer spaces, a double space and four words: the first and last words count,
// in capitals, so "maría ... lópez" gives "ML". One word gives one letter, and a name of blanks
// gives "?" and not an empty avatar.
void TestResidentes::iniciales_data()
{
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("esperado");
    QTest::newRow("varias palabras") << QStringLiteral(" maría  del carmen lópez ") << QStringLiteral("ML");
    QTest::newRow("una") << "Ana" << "A";
    QTest::newRow("blancos") << "   " << "?";
}

void TestResidentes::iniciales()
{
    // The same name goes through the free function and both avatars, which must agree. The leading
    // `::` is needed: inside the class the plain name would find this test slot.
    QFETCH(QString, nombre);
    QFETCH(QString, esperado);
    QCOMPARE(::iniciales(nombre), esperado);
    QCOMPARE(UserAvatar::iniciales(nombre), esperado);
    QCOMPARE(AvatarResidente(nombre, 26).texto(), esperado);
}

// Widths to columns: 1000 pixels hold two cards and 2000 hold four, while 300 still gets one, the
// floor that keeps the grid from ending up with no column.
void TestResidentes::columnas_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("esperadas");
    QTest::newRow("300") << 300 << 1;
    QTest::newRow("1000") << 1000 << 2;
    QTest::newRow("2000") << 2000 << 4;
}

void TestResidentes::columnas()
{
    QFETCH(int, ancho);
    QFETCH(int, esperadas);
    QCOMPARE(GrillaResidentes::columnasPara(ancho), esperadas);
}

// The cards start as JSON text so that the model's reading is tested too, down to a record with
// only id, client and name. Missing parts leave no separator behind: without age and DNI the line
// is empty.
void TestResidentes::tarjeta_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QStringList>("etiquetas");
    QTest::newRow("activo con cama") << QByteArray(R"({"id":"1","cliente_id":"c","nombre":"A","edad":84,"dni":"12345678","cama":"Hab 1 · A","movilidad":"Andador"})")
                                     << "84 años · DNI 12345678" << QStringList {"Hab 1 · A", "Andador"};
    QTest::newRow("activo sin cama") << QByteArray(R"({"id":"1","cliente_id":"c","nombre":"A"})") << ""
                                     << QStringList {"Sin cama"};
    // A discharged resident who still carries a bed shows only the discharge label, never the bed
    // "X". The stored "2024-03-05" reads 05/03/2024, after the reason, or after "Egreso" when no
    // reason was stored.
    QTest::newRow("fallecimiento") << QByteArray(R"({"id":"1","cliente_id":"c","nombre":"A","cama":"X","egreso_at":"2024-03-05","motivo_egreso":"fallecimiento"})")
                                   << "" << QStringList {"Fallecimiento 05/03/2024"};
    QTest::newRow("egreso sin motivo") << QByteArray(R"({"id":"1","cliente_id":"c","nombre":"A","egreso_at":"2024-03-05"})")
                                       << "" << QStringList {"Egreso 05/03/2024"};
}

void TestResidentes::tarjeta()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, linea);
    QFETCH(QStringList, etiquetas);
    const ResidenteModel r = ResidenteModel::fromJson(Json::parse(json.toStdString()));
    QCOMPARE(TarjetaResidente::linea(r), linea);
    // Only the texts are compared against the table, in order, so moving a label is a failure as
    // much as changing its words.
    QStringList textos;
    for (const Etiqueta &e : TarjetaResidente::etiquetas(r))
        textos << e.texto;
    QCOMPARE(textos, etiquetas);
    // The colour is checked for an active resident without a bed, where the first label is "Sin
    // cama". The discharged one is left out because the "egreso sin motivo" row has no bed either,
    // and its first label is the discharge.
    if (!r.egresado() && !r.cama)
        QCOMPARE(TarjetaResidente::etiquetas(r).first().color, QColor(0xE8, 0x89, 0x6B));
}

void TestResidentes::direcciones()
{
    // A stored text cannot add a query or another part to the call address.
    QCOMPARE(direccionTelefono("011 4478?x=1#a"), "tel:011%204478%3Fx%3D1%23a");
    // Traced: the digits are 0 11 15 44782291; the leading 0 and the mobile prefix 15 go, 549 is
    // put in front, and 5491144782291 is left. The dash and the spaces go with the rest that is
    // not a digit.
    QCOMPARE(direccionWhatsapp("011 15 4478-2291"), "https://wa.me/5491144782291");
}

void TestResidentes::busquedaConPausa()
{
    // Installed before the screen exists, so that the search pause runs on this clock and moves
    // only with advance(). Real time spent waiting for a reply cannot trigger a search.
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    EntornoResidentes e;
    ResidentesScreen pantalla;
    pantalla.resize(1000, 700);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla.residentes()->rowCount() == 1; }));
    QCOMPARE(e.lecturas().size(), 1);

    // The letters go in at 0, 200, 400 and 600 ms, and the loop ends at 800. Each one restarts the
    // pause, so although 800 ms have gone by since the first letter, only 200 have since the last
    // and the list has been read just once.
    for (const char *letra : {"a", "n", "í", "t"}) {
        testkit::typeText(pantalla.busqueda(), QString::fromUtf8(letra));
        reloj.advance(200ms);
    }
    QCOMPARE(e.lecturas().size(), 1);
    // At 900 ms the last letter is 300 ms old and the pause is over. One request goes out with the
    // whole text, not one for each letter.
    reloj.advance(100ms);
    QVERIFY(testkit::waitUntil([&]() { return e.lecturas().size() == 2; }));
    QCOMPARE(e.lecturas().last().queryValue("search"), QStringLiteral("anít"));

    // Clearing the box waits the same pause. The list is then read with no "search" parameter at
    // all, which is different from sending an empty one.
    pantalla.busqueda()->clear();
    reloj.advance(300ms);
    QVERIFY(testkit::waitUntil([&]() { return e.lecturas().size() == 3; }));
    QVERIFY(!e.lecturas().last().hasQueryItem("search"));
}

void TestResidentes::activosYEgresados()
{
    EntornoResidentes e;
    // The condition keeps this empty reply for the discharged residents. The first read has no
    // such filter value, falls through to the default route and gives the one active resident, so
    // the two lists can be told apart by their row counts.
    e.servicio.on("GET", kResidentes)
            .onlyIf([](const FakeRequest &r) { return r.queryValue("estado") == "egresados"; })
            .respond(200, Json {{"data", Json::array()}});
    ResidentesScreen pantalla;
    pantalla.resize(1000, 700);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla.residentes()->rowCount() == 1; }));
    QVERIFY(pantalla.activos()->isChecked());

    QTest::mouseClick(pantalla.egresados(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return pantalla.residentes()->rowCount() == 0; }));
    QVERIFY(pantalla.egresados()->isChecked());
    QCOMPARE(e.lecturas().last().queryValue("estado"), QStringLiteral("egresados"));
    // An empty answer is content, not a failure: the list itself reports being empty and carries
    // its own text. The label is looked for by its words, as it has no object name to go by here.
    QVERIFY(pantalla.lista()->vacia());
    const auto textos = pantalla.lista()->findChildren<QLabel *>();
    QVERIFY(std::any_of(textos.begin(), textos.end(),
                        [](QLabel *l) { return l->text() == "No hay residentes egresados."; }));
    e.contenedor.set(verEgresadosProvider, false);
}

// The filter changed and its read failed: the error page, not the active residents under
// "Egresados"; "Reintentar" reads the dismissed ones again.
void TestResidentes::egresadosQueFallan()
{
    EntornoResidentes e;
    auto egresados = [](const FakeRequest &r) { return r.queryValue("estado") == "egresados"; };
    // A 200 whose body is a lone brace: the status is fine and the failure comes from reading the
    // JSON, so the error page must not depend on the status code alone.
    e.servicio.on("GET", kResidentes).onlyIf(egresados).respondBytes(200, "{", "application/json");
    ResidentesScreen pantalla;
    pantalla.resize(1000, 700);
    pantalla.show();
    // The active residents must be on screen first. Without rows already loaded the test could not
    // tell whether the old ones stay visible under the other filter.
    QVERIFY(testkit::waitUntil([&]() { return pantalla.residentes()->rowCount() == 1; }));
    QVERIFY(pantalla.lista()->isVisible());

    QTest::mouseClick(pantalla.egresados(), Qt::LeftButton);
    QVERIFY(!pantalla.lista()->isVisible()); // the active residents are gone at once
    QVERIFY(testkit::waitUntil([&]() { return pantalla.vista()->estado() == VistaAsincrona::Estado::error; }));
    QVERIFY(!pantalla.lista()->isVisible());
    QCOMPARE(pantalla.vista()->findChild<QLabel *>("vistaErrorTexto")->text(), "No pudimos cargar los residentes.");
    QVERIFY(pantalla.egresados()->isChecked());
    QVERIFY(pantalla.activos()->isVisible() && pantalla.activos()->isEnabled()); // the filter stays usable

    // Counted right before the retry, so that the button is shown to cause exactly one read, still
    // with the filter that failed.
    const qsizetype antes = e.lecturas().size();
    e.servicio.on("GET", kResidentes).onlyIf(egresados).respond(200, Json {{"data", Json::array()}});
    QTest::mouseClick(pantalla.vista()->findChild<QPushButton *>("botonReintentar"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return pantalla.vista()->estado() == VistaAsincrona::Estado::contenido; }));
    QCOMPARE(e.lecturas().size(), antes + 1);
    QCOMPARE(e.lecturas().last().queryValue("estado"), QStringLiteral("egresados"));
    QCOMPARE(pantalla.residentes()->rowCount(), 0);
}

// The administrator row has the role and no permission, so the button has to accept either one.
void TestResidentes::nuevoSegunPermiso_data()
{
    QTest::addColumn<QStringList>("permisos");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("visible");
    QTest::newRow("sin permiso") << QStringList() << QStringList() << false;
    QTest::newRow("modificar_clientes") << QStringList {"modificar_clientes"} << QStringList() << true;
    QTest::newRow("administrador") << QStringList() << QStringList {"admin_comercio"} << true;
}

void TestResidentes::nuevoSegunPermiso()
{
    QFETCH(QStringList, permisos);
    QFETCH(QStringList, roles);
    QFETCH(bool, visible);
    EntornoResidentes e(permisos, roles);
    ResidentesScreen pantalla;
    pantalla.resize(1000, 700);
    pantalla.show();
    // Checked right after show(), with no wait: the button depends on the session, not on the
    // list's reply.
    QCOMPARE(pantalla.nuevo()->isVisible(), visible);
}

void TestResidentes::fichaFallaYReintenta()
{
    EntornoResidentes e;
    e.servicio.on("GET", kResidentes + "/r1").respond(200, Json {{"id", 5}}); // a reply of the wrong shape
    ResidenteScreen pantalla("r1");
    pantalla.resize(1000, 700);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla.vista()->estado() == VistaAsincrona::Estado::error; }));
    QCOMPARE(pantalla.findChild<QLabel *>("vistaErrorTexto")->text(), "No pudimos cargar la ficha.");

    // Registered only once the error page is up, so the content that follows can come from nothing
    // but the retry's new read. The bed and the allergies checked below show that the page was
    // built from that second reply.
    e.servicio.on("GET", kResidentes + "/r1").respond(200, residenteJson("r1", "Ana Paz"));
    QTest::mouseClick(pantalla.findChild<QPushButton *>("botonReintentar"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return pantalla.residente().has_value(); }));
    QCOMPARE(pantalla.findChild<QLabel *>("estadoResidente")->text(), "Hab 1 · A");
    QCOMPARE(pantalla.findChild<QLabel *>("textoAlergias")->text(), "Alergias: Penicilina");
}

// The two permissions act apart: the clinical one takes the record from one tab to seven and gives
// no editing buttons, while the editing one gives the buttons and leaves the single tab.
void TestResidentes::pestanasSegunPermiso_data()
{
    QTest::addColumn<QStringList>("permisos");
    QTest::addColumn<int>("pestanas");
    QTest::addColumn<bool>("acciones");
    QTest::newRow("sin permisos") << QStringList() << 1 << false;
    QTest::newRow("clínica") << QStringList {"ver_historia_clinica"} << 7 << false;
    QTest::newRow("edición") << QStringList {"modificar_clientes"} << 1 << true;
}

void TestResidentes::pestanasSegunPermiso()
{
    QFETCH(QStringList, permisos);
    QFETCH(int, pestanas);
    QFETCH(bool, acciones);
    EntornoResidentes e(permisos);
    ResidenteScreen pantalla("r1");
    pantalla.resize(1000, 700);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla.residente().has_value(); }));
    QCOMPARE(pantalla.tabs()->count(), pestanas);
    // Two ways of not offering an action: without permission the bed and discharge buttons are not
    // created at all, while the edit button exists and is hidden. The account button is there with
    // any of these permissions, or with none.
    QCOMPARE(pantalla.findChild<QPushButton *>("botonCambiarCama") != nullptr, acciones);
    QCOMPARE(pantalla.findChild<QPushButton *>("botonEgreso") != nullptr, acciones);
    QVERIFY(pantalla.findChild<QPushButton *>("botonCuenta"));
    QCOMPARE(pantalla.findChild<QWidget *>("editarResidente")->isVisible(), acciones);
    // Whoever sees the diagnoses (the resident's clinical flag is on here) adds and removes them.
    QVERIFY(pantalla.findChild<QPushButton *>("agregarDiagnostico"));
}

void TestResidentes::fichaSePliegaAngosta_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<bool>("plegada");
    QTest::newRow("ancha") << 1200 << false;
    QTest::newRow("angosta") << 560 << true;
}

// On a narrow window the Ficha's two cards go one under the other and its buttons wrap, all
// inside the window; on a wide one the column follows the window (up to 900) and the cards share a
// row. A long note is shown whole either way.
void TestResidentes::fichaSePliegaAngosta()
{
    QFETCH(int, ancho);
    QFETCH(bool, plegada);
    EntornoResidentes e({"modificar_clientes"});
    Json r = residenteJson("r1", "Ana Paz");
    r["observaciones"] = "Le gusta escuchar tango por la tarde. Usa audífono del lado izquierdo y prefiere "
                         "que le hablen despacio; se desorienta a la noche y pide la luz del pasillo prendida.";
    e.servicio.on("GET", kResidentes + "/r1").respond(200, r);
    ResidenteScreen pantalla("r1");
    // Half of the final width: 600 before 1200, and 280 before 560. The cards are thus first laid
    // out at a width that is not the one checked, and a fold decided once at construction would
    // show.
    pantalla.resize(ancho / 2, 700);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla.residente().has_value(); }));
    // Built on a narrow window and then widened: the column follows.
    pantalla.resize(ancho, 700);
    auto *bloques = pantalla.findChild<FilaPlegable *>("bloquesFicha");
    QVERIFY(bloques);
    auto *columna = pantalla.findChild<QWidget *>("columnaFicha");
    QVERIFY(columna);
    // The new width reaches the column and its cards through the layouts' posted requests.
    const auto sigueLaVentana = [&]() { return qAbs(columna->width() - std::min(900, columna->parentWidget()->width())) <= 2; };
    // The result of the wait is left aside on purpose. If the time runs out, the checks below fail
    // with the actual widths in the message and not with a bare false.
    testkit::waitUntil([&]() { return bloques->plegada() == plegada && sigueLaVentana(); });
    // Delivers the layout requests still queued, so that the buttons and the note are measured in
    // their final place.
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCOMPARE(bloques->plegada(), plegada);
    QVERIFY2(sigueLaVentana(),
             qPrintable(QStringLiteral("%1 in %2").arg(columna->width()).arg(columna->parentWidget()->width())));
    for (const char *nombre : {"botonCuenta", "botonCambiarCama", "botonEgreso"}) {
        auto *b = pantalla.findChild<QPushButton *>(nombre);
        QVERIFY(b);
        // The button's box in the window's coordinates, because its own position is relative to
        // whichever row holds it. A right edge beyond the window's width means the buttons did not
        // wrap.
        const QRect r(b->mapTo(&pantalla, QPoint(0, 0)), b->size());
        QVERIFY2(r.right() <= pantalla.width(), nombre);
    }
    auto *nota = pantalla.findChild<QWidget *>("datoObservaciones")->findChild<QLabel *>("datoValor");
    QVERIFY(nota);
    // heightForWidth() is the height that the wrapped text needs at the label's present width. A
    // label lower than that would cut the note's last lines.
    QVERIFY2(nota->height() >= nota->heightForWidth(nota->width()),
             qPrintable(QStringLiteral("%1 < %2").arg(nota->height()).arg(nota->heightForWidth(nota->width()))));
}

// The third row is as wide as the second and is compact all the same: the height decides, not the
// width.
void TestResidentes::encabezadoCompacto_data()
{
    QTest::addColumn<int>("ancho");
    QTest::addColumn<int>("alto");
    QTest::addColumn<bool>("compacto");
    QTest::newRow("800 x 600") << 800 << 600 << true;
    QTest::newRow("1440 x 900") << 1440 << 900 << false;
    QTest::newRow("1440 x 650") << 1440 << 650 << true;
}

// On a short window the record's header (avatar, name, bed) folds into the title row, which then
// reads the bed: the tabs start right under the title row and keep more than three fifths of the
// window (under the program's bar); a tall window shows the header.
void TestResidentes::encabezadoCompacto()
{
    QFETCH(int, ancho);
    QFETCH(int, alto);
    QFETCH(bool, compacto);
    EntornoResidentes e({"modificar_clientes", "ver_historia_clinica"});
    AppNavigator nav;
    auto *pantalla = new ResidenteScreen("r1");
    nav.push(pantalla);
    nav.resize(ancho, alto);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla->residente().has_value(); }));
    // The choice between the two headers follows the window's size, so the pending resize and
    // layout events have to run before it is read.
    QApplication::processEvents();
    QCOMPARE(pantalla->compacta(), compacto);
    auto *encabezado = pantalla->findChild<QWidget *>("encabezadoResidente");
    auto *enBarra = pantalla->findChild<QLabel *>("estadoResidenteBarra");
    QVERIFY(encabezado && enBarra);
    // Exactly one of the two shows the bed at a time. The label in the title row holds its text
    // even while it is hidden, so going compact needs no new read.
    QCOMPARE(encabezado->isVisible(), !compacto);
    QCOMPARE(enBarra->isVisible(), compacto);
    QCOMPARE(enBarra->text(), QStringLiteral("Hab 1 · A"));
    if (compacto) {
        const QWidget *fila = pantalla->findChild<QWidget *>("filaTitulo");
        // Both positions are taken in the screen's coordinates. Equality leaves no gap at all: any
        // remainder of the hidden header, even an empty margin, would push the tabs down and fail
        // here.
        QCOMPARE(pantalla->tabs()->mapTo(pantalla, QPoint()).y(), fila->mapTo(pantalla, QPoint()).y() + fila->height());
        const int contenido = pantalla->tabs()->currentWidget()->height();
        // Three fifths in whole numbers, without rounding: a window 600 high needs a tab page of
        // at least 360 pixels, and one of 650 needs 390.
        QVERIFY2(contenido * 10 >= alto * 6, qPrintable(QString::number(contenido)));
    }
    // Back to a tall window: the header comes back.
    nav.resize(ancho, 900);
    QApplication::processEvents();
    QVERIFY(encabezado->isVisible());
    QVERIFY(!enBarra->isVisible());
}

// Each text picks a branch of the test below. The last branch takes whatever the others do not
// name, so a new row without its own branch would measure the "Comida" tile under another name.
void TestResidentes::textosNombradosLegibles_data()
{
    QTest::addColumn<QString>("texto");
    QTest::newRow("De turno ahora") << "De turno ahora";
    QTest::newRow("omitidas") << "omitidas";
    QTest::newRow("No se dio") << "No se dio";
    QTest::newRow("libres") << "libres";
    QTest::newRow("Comida") << "Comida";
}

// Texts drawn in a colour of their own (a shift's, a kind of care's) or in a tone read at 4.5:1 or
// more on the ground they are drawn on: the text colour the widget paints with against the ground
// rendered under it. The worst of the demo shifts' colours counts for the shift's block.
void TestResidentes::textosNombradosLegibles()
{
    QFETCH(QString, texto);
    // Applied before any widget is built, because both the letters' and the grounds' colours come
    // from the theme.
    AppTheme::light().applyToApplication();
    // 21:1 is the highest contrast there is, black on white, so the first measure always replaces
    // it or equals it, and afterwards the lowest is kept.
    double peor = 21;
    // Measures one widget and keeps the worst ratio so far. The palette role is passed in because
    // a label paints its text with WindowText and a button with ButtonText; reading the wrong one
    // would measure a colour that is not on screen. Polishing comes first, as styling may change
    // the palette.
    const auto medir = [&](QWidget *marco, QWidget *t, QPalette::ColorRole rol) {
        t->ensurePolished();
        const QColor letra = t->palette().color(rol);
        const QColor suelo = sueloBajo(marco, t);
        const double r = AppTheme::contraste(letra, suelo);
        qInfo("%s: %s on %s, %.2f:1", qPrintable(texto), qPrintable(letra.name()), qPrintable(suelo.name()), r);
        peor = std::min(peor, r);
    };
    if (texto == QLatin1String("De turno ahora")) {
        // The block takes its colours from the shift's own, so one shift is not enough: all four
        // go through `medir` and the least legible one decides.
        for (const char *color : {"#E8A23C", "#3D8FD1", "#6B4E9B", "#1FA6A6"}) {
            TurnoAhoraModel turno;
            turno.franja.nombre = QStringLiteral("Mañana");
            turno.franja.color = QString::fromLatin1(color);
            DeTurnoAhora::Bloque bloque(texto, turno, true);
            medir(&bloque, bloque.findChild<QLabel *>("bloqueTitulo"), QPalette::WindowText);
        }
    } else if (texto == QLatin1String("omitidas")) {
        // The round's figure tile: a panel in the warning tone holding its value in that tone.
        QFrame cifra;
        // The panel takes the same tone as the number inside it, which is the hard case: letters
        // and ground are shades of one colour and not dark on white.
        AppTheme::darRol(&cifra, QStringLiteral("panel"), AppTheme::nombreTono(AppTheme::tone(Tone::Warning)));
        auto *col = new QVBoxLayout(&cifra);
        QLabel *valor = operaciones::texto(QStringLiteral("2"), QStringLiteral("cifra"),
                                           AppTheme::nombreTono(AppTheme::tone(Tone::Warning)));
        col->addWidget(valor);
        medir(&cifra, valor, QPalette::WindowText);
    } else if (texto == QLatin1String("No se dio")) {
        // The round's row shows it as a chip in the warning tone: its letters (the darkest pixels)
        // against the chip's ground (the commonest coloured pixel), as the list paints them.
        DatosTarjeta t;
        // The chip is the only content given to the card. No title or subtitle competes with it,
        // so the darkest pixels of the picture can be taken as the chip's letters.
        t.chips << ChipTarjeta {QStringLiteral("No se dio: Se negó"), Tone::Warning, {}};
        // The height is asked for at the same 420 pixels of width that are painted. With another
        // width the chip could wrap differently and be cut off.
        QImage imagen(420, DelegadoTarjeta::alto(t, DelegadoTarjeta::Estilo::tarjeta, 420), QImage::Format_ARGB32);
        imagen.fill(QColor::fromRgba(AppColors::page));
        {
            // The painter lives in its own block so that it has finished with the image before the
            // pixels are read.
            QPainter p(&imagen);
            DelegadoTarjeta::pintar(&p, imagen.rect(), t, DelegadoTarjeta::Estilo::tarjeta, QStyle::State_Enabled, 1.0);
        }
        QHash<QRgb, int> cuenta;
        QColor letra = Qt::white;
        for (int y = 0; y < imagen.height(); ++y)
            for (int x = 0; x < imagen.width(); ++x) {
                const QColor c = imagen.pixelColor(x, y);
                // Near-grey pixels are left out of the count. Otherwise the page or the card, much
                // larger than the chip, would win as its ground: a plain grey has saturation 0 and
                // is skipped.
                if (c.saturation() > 20)
                    ++cuenta[c.rgb()];
                // Letters are smoothed at the edges, so their pixels come in many shades. The
                // darkest one stands for the ink itself; the search starts from white so that the
                // first darker pixel replaces it.
                if (c.lightness() < letra.lightness())
                    letra = c;
            }
        // Black with a count of 0 until a coloured pixel is found. If the chip painted no colour
        // at all, black would remain as the ground, and dark letters against it would fail the
        // check rather than pass unnoticed.
        QRgb suelo = 0;
        for (auto it = cuenta.cbegin(); it != cuenta.cend(); ++it)
            if (it.value() > cuenta.value(suelo))
                suelo = it.key();
        const double r = AppTheme::contraste(letra, QColor::fromRgb(suelo));
        qInfo("%s: %s on %s, %.2f:1", qPrintable(texto), qPrintable(letra.name()), qPrintable(QColor::fromRgb(suelo).name()), r);
        peor = std::min(peor, r);
    } else if (texto == QLatin1String("libres")) {
        // The summary card of the beds: a card holding the count in the attention tone.
        QFrame tarjeta;
        // Set before the card is measured, since the property is what marks this plain frame as a
        // card for the theme.
        tarjeta.setProperty("card", true);
        auto *col = new QVBoxLayout(&tarjeta);
        auto *l = new QLabel(QStringLiteral("2 libres · 1 residente sin cama"));
        AppTheme::darRol(l, {}, QStringLiteral("atencion"));
        col->addWidget(l);
        medir(&tarjeta, l, QPalette::WindowText);
    } else {
        // The care panel needs a session and a service, unlike the other pieces. The environment
        // is declared first so that it outlives the panel.
        EntornoResidentes e({"ver_historia_clinica"});
        CuidadosResidente cuidados(QStringLiteral("r1"));
        QToolButton *tile = cuidados.tile(QStringLiteral("comida"));
        QVERIFY(tile);
        // The tile is frame and text at once: it paints its own ground and its own caption, hence
        // the button's text colour.
        medir(tile, tile, QPalette::ButtonText);
    }
    QVERIFY2(peor >= 4.5, qPrintable(QString::number(peor)));
}

// "personal" is not compared by name in the test: it is what remains after the other two, so a new
// form needs its own branch besides its row.
void TestResidentes::formularioSinTabHastaSuPrimerCampo_data()
{
    QTest::addColumn<QString>("formulario");
    QTest::newRow("residente") << "residente";
    QTest::newRow("indicación") << "prescripcion";
    QTest::newRow("personal") << "personal";
}

// A form opens with the keyboard in its first field: the Tabs from the focus at opening to the
// field that reads first (the highest, then leftmost, editable field of the page) are none.
void TestResidentes::formularioSinTabHastaSuPrimerCampo()
{
    QFETCH(QString, formulario);
    // One session that suits the three forms: the resident's, the prescription's and, through the
    // administrator role, the staff's.
    EntornoResidentes e({"modificar_clientes", "ver_historia_clinica"}, {UserModel::kAdminRole});
    AppNavigator nav;
    nav.resize(1440, 900);
    // A plain page goes underneath, so that the form is opened on top of another one and has to
    // take the focus over, as it does from a list.
    nav.push(new QWidget);
    nav.show();
    QApplication::setActiveWindow(&nav);
    // Keyboard focus belongs to the active window. Without this wait focusWidget() could be null
    // for reasons that have nothing to do with the form.
    QVERIFY(QTest::qWaitForWindowActive(&nav));
    AppScaffold *form = nullptr;
    if (formulario == QLatin1String("residente"))
        form = new ResidenteFormScreen(std::nullopt);
    else if (formulario == QLatin1String("prescripcion"))
        form = new PrescripcionFormScreen(QStringLiteral("r1"), std::nullopt);
    else
        form = new PersonalFormScreen(std::nullopt);
    nav.push(form);
    // The page is laid out (the field that reads first is found by where it stands) once the
    // layouts' posted requests ran.
    QVERIFY(testkit::waitUntil([&]() { return nav.currentPage() == form && form->isVisible(); }));
    QCoreApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QWidget *primero = nullptr;
    // Reading order: the higher widget first and, at the same height, the one further left. A
    // field at (200, 50) comes before one at (10, 80), but after one at (10, 50). Both points are
    // mapped to the form because the fields have different parents.
    const auto antes = [](QWidget *a, QWidget *b, QWidget *raiz) {
        const QPoint pa = a->mapTo(raiz, QPoint()), pb = b->mapTo(raiz, QPoint());
        return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
    };
    for (QWidget *w : form->cuerpo()->findChildren<QWidget *>()) {
        const auto *linea = qobject_cast<QLineEdit *>(w);
        // What counts as a field: a line that can be edited, a list, a number or date box, or a
        // long text. A read-only line is passed over, since nothing can be typed in it.
        const bool campo = (linea && !linea->isReadOnly()) || qobject_cast<QComboBox *>(w)
                           || qobject_cast<QAbstractSpinBox *>(w) || qobject_cast<QPlainTextEdit *>(w);
        // Hidden, disabled or mouse-only fields cannot be reached with Tab, so they are not
        // candidates. The one kept is the earliest so far in reading order.
        if (campo && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)
            && (!primero || antes(w, primero, form)))
            primero = w;
    }
    QVERIFY(primero);
    int tabs = 0;
    // The number of presses is capped at 60, so that a field outside the Tab chain ends in a
    // failed comparison and not in an endless loop. When the form opens in the right field the
    // body never runs.
    while (QApplication::focusWidget() != primero && tabs < 60) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &nav, Qt::Key_Tab);
        ++tabs;
    }
    qInfo("%s: %d Tabs to %s", qPrintable(formulario), tabs, qPrintable(primero->accessibleName()));
    QCOMPARE(tabs, 0);
}

void TestResidentes::egresoFallidoAvisa_data()
{
    QTest::addColumn<int>("estado"); // 0: no reply ever comes
    QTest::addColumn<QString>("aviso");
    QTest::addColumn<bool>("relee"); // the record is read again
    // A refusal is an answer: nothing changed, so the record stays as it is. With no answer the
    // service may have readmitted the resident or not, and only a new read can tell.
    QTest::newRow("rechazado") << 500 << "No se pudo reingresar: Servicio caído" << false;
    QTest::newRow("sin respuesta") << 0 << AccionGuardar::mensajeSinRespuesta() << true;
}

void TestResidentes::egresoFallidoAvisa()
{
    QFETCH(int, estado);
    QFETCH(QString, aviso);
    QFETCH(bool, relee);
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    EntornoResidentes e({"modificar_clientes"});
    // Kept by reference because the route gets its behaviour just below, according to the row.
    FakeRoute &reingreso = e.servicio.on("POST", kResidentes + "/r1/reingreso");
    if (estado == 0)
        reingreso.hang();
    else
        reingreso.respond(estado, Json {{"message", "Servicio caído"}});
    AppNavigator nav;
    auto *pantalla = new ResidenteScreen("r1");
    nav.push(pantalla);
    nav.resize(1000, 700);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla->residente().has_value(); }));
    const auto lecturas = [&]() { return e.servicio.requestsTo("GET", (kResidentes + "/r1").toUtf8()).size(); };
    // The opening read is already in the log, so what counts afterwards is the difference from
    // this number.
    const auto pedidosAntes = lecturas();
    pantalla->reingresar();
    // With a route that hangs no reply will ever end the request; its time limit has to run out,
    // and that happens on the fake clock, which is why the wait is given the clock.
    QVERIFY(testkit::hastaQueVenza(reloj, [&]() { return SnackBar::current(pantalla) != nullptr; }));
    QCOMPARE(SnackBar::current(pantalla)->text(), aviso);
    if (relee) {
        QVERIFY(testkit::waitUntil([&]() { return lecturas() == pedidosAntes + 1; }));
    } else {
        // Proving that something did not happen: pending events get their chance to send a read,
        // then no read may be under way and the log may not have grown.
        QCoreApplication::processEvents();
        QCOMPARE(e.enCurso("GET", kResidentes + "/r1"), 0);
        QCOMPARE(lecturas(), pedidosAntes);
    }
    // One POST in both cases: a readmission without an answer is not sent again on its own, as the
    // first may have been carried out.
    QCOMPARE(e.servicio.requestsTo("POST", (kResidentes + "/r1/reingreso").toUtf8()).size(), 1);
}

void TestResidentes::vistaClinica_data()
{
    QTest::addColumn<bool>("veClinica");
    QTest::newRow("ve la clínica") << true;
    QTest::newRow("no la ve") << false;
}

void TestResidentes::vistaClinica()
{
    // The user may see clinical records; the service says whether this resident's is shown.
    QFETCH(bool, veClinica);
    EntornoResidentes e({"ver_historia_clinica"});
    Json j = residenteJson("r1", "Ana Paz");
    // Only the flag changes between the rows: the allergies, the doctor and the diagnosis are in
    // both replies. The screen must hide them because of the flag, and not because the data
    // happens to be missing.
    j["ve_clinica"] = veClinica;
    j["medico_cabecera"] = "Dra. Ruiz";
    j["diagnosticos"] = Json::array({Json {{"id", "d1"}, {"cie10", "I10"}, {"descripcion", "Hipertensión"}}});
    e.servicio.on("GET", kResidentes + "/r1").respond(200, j);
    ResidenteScreen pantalla("r1");
    pantalla.resize(1000, 700);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla.residente().has_value(); }));
    // The permission is the same in both rows, so what is checked is that it does not suffice: the
    // resident's flag has to agree. The widgets are absent, not merely hidden.
    QCOMPARE(pantalla.findChild<QWidget *>("bannerAlergias") != nullptr, veClinica);
    QCOMPARE(pantalla.findChild<QWidget *>("datoMedico") != nullptr, veClinica);
    QCOMPARE(pantalla.findChild<QWidget *>("diagnosticosResidente") != nullptr, veClinica);
}

void TestResidentes::cambioDeCama_data()
{
    QTest::addColumn<int>("estado");
    QTest::addColumn<QString>("aviso"); // empty: the record is read again
    QTest::newRow("asignada") << 204 << "";
    QTest::newRow("rechazada") << 422 << "La cama ya está ocupada.";
}

void TestResidentes::cambioDeCama()
{
    QFETCH(int, estado);
    QFETCH(QString, aviso);
    EntornoResidentes e({"modificar_clientes"});
    // One room with bed A taken by another resident and bed B free, so the dialog has exactly one
    // bed to offer.
    Json habitaciones {{"data", Json::array({Json {{"id", "h1"}, {"nombre", "Hab 1"},
                                                   {"camas", Json::array({Json {{"id", "c1"}, {"nombre", "A"}, {"residente_id", "r9"}},
                                                                          Json {{"id", "c2"}, {"nombre", "B"}}})}}})},
                       {"resumen", {{"camas", 2}, {"ocupadas", 1}}}, {"sin_cama", Json::array()}};
    e.servicio.on("GET", "/gestion/api/quelvara/habitaciones").respond(200, habitaciones);
    e.servicio.on("POST", kResidentes + "/r1/cama")
            .respond(estado, estado == 204 ? Json() : Json {{"message", "La cama ya está ocupada."}});
    AppNavigator nav;
    auto *pantalla = new ResidenteScreen("r1");
    nav.push(pantalla);
    nav.resize(1000, 700);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla->residente().has_value(); }));
    const QByteArray ficha = (kResidentes + "/r1").toUtf8();
    pantalla->cambiarCama();
    CamaDialog *d = nullptr;
    // The dialog is assigned inside the condition, since it appears only after the bed map
    // arrives. The && keeps isVisible() from being called while nothing has been found.
    QVERIFY(testkit::waitUntil([&]() { return (d = nav.findChild<CamaDialog *>()) && d->isVisible(); }));
    // Leaving the bed is offered because this resident has one, and it comes first, so index 1 is
    // the free bed "B". Bed A belongs to "r9" and is not in the list.
    QCOMPARE(d->opciones(), (QStringList {"Sacarlo de la cama", "Hab 1 · B"}));
    d->elegir(1);
    QVERIFY(testkit::waitUntil([&]() { return e.servicio.requestsTo("POST", (kResidentes + "/r1/cama").toUtf8()).size() == 1; }));
    QCOMPARE(e.servicio.requestsTo("POST", (kResidentes + "/r1/cama").toUtf8()).first().json().dump(), R"({"cama_id":"c2"})");
    if (aviso.isEmpty()) {
        // Two reads: the one that opened the record and the one after the change. The new bed
        // comes from the service and is not written into the page by hand.
        QVERIFY(testkit::waitUntil([&]() { return e.servicio.requestsTo("GET", ficha).size() == 2; }));
    } else {
        QVERIFY(testkit::waitUntil([&]() { return SnackBar::current(pantalla) != nullptr; }));
        QCOMPARE(SnackBar::current(pantalla)->text(), aviso);
        QCoreApplication::processEvents();
        // After a refusal the page keeps what it had: no read under way, only the opening one in
        // the log, and the old bed still in the header.
        QCOMPARE(e.enCurso("GET", QString::fromUtf8(ficha)), 0);
        QCOMPARE(e.servicio.requestsTo("GET", ficha).size(), 1);
        QCOMPARE(pantalla->findChild<QLabel *>("estadoResidente")->text(), "Hab 1 · A");
    }
}

void TestResidentes::egresoRelee()
{
    // The day is fixed because the discharge date proposed by the dialog is today, and the body
    // sent is compared to the letter.
    FakeClock reloj(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    FakeClock::Installed instalado(reloj);
    EntornoResidentes e({"modificar_clientes"});
    e.servicio.on("POST", kResidentes + "/r1/egreso").respond(204, Json());
    AppNavigator nav;
    auto *pantalla = new ResidenteScreen("r1");
    nav.push(pantalla);
    nav.resize(1000, 700);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla->residente().has_value(); }));
    Json egresado = residenteJson("r1", "Ana Paz");
    egresado["egreso_at"] = "2026-12-16";
    egresado["motivo_egreso"] = "traslado";
    // Replaced after the first load and before the action: the page opens with an active resident,
    // and only the read that follows the discharge can bring the discharged one.
    e.servicio.on("GET", kResidentes + "/r1").respond(200, egresado);
    pantalla->egresar();
    EgresoDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&]() { return (d = nav.findChild<EgresoDialog *>()) && d->isVisible(); }));
    // Setting the index from code does not emit `activated`, which Qt keeps for the user's own
    // choice, so the signal is sent by hand. Index 1 is "traslado", as the body below confirms.
    d->motivo()->setCurrentIndex(1);
    Q_EMIT d->motivo()->activated(1);
    d->findChild<QPushButton *>("confirmarEgreso")->click();
    // The optional is tested before it is used, so that the condition is also valid at a moment
    // when the page holds no record.
    QVERIFY(testkit::waitUntil([&]() { return pantalla->residente() && pantalla->residente()->egresado(); }));
    QCOMPARE(e.servicio.requestsTo("POST", (kResidentes + "/r1/egreso").toUtf8()).first().json().dump(),
             R"({"fecha":"2026-12-16","motivo":"traslado"})");
    QCOMPARE(pantalla->findChild<QLabel *>("estadoResidente")->text(), "Egresado · Traslado");
    // The actions follow the state: readmission takes the place of the bed change once the
    // resident is discharged.
    QVERIFY(pantalla->findChild<QPushButton *>("botonReingresar"));
    QVERIFY(!pantalla->findChild<QPushButton *>("botonCambiarCama"));
}

void TestResidentes::diagnosticoLibre()
{
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    EntornoResidentes e({"ver_historia_clinica"});
    // The catalogue finds nothing, so what was typed can only be used as free text.
    e.servicio.on("GET", "/gestion/api/quelvara/cie10").respond(200, Json {{"data", Json::array()}});
    e.servicio.on("POST", kResidentes + "/r1/diagnosticos").respond(204, Json());
    AppNavigator nav;
    auto *pantalla = new ResidenteScreen("r1");
    nav.push(pantalla);
    nav.resize(1000, 700);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla->residente().has_value(); }));
    Json conLibre = residenteJson("r1", "Ana Paz");
    conLibre["diagnosticos"] = Json::array({Json {{"id", "d1"}, {"cie10", nullptr}, {"descripcion", "Dolor lumbar"}}});
    e.servicio.on("GET", kResidentes + "/r1").respond(200, conLibre);
    pantalla->agregarDiagnostico();
    Buscador *b = nullptr;
    QVERIFY(testkit::waitUntil([&]() { return (b = nav.findChild<Buscador *>()) && b->isVisible(); }));
    testkit::typeText(b->findChild<QLineEdit *>(), "Dolor lumbar");
    // The finder searches after a pause on the fake clock, so the time has to be moved forward
    // before the option to use the text can appear.
    reloj.advance(300ms);
    BotonTarjeta *usar = nullptr;
    QVERIFY(testkit::waitUntil([&]() { return (usar = b->findChild<BotonTarjeta *>()) && usar->isVisible(); }));
    usar->click();
    ListaTarjetas *lista = nullptr;
    // The first record had no diagnoses. The list is therefore waited for as the sign that the
    // diagnosis was sent and the record read again, and the POST can then be looked up in the log.
    QVERIFY(testkit::waitUntil([&]() { return (lista = pantalla->findChild<ListaTarjetas *>("diagnosticos")) != nullptr; }));
    // The code travels as an explicit null and not as a missing key or an empty string.
    QCOMPARE(e.servicio.requestsTo("POST", (kResidentes + "/r1/diagnosticos").toUtf8()).first().json().dump(),
             R"({"cie10":null,"descripcion":"Dolor lumbar"})");
    // A diagnosis without a code shows no code; its row's action removes it.
    QCOMPARE(lista->model()->rowCount(), 1);
    // The row is read from the model, as the data that the list's delegate paints: the rows are
    // not widgets whose labels could be searched.
    const DatosTarjeta fila = lista->model()->index(0, 0).data(roles::RolTarjeta).value<DatosTarjeta>();
    QCOMPARE(fila.titulo, QStringLiteral("Dolor lumbar"));
    QVERIFY(fila.codigo.isEmpty());
    QCOMPARE(fila.nombreAccion, QStringLiteral("Quitar diagnóstico: Dolor lumbar"));
}

// The record's contacts as rows: a call and a WhatsApp message only with a phone, "Quitar" and
// "Editar" to whoever edits, each named after the contact; an action opens what it names.
void TestResidentes::contactosConSusAcciones()
{
    EntornoResidentes e({"ver_historia_clinica", "modificar_clientes"});
    Json conContactos = residenteJson("r1", "Ana Paz");
    // The two contacts are opposites: the first has a phone, a relationship and the responsible
    // mark; the second has only an email. What depends on the phone must therefore appear in one
    // row and not in the other.
    conContactos["contactos"] = Json::array({
            Json {{"id", "co1"}, {"nombre", "Luis Paz"}, {"vinculo", "Hijo"}, {"telefono", "011 4478-2291"}, {"responsable", true}},
            Json {{"id", "co2"}, {"nombre", "Marta Gil"}, {"email", "marta@correo.com"}, {"responsable", false}}});
    e.servicio.on("GET", kResidentes + "/r1").respond(200, conContactos);
    AppNavigator nav;
    auto *pantalla = new ResidenteScreen("r1");
    nav.push(pantalla);
    nav.resize(1000, 700);
    nav.show();
    ListaTarjetas *lista = nullptr;
    QVERIFY(testkit::waitUntil([&]() { return (lista = pantalla->findChild<ListaTarjetas *>("contactos")) != nullptr; }));
    QCOMPARE(lista->model()->rowCount(), 2);
    const auto fila = [&](int i) { return lista->model()->index(i, 0).data(roles::RolTarjeta).value<DatosTarjeta>(); };
    const auto nombres = [](const DatosTarjeta &d) {
        QStringList n;
        for (const AccionTarjeta &a : d.accionesExtra)
            n << a.nombre;
        return n;
    };
    // The subtitle joins the parts that exist, in this order, and the star goes with the
    // responsible mark.
    QCOMPARE(fila(0).subtitulo, QStringLiteral("Hijo · 011 4478-2291 · Responsable"));
    QCOMPARE(fila(0).icono, QStringLiteral("star"));
    QCOMPARE(nombres(fila(0)), (QStringList {"Llamar: Luis Paz", "WhatsApp: Luis Paz", "Quitar: Luis Paz", "Editar: Luis Paz"}));
    QCOMPARE(nombres(fila(1)), (QStringList {"Quitar: Marta Gil", "Editar: Marta Gil"}));

    auto *vista = qobject_cast<VistaLista *>(lista->parentWidget());
    QVERIFY(vista);
    // Row 1, action 1. Without a phone Marta's actions are "Quitar" (0) and "Editar" (1), so this
    // must open her form. Index 1 in Luis's row would be WhatsApp: the number is a place in the
    // row's own list, not a fixed action.
    Q_EMIT vista->accionExtra(1, 1);
    ContactoDialog *d = nullptr;
    QVERIFY(testkit::waitUntil([&]() { return (d = nav.findChild<ContactoDialog *>()) && d->isVisible(); }));
    QCOMPARE(d->nombre()->text(), QStringLiteral("Marta Gil"));
    // Closed without saving, so that the dialog is not left open when the navigator goes away.
    d->reject();
}

void TestResidentes::listaReleidaAlVolver()
{
    EntornoResidentes e;
    AppNavigator nav;
    auto *lista = new ResidentesScreen;
    nav.push(lista);
    nav.resize(1000, 700);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return lista->residentes()->rowCount() == 1; }));
    QCOMPARE(e.lecturas().size(), 1);
    // Emits what the list sends when its first row is opened, and the record must then be the page
    // on top.
    Q_EMIT lista->lista()->activada(0);
    QVERIFY(testkit::waitUntil([&]() { return qobject_cast<ResidenteScreen *>(nav.currentPage()); }));
    // Going back must read the list once more, since the record just left may have changed the
    // resident.
    nav.pop();
    QVERIFY(testkit::waitUntil([&]() { return e.lecturas().size() == 2; }));
}

void TestResidentes::dialogoCama()
{
    // The totals say 2 of 2 taken, and the note follows them even though bed B is still listed.
    // The flag adds the option to leave the bed, meant for a resident who has one.
    CamaDialog todas(mapa(2, 2), true);
    QCOMPARE(todas.opciones(), (QStringList {"Sacarlo de la cama", "Hab 1 · B"}));
    QCOMPARE(todas.nota(), "No hay camas libres. Sumalas en Habitaciones.");

    // With one bed free the note is empty, and without the flag the free bed is the only option,
    // so it moves up to index 0.
    CamaDialog libres(mapa(2, 1), false);
    QCOMPARE(libres.opciones(), QStringList {"Hab 1 · B"});
    QCOMPARE(libres.nota(), QString());
    // A click on the bed's row chooses it.
    libres.show();
    // The rows have a place on screen only once the dialog is laid out and exposed; a click
    // computed earlier could land outside them.
    QVERIFY(QTest::qWaitForWindowExposed(&libres));
    auto *filas = libres.findChild<ListaTarjetas *>("opcionesCama");
    QVERIFY(filas);
    // Sent to the viewport, which is the widget that receives a list's mouse events, at the centre
    // of the first row. One click both chooses and accepts.
    QTest::mouseClick(filas->viewport(), Qt::LeftButton, {}, filas->visualRect(filas->model()->index(0, 0)).center());
    QCOMPARE(libres.result(), int(QDialog::Accepted));
    // The choice is an optional within an optional. Comparing against the full type tells a chosen
    // bed from both empty forms.
    QVERIFY(libres.eleccion() == std::optional<std::optional<QString>>(QStringLiteral("c2")));
}

void TestResidentes::dialogoEgresoHastaHoy()
{
    FakeClock reloj(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    FakeClock::Installed instalado(reloj);
    EgresoDialog d(QDate(2026, 12, 16));
    // The last day that can be picked is today, so a discharge cannot be dated in the future. The
    // first of the three reasons is proposed from the start, so the dialog always has a valid one
    // to send.
    QCOMPARE(d.campoFecha()->ultimoDiaElegible(), QDate(2026, 12, 16));
    QCOMPARE(d.valor().motivo, "alta");
    QCOMPARE(d.motivo()->count(), 3);
    // A cleared date keeps the one before; the field shows it again.
    d.show();
    auto *quitar = d.campoFecha()->findChild<QToolButton *>(QStringLiteral("campoFechaQuitar"));
    QVERIFY(quitar);
    quitar->click();
    QCOMPARE(d.valor().fecha, QDate(2026, 12, 16));
    QCOMPARE(d.campoFecha()->valor(), std::optional<QDate>(QDate(2026, 12, 16)));
}

void TestResidentes::contactoPrimeroResponsable()
{
    // With no contact to edit, the flag decides whether the responsible box starts ticked.
    QVERIFY(ContactoDialog(std::nullopt, true).responsable()->isChecked());
    QVERIFY(!ContactoDialog(std::nullopt, false).responsable()->isChecked());
    // With a contact to edit its stored mark wins over the flag: false is passed below and the box
    // is ticked all the same. The spaces around the name are there to be trimmed.
    ContactoModel c {.id = "c1", .nombre = "  Luis  ", .responsable = true};
    ContactoDialog editado(c, false);
    QVERIFY(editado.responsable()->isChecked());
    const CuerpoContacto cuerpo = editado.datos();
    QCOMPARE(cuerpo.nombre, "Luis");
    // Fields left blank come out as absent values, not as empty strings, which would be sent as if
    // they were data.
    QVERIFY(!cuerpo.vinculo && !cuerpo.telefono && !cuerpo.email);
}

// The expected bodies are compared byte for byte, so the order of the keys counts too. They are
// the form's contract with the service: a field left blank goes as null, and one the user may not
// see is not sent at all.
void TestResidentes::cuerpoDelFormulario_data()
{
    QTest::addColumn<bool>("nuevo");
    QTest::addColumn<QStringList>("permisos");
    QTest::addColumn<QString>("contacto");
    QTest::addColumn<QByteArray>("esperado");
    // Without the clinical permission there is no doctor or allergies key, and without a contact
    // name there is no contact. The admission date is the fake clock's today.
    QTest::newRow("nuevo sin contacto") << true << QStringList() << ""
        << QByteArray(R"({"nombre":"Ana","dni":null,"telefono":null,"fecha_nacimiento":null,"sexo":null,"obra_social":null,"nro_afiliado":null,"fecha_ingreso":"2026-12-16","dieta":null,"movilidad":null,"observaciones":null,"cama_id":null})");
    // The clinical permission adds the doctor and the allergies, both null while blank. " Hija "
    // is enough to send a contact, trimmed, with its other fields as null.
    QTest::newRow("nuevo con contacto y clínica") << true << QStringList {"ver_historia_clinica"} << " Hija "
        << QByteArray(R"({"nombre":"Ana","dni":null,"telefono":null,"fecha_nacimiento":null,"sexo":null,"obra_social":null,"nro_afiliado":null,"fecha_ingreso":"2026-12-16","dieta":null,"movilidad":null,"observaciones":null,"cama_id":null,"medico_cabecera":null,"alergias":null,"contacto":{"nombre":"Hija","vinculo":null,"telefono":null,"email":null}})");
    // Edit: the stored bed (not offered while the map is not there) and a sex outside the list go back.
    QTest::newRow("edición") << false << QStringList() << ""
        << QByteArray(R"({"nombre":"Ana","dni":"123","telefono":null,"fecha_nacimiento":null,"sexo":"X","obra_social":null,"nro_afiliado":null,"fecha_ingreso":"2024-01-02","dieta":null,"movilidad":null,"observaciones":null,"cama_id":"cama-1"})");
}

void TestResidentes::cuerpoDelFormulario()
{
    QFETCH(bool, nuevo);
    QFETCH(QStringList, permisos);
    QFETCH(QString, contacto);
    QFETCH(QByteArray, esperado);
    FakeClock reloj(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    FakeClock::Installed instalado(reloj);
    EntornoResidentes e(permisos);
    // The bed map never arrives, so the form has to build its body without it. That is the case in
    // which a stored bed could be lost on saving.
    e.servicio.on("GET", "/gestion/api/quelvara/habitaciones").hang();
    Json j = residenteJson("r1", "Ana");
    // A value that the form's list does not offer. It must survive an edit that does not touch it.
    j["sexo"] = "X";
    j.erase("alergias");
    j["ve_clinica"] = false;
    const std::optional<ResidenteModel> r = nuevo ? std::nullopt : std::optional(ResidenteModel::fromJson(j));
    ResidenteFormScreen form(r);
    if (nuevo) {
        form.campo("nombre")->setText(" Ana ");
        form.campo("contacto.nombre")->setText(contacto);
    } else {
        // What is shown and what is sent differ here: the list reads "no bed" and the sex has no
        // choice selected, yet the body below still carries "cama-1" and "X".
        QCOMPARE(form.cama()->currentText(), "Sin cama por ahora");
        QCOMPARE(form.sexo()->currentIndex(), -1);
    }
    // The doctor's field exists only with the clinical permission, the only one used in the table,
    // and the contact's only for a new resident: later contacts are handled in the record.
    QCOMPARE(form.campo("medico_cabecera") != nullptr, !permisos.isEmpty());
    QCOMPARE(form.campo("contacto.nombre") != nullptr, nuevo);
    QCOMPARE(QByteArray::fromStdString(form.cuerpoActual().toJson().dump()), esperado);
}

void TestResidentes::nombreVacioNoEnvia()
{
    EntornoResidentes e;
    ResidenteFormScreen form(std::nullopt);
    form.show();
    // Leaves in the log only what happens from the click on, without the reads made by opening the
    // form.
    e.servicio.clearLog();
    form.boton()->click();
    QCOMPARE(form.lineaError("nombre")->text(), "Poné el nombre.");
    QVERIFY(form.lineaError("nombre")->isVisible());
    // The message belongs to the name's own line. The line at the top stays for what has no field
    // to go to.
    QVERIFY(!form.lineaGeneral()->isVisible());
    QCoreApplication::processEvents();
    // The name is checked before anything is sent, so there must be no request either under way or
    // in the log.
    QCOMPARE(e.enCurso("POST", kResidentes), 0);
    QVERIFY(e.servicio.requestsTo("POST", kResidentes.toUtf8()).isEmpty());
}

// A message goes to its field's line when there is one, and then the top line stays empty so that
// the refusal is not told twice.
void TestResidentes::rechazoMuestraMensajes_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QString>("nombre"); // the name's error line
    QTest::addColumn<QString>("general"); // the top line
    QTest::newRow("campo con línea") << QByteArray(R"({"message":"Datos inválidos","errors":{"nombre":["Ya existe."]}})")
                                     << "Ya existe." << "";
    // Only fields without a line of their own: the general message, so that the refusal shows.
    QTest::newRow("solo dni") << QByteArray(R"({"message":"Datos inválidos","errors":{"dni":["DNI repetido."]}})")
                              << "" << "Datos inválidos";
}

void TestResidentes::rechazoMuestraMensajes()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(QString, nombre);
    QFETCH(QString, general);
    EntornoResidentes e;
    e.servicio.on("POST", kResidentes).respond(422, Json::parse(respuesta.toStdString()));
    AppNavigator nav;
    auto *form = new ResidenteFormScreen(std::nullopt);
    nav.push(form);
    nav.show();
    form->campo("nombre")->setText("Ana");
    form->campo("dni")->setText("123");
    form->boton()->click();
    // Busy from the click itself, before any reply, so a second press finds the button already
    // taken. Its return to normal is then the sign that the refusal has been dealt with.
    QVERIFY(form->boton()->isBusy());
    QVERIFY(testkit::waitUntil([&]() { return !form->boton()->isBusy(); }));
    QCOMPARE(form->lineaError("nombre")->text(), nombre);
    QCOMPARE(form->lineaGeneral()->text(), general);
    // After a refusal the form stays open with what was typed, ready to be corrected and sent
    // again.
    QCOMPARE(form->campo("dni")->text(), "123");
    QCOMPARE(nav.currentPage(), form);
}

void TestResidentes::ingresoBorrado()
{
    FakeClock reloj(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    FakeClock::Installed instalado(reloj);
    EntornoResidentes e;
    e.servicio.on("GET", "/gestion/api/quelvara/habitaciones").hang();
    ResidenteFormScreen form(std::nullopt);
    form.show();
    // The date starts as the fake clock's today, so the null checked after the click can only come
    // from the clearing.
    QCOMPARE(form.cuerpoActual().toJson()["fecha_ingreso"], "2026-12-16");
    auto *quitar = form.ingreso()->findChild<QToolButton *>(QStringLiteral("campoFechaQuitar"));
    QVERIFY(quitar);
    quitar->click();
    // Unlike the discharge dialog, which goes back to the previous date, the admission date can be
    // left empty, and it is sent as null.
    QVERIFY(form.cuerpoActual().toJson()["fecha_ingreso"].is_null());
}

// The class with Q_OBJECT lives in a source file and not in a header, so the code that moc
// generates for it is included right after this; without it the test would not link.
QUELVARA_TEST_MAIN(TestResidentes)
#include "tst_residentes.moc"
