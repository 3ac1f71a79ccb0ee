// The cash register's screens driven offscreen against the fake service: the cash screen (buttons by
// permission, an offline register, the closing result, a cancelled or refused operation), the
// register history and the devices list (rows, the remote close with its texts and reloads, a
// refused change, a double click).

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/campo_con_error.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/refresco.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "metatipos_prueba.h"
#include "providers/caja_providers.h"
#include "providers/dispositivos_providers.h"
#include "registro_pruebas.h"
#include "screens/caja/caja_historial_screen.h"
#include "screens/caja/caja_screen.h"
#include "screens/caja/dispositivos_list_screen.h"
#include "screens/caja/widgets/caja_dialogs.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

using namespace std::chrono_literals;

namespace {

// The service logs full paths while the client works with paths relative to this base. pedidos()
// therefore adds it and enCamino() does not; routes set up with on() need the full path.
const QString kBaseCajaPantallas = QStringLiteral("/gestion/api");

// Amounts are whole cents. The cash total agrees with its parts: 10000 + 5000 + 0 - 1500 = 13500,
// which the screens show as $135.00. The two parameters are the totals that a closing result
// leaves out when they are zero.
Json resumenJson(qint64 transferencia = 0, qint64 mercadoPago = 0)
{
    return Json {{"monto_inicial", 10000},  {"ventas", 5000},       {"ingresos", 0},
                 {"retiros", 1500},         {"total_efectivo", 13500}, {"total_tarjeta", 0},
                 {"total_transferencia", transferencia}, {"total_mercado_pago", mercadoPago},
                 {"total_cuenta_corriente", 0}};
}

// A register as the service sends it, with no closing data whatever the state; tests that need the
// final amounts or the difference add them to the result.
Json cajaJsonCajaPantallas(const char *estado = "abierta")
{
    return Json {{"id", "caja-1"},     {"monto_inicial", 10000},       {"estado", estado},
                 {"usuario", {{"name", "Ana"}}}, {"nombre_dispositivo", "Mostrador"}, {"resumen", resumenJson()}};
}

// An absent name is sent as a JSON null and not left out, and so is the deactivation time of an
// active device. The open register's own details are not included, only the flag, so a remote
// close from this data has no expected total to show.
Json dispositivoJson(const char *id, std::optional<const char *> nombre, bool abierta, bool desactivado = false)
{
    Json j {{"id", id},
            {"nombre", nombre ? Json(*nombre) : Json()},
            {"primera_vez_at", "2025-01-02T10:00:00Z"},
            {"ultima_vez_at", "2025-03-05T15:00:00Z"},
            {"desactivado_at", desactivado ? Json("2025-03-06T10:00:00Z") : Json()},
            {"tiene_caja_abierta", abierta}};
    return j;
}

// The service, database and session one test runs against. The members depend on one another in
// declared order: the client needs the service's address, the database needs the folder, and the
// container's overrides hand out both. Being last, the container is destroyed first. The overrides
// capture `this`, so an instance has to stay where it was built.
struct EntornoCajaPantallas
{
    explicit EntornoCajaPantallas(QStringList permisos = {}, QStringList roles = {})
    {
        // The same id that the locally stored registers carry in cajaOffline() and screenshots().
        // The constructor's body runs once all members exist, so the session goes into a container
        // that already has its overrides.
        plataforma.setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1"));
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba(permisos, roles));
    }
    testkit::FakePlatform plataforma;
    FakeService servicio;
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    std::shared_ptr<ApiClient> cliente = std::make_shared<ApiClient>(servicio.url(kBaseCajaPantallas));
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) { return cliente; }),
                                 state::override(appDatabaseProvider, [this](state::Ref &) { return db; })};
    // Counts what the service has received, answered or not: pantallaCerradaCalla() sees a 1 here
    // while the reply is still held back.
    int pedidos(const QByteArray &metodo, const QString &ruta) const
    {
        return int(servicio.requestsTo(metodo, (kBaseCajaPantallas + ruta).toUtf8()).size());
    }
    // `metodo` requests to `ruta` under way (sent, not answered yet).
    int enCamino(const QByteArray &metodo, const QString &ruta) const
    {
        return testkit::requestsUnderWay(*cliente, metodo, ruta);
    }
    // Nothing `metodo` to `ruta` was sent: none under way once the posted events have run, and none
    // in the log (a request exists from its send until its reply, by which time the log has it).
    bool nadaEnviado(const QByteArray &metodo, const QString &ruta) const
    {
        QCoreApplication::processEvents();
        return enCamino(metodo, ruta) == 0 && pedidos(metodo, ruta) == 0;
    }
    // No further `metodo` request to `ruta` than the `n` already answered.
    bool soloEstos(const QByteArray &metodo, const QString &ruta, int n) const
    {
        QCoreApplication::processEvents();
        // Both halves are needed: the log alone would overlook a repeated request that has left
        // the client but has not been logged yet.
        return enCamino(metodo, ruta) == 0 && pedidos(metodo, ruta) == n;
    }
};

// Empty when there is no notice, so that tests can wait for one with isEmpty().
QString avisoCajaPantallas(QWidget *w)
{
    SnackBar *s = SnackBar::current(w);
    return s ? s->text() : QString();
}

// Waits for a dialog of type D under `pantalla` to show, searching again on each poll because it
// may not exist yet. The name tells apart dialogs that share the MarcoDialogo class. The result is
// null if none was ever found, so callers check it before use.
template<typename D>
D *dialogoCajaPantallas(QWidget *pantalla, const QString &nombre = {})
{
    D *d = nullptr;
    testkit::waitUntil([&]() {
        d = nombre.isEmpty() ? pantalla->findChild<D *>() : pantalla->findChild<D *>(nombre);
        return d && d->isVisible();
    });
    return d;
}

// Finds the first button whose text matches exactly, or null. Passing the dialog and not the page
// keeps the search away from a page button with the same words.
QPushButton *botonCon(QWidget *w, const QString &texto)
{
    for (QPushButton *b : w->findChildren<QPushButton *>()) {
        if (b->text() == texto)
            return b;
    }
    return nullptr;
}

