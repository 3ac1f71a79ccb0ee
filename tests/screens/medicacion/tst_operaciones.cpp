// The residence operation screens driven offscreen against the fake service: the bed map (figures,
// actions by permission, a refused write, a blank room name), the weekly menus (diet chips, the
// grid's width switch, the dish save, a failed copy) and the medication round (grouping, figures,
// the rows' texts and actions, registering a dose given, omitted with a reason and undone, one
// request per row while busy, the actions from the keyboard, the user's place kept across the
// reload) and the shift handover (the feed's hours, the care counts, the open incidents' badge).

#include "core/formato.h"
#include "core/network/api_client.h"
#include "core/theme/app_colors.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/campos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/theme/tonos.h"
#include "core/widgets/baldosa.h"
#include "core/widgets/cuadricula.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "hasta_que_venza.h"
#include "services/menu_semanal_pdf.h"
#include "fake_service.h"
#include "providers/personal_providers.h"
#include "providers/quelvara_providers.h"
#include "screens/camas/camas_screen.h"
#include "screens/medicacion/medicacion_screen.h"
#include "screens/menus/menus_screen.h"
#include "screens/turno/turno_screen.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"
#include "preguntas.h"
#include "registro_pruebas.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// The fake routes and the ApiClient built in Entorno share this prefix. Expected paths in the
// tests start from it too, so a route registered without it would not match what a screen asks
// for.
const QString kBase = QStringLiteral("/gestion/api");

// Lets everything pending now run: posted events, timers due at once (a view's delayed layout and
// scroll), and what those post in turn.
void dejarCorrerLoPendiente()
{
    // Work done in one turn can post more work, such as a layout that then schedules a scroll, so
    // the queue is drained three times and not once. Each turn ends when its own zero timer fires,
    // after the events that were already waiting.
    for (int vuelta = 0; vuelta < 3; ++vuelta) {
        // The lambda holds this flag by reference. That is sound because the loop below does not
        // leave the block until the timer has fired. Waiting for more events keeps the loop from
        // spinning at full speed meanwhile.
        bool listo = false;
        QTimer::singleShot(0, [&listo]() { listo = true; });
        while (!listo)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
}
const QString kHabitaciones = kBase + "/quelvara/habitaciones";
const QString kDia = kBase + "/quelvara/medicacion/dia";
const QString kStock = kBase + "/quelvara/medicacion/stock-bajo";
const QString kMenus = kBase + "/quelvara/menus";
// The same permission opens the edit actions of both the bed map and the weekly menus, so the
// tests of either screen pass it to Entorno when they need to write.
const QString kEdicion = QStringLiteral("modificar_clientes");
// Both the medication round and the shift handover need this permission; sinPermisoClinico checks
// what they show when it is absent.
const QString kClinica = QStringLiteral("ver_historia_clinica");

// One room with two beds, in an order the tests count on: row 0 of the grid is the occupied bed c1
// and row 1 the free bed c2. Beto Gil (r2) is the one resident left to assign. Changing the order
// or the counts breaks the bed tests that click by row.
Json mapaJson()
{
    return Json::parse(R"({"data":[{"id":"h1","nombre":"Hab 1","piso":"Planta baja","camas":[
        {"id":"c1","nombre":"A","residente_id":"r1","residente":"Ana Paz"},{"id":"c2","nombre":"B"}]}],
        "resumen":{"camas":2,"ocupadas":1},"sin_cama":[{"id":"r2","nombre":"Beto Gil"}]})");
}

// The prescription id is made of the time and the resident, as in "p-08:00Ana Paz", so doses that
// differ in either get different request paths. The residente_id stays "r1" whatever name is
// passed, so tests tell residents apart by name or by that id.
Json toma(const char *horario, const char *estado, const char *residente = "Ana Paz")
{
    return Json {{"prescripcion_id", std::string("p-") + horario + residente}, {"residente_id", "r1"},
                 {"residente", residente}, {"medicamento", "Enalapril"}, {"fecha", "2025-03-05"},
                 {"horario", horario}, {"estado", estado}};
}

// What a screen needs around it: a fake service, and a container whose API client points at that
// service. The service is declared first so that it exists before the container can ask for its
// address and is destroyed after it. Tests create the Entorno before the screen, so the screen
// goes away first.
struct Entorno
{
    explicit Entorno(QStringList permisos = {}, QStringList roles = {})
    {
        // The session is set before any screen exists because the screens decide by permission
        // what to build. With no arguments the user has no permissions at all.
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba(permisos, roles));
    }
    FakeService servicio;
    // The lambda keeps a pointer to this Entorno, so the object must stay where it was built while
    // the container lives.
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(servicio.url(kBase));
    })};
    // Counts what the service has received since the test began, and the count is not reset
    // between steps. A screen that loads once and reloads after a write therefore gives 1 and then
    // 2 for the same GET.
    int pedidos(const QByteArray &metodo, const QString &ruta) const
    {
        return int(servicio.requestsTo(metodo, ruta.toUtf8()).size());
    }
};

// An empty text stands for "no notice on screen", which lets the tests wait for a notice with
// !aviso(...).isEmpty() before they compare its wording.
QString aviso(QWidget *w)
{
    SnackBar *s = SnackBar::current(w);
    return s ? s->text() : QString();
}

// Waits for a dialog of type D under the screen to be there and visible, looking it up again at
// each poll because it may be created some events after the click. The result is null when none
// was found, so callers check it before use.
template<typename D>
D *dialogo(QWidget *pantalla)
{
    D *d = nullptr;
    testkit::waitUntil([&]() { return (d = pantalla->findChild<D *>()) != nullptr && d->isVisible(); });
    return d;
}

// Gives null when the button was not built. Some tests rely on that, since a user without
// permission gets no "copiarSemana" button, which is not the same as having a hidden one.
QPushButton *botonDe(QWidget *w, const char *nombre)
{
    return w->findChild<QPushButton *>(QLatin1String(nombre));
}

// The bed grids of the room cards.
QList<CuadriculaTarjetas *> grillas(QWidget *pantalla)
{
    return pantalla->findChildren<CuadriculaTarjetas *>(QStringLiteral("camasHabitacion"));
}

QString ayuda(CuadriculaTarjetas *grilla, int fila)
{
    // The cast is unchecked: the grid's delegate has to be a DelegadoBaldosa, the class that works
    // out the hint for a tile.
    return static_cast<DelegadoBaldosa *>(grilla->itemDelegate())->ayuda(grilla->model()->index(fila, 0));
}

// Adds up the rows of all room grids. It is 0 until the cards exist, so waiting for 2 tells that
// the map has been read and drawn.
int camasMostradas(QWidget *pantalla)
{
    int n = 0;
    for (CuadriculaTarjetas *g : grillas(pantalla))
        n += g->model()->rowCount();
    return n;
}

// The point is in viewport coordinates, so clicks made with it must go to grilla->viewport(). It
// also depends on the current layout, which is why tests wait for the three columns before using
// it.
QPoint centroDeCama(CuadriculaTarjetas *grilla, int fila)
{
    return grilla->visualRect(grilla->model()->index(fila, 0)).center();
}

} // namespace

// Each test builds its own Entorno and screen, so no server route, session or request count passes
// from one to another. A slot ending in _data fills the table of rows that its namesake then runs
// through one by one.
class TestOperaciones : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init before each test function and each data row. Qt looks up this variable for
    // its runtime directory and warns when it is missing, so a folder that exists is given.
    void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }

    void resumenCamas_data();
    void resumenCamas();
    void nombreCamaNueva();
    void camasSegunPermiso_data();
    void camasSegunPermiso();
    void agregarCamaYBorrarPorMantener();
    void escrituraRechazadaAvisa();
    void nombreVacioNoEnvia();
    void contadorDeCamas();
    void asignarSinResidentes();

    void dietasUnaVezCadaUna();
    void semanaYPlatos();
    void grillaSegunAncho();
    void guardarPlatoYCopiaFallida();
    void semanaQueFalla();

    void agrupar();
    void progreso_data();
    void progreso();
    void textosDeFila_data();
    void textosDeFila();
    void registrarDadaOmitidaYDeshacer();
    void accionesConTeclado();
    void mantieneLugarTrasRegistrar();
    void motivoVacioNoEnvia();
    void unPedidoPorFilaMientrasOcupada();
    void fallaAlRegistrarAvisa();
    void filaCambiaDeDisposicion();
    void stockBajo();
    void stockEnListaYDiaSinTomas();
    void sinPermisoClinico();

    void conteo();
    void parteDeTurnoPorHoras();
    void cuidadosEIncidencias();

    void screenshots();
};

// ---- beds ----

void TestOperaciones::resumenCamas_data()
{
    QTest::addColumn<int>("camas");
    QTest::addColumn<int>("ocupadas");
    QTest::addColumn<int>("sinCama");
    QTest::addColumn<QString>("porcentaje");
    QTest::addColumn<QString>("ocupadasTexto");
    QTest::addColumn<QString>("libres");
    // One third is 33.3, shown as 33%, and the two remaining beds take the plural "libres".
    QTest::newRow("1 de 3") << 3 << 1 << 0 << "33%" << "1 de 3 camas ocupadas" << "2 libres";
    // Two thirds is 66.7, which rounds up to 67%. A single bed left takes the singular "libre".
    QTest::newRow("2 de 3") << 3 << 2 << 0 << "67%" << "2 de 3 camas ocupadas" << "1 libre";
    // One eighth is exactly 12.5, so this row fixes the direction of a half: it goes up to 13%.
    QTest::newRow("1 de 8 redondea para arriba") << 8 << 1 << 0 << "13%" << "1 de 8 camas ocupadas" << "7 libres";
    // With no beds there is nothing to divide by; the percentage has to come out as 0 and the
    // texts still have to read well.
    QTest::newRow("sin camas") << 0 << 0 << 0 << "0%" << "0 de 0 camas ocupadas" << "0 libres";
    // The part about waiting residents is added after the dot only when there are some. Here all
    // four beds are taken and two people still have none.
    QTest::newRow("residentes sin cama") << 4 << 4 << 2 << "100%" << "4 de 4 camas ocupadas"
                                         << "0 libres · 2 residentes sin cama";
}

