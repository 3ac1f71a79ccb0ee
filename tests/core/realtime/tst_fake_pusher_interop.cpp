// The test kit's realtime server spoken to by the Pusher channels JavaScript client (run by node):
// it connects, has the private channel authorised through the fake service, receives a triggered
// event, keeps the connection with pings, and after a dropped connection comes back with a new
// socket id, a new authorisation and events again. So the server our realtime client is tested
// against speaks the protocol as the published client does.

#include "fake_pusher.h"
#include "fake_service.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>
#include <QUrlQuery>

namespace {

const QString kBaseFakePusherInterop = QStringLiteral("/gestion/api");
const QString kCanal = QStringLiteral("private-sesion-pos.s-1");

} // namespace

class TestFakePusherInterop : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void clienteJavaScript()
    {
        const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
        const QDir dir(QStringLiteral(QUELVARA_SOURCE_DIR "/tests/core/realtime/pusher_js"));
        if (node.isEmpty() || !dir.exists(QStringLiteral("node_modules/pusher-js")))
            QSKIP("node or pusher-js missing (npm ci in tests/core/realtime/pusher_js)");

        FakeService service;
        FakePusher pusher;
        FakePusher::installAuthRoute(service, kBaseFakePusherInterop, QStringLiteral("tok"));
        QStringList lineas;
        QProcess proceso;
        proceso.setWorkingDirectory(dir.path());
        connect(&proceso, &QProcess::readyReadStandardOutput, &proceso, [&]() {
            while (proceso.canReadLine())
                lineas.append(QString::fromUtf8(proceso.readLine()).trimmed());
        });
        proceso.start(node, {dir.filePath(QStringLiteral("check.js")), QString::number(pusher.port()),
                             service.url(kBaseFakePusherInterop + QStringLiteral("/broadcasting/auth")), FakePusher::kAppKey,
                             QStringLiteral("tok"), kCanal});
        QVERIFY(proceso.waitForStarted());
        const auto hay = [&](const QString &linea) {
            return testkit::waitUntil([&]() { return lineas.contains(linea); }, 20000);
        };

        QVERIFY2(testkit::waitUntil([&]() { return pusher.subscriptions().contains(kCanal); }, 20000),
                 qPrintable(lineas.join(QLatin1Char('\n')) + QString::fromUtf8(proceso.readAllStandardError())));
        const QString primero = pusher.socketIds().value(0);
        QVERIFY(hay(QStringLiteral("suscripto ") + primero));
        pusher.trigger(kCanal, QStringLiteral("codigo.escaneado"), Json {{"codigo", "uno"}});
        QVERIFY(hay(QStringLiteral("evento uno")));
        // A second of silence: the client pings and the server answers; the connection stays.
        QVERIFY(testkit::waitUntil([&]() { return pusher.received().filter(QStringLiteral("pusher:ping")).size() >= 2; }, 20000));
        QCOMPARE(pusher.connectionsAccepted(), 1);

        pusher.dropConnections();
        QVERIFY(testkit::waitUntil([&]() { return pusher.subscriptions().contains(kCanal); }, 20000));
        const QString segundo = pusher.socketIds().value(1);
        QVERIFY(!segundo.isEmpty() && segundo != primero);
        QVERIFY(hay(QStringLiteral("suscripto ") + segundo));
        pusher.trigger(kCanal, QStringLiteral("codigo.escaneado"), Json {{"codigo", "dos"}});
        QVERIFY(hay(QStringLiteral("evento dos")));

        const auto auth = service.requestsTo("POST", (kBaseFakePusherInterop + QStringLiteral("/broadcasting/auth")).toUtf8());
        QCOMPARE(auth.size(), 2);
        QCOMPARE(QUrlQuery(QString::fromUtf8(auth[1].body)).queryItemValue(QStringLiteral("socket_id")), segundo);

        proceso.write("fin\n");
        QVERIFY(proceso.waitForFinished(10000));
        QCOMPARE(proceso.exitCode(), 0);
    }
};

QUELVARA_TEST_GUILESS_MAIN(TestFakePusherInterop)
#include "tst_fake_pusher_interop.moc"