// isVisibleTo() asks whether the widget would show if the page did, so the answer doesn't depend
// on the state of the window itself. A widget that doesn't exist counts as not visible, which lets
// one call cover both ways of leaving out a button.
bool visible(QWidget *pantalla, const char *nombre)
{
    auto *w = pantalla->findChild<QWidget *>(QLatin1String(nombre));
    return w && w->isVisibleTo(pantalla);
}

// Rows' titles and subtitles as a list shows them.
QStringList textos(const QAbstractItemModel *m)
{
    QStringList out;
    for (int i = 0; i < m->rowCount(); ++i) {
        // Reads through the model's card role, the same data a row is drawn from, so a change that
        // isn't reflected in the card is caught too.
        const auto t = m->index(i, 0).data(roles::RolTarjeta).value<DatosTarjeta>();
        out << t.titulo + QStringLiteral(" | ") + t.subtitulo;
    }
    return out;
}

} // namespace

class TestCajaPantallas : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so the variable is in place
    // before any environment is built.
    void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }

    void botonesSegunPermiso_data();
    void botonesSegunPermiso();
    void cajaOffline();
    void resultadoCierre_data();
    void resultadoCierre();
    void cancelarNoOcupa();
    void rechazoMuestraMensajeYDejaLaCaja();
    void cierreMuestraResultado();
    void pantallaCerradaCalla();
    void filaDeHistorial();

    void historial_data();
    void historial();
    void historialSeReleeTrasFallar();

    void dispositivosFallaSinLista_data();
    void dispositivosFallaSinLista();
    void filaDeDispositivo();
    void textosDelCierreRemoto();
    void cierreRemotoReleeEnOrden();
    void cierreRemotoFallidoDejaLaLista();
    void dobleClicUnSoloPedido();

    void screenshots();
};

// The rows separate two permissions and one role: actualizar_caja acts only on an open register,
// abrir_caja only offers to open one, and admin_comercio gets the buttons of both plus the devices
// action with no permission listed.
void TestCajaPantallas::botonesSegunPermiso_data()
{
    QTest::addColumn<QStringList>("permisos");
    QTest::addColumn<QStringList>("roles");
    QTest::addColumn<bool>("abierta");
    QTest::addColumn<QStringList>("esperados"); // visible among abrir, movimiento, cerrar, dispositivos
    const QStringList actualizar {QStringLiteral("actualizar_caja")};
    const QStringList admin {QStringLiteral("admin_comercio")};
    // Being allowed to operate a register doesn't include opening one, so with none open there is
    // nothing to offer.
    QTest::newRow("actualizar sin abrir, sin caja") << actualizar << QStringList() << false << QStringList();
    QTest::newRow("actualizar sin abrir, abierta")
            << actualizar << QStringList() << true << QStringList {"movimiento", "cerrar"};
    QTest::newRow("abrir, sin caja") << QStringList {"abrir_caja"} << QStringList() << false << QStringList {"abrir"};
    QTest::newRow("administrador, sin caja") << QStringList() << admin << false << QStringList {"abrir", "dispositivos"};
    QTest::newRow("administrador, abierta")
            << QStringList() << admin << true << QStringList {"movimiento", "cerrar", "dispositivos"};
}

void TestCajaPantallas::botonesSegunPermiso()
{
    QFETCH(QStringList, permisos);
    QFETCH(QStringList, roles);
    QFETCH(bool, abierta);
    QFETCH(QStringList, esperados);
    EntornoCajaPantallas e(permisos, roles);
    if (abierta)
        e.servicio.on("GET", "/gestion/api/caja/actual").respond(200, cajaJsonCajaPantallas());
    else
        e.servicio.on("GET", "/gestion/api/caja/actual").respond(404, Json::object());
    CajaScreen pantalla;
    pantalla.show();
    QVERIFY(testkit::waitUntil([&] { return pantalla.vista()->estado() == VistaAsincrona::Estado::contenido; }));
    QStringList vistos;
    // The order here must match the order used in the rows, since the two lists are compared as
    // they are.
    const std::pair<const char *, const char *> botones[] = {{"abrir", "botonAbrirCaja"},
                                                             {"movimiento", "botonMovimiento"},
                                                             {"cerrar", "botonCerrarCaja"},
                                                             {"dispositivos", "accionDispositivos"}};
    for (const auto &[clave, nombre] : botones) {
        if (visible(&pantalla, nombre))
            vistos << QLatin1String(clave);
    }
    QCOMPARE(vistos, esperados);
    // Expected in all rows: the history action depends neither on permissions nor on an open
    // register.
    QCOMPARE(visible(&pantalla, "accionHistorial"), true);
    QCOMPARE(visible(&pantalla, "cajaAbierta"), abierta);
}

// A register opened offline, read from the local table: the warning card and no summary.
void TestCajaPantallas::cajaOffline()
{
    EntornoCajaPantallas e({QStringLiteral("actualizar_caja")});
    // With connections refused the screen can only find the register in the local table.
    e.servicio.setMode(FakeService::Mode::Refuse);
    auto fila = LocalCajasCompanion::insert(QStringLiteral("loc-1"), 5000, QStringLiteral("abierta"),
                                            QStringLiteral("dev-1"), QDateTime::currentDateTime());
    // Marks the row as not yet sent to the service. It is stored before the screen is built, so
    // the screen's first read already finds it.
    fila.pendienteSync = true;
    testkit::run(e.db->localCajas().insert(fila));
    CajaScreen pantalla;
    pantalla.show();
    QVERIFY(testkit::waitUntil([&] { return visible(&pantalla, "cajaAbierta"); }));
    QVERIFY(visible(&pantalla, "cajaAvisoOffline"));
    QVERIFY(visible(&pantalla, "cajaSinResumen"));
    QCOMPARE(pantalla.findChild<QLabel *>(QStringLiteral("cajaSinResumen"))->text(),
             QStringLiteral("Sin conexión: el resumen se actualiza al sincronizar."));
    QCOMPARE(pantalla.findChild<QLabel *>(QStringLiteral("cajaTituloResumen"))->text(), QStringLiteral("Resumen"));
}

