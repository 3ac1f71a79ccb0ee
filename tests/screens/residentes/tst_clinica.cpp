// The clinical tabs of a resident's record driven offscreen against the fake service.

#include "core/navigation/app_navigator.h"
#include "core/theme/app_theme.h"
#include "fake_service_data.h"
#include "core/network/api_client.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/campos.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "fake_clock.h"
#include "hasta_que_venza.h"
#include "fake_service.h"
#include "providers/quelvara_providers.h"
#include "registro_pruebas.h"
#include "screens/residentes/medicacion_residente.h"
#include "screens/residentes/prescripcion_form_screen.h"
#include "screens/residentes/signos_vitales.h"
#include "screens/comun/pedir_unidades.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// The dialog `ventana` shows now, once it is there.
template<typename D>
D *dialogo(QWidget &ventana)
{
    // Searches by type alone, so with QDialog it takes whichever dialog it finds first. The result
    // is null when none appeared before the wait ran out, hence the QVERIFY after each call.
    D *d = nullptr;
    testkit::waitUntil([&]() { return (d = ventana.findChild<D *>()) && d->isVisible(); });
    return d;
}

const QString kApiClinica = QStringLiteral("/gestion/api/quelvara");

// The service is declared before the container because the client's factory asks it for its
// address: it is built first and destroyed last. The constructor body runs after both exist and
// puts a user with the clinical permission into the container.
struct EntornoClinica
{
    EntornoClinica() { testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({"ver_historia_clinica"})); }
    FakeService servicio;
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    })};
    // Counts from the creation of this object, so a list read again after a change shows as 2: the
    // first load and the new one.
    int pedidos(const char *metodo, const QString &ruta) const
    {
        return int(servicio.requestsTo(metodo, (kApiClinica + ruta).toUtf8()).size());
    }
    // The body of the latest such request; one must have arrived already.
    Json cuerpo(const char *metodo, const QString &ruta) const
    {
        return servicio.requestsTo(metodo, (kApiClinica + ruta).toUtf8()).last().json();
    }
    // `metodo` requests to `ruta` sent and not answered yet.
    int enCurso(const QByteArray &metodo, const QString &ruta)
    {
        // Asks the client and not the service, which tells "not sent" apart from "sent but not
        // logged yet".
        return testkit::requestsUnderWay(*contenedor.read(apiClientProvider), metodo, kApiClinica + ruta);
    }
};

Json prescripcion(const char *id, bool vigente, Json extra = Json::object())
{
    Json j {{"id", id},         {"medicamento", "Enalapril 10 mg"}, {"dosis", "1 comprimido"}, {"via", "Oral"},
            {"horarios", Json::array({"08:00", "20:00"})}, {"desde", "2026-01-05"}, {"vigente", vigente}};
    // Keys in extra replace those above as a whole: passing horarios swaps the full list, and
    // vigente there wins over the argument.
    j.update(extra);
    return j;
}

} // namespace

// The tests go from plain formatting (quantities, the info line, the ranges) to whole tabs and
// forms. The tests with a service set its routes first, build the widget, drive it through its
// buttons and fields, and then check both the screen and the requests that arrived. Replies come
// through the event loop, so they are waited for, while the effects of a click that need no reply
// are checked at once.
class TestClinica : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cantidad_data();
    void cantidad();
    void pedirUnidades_data();
    void pedirUnidades();

    void lineaDePrescripcion_data();
    void lineaDePrescripcion();
    void pestanaMedicacion_data();
    void pestanaMedicacion();
    void accionesDeTarjeta_data();
    void accionesDeTarjeta();

    void cuerpoDeIndicacion_data();
    void cuerpoDeIndicacion();
    void horarioGuardadoEnSuLugar();
    void indicacionRechazada_data();
    void indicacionRechazada();
    void indicacionGuardadaRelee();

    void rangosDeSignos_data();
    void rangosDeSignos();
    void pestanaSignos();
    void controlGuardado_data();
    void controlGuardado();

    void screenshots();
};

void TestClinica::cantidad_data()
{
    QTest::addColumn<double>("valor");
    QTest::addColumn<QString>("texto");
    // Whole quantities lose their decimals, and the others use a comma.
    QTest::newRow("entero") << 30.0 << "30";
    QTest::newRow("medio") << 12.5 << "12,5";
    QTest::newRow("cero") << 0.0 << "0";
}

void TestClinica::cantidad()
{
    QFETCH(double, valor);
    QFETCH(QString, texto);
    QCOMPARE(textoCantidad(valor), texto);
}

