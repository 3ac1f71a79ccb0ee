// When sync runs start and what the top bar's indicator shows of them.

#include "controllers/sync_controller.h"
#include "core/network/api_client.h"
#include "core/offline/app_database.h"
#include "core/offline/operation_queue.h"
#include "core/theme/app_colors.h"
#include "screens/comun/sync_status_indicator.h"
#include "fake_clock.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "fake_sync_remote.h"
#include "providers/sync_providers.h"
#include "registro_pruebas.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolTip>
#include <QScreen>
#include <QGuiApplication>
#include <QVBoxLayout>

#include <memory>

namespace {

// A container whose sync talks to a fake remote and a store of its own, with a signed-in user.
struct Banco
{
    // The client, store and connectivity providers are overridden before anything reads them. The
    // lambdas copy the shared pointers, so the container works with the same client and database
    // that the tests inspect through the members.
    Banco()
        : db(std::make_shared<AppDatabase>(dir.path())),
          client(std::make_shared<ApiClient>(service.url(QStringLiteral("/gestion/api")))),
          container({state::override(apiClientProvider, [c = client](state::Ref &) { return c; }),
                     state::override(appDatabaseProvider, [d = db](state::Ref &) { return d; }),
                     state::override(connectivityServiceProvider, [](state::Ref &) {
                         return std::make_shared<ConnectivityService>(PlatformChannel::instance());
                     })})
    {
        // The session is in place before the first read of the controller, because a run needs a
        // signed-in business. A test that wants nobody signed in replaces it right after building
        // the bench.
        testkit::sesionDePrueba(container, testkit::usuarioDePrueba());
    }

    // Declaration order matters here: the constructor needs dir.path() for the store and
    // service.url() for the client, so both must be built first. Destruction goes the other way,
    // so the container ends before the store, the server and the directory it works with.
    QTemporaryDir dir;
    FakeService service;
    FakeSyncRemote remote {service};
    std::shared_ptr<AppDatabase> db;
    std::shared_ptr<ApiClient> client;
    state::Container container;

    // Several tests discard the result and call this just to have the controller in place before
    // they wait or move the clock.
    std::shared_ptr<SyncController> controller() { return container.read(syncControllerNotifierProvider); }
    SyncState estado() { return container.read(syncControllerProvider); }
    // Counts requests as they arrive, answered or not, so a hung pull is already included.
    int pulls() const { return service.requestsTo("GET", "/gestion/api/sync/pull").size(); }
    // Asks for the state and for no run in progress, since the state alone could be met while a
    // run is still open. If the state already holds and the next run has not begun, this returns
    // at once, so a test that expects another run with the same outcome must also wait for
    // something else, such as the pull count.
    bool esperar(SyncEstado e)
    {
        return testkit::waitUntil([&] { return estado().estado == e && !controller()->enCurso(); });
    }
    // Lets every event posted so far run; then nothing is under way.
    void asentar()
    {
        // Several rounds, because handling one event can post another. The client's open requests
        // are waited for separately below, as they end on network replies.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QVERIFY(testkit::waitUntil([&] { return testkit::requestsUnderWay(*client) == 0; }));
    }
    // Writes straight to the store, without going through the controller. The id is how tests find
    // the operation again: screenshots() matches it against entidadLocalId, and the refusal rules
    // compare it with the body's id. The creation time is fixed and does not follow the fake
    // clock.
    void encolarVenta(const QString &id)
    {
        testkit::run(encolarOperacion(*db, QStringLiteral("crear_venta"), id, Json {{"total", 100}},
                                      QDateTime(QDate(2026, 12, 16), QTime(9, 0))));
    }
};

// The "id" of a request's JSON body, or empty.
std::string idDe(const FakeRequest &r)
{
    // value() throws on JSON that is not an object, so arrays, null and other bodies are turned
    // into an empty id first.
    const Json body = r.json();
    return body.is_object() ? body.value("id", std::string()) : std::string();
}

} // namespace

// Each test gets a new fake clock and platform from init() and builds its own Banco as a local,
// which is therefore gone before cleanup() takes the clock and platform away. Time moves only
// through clock_->advance(), so two-minute intervals cost no real waiting.
class TestSyncController : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void firstRunRightAfterCreation();
    void withoutLinkThenLinkReturns();
    void triggersDuringARunAreDropped();
    void timerStartsARunEvery120Seconds();
    void noRunWithoutASignedInBusiness();
    void failedRunKeepsTheLastSuccess();
    void indicatorTexts_data();
    void indicatorTexts();
    void indicatorFollowsTheQueue();
    void screenshots();

