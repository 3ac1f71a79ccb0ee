// The cash operations held back behind a refused opening, as the register screen shows them: one
// card per register with what the service said and what was recorded, "Reintentar" that queues them
// again, "Descartar" that asks first and then drops them with the register made here.

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/vista_lista.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_sync_remote.h"
#include "providers/caja_providers.h"
#include "registro_pruebas.h"
#include "screens/caja/caja_screen.h"
#include "screens/caja/widgets/operaciones_retenidas.h"
#include "services/sync_api_service.h"
#include "services/sync_service.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

const QString kNegocioRetenida = QStringLiteral("Residencia Demo"); // the test user's business

// A register k1 opened offline, moved and closed, whose opening the service refused (it had r0 open):
// its three operations held back, and the register screen on that store.
struct EntornoRetenida
{
    // The setup order matters: the device id and the session come first, then r0 is opened on the
    // service, then k1 is queued locally, and only the last step sends the queue. When the
    // constructor returns, the opening, the movement and the close of k1 are all in state
    // "retenida".
    EntornoRetenida()
    {
        plataforma.setKeychainValue(QStringLiteral("device_id"), QStringLiteral("dev-1"));
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({QStringLiteral("abrir_caja"),
                                                                      QStringLiteral("actualizar_caja")}));
        // r0 goes straight through the client, not the repository, so it leaves no operation in
        // the local queue. It uses the same device id as the keychain, which is why the later
        // opening of k1 is turned down.
        testkit::run(cliente->post(QStringLiteral("/caja/abrir"),
                                   Json {{"id", "r0"}, {"monto_inicial", 1000}, {"device_id", "dev-1"}}));
        CajaRepository caja(std::make_shared<CajaApiService>(cliente), db, kNegocioRetenida);
        // In this mode the three calls below stay in the local queue. Answer has to be back before
        // sincronizar(), because the opening must be rejected by a reply from the service, whose
        // text the card shows.
        servicio.setMode(FakeService::Mode::Refuse);
        k1 = testkit::run(caja.abrir(5000)).id;
        testkit::run(caja.registrarMovimiento(700, QStringLiteral("Cambio"), QStringLiteral("ingreso")));
        // Amounts are in cents and agree with each other: 5000 + 700 = 5700, shown on the card as
        // $50.00, $7.00 and $57.00.
        testkit::run(caja.cerrar(5700));
        servicio.setMode(FakeService::Mode::Answer);
        sincronizar();
    }

    // Each run builds a new SyncService, so what carries over between runs is in db and on the
    // service. The business name must match the one given to the repository.
    void sincronizar()
    {
        SyncService sync(db, std::make_shared<SyncApiService>(cliente), SecureStorageService(), cliente);
        testkit::run(sync.sincronizar(kNegocioRetenida));
    }
    // The select has no filter, so an empty list means the queue holds nothing in any state.
    // Ordering by id makes the result comparable to a fixed list, such as "abrir_caja:retenida"
    // first.
    QStringList estados()
    {
        QStringList out;
        for (const auto &op : testkit::run(db->operacionesPendientes().select({}, OperacionesPendientes::id.asc())))
            out << op.tipoOperacion + u':' + op.estado;
        return out;
    }

    // Members are built in this order and destroyed in reverse: servicio precedes remoto and
    // cliente, which are built from it, and dir precedes db, so the folder outlives the database
    // that lives in it.
    testkit::FakePlatform plataforma;
    FakeService servicio;
    FakeSyncRemote remoto {servicio};
    QTemporaryDir dir;
    std::shared_ptr<AppDatabase> db = std::make_shared<AppDatabase>(dir.path());
    std::shared_ptr<ApiClient> cliente = std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    // The overrides give the screen the same client and database that the tests inspect. They
    // capture this, so the object must stay where it was built. Tests declare it before the
    // screen, so the screen is destroyed first.
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) { return cliente; }),
                                 state::override(appDatabaseProvider, [this](state::Ref &) { return db; })};
    QString k1;
};

// A click on a card's action, where the delegate paints it.
void tocarAccionRetenida(OperacionesRetenidasPanel *panel, int fila, int accion)
{
    auto *vista = panel->lista()->vista();
    const QModelIndex indice = panel->modelo()->index(fila, 0);
    // Scrolling comes before visualRect(), whose result is in viewport coordinates and changes
    // with the scroll position.
    vista->scrollTo(indice);
    // accion is an index into the card's accionesExtra: 0 is "Descartar" and 1 is "Reintentar".
    const QRect r = DelegadoTarjeta::rectsAccionesExtra(panel->modelo()->tarjeta(fila), DelegadoTarjeta::Estilo::tarjeta,
                                                        vista->visualRect(indice))
                            .at(accion);
    QTest::mouseClick(vista->viewport(), Qt::LeftButton, {}, r.center());
}

} // namespace

// Each test builds its own EntornoRetenida, so no queue or register passes from one test to the
// next.
class TestCajaRetenida : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init() { qputenv("XDG_RUNTIME_DIR", QDir::tempPath().toUtf8()); }

    void muestraLoRetenido();
    void reintentarLasVuelveALaCola();
    void descartarPreguntaYBorra_data();
    void descartarPreguntaYBorra();

    void screenshots();
};