void TestClinica::pedirUnidades_data()
{
    QTest::addColumn<QString>("tipeado");
    QTest::addColumn<double>("esperado"); // 0: the dialog refuses it and stays open
    QTest::addColumn<QString>("aviso"); // when refused
    // Shared by zero, negative and empty input: an empty field is answered as if it were 0, not as
    // text that cannot be read.
    const QString mayor = QStringLiteral("Poné un número mayor que 0.");
    QTest::newRow("coma") << "12,5" << 12.5 << "";
    QTest::newRow("punto") << "12.5" << 12.5 << "";
    QTest::newRow("cero") << "0" << 0.0 << mayor;
    QTest::newRow("negativo") << "-3" << 0.0 << mayor;
    const QString numeros = QStringLiteral("Escribí solo números, como 30 o 12,5.");
    QTest::newRow("letras") << "diez" << 0.0 << numeros;
    QTest::newRow("vacío") << "" << 0.0 << mayor;
    // A general number parser would take this form, so the row makes sure that only plain digits
    // and separators pass.
    QTest::newRow("exponente") << "1e308" << 0.0 << numeros;
    // A single dot followed by three digits groups thousands, so this is 1500, while "12.5" above
    // is twelve and a half. With "1.50.0" neither reading works and the message shows the form to
    // use.
    QTest::newRow("punto de miles") << "1.500" << 1500.0 << "";
    QTest::newRow("puntos ambiguos") << "1.50.0" << 0.0 << "Escribí el importe así: 1.500,50";
    QTest::newRow("sobre el tope") << "10000000000" << 0.0 << "Es demasiado grande: revisá el número.";
}

void TestClinica::pedirUnidades()
{
    QFETCH(QString, tipeado);
    QFETCH(double, esperado);
    QFETCH(QString, aviso);
    QWidget ventana;
    ventana.resize(600, 400);
    ventana.show();
    // The leading :: picks the free function; without it the name would mean this test method.
    auto resultado = testkit::start(::pedirUnidades(&ventana, QStringLiteral("Enalapril 10 mg")));
    auto *d = dialogo<UnidadesDialog>(ventana);
    QVERIFY(d);
    QCOMPARE(d->windowTitle(), "Reponer Enalapril 10 mg");
    testkit::typeText(d->campo()->editor(), tipeado);
    // The return key confirms nothing.
    QTest::keyClick(d->campo()->editor(), Qt::Key_Return);
    QVERIFY(d->isVisible());
    d->sumar()->click();
    // Accepted and refused rows part here, since an accepted number closes the dialog and leaves
    // nothing more to check.
    if (esperado > 0) {
        QVERIFY(testkit::waitUntil([&]() { return resultado->done; }));
        // The optional is double: the outer one says that the task gave a result, the inner one is
        // the dialog's answer. For "12,5" both hold, with 12.5 inside.
        QCOMPARE(resultado->value, std::optional<std::optional<double>>(esperado));
        return;
    }
    QVERIFY(d->isVisible());
    QVERIFY(d->error()->isVisible());
    QCOMPARE(d->error()->text(), aviso);
    // A refusal must not end the task; the caller goes on waiting until the dialog is confirmed or
    // cancelled.
    QVERIFY(!resultado->done);
    d->cancelar()->click();
    QVERIFY(testkit::waitUntil([&]() { return resultado->done; }));
    // Cancelled: the outer optional is set and the inner one is empty, which differs from no
    // result at all.
    QCOMPARE(resultado->value, std::optional<std::optional<double>>(std::optional<double>()));
}

void TestClinica::lineaDePrescripcion_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<QString>("linea");
    QTest::addColumn<bool>("alerta");
    QTest::addColumn<QStringList>("entradas");
    // With no stock data there is nothing to top up, so "reponer" is missing from the entries.
    QTest::newRow("sin stock") << QByteArray("{}") << "Desde 05/01/2026" << false << QStringList {"editar", "suspender"};
    // Four days is the first value without a warning; the rows below show that 3, 1 and -2 days
    // give one. The stock 12.0 is written without decimals.
    QTest::newRow("cuatro días") << QByteArray(R"({"stock_unidades":12.0,"dias_stock":4,"hasta":"2027-02-01"})")
                                 << "Desde 05/01/2026 · hasta 01/02/2027 · Stock: 12 u. (4 días)" << false
                                 << QStringList {"editar", "reponer", "suspender"};
    // The singular "día" is used for 1 only.
    QTest::newRow("un día") << QByteArray(R"({"stock_unidades":12.5,"dias_stock":1})")
                            << "Desde 05/01/2026 · Stock: 12,5 u. (1 día)" << true
                            << QStringList {"editar", "reponer", "suspender"};
    QTest::newRow("tres días") << QByteArray(R"({"stock_unidades":30,"dias_stock":3})")
                               << "Desde 05/01/2026 · Stock: 30 u. (3 días)" << true
                               << QStringList {"editar", "reponer", "suspender"};
    // Days below zero are shown as they come and still count as short.
    QTest::newRow("negativo") << QByteArray(R"({"stock_unidades":0,"dias_stock":-2})")
                              << "Desde 05/01/2026 · Stock: 0 u. (-2 días)" << true
                              << QStringList {"editar", "reponer", "suspender"};
    // Stock with an unknown number of days leaves out the brackets and gives no warning, however
    // low it is.
    QTest::newRow("sin días") << QByteArray(R"({"stock_unidades":8})") << "Desde 05/01/2026 · Stock: 8 u." << false
                              << QStringList {"editar", "reponer", "suspender"};
    // The extra data overrides the true passed by the test. A suspended prescription can be edited
    // but not suspended again.
    QTest::newRow("suspendida") << QByteArray(R"({"vigente":false})") << "Desde 05/01/2026" << false
                                << QStringList {"editar"};
}