private:
    // installed_ is built on *clock_, so the clock has to outlive it. The declaration order gives
    // the same teardown order as cleanup() even if a test ends without it.
    std::unique_ptr<FakeClock> clock_;
    std::unique_ptr<FakeClock::Installed> installed_;
    std::unique_ptr<testkit::FakePlatform> platform_;
};

void TestSyncController::init()
{
    // The clock is installed before any test creates a client or controller, so that their timers
    // are started on the fake time.
    clock_ = std::make_unique<FakeClock>();
    installed_ = std::make_unique<FakeClock::Installed>(*clock_);
    platform_ = std::make_unique<testkit::FakePlatform>();
}

void TestSyncController::cleanup()
{
    // Released in the reverse order of init(), the clock last because the installation still
    // refers to it.
    platform_.reset();
    installed_.reset();
    clock_.reset();
}

void TestSyncController::firstRunRightAfterCreation()
{
    Banco b;
    QList<SyncEstado> vistos;
    // The final true delivers the current value at once, which is why the list already holds one
    // state before the event loop has run. Keeping the subscription in sub keeps it listening for
    // the rest of the test.
    auto sub = b.container.listen(syncControllerProvider, [&](const SyncState &s) { vistos.append(s.estado); }, true);
    QCOMPARE(vistos, QList<SyncEstado> {SyncEstado::desconocido});
    QVERIFY(b.esperar(SyncEstado::sincronizado));
    // Comparing the whole list also rules out repeated or extra states in between. The outer
    // parentheses keep the commas inside the braces from splitting the macro's arguments.
    QCOMPARE(vistos, (QList<SyncEstado> {SyncEstado::desconocido, SyncEstado::sincronizando, SyncEstado::sincronizado}));
    // The clock has not been advanced, so the recorded time can be compared for exact equality.
    QCOMPARE(b.estado().ultimaSincronizacion, std::optional<QDateTime>(clock_->now()));
    QCOMPARE(b.estado().error, std::nullopt);
    QCOMPARE(b.pulls(), 1);
}

void TestSyncController::withoutLinkThenLinkReturns()
{
    // Set before the bench exists, so that the very first run already finds no link.
    platform_->setOnline(false);
    Banco b;
    b.controller();
    QVERIFY(b.esperar(SyncEstado::sinConexion));
    b.asentar();
    QVERIFY(b.service.requests().isEmpty());

    // The clock stays still here, so the run that follows comes from the link returning and not
    // from the timer.
    platform_->setOnline(true);
    QVERIFY(b.esperar(SyncEstado::sincronizado));
    QCOMPARE(b.pulls(), 1);
}

void TestSyncController::triggersDuringARunAreDropped()
{
    Banco b;
    // The pull is received but gets no answer, which holds the run open while other triggers
    // arrive.
    b.service.on("GET", QStringLiteral("/gestion/api/sync/pull")).hang();
    auto controller = b.controller();
    QVERIFY(testkit::waitUntil([&] { return b.pulls() == 1; }));
    QCOMPARE(b.estado().estado, SyncEstado::sincronizando);
    QVERIFY(controller->enCurso());

    // Three triggers hit the open run: two online notices and a direct call. That run() returns
    // shows that a dropped sincronizar() finishes by itself instead of waiting for the hung pull.
    platform_->setOnline(true);
    platform_->setOnline(true);
    testkit::run(controller->sincronizar());
    // asentar() would not do here, since it waits until no request is open and the hung pull still
    // is.
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCOMPARE(b.pulls(), 1);
    QCOMPARE(testkit::requestsUnderWay(*b.client), 1);

    clock_->advance(std::chrono::seconds(15)); // the receive time-out ends the hung pull
    // Unanswered: the dot says there is no connection, not an error of the service.
    QVERIFY(b.esperar(SyncEstado::sinConexion));
    QVERIFY(!b.estado().error);

    // The client's next check finds the service answering, and that starts a new run at once.
    QCOMPARE(clock_->nextDelay(), ApiClient::kIntervaloSonda.count());
    // The comparison above shows that this check is the nearest timer due, so the step fires it
    // rather than the 120-second tick.
    clock_->advance(ApiClient::kIntervaloSonda);
    // The pull is still set to hang, so the test ends at the arrival of the second request and
    // does not wait for a finished run.
    QVERIFY(testkit::waitUntil([&] { return b.pulls() == 2; }));
}