void TestOperaciones::resumenCamas()
{
    QFETCH(int, camas);
    QFETCH(int, ocupadas);
    QFETCH(int, sinCama);
    // The summary is a plain function of the model, so the model is filled by hand and no screen
    // or service takes part.
    MapaCamasModel m;
    m.camas = camas;
    m.ocupadas = ocupadas;
    // The summary uses how many residents wait for a bed, so ids "0", "1" and a fixed name are
    // enough.
    for (int i = 0; i < sinCama; ++i)
        m.sinCama << ResidenteSinCama {QString::number(i), QStringLiteral("R")};
    const CamasScreen::Resumen r = CamasScreen::resumen(m);
    QTEST(r.porcentaje, "porcentaje");
    QTEST(r.ocupadas, "ocupadasTexto");
    QTEST(r.libres, "libres");
    // The warning follows the residents without a bed, not the free beds: three beds with two free
    // give none, while a full house with two people waiting does.
    QCOMPARE(r.aviso, sinCama > 0);
    // The fraction is not rounded as the text is: for 1 of 8 it is 0.125 although the text says
    // 13%. The condition covers the row with no beds, where the division would have a zero
    // divisor.
    QCOMPARE(r.fraccion, camas ? double(ocupadas) / camas : 0.0);
}

// The suggested number is the count of beds plus one and does not come from the existing names. An
// empty room gives "Cama 1"; three beds give "Cama 4", whatever those three are called.
void TestOperaciones::nombreCamaNueva()
{
    HabitacionModel h;
    QCOMPARE(CamasScreen::nombreCamaNueva(h), QStringLiteral("Cama 1"));
    h.camas << CamaModel {.id = "a", .nombre = "Cama 4"} << CamaModel {.id = "b", .nombre = "Ventana"}
            << CamaModel {.id = "c", .nombre = "X"};
    QCOMPARE(CamasScreen::nombreCamaNueva(h), QStringLiteral("Cama 4"));
}

void TestOperaciones::camasSegunPermiso_data()
{
    QTest::addColumn<bool>("edita");
    QTest::newRow("con permiso") << true;
    QTest::newRow("sin permiso") << false;
}

// Runs once for a user who may edit and once for one who may not. Both see the same map and
// figures; what changes is the hint on the free bed, its hold action and what a click on it does.
// The second half, assigning a resident, applies to the editor alone.
void TestOperaciones::camasSegunPermiso()
{
    QFETCH(bool, edita);
    Entorno e(edita ? QStringList {kEdicion} : QStringList {});
    e.servicio.on("GET", kHabitaciones).respond(200, mapaJson());
    e.servicio.on("POST", kBase + "/quelvara/residentes/r2/cama").respond(200, Json::object());
    CamasScreen pantalla;
    // The size is set before showing so that the first layout already has the width on which the
    // three tiles per line depend.
    pantalla.resize(1200, 800);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return camasMostradas(&pantalla) == 2; }));
    QCOMPARE(pantalla.findChild<QLabel *>("ocupadas")->text(), QStringLiteral("1 de 2 camas ocupadas"));
    QCOMPARE(pantalla.findChild<QLabel *>("libres")->text(), QStringLiteral("1 libre · 1 residente sin cama"));
    // The new-room button exists in both runs and is just hidden from readers, while the room's
    // menu button in the next check is not built for them at all. That is why one is tested for
    // visibility and the other for null.
    QCOMPARE(pantalla.nueva()->isVisible(), edita);
    QCOMPARE(pantalla.findChild<QToolButton *>("menuHabitacion") != nullptr, edita);
    CuadriculaTarjetas *grilla = grillas(&pantalla).first();
    const QModelIndex ocupada = grilla->model()->index(0, 0);
    const QModelIndex libre = grilla->model()->index(1, 0);
    // An occupied bed leads to the resident's record with or without the edit permission, so this
    // hint is the same in both runs.
    QCOMPARE(ayuda(grilla, 0), QStringLiteral("Ver ficha"));
    QCOMPARE(ocupada.data(Qt::DisplayRole).toString(), QStringLiteral("Ana Paz"));
    QCOMPARE(libre.data(Qt::DisplayRole).toString(), QStringLiteral("Libre"));
    QCOMPARE(ayuda(grilla, 1),
             edita ? QStringLiteral("Tocá para asignar · mantené para borrar") : QStringLiteral("Libre"));
    // The delegate paints from this card data, so checking it covers the tile's look without
    // comparing pixels.
    const DatosTarjeta datosOcupada = ocupada.data(roles::RolTarjeta).value<DatosTarjeta>();
    const DatosTarjeta datosLibre = libre.data(roles::RolTarjeta).value<DatosTarjeta>();
    // Occupied and free beds differ in two ways, colour and icon (filled or outlined bed), so the
    // difference does not rest on colour alone.
    QCOMPARE(datosOcupada.tinte, coloresTono(QStringLiteral("marca")).color);
    QCOMPARE(datosOcupada.icono, QStringLiteral("bed_filled"));
    QCOMPARE(datosOcupada.subtitulo, QStringLiteral("A"));
    QCOMPARE(datosLibre.tinte, coloresTono(QStringLiteral("exito")).color);
    QCOMPARE(datosLibre.icono, QStringLiteral("bed"));
    // Only a free bed of a user who keeps the map can be held (deleted).
    QVERIFY(datosOcupada.accion.isEmpty());
    QCOMPARE(datosLibre.nombreAccion, edita ? QStringLiteral("Borrar cama") : QString());
    // The tiles of a room card: 104 x 76, three to a line.
    QCOMPARE(grilla->celda(), QSize(104, 76));
    QVERIFY(testkit::waitUntil([&]() { return grilla->columnas() == 3; }));

    // A free bed asks whom to put in it, for those who keep the map; it does nothing for the others.
    QTest::mouseClick(grilla->viewport(), Qt::LeftButton, {}, centroDeCama(grilla, 1));
    if (!edita) {
        // The mouse click is delivered before QTest::mouseClick returns, so the dialog is looked
        // for at once. Nothing more applies to this user, and the test ends here.
        QVERIFY(!pantalla.findChild<AsignarDialog *>());
       return;
    }
    auto *d = dialogo<AsignarDialog>(&pantalla);
    QVERIFY(d);
    // The question names the room and the bed, so the user can see which free tile was clicked.
    QCOMPARE(d->titulo()->text(), QStringLiteral("¿Quién va a Hab 1 · B?"));
    QCOMPARE(d->opciones()->rowCount(), 1);
    QCOMPARE(d->opciones()->tarjeta(0).titulo, QStringLiteral("Beto Gil"));
    // Return is sent without choosing a row first, so the list has to open with its first row
    // ready to accept. Beto Gil is the only candidate.
    QTest::keyClick(d->lista()->vista(), Qt::Key_Return);
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("POST", kBase + "/quelvara/residentes/r2/cama") == 1; }));
    // The resident goes in the path and the bed in the body: r2 is put into c2.
    QCOMPARE(e.servicio.requestsTo("POST", (kBase + "/quelvara/residentes/r2/cama").toUtf8()).first().json(),
             (Json {{"cama_id", "c2"}}));
    // The first GET was the initial load; the second shows that the map is read again after the
    // assignment and not patched on the client.
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", kHabitaciones) == 2; }));
}

void TestOperaciones::agregarCamaYBorrarPorMantener()
{
    // Holding a tile is measured with this clock. It is installed before the screen is built so
    // that the timers take their time from it, and the guard on the next line keeps it installed
    // for the length of the test.
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    Entorno e({kEdicion});
    e.servicio.on("GET", kHabitaciones).respond(200, mapaJson());
    e.servicio.on("POST", kHabitaciones + "/h1/camas").respond(201, Json::object());
    e.servicio.on("DELETE", kBase + "/quelvara/camas/c2").respond(204, Json::object());
    CamasScreen pantalla;
    pantalla.resize(1200, 800);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return camasMostradas(&pantalla) == 2; }));

    // The first menu found belongs to the only room of the map.
    auto *menu = pantalla.findChild<QToolButton *>("menuHabitacion")->menu();
    QStringList entradas;
    for (QAction *a : menu->actions())
        entradas << a->text();
    // The order matters beyond the looks: tests trigger these entries by position, 0 to add a bed
    // and 2 to delete the room.
    QCOMPARE(entradas, (QStringList {"Agregar cama", "Renombrar", "Borrar habitación"}));
    // A QPointer turns null when the grid it watches is destroyed. The reload rebuilds the room
    // cards with the same two beds, so the count alone could not tell the old grid from the new
    // one.
    QPointer<CuadriculaTarjetas> vieja = grillas(&pantalla).first();
    menu->actions().at(0)->trigger();
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", kHabitaciones) == 2; }));
    // Two beds in the room give "Cama 3", even though they are called A and B: the number comes
    // from the count, as nombreCamaNueva checks directly.
    QCOMPARE(e.servicio.requestsTo("POST", (kHabitaciones + "/h1/camas").toUtf8()).first().json(), (Json {{"nombre", "Cama 3"}}));

    // Holding a free bed deletes it; a plain click would have asked for a resident.
    QVERIFY(testkit::waitUntil([&]() { return !vieja && camasMostradas(&pantalla) == 2; }));
    CuadriculaTarjetas *grilla = grillas(&pantalla).first();
    // The new grid needs its own layout pass before the centre of a tile means anything.
    QVERIFY(testkit::waitUntil([&]() { return grilla->columnas() == 3; }));
    // Press and release fall on the same point with the hold time put between them by the fake
    // clock, so the test does not really wait. Advancing before the release is what turns the
    // click into a hold.
    QTest::mousePress(grilla->viewport(), Qt::LeftButton, {}, centroDeCama(grilla, 1));
    reloj.advance(kMantenerFila);
    QTest::mouseRelease(grilla->viewport(), Qt::LeftButton, {}, centroDeCama(grilla, 1));
    // The delete asks first, naming the bed.
    QCOMPARE(testkit::responderPregunta(&pantalla), QStringLiteral("¿Borrar la cama B de Hab 1?"));
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("DELETE", kBase + "/quelvara/camas/c2") == 1; }));
    // The release after a hold must not count as a click as well, which would have opened the
    // dialog for choosing a resident.
    QVERIFY(!pantalla.findChild<AsignarDialog *>());

    // The map is read again after the delete.
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", kHabitaciones) == 3; }));
}