void TestClinica::lineaDePrescripcion()
{
    QFETCH(QByteArray, extra);
    QFETCH(QString, linea);
    QFETCH(bool, alerta);
    QFETCH(QStringList, entradas);
    const PrescripcionModel p = PrescripcionModel::fromJson(prescripcion("p1", true, Json::parse(extra.toStdString())));
    QCOMPARE(TarjetaPrescripcion::lineaInfo(p), linea);
    QCOMPARE(TarjetaPrescripcion::alerta(p), alerta);
    QCOMPARE(TarjetaPrescripcion::entradas(p), entradas);
    // As a row: the line under the name, or a red chip when stock is short; the entries behind "⋮".
    const DatosTarjeta t = TarjetaPrescripcion::tarjeta(p);
    // Only the last chip is looked at, so the stock warning must come after any other chip of the
    // card.
    const bool chipRojo = !t.chips.isEmpty() && t.chips.last().tono == std::optional<Tone>(Tone::Error);
    QCOMPARE(chipRojo, alerta);
    // The comparison above already failed the test if an alert had no red chip, so last() is not
    // called on an empty list here.
    QVERIFY(alerta ? t.chips.last().texto == linea : t.subtitulo.contains(linea));
    QCOMPARE(t.accion, "more_vert");
}

void TestClinica::pestanaMedicacion_data()
{
    QTest::addColumn<QList<bool>>("vigentes");
    QTest::addColumn<bool>("enResidencia");
    QTest::addColumn<bool>("sinMedicacion");
    QTest::addColumn<bool>("suspendidas");
    QTest::newRow("nada") << QList<bool> {} << true << true << false;
    // Both labels show together: having only suspended prescriptions still counts as having no
    // current medication.
    QTest::newRow("solo suspendidas") << QList<bool> {false, false} << true << true << true;
    QTest::newRow("ambas") << QList<bool> {true, false} << true << false << true;
    // A resident who has left keeps the list but gets no button for a new prescription.
    QTest::newRow("egresado") << QList<bool> {true} << false << false << false;
}

void TestClinica::pestanaMedicacion()
{
    QFETCH(QList<bool>, vigentes);
    QFETCH(bool, enResidencia);
    QFETCH(bool, sinMedicacion);
    QFETCH(bool, suspendidas);
    EntornoClinica e;
    Json lista = Json::array();
    // The index serves as the id. The temporary byte array lives until the end of the statement,
    // long enough for prescripcion to build its JSON from the pointer.
    for (int i = 0; i < vigentes.size(); ++i)
        lista.push_back(prescripcion(QByteArray::number(i).constData(), vigentes.at(i)));
    e.servicio.on("GET", kApiClinica + "/residentes/r1/prescripciones").respond(200, Json {{"data", lista}});
    MedicacionResidente tab("r1", enResidencia);
    tab.resize(900, 700);
    tab.show();
    // An empty list also reaches contenido; the tab says so with its own label and not with
    // another state of the view.
    QVERIFY(testkit::waitUntil([&]() { return tab.vista()->estado() == VistaAsincrona::Estado::contenido; }));
    // For a resident who has left, the button is not created at all, rather than hidden.
    QCOMPARE(tab.findChild<QPushButton *>("nuevaIndicacion") != nullptr, enResidencia);
    QCOMPARE(tab.findChild<QLabel *>("sinMedicacion")->isVisibleTo(&tab), sinMedicacion);
    QCOMPARE(tab.findChild<QLabel *>("tituloSuspendidas")->isVisibleTo(&tab), suspendidas);
    QCOMPARE(tab.mostradas().size(), vigentes.size());
    // The current ones first, in the service's order.
    const auto tarjetas = tab.mostradas();
    // A pair fails only when a suspended prescription stands before a current one: false then
    // true. The other three combinations pass.
    for (int i = 1; i < tarjetas.size(); ++i)
        QVERIFY(tarjetas.at(i - 1).vigente || !tarjetas.at(i).vigente);
}

void TestClinica::accionesDeTarjeta_data()
{
    QTest::addColumn<QString>("accion");
    QTest::addColumn<QString>("ruta");
    QTest::addColumn<int>("estado"); // 0: no reply ever comes
    QTest::addColumn<QString>("aviso"); // empty: none
    QTest::addColumn<bool>("relee"); // the list is read again
    const QString sinRespuesta = AccionGuardar::mensajeSinRespuesta();
    // A success shows no message; the list that is read again is the answer.
    QTest::newRow("suspender") << "suspender" << "/prescripciones/p1/suspender" << 204 << "" << true;
    // The service said no, so the list on screen is still right and is not asked for again.
    QTest::newRow("suspender falla") << "suspender" << "/prescripciones/p1/suspender" << 500
                                     << "No se pudo suspender: Servicio caído" << false;
    // Without a reply nobody knows whether the change was made, so the list is read again to find
    // out.
    QTest::newRow("suspender sin respuesta") << "suspender" << "/prescripciones/p1/suspender" << 0 << sinRespuesta
                                             << true;
    QTest::newRow("reponer") << "reponer" << "/prescripciones/p1/reponer" << 204 << "" << true;
    QTest::newRow("reponer falla") << "reponer" << "/prescripciones/p1/reponer" << 500
                                   << "No se pudo reponer el stock: Servicio caído" << false;
    QTest::newRow("reponer sin respuesta") << "reponer" << "/prescripciones/p1/reponer" << 0 << sinRespuesta << true;
}

