// Which addresses from the service may be handed to the browser: https with a host, nothing else.

#include "core/https_address.h"
#include "registro_pruebas.h"

#include <QTest>

// Each row gives isHttpsAddress one text and the answer it must return, so a new kind of address
// needs only a new row.
class TestHttpsAddress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void soloHttpsConHost_data();
    void soloHttpsConHost();
};

void TestHttpsAddress::soloHttpsConHost_data()
{
    QTest::addColumn<QString>("direccion");
    QTest::addColumn<bool>("abre");
    QTest::newRow("https") << "https://quelvara.com.ar/descargas/quelvara-2.4.dmg" << true;
    // Schemes are case-insensitive, so a plain comparison with "https" on the raw text would
    // wrongly refuse this one.
    QTest::newRow("https en mayúsculas") << "HTTPS://auth.mercadopago.com.ar/authorization?id=7" << true;
    QTest::newRow("con puerto") << "https://127.0.0.1:8443/x" << true;
    QTest::newRow("http") << "http://quelvara.com.ar/descargas" << false;
    QTest::newRow("archivo local") << "file:///etc/passwd" << false;
    QTest::newRow("esquema propio") << "quelvara://abrir?venta=1" << false;
    QTest::newRow("javascript") << "javascript:alert(1)" << false;
    // The scheme is right but the host between the second and third slash is empty, which is why
    // checking the scheme alone is not enough.
    QTest::newRow("sin host") << "https:///etc/passwd" << false;
    // Without a scheme the whole text parses as a relative path, not as a host.
    QTest::newRow("sin esquema") << "quelvara.com.ar/descargas" << false;
    QTest::newRow("vacía") << "" << false;
    // A space cannot be part of a host, so the address does not parse.
    QTest::newRow("inválida") << "https://quel vara.com.ar" << false;
}

void TestHttpsAddress::soloHttpsConHost()
{
    QFETCH(QString, direccion);
    QFETCH(bool, abre);
    QCOMPARE(isHttpsAddress(direccion), abre);
}

QUELVARA_TEST_GUILESS_MAIN(TestHttpsAddress)
#include "tst_https_address.moc"