// The answer carries a general message and an error for one field. The notice has to show the
// field's "Tiene residentes.", which tells the user the reason, and not "No se puede.".
void TestOperaciones::escrituraRechazadaAvisa()
{
    Entorno e({kEdicion});
    e.servicio.on("GET", kHabitaciones).respond(200, mapaJson());
    e.servicio.on("DELETE", kHabitaciones + "/h1")
            .respond(422, Json::parse(R"({"message":"No se puede.","errors":{"habitacion":["Tiene residentes."]}})"));
    CamasScreen pantalla;
    pantalla.resize(1200, 800);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return camasMostradas(&pantalla) == 2; }));
    // Position 2 is "Borrar habitación", in the order that agregarCamaYBorrarPorMantener checks.
    pantalla.findChild<QToolButton *>("menuHabitacion")->menu()->actions().at(2)->trigger();
    // Answering the question is what lets the delete go out. Its wording is not the subject here,
    // so it is enough that there was one.
    QVERIFY(!testkit::responderPregunta(&pantalla).isEmpty());
    QVERIFY(testkit::waitUntil([&]() { return !aviso(&pantalla).isEmpty(); }));
    QCOMPARE(aviso(&pantalla), QStringLiteral("Tiene residentes."));
    // A refused write changed nothing on the server, so the map is not read again: the count stays
    // at the one initial load and both beds are still shown.
    QCOMPARE(e.pedidos("GET", kHabitaciones), 1);
    QCOMPARE(camasMostradas(&pantalla), 2);
}

void TestOperaciones::nombreVacioNoEnvia()
{
    Entorno e({kEdicion});
    e.servicio.on("GET", kHabitaciones).respond(200, mapaJson());
    CamasScreen pantalla;
    pantalla.resize(1200, 800);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return camasMostradas(&pantalla) == 2; }));
    QTest::mouseClick(pantalla.nueva(), Qt::LeftButton);
    auto *d = dialogo<HabitacionDialog>(&pantalla);
    QVERIFY(d);
    // Three spaces and not an empty text, so the test fails if the dialog checks for emptiness
    // before trimming.
    d->nombre()->setText(QStringLiteral("   "));
    QTest::mouseClick(botonDe(d, "guardar"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return !aviso(&pantalla).isEmpty(); }));
    QCOMPARE(aviso(&pantalla), QStringLiteral("Escribí el nombre de la habitación para guardarla."));
    QCOMPARE(e.pedidos("POST", kHabitaciones), 0);
    // A request that has left but not yet arrived would be missing from the count above, so the
    // ones still under way are checked as well.
    QCOMPARE(testkit::requestsUnderWay(*pantalla.findChild<QObject *>()), 0);
}

// The dialog works without a screen or a service, so its bed counter is tried directly. It starts
// at 2 and moves between 1 and 12, and the button that would leave the range is disabled at each
// end.
void TestOperaciones::contadorDeCamas()
{
    HabitacionDialog nueva(std::nullopt);
    QCOMPARE(nueva.camas(), 2);
    QTest::mouseClick(nueva.menos(), Qt::LeftButton);
    QCOMPARE(nueva.camas(), 1);
    QVERIFY(!nueva.menos()->isEnabled());
    // From 1, eleven clicks reach 12 and the other four do nothing, because click() on a disabled
    // button has no effect.
    for (int i = 0; i < 15; ++i)
        nueva.mas()->click();
    QCOMPARE(nueva.camas(), 12);
    QVERIFY(!nueva.mas()->isEnabled());

    const HabitacionModel h {.id = "h1", .nombre = "Azul", .piso = QStringLiteral("PB")};
    HabitacionDialog editar(h);
    // The number of beds is chosen only when the room is created. When editing, the counter is not
    // built and its button is null.
    QVERIFY(!editar.menos());
    QCOMPARE(editar.windowTitle(), QStringLiteral("Editar habitación"));
    // A floor made of spaces comes out as "no value" and not as an empty text, so both ways of
    // leaving the field blank give the same data.
    editar.piso()->setText(QStringLiteral("  "));
    QCOMPARE(editar.datos().piso, std::nullopt);
    QCOMPARE(editar.datos().nombre, QStringLiteral("Azul"));
}

void TestOperaciones::asignarSinResidentes()
{
    // With nobody to choose from, the dialog builds no list and shows an explanation in its place,
    // so lista() has to be checked for null by whoever uses it.
    AsignarDialog todos(QStringLiteral("¿Quién va a Hab 1 · B?"), {});
    QVERIFY(!todos.lista());
    QCOMPARE(todos.findChild<QLabel *>("todosConCama")->text(), QStringLiteral("Todos los residentes ya tienen cama."));

    // One row per resident without a bed, in order; a click on one closes with its id.
    AsignarDialog dos(QStringLiteral("¿Quién va a Habitación 12 · Cama C?"),
                       {ResidenteSinCama {"r2", "Beto Gil"}, ResidenteSinCama {"r3", "Carla Díaz"}});
    QCOMPARE(dos.opciones()->rowCount(), 2);
    QCOMPARE(dos.opciones()->tarjeta(1).titulo, QStringLiteral("Carla Díaz"));
    QCOMPARE(dos.opciones()->tarjeta(1).icono, QStringLiteral("person"));
    dos.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dos));
    // The title on one line.
    QCOMPARE(dos.titulo()->height(), dos.titulo()->heightForWidth(100000));
    // The click needs the second row fully inside the list. Its rectangle is polled until the
    // layout has made room for it.
    auto *filas = dos.lista()->vista();
    QVERIFY(testkit::waitUntil([&]() { return filas->visualRect(dos.opciones()->index(1, 0)).bottom() < filas->height(); }));
    QTest::mouseClick(filas->viewport(), Qt::LeftButton, {}, filas->visualRect(dos.opciones()->index(1, 0)).center());
    // One click both chooses and accepts, with no confirm button in between. The id returned is
    // that of row 1, "r3", so rows and residents keep the same order.
    QCOMPARE(dos.result(), int(QDialog::Accepted));
    QCOMPARE(dos.elegido(), std::optional<QString>("r3"));
}

// ---- menus ----

void TestOperaciones::dietasUnaVezCadaUna()
{
    // "Procesada" is in the residents' diets and also in a dish, yet it appears once. "Celíaca"
    // has a dish and no resident, so it goes after the residents' diets and does not vanish.
    const QList<DietaModel> dietas {{.dieta = "General", .cantidad = 5}, {.dieta = "Procesada", .cantidad = 3}};
    const QList<MenuModel> menus {{.fecha = "2025-06-02", .comida = "almuerzo", .dieta = "Celíaca", .descripcion = "x"},
                                  {.fecha = "2025-06-02", .comida = "cena", .dieta = "Procesada", .descripcion = "y"}};
    QCOMPARE(MenusScreen::dietasMostradas(dietas, menus), (QStringList {"General", "Procesada", "Celíaca"}));
    // With no residents and no dishes there is still one diet, so the page has something selected
    // to write a dish for.
    QCOMPARE(MenusScreen::dietasMostradas({}, {}), (QStringList {"General"}));
}

void TestOperaciones::semanaYPlatos()
{
    // The end is the first day plus six, which here crosses into the next month. Days and months
    // carry no leading zero.
    QCOMPARE(textoSemana(QDate(2025, 9, 29)), QStringLiteral("Semana del 29/9 al 5/10"));
    QCOMPARE(MenusScreen::tituloPlato(QDate(2025, 6, 3), "almuerzo"), QStringLiteral("Almuerzo del martes 3/6"));
    const QList<QDate> dias = MenusScreen::dias(QDate(2025, 3, 24));
    QCOMPARE(dias.size(), 7);
    QCOMPARE(dias.last(), QDate(2025, 3, 30)); // a week that changes clocks in many zones
    // Two dishes for the same day, meal and diet: the first one wins, so "Pollo" is returned and
    // "Otro" ignored. The third differs in its diet alone and has to be found apart.
    const QList<MenuModel> menus {{.fecha = "2025-06-02", .comida = "almuerzo", .dieta = "General", .descripcion = "Pollo"},
                                  {.fecha = "2025-06-02", .comida = "almuerzo", .dieta = "General", .descripcion = "Otro"},
                                  {.fecha = "2025-06-02", .comida = "almuerzo", .dieta = "Procesada", .descripcion = "Puré"}};
    QCOMPARE(MenusScreen::plato(menus, QDate(2025, 6, 2), "almuerzo", "General"), std::optional<QString>("Pollo"));
    QCOMPARE(MenusScreen::plato(menus, QDate(2025, 6, 2), "almuerzo", "Procesada"), std::optional<QString>("Puré"));
    // A slot without a dish gives no value instead of an empty text, which lets the caller tell
    // "nothing written" from a dish.
    QCOMPARE(MenusScreen::plato(menus, QDate(2025, 6, 3), "almuerzo", "General"), std::nullopt);
}

void TestOperaciones::grillaSegunAncho()
{
    FakeClock reloj;
    // The screen opens on the week that contains today. 4 June 2025 is a Wednesday, so the week
    // asked for runs from Monday 2 to Sunday 8, whatever day the test is run.
    reloj.setNow(QDateTime(QDate(2025, 6, 4), QTime(10, 0)));
    FakeClock::Installed instalado(reloj);
    Entorno e;
    // Empty answers for both reads leave all cells without a dish, the case in which a reader gets
    // the minus label.
    e.servicio.on("GET", kMenus).respond(200, Json {{"data", Json::array()}});
    e.servicio.on("GET", kMenus + "/dietas").respond(200, Json {{"data", Json::array()}});
    MenusScreen pantalla;
    pantalla.resize(1300, 900);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla.findChild<QWidget *>("tablaMenus"); }));
    QCOMPARE(e.servicio.requestsTo("GET", kMenus.toUtf8()).first().queryValue("desde"), QStringLiteral("2025-06-02"));
    QCOMPARE(e.servicio.requestsTo("GET", kMenus.toUtf8()).first().queryValue("hasta"), QStringLiteral("2025-06-08"));
    // A user who may not edit: no copy, no other diet, a minus in empty cells.
    QVERIFY(!botonDe(&pantalla, "copiarSemana"));
    QVERIFY(!botonDe(&pantalla, "otraDieta"));
    QVERIFY(pantalla.findChild<QLabel *>("menos"));
    // The shortcut back to the current week makes no sense while that week is on screen, so it
    // starts hidden and appears once the user moves away.
    QVERIFY(botonDe(&pantalla, "estaSemana")->isHidden());
    QVERIFY(botonDe(&pantalla, "imprimir")->isEnabled());
    // Below some width between 700 and 1300 the table gives way to one card per day. The same
    // screen is resized, so the test also covers changing the layout while in use.
    pantalla.resize(700, 900);
    QVERIFY(testkit::waitUntil([&]() { return !pantalla.enTabla(); }));
    QCOMPARE(pantalla.findChildren<QWidget *>("tarjetaDia").size(), 7);
    // Moving a week on is done in the narrow layout, which shows that navigation works there too.
    // The title moves by seven days, from 2/6 to 9/6.
    QTest::mouseClick(pantalla.findChild<QToolButton *>("semanaSiguiente"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return !botonDe(&pantalla, "estaSemana")->isHidden(); }));
    QCOMPARE(pantalla.findChild<QLabel *>("tituloSemana")->text(), QStringLiteral("Semana del 9/6 al 15/6"));
}