// The amounts are fixed in the test at 13500 calculated and 12000 declared, whose difference would
// be -1500. The rows give 0, nothing, 300 and -1250 instead, which shows that the result relies on
// the difference it is given and never subtracts by itself.
void TestCajaPantallas::resultadoCierre_data()
{
    QTest::addColumn<bool>("offline");
    QTest::addColumn<std::optional<qint64>>("diferencia");
    QTest::addColumn<bool>("conResumen");
    QTest::addColumn<qint64>("transferencia");
    QTest::addColumn<QString>("titulo");
    QTest::addColumn<QStringList>("lineas");
    QTest::addColumn<QString>("linea");
    QTest::addColumn<QString>("tono");
    const QStringList base {QStringLiteral("Calculado: $135.00"), QStringLiteral("Declarado: $120.00")};
    // The card and current account lines appear with a summary even at $0.00. The transfer line
    // appears only when it has an amount, as the row "sobran" shows with 2500.
    const QStringList conTotales = base + QStringList {QStringLiteral("Tarjeta: $0.00"), QStringLiteral("Cuenta corriente: $0.00")};
    // Offline there is no calculated total, so the result explains that in place of the figures
    // and carries neither a difference line nor a tone.
    QTest::newRow("sin conexión") << true << std::optional<qint64>() << false << qint64(0)
                                  << QStringLiteral("Caja cerrada sin conexión")
                                  << QStringList {QStringLiteral("Declarado: $120.00"),
                                                  QStringLiteral("El total calculado y la diferencia se van a ver una "
                                                                 "vez que sincronice.")}
                                  << QString() << QString();
    QTest::newRow("sin diferencia, ceros ocultos")
            << false << std::optional<qint64>(0) << true << qint64(0) << QStringLiteral("Caja cerrada") << conTotales
            << QStringLiteral("La caja cerró sin diferencia.") << QStringLiteral("exito");
    // No difference reads the same as a difference of 0. Without a summary the lines stop after
    // the calculated and declared amounts.
    QTest::newRow("diferencia ausente") << false << std::optional<qint64>() << false << qint64(0)
                                        << QStringLiteral("Caja cerrada") << base
                                        << QStringLiteral("La caja cerró sin diferencia.") << QStringLiteral("exito");
    QTest::newRow("sobran")
            << false << std::optional<qint64>(300) << true << qint64(2500) << QStringLiteral("Caja cerrada")
            << base + QStringList {QStringLiteral("Tarjeta: $0.00"), QStringLiteral("Transferencia: $25.00"),
                                   QStringLiteral("Cuenta corriente: $0.00")}
            << QStringLiteral("Sobran $3.00") << QStringLiteral("aviso");
    // The words carry the sign: -1250 becomes "Faltan $12.50", with no minus in the amount.
    QTest::newRow("faltan") << false << std::optional<qint64>(-1250) << true << qint64(0)
                            << QStringLiteral("Caja cerrada") << conTotales << QStringLiteral("Faltan $12.50")
                            << QStringLiteral("error");
}

void TestCajaPantallas::resultadoCierre()
{
    QFETCH(bool, offline);
    QFETCH(std::optional<qint64>, diferencia);
    QFETCH(bool, conResumen);
    QFETCH(qint64, transferencia);
    QFETCH(QString, titulo);
    QFETCH(QStringList, lineas);
    QFETCH(QString, linea);
    QFETCH(QString, tono);
    // Filled by hand because resultadoCierre() needs only the model: no service, session or page
    // takes part.
    CajaModel c;
    c.estado = QStringLiteral("cerrada");
    c.offline = offline;
    c.montoFinalDeclarado = 12000;
    c.montoFinalCalculado = offline ? std::nullopt : std::optional<qint64>(13500);
    c.diferencia = diferencia;
    if (conResumen)
        c.resumen = CajaResumenModel::fromJson(resumenJson(transferencia));
    const CajaScreen::ResultadoCierre r = CajaScreen::resultadoCierre(c);
    QCOMPARE(r.titulo, titulo);
    QCOMPARE(r.lineas, lineas);
    QCOMPARE(r.diferencia, linea);
    QCOMPARE(AppTheme::nombreTono(r.color), tono);
}

// Opening a dialog and leaving it must not count as an operation. Each of the two buttons is tried
// in turn: the page is not busy while the dialog is open, is not busy after it closes, and the
// button can be used again.
void TestCajaPantallas::cancelarNoOcupa()
{
    EntornoCajaPantallas e({QStringLiteral("abrir_caja"), QStringLiteral("actualizar_caja")});
    e.servicio.on("GET", "/gestion/api/caja/actual").respond(200, cajaJsonCajaPantallas());
    CajaScreen pantalla;
    pantalla.show();
    QVERIFY(testkit::waitUntil([&] { return visible(&pantalla, "cajaAbierta"); }));
    for (const char *boton : {"botonMovimiento", "botonCerrarCaja"}) {
        pantalla.findChild<QPushButton *>(QLatin1String(boton))->click();
        // A QPointer turns null if the dialog is deleted on closing, so the wait after reject()
        // accepts either outcome, deleted or just hidden.
        QPointer<QDialog> d;
        QVERIFY(testkit::waitUntil([&] {
            for (QDialog *c : pantalla.findChildren<QDialog *>())
                if (c->isVisible())
                    d = c;
            return d != nullptr;
        }));
        QVERIFY(!pantalla.ocupado());
        d->reject();
        QVERIFY(testkit::waitUntil([&] { return !d || !d->isVisible(); }));
        QVERIFY(!pantalla.ocupado());
        QVERIFY(pantalla.findChild<QPushButton *>(QLatin1String(boton))->isEnabled());
    }
    QVERIFY(e.nadaEnviado("POST", QStringLiteral("/caja/movimiento")));
    QVERIFY(e.nadaEnviado("POST", QStringLiteral("/caja/cerrar")));
}

