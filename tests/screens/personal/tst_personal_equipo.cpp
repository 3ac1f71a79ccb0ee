// The staff section's frame and team side driven offscreen against the fake service: the on-duty
// strip, the tabs by role, the team cards and the staff form.

#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/network/api_client.h"
#include "core/widgets/campos.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "fake_clock.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "services/empleados_repository.h"
#include "providers/personal_providers.h"
#include "core/widgets/cuadricula.h"
#include "screens/personal/equipo.h"
#include "screens/personal/grilla_turnos.h"
#include "screens/personal/montos.h"
#include "screens/personal/personal_form_screen.h"
#include "screens/personal/personal_screen.h"
#include "screens/comun/de_turno_ahora.h"
#include "screens/residentes/residentes_screen.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"
#include "preguntas.h"
#include "registro_pruebas.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include <algorithm>
#include <QToolButton>

namespace {

// Routes are registered with their full path. The ApiClient in Entorno already gets /gestion/api
// as its base, so this prefix covers the staff and shift routes, while the users list is
// registered without the last segment.
const QString kBase = QStringLiteral("/gestion/api/quelvara");

// The colour is a Json rather than a string so that a case can pass null, as the "Tarde" shift
// does to reach the fallback colour.
Json franjaJson(const char *id, const char *nombre, const Json &color)
{
    return Json {{"id", id}, {"nombre", nombre}, {"hora_inicio", "06:00"}, {"hora_fin", "14:00"}, {"color", color}};
}

Json turnoJson(const Json &franja, Json personal)
{
    return Json {{"franja", franja}, {"fecha", "2026-12-16"}, {"personal", std::move(personal)}};
}

Json personaJson(const char *id, const char *nombre, bool activo = true)
{
    return Json {{"id", id}, {"nombre", nombre}, {"puesto", "Chofer"}, {"telefono", "11 4567-2231"},
                 {"activo", activo}, {"user_id", "u-99"}, {"dni", "30111222"}, {"cuil", nullptr},
                 {"email", nullptr}, {"fecha_ingreso", "2022-03-01"}, {"fecha_baja", activo ? Json() : Json("2026-11-30")},
                 {"antiguedad", {{"anios", 4}, {"meses", 9}}}, {"sueldo_base", 250.75},
                 {"cbu_alias", "ana.paz.mp"}, {"observaciones", nullptr}};
}

// A string value keeps its JSON quotes in the dump, which is why the expected values read
// "\"u-1\"" and not u-1.
QString texto(const Json &j)
{
    return QString::fromStdString(j.dump());
}

// Holds what a test needs to run a screen: the fake service, and a state container whose API
// client points at it. The container's override captures this, so an Entorno must stay where it
// was built and not be copied or moved.
struct Entorno
{
    // The body runs once both members exist, so the session is put into a container that already
    // has the client override. Without arguments the signed-in user has no roles.
    explicit Entorno(QStringList roles = {})
    {
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({}, roles));
    }
    // Registers the replies for the staff list and the users list. Tests that want the form's
    // users to stay pending skip this and hang the route instead.
    void conPersonal()
    {
        // Two handlers share this method and path, and the estado query value picks between them:
        // "activos" gives p1 and p2, "bajas" gives p3 alone. The differing row counts let a test
        // tell which list has arrived.
        servicio.on("GET", kBase + "/personal").onlyIf([](const FakeRequest &r) { return r.queryValue("estado") == "activos"; })
                .respond(200, Json {{"data", Json::array({personaJson("p1", "Ana Paz"), personaJson("p2", "Luis Gil")})}});
        servicio.on("GET", kBase + "/personal").onlyIf([](const FakeRequest &r) { return r.queryValue("estado") == "bajas"; })
                .respond(200, Json {{"data", Json::array({personaJson("p3", "Eva Sosa", false)})}});
        // Unlike the staff reply, this one is a bare array with no "data" wrapper. It holds a
        // single user, so the form's user box ends up with two entries once "No usa la app" is
        // counted.
        servicio.on("GET", "/gestion/api/empleados")
                .respond(200, Json::array({Json {{"id", "u-1"}, {"name", "Marta Ríos"}, {"email", "m@x"}, {"status", "active"}}}));
    }
    // Declared before the container because the client override reads its URL. Members are
    // destroyed in reverse order, so the service also outlives the container that talks to it.
    FakeService servicio;
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    })};
};

} // namespace