void TestOperaciones::guardarPlatoYCopiaFallida()
{
    FakeClock reloj;
    reloj.setNow(QDateTime(QDate(2025, 6, 4), QTime(10, 0)));
    FakeClock::Installed instalado(reloj);
    Entorno e({kEdicion});
    // This GET keeps returning the same dish after the later writes. The test looks at which
    // requests are sent, not at how the list changes.
    e.servicio.on("GET", kMenus).respond(200, Json::parse(R"({"data":[{"fecha":"2025-06-03","comida":"almuerzo","dieta":"General","descripcion":"Pollo"}]})"));
    e.servicio.on("GET", kMenus + "/dietas").respond(200, Json {{"data", Json::array()}});
    e.servicio.on("PUT", kMenus).respond(200, Json::object());
    e.servicio.on("POST", kMenus + "/copiar-semana").respond(500, Json {{"message", "Servicio caído"}});
    MenusScreen pantalla;
    pantalla.resize(1300, 900);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla.findChild<QWidget *>("tablaMenus"); }));

    // Opens the dialog directly for one slot with the text it has, which saves looking for the
    // cell on screen. Since there is a dish, the dialog offers to delete it.
    pantalla.editar(QDate(2025, 6, 3), "almuerzo", QStringLiteral("Pollo"));
    auto *d = dialogo<PlatoDialog>(&pantalla);
    QVERIFY(d && d->borrar());
    QCOMPARE(d->windowTitle(), QStringLiteral("Almuerzo del martes 3/6"));
    QTest::mouseClick(d->borrar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("PUT", kMenus) == 1; }));
    // Deleting a dish is a PUT with an empty description; no DELETE is sent. The diet comes from
    // the one selected on the page and not from the dialog's arguments.
    QCOMPARE(e.servicio.requestsTo("PUT", kMenus.toUtf8()).first().json(),
             Json::parse(R"({"fecha":"2025-06-03","comida":"almuerzo","dieta":"General","descripcion":""})"));
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", kMenus) == 2; }));

    // The copy has no success answer in this test. The notice joins the page's own wording with
    // the message the service gave, so the user learns what failed and why.
    QTest::mouseClick(botonDe(&pantalla, "copiarSemana"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return !aviso(&pantalla).isEmpty(); }));
    QCOMPARE(aviso(&pantalla), QStringLiteral("No se pudo copiar la semana: Servicio caído"));
    // The week is named by its Monday, 2 June, although the clock stands on Wednesday.
    QCOMPARE(e.servicio.requestsTo("POST", (kMenus + "/copiar-semana").toUtf8()).first().json(), (Json {{"desde", "2025-06-02"}}));
    // A copy that failed leaves the week as it was, so nothing is read again and the count stays
    // at 2.
    QCOMPARE(e.pedidos("GET", kMenus), 2);

    // A dish whose reply never comes: once the request gives up, the page says that it cannot know
    // whether it was saved and reads the week again; the dish is not sent again by itself.
    e.servicio.on("PUT", kMenus).hang();
    pantalla.editar(QDate(2025, 6, 3), "almuerzo", QStringLiteral("Pollo"));
    d = dialogo<PlatoDialog>(&pantalla);
    QVERIFY(d && d->borrar());
    QTest::mouseClick(d->borrar(), Qt::LeftButton);
    // The request has to reach the service before the clock is moved on, so that what runs out is
    // the wait for its reply.
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("PUT", kMenus) == 2; }));
    QVERIFY(testkit::hastaQueVenza(reloj, [&]() { return aviso(&pantalla) == AccionGuardar::mensajeSinRespuesta(); }));
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", kMenus) == 3; }));
    // Still two PUTs, the delete from before and this one: the retry is left to the user, because
    // the first attempt may have been saved.
    QCOMPARE(e.pedidos("PUT", kMenus), 2);
}

// The next week whose read fails: the error page under the new week's title, no dish of the
// previous week on screen or clickable, printing off; "Reintentar" reads the new week, and a dish
// saved then goes to the new week's day.
void TestOperaciones::semanaQueFalla()
{
    FakeClock reloj;
    reloj.setNow(QDateTime(QDate(2025, 6, 4), QTime(10, 0)));
    FakeClock::Installed instalado(reloj);
    Entorno e({kEdicion});
    // Matches just the read of the week after the one on screen: Monday 2 June plus seven days.
    // The reads of the current week keep their normal answer.
    auto siguiente = [](const FakeRequest &r) { return r.queryValue("desde") == "2025-06-09"; };
    e.servicio.on("GET", kMenus).respond(200, Json::parse(R"({"data":[{"fecha":"2025-06-03","comida":"almuerzo","dieta":"General","descripcion":"Pollo"}]})"));
    // The status is 200 but the body is cut short, so the failure comes from parsing the answer
    // and not from the status code. The page must treat it as an error all the same.
    e.servicio.on("GET", kMenus).onlyIf(siguiente).respondBytes(200, "{", "application/json");
    e.servicio.on("GET", kMenus + "/dietas").respond(200, Json {{"data", Json::array()}});
    MenusScreen pantalla;
    pantalla.resize(1300, 900);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla.findChild<QWidget *>("tablaMenus"); }));
    // Cells may stay in the widget tree under another page of the view, so only those the user
    // could see and click are counted.
    auto celdas = [&]() {
        QList<QWidget *> visibles;
        for (QWidget *w : pantalla.findChildren<QWidget *>("celdaPlato")) {
            if (w->isVisible())
                visibles << w;
        }
        return visibles;
    };
    // One cell for each meal of each of the seven days, whether or not it has a dish.
    QCOMPARE(celdas().size(), 7 * comidasMenu().size());

    QTest::mouseClick(pantalla.semana()->siguiente(), Qt::LeftButton);
    QCOMPARE(pantalla.semana()->titulo()->text(), QStringLiteral("Semana del 9/6 al 15/6"));
    // This is checked with no wait after the click. The title, the loading state and the removal
    // of the old cells have to change together at once, or a click in between could edit a day of
    // the previous week.
    QCOMPARE(pantalla.vista()->estado(), VistaAsincrona::Estado::cargando);
    QVERIFY(celdas().isEmpty());
    QVERIFY(testkit::waitUntil([&]() { return pantalla.vista()->estado() == VistaAsincrona::Estado::error; }));
    QVERIFY(celdas().isEmpty());
    QCOMPARE(pantalla.vista()->findChild<QLabel *>("vistaErrorTexto")->text(), QStringLiteral("No pudimos cargar los menús."));
    QVERIFY(!botonDe(&pantalla, "imprimir")->isEnabled());
    // The failure must not trap the user: going back and copying the week remain available while
    // printing, which needs the data, is off.
    QVERIFY(pantalla.semana()->anterior()->isEnabled() && botonDe(&pantalla, "copiarSemana")->isVisible());

    // The same condition now gets a good answer, so the retry below succeeds without touching the
    // other week's route.
    e.servicio.on("GET", kMenus).onlyIf(siguiente).respond(200, Json {{"data", Json::array()}});
    QTest::mouseClick(pantalla.vista()->findChild<QPushButton *>("botonReintentar"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return pantalla.vista()->estado() == VistaAsincrona::Estado::contenido; }));
    // The last read still asks for 9 June, so the retry keeps the week the user had moved to and
    // does not fall back to the one that had loaded.
    QCOMPARE(e.servicio.requestsTo("GET", kMenus.toUtf8()).last().queryValue("desde"), QStringLiteral("2025-06-09"));
    QVERIFY(botonDe(&pantalla, "imprimir")->isEnabled());
    // Labels of the previous week may still exist unseen, so both checks look at visible ones. The
    // space before the number matters: " 3" matches day 3 and not day 13.
    const auto nombres = pantalla.findChildren<QLabel *>("nombreDia");
    QVERIFY(std::any_of(nombres.begin(), nombres.end(), [](QLabel *l) { return l->isVisible() && l->text().endsWith(" 9"); }));
    QVERIFY(std::none_of(nombres.begin(), nombres.end(), [](QLabel *l) { return l->isVisible() && l->text().endsWith(" 3"); }));
}

// ---- medication round ----

void TestOperaciones::agrupar()
{
    // The doses are deliberately out of order and the two at 08:00 are not next to each other.
    // They must still end in one group, and the groups follow the order of first appearance
    // (08:00, 20:00, 12:00) without being sorted by time.
    QList<TomaModel> tomas;
    for (const char *h : {"08:00", "20:00", "08:00", "12:00"})
        tomas << TomaModel::fromJson(toma(h, "pendiente"));
    // Index 2 is the second dose at 08:00, so that group reads "1 de 2" while the one at 20:00
    // stays at "0 de 1".
    tomas[2].estado = QStringLiteral("dada");
    const QList<MedicacionScreen::Ronda::Grupo> grupos = MedicacionScreen::Ronda::agrupar(tomas);
    QCOMPARE(grupos.size(), 3);
    QCOMPARE(grupos.at(0).horario, QStringLiteral("08:00"));
    QCOMPARE(grupos.at(1).horario, QStringLiteral("20:00"));
    QCOMPARE(grupos.at(2).horario, QStringLiteral("12:00"));
    QCOMPARE(grupos.at(0).tomas.size(), 2);
    QCOMPARE(grupos.at(0).cuenta(), QStringLiteral("1 de 2"));
    QCOMPARE(grupos.at(1).cuenta(), QStringLiteral("0 de 1"));
}