void TestCajaPantallas::rechazoMuestraMensajeYDejaLaCaja()
{
    EntornoCajaPantallas e({QStringLiteral("actualizar_caja")});
    e.servicio.on("GET", "/gestion/api/caja/actual").respond(200, cajaJsonCajaPantallas());
    // The refusal has a general message and one for a field; the notice must show the general one.
    e.servicio.on("POST", "/gestion/api/caja/movimiento")
            .respond(422, Json {{"message", "La caja está cerrada."}, {"errors", {{"monto", {"Muy alto"}}}}});
    CajaScreen pantalla;
    pantalla.show();
    QVERIFY(testkit::waitUntil([&] { return visible(&pantalla, "cajaAbierta"); }));
    pantalla.findChild<QPushButton *>(QStringLiteral("botonMovimiento"))->click();
    auto *d = dialogoCajaPantallas<MovimientoDialog>(&pantalla);
    QVERIFY(d);
    d->campoMonto()->editor()->setText(QStringLiteral("25"));
    d->campoMotivo()->editor()->setText(QStringLiteral("cambio"));
    botonCon(d, QStringLiteral("Confirmar"))->click();
    QVERIFY(testkit::waitUntil([&] { return !avisoCajaPantallas(&pantalla).isEmpty(); }));
    QCOMPARE(avisoCajaPantallas(&pantalla), QStringLiteral("La caja está cerrada."));
    // The notice may come up before the operation has finished, so the end of the busy state is
    // waited for and not checked at once.
    QVERIFY(testkit::waitUntil([&] { return !pantalla.ocupado(); }));
    QVERIFY(visible(&pantalla, "cajaAbierta"));
    // The page could look right over a lost state, so the controller is asked too: the refusal
    // must leave the same register in it.
    QCOMPARE(e.contenedor.read(cajaControllerProvider).value()->id, QStringLiteral("caja-1"));
}

// Follows a close from the button to the result: the dialog shows the expected cash, the typed
// amount travels in cents, and the service's closed register supplies the difference that the
// result words.
void TestCajaPantallas::cierreMuestraResultado()
{
    EntornoCajaPantallas e({QStringLiteral("actualizar_caja")});
    e.servicio.on("GET", "/gestion/api/caja/actual").respond(200, cajaJsonCajaPantallas());
    Json cerrada = cajaJsonCajaPantallas("cerrada");
    // The figures agree with what is typed below: 12250 declared - 13500 calculated = -1250, shown
    // as "Faltan $12.50".
    cerrada["monto_final_calculado"] = 13500;
    cerrada["monto_final_declarado"] = 12250;
    cerrada["diferencia"] = -1250;
    e.servicio.on("POST", "/gestion/api/caja/cerrar").respond(200, cerrada);
    CajaScreen pantalla;
    pantalla.show();
    QVERIFY(testkit::waitUntil([&] { return visible(&pantalla, "cajaAbierta"); }));
    pantalla.findChild<QPushButton *>(QStringLiteral("botonCerrarCaja"))->click();
    auto *d = dialogoCajaPantallas<CerrarCajaDialog>(&pantalla);
    QVERIFY(d);
    // Taken from the cash total of the open register's summary, 13500.
    QCOMPARE(d->esperado()->text(), QStringLiteral("Efectivo esperado: $135.00"));
    // The comma is the decimal separator, so this must be sent as 12250.
    d->campoMonto()->editor()->setText(QStringLiteral("122,50"));
    botonCon(d, QStringLiteral("Cerrar caja"))->click();
    auto *resultado = dialogoCajaPantallas<MarcoDialogo>(&pantalla, QStringLiteral("resultadoCierre"));
    QVERIFY(resultado);
    QCOMPARE(resultado->findChild<QLabel *>(QStringLiteral("resultadoDiferencia"))->text(),
             QStringLiteral("Faltan $12.50"));
    // The close's own request: the register's read that follows it may have reached the service too.
    const QList<FakeRequest> cierres = e.servicio.requestsTo("POST", "/gestion/api/caja/cerrar");
    QCOMPARE(cierres.size(), 1);
    QCOMPARE(json::integer(cierres.first().json(), "monto_final_declarado"), 12250);
    QVERIFY(visible(&pantalla, "cajaCerrada")); // behind the result: no register
    resultado->findChild<QPushButton *>(QStringLiteral("resultadoAceptar"))->click();
    QVERIFY(!pantalla.ocupado());
}

// Once the page has gone, an operation that ends shows nothing and touches nothing.
void TestCajaPantallas::pantallaCerradaCalla()
{
    FakeClock reloj;
    // The service's 300 ms delay runs on this clock, which moves only with advance(). The reply
    // therefore can't arrive before the page has been deleted, however slow the machine is.
    FakeClock::Installed instalado(reloj);
    EntornoCajaPantallas e({QStringLiteral("actualizar_caja")});
    e.servicio.on("GET", "/gestion/api/caja/actual").respond(200, cajaJsonCajaPantallas());
    e.servicio.on("POST", "/gestion/api/caja/cerrar").delay(300ms).respond(422, Json {{"message", "No"}});
    // The page gets a parent that outlives it, so there is still a window where a stray notice
    // would be found.
    auto *ventana = new QWidget;
    auto *pantalla = new CajaScreen(ventana);
    ventana->show();
    QVERIFY(testkit::waitUntil([&] { return visible(pantalla, "cajaAbierta"); }));
    pantalla->findChild<QPushButton *>(QStringLiteral("botonCerrarCaja"))->click();
    auto *d = dialogoCajaPantallas<CerrarCajaDialog>(ventana);
    QVERIFY(d);
    d->campoMonto()->editor()->setText(QStringLiteral("10"));
    botonCon(d, QStringLiteral("Cerrar caja"))->click();
    // Makes sure that the operation has really begun; deleting the page earlier would test
    // nothing.
    QVERIFY(testkit::waitUntil([&] { return pantalla->ocupado(); }));
    delete pantalla;
    // Arrival at the service and the reply are two separate moments: first the log shows the
    // request, then the clock is moved and the client is left with nothing under way.
    QVERIFY(testkit::waitUntil([&] { return e.pedidos("POST", QStringLiteral("/caja/cerrar")) == 1; }));
    QCOMPARE(e.enCamino("POST", QStringLiteral("/caja/cerrar")), 1); // the refusal is held back
    reloj.advance(300ms);
    QVERIFY(testkit::waitUntil([&] { return e.enCamino("POST", QStringLiteral("/caja/cerrar")) == 0; }));
    QCoreApplication::processEvents(); // what the refusal's arrival set off
    QCOMPARE(avisoCajaPantallas(ventana), QString());
    delete ventana;
}

