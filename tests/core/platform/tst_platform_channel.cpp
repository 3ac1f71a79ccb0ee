/*
 * Checks how calls and events travel through PlatformChannel, using small coroutine handlers and a
 * fake platform in place of real services. Each test builds its own channel, so no handler passes
 * from one to another. A call goes through invoke, and testkit::run waits for its coroutine: a
 * good result comes back as a plain value, an error result or an exception in the handler as
 * PlatformException, and a method without a handler as MissingPluginException. Events travel the
 * other way, from a service's registrar to the eventReceived signal.
 */
#include "core/platform/platform_channel.h"
#include "fake_platform.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QSignalSpy>
#include <QTest>

using platform::PlatformResult;

class TestPlatformChannel : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void answersAndFailures_data();
    void answersAndFailures();
    void handlerThatThrowsIsAnError();
    void eventsReachApp();
    void registrarsKeepTheirOrder();
    void fakePlatformFailsOnceAndUninstalls();
};

void TestPlatformChannel::answersAndFailures_data()
{
    QTest::addColumn<bool>("registered");
    QTest::addColumn<bool>("fails");
    QTest::addColumn<QString>("expected"); // value, "missing" or the error code
    QTest::newRow("answer") << true << false << "eco:hola";
    QTest::newRow("no handler") << false << false << "missing";
    QTest::newRow("handler error") << true << true << "keychain_locked";
}

void TestPlatformChannel::answersAndFailures()
{
    QFETCH(bool, registered);
    QFETCH(bool, fails);
    QFETCH(QString, expected);

    PlatformChannel channel;
    if (registered) {
        channel.registrarFor(QStringLiteral("eco"))->addMethod(
            QStringLiteral("eco.decir"), [fails](QVariantMap args) -> QCoro::Task<PlatformResult> {
                // A coroutine lambda reads its captures from the lambda object itself, so the
                // stored handler has to stay alive until the coroutine ends. args is taken by
                // value and lives in the coroutine.
                if (fails)
                    co_return PlatformResult::error(QStringLiteral("keychain_locked"), QStringLiteral("bloqueado"));
                co_return PlatformResult::ok(QString(QStringLiteral("eco:") + args.value(QStringLiteral("texto")).toString()));
            });
    }
    QString got;
    try {
        got = testkit::run(channel.invoke(QStringLiteral("eco.decir"), {{QStringLiteral("texto"), QStringLiteral("hola")}}))
                  .toString();
    } catch (const MissingPluginException &e) {
        QCOMPARE(e.method(), QStringLiteral("eco.decir"));
        got = QStringLiteral("missing");
    } catch (const PlatformException &e) {
        got = e.code();
    }
    QCOMPARE(got, expected);
}

void TestPlatformChannel::handlerThatThrowsIsAnError()
{
    PlatformChannel channel;
    channel.setHandler(QStringLiteral("x.y"), [](QVariantMap) -> QCoro::Task<PlatformResult> {
        throw std::runtime_error("roto");
        // Never reached, but it makes the lambda a coroutine. The exception is then kept in the
        // task and comes out when it is awaited, as with a real handler, instead of escaping from
        // the call itself.
        co_return PlatformResult::ok();
    });
    QVERIFY_THROWS_EXCEPTION(PlatformException, testkit::run(channel.invoke(QStringLiteral("x.y"))));
}

void TestPlatformChannel::eventsReachApp()
{
    PlatformChannel channel;
    QSignalSpy spy(&channel, &PlatformChannel::eventReceived);
    channel.registrarFor(QStringLiteral("connectivity"))
        ->sendEvent(QStringLiteral("connectivity.changed"), {{QStringLiteral("kinds"), QStringList{QStringLiteral("none")}}});
    // wait() counts only signals that arrive while it runs, so this also shows that the event is
    // delivered after sendEvent has returned.
    QVERIFY(spy.wait(1000));
    QCOMPARE(spy.at(0).at(0).toString(), QStringLiteral("connectivity.changed"));
    QCOMPARE(spy.at(0).at(1).toMap().value(QStringLiteral("kinds")).toStringList(), QStringList{QStringLiteral("none")});
}

void TestPlatformChannel::registrarsKeepTheirOrder()
{
    PlatformChannel channel;
    channel.registrarFor(QStringLiteral("b"));
    channel.registrarFor(QStringLiteral("a"));
    // Asking again for b neither adds a second entry nor moves the first: the list follows the
    // first request and is not sorted.
    channel.registrarFor(QStringLiteral("b"));
    QCOMPARE(channel.registeredServices(), (QStringList{QStringLiteral("b"), QStringLiteral("a")}));
}

void TestPlatformChannel::fakePlatformFailsOnceAndUninstalls()
{
    // Outside the inner block, so that it outlives the fake and can be examined once that is gone.
    PlatformChannel channel;
    const QVariantMap write {{QStringLiteral("key"), QStringLiteral("auth_token")},
                             {QStringLiteral("value"), QStringLiteral("t")}};
    const QVariantMap read {{QStringLiteral("key"), QStringLiteral("auth_token")}};
    {
        testkit::FakePlatform fake(channel);
        fake.failNextKeychainCall(testkit::FakePlatform::KeychainOp::Write,
                                  QStringLiteral("keychain_access_denied"));
        try {
            testkit::run(channel.invoke(QStringLiteral("keychain.write"), write));
            QFAIL("the first write should fail");
        } catch (const PlatformException &e) {
            QCOMPARE(e.code(), QStringLiteral("keychain_access_denied"));
        }
        // The failed write must have stored nothing, and reading a key that is not there gives
        // null and no error.
        QVERIFY(testkit::run(channel.invoke(QStringLiteral("keychain.read"), read)).isNull());
        testkit::run(channel.invoke(QStringLiteral("keychain.write"), write)); // only the next call failed
        QCOMPARE(testkit::run(channel.invoke(QStringLiteral("keychain.read"), read)).toString(),
                 QStringLiteral("t"));

        QSignalSpy events(&channel, &PlatformChannel::eventReceived);
        // Going offline has to show in two ways: as an event now, and in the answer to the next
        // check.
        fake.setOnline(false);
        QVERIFY(events.wait(1000));
        QCOMPARE(events.at(0).at(1).toMap().value(QStringLiteral("kinds")).toStringList(),
                 QStringList {QStringLiteral("none")});
        QCOMPARE(testkit::run(channel.invoke(QStringLiteral("connectivity.check"))).toStringList(),
                 QStringList {QStringLiteral("none")});
    }
    // Leaving the block destroyed the fake, which must take its handlers with it. A call made now
    // fails as it would without any service.
    QVERIFY(!channel.hasMethod(QStringLiteral("keychain.read")));
    QVERIFY_THROWS_EXCEPTION(MissingPluginException,
                             testkit::run(channel.invoke(QStringLiteral("keychain.read"), read)));
}

// The classes with Q_OBJECT are declared in this source file, so the moc output has to be included
// at its end for the program to link.
QUELVARA_TEST_GUILESS_MAIN(TestPlatformChannel)
#include "tst_platform_channel.moc"