void TestOperaciones::progreso_data()
{
    QTest::addColumn<int>("total");
    QTest::addColumn<int>("dadas");
    QTest::addColumn<int>("omitidas");
    QTest::addColumn<double>("esperado");
    // Omitted doses count as dealt with: (3 + 1) / 8 is 0.5.
    QTest::newRow("mitad") << 8 << 3 << 1 << 0.5;
    // A total of zero gives zero progress even with doses marked as given, so the division is not
    // attempted.
    QTest::newRow("total cero") << 0 << 2 << 0 << 0.0;
    // Three given and one omitted out of four make a full bar, although not all of them were
    // given.
    QTest::newRow("completo") << 4 << 3 << 1 << 1.0;
}

void TestOperaciones::progreso()
{
    QFETCH(int, total);
    QFETCH(int, dadas);
    QFETCH(int, omitidas);
    MedicacionDiaModel d;
    d.total = total;
    d.dadas = dadas;
    d.omitidas = omitidas;
    QTEST(MedicacionScreen::Ronda::progreso(d), "esperado");
}

void TestOperaciones::textosDeFila_data()
{
    // Each row gives just the fields that differ from a plain pending dose; textosDeFila merges
    // them over the one that toma() builds. The other columns are what the card should then say.
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QString>("detalle");
    QTest::addColumn<QString>("estado");
    QTest::addColumn<QString>("stock");
    QTest::addColumn<QString>("icono");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QStringList>("acciones");
    // What a row offers depends on whether the dose is still pending: two ways to register it, or
    // a single way back.
    const QStringList pendiente {"No se dio", "Dada"};
    const QColor verde = AppTheme::tone(Tone::Success);
    QTest::newRow("mínima") << QByteArray(R"({})") << "Ana Paz" << "Enalapril" << "" << "" << "circle_outline"
                            << QColor::fromRgba(AppColors::muted) << pendiente;
    // The fullest case: the bed joins the title, and dose, route and instructions join the detail,
    // the last on a second line. One day of stock takes the singular "Queda 1 día".
    QTest::newRow("atrasada") << QByteArray(R"({"atrasada":true,"cama":"Hab 1 · A","dosis":"10 mg","via":"oral","dias_stock":1,
                                                "indicaciones":"Antes de comer"})")
                              << "Ana Paz  ·  Hab 1 · A" << "Enalapril — 10 mg (oral)\nAntes de comer" << "Atrasada"
                              << "Queda 1 día de stock" << "alarm" << AppTheme::tone(Tone::Error) << pendiente;
    // The dose still carries the late mark, yet being given wins: green, no alarm and no
    // "Atrasada". Zero days of stock is a value and gives a warning, unlike a missing one.
    QTest::newRow("dada con quien") << QByteArray(R"({"estado":"dada","atrasada":true,"registrada_por":"Eva","dias_stock":0})")
                                    << "Ana Paz" << "Enalapril" << "Dada · Eva" << "Quedan 0 días de stock" << "check_circle"
                                    << verde << QStringList {"Deshacer"};
    // Four days of stock give no warning, while the next row shows that three do, so the limit
    // lies between them. A missing note leaves the text after the colon empty.
    QTest::newRow("omitida sin nota") << QByteArray(R"({"estado":"omitida","dias_stock":4})") << "Ana Paz" << "Enalapril"
                                      << "No se dio: " << "" << "block" << AppTheme::tone(Tone::Warning)
                                      << QStringList {"Deshacer"};
    QTest::newRow("stock 3") << QByteArray(R"({"dias_stock":3})") << "Ana Paz" << "Enalapril" << "" << "Quedan 3 días de stock"
                             << "circle_outline" << QColor::fromRgba(AppColors::muted) << pendiente;
}

void TestOperaciones::textosDeFila()
{
    QFETCH(QByteArray, extra);
    // The merge overwrites as well as adds, so a row can turn the pending dose into a given or
    // omitted one by naming "estado".
    Json j = toma("08:00", "pendiente");
    j.update(Json::parse(extra.toStdString()));
    const TomaModel t = TomaModel::fromJson(j);
    const DatosTarjeta d = MedicacionScreen::Ronda::tarjeta(MedicacionScreen::FilaToma {t});
    QTEST(d.titulo, "titulo");
    QTEST(d.subtitulo, "detalle");
    // The state line is a chip in the state's tone, the stock warning a red chip with its icon.
    QString estado;
    QString stock;
    // The chips are told apart by their icon: "inventory" is the stock warning and anything else
    // the state line. A chip that is not there leaves its text empty, which is what the data rows
    // expect.
    for (const ChipTarjeta &c : d.chips) {
        if (c.icono == QLatin1String("inventory")) {
            stock = c.texto;
            QCOMPARE(c.tono, std::optional<Tone>(Tone::Error));
        } else {
            estado = c.texto;
        }
    }
    QTEST(estado, "estado");
    QTEST(stock, "stock");
    QTEST(d.icono, "icono");
    QTEST(d.colorIcono, "color");
    // The tinted background is kept for given doses. Late and omitted ones show their state
    // through icon and chip alone.
    QCOMPARE(d.tinte.isValid(), t.estado == QLatin1String("dada"));
    QStringList acciones;
    for (const AccionTarjeta &a : d.accionesExtra) {
        acciones << a.texto;
        // Each action names the dose it registers.
        QCOMPARE(a.nombre, a.texto + QStringLiteral(": Enalapril de Ana Paz, 08:00"));
    }
    QTEST(acciones, "acciones");
    // The time heading is set by the list on the first row of each block. A card built from the
    // dose alone has none.
    QVERIFY(d.encabezado.titulo.isEmpty());
}

namespace {

// The round on screen: its rows are the list's, their actions painted on them.
struct Ronda
{
    // Registers both reads before showing the screen and then waits for rows, so tests start with
    // the day already listed. They can replace a route afterwards to change what the next reload
    // returns.
    explicit Ronda(Entorno &e, Json dia, QSize tamano = {1200, 800})
    {
        e.servicio.on("GET", kDia).respond(200, dia);
        e.servicio.on("GET", kStock).respond(200, Json {{"data", Json::array()}});
        pantalla.resize(tamano);
        pantalla.show();
        QVERIFY(testkit::waitUntil([&]() { return filas() > 0; }));
    }
    auto *modelo() { return pantalla.ronda()->modelo(); }
    QAbstractItemView *vista() { return pantalla.ronda()->lista()->vista(); }
    int filas() { return modelo()->rowCount(); }
    // A row is busy from the moment its registration is sent until the reply has been dealt with.
    // Tests wait for it to end before touching the row again.
    bool ocupada(int fila) { return modelo()->fila(fila).ocupada; }
    // The row's action with that text: its index, or -1.
    int accion(int fila, const QString &texto)
    {
        const QList<AccionTarjeta> acciones = modelo()->tarjeta(fila).accionesExtra;
        for (int i = 0; i < acciones.size(); ++i) {
            if (acciones.at(i).texto == texto)
                return i;
        }
        return -1;
    }
    bool habilitada(int fila, const QString &texto)
    {
        // An action that is missing counts as not enabled, so a false result by itself does not
        // show that the action is on the row.
        const int i = accion(fila, texto);
        return i >= 0 && modelo()->tarjeta(fila).accionesExtra.at(i).habilitada;
    }
    // A click on the painted action, where the delegate draws it.
    void tocar(int fila, const QString &texto)
    {
        const int i = accion(fila, texto);
        // Stops here when the row lacks the action, before the index is used to pick a rectangle
        // from the list below.
        QVERIFY2(i >= 0, qPrintable(texto));
        const QModelIndex indice = modelo()->index(fila, 0);
        // Scrolling comes first because the row's rectangle depends on the scroll position, and a
        // click outside the viewport would reach nothing.
        vista()->scrollTo(indice);
        const QRect r = DelegadoTarjeta::rectsAccionesExtra(modelo()->tarjeta(fila), DelegadoTarjeta::Estilo::tarjeta,
                                                            vista()->visualRect(indice))
                                .at(i);
        // The click is sent even when the action is disabled. unPedidoPorFilaMientrasOcupada uses
        // that to check that a faded action ignores it.
        QTest::mouseClick(vista()->viewport(), Qt::LeftButton, {}, r.center());
    }
    MedicacionScreen pantalla;
};

// The registrations sent, in order.
QList<FakeRequest> registrosDe(const Entorno &e)
{
    // Picking by method is enough because registering a dose is the only POST these medication
    // tests cause; the reads are GETs.
    QList<FakeRequest> registros;
    for (const FakeRequest &q : e.servicio.requests())
        if (q.method == "POST")
            registros << q;
    return registros;
}

// The counters are given apart from the doses and need not agree with them. A test can thus show
// whether a figure comes from the service's summary or from counting rows.
Json diaJson(QList<Json> tomas, int total, int dadas, int omitidas, int atrasadas)
{
    // Set as an array from the start so that a day without doses is sent as an empty list and not
    // as null.
    Json data = Json::array();
    for (const Json &t : tomas)
        data.push_back(t);
    return Json {{"data", data},
                 {"resumen", {{"total", total}, {"dadas", dadas}, {"omitidas", omitidas}, {"atrasadas", atrasadas}}}};
}

} // namespace