// The row is a pure function of the model, so one model is changed step by step: closed with all
// its data, closed with the optional data gone, closed with money over, and open.
void TestCajaPantallas::filaDeHistorial()
{
    CajaModel c = CajaModel::fromJson(cajaJsonCajaPantallas("cerrada"));
    // Set as local time in the model, so the expected text is the same in any time zone.
    c.cerradaAt = QDateTime(QDate(2025, 3, 5), QTime(18, 7));
    c.diferencia = -1250;
    DatosTarjeta t = CajaHistorialItem::tarjeta(c);
    QCOMPARE(t.titulo, QStringLiteral("Cerrada — 05/03/2025 18:07"));
    QCOMPARE(t.subtitulo, QStringLiteral("Mostrador · Ana · Inicial: $100.00"));
    // Here the minus stays in the amount, unlike the closing result, which says "Faltan" and drops
    // it.
    QCOMPARE(t.chips.value(0).texto, QStringLiteral("$-12.50"));
    QCOMPARE(t.chips.value(0).tono, Tone::Error);
    c.cerradaAt.reset();
    c.diferencia.reset();
    c.usuarioNombre.reset();
    c.nombreDispositivo.reset();
    // Each absent value has its own rule: the closing time becomes a dash, the device and user
    // vanish together with their separators, and the difference counts as zero. The tone follows
    // the sign: below zero Error, zero Success, above zero Warning.
    t = CajaHistorialItem::tarjeta(c);
    QCOMPARE(t.titulo, QStringLiteral("Cerrada — -"));
    QCOMPARE(t.subtitulo, QStringLiteral("Inicial: $100.00"));
    QCOMPARE(t.chips.value(0).texto, QStringLiteral("$0.00"));
    QCOMPARE(t.chips.value(0).tono, Tone::Success);
    c.diferencia = 300;
    QCOMPARE(CajaHistorialItem::tarjeta(c).chips.value(0).tono, Tone::Warning);
    // The model still holds a difference of 300, yet an open register shows no chip: the state
    // decides, not the presence of the value.
    c.estado = QStringLiteral("abierta");
    t = CajaHistorialItem::tarjeta(c);
    QCOMPARE(t.titulo, QStringLiteral("Abierta"));
    QVERIFY(t.chips.isEmpty());
    QVERIFY(!t.iconoFinal.isEmpty());
}

// A negative `filas` means that the reply must be rejected and the error view shown; otherwise it
// is the number of rows.
void TestCajaPantallas::historial_data()
{
    QTest::addColumn<int>("estado");
    QTest::addColumn<Json>("respuesta");
    QTest::addColumn<int>("filas");
    QTest::addColumn<QString>("vacio");
    const Json vacia = Json::parse(R"({"data": [], "current_page": 1, "last_page": 1, "total": 0})");
    Json dos = vacia;
    dos["data"] = Json::array({cajaJsonCajaPantallas(), cajaJsonCajaPantallas("cerrada")});
    dos["data"][1]["id"] = "caja-0";
    // The reply announces three pages and 30 registers but brings two. The screen must show those
    // two and ask for nothing more, which historial() checks through the log.
    dos["last_page"] = 3;
    dos["total"] = 30;
    QTest::newRow("vacía") << 200 << vacia << 0 << QStringLiteral("Todavía no hay cajas registradas.");
    QTest::newRow("solo la primera página") << 200 << dos << 2 << QString();
    // The history has to come inside a page object; a bare array is refused even though its
    // register is well formed.
    QTest::newRow("lista suelta") << 200 << Json::array({cajaJsonCajaPantallas()}) << -1 << QString();
    // One register without its state spoils the whole reading; the row is not skipped or given a
    // default.
    QTest::newRow("caja sin estado") << 200 << Json::parse(R"({"data": [{"id": "x", "monto_inicial": 1}],
        "current_page": 1, "last_page": 1, "total": 1})") << -1 << QString();
}

void TestCajaPantallas::historial()
{
    QFETCH(int, estado);
    QFETCH(Json, respuesta);
    QFETCH(int, filas);
    QFETCH(QString, vacio);
    EntornoCajaPantallas e;
    e.servicio.on("GET", "/gestion/api/caja/historial").respond(estado, respuesta);
    CajaHistorialScreen pantalla;
    pantalla.show();
    // Waits only for the loading to end, because the rows expect different outcomes; the branches
    // below say which one is right.
    QVERIFY(testkit::waitUntil([&] { return pantalla.vista()->estado() != VistaAsincrona::Estado::cargando; }));
    if (filas < 0) {
        QCOMPARE(pantalla.vista()->estado(), VistaAsincrona::Estado::error);
        QVERIFY(pantalla.findChildren<QLabel *>().size() > 0);
        bool texto = false;
        for (QLabel *l : pantalla.findChildren<QLabel *>())
            texto = texto || l->text() == QStringLiteral("No pudimos cargar el historial.");
        QVERIFY(texto);
        return;
    }
    QCOMPARE(pantalla.vista()->estado(), VistaAsincrona::Estado::contenido);
    QCOMPARE(pantalla.cajas()->rowCount(), filas);
    QCOMPARE(pantalla.lista()->vacia(), filas == 0);
    // value(0) gives an empty request when nothing was logged, so this check alone wouldn't prove
    // that one was made. The count of exactly 1 at the end does.
    QVERIFY(e.servicio.requestsTo("GET", "/gestion/api/caja/historial")
                    .value(0)
                    .query()
                    .isEmpty()); // no page asked
    QVERIFY(e.soloEstos("GET", QStringLiteral("/caja/historial"), 1));
}

// The failed view is read again with the title row's refresh.
void TestCajaPantallas::historialSeReleeTrasFallar()
{
    EntornoCajaPantallas e;
    // A bare array is the unreadable reply that brings up the error view. The route is kept so
    // that the same request can be answered properly the second time.
    auto &ruta = e.servicio.on("GET", "/gestion/api/caja/historial").respond(200, Json::array());
    CajaHistorialScreen pantalla;
    pantalla.show();
    QVERIFY(testkit::waitUntil([&] { return pantalla.vista()->estado() == VistaAsincrona::Estado::error; }));
    ruta.respond(200, Json::parse(R"({"data": [], "current_page": 1, "last_page": 1, "total": 0})"));
    QVERIFY(pantalla.botonRefrescar());
    pantalla.botonRefrescar()->refrescar();
    QVERIFY(testkit::waitUntil([&] { return pantalla.vista()->estado() == VistaAsincrona::Estado::contenido; }));
    QVERIFY(pantalla.lista()->vacia());
}