class TestPersonalEquipo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deTurno_data();
    void deTurno();

    void empleados_data();
    void empleados();
    void empleadosDeDemostracion();
    void pestanasSegunRol();
    void equipoSegunRol_data();
    void equipoSegunRol();
    void montos_data();
    void montos();

    void cuerpoDelFormulario_data();
    void cuerpoDelFormulario();
    void sueldoIlegibleNoEnvia_data();
    void sueldoIlegibleNoEnvia();
    void rechazoMuestraMensajes_data();
    void rechazoMuestraMensajes();
    void borrarFallidoAvisa();
};

// Rows give the raw reply and what the strip should show. titulos and resaltados run in parallel,
// one entry per block, while personasPrimero and colorPrimero describe the first block alone.
void TestPersonalEquipo::deTurno_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QStringList>("titulos"); // empty: the strip stays hidden
    QTest::addColumn<QStringList>("personasPrimero");
    QTest::addColumn<QList<bool>>("resaltados");
    QTest::addColumn<QColor>("colorPrimero");

    const Json manana = franjaJson("f1", "Mañana", "#E8A23C");
    const Json tarde = franjaJson("f2", "Tarde", nullptr);
    const Json ana = Json::array({Json {{"nombre", "Ana Paz"}, {"puesto", "Enfermería"}, {"telefono", "11 1234"}},
                                  Json {{"nombre", "Luis Gil"}, {"puesto", "Cocina"}, {"telefono", nullptr}}});
    // Hides the helper of the same name inside this function, because the column holds raw bytes:
    // the "falla" row must be able to send a body that is not an object.
    auto texto = [](const Json &j) { return QByteArray::fromStdString(j.dump()); };

    QTest::newRow("los dos") << texto(Json {{"actual", turnoJson(manana, ana)}, {"proxima", turnoJson(tarde, Json::array())}})
                             << QStringList {"De turno ahora", "Próximo turno"}
                             << QStringList {"Ana Paz · Enfermería", "Luis Gil · Cocina"} << QList<bool> {true, false}
                             << QColor(0xE8, 0xA2, 0x3C);
    // With no current shift the next one becomes the first block, so this row checks both the text
    // for an empty shift and the colour used when the shift has none.
    QTest::newRow("solo el próximo, sin nadie y sin color")
            << texto(Json {{"actual", nullptr}, {"proxima", turnoJson(tarde, Json::array())}})
            << QStringList {"Próximo turno"} << QStringList {"Nadie asignado en la grilla."} << QList<bool> {false}
            << QColor(0x6B, 0x4E, 0x9B);
    // The invalid QColor is a filler: with no blocks expected, deTurno skips the colour and people
    // checks.
    QTest::newRow("ninguno") << texto(Json {{"actual", nullptr}, {"proxima", nullptr}}) << QStringList {}
                             << QStringList {} << QList<bool> {} << QColor();
    // A reply that is not the pair fails at once (no retries).
    QTest::newRow("falla") << QByteArray("[]") << QStringList {} << QStringList {}
                           << QList<bool> {} << QColor();
}

void TestPersonalEquipo::deTurno()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(QStringList, titulos);
    QFETCH(QStringList, personasPrimero);
    QFETCH(QList<bool>, resaltados);
    QFETCH(QColor, colorPrimero);

    Entorno e;
    e.servicio.on("GET", kBase + "/turnos-personal/ahora").respond(FakeResponse::bytes(200, respuesta, "application/json"));
    QWidget ventana;
    // The window owns the strip and is declared after the Entorno, so both widgets are gone before
    // the container and service they read from.
    auto *tira = new DeTurnoAhora(&ventana);
    ventana.resize(900, 400);
    ventana.show();
    QVERIFY(testkit::waitUntil([&]() { return e.servicio.requests().size() == 1; }));
    // Waits for the end of loading rather than for a value, since the "falla" row ends in an error
    // and would never produce one.
    QVERIFY(testkit::waitUntil([&]() {
        const auto v = e.contenedor.read(deTurnoProvider);
        return !v.isLoading();
    }));
    // Gives the strip a turn of the event loop to react to the provider's new state before its
    // blocks are read.
    QCoreApplication::processEvents();

    // isVisible() is true only when the parents are shown too, so this check depends on the window
    // having been shown above.
    QCOMPARE(tira->isVisible(), !titulos.isEmpty());
    const QList<DeTurnoAhora::Bloque *> bloques = tira->bloques();
    // A mismatch makes QCOMPARE leave the function, so the loop below can index titulos and
    // resaltados without going past their ends.
    QCOMPARE(bloques.size(), titulos.size());
    for (int i = 0; i < bloques.size(); ++i) {
        QCOMPARE(bloques[i]->titulo(), titulos[i]);
        QCOMPARE(bloques[i]->resaltado(), resaltados[i]);
        QCOMPARE(bloques[i]->width(), DeTurnoAhora::Bloque::kAncho);
    }
    if (!bloques.isEmpty()) {
        QCOMPARE(bloques.first()->personas(), personasPrimero);
        QCOMPARE(bloques.first()->color(), colorPrimero);
    }
}

