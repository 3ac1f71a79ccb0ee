// An image from an address the service gave: loaded over http(s) and kept by address for the run;
// any other scheme, a failed load or bytes that are no image never reach the caller, nor does an
// image whose context has gone.

#include "core/widgets/imagen_remota.h"
#include "fake_service.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QBuffer>
#include <QNetworkReply>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

namespace {

QByteArray pngDePrueba(QSize tamano)
{
    QImage imagen(tamano, QImage::Format_ARGB32);
    imagen.fill(Qt::magenta);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    imagen.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestImagenRemota : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void cargadaYGuardada();
    void nuncaLlega_data();
    void nuncaLlega();
    void contextoIdoNoRecibe();
};

// The image arrives once; asked again, it comes at once from what was kept, with no request.
void TestImagenRemota::cargadaYGuardada()
{
    FakeService servicio;
    servicio.on("GET", "/avatares/ana.png").respondBytes(200, pngDePrueba(QSize(3, 2)), "image/png");
    QObject contexto;
    QList<QImage> recibidas;
    const QString url = servicio.url(QStringLiteral("/avatares/ana.png"));
    QPointer<QNetworkReply> respuesta = cargarImagenRemota(&contexto, url, [&](const QImage &i) { recibidas << i; });
    QVERIFY(respuesta);
    QVERIFY(testkit::waitUntil([&]() { return recibidas.size() == 1; }));
    QCOMPARE(recibidas.first().size(), QSize(3, 2));
    QCOMPARE(recibidas.first().pixelColor(1, 1), QColor(Qt::magenta));
    QCOMPARE(servicio.requests().size(), 1);

    QVERIFY(!cargarImagenRemota(&contexto, url, [&](const QImage &i) { recibidas << i; }));
    QCOMPARE(recibidas.size(), 2); // at once
    QCOMPARE(recibidas.last().size(), QSize(3, 2));
    QCOMPARE(servicio.requests().size(), 1);
}

void TestImagenRemota::nuncaLlega_data()
{
    QTest::addColumn<QString>("direccion"); // a path of the fake service, or a whole address
    QTest::addColumn<bool>("pide"); // a request goes out
    QTest::newRow("archivo local") << "file:///etc/hostname" << false;
    QTest::newRow("datos en la dirección") << "data:image/png;base64,iVBORw0KGgo=" << false;
    QTest::newRow("sin esquema") << "avatares/ana.png" << false;
    QTest::newRow("no encontrada") << "/faltante.png" << true;
    QTest::newRow("no es una imagen") << "/texto.png" << true;
}

void TestImagenRemota::nuncaLlega()
{
    QFETCH(QString, direccion);
    QFETCH(bool, pide);
    FakeService servicio;
    servicio.on("GET", "/faltante.png").respondBytes(404, "no", "text/plain");
    servicio.on("GET", "/texto.png").respondBytes(200, "no soy una imagen", "image/png");
    const QString url = direccion.startsWith(QLatin1Char('/')) ? servicio.url(direccion) : direccion;
    QObject contexto;
    int llamadas = 0;
    for (int vez = 0; vez < 2; ++vez) { // a failure is not kept: the next load asks again
        QPointer<QNetworkReply> respuesta = cargarImagenRemota(&contexto, url, [&](const QImage &) { ++llamadas; });
        QCOMPARE(bool(respuesta), pide);
        if (respuesta) {
            QSignalSpy terminada(respuesta.data(), &QNetworkReply::finished);
            QVERIFY(respuesta->isFinished() || terminada.wait());
        }
        QCoreApplication::processEvents();
    }
    QCOMPARE(llamadas, 0);
    QCOMPARE(servicio.requests().size(), pide ? 2 : 0);
}

void TestImagenRemota::contextoIdoNoRecibe()
{
    FakeService servicio;
    servicio.on("GET", "/logo.png").respondBytes(200, pngDePrueba(QSize(4, 4)), "image/png");
    auto *contexto = new QObject;
    int llamadas = 0;
    QPointer<QNetworkReply> respuesta = cargarImagenRemota(contexto, servicio.url(QStringLiteral("/logo.png")),
                                                           [&](const QImage &) { ++llamadas; });
    QVERIFY(respuesta);
    delete contexto; // the avatar's page closed before the image came
    QSignalSpy terminada(respuesta.data(), &QNetworkReply::finished);
    QVERIFY(respuesta->isFinished() || terminada.wait());
    QCoreApplication::processEvents();
    QCOMPARE(llamadas, 0);
}

QUELVARA_TEST_MAIN(TestImagenRemota)
#include "tst_imagen_remota.moc"