// A failed read says why; the service's refusal says so at once (the clock never moves here).
void TestCajaPantallas::dispositivosFallaSinLista_data()
{
    QTest::addColumn<int>("estado");
    QTest::addColumn<QByteArray>("cuerpo");
    QTest::addColumn<QString>("motivo"); // a part of the reason shown
    // Here the rule is the reverse of the history's: devices come as a bare array, and wrapping
    // them in an object makes the reply unreadable.
    QTest::newRow("respuesta ilegible") << 200 << QByteArray(R"({"data": []})") << QString();
    QTest::newRow("rechazo") << 403 << QByteArray(R"({"message": "No"})") << QStringLiteral("403");
}

void TestCajaPantallas::dispositivosFallaSinLista()
{
    QFETCH(int, estado);
    QFETCH(QByteArray, cuerpo);
    QFETCH(QString, motivo);
    FakeClock reloj;
    FakeClock::Installed instalado(reloj);
    EntornoCajaPantallas e;
    e.servicio.on("GET", "/gestion/api/dispositivos").respond(estado, Json::parse(cuerpo.toStdString()));
    DispositivosListScreen pantalla;
    pantalla.show();
    QVERIFY(testkit::waitUntil([&] { return pantalla.vista()->estado() == VistaAsincrona::Estado::error; }));
    const QString mostrado = pantalla.findChild<QLabel *>(QStringLiteral("vistaErrorTexto"))->text();
    // "Error: " takes 7 characters, so a longer text means that some reason follows the prefix.
    QVERIFY2(mostrado.startsWith(QStringLiteral("Error: ")) && mostrado.size() > 7 && mostrado.contains(motivo),
             qPrintable(mostrado));
    // From here the same request gets an empty array, which is a valid list: the refresh must
    // replace the error with the empty view.
    e.servicio.on("GET", "/gestion/api/dispositivos").respond(200, Json::array());
    pantalla.botonRefrescar()->refrescar();
    QVERIFY(testkit::waitUntil([&] { return pantalla.vista()->estado() == VistaAsincrona::Estado::contenido; }));
    QVERIFY(pantalla.lista()->vacia());
}

// Steps one device through its states. The action follows from them: "Desactivar" when active,
// "Cerrar caja" when it has a register open, "Reactivar" when deactivated.
void TestCajaPantallas::filaDeDispositivo()
{
    DispositivoModel d = DispositivoModel::fromJson(dispositivoJson("d1", std::nullopt, false));
    // Replaces the time read from the JSON, which is in UTC, with a local one, so the expected
    // date can't shift with the time zone.
    d.vistoPorUltimaVez = QDateTime(QDate(2025, 3, 5), QTime(12, 0));
    DatosTarjeta t = DispositivosListScreen::tarjeta(d);
    QCOMPARE(t.titulo, QStringLiteral("Sin nombre"));
    QCOMPARE(t.subtitulo, QStringLiteral("Activo · Última vez: 05/03/2025"));
    QCOMPARE(t.nombreAccion, QStringLiteral("Desactivar"));
    d.conCajaAbierta = true;
    d.nombre = QStringLiteral("Caja 2");
    t = DispositivosListScreen::tarjeta(d);
    QCOMPARE(t.titulo, QStringLiteral("Caja 2"));
    QCOMPARE(t.subtitulo, QStringLiteral("Activo · Caja abierta · Última vez: 05/03/2025"));
    QCOMPARE(t.nombreAccion, QStringLiteral("Cerrar caja"));
    QVERIFY(DispositivosListScreen::tarjeta(d, true).accion.isEmpty()); // busy: no button
    d.conCajaAbierta = false;
    d.desactivadoEn = QDateTime::currentDateTime();
    t = DispositivosListScreen::tarjeta(d);
    QCOMPARE(t.subtitulo, QStringLiteral("Desactivado · Última vez: 05/03/2025"));
    QCOMPARE(t.nombreAccion, QStringLiteral("Reactivar"));

    Json conCaja = dispositivoJson("d2", "Recepción", true);
    // The flag alone gives neither the opening time nor a summary; both come from this nested
    // object, and the model must read them from it.
    conCaja["caja_abierta"] = {{"abierta_at", "2025-03-05T11:00:00Z"}, {"resumen", resumenJson()}};
    const DispositivoModel leido = DispositivoModel::fromJson(conCaja);
    QVERIFY(leido.cajaAbiertaDesde);
    QCOMPARE(leido.resumen->totalEfectivo, 13500);
    Json sinClave = dispositivoJson("d3", "x", false);
    // The flag decides which action the row offers, so its absence is a format error and is not
    // taken as "no register open".
    sinClave.erase("tiene_caja_abierta");
    QVERIFY_THROWS_EXCEPTION(FormatError, DispositivoModel::fromJson(sinClave));
}

// Checks the wording without a page. With no opening time the "desde" part goes and the rest of
// the sentence closes up; with no difference the notice is the same as for 0.
void TestCajaPantallas::textosDelCierreRemoto()
{
    const QString cola = QStringLiteral(".\n\nUsalo cuando ese equipo ya no está disponible. Si todavía se usa, "
                                        "conviene cerrarla desde ahí.");
    QCOMPARE(DispositivosListScreen::textoConfirmacion(QStringLiteral("Recepción"),
                                                       QDateTime(QDate(2025, 3, 5), QTime(8, 7))),
             QStringLiteral("Vas a cerrar la caja abierta en Recepción desde el 05/03/2025 a las 08:07") + cola);
    QCOMPARE(DispositivosListScreen::textoConfirmacion(QStringLiteral("este dispositivo"), std::nullopt),
             QStringLiteral("Vas a cerrar la caja abierta en este dispositivo") + cola);
    const QString n = QStringLiteral("este dispositivo");
    QCOMPARE(DispositivosListScreen::textoCierre(n, -125), QStringLiteral("Caja de este dispositivo cerrada: faltan $1.25."));
    QCOMPARE(DispositivosListScreen::textoCierre(n, 300), QStringLiteral("Caja de este dispositivo cerrada: sobran $3.00."));
    QCOMPARE(DispositivosListScreen::textoCierre(n, 0), QStringLiteral("Caja de este dispositivo cerrada: sin diferencia."));
    QCOMPARE(DispositivosListScreen::textoCierre(n, std::nullopt),
             QStringLiteral("Caja de este dispositivo cerrada: sin diferencia."));
}