void TestOperaciones::registrarDadaOmitidaYDeshacer()
{
    Entorno e({kClinica});
    // The dose's id is part of the path, so the route matches by its ending and one answer serves
    // all rows.
    e.servicio.when([](const FakeRequest &r) { return r.path.endsWith("/registrar"); }).respond(200, Json::object());
    Ronda r(e, diaJson({toma("08:00", "pendiente"), toma("20:00", "dada"), toma("12:00", "pendiente", "Beto")}, 8, 3, 1, 2));
    // Figures from the service's counters, progress from them, groups from the list.
    QStringList valores;
    for (QFrame *c : r.pantalla.findChildren<QFrame *>("cifra"))
        valores << c->findChild<QLabel *>("etiquetaCifra")->text() + "=" + c->findChild<QLabel *>("valorCifra")->text();
    // The list has three rows, but the total shown is 8: the figures come from the summary.
    QCOMPARE(valores, (QStringList {"Tomas=8", "Dadas=3", "Omitidas=1", "Atrasadas=2"}));
    // The bar runs in thousandths: (3 given + 1 omitted) / 8 is 0.5, which gives 500.
    QCOMPARE(r.pantalla.ronda()->barra()->value(), 500);
    QStringList cuentas;
    // Just the first row of a block carries the heading. Here each block has one dose, so all
    // three rows have theirs.
    for (int i = 0; i < r.filas(); ++i) {
        const EncabezadoGrupo g = r.modelo()->tarjeta(i).encabezado;
        if (!g.titulo.isEmpty())
            cuentas << g.titulo + " " + g.detalle;
    }
    QCOMPARE(cuentas, (QStringList {"08:00 0 de 1", "20:00 1 de 1", "12:00 0 de 1"}));

    r.tocar(0, "Dada");
    // The second read of the day shows that registering a dose reloads the list. The fake service
    // still returns the same day, so row 0 stays pending and row 1 stays given for the next steps.
    QVERIFY(testkit::waitUntil([&]() { return e.servicio.requestsTo("GET", kDia.toUtf8()).size() == 2; }));
    QList<FakeRequest> registros = registrosDe(e);
    QCOMPARE(registros.size(), 1);
    QCOMPARE(registros.last().json(), Json::parse(R"({"fecha":"2025-03-05","horario":"08:00","estado":"dada"})"));
    // A dose given uses up stock, so the low-stock list is read again along with the day.
    QVERIFY(testkit::waitUntil([&]() { return e.servicio.requestsTo("GET", kStock.toUtf8()).size() == 2; }));

    // The request having arrived does not mean that the reply has been handled. The next click
    // waits until the list is back and the row is free.
    QVERIFY(testkit::waitUntil([&]() { return r.filas() == 3 && !r.ocupada(0); }));
    // Undoing is not a separate operation: it registers the dose again with the state "pendiente".
    r.tocar(1, "Deshacer");
    QVERIFY(testkit::waitUntil([&]() { return e.servicio.requestsTo("GET", kDia.toUtf8()).size() == 3; }));
    registros = registrosDe(e);
    QCOMPARE(registros.last().json(), Json::parse(R"({"fecha":"2025-03-05","horario":"20:00","estado":"pendiente"})"));

    QVERIFY(testkit::waitUntil([&]() { return r.filas() == 3 && !r.ocupada(1); }));
    // This action asks for a reason before anything is sent, so the request depends on the dialog
    // and not on the click.
    r.tocar(2, "No se dio");
    auto *d = dialogo<MotivoDialog>(&r.pantalla);
    QVERIFY(d);
    // The spaces around the reason must not reach the service; the note expected below is "Se
    // negó".
    testkit::typeText(d->campo()->editor(), QStringLiteral("  Se negó "));
    QTest::mouseClick(d->registrar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return e.servicio.requestsTo("GET", kDia.toUtf8()).size() == 4; }));
    registros = registrosDe(e);
    // Three actions made three requests in the whole test, so none of them was sent twice.
    QCOMPARE(registros.size(), 3);
    QCOMPARE(registros.last().json(), Json::parse(R"({"fecha":"2025-03-05","horario":"12:00","estado":"omitida","nota":"Se negó"})"));
}

void TestOperaciones::accionesConTeclado()
{
    Entorno e({kClinica});
    e.servicio.when([](const FakeRequest &r) { return r.path.endsWith("/registrar"); }).respond(200, Json::object());
    Ronda r(e, diaJson({toma("08:00", "pendiente"), toma("08:00", "dada", "Beto")}, 2, 1, 0, 0));
    // The list tells which actions a row has, by the dose they register.
    QCOMPARE(r.modelo()->index(0, 0).data(Qt::AccessibleDescriptionRole).toString(),
             QStringLiteral("No se dio: Enalapril de Ana Paz, 08:00; Dada: Enalapril de Ana Paz, 08:00 (tecla Menú)"));
    // The first row of a block also reads out the block's time and count. Someone using a screen
    // reader would otherwise miss the heading, which is painted and is not a widget.
    QVERIFY(r.modelo()->index(0, 0).data(Qt::AccessibleTextRole).toString().startsWith(QStringLiteral("08:00, 1 de 2. Ana Paz")));

    // Down to the second row, the Menu key: its one action, "Deshacer", chosen from the keyboard.
    r.vista()->setFocus();
    r.vista()->setCurrentIndex(r.modelo()->index(0, 0));
    // The keys go to the view itself, since the actions are painted on the rows and cannot take
    // the focus.
    QTest::keyClick(r.vista(), Qt::Key_Down);
    QCOMPARE(r.vista()->currentIndex().row(), 1);
    QTest::keyClick(r.vista(), Qt::Key_Menu);
    QMenu *menu = nullptr;
    QVERIFY(testkit::waitUntil([&]() { return (menu = r.vista()->findChild<QMenu *>("accionesFila")) && menu->isVisible(); }));
    QStringList nombres;
    for (QAction *a : menu->actions())
        nombres << a->text();
    // The menu is for the current row alone, and each entry names its dose, so it is clear what
    // will be undone before choosing.
    QCOMPARE(nombres, QStringList {"Deshacer: Enalapril de Beto, 08:00"});
    // Triggering an action from code does not close the menu as a user's choice would, so it is
    // closed by hand.
    menu->actions().first()->trigger();
    menu->close();
    QVERIFY(testkit::waitUntil([&]() { return e.servicio.requestsTo("GET", kDia.toUtf8()).size() == 2; }));
    QList<FakeRequest> registros = registrosDe(e);
    QCOMPARE(registros.size(), 1);
    // Both doses are at 08:00 and the body does not name the resident. The id in the path is what
    // shows that Beto's dose was the one changed.
    QVERIFY(registros.last().path.contains("Beto"));
    QCOMPARE(registros.last().json(), Json::parse(R"({"fecha":"2025-03-05","horario":"08:00","estado":"pendiente"})"));
}

void TestOperaciones::mantieneLugarTrasRegistrar()
{
    Entorno e({kClinica});
    e.servicio.when([](const FakeRequest &r) { return r.path.endsWith("/registrar"); }).respond(200, Json::object());
    // Six time blocks of three doses: more than the list shows at once.
    QList<Json> tomas;
    for (const char *hora : {"06:00", "08:00", "10:00", "12:00", "14:00", "16:00"})
        for (const char *quien : {"Ana Paz", "Beto Gil", "Carla Ruiz"})
            tomas << toma(hora, "pendiente", quien);
    // The window is kept low enough for eighteen rows not to fit. The check on the scroll bar
    // confirms it, because without scrolling the test would prove nothing.
    Ronda r(e, diaJson(tomas, 18, 0, 0, 0), QSize(1000, 700));
    QScrollBar *barra = r.vista()->verticalScrollBar();
    QVERIFY(barra->maximum() > 0);
    // A dose of a block in the middle, chosen and scrolled to the middle of the list.
    const int medio = 7; // 10:00, Beto Gil
    // Three doses per block put 10:00 in rows 6 to 8, so row 7 is its second dose.
    r.vista()->setCurrentIndex(r.modelo()->index(medio, 0));
    r.vista()->scrollTo(r.modelo()->index(medio, 0), QAbstractItemView::PositionAtCenter);
    const int desde = barra->value();
    // The list must be away from both ends. A position lost on reload would jump to the top, and
    // at the very bottom a clamped value could hide a shift.
    QVERIFY(desde > 0 && desde < barra->maximum());

    // Given: the day read again shows it given, in the same place, the list where it was.
    tomas[medio]["estado"] = "dada";
    tomas[medio]["registrada_por"] = "Eva";
    // The new day is in place before the click, so the reload that follows the registration
    // already finds the dose given.
    e.servicio.on("GET", kDia).respond(200, diaJson(tomas, 18, 1, 0, 0));
    r.tocar(medio, "Dada");
    QVERIFY(testkit::waitUntil([&]() { return e.servicio.requestsTo("GET", kDia.toUtf8()).size() == 2; }));
    // The earlier wait ends when the service receives the read. This one waits for the reply to be
    // in the model and the row to be free again.
    QVERIFY(testkit::waitUntil([&]() { return r.modelo()->fila(medio).toma.estado == "dada" && !r.ocupada(medio); }));
    QCOMPARE(r.modelo()->fila(medio).toma.residente, QStringLiteral("Beto Gil"));
    QCOMPARE(r.vista()->currentIndex().row(), medio);
    QVERIFY(r.vista()->selectionModel()->isSelected(r.modelo()->index(medio, 0)));
    // Current row and scroll position are kept separately, so both are checked: a list can keep
    // its selection and still jump.
    QCOMPARE(barra->value(), desde);
    dejarCorrerLoPendiente(); // nothing moves it later either
    QCOMPARE(barra->value(), desde);

    // Read again without that dose (its prescription ended): the dose after it takes its place.
    tomas.removeAt(medio);
    e.servicio.on("GET", kDia).respond(200, diaJson(tomas, 17, 0, 0, 0));
    // Makes the day be read again without any action by the user on a row, as when something else
    // has changed the data.
    e.contenedor.invalidate(medicacionDelDiaProvider);
    QVERIFY(testkit::waitUntil([&]() { return r.filas() == 17; }));
    // The old row 8 moves up to row 7, so the same index now holds Carla Ruiz's dose at 10:00. The
    // selection stays at the position when its dose is gone.
    QCOMPARE(r.vista()->currentIndex().row(), medio);
    QCOMPARE(r.modelo()->fila(medio).toma.residente, QStringLiteral("Carla Ruiz"));
    QVERIFY(r.vista()->selectionModel()->isSelected(r.modelo()->index(medio, 0)));
    QCOMPARE(barra->value(), desde);
}

void TestOperaciones::motivoVacioNoEnvia()
{
    Entorno e({kClinica});
    Ronda r(e, diaJson({toma("08:00", "pendiente")}, 1, 0, 0, 0));
    r.tocar(0, "No se dio");
    auto *d = dialogo<MotivoDialog>(&r.pantalla);
    QVERIFY(d);
    // Blank text and not an empty field, so the check has to be made on the trimmed reason.
    testkit::typeText(d->campo()->editor(), QStringLiteral("   "));
    QTest::mouseClick(d->registrar(), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return !aviso(&r.pantalla).isEmpty(); }));
    QCOMPARE(aviso(&r.pantalla), QStringLiteral("Escribí por qué no se dio para registrarlo."));
    // The row must not be marked busy before the reason is accepted, or it would stay locked with
    // no request to release it.
    QVERIFY(!r.ocupada(0));
    // The service gets the reads of the screen and no registration at all, whatever its path would
    // have been.
    for (const FakeRequest &q : e.servicio.requests())
        QVERIFY(q.method != "POST");
}