void TestClinica::accionesDeTarjeta()
{
    QFETCH(QString, accion);
    QFETCH(QString, ruta);
    QFETCH(int, estado);
    QFETCH(QString, aviso);
    QFETCH(bool, relee);
    // With the clock under the test's control, the wait for a reply that never comes can run out
    // without taking real time. It is installed before the client and the screens exist.
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    EntornoClinica e;
    e.servicio.on("GET", kApiClinica + "/residentes/r1/prescripciones")
            .respond(200, Json {{"data", Json::array({prescripcion("p1", true, Json {{"stock_unidades", 4}})})}});
    // A reference to the route held by the service; the reply chosen below must be set before the
    // action sends its request.
    FakeRoute &escritura = e.servicio.on("POST", kApiClinica + ruta);
    if (estado == 0)
        escritura.hang();
    else
        escritura.respond(estado, estado == 204 ? Json() : Json {{"message", "Servicio caído"}});
    AppNavigator nav;
    auto *tab = new MedicacionResidente("r1", true);
    nav.push(tab);
    nav.resize(900, 700);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return !tab->mostradas().isEmpty(); }));
    // Stands for picking the entry in the card's menu: it takes the same prescription and the
    // entry's name.
    tab->elegir(tab->mostradas().first(), accion);
    if (accion == "suspender") {
        auto *d = dialogo<QDialog>(nav);
        QVERIFY(d);
        QCOMPARE(d->windowTitle(), "¿Suspender Enalapril 10 mg?");
        d->findChild<QPushButton *>("confirmarSuspender")->click();
    } else {
        auto *d = dialogo<UnidadesDialog>(nav);
        QVERIFY(d);
        testkit::typeText(d->campo()->editor(), "30");
        d->sumar()->click();
    }
    // Clicking only starts the request, so the checks on its body wait until the service has
    // logged it.
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("POST", ruta) == 1; }));
    // The body is compared as text: typed "30" travels as a decimal number, 30.0.
    if (accion == "reponer")
        QCOMPARE(e.cuerpo("POST", ruta).dump(), R"({"unidades":30.0})");
    if (!aviso.isEmpty()) {
        // Moves the fake clock while it waits, which the rows with no reply need; the failed rows
        // get their message from the reply itself.
        QVERIFY(testkit::hastaQueVenza(reloj, [&]() { return SnackBar::current(tab) != nullptr; }));
        QCOMPARE(SnackBar::current(tab)->text(), aviso);
    }
    if (relee) {
        QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", "/residentes/r1/prescripciones") == 2; }));
    } else {
        // Showing that something did not happen takes three steps: pending events get their turn,
        // the client has no such request under way, and the service has seen only the first load.
        QCoreApplication::processEvents();
        QCOMPARE(e.enCurso("GET", "/residentes/r1/prescripciones"), 0);
        QCOMPARE(e.pedidos("GET", "/residentes/r1/prescripciones"), 1);
    }
    QCOMPARE(e.pedidos("POST", ruta), 1); // never sent again by itself
}

void TestClinica::cuerpoDeIndicacion_data()
{
    QTest::addColumn<QByteArray>("guardada"); // empty: a new prescription
    QTest::addColumn<QString>("via"); // what the drop-down shows
    QTest::addColumn<QByteArray>("esperado");
    // A new prescription starts with the oral route, today's date and 1 unit per intake. The JSON
    // is compared as text, so the order of the keys counts, and so does 1.0 against 1. Fields left
    // empty are sent as null, not left out.
    QTest::newRow("nueva") << QByteArray() << "Oral"
        << QByteArray(R"({"medicamento_id":null,"medicamento":"","dosis":null,"via":"Oral","horarios":[],"desde":"2026-12-16","hasta":null,"indicaciones":null,"stock_unidades":null,"unidades_por_toma":1.0})");
    // The stored quantities go back as they were, every decimal kept.
    QTest::newRow("edición") << QByteArray(R"({"id":"p1","medicamento_id":1203,"medicamento":"Enalapril","via":"Sublingual","horarios":["20:00","08:00"],"desde":"2026-01-05","hasta":"2026-03-01","stock_unidades":12.25,"unidades_por_toma":0.25})")
        << "Sublingual"
        << QByteArray(R"({"medicamento_id":1203,"medicamento":"Enalapril","dosis":null,"via":"Sublingual","horarios":["08:00","20:00"],"desde":"2026-01-05","hasta":"2026-03-01","indicaciones":null,"stock_unidades":12.25,"unidades_por_toma":0.25})");
    // A route outside the list shows "Otra" and is sent as stored.
    QTest::newRow("otra vía") << QByteArray(R"({"id":"p1","medicamento":"Gotas","via":"Ótica","horarios":[],"desde":"2026-01-05"})")
        << "Otra"
        << QByteArray(R"({"medicamento_id":null,"medicamento":"Gotas","dosis":null,"via":"Ótica","horarios":[],"desde":"2026-01-05","hasta":null,"indicaciones":null,"stock_unidades":null,"unidades_por_toma":1.0})");
}