void TestPersonalEquipo::empleados_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("admin");
    QTest::addColumn<qint64>("comision"); // -1: none
    // Here the roles and commission keys are missing altogether, while the last row sends them as
    // null. Both forms must give an empty role list and no commission.
    QTest::newRow("sin roles ni permisos")
            << QByteArray(R"({"id":"3","name":"Romina","email":"r@x","status":"suspended"})") << QStringList {} << false << qint64(-1);
    QTest::newRow("cajero y administrador")
            << QByteArray(R"({"id":"1","name":"Demo","email":"d@x","status":"active","roles":[{"slug":"cajero"},{"slug":"admin_comercio"}],"comision_porcentaje":5,"permissions":[{"slug":"ingresar_ventas"}]})")
            << QStringList {"cajero", "admin_comercio"} << true << qint64(5);
    QTest::newRow("comisión nula")
            << QByteArray(R"({"id":"2","name":"Luis","email":"l@x","status":"active","roles":null,"comision_porcentaje":null})")
            << QStringList {} << false << qint64(-1);
}

// Parses one user per row and compares the model's fields and derived flags. No service is
// involved.
void TestPersonalEquipo::empleados()
{
    QFETCH(QByteArray, json);
    QFETCH(QStringList, roles);
    QFETCH(bool, admin);
    QFETCH(qint64, comision);
    const EmpleadoModel e = EmpleadoModel::fromJson(Json::parse(json.toStdString()));
    QCOMPARE(e.roles, roles);
    QCOMPARE(e.isAdminComercio(), admin);
    QCOMPARE(e.activo(), e.status == "active");
    QCOMPARE(e.comisionPorcentaje.value_or(-1), comision);
    // An id must be a JSON string: the number 7 has to raise FormatError and not be converted
    // quietly.
    QVERIFY_THROWS_EXCEPTION(FormatError, EmpleadoModel::fromJson(Json::parse(R"({"id":7,"name":"X","email":"x","status":"active"})")));
}

// Runs the real repository and API service against the route files in the source tree, so a change
// in that data that the model cannot parse fails here.
void TestPersonalEquipo::empleadosDeDemostracion()
{
    Entorno e;
    QString error;
    QVERIFY2(loadRouteFiles(e.servicio, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error), qPrintable(error));
    auto api = e.contenedor.read(apiClientProvider);
    api->setToken(QStringLiteral("demo-token-quelvara"));
    const EmpleadosRepository repo(std::make_shared<EmpleadosApiService>(api));
    const QList<EmpleadoModel> lista = testkit::run(repo.listar());
    // Checked before first() is called, which must not be used on an empty list.
    QVERIFY(lista.size() >= 2);
    QCOMPARE(lista.first().name, "Demo Quelvara");
}