void TestSyncController::timerStartsARunEvery120Seconds()
{
    Banco b;
    b.controller();
    QVERIFY(b.esperar(SyncEstado::sincronizado));
    // One second short of the interval: at 119 there must still be one pull, and the further
    // second below makes 120 and brings the second.
    clock_->advance(std::chrono::seconds(119));
    b.asentar();
    QCOMPARE(b.pulls(), 1);
    clock_->advance(std::chrono::seconds(1));
    // The pull count is waited for first because the state is still sincronizado from the first
    // run, which esperar() alone could accept.
    QVERIFY(testkit::waitUntil([&] { return b.pulls() == 2; }));
    QVERIFY(b.esperar(SyncEstado::sincronizado));
    // Also while offline, a tick tries (and finds no link).
    platform_->setOnline(false);
    // Lets the loss of the link be handled before the tick, so the run that follows starts
    // offline.
    b.asentar();
    clock_->advance(SyncController::kIntervalo);
    QVERIFY(b.esperar(SyncEstado::sinConexion));
}

void TestSyncController::noRunWithoutASignedInBusiness()
{
    Banco b;
    testkit::cambiarSesion(b.container, AuthState::data(std::nullopt));
    // A waiting operation gives a wrongly started run something to send, so the check for no
    // requests means more.
    b.encolarVenta(QStringLiteral("v1"));
    b.controller();
    b.asentar();
    // Covers the second trigger: neither creation nor a timer tick may start a run while signed
    // out.
    clock_->advance(SyncController::kIntervalo);
    b.asentar();
    QVERIFY(b.service.requests().isEmpty());
    QCOMPARE(b.estado().estado, SyncEstado::desconocido);

    // Signed in again, the next trigger sends it.
    testkit::cambiarSesion(b.container, AuthState::data(testkit::usuarioDePrueba()));
    clock_->advance(SyncController::kIntervalo);
    QVERIFY(b.esperar(SyncEstado::sincronizado));
    // The sale queued while signed out was kept and reached the remote exactly once.
    QCOMPARE(b.remote.landed.size(), 1);
}

void TestSyncController::failedRunKeepsTheLastSuccess()
{
    Banco b;
    b.controller();
    QVERIFY(b.esperar(SyncEstado::sincronizado));
    // Taken before the clock moves. The failing run happens 120 seconds later, so a last-success
    // time overwritten by the failure would differ from this one.
    const QDateTime exito = clock_->now();
    // The status is 200 and the body is valid JSON, but an array where an object is expected, so
    // the run fails on reading the answer and not on the HTTP status.
    b.service.on("GET", QStringLiteral("/gestion/api/sync/pull")).respondBytes(200, "[]", "application/json");
    clock_->advance(SyncController::kIntervalo);
    QVERIFY(b.esperar(SyncEstado::error));
    QCOMPARE(b.estado().ultimaSincronizacion, std::optional<QDateTime>(exito));
    QCOMPARE(*b.estado().error, QStringLiteral("la respuesta de cambios no es un objeto"));
}

void TestSyncController::indicatorTexts_data()
{
    // States and colours travel as plain integers and are turned back or compared as such in
    // indicatorTexts(). The last column is the number on the badge, which counts waiting
    // operations and leaves out refused ones.
    QTest::addColumn<int>("estado");
    QTest::addColumn<qint64>("pendientes");
    QTest::addColumn<qint64>("fallidas");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<uint>("color");
    QTest::addColumn<qint64>("cantidad");

    const auto e = [](SyncEstado s) { return int(s); };
    QTest::newRow("starting") << e(SyncEstado::desconocido) << qint64(0) << qint64(0)
                              << QStringLiteral("Iniciando...") << uint(0xFFE4DCF2) << qint64(0);
    QTest::newRow("syncing, one waits") << e(SyncEstado::sincronizando) << qint64(1) << qint64(0)
                                        << QStringLiteral("Sincronizando...\n1 operación sin sincronizar")
                                        << uint(0xFFE8A23C) << qint64(1);
    // The last run is over but operations wait: not "Sincronizado".
    QTest::newRow("done, three wait") << e(SyncEstado::sincronizado) << qint64(3) << qint64(0)
                                      << QStringLiteral("Sincronizando...\n3 operaciones sin sincronizar")
                                      << uint(0xFFE8A23C) << qint64(3);
    QTest::newRow("done, none waits") << e(SyncEstado::sincronizado) << qint64(0) << qint64(0)
                                      << QStringLiteral("Sincronizado") << uint(0xFF1E9E6F) << qint64(0);
    QTest::newRow("no link") << e(SyncEstado::sinConexion) << qint64(0) << qint64(0)
                             << QStringLiteral("Sin conexión") << uint(0xFFE0505F) << qint64(0);
    QTest::newRow("error") << e(SyncEstado::error) << qint64(2) << qint64(0)
                           << QStringLiteral("Error al sincronizar: sin respuesta\n2 operaciones sin sincronizar")
                           << uint(0xFFE0505F) << qint64(2);
    // A refusal turns a finished run into an error even though nothing waits. In the next row the
    // missing link takes the first line instead, and the refusals move to a line of their own.
    QTest::newRow("done, but one refused")
            << e(SyncEstado::sincronizado) << qint64(0) << qint64(1)
            << QStringLiteral("Error al sincronizar: 1 operación rechazada por el servicio") << uint(0xFFE0505F)
            << qint64(0);
    QTest::newRow("no link, two refused")
            << e(SyncEstado::sinConexion) << qint64(1) << qint64(2)
            << QStringLiteral("Sin conexión\n1 operación sin sincronizar\n2 operaciones rechazadas por el servicio")
            << uint(0xFFE0505F) << qint64(1);
}