void TestClinica::cuerpoDeIndicacion()
{
    QFETCH(QByteArray, guardada);
    QFETCH(QString, via);
    QFETCH(QByteArray, esperado);
    // Fixes today at 2026-12-16, the start date expected of a new prescription.
    FakeClock reloj(QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    FakeClock::Installed instalado(reloj);
    EntornoClinica e;
    // Both branches need a common type, hence the explicit optional around the model.
    const std::optional<PrescripcionModel> p = guardada.isEmpty()
            ? std::nullopt
            : std::optional(PrescripcionModel::fromJson(Json::parse(guardada.toStdString())));
    PrescripcionFormScreen form("r1", p);
    QCOMPARE(form.via()->currentText(), via);
    QCOMPARE(form.campo("por_toma")->text(), p ? PrescripcionFormScreen::cantidad(p->unidadesPorToma) : "1");
    // Nothing has been touched yet, so this checks that opening and saving a prescription does not
    // alter it.
    QCOMPARE(QByteArray::fromStdString(form.cuerpoActual().toJson().dump()), esperado);

    // A catalogue entry with id 0 is no catalogue entry; a cleared end date is none, a cleared start stays.
    form.elegirMedicamento(MedicamentoCatalogoModel {.id = 0, .nombreComercial = "Ibuprofeno", .presentacion = "400 mg"});
    // The first is a valid decimal with a comma. The second cannot be read, and the units per
    // intake then go back to 1 instead of null.
    form.campo("stock")->setText("0,5");
    form.campo("por_toma")->setText("x");
    // The clear buttons are looked for with isVisible, which is false for everything inside a form
    // that is not shown.
    form.show();
    // A clear button is clicked only where there is a visible one, so the loop works for dates
    // that are empty or cannot be cleared.
    for (CampoFecha *f : {form.desde(), form.hasta()}) {
        if (auto *quitar = f->findChild<QToolButton *>("campoFechaQuitar"); quitar && quitar->isVisible())
            quitar->click();
    }
    const Json cuerpo = form.cuerpoActual().toJson();
    QVERIFY(cuerpo["medicamento_id"].is_null());
    QCOMPARE(cuerpo["medicamento"], "Ibuprofeno 400 mg");
    QCOMPARE(cuerpo["stock_unidades"], 0.5);
    QCOMPARE(cuerpo["unidades_por_toma"], 1.0);
    QVERIFY(cuerpo["hasta"].is_null());
    // The start date outlives the clearing: today for a new prescription, the stored date for the
    // other two rows.
    QCOMPARE(cuerpo["desde"], guardada.isEmpty() ? "2026-12-16" : "2026-01-05");
}

void TestClinica::horarioGuardadoEnSuLugar()
{
    EntornoClinica e;
    const PrescripcionModel p = PrescripcionModel::fromJson(prescripcion("p1", true, Json {{"horarios", Json::array({"07:30", "20:00"})}}));
    PrescripcionFormScreen form("r1", p);
    // The nine standard times plus the stored 07:30, put in its place by hour and not at the end.
    QCOMPARE(form.chips(), (QStringList {"06:00", "07:30", "08:00", "10:00", "12:00", "14:00", "16:00", "18:00",
                                         "20:00", "22:00"}));
    QStringList marcados;
    for (QPushButton *b : form.findChildren<QPushButton *>("chipHora")) {
        if (b->isChecked())
            marcados << b->text();
    }
    QCOMPARE(marcados, (QStringList {"07:30", "20:00"}));
    // Unselecting a time outside the standard ones takes its chip away.
    form.marcarHorario("07:30", false);
    QVERIFY(!form.chips().contains("07:30"));
    form.marcarHorario("06:00", true);
    // 06:00 was marked last but goes first: the times are sent in order of hour, not of selection.
    QCOMPARE(form.cuerpoActual().toJson()["horarios"].dump(), R"(["06:00","20:00"])");
}

void TestClinica::indicacionRechazada_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QString>("horarios"); // the times' error line
    QTest::addColumn<QString>("general");
    // Once a field's line shows the reason, the general line stays empty and "Revisá" is not
    // shown.
    QTest::newRow("horarios") << QByteArray(R"({"message":"Revisá","errors":{"horarios":["Elegí al menos un horario."]}})")
                              << "Elegí al menos un horario." << "";
    // Only keys without a line: the general message, so that the refusal shows.
    QTest::newRow("solo desde") << QByteArray(R"({"message":"Revisá los datos.","errors":{"desde":["Fecha inválida."]}})")
                                << "" << "Revisá los datos.";
    // A refusal that names no field has just its message to show.
    QTest::newRow("sin campos") << QByteArray(R"({"message":"No autorizado"})") << "" << "No autorizado";
}

void TestClinica::indicacionRechazada()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(QString, horarios);
    QFETCH(QString, general);
    EntornoClinica e;
    e.servicio.on("POST", kApiClinica + "/residentes/r1/prescripciones").respond(422, Json::parse(respuesta.toStdString()));
    AppNavigator nav;
    auto *form = new PrescripcionFormScreen("r1", std::nullopt);
    nav.push(form);
    nav.show();
    form->campo("medicamento")->setText("Enalapril");
    form->campo("stock")->setText("12,25");
    form->boton()->click();
    // Checked before any event is handled: the button is busy from the click on, so the wait below
    // cannot pass before the request has even begun.
    QVERIFY(form->boton()->isBusy());
    QVERIFY(testkit::waitUntil([&]() { return !form->boton()->isBusy(); }));
    QCOMPARE(form->lineaError("horarios")->text(), horarios);
    QCOMPARE(form->lineaError("horarios")->isVisible(), !horarios.isEmpty());
    QCOMPARE(form->lineaGeneral()->text(), general);
    QCOMPARE(form->lineaGeneral()->isVisible(), !general.isEmpty());
    // What was typed survives the refusal, with the stock still written "12,25" and not rewritten
    // from the parsed number.
    QCOMPARE(form->campo("medicamento")->text(), "Enalapril");
    QCOMPARE(form->campo("stock")->text(), "12,25");
    // A refused form stays as the current page, so the user can correct it.
    QCOMPARE(nav.currentPage(), form);
}