void TestCajaRetenida::muestraLoRetenido()
{
    EntornoRetenida e;
    QCOMPARE(e.estados(), (QStringList {QStringLiteral("abrir_caja:retenida"), QStringLiteral("registrar_movimiento:retenida"),
                                        QStringLiteral("cerrar_caja:retenida")}));
    CajaScreen pantalla;
    pantalla.resize(800, 900);
    pantalla.show();
    auto *panel = pantalla.findChild<OperacionesRetenidasPanel *>();
    QVERIFY(panel);
    // The panel exists before it has anything to show, so the test waits for it to appear.
    // isVisibleTo() asks about the panel relative to the screen, whatever the state of the window
    // itself.
    QVERIFY(testkit::waitUntil([&] { return panel->isVisibleTo(&pantalla); }));
    // Three operations make one row because they all belong to k1.
    QCOMPARE(panel->modelo()->rowCount(), 1);
    const DatosTarjeta t = panel->modelo()->tarjeta(0);
    // Only the start is compared, since the rest of the title varies.
    QVERIFY2(t.titulo.startsWith(QStringLiteral("Caja abierta sin conexión el ")), qPrintable(t.titulo));
    QCOMPARE(t.subtitulo.split(u'\n'),
             (QStringList {QStringLiteral("El servicio rechazó la apertura: Ya hay una caja abierta en este dispositivo"),
                           QStringLiteral("Apertura: $50.00"), QStringLiteral("Ingreso: $7.00 — Cambio"),
                           QStringLiteral("Cierre: declarado $57.00")}));
    QCOMPARE(t.accionesExtra.size(), 2);
    QCOMPARE(t.accionesExtra.at(0).texto, QStringLiteral("Descartar"));
    QCOMPARE(t.accionesExtra.at(1).texto, QStringLiteral("Reintentar"));
}

void TestCajaRetenida::reintentarLasVuelveALaCola()
{
    EntornoRetenida e;
    CajaScreen pantalla;
    pantalla.resize(800, 900);
    pantalla.show();
    auto *panel = pantalla.findChild<OperacionesRetenidasPanel *>();
    QVERIFY(testkit::waitUntil([&] { return panel->isVisibleTo(&pantalla); }));
    tocarAccionRetenida(panel, 0, 1);
    QVERIFY(testkit::waitUntil([&] { return !panel->isVisibleTo(&pantalla); }));
    // Retrying only changes the state: nothing has been sent yet, and the three operations keep
    // their order.
    QCOMPARE(e.estados(), (QStringList {QStringLiteral("abrir_caja:pendiente"), QStringLiteral("registrar_movimiento:pendiente"),
                                        QStringLiteral("cerrar_caja:pendiente")}));
    // r0 is closed meanwhile: the next run sends them, on k1.
    testkit::run(e.cliente->post(QStringLiteral("/caja/cerrar"),
                                 Json {{"caja_id", "r0"}, {"monto_final_declarado", 1000}, {"device_id", "dev-1"}}));
    e.sincronizar();
    QVERIFY(e.estados().isEmpty());
    // What reached the service carries the id made locally.
    QCOMPARE(e.remoto.landed.last().caja, e.k1);
}

void TestCajaRetenida::descartarPreguntaYBorra_data()
{
    QTest::addColumn<bool>("confirma");
    QTest::newRow("confirmado") << true;
    QTest::newRow("vuelve atrás") << false;
}

void TestCajaRetenida::descartarPreguntaYBorra()
{
    QFETCH(bool, confirma);
    EntornoRetenida e;
    CajaScreen pantalla;
    pantalla.resize(800, 900);
    pantalla.show();
    auto *panel = pantalla.findChild<OperacionesRetenidasPanel *>();
    QVERIFY(testkit::waitUntil([&] { return panel->isVisibleTo(&pantalla); }));
    tocarAccionRetenida(panel, 0, 0);
    // A QPointer turns null if the dialog deletes its button on closing, so the wait after "no"
    // can test it without touching freed memory.
    QPointer<QPushButton> boton;
    QVERIFY(testkit::waitUntil([&] {
        boton = pantalla.window()->findChild<QPushButton *>(confirma ? QStringLiteral("si") : QStringLiteral("no"));
        return boton && boton->isVisible();
    }));
    boton->click();
    if (!confirma) {
        QVERIFY(testkit::waitUntil([&] { return !boton || !boton->isVisible(); }));
        // Going back must leave all three operations and the panel as they were.
        QCOMPARE(e.estados().size(), 3);
        QVERIFY(panel->isVisibleTo(&pantalla));
        return;
    }
    QVERIFY(testkit::waitUntil([&] { return !panel->isVisibleTo(&pantalla); }));
    QVERIFY(e.estados().isEmpty());
    QVERIFY(testkit::run(e.db->localCajas().select(LocalCajas::id.eq(e.k1))).isEmpty());
    // The count covers the whole table; it can be 0 because k1's movement was the only one
    // recorded locally.
    QCOMPARE(testkit::run(e.db->localCajaMovimientos().count()), 0);
}

// With QUELVARA_SHOTS naming a folder: the register screen with held-back operations, wide and narrow.
void TestCajaRetenida::screenshots()
{
    if (testkit::carpetaFotos().isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    for (const QSize tamano : {QSize(1280, 800), QSize(800, 600)}) {
        // A new environment for each size keeps the two pictures independent.
        EntornoRetenida e;
        AppNavigator nav;
        nav.resize(tamano);
        auto *p = new CajaScreen;
        nav.push(p);
        nav.show();
        QVERIFY(QTest::qWaitForWindowExposed(&nav));
        auto *panel = p->findChild<OperacionesRetenidasPanel *>();
        QVERIFY(testkit::waitUntil([&] { return panel->isVisibleTo(p); }));
        // The file names follow the size, for example caja_retenida_1280x800.
        QVERIFY(testkit::foto(&nav, QStringLiteral("caja_retenida_%1x%2").arg(tamano.width()).arg(tamano.height())));
    }
}

QUELVARA_TEST_MAIN(TestCajaRetenida)
#include "tst_caja_retenida.moc"