void TestSyncController::indicatorTexts()
{
    QFETCH(int, estado);
    QFETCH(qint64, pendientes);
    QFETCH(qint64, fallidas);
    QFETCH(QString, tooltip);
    QFETCH(uint, color);
    QFETCH(qint64, cantidad);
    SyncState s;
    s.estado = SyncEstado(estado);
    if (s.estado == SyncEstado::error)
        s.error = QStringLiteral("sin respuesta");
    const auto v = SyncStatusIndicator::vistaDe(s, pendientes, fallidas);
    QCOMPARE(v.tooltip, tooltip);
    // The short text is the tooltip's first line: for "error" it is "Error al sincronizar: sin
    // respuesta", without the line about the two waiting operations.
    QCOMPARE(v.texto, tooltip.section(u'\n', 0, 0));
    QCOMPARE(uint(v.color), color);
    QCOMPARE(v.cantidad, cantidad);
}

void TestSyncController::indicatorFollowsTheQueue()
{
    Banco b;
    // Returning nullopt leaves the request to the remote's normal answer, so pulls succeed and the
    // run can end as sincronizado even though the sale is not accepted. A 503 leaves the operation
    // waiting for a later run, while a 422 is a final refusal.
    b.remote.refuse = [](const FakeRequest &r) -> std::optional<FakeResponse> {
        if (r.method != "POST")
            return std::nullopt;
        const bool rechazo = idDe(r) == "v-rechazada";
        return FakeResponse::json(rechazo ? 422 : 503, Json {{"message", "no"}});
    };
    b.encolarVenta(QStringLiteral("v1"));
    QWidget ventana;
    auto *indicador = new SyncStatusIndicator(&ventana);
    auto *cantidad = indicador->findChild<QLabel *>(QStringLiteral("syncPendientes"));
    QVERIFY(b.esperar(SyncEstado::sincronizado));
    QVERIFY(testkit::waitUntil([&] { return indicador->vista().cantidad == 1; }));
    QCOMPARE(cantidad->text(), QStringLiteral("1"));
    // isHidden() looks at the label's own flag. The window is never shown, so isVisible() would be
    // false whatever the indicator did.
    QVERIFY(!cantidad->isHidden());
    // The run is over, but one operation still waits: not "Sincronizado".
    QCOMPARE(indicador->toolTip(), QStringLiteral("Sincronizando...\n1 operación sin sincronizar"));

    b.encolarVenta(QStringLiteral("v-rechazada"));
    // The count rises without the clock moving, so the indicator follows the store itself and not
    // just the end of a run.
    QVERIFY(testkit::waitUntil([&] { return indicador->vista().cantidad == 2; }));
    // From here v1 is accepted and only the other sale gets a 422, so in one run the two leave the
    // waiting count in different ways: 2 becomes 0, with one refused.
    b.remote.refuse = [](const FakeRequest &r) -> std::optional<FakeResponse> {
        if (r.method == "POST" && idDe(r) == "v-rechazada")
            return FakeResponse::json(422, Json {{"message", "no"}});
        return std::nullopt;
    };
    clock_->advance(SyncController::kIntervalo);
    QVERIFY(b.esperar(SyncEstado::sincronizado));
    // The refused one no longer counts as waiting, and the dot says it.
    QVERIFY(testkit::waitUntil([&] { return indicador->vista().cantidad == 0; }));
    QVERIFY(cantidad->isHidden());
    QCOMPARE(indicador->toolTip(), QStringLiteral("Error al sincronizar: 1 operación rechazada por el servicio"));
    QCOMPARE(indicador->vista().color, AppColors::error);
}