void TestClinica::indicacionGuardadaRelee()
{
    EntornoClinica e;
    e.servicio.on("GET", kApiClinica + "/residentes/r1/prescripciones")
            .respond(200, Json {{"data", Json::array({prescripcion("p1", true)})}});
    e.servicio.on("PUT", kApiClinica + "/prescripciones/p1").respond(204, Json());
    AppNavigator nav;
    auto *tab = new MedicacionResidente("r1", true);
    nav.push(tab);
    nav.resize(900, 700);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return !tab->mostradas().isEmpty(); }));
    // Unlike the other two entries, this one opens a page on the navigator instead of a dialog.
    tab->elegir(tab->mostradas().first(), "editar");
    QVERIFY(testkit::waitUntil([&]() { return qobject_cast<PrescripcionFormScreen *>(nav.currentPage()); }));
    auto *form = qobject_cast<PrescripcionFormScreen *>(nav.currentPage());
    QCOMPARE(form->campo("medicamento")->text(), "Enalapril 10 mg");
    // Saved unchanged: the form is prefilled, so this is enough to send a full prescription.
    form->boton()->click();
    // From here on the form is no longer the current page, and its pointer is not used again.
    QVERIFY(testkit::waitUntil([&]() { return nav.currentPage() == tab; }));
    // The first load and the one made after saving.
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", "/residentes/r1/prescripciones") == 2; }));
    QCOMPARE(e.pedidos("PUT", "/prescripciones/p1"), 1);
}

void TestClinica::rangosDeSignos_data()
{
    QTest::addColumn<QByteArray>("medidas");
    QTest::addColumn<QString>("texto");
    QTest::addColumn<bool>("anormal");
    // Goes through UTF-8 because the expected texts hold characters outside ASCII, such as the
    // dash and the degree sign.
    const auto fila = [](const char *nombre, const char *json, const char *texto, bool anormal) {
        QTest::newRow(nombre) << QByteArray(json) << QString::fromUtf8(texto) << anormal;
    };
    // The missing half of the pressure shows as a dash, and the half that is present is enough to
    // mark the chip.
    fila("solo máxima 150", R"({"presion_sistolica":150})", "TA 150/–", true);
    fila("solo mínima 95", R"({"presion_diastolica":95})", "TA –/95", true);
    // The top of both normal ranges. The next two rows raise one value at a time, to 140 and to
    // 90, so each limit is tested alone.
    fila("139/89", R"({"presion_sistolica":139,"presion_diastolica":89})", "TA 139/89", false);
    fila("140/80", R"({"presion_sistolica":140,"presion_diastolica":80})", "TA 140/80", true);
    fila("120/90", R"({"presion_sistolica":120,"presion_diastolica":90})", "TA 120/90", true);
    // The bottom of both ranges, still normal; 89 and 59 in the next rows are the first values
    // below.
    fila("90/60", R"({"presion_sistolica":90,"presion_diastolica":60})", "TA 90/60", false);
    fila("89/70", R"({"presion_sistolica":89,"presion_diastolica":70})", "TA 89/70", true);
    fila("120/59", R"({"presion_sistolica":120,"presion_diastolica":59})", "TA 120/59", true);
    // A normal pulse runs from 50 to 100, both included.
    fila("pulso 100", R"({"pulso":100})", "100 lpm", false);
    fila("pulso 50", R"({"pulso":50})", "50 lpm", false);
    fila("pulso 101", R"({"pulso":101})", "101 lpm", true);
    fila("pulso 49", R"({"pulso":49})", "49 lpm", true);
    // A whole temperature still gets one decimal. Normal runs from 35.5 to 37.4, both included.
    fila("36", R"({"temperatura":36})", "36,0 °C", false);
    fila("37.4", R"({"temperatura":37.4})", "37,4 °C", false);
    fila("35.5", R"({"temperatura":35.5})", "35,5 °C", false);
    fila("37.5", R"({"temperatura":37.5})", "37,5 °C", true);
    fila("35.4", R"({"temperatura":35.4})", "35,4 °C", true);
    // Saturation has only a lower limit here: 92 is normal, 91 is not.
    fila("sat 92", R"({"saturacion":92})", "Sat 92%", false);
    fila("sat 91", R"({"saturacion":91})", "Sat 91%", true);
    // Normal glucose runs from 70 to 180, both included.
    fila("gluc 180", R"({"glucemia":180})", "Gluc 180 mg/dl", false);
    fila("gluc 70", R"({"glucemia":70})", "Gluc 70 mg/dl", false);
    fila("gluc 181", R"({"glucemia":181})", "Gluc 181 mg/dl", true);
    fila("gluc 69", R"({"glucemia":69})", "Gluc 69 mg/dl", true);
    // Weight is not marked in either row, whether 72 or 250.5.
    fila("peso 72", R"({"peso_kg":72})", "72,0 kg", false);
    fila("peso 250", R"({"peso_kg":250.5})", "250,5 kg", false);
}