void TestOperaciones::unPedidoPorFilaMientrasOcupada()
{
    Entorno e({kClinica});
    // The route does not answer, so the row stays busy for the rest of the test and its state can
    // be examined without racing a reply. Its hit counter tells how many registrations arrived.
    FakeRoute &lento = e.servicio.when([](const FakeRequest &q) { return q.path.endsWith("/registrar"); }).hang();
    Ronda r(e, diaJson({toma("08:00", "pendiente"), toma("09:00", "pendiente", "Beto")}, 2, 0, 0, 0));
    r.tocar(0, "Dada");
    QVERIFY(testkit::waitUntil([&]() { return lento.hits() == 1; }));
    QVERIFY(r.ocupada(0));
    QVERIFY(!r.habilitada(0, "Dada"));
    QVERIFY(!r.habilitada(0, "No se dio"));
    // Neither a click on the faded action nor a direct call sends a second request.
    r.tocar(0, "Dada");
    // The direct call goes past the painted action, so the guard against a second request has to
    // be in registrar() and not just in the disabled look.
    r.pantalla.ronda()->registrar(0, QStringLiteral("dada"));
    // Another row stays usable meanwhile.
    QVERIFY(r.habilitada(1, "Dada"));
    r.tocar(1, "Dada");
    // One hit for each row. A repeat from row 0 would add a third.
    QVERIFY(testkit::waitUntil([&]() { return lento.hits() == 2; }));
    QCOMPARE(lento.hits(), 2);
}

void TestOperaciones::fallaAlRegistrarAvisa()
{
    Entorno e({kClinica});
    // This refusal has a message and no field errors, so the message itself is what the notice
    // shows.
    e.servicio.when([](const FakeRequest &q) { return q.path.endsWith("/registrar"); })
            .respond(422, Json {{"message", "La toma ya fue registrada."}});
    Ronda r(e, diaJson({toma("08:00", "pendiente")}, 1, 0, 0, 0));
    r.tocar(0, "Dada");
    QVERIFY(testkit::waitUntil([&]() { return !aviso(&r.pantalla).isEmpty(); }));
    QCOMPARE(aviso(&r.pantalla), QStringLiteral("La toma ya fue registrada."));
    // After a failure the row is released and its actions work again, so the user can retry
    // without reloading.
    QVERIFY(!r.ocupada(0));
    QVERIFY(r.habilitada(0, "Dada"));
    // Nothing was registered, so the day is not read again and the count stays at the initial
    // load.
    QCOMPARE(e.servicio.requestsTo("GET", kDia.toUtf8()).size(), 1);
}

void TestOperaciones::filaCambiaDeDisposicion()
{
    // At 560 the actions stand beside the texts; at 559 they go on a line of their own under them,
    // at the right end.
    const DatosTarjeta d = MedicacionScreen::Ronda::tarjeta(MedicacionScreen::FilaToma {TomaModel::fromJson(toma("08:00", "pendiente"))});
    const auto estilo = DelegadoTarjeta::Estilo::tarjeta;
    // Height and rectangles are worked out from the card data and a width, with no widget
    // involved, so the two sides of the limit can be compared exactly.
    const int alto560 = DelegadoTarjeta::alto(d, estilo, 560);
    const int alto559 = DelegadoTarjeta::alto(d, estilo, 559);
    const QList<QRect> en560 = DelegadoTarjeta::rectsAccionesExtra(d, estilo, QRect(0, 0, 560, alto560));
    const QList<QRect> en559 = DelegadoTarjeta::rectsAccionesExtra(d, estilo, QRect(0, 0, 559, alto559));
    QCOMPARE(en560.size(), 2);
    QCOMPARE(en559.size(), 2);
    QVERIFY(alto559 > alto560);
    // Under 560 the actions start below where they ended before, which is why the card has to be
    // taller.
    QVERIFY(en559.first().top() > en560.first().bottom());
    // Both actions share one line and keep their order, the first to the left of the last.
    QCOMPARE(en559.first().top(), en559.last().top());
    QVERIFY(en559.first().right() < en559.last().left());
    // At the right end means within 30 pixels of the edge: the last action ends beyond 529 of 559.
    QVERIFY(en559.last().right() > 559 - 30);
}

void TestOperaciones::stockBajo()
{
    StockBajoModel s = StockBajoModel::fromJson(Json::parse(
            R"({"id":"p1","medicamento":"Enalapril","horarios":["08:00"],"desde":"2025-01-01","stock_unidades":5.6,"dias_stock":2,
                "residente":"Ana Paz","telefono_familia":"011 15 4478-2291"})"));
    // Units are shown whole, so 5.6 becomes 6. The doses per day are the number of times in
    // "horarios", here one.
    QCOMPARE(MedicacionScreen::StockBajo::subtitulo(s), QStringLiteral("Quedan 6 unidades · 1 toma por día"));
    QCOMPARE(MedicacionScreen::StockBajo::mensajeFamilia(s),
             QStringLiteral("Hola, te escribimos de la residencia: a Ana Paz le quedan 2 días de Enalapril. ¿Podrás traer más? Gracias."));
    // The number is rewritten in international form: the leading 0 and the 15 are dropped and 549
    // goes in front. The message is percent-encoded, so its spaces and comma cannot break the
    // address.
    const QString url = MedicacionScreen::StockBajo::direccionFamilia(s).value();
    QVERIFY(url.startsWith(QStringLiteral("https://wa.me/5491144782291?text=Hola%2C%20te")));
    QVERIFY(!url.contains(QLatin1Char(' ')));
    // Without a phone there is no address, which is what leaves the family's action off the row.
    s.telefonoFamilia.reset();
    QCOMPARE(MedicacionScreen::StockBajo::direccionFamilia(s), std::nullopt);
}

// The low-stock tab on the kit: its read's failure with "Reintentar", then one row per
// prescription, "Reponer" its action and the family's message only with a phone; a day without
// doses shows its note in the list's place, without figures.
void TestOperaciones::stockEnListaYDiaSinTomas()
{
    Entorno e({kClinica});
    e.servicio.on("GET", kDia).respond(200, diaJson({}, 0, 0, 0, 0));
    // Again a 200 with a body that cannot be parsed, so the tab has to show its error although the
    // service answered.
    e.servicio.on("GET", kStock).respondBytes(200, "{", "application/json");
    MedicacionScreen pantalla;
    pantalla.resize(1200, 800);
    pantalla.show();
    auto *ronda = pantalla.ronda();
    // An empty day is a successful read: the view is in its content state and the note comes from
    // the list, not from the error page.
    QVERIFY(testkit::waitUntil([&]() { return ronda->vista()->estado() == VistaAsincrona::Estado::contenido; }));
    QVERIFY(ronda->lista()->vacia());
    QCOMPARE(ronda->lista()->findChild<QLabel *>("vacioTexto")->text(),
             QStringLiteral("No hay medicación indicada para este día.\nSe carga desde la ficha de cada residente."));
    // With no doses a bar at zero and four zeros would say nothing, so neither is shown.
    QVERIFY(!ronda->barra()->isVisible());
    QVERIFY(pantalla.findChildren<QFrame *>("cifra").isEmpty());

    auto *stock = pantalla.stockBajo();
    pantalla.pestanas()->setCurrentIndex(1);
    QVERIFY(testkit::waitUntil([&]() { return stock->vista()->estado() == VistaAsincrona::Estado::error; }));
    QCOMPARE(stock->vista()->findChild<QLabel *>("vistaErrorTexto")->text(), QStringLiteral("No pudimos cargar el stock."));
    // The second prescription lacks phone, units and days of stock, so the same answer covers both
    // forms of the row.
    e.servicio.on("GET", kStock).respond(200, Json::parse(R"({"data":[
        {"id":"p1","medicamento":"Enalapril","horarios":["08:00"],"desde":"2025-01-01","stock_unidades":2,"dias_stock":2,
         "residente":"Ana Paz","telefono_familia":"011 15 4478-2291"},
        {"id":"p2","medicamento":"Metformina","horarios":["08:00","20:00"],"desde":"2025-01-01","residente":"Beto Gil"}]})"));
    QTest::mouseClick(stock->vista()->findChild<QPushButton *>("botonReintentar"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return stock->modelo()->rowCount() == 2; }));
    QCOMPARE(stock->vista()->estado(), VistaAsincrona::Estado::contenido);
    const DatosTarjeta con = stock->modelo()->tarjeta(0);
    QCOMPARE(con.titulo, QStringLiteral("Enalapril — Ana Paz"));
    QCOMPARE(con.subtitulo, QStringLiteral("Quedan 2 unidades · 1 toma por día"));
    // The days left stand in the avatar as "2d"; when the service does not give them, as in the
    // second row, a dash takes their place.
    QCOMPARE(con.avatar, QStringLiteral("2d"));
    QCOMPARE(con.nombreAccion, QStringLiteral("Reponer"));
    QCOMPARE(con.accionesExtra.size(), 1);
    QCOMPARE(con.accionesExtra.first().nombre, QStringLiteral("Avisar a la familia por WhatsApp"));
    const DatosTarjeta sin = stock->modelo()->tarjeta(1);
    QCOMPARE(sin.avatar, QStringLiteral("–"));
    QCOMPARE(sin.nombreAccion, QStringLiteral("Reponer"));
    // Restocking is offered on both rows, but without a phone there is nobody to write to and no
    // extra action.
    QVERIFY(sin.accionesExtra.isEmpty());
    // The badge counts the prescriptions on the low-stock list, one per row.
    QVERIFY(testkit::waitUntil([&]() { return pantalla.insignia() == 2; }));
}

// Without the clinical permission both screens build a notice in place of their tabs, so
// pestanas() is null. No request leaves either of them, so no clinical data is even asked for.
void TestOperaciones::sinPermisoClinico()
{
    Entorno e;
    MedicacionScreen medicacion;
    QVERIFY(!medicacion.pestanas());
    QVERIFY(medicacion.findChild<QLabel *>("sinPermiso"));
    TurnoScreen turno;
    QVERIFY(!turno.pestanas());
    QVERIFY(turno.findChild<QLabel *>("sinPermiso"));
    QCOMPARE(e.servicio.requests().size(), 0);
}