// Follows one screen through three sessions: cashier, administrator, signed out. The screen is not
// rebuilt in between, so the tabs must react to the session change itself.
void TestPersonalEquipo::pestanasSegunRol()
{
    Entorno e({"cajero"});
    // No GET is ever answered, so whatever changes on the screen comes from the session and not
    // from loaded data.
    e.servicio.on("GET", "*").hang();
    PersonalScreen pantalla;
    // Reads the tab titles afresh on each call, in order, so a tab left behind or inserted in the
    // wrong place also fails the comparison.
    auto nombres = [&]() {
        QStringList t;
        for (int i = 0; i < pantalla.pestanas()->count(); ++i)
            t << pantalla.pestanas()->tabText(i);
        return t;
    };
    QCOMPARE(nombres(), (QStringList {"Turnos", "Equipo"}));
    QVERIFY(!pantalla.admin() && !pantalla.nomina());
    QVERIFY(!pantalla.grilla()->admin() && !pantalla.equipo()->admin());

    // The payroll follows the signed-in user, both ways.
    testkit::cambiarSesion(e.contenedor, AuthState::data(testkit::usuarioDePrueba({}, {"admin_comercio"})));
    QCOMPARE(nombres(), (QStringList {"Turnos", "Equipo", "Nómina"}));
    QVERIFY(pantalla.grilla()->admin() && pantalla.equipo()->admin());
    testkit::cambiarSesion(e.contenedor, AuthState::data(std::nullopt));
    QCOMPARE(nombres(), (QStringList {"Turnos", "Equipo"}));
}

void TestPersonalEquipo::equipoSegunRol_data()
{
    QTest::addColumn<bool>("admin");
    QTest::newRow("administrador") << true;
    QTest::newRow("cajero") << false;
}

// One body serves both roles: the admin flag is both the input and the expected value of most
// checks, and the cashier's run ends early at the dismissed staff.
void TestPersonalEquipo::equipoSegunRol()
{
    QFETCH(bool, admin);
    Entorno e(admin ? QStringList {"admin_comercio"} : QStringList {"cajero"});
    e.conPersonal();
    Equipo equipo(admin);
    equipo.resize(900, 600);
    equipo.show();
    QVERIFY(testkit::waitUntil([&]() { return equipo.personas()->rowCount() == 2; }));
    // For a cashier these controls are not created at all, rather than hidden or disabled, so code
    // using the accessors has to allow for null.
    QCOMPARE(equipo.sumar() != nullptr, admin);
    QCOMPARE(equipo.activos() != nullptr, admin);
    const DatosTarjeta ana = equipo.personas()->tarjeta(0);
    QCOMPARE(ana.chevron, admin); // the card leads to the form for administrators only
    QCOMPARE(ana.nombreAccion, "WhatsApp"); // for everyone
    // An invalid colour means the card sets no avatar colour of its own. Dismissed staff get the
    // muted one below.
    QVERIFY(!ana.colorAvatar.isValid());
    const QStringList lineas = admin ? QStringList {"Antigüedad: 4 años y 9 meses", "Sueldo: $ 250,75"} : QStringList {};
    // mid(1) drops the first line of the subtitle and compares the rest. For an administrator that
    // is seniority and salary, with 250.75 written as "$ 250,75"; for a cashier nothing may
    // follow, so the salary does not leak into the card.
    QCOMPARE(ana.subtitulo.split('\n').mid(1), lineas);
    QVERIFY(ana.chips.isEmpty());

    // The cards stand in columns: side by side on a wide tab (three at most), one under the other
    // on a narrow one.
    auto *grilla = equipo.findChild<CuadriculaTarjetas *>(QStringLiteral("listaEquipo"));
    QVERIFY(grilla);
    // Two cards with the same top edge stand side by side; a greater top for the second means it
    // has wrapped below the first.
    const auto arriba = [&](int fila) { return grilla->visualRect(equipo.personas()->index(fila, 0)).top(); };
    equipo.resize(1400, 700);
    QVERIFY(testkit::waitUntil([&]() { return grilla->columnas() == 3 && arriba(1) == arriba(0); }));
    // Even with three columns a card must keep at least this width; 3 × 344 is 1032, which fits in
    // the 1400 of the window.
    QVERIFY(grilla->celda().width() >= 344);
    equipo.resize(600, 700);
    QVERIFY(testkit::waitUntil([&]() { return grilla->columnas() == 1 && arriba(1) > arriba(0); }));
    equipo.resize(900, 600);

    // Only administrators see the dismissed staff, dimmed, with their leaving date.
    equipo.setBajas(true);
    // For a cashier the setter must have no effect, so the view still reports that it is not
    // showing the dismissed staff.
    if (!admin) {
        QVERIFY(!equipo.bajas());
        return;
    }
    equipo.dadosDeBaja()->click();
    // The row count is tested first so that fila(0) is not read while the list is empty. The id
    // then confirms that the row comes from the "bajas" reply.
    QVERIFY(testkit::waitUntil([&]() {
        return equipo.personas()->rowCount() == 1 && equipo.personas()->fila(0).id == "p3";
    }));
    const DatosTarjeta eva = equipo.personas()->tarjeta(0);
    QCOMPARE(eva.colorAvatar, QColor::fromRgba(AppColors::muted));
    QCOMPARE(eva.chips, (QList<ChipTarjeta> {{"Baja: 30/11/2026", Tone::Error, {}}}));
}