void TestClinica::rangosDeSignos()
{
    QFETCH(QByteArray, medidas);
    QFETCH(QString, texto);
    QFETCH(bool, anormal);
    Json j {{"id", "s1"}, {"tomado_at", "2026-12-16T10:15:00Z"}};
    j.update(Json::parse(medidas.toStdString()));
    const QList<ChipSigno> chips = FilaSigno::chips(SignoVitalModel::fromJson(j));
    // One chip per measure, and the two pressures together are one measure. Those that are absent
    // add none.
    QCOMPARE(chips.size(), 1);
    QCOMPARE(chips.first().texto, texto);
    QCOMPARE(chips.first().anormal, anormal);
}

void TestClinica::pestanaSignos()
{
    EntornoClinica e;
    const QString ruta = kApiClinica + "/residentes/r1/signos";
    // Each of the three tabs reads a different resident, so setting up one reply does not change
    // what another tab gets.
    e.servicio.on("GET", ruta).respond(200, Json {{"data", 5}}); // a reply of the wrong shape: not retried
    SignosVitales fallida("r1");
    fallida.show();
    QVERIFY(testkit::waitUntil([&]() { return fallida.estado() == "error"; }));
    // Failing to read the list does not stop a new control from being entered.
    QVERIFY(fallida.findChild<QPushButton *>("cargarControl")->isEnabled());

    e.servicio.on("GET", kApiClinica + "/residentes/r2/signos").respond(200, Json {{"data", Json::array()}});
    SignosVitales vacia("r2");
    vacia.show();
    // An empty list has a state of its own, apart from the failure above.
    QVERIFY(testkit::waitUntil([&]() { return vacia.estado() == "vacio"; }));

    e.servicio.on("GET", kApiClinica + "/residentes/r3/signos").respond(
            200, Json {{"data", Json::array({Json {{"id", "s2"}, {"tomado_at", "2026-12-16T10:15:00"}, {"nota", "Sin medidas"}},
                                             Json {{"id", "s1"}, {"tomado_at", "2026-12-15T08:05:00"}, {"pulso", 120},
                                                   {"temperatura", 36}}})}});
    SignosVitales tab("r3");
    tab.show();
    QVERIFY(testkit::waitUntil([&]() { return tab.estado() == "lista"; }));
    const QList<DatosTarjeta> filas = tab.tarjetas();
    QCOMPARE(filas.size(), 2);
    // The title is day, month and time without the year, and the rows keep the order of the reply.
    QCOMPARE(filas.at(0).titulo, "16/12 10:15");
    QCOMPARE(filas.at(1).titulo, "15/12 08:05");
    // A control with no measures has no chips, and its note takes the subtitle; the other row has
    // no note and leaves it empty.
    QCOMPARE(filas.at(0).subtitulo, "Sin medidas");
    QVERIFY(filas.at(0).chips.isEmpty());
    QCOMPARE(filas.at(1).subtitulo, QString());
    // Out of range in red, in range neutral; each with its measure's icon.
    QCOMPARE(filas.at(1).chips, (QList<ChipTarjeta> {{"120 lpm", Tone::Error, "favorite_border"},
                                                     {"36,0 °C", std::nullopt, "thermostat"}}));
}

void TestClinica::controlGuardado_data()
{
    QTest::addColumn<QStringList>("tipeado"); // key=value
    QTest::addColumn<QByteArray>("cuerpo");
    // An untouched form can be sent: every measure goes as null, and it is left to the service to
    // refuse it.
    QTest::newRow("vacío") << QStringList()
        << QByteArray(R"({"presion_sistolica":null,"presion_diastolica":null,"pulso":null,"temperatura":null,"saturacion":null,"glucemia":null,"peso_kg":null,"nota":null})");
    // Decimals in a whole-number field do not read; a comma is the decimal point.
    QTest::newRow("completo") << QStringList {"presion_sistolica=130", "presion_diastolica=80", "pulso=72.5",
                                              "temperatura=36,8", "saturacion=95", "glucemia=110", "peso_kg=61,5",
                                              "nota= mareo "}
        << QByteArray(R"({"presion_sistolica":130,"presion_diastolica":80,"pulso":null,"temperatura":36.8,"saturacion":95,"glucemia":110,"peso_kg":61.5,"nota":"mareo"})");
}

