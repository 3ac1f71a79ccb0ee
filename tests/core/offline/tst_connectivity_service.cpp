/*
 * Checks how ConnectivityService turns what the platform reports into a yes or no. The tests play
 * the platform side themselves: a handler for connectivity.check answers a list of kinds that
 * tieneConexion() reduces to a bool, and connectivity.changed events sent through the registrar
 * come out as cambios signals. The first three tests each build their own PlatformChannel, while
 * the last goes through the process-wide instance and the provider.
 */
#include "core/offline/connectivity_service.h"
#include "providers/connectivity_providers.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QTest>

using platform::PlatformResult;

class TestConnectivityService : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void tieneConexion_data();
    void tieneConexion();
    void changesAreMappedUnfiltered();
    void platformFailureIsPassedOn();
    void oneServiceForTheRun();
};

// Qt pairs this with tieneConexion() by the _data suffix and runs that test once per row; column
// names and types must match its QFETCH lines.
void TestConnectivityService::tieneConexion_data()
{
    QTest::addColumn<QStringList>("kinds");
    QTest::addColumn<bool>("conectado");
    QTest::newRow("wifi") << QStringList {QStringLiteral("wifi")} << true;
    QTest::newRow("only a VPN") << QStringList {QStringLiteral("vpn")} << true;
    // "none" does not veto a real link: with {"none", "ethernet"} the answer is true, so looking
    // only for "none" in the list would fail here.
    QTest::newRow("none with another kind")
            << QStringList {QStringLiteral("none"), QStringLiteral("ethernet")} << true;
    QTest::newRow("none") << QStringList {QStringLiteral("none")} << false;
    QTest::newRow("empty list") << QStringList() << false;
}

void TestConnectivityService::tieneConexion()
{
    QFETCH(QStringList, kinds);
    QFETCH(bool, conectado);
    PlatformChannel channel;
    channel.registrarFor(QStringLiteral("connectivity"))
            ->addMethod(QStringLiteral("connectivity.check"),
                        [kinds](QVariantMap) -> QCoro::Task<PlatformResult> {
                            co_return PlatformResult::ok(kinds);
                        });
    ConnectivityService service(channel);
    QCOMPARE(testkit::run(service.tieneConexion()), conectado);
}

void TestConnectivityService::changesAreMappedUnfiltered()
{
    PlatformChannel channel;
    auto *registrar = channel.registrarFor(QStringLiteral("connectivity"));
    ConnectivityService service(channel);
    // The spy has to exist before the first event, since it records only signals emitted after it
    // connects.
    QSignalSpy spy(&service, &ConnectivityService::cambios);
    auto send = [&](QStringList kinds) {
        QVariantMap payload;
        payload.insert(QStringLiteral("kinds"), kinds);
        registrar->sendEvent(QStringLiteral("connectivity.changed"), payload);
    };
    send({QStringLiteral("wifi")});
    // No deduplication: true follows true, and both must be signalled.
    send({QStringLiteral("wifi"), QStringLiteral("ethernet")}); // a second link: true again
    send({QStringLiteral("none")});
    // Goes through the same registrar under another event name, so it is not among the three
    // signals expected.
    registrar->sendEvent(QStringLiteral("audio.otro"), {});
    QVERIFY(testkit::waitUntil([&] { return spy.size() == 3; }));
    QCOMPARE(spy.at(0).at(0).toBool(), true);
    QCOMPARE(spy.at(1).at(0).toBool(), true);
    QCOMPARE(spy.at(2).at(0).toBool(), false);
}

void TestConnectivityService::platformFailureIsPassedOn()
{
    PlatformChannel channel;
    ConnectivityService service(channel);
    // No handler was registered on this channel, so the check throws, and the service must let
    // that through rather than answer false.
    QVERIFY_THROWS_EXCEPTION(MissingPluginException, testkit::run(service.tieneConexion()));
}

// The entry answers through the run's platform channel, and stays the same service for the run,
// watched or not.
void TestConnectivityService::oneServiceForTheRun()
{
    auto *registrar = PlatformChannel::instance().registrarFor(QStringLiteral("connectivity"));
    registrar->addMethod(QStringLiteral("connectivity.check"), [](QVariantMap) -> QCoro::Task<PlatformResult> {
        co_return PlatformResult::ok(QStringList {QStringLiteral("ethernet")});
    });
    state::Container container;
    const auto service = container.read(connectivityServiceProvider);
    QVERIFY(testkit::run(service->tieneConexion()));
    QCoreApplication::processEvents(); // a released entry would go now
    // Compares pointers, not answers: a service built anew would be another object.
    QCOMPARE(container.read(connectivityServiceProvider), service);

    QSignalSpy spy(service.get(), &ConnectivityService::cambios);
    QVariantMap payload;
    payload.insert(QStringLiteral("kinds"), QStringList {QStringLiteral("none")});
    registrar->sendEvent(QStringLiteral("connectivity.changed"), payload);
    QTRY_COMPARE(spy.size(), 1);
    QCOMPARE(spy.at(0).at(0).toBool(), false);
}

// Because the Q_OBJECT class is declared in a .cpp, its moc output must be included here.
QUELVARA_TEST_GUILESS_MAIN(TestConnectivityService)
#include "tst_connectivity_service.moc"