// Rows pair typed text with the amount it should yield. A dot is accepted as a thousands separator
// where it fits, so "1.500" is 1500, while "1.50.0" has no clear reading and is refused.
void TestPersonalEquipo::montos_data()
{
    QTest::addColumn<QString>("escrito");
    QTest::addColumn<double>("valor"); // -1: refused
    QTest::newRow("coma decimal") << "1500,50" << 1500.5;
    QTest::newRow("entero") << " 450 " << 450.0;
    QTest::newRow("punto de miles") << "1.500" << 1500.0;
    QTest::newRow("puntos ambiguos") << "1.50.0" << -1.0;
    QTest::newRow("letras") << "abc" << -1.0;
    QTest::newRow("negativo") << "-5" << -1.0;
    // Refused for its sign even though its value is zero, so a check on the parsed number being
    // below zero would not be enough.
    QTest::newRow("menos cero") << "-0" << -1.0;
    QTest::newRow("exponente") << "1e308" << -1.0;
    QTest::newRow("40 cifras") << QString(40, QLatin1Char('9')) << -1.0;
    // A double cannot hold this integer and would turn it into 9007199254740992, so it is refused
    // rather than changed silently.
    QTest::newRow("2^53 + 1") << "9007199254740993" << -1.0;
    // Half a cent rounds up. The nearest double to 1.005 lies slightly below it, and multiplying
    // by 100 gives 100.49999999999999, so plain rounding of that product would yield 1.00.
    QTest::newRow("medio centavo") << "1,005" << 1.01;
}

void TestPersonalEquipo::montos()
{
    QFETCH(QString, escrito);
    QFETCH(double, valor);
    const MontoLeido m = leerMonto(escrito);
    // A value and an error exclude each other: a readable amount has no error text, and a refused
    // one has a text and no value.
    QCOMPARE(m.valor.has_value(), valor >= 0);
    QCOMPARE(m.error.isEmpty(), valor >= 0);
    if (m.valor)
        QCOMPARE(*m.valor, valor);
    // Blank text is the third outcome, neither value nor error, which lets a form treat the salary
    // as not given.
    QVERIFY(!leerMonto("  ").valor && leerMonto("  ").error.isEmpty());
    // The editable form uses a decimal comma, no thousands dots and no trailing zeros, so 1500.5
    // becomes "1500,5" and not "1.500,50".
    QCOMPARE(montoEditable(250.75), "250,75");
    QCOMPARE(montoEditable(1500.5), "1500,5");
    QCOMPARE(montoEditable(450000), "450000");
}

void TestPersonalEquipo::cuerpoDelFormulario_data()
{
    QTest::addColumn<bool>("nuevo");
    QTest::addColumn<QString>("sueldo"); // typed; empty: as it starts
    QTest::addColumn<QString>("esperado");
    // A stored position and user outside the lists, and a salary with cents, go back unchanged.
    QTest::newRow("edición sin tocar")
            << false << ""
            << R"({"nombre":"Ana Paz","puesto":"Chofer","dni":"30111222","cuil":null,"telefono":"11 4567-2231","email":null,"fecha_ingreso":"2022-03-01","sueldo_base":250.75,"cbu_alias":"ana.paz.mp","observaciones":null,"user_id":"u-99","activo":true})";
    // The expected body also pins the defaults: the name is trimmed, a DNI of blanks becomes null,
    // the position is the list's initial entry, and activo is true although a new record has no
    // such switch.
    QTest::newRow("nuevo")
            << true << "1234,5"
            << R"({"nombre":"Eva","puesto":"Enfermería","dni":null,"cuil":null,"telefono":null,"email":null,"fecha_ingreso":null,"sueldo_base":1234.5,"cbu_alias":null,"observaciones":null,"user_id":null,"activo":true})";
}