// Pictures of the indicator on the top bar's colour in each state, with its count and its tooltip
// shown, written only when QUELVARA_SHOTS names a folder (run under Xvfb with the xcb platform).
void TestSyncController::screenshots()
{
    const QString folder = qEnvironmentVariable("QUELVARA_SHOTS");
    if (folder.isEmpty())
        QSKIP("QUELVARA_SHOTS is not set");
    QDir().mkpath(folder);
    platform_->setOnline(false); // no run changes the states set below
    Banco b;
    // Operations waiting and refused, as the queue holds them.
    auto encolar = [&](int pendientes, int fallidas) {
        // Starts from an empty queue for each picture, then adds pendientes + fallidas operations
        // and marks the first fallidas of them as refused. For 0 and 2, v0 and v1 are added and
        // both are marked.
        testkit::run(b.db->operacionesPendientes().remove({}));
        for (int i = 0; i < pendientes + fallidas; ++i)
            b.encolarVenta(QStringLiteral("v%1").arg(i));
        OperacionesPendientesCompanion rechazada;
        rechazada.estado = QStringLiteral("fallida");
        for (int i = 0; i < fallidas; ++i)
            testkit::run(b.db->operacionesPendientes().update(
                    OperacionesPendientes::entidadLocalId.eq(QStringLiteral("v%1").arg(i)), rechazada));
    };
    struct Caso
    {
        const char *nombre;
        SyncEstado estado;
        int pendientes;
        int fallidas;
    };
    // The names become the picture files. The state is the one the controller would hold, not
    // always what is shown: sincronizado with three waiting is drawn as still syncing.
    const Caso casos[] = {{"sync-iniciando", SyncEstado::desconocido, 0, 0},
                          {"sync-sincronizando", SyncEstado::sincronizando, 1, 0},
                          {"sync-sincronizado", SyncEstado::sincronizado, 3, 0},
                          {"sync-sin-conexion", SyncEstado::sinConexion, 12, 0},
                          {"sync-error", SyncEstado::error, 2, 0},
                          {"sync-rechazadas", SyncEstado::sincronizado, 0, 2}};
    QWidget barra;
    barra.setObjectName(QStringLiteral("barra"));
    barra.setStyleSheet(QStringLiteral("QWidget#barra { background: #2F2448; } QLabel { color: white; }"));
    barra.setAttribute(Qt::WA_StyledBackground);
    auto *fila = new QHBoxLayout(&barra);
    fila->setContentsMargins(24, 16, 24, 16);
    auto *indicador = new SyncStatusIndicator;
    fila->addWidget(indicador);
    fila->addStretch(1);
    barra.setGeometry(40, 40, 520, 60);
    barra.show();
    QVERIFY(QTest::qWaitForWindowExposed(&barra));
    for (const Caso &c : casos) {
        encolar(c.pendientes, c.fallidas);
        SyncState s;
        s.estado = c.estado;
        if (c.estado == SyncEstado::error)
            s.error = QStringLiteral("Sin respuesta del servicio a GET /sync/pull (tiempo agotado)");
        // Puts the state straight into the holder, so each picture gets its state without a run
        // having to produce it.
        b.container.set(syncStateHolderProvider, s);
        // The queue's counts reach the indicator after the state does, so the picture waits until
        // the tooltip matches what vistaDe() gives for both together.
        QVERIFY(testkit::waitUntil([&] {
            const auto v = SyncStatusIndicator::vistaDe(s, c.pendientes, c.fallidas);
            return indicador->vista().tooltip == v.tooltip;
        }));
        QToolTip::showText(indicador->mapToGlobal(QPoint(4, indicador->height())), indicador->toolTip(), indicador);
        QVERIFY(testkit::waitUntil([] { return QToolTip::isVisible(); }));
        QTest::qWait(300); // the tooltip fades in
        // The screen is grabbed rather than the widget because the tooltip is a window of its own.
        // The bar starts at 40,40 and is 520 by 60, so this area leaves 10 pixels above and to its
        // left and 80 below for the tooltip.
        const QPixmap foto = QGuiApplication::primaryScreen()->grabWindow(0, 30, 30, 560, 150);
        QVERIFY(foto.save(folder + u'/' + QString::fromLatin1(c.nombre) + QStringLiteral(".png")));
        QToolTip::hideText();
    }
}

QUELVARA_TEST_MAIN(TestSyncController)
#include "tst_sync_controller.moc"