// A remote close asks, takes the counted cash, sends it and reads again the list, this device's
// register and the history, in that order.
void TestCajaPantallas::cierreRemotoReleeEnOrden()
{
    // The two remote dialogs, the order of the reloads and the final notice are followed in one
    // run. Three watchers record which provider starts loading again, and the service's log
    // confirms that each reading was really requested.
    EntornoCajaPantallas e({}, {QStringLiteral("admin_comercio")});
    e.servicio.on("GET", "/gestion/api/dispositivos").respond(200, Json::array({dispositivoJson("d1", std::nullopt, true)}));
    e.servicio.on("GET", "/gestion/api/caja/actual").respond(404, Json::object());
    e.servicio.on("GET", "/gestion/api/caja/historial")
            .respond(200, Json::parse(R"({"data": [], "current_page": 1, "last_page": 1, "total": 0})"));
    Json cerrada = cajaJsonCajaPantallas("cerrada");
    cerrada["diferencia"] = -125;
    e.servicio.on("POST", "/gestion/api/dispositivos/d1/cerrar-caja").respond(200, cerrada);
    // Watched, as the cash screen and the history would; each notes when it starts reading again.
    QObject dueno;
    QStringList releidas;
    // Stays off during the first loads and the cancelled attempt, so that `releidas` holds only
    // what the close sets off.
    bool cerrando = false;
    auto caja = state::watch(&dueno, e.contenedor, cajaControllerProvider, [&](const CajaState &v) {
        if (cerrando && v.isLoading())
            releidas << QStringLiteral("caja");
    });
    auto historial = state::watch(&dueno, e.contenedor, cajaHistorialProvider,
                                  [&](const state::AsyncValue<PaginatedResponse<CajaModel>> &v) {
                                      if (cerrando && v.isLoading())
                                          releidas << QStringLiteral("historial");
                                  });
    auto lista = state::watch(&dueno, e.contenedor, dispositivosListProvider,
                              [&](const state::AsyncValue<QList<DispositivoModel>> &v) {
                                  if (cerrando && v.isLoading())
                                      releidas << QStringLiteral("dispositivos");
                              });
    DispositivosListScreen pantalla;
    pantalla.show();
    QVERIFY(testkit::waitUntil([&] { return pantalla.dispositivos()->rowCount() == 1; }));
    // The first readings of the other two must have ended; one still running could be taken for a
    // reload once `cerrando` is on.
    QVERIFY(testkit::waitUntil([&] {
        return e.contenedor.read(cajaHistorialProvider).hasData() && e.contenedor.read(cajaControllerProvider).hasData();
    }));

    // "Cancelar" in the question sends nothing.
    Q_EMIT pantalla.lista()->accion(0);
    auto *pregunta = dialogoCajaPantallas<MarcoDialogo>(&pantalla, QStringLiteral("confirmarCierreRemoto"));
    QVERIFY(pregunta);
    // The row is busy from the question on, before anything is sent. The cash screen differs: its
    // dialogs leave it free until they are confirmed.
    QVERIFY(pantalla.ocupado(QStringLiteral("d1")));
    pregunta->reject();
    QVERIFY(testkit::waitUntil([&] { return !pantalla.ocupado(QStringLiteral("d1")); }));
    QVERIFY(e.nadaEnviado("POST", QStringLiteral("/dispositivos/d1/cerrar-caja")));

    Q_EMIT pantalla.lista()->accion(0);
    pregunta = dialogoCajaPantallas<MarcoDialogo>(&pantalla, QStringLiteral("confirmarCierreRemoto"));
    QVERIFY(pregunta);
    QVERIFY(pregunta->findChild<QLabel *>(QStringLiteral("textoConfirmacion"))
                    ->text()
                    .startsWith(QStringLiteral("Vas a cerrar la caja abierta en este dispositivo.")));
    pregunta->accept();
    auto *cerrar = dialogoCajaPantallas<CerrarCajaDialog>(&pantalla);
    QVERIFY(cerrar);
    // The device came without a summary, so the dialog has no total to announce and uses the text
    // for that case.
    QCOMPARE(cerrar->esperado()->text(), QStringLiteral("Sin conexión: el total esperado se calcula al sincronizar."));
    cerrar->campoMonto()->editor()->setText(QStringLiteral("50"));
    // Forgets the first readings, so that the counts at the end must be exactly 1 for each reload.
    e.servicio.clearLog();
    cerrando = true;
    botonCon(cerrar, QStringLiteral("Cerrar caja"))->click();
    QVERIFY(testkit::waitUntil([&] { return !avisoCajaPantallas(&pantalla).isEmpty(); }));
    QCOMPARE(avisoCajaPantallas(&pantalla), QStringLiteral("Caja de este dispositivo cerrada: faltan $1.25."));
    // A provider can report loading more than once in a reload. removeDuplicates() keeps the first
    // appearance of each name, which leaves the order in which they began.
    releidas.removeDuplicates();
    QCOMPARE(releidas, (QStringList {"dispositivos", "caja", "historial"}));
    QCOMPARE(json::integer(e.servicio.requestsTo("POST", "/gestion/api/dispositivos/d1/cerrar-caja").first().json(),
                           "monto_final_declarado"),
             5000);
    // The notice can appear before the reloads reach the service, so their requests are waited
    // for.
    QVERIFY(testkit::waitUntil([&] {
        return e.pedidos("GET", QStringLiteral("/dispositivos")) == 1 && e.pedidos("GET", QStringLiteral("/caja/actual")) == 1
                && e.pedidos("GET", QStringLiteral("/caja/historial")) == 1;
    }));
}