// Checks the body the form would send, without sending it: first as loaded or filled in, then,
// when editing, after new choices.
void TestPersonalEquipo::cuerpoDelFormulario()
{
    QFETCH(bool, nuevo);
    QFETCH(QString, sueldo);
    QFETCH(QString, esperado);
    Entorno e({"admin_comercio"});
    e.conPersonal();
    const std::optional<PersonalModel> p = nuevo ? std::nullopt : std::optional(PersonalModel::fromJson(personaJson("p1", "Ana Paz")));
    PersonalFormScreen form(p);
    // Waits for the users reply, since the box must have its two entries before the text and the
    // later choice of entry 1 mean anything.
    QVERIFY(testkit::waitUntil([&]() { return form.usuario()->count() == 2; }));
    // Holds for the edited person as well: "u-99" is not in the list, so the box shows this entry
    // while the body still sends "u-99". The box's text is therefore no guide to the stored link.
    QCOMPARE(form.usuario()->currentText(), "No usa la app");
    QCOMPARE(form.activo() != nullptr, !nuevo);
    QCOMPARE(form.antiguedad() != nullptr, !nuevo);
    QCOMPARE(form.borrar() != nullptr, !nuevo);
    if (nuevo) {
        form.campo("nombre")->setText(" Eva ");
        form.campo("dni")->setText("   ");
        QCOMPARE(form.puesto()->currentText(), "Enfermería");
    } else {
        // Same split for the position: the box shows "Otro" but the body keeps "Chofer" until
        // someone picks an entry.
        QCOMPARE(form.puesto()->currentText(), "Otro");
        QCOMPARE(form.campo("sueldo")->text(), "250,75");
    }
    if (!sueldo.isEmpty())
        form.campo("sueldo")->setText(sueldo);
    const std::optional<CuerpoPersonal> cuerpo = form.cuerpoActual();
    QVERIFY(cuerpo);
    // Compares dumped text, so the order of the keys counts as well as their values.
    QCOMPARE(texto(cuerpo->toJson()), esperado);

    // Choosing entries does change them.
    if (!nuevo) {
        // Emits the signal a user's pick would send. Setting the index from code does not emit
        // activated, and emitting it does not move the index, so the form has to take the choice
        // from the signal's argument.
        form.puesto()->activated(1);
        form.usuario()->activated(1);
        form.activo()->setChecked(false);
        QCOMPARE(form.subtituloActivo()->text(), "Dado de baja: queda su historia de pagos");
        const Json j = form.cuerpoActual()->toJson();
        QCOMPARE(texto(j["puesto"]), "\"Cuidador/a\"");
        QCOMPARE(texto(j["user_id"]), "\"u-1\"");
        QCOMPARE(texto(j["activo"]), "false");
    }
}

void TestPersonalEquipo::sueldoIlegibleNoEnvia_data()
{
    QTest::addColumn<QString>("sueldo");
    QTest::newRow("puntos ambiguos") << "450.00.0";
    QTest::newRow("letras") << "abc";
    QTest::newRow("negativo") << "-5";
}

// The salary is checked in the form itself: the click must show the error at once and leave the
// typed text in place for correction, with no request sent.
void TestPersonalEquipo::sueldoIlegibleNoEnvia()
{
    QFETCH(QString, sueldo);
    Entorno e({"admin_comercio"});
    e.servicio.on("GET", "/gestion/api/empleados").hang();
    PersonalFormScreen form(std::nullopt);
    // Needed for the isVisible() check on the error label, which would be false in a form that was
    // never shown.
    form.show();
    form.campo("nombre")->setText("Eva");
    form.campo("sueldo")->setText(sueldo);
    form.boton()->click();
    QVERIFY(form.errorSueldo()->isVisible());
    QVERIFY(!form.errorSueldo()->text().isEmpty());
    // The button must not stay busy after a local refusal, since no reply will arrive to release
    // it.
    QVERIFY(!form.boton()->isBusy());
    QCOMPARE(form.campo("sueldo")->text(), sueldo);
    QVERIFY(e.servicio.requestsTo("POST", (kBase + "/personal").toUtf8()).isEmpty());
}