// ---- shift handover ----

void TestOperaciones::conteo()
{
    const CuidadosDelDiaModel r = CuidadosDelDiaModel::fromJson(
            Json::parse(R"({"residente_id":"r1","residente":"Ana","cuidados":{"higiene":2,"otro":5,"comida":3}})"));
    // The columns and their order are fixed and do not depend on the data. The kind "otro" is not
    // one of them, so its 5 has nowhere to appear.
    QCOMPARE(CuidadosHoy::columnas(),
             (QStringList {"higiene", "cambio_postural", "comida", "hidratacion", "deposicion", "descanso"}));
    QCOMPARE(Conteo(r, "higiene").texto(), QStringLiteral("2"));
    // A care that the answer does not mention is shown as a grey dash, which the eye skips more
    // easily than a zero among real counts.
    QCOMPARE(Conteo(r, "descanso").texto(), QStringLiteral("–"));
    QCOMPARE(Conteo(r, "descanso").colorTexto(), QColor(0x9E, 0x9E, 0x9E));
    QCOMPARE(Conteo(r, "comida").colorTexto(), QColor(0xE8, 0x89, 0x6B));
    // The background is the care's own colour made faint: 15 % of 255 is 38.25, kept as 38.
    QCOMPARE(Conteo(r, "comida").colorFondo().alpha(), 38); // 15 %
}

void TestOperaciones::parteDeTurnoPorHoras()
{
    Entorno e({kClinica});
    const QString parte = kBase + "/quelvara/parte-de-turno";
    e.servicio.on("GET", parte).respond(200, Json::parse(R"({"data":[
        {"id":"a1","tipo":"enfermeria","escrita_at":"2025-03-05T09:00:00-03:00","texto":"Durmió bien","residente_id":"r1","residente":"Ana Paz"},
        {"id":"a2","tipo":"general","escrita_at":"2025-03-05T08:00:00-03:00","texto":"Se cambió la bomba de agua"}]})"));
    // No shift is running and none follows. Both fields are null and the feed still has to load.
    e.servicio.on("GET", kBase + "/quelvara/turnos-personal/ahora").respond(200, Json::parse(R"({"actual":null,"proxima":null})"));
    e.servicio.on("GET", kBase + "/quelvara/cuidados/dia").respond(200, Json {{"data", Json::array()}});
    e.servicio.on("GET", kBase + "/quelvara/incidencias/abiertas").respond(200, Json {{"data", Json::array()}});
    TurnoScreen pantalla;
    pantalla.resize(1200, 800);
    pantalla.show();
    QVERIFY(testkit::waitUntil([&]() { return pantalla.parte()->lineas()->rowCount() == 2; }));
    // Only the line with a resident leads to the record.
    QVERIFY(pantalla.parte()->lineas()->tarjeta(0).chevron);
    // The second line is about the building and has no resident, so there is no record to open and
    // no arrow.
    QVERIFY(!pantalla.parte()->lineas()->tarjeta(1).chevron);
    // The first read covers twelve hours, the default. The period goes to the service in the query
    // instead of being filtered on screen.
    QCOMPARE(e.servicio.requestsTo("GET", parte.toUtf8()).first().queryValue("horas"), QStringLiteral("12"));
    QCOMPARE(pantalla.parte()->horas(), 12);
    QTest::mouseClick(botonDe(&pantalla, "horas24"), Qt::LeftButton);
    QVERIFY(testkit::waitUntil([&]() { return e.servicio.requestsTo("GET", parte.toUtf8()).size() == 2; }));
    QCOMPARE(e.servicio.requestsTo("GET", parte.toUtf8()).last().queryValue("horas"), QStringLiteral("24"));
    // The two buttons exclude each other, so choosing one has to release the other.
    QVERIFY(botonDe(&pantalla, "horas24")->isChecked());
    QVERIFY(!botonDe(&pantalla, "horas12")->isChecked());
}

void TestOperaciones::cuidadosEIncidencias()
{
    Entorno e({kClinica});
    e.servicio.on("GET", kBase + "/quelvara/parte-de-turno").respond(200, Json {{"data", Json::array()}});
    e.servicio.on("GET", kBase + "/quelvara/turnos-personal/ahora").respond(200, Json::parse(R"({"actual":null,"proxima":null})"));
    // Beto Gil has no care recorded and still gets his row, so it can be seen that nothing was
    // noted for him.
    e.servicio.on("GET", kBase + "/quelvara/cuidados/dia").respond(200, Json::parse(R"({"data":[
        {"residente_id":"r1","residente":"Ana Paz","cuidados":{"higiene":2,"otro":5}},
        {"residente_id":"r2","residente":"Beto Gil","cuidados":{}}]})"));
    e.servicio.on("GET", kBase + "/quelvara/incidencias/abiertas").respond(200, Json::parse(R"({"data":[
        {"id":"i1","tipo":"caida","gravedad":"leve","descripcion":"Resbaló en el baño","ocurrida_at":"2025-03-05T09:00:00-03:00","residente":"Ana Paz"},
        {"id":"i2","tipo":"conducta","gravedad":"moderada","descripcion":"Agitación nocturna","ocurrida_at":"2025-03-05T03:00:00-03:00","residente":"Beto Gil"}]})"));
    TurnoScreen pantalla;
    pantalla.resize(1200, 800);
    pantalla.show();
    // The badge is filled without opening the incidents tab, so the user sees from outside that
    // two are open.
    QVERIFY(testkit::waitUntil([&]() { return pantalla.insignia() == 2; }));
    // The model is taken once and then polled while it fills, so the table has to keep the same
    // model object when the data arrive.
    const QAbstractItemModel *tabla = pantalla.cuidados()->tabla()->model();
    QVERIFY(testkit::waitUntil([&]() { return tabla->rowCount() == 2; }));
    QCOMPARE(pantalla.cuidados()->vista()->estado(), VistaAsincrona::Estado::contenido);
    // One column for the resident and six for the cares.
    QCOMPARE(tabla->columnCount(), 7);
    QCOMPARE(tabla->headerData(0, Qt::Horizontal).toString(), "Residente");
    // The full name of a care is in the heading's tooltip.
    QCOMPARE(tabla->headerData(1, Qt::Horizontal, Qt::ToolTipRole).toString(), "Higiene");
    QStringList fila;
    for (int c = 0; c < 7; ++c)
        fila << tabla->index(0, c).data().toString();
    // Higiene is the only care of the six that was given. The five of "otro" show in no column.
    QCOMPARE(fila, (QStringList {"Ana Paz", "2", "–", "–", "–", "–", "–"}));
    // Row 1, column 1 is Beto's missing higiene, so its dash is in the same grey that conteo
    // checks.
    QCOMPARE(tabla->index(1, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(0x9E, 0x9E, 0x9E));
    // The open incidents, each with its marks behind "⋮".
    QVERIFY(testkit::waitUntil([&]() { return pantalla.abiertas()->incidencias()->rowCount() == 2; }));
    QCOMPARE(pantalla.abiertas()->incidencias()->tarjeta(0).titulo, "Ana Paz · Caída");
    QCOMPARE(pantalla.abiertas()->incidencias()->tarjeta(1).nombreAccion, "Acciones");
}

// Pictures for a look by eye, written only when QUELVARA_SHOTS names a folder: the dialogs, and the
// printed menu of the stand-in's week rendered by pdftoppm.
void TestOperaciones::screenshots()
{
    // Skipping leaves a mark in the results, while a plain return would look like a test that
    // passed.
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    HabitacionDialog habitacion(std::nullopt);
    QVERIFY(testkit::foto(&habitacion, QStringLiteral("dialogo_habitacion")));
    // The stand-in's map: who goes into the free bed of room 2 (the resident without a bed).
    QFile habitaciones(QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/residencia/habitaciones.json"));
    QVERIFY(habitaciones.open(QIODevice::ReadOnly));
    const MapaCamasModel mapa = MapaCamasModel::fromJson(Json::parse(habitaciones.readAll().toStdString()));
    AsignarDialog asignar(QStringLiteral("¿Quién va a Habitación 2 · Cama B?"), mapa.sinCama);
    QVERIFY(testkit::foto(&asignar, QStringLiteral("dialogo_asignar")));
    MotivoDialog motivo;
    QVERIFY(testkit::foto(&motivo, QStringLiteral("dialogo_motivo")));
    PlatoDialog plato(QStringLiteral("Almuerzo del martes 15/12"), QStringLiteral("General"),
                       QStringLiteral("Milanesa de pollo al horno con puré de calabaza."));
    QVERIFY(testkit::foto(&plato, QStringLiteral("dialogo_plato")));

    QFile semana(QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/personal/menus/2026-12-14.json"));
    QVERIFY(semana.open(QIODevice::ReadOnly));
    const Json j = Json::parse(semana.readAll().toStdString());
    // The document needs the Monday of its week, and 14 December 2026 is one; it matches the date
    // in the name of the file read above.
    MenuSemanalDoc doc {.comercio = QStringLiteral("Residencia Los Aromos"), .lunes = QDate(2026, 12, 14),
                        .dieta = QStringLiteral("General")};
    for (const Json &m : j.at("data"))
        doc.menus << MenuModel::fromJson(m);
    const QString pdf = testkit::carpetaFotos() + QStringLiteral("/menu_semanal.pdf");
    QFile salida(pdf);
    QVERIFY(salida.open(QIODevice::WriteOnly));
    salida.write(menuSemanalPdf(doc));
    // The file is closed before the next step because another program reads it, and bytes still in
    // the buffer would be missing for it.
    salida.close();
    // execute() waits for the program to end and returns its exit code, or a negative value when
    // it cannot be started. The comparison with 0 therefore also fails where pdftoppm is not
    // installed.
    QCOMPARE(QProcess::execute(QStringLiteral("pdftoppm"),
                               {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-singlefile"), pdf,
                                testkit::carpetaFotos() + QStringLiteral("/menu_semanal")}),
             0);
}

// The class is declared in this .cpp and has Q_OBJECT, so the moc output must be included here,
// after the class, for its slots to be found and run.
QUELVARA_TEST_MAIN(TestOperaciones)
#include "tst_operaciones.moc"