// After a refused close the list must be left as it was: the reason is shown, nothing is read
// again, the row is released and its text still says that the register is open.
void TestCajaPantallas::cierreRemotoFallidoDejaLaLista()
{
    EntornoCajaPantallas e;
    e.servicio.on("GET", "/gestion/api/dispositivos").respond(200, Json::array({dispositivoJson("d1", "Caja 2", true)}));
    e.servicio.on("POST", "/gestion/api/dispositivos/d1/cerrar-caja")
            .respond(422, Json {{"message", "La caja ya estaba cerrada."}});
    DispositivosListScreen pantalla;
    pantalla.show();
    QVERIFY(testkit::waitUntil([&] { return pantalla.dispositivos()->rowCount() == 1; }));
    Q_EMIT pantalla.lista()->accion(0);
    auto *pregunta = dialogoCajaPantallas<MarcoDialogo>(&pantalla, QStringLiteral("confirmarCierreRemoto"));
    QVERIFY(pregunta);
    pregunta->accept();
    auto *cerrar = dialogoCajaPantallas<CerrarCajaDialog>(&pantalla);
    QVERIFY(cerrar);
    // Zero is a valid count of cash: the dialog accepts it and the request goes out, as the
    // service's refusal shows.
    cerrar->campoMonto()->editor()->setText(QStringLiteral("0"));
    botonCon(cerrar, QStringLiteral("Cerrar caja"))->click();
    QVERIFY(testkit::waitUntil([&] { return !avisoCajaPantallas(&pantalla).isEmpty(); }));
    QCOMPARE(avisoCajaPantallas(&pantalla), QStringLiteral("No se pudo actualizar: La caja ya estaba cerrada."));
    QVERIFY(e.soloEstos("GET", QStringLiteral("/dispositivos"), 1)); // not read again
    QVERIFY(testkit::waitUntil([&] { return !pantalla.ocupado(QStringLiteral("d1")); }));
    // The date is formatted from the model and not written out, because the service's UTC time may
    // fall on another day locally.
    QCOMPARE(textos(pantalla.dispositivos()).value(0), QStringLiteral("Caja 2 | Activo · Caja abierta · Última vez: ")
                                                               + pantalla.dispositivos()->fila(0).vistoPorUltimaVez.toString(
                                                                       QStringLiteral("dd/MM/yyyy")));
}

// A second action on a row whose request runs sends nothing; a refusal says so.
void TestCajaPantallas::dobleClicUnSoloPedido()
{
    FakeClock reloj;
    // Holds the service's 200 ms delay until advance(), so the third action below is sure to find
    // the request still running.
    FakeClock::Installed instalado(reloj);
    EntornoCajaPantallas e;
    e.servicio.on("GET", "/gestion/api/dispositivos").respond(200, Json::array({dispositivoJson("d1", "Caja 2", false)}));
    e.servicio.on("POST", "/gestion/api/dispositivos/d1/desactivar")
            .delay(200ms)
            .respond(403, Json {{"message", "Sin permiso."}});
    DispositivosListScreen pantalla;
    pantalla.show();
    QVERIFY(testkit::waitUntil([&] { return pantalla.dispositivos()->rowCount() == 1; }));
    // Two emits in a row with no event loop between them: the row must be marked busy within the
    // first call for the second to be ignored. Without an open register the action deactivates
    // directly, with no dialog in between.
    Q_EMIT pantalla.lista()->accion(0);
    Q_EMIT pantalla.lista()->accion(0);
    QVERIFY(testkit::waitUntil(
            [&] { return e.pedidos("POST", QStringLiteral("/dispositivos/d1/desactivar")) == 1; }));
    // The service holds the answer: one more action while the request runs.
    QVERIFY(pantalla.ocupado(QStringLiteral("d1")));
    Q_EMIT pantalla.lista()->accion(0);
    // Checks at once that no second request was started; soloEstos() repeats the check after the
    // reply, when anything posted has run as well.
    QCOMPARE(e.enCamino("POST", QStringLiteral("/dispositivos/d1/desactivar")), 1);
    reloj.advance(200ms);
    QVERIFY(testkit::waitUntil([&] { return !avisoCajaPantallas(&pantalla).isEmpty(); }));
    QCOMPARE(avisoCajaPantallas(&pantalla), QStringLiteral("No se pudo actualizar: Sin permiso."));
    QVERIFY(e.soloEstos("POST", QStringLiteral("/dispositivos/d1/desactivar"), 1));
    QVERIFY(e.soloEstos("GET", QStringLiteral("/dispositivos"), 1)); // not read again after a refusal
    QVERIFY(!pantalla.ocupado(QStringLiteral("d1")));
}

// The cash screen with an open register read offline and with no register, at both sizes (run by
// scripts/screenshots.sh; the online screens come from the stand-in's scene).
void TestCajaPantallas::screenshots()
{
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    for (const QSize tamano : {QSize(1280, 800), QSize(800, 600)}) {
        // Gives each size its own file names, for example "_1280x800".
        const QString sufijo = QStringLiteral("_%1x%2").arg(tamano.width()).arg(tamano.height());
        {
            EntornoCajaPantallas e({QStringLiteral("abrir_caja"), QStringLiteral("actualizar_caja")});
            e.servicio.setMode(FakeService::Mode::Refuse);
            auto fila = LocalCajasCompanion::insert(QStringLiteral("loc-1"), 500000, QStringLiteral("abierta"),
                                                    QStringLiteral("dev-1"), QDateTime::currentDateTime());
            fila.pendienteSync = true;
            fila.nombreDispositivo = QStringLiteral("Mostrador");
            testkit::run(e.db->localCajas().insert(fila));
            AppNavigator nav;
            nav.resize(tamano);
            auto *p = new CajaScreen;
            nav.push(p);
            nav.show();
            // The picture needs a window already laid out and on screen; the next wait then adds
            // the content, which arrives later.
            QVERIFY(QTest::qWaitForWindowExposed(&nav));
            QVERIFY(testkit::waitUntil([&] { return visible(p, "cajaAbierta"); }));
            QVERIFY(testkit::foto(&nav, QStringLiteral("caja_offline") + sufijo));
        }
        {
            EntornoCajaPantallas e({QStringLiteral("abrir_caja"), QStringLiteral("actualizar_caja")});
            e.servicio.on("GET", "/gestion/api/caja/actual").respond(404, Json::object());
            AppNavigator nav;
            nav.resize(tamano);
            auto *p = new CajaScreen;
            nav.push(p);
            nav.show();
            QVERIFY(QTest::qWaitForWindowExposed(&nav));
            QVERIFY(testkit::waitUntil([&] { return visible(p, "cajaCerrada"); }));
            QVERIFY(testkit::foto(&nav, QStringLiteral("caja_sin_caja") + sufijo));
        }
    }
}

QUELVARA_TEST_MAIN(TestCajaPantallas)
#include "tst_caja_pantallas.moc"