// Each row is a 422 body with the texts expected under the name field and in the general line.
// When the name has its own message, the general one stays empty.
void TestPersonalEquipo::rechazoMuestraMensajes_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QString>("nombre");
    QTest::addColumn<QString>("general");
    QTest::newRow("nombre") << QByteArray(R"({"message":"Datos inválidos","errors":{"nombre":["Poné el nombre."]}})")
                            << "Poné el nombre." << "";
    // Messages only for fields without a line: the general one, so that the refusal shows.
    QTest::newRow("solo dni") << QByteArray(R"({"message":"Datos inválidos","errors":{"dni":["DNI repetido."]}})")
                              << "" << "Datos inválidos";
    QTest::newRow("sin campos") << QByteArray(R"({"message":"No se pudo guardar"})") << "" << "No se pudo guardar";
}

// Sends a form the service refuses and checks where the messages land, that the typed text
// survives and that the form stays open for another try.
void TestPersonalEquipo::rechazoMuestraMensajes()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(QString, nombre);
    QFETCH(QString, general);
    Entorno e({"admin_comercio"});
    e.servicio.on("GET", "/gestion/api/empleados").hang();
    e.servicio.on("POST", kBase + "/personal").respond(422, Json::parse(respuesta.toStdString()));
    AppNavigator nav;
    auto *form = new PersonalFormScreen(std::nullopt);
    nav.push(form);
    nav.show();
    form->campo("dni")->setText("123");
    form->campo("sueldo")->setText("1500,5");
    form->boton()->click();
    // The button turns busy within the click, before any reply, so the wait that follows cannot
    // pass on the state from before sending.
    QVERIFY(form->boton()->isBusy());
    QVERIFY(testkit::waitUntil([&]() { return !form->boton()->isBusy(); }));
    QCOMPARE(form->errorNombre()->text(), nombre);
    // isVisibleTo(form) asks about the label relative to the form, so the result does not depend
    // on whether the navigator's window is on screen.
    QCOMPARE(form->errorNombre()->isVisibleTo(form), !nombre.isEmpty());
    QCOMPARE(form->errorGeneral()->text(), general);
    QCOMPARE(form->errorGeneral()->isVisibleTo(form), !general.isEmpty());
    QCOMPARE(form->campo("dni")->text(), "123");
    QCOMPARE(form->campo("sueldo")->text(), "1500,5");
    QCOMPARE(nav.currentPage(), form);
    // The empty name went to the service as it stood (the form's read of the users may come after).
    const QList<FakeRequest> enviados = e.servicio.requestsTo("POST", (kBase + "/personal").toUtf8());
    // One click must give exactly one POST. An empty name, unlike an unreadable salary, is left
    // for the service to refuse.
    QCOMPARE(enviados.size(), 1);
    QCOMPARE(texto(enviados.first().json()["nombre"]), "\"\"");
}

// Covers both answers to the delete question and then a refusal by the service, which must leave
// the form open with the reason in a snack bar.
void TestPersonalEquipo::borrarFallidoAvisa()
{
    Entorno e({"admin_comercio"});
    e.servicio.on("GET", "/gestion/api/empleados").hang();
    // The refusal carries a general message and one under "id", a key with no line of its own in
    // the form. The snack bar is expected to show the specific "Tiene pagos." rather than "No se
    // puede".
    e.servicio.on("DELETE", kBase + "/personal/p1")
            .respond(422, Json {{"message", "No se puede"}, {"errors", {{"id", Json::array({"Tiene pagos."})}}}});
    AppNavigator nav;
    auto *form = new PersonalFormScreen(PersonalModel::fromJson(personaJson("p1", "Ana Paz")));
    nav.push(form);
    nav.show();
    // A first try answered "Volver" sends nothing; the question names the person.
    form->borrar()->click();
    QCOMPARE(testkit::responderPregunta(form, false), "¿Borrar a Ana Paz?");
    QVERIFY(std::none_of(e.servicio.requests().begin(), e.servicio.requests().end(),
                         [](const FakeRequest &r) { return r.method == "DELETE"; }));
    form->borrar()->click();
    // The second argument defaults to accepting, so this time the DELETE goes out and its 422
    // leads to the snack bar awaited below.
    QCOMPARE(testkit::responderPregunta(form), "¿Borrar a Ana Paz?");
    QVERIFY(testkit::waitUntil([&]() { return SnackBar::current(form) != nullptr; }));
    QCOMPARE(SnackBar::current(form)->text(), "Tiene pagos.");
    QCOMPARE(nav.currentPage(), form);
}

QUELVARA_TEST_MAIN(TestPersonalEquipo)
#include "tst_personal_equipo.moc"
