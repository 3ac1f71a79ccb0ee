// The real keychain handlers. Run twice by ctest: under with_keyring.sh (a throw-away keyring on a
// private bus: values round-trip) and with no session bus at all (every call answers an error).
// Neither run may leave the secret in a file under HOME.

#include "core/platform/platform_channel.h"
#include "registro_pruebas.h"
#include "services/native_services.h"
#include "test_helpers.h"

#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

class TestKeychain : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void roundTripsInTheKeyring();
    void readAheadNeverAnswersStale_data();
    void readAheadNeverAnswersStale();
    void failsWithoutAKeychain();
    void cleanupTestCase();

private:
    QVariant call(const QString &method, const QString &key, const QString &value = {});
    QString fileHoldingSecret() const;

    bool keyring_ = false;
    std::unique_ptr<QTemporaryDir> home_;
    PlatformChannel channel_;
    QObject owner_;
    // Unique per run so that no earlier run's leftovers can match.
    const QString secret_ = QStringLiteral("tok-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
};

void TestKeychain::initTestCase()
{
    keyring_ = qEnvironmentVariable("QUELVARA_TEST_KEYRING") == QLatin1String("1");
    if (!keyring_) {
        // No bus to reach and a private HOME to search afterwards.
        home_ = std::make_unique<QTemporaryDir>();
        QVERIFY(home_->isValid());
        qputenv("HOME", QFile::encodeName(home_->path()));
        qputenv("XDG_DATA_HOME", QFile::encodeName(home_->filePath(QStringLiteral(".local/share"))));
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->filePath(QStringLiteral(".config"))));
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quelvara-test-bus");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }
    registerGeneratedPlugins(channel_, &owner_);
}

QVariant TestKeychain::call(const QString &method, const QString &key, const QString &value)
{
    QVariantMap args;
    args.insert(QStringLiteral("key"), key);
    if (method == QLatin1String("keychain.write"))
        args.insert(QStringLiteral("value"), value);
    return testkit::run(channel_.invoke(method, args));
}

QString TestKeychain::fileHoldingSecret() const
{
    QDirIterator it(qEnvironmentVariable("HOME"), QDir::Files | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret_.toUtf8()))
            return file.fileName();
    }
    return {};
}

void TestKeychain::roundTripsInTheKeyring()
{
    if (!keyring_)
        QSKIP("needs the throw-away keyring of with_keyring.sh");
    const QString key = QStringLiteral("auth_token");

    QVERIFY(call(QStringLiteral("keychain.read"), key).isNull());
    QVERIFY(call(QStringLiteral("keychain.delete"), key).isNull()); // missing: not an error
    call(QStringLiteral("keychain.write"), key, QStringLiteral("primero"));
    call(QStringLiteral("keychain.write"), key, secret_); // replaces
    QCOMPARE(call(QStringLiteral("keychain.read"), key).toString(), secret_);
    QVERIFY(call(QStringLiteral("keychain.read"), QStringLiteral("device_id")).isNull()); // other keys apart

    QCOMPARE(fileHoldingSecret(), QString());

    call(QStringLiteral("keychain.delete"), key);
    QVERIFY(call(QStringLiteral("keychain.read"), key).isNull());
}

// A read started ahead of time answers the first read of its key, unless that key was written or
// deleted in between: then the read sees what is stored now.
void TestKeychain::readAheadNeverAnswersStale_data()
{
    QTest::addColumn<QString>("between"); // "", "write", "delete" or "other" (a write of another key)
    QTest::addColumn<QString>("read"); // empty: none
    QTest::newRow("nothing in between") << QString() << QStringLiteral("antes");
    QTest::newRow("a write in between") << QStringLiteral("write") << QStringLiteral("despues");
    QTest::newRow("a delete in between") << QStringLiteral("delete") << QString();
    QTest::newRow("another key written in between") << QStringLiteral("other") << QStringLiteral("antes");
}

void TestKeychain::readAheadNeverAnswersStale()
{
    if (!keyring_)
        QSKIP("needs the throw-away keyring of with_keyring.sh");
    QFETCH(QString, between);
    QFETCH(QString, read);
    const QString key = QStringLiteral("anticipada");
    call(QStringLiteral("keychain.write"), key, QStringLiteral("antes"));

    anticiparLecturaDelLlavero(key);
    if (between == QLatin1String("write"))
        call(QStringLiteral("keychain.write"), key, QStringLiteral("despues"));
    else if (between == QLatin1String("delete"))
        call(QStringLiteral("keychain.delete"), key);
    else if (between == QLatin1String("other"))
        call(QStringLiteral("keychain.write"), QStringLiteral("otra"), QStringLiteral("x"));

    const QVariant value = call(QStringLiteral("keychain.read"), key);
    QCOMPARE(value.isNull() ? QString() : value.toString(), read);
}

void TestKeychain::failsWithoutAKeychain()
{
    if (keyring_)
        QSKIP("runs without a session bus");
    const QString key = QStringLiteral("auth_token");
    for (const QString &method : {QStringLiteral("keychain.write"), QStringLiteral("keychain.read"),
                                  QStringLiteral("keychain.delete")}) {
        try {
            call(method, key, secret_);
            QFAIL(qPrintable(method + QStringLiteral(" answered without a keychain")));
        } catch (const PlatformException &e) {
            QVERIFY2(e.code().startsWith(QLatin1String("keychain_")), qPrintable(e.code()));
        }
    }
    QCOMPARE(fileHoldingSecret(), QString());
}

void TestKeychain::cleanupTestCase()
{
    // A read started ahead and never taken still answers, and may log, on the keychain's thread.
    QVERIFY(testkit::waitUntil([]() { return trabajosDelLlaveroEnCurso() == 0; }));
}

QUELVARA_TEST_GUILESS_MAIN(TestKeychain)
#include "tst_keychain.moc"