void TestClinica::controlGuardado()
{
    QFETCH(QStringList, tipeado);
    QFETCH(QByteArray, cuerpo);
    EntornoClinica e;
    const QString ruta = "/residentes/r1/signos";
    e.servicio.on("GET", kApiClinica + ruta).respond(200, Json {{"data", Json::array()}});
    // Two fields are refused, but the dialog has one error line; the message for the pulse is the
    // one it shows.
    e.servicio.on("POST", kApiClinica + ruta)
            .respond(422, Json {{"message", "Revisá"}, {"errors", {{"pulso", {"Pulso fuera de rango."}}, {"nota", {"Larga."}}}}});
    QWidget ventana;
    ventana.resize(900, 700);
    // Placed inside ventana because dialogo searches the children of that window for the form.
    auto *tab = new SignosVitales("r1", &ventana);
    ventana.show();
    QVERIFY(testkit::waitUntil([&]() { return tab->estado() == "vacio"; }));
    tab->findChild<QPushButton *>("cargarControl")->click();
    auto *d = dialogo<FormSignos>(ventana);
    QVERIFY(d);
    // The key is what stands before the first "=", and the value is all the rest, blanks included,
    // so " mareo " reaches the field untrimmed.
    for (const QString &t : tipeado)
        d->campo(t.section('=', 0, 0))->setText(t.section('=', 1));
    d->guardar()->click();
    // Disabled right at the click, so a second click cannot send the control twice.
    QVERIFY(!d->guardar()->isEnabled());
    QVERIFY(testkit::waitUntil([&]() { return d->error()->isVisible(); }));
    // Refused: the first field message, the dialog open with everything typed.
    QCOMPARE(d->error()->text(), "Pulso fuera de rango.");
    QVERIFY(d->guardar()->isEnabled());
    // First what the service received, then what the open form would send now: the same text in
    // both shows that the refusal changed nothing.
    QCOMPARE(QByteArray::fromStdString(e.cuerpo("POST", ruta).dump()), cuerpo);
    QCOMPARE(QByteArray::fromStdString(d->cuerpoActual().toJson().dump()), cuerpo);

    // Replaces the refusal set above, so saving again from the same dialog succeeds.
    e.servicio.on("POST", kApiClinica + ruta).respond(204, Json());
    d->guardar()->click();
    // Saving makes the tab read its list again, after the load at the start.
    QVERIFY(testkit::waitUntil([&]() { return e.pedidos("GET", ruta) == 2; }));
    QCOMPARE(e.pedidos("POST", ruta), 2);
}

// Pictures for a look by eye, with the stand-in's demo data, written only when QUELVARA_SHOTS names a
// folder.
void TestClinica::screenshots()
{
    // QSKIP also leaves the function, so nothing below runs without a folder.
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    // Changes the look of the whole application. Qt Test runs the slots in the order they are
    // declared, so the other tests come before it in a full run.
    AppTheme::light().applyToApplication();
    FakeService servicio;
    QString error;
    QVERIFY2(loadRouteFiles(servicio, QStringLiteral(QUELVARA_SOURCE_DIR "/standin/data/routes"), &error),
             qPrintable(error));
    // The client is built here, and not taken from EntornoClinica, because this one also needs a
    // token for the demo routes.
    state::Container contenedor {state::override(apiClientProvider, [&](state::Ref &) {
        auto api = std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
        api->setToken(QStringLiteral("demo-token-quelvara"));
        return api;
    })};
    testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({"ver_historia_clinica"}));
    // QVERIFY returns only from the lambda: a picture that cannot be written fails the test, but
    // the remaining ones are still taken.
    const auto guardar = [](QWidget *ventana, const QString &nombre) { QVERIFY(testkit::foto(ventana, nombre)); };

    AppNavigator nav;
    nav.resize(1000, 760);
    auto *medicacion = new MedicacionResidente(QStringLiteral("res-0001"), true);
    nav.push(medicacion);
    nav.show();
    QVERIFY(testkit::waitUntil([&]() { return !medicacion->mostradas().isEmpty(); }));
    guardar(&nav, QStringLiteral("medicacion_residente"));

    medicacion->elegir(medicacion->mostradas().first(), QStringLiteral("reponer"));
    auto *unidades = dialogo<UnidadesDialog>(nav);
    QVERIFY(unidades);
    // Zero is refused, which keeps the dialog open with its error line for the picture.
    testkit::typeText(unidades->campo()->editor(), QStringLiteral("0"));
    unidades->sumar()->click();
    guardar(unidades, QStringLiteral("reponer_con_error"));
    // Closed before going on, so that no dialog is left over the next page.
    unidades->reject();

    medicacion->elegir(medicacion->mostradas().first(), QStringLiteral("editar"));
    QVERIFY(testkit::waitUntil([&]() { return qobject_cast<PrescripcionFormScreen *>(nav.currentPage()); }));
    guardar(&nav, QStringLiteral("prescripcion_form_edicion"));
    // Back to the medication tab, whose pointer is used again on the next line for a new
    // prescription.
    nav.pop();
    medicacion->formulario(std::nullopt);
    QVERIFY(testkit::waitUntil([&]() { return qobject_cast<PrescripcionFormScreen *>(nav.currentPage()); }));
    guardar(&nav, QStringLiteral("prescripcion_form_nueva"));
    nav.pop();

    auto *signos = new SignosVitales(QStringLiteral("res-0001"));
    nav.push(signos);
    QVERIFY(testkit::waitUntil([&]() { return signos->estado() == QLatin1String("lista"); }));
    guardar(&nav, QStringLiteral("signos_vitales"));
    // Opens the form directly, where controlGuardado goes through the button.
    signos->cargar();
    auto *form = dialogo<FormSignos>(nav);
    QVERIFY(form);
    // Text with a decimal comma, as a user would type it; the form is only photographed and then
    // dismissed, so nothing is sent.
    form->campo(QStringLiteral("presion_sistolica"))->setText(QStringLiteral("150"));
    form->campo(QStringLiteral("temperatura"))->setText(QStringLiteral("36,8"));
    guardar(form, QStringLiteral("cargar_control"));
    form->reject();
}

QUELVARA_TEST_MAIN(TestClinica)
#include "tst_clinica.moc"
