// The stand-in service: the tests' fake service run as a program on 127.0.0.1, answering from the
// demo data set (route files under the data folder). For trying the program without the real
// service; it is not the service.

#include "fake_service.h"
#include "fake_service_data.h"

#include <QCommandLineParser>
#include <QCoreApplication>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("standin"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Servicio de demostración en 127.0.0.1"));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Puerto (8765 si no se indica)."),
                                        QStringLiteral("puerto"), QStringLiteral("8765"));
    parser.addOption(portOption);
    parser.process(app);

    bool ok = false;
    const uint port = parser.value(portOption).toUInt(&ok);
    if (!ok || port == 0 || port > 65535) {
        qCritical("Puerto no válido: %s", qPrintable(parser.value(portOption)));
        return 2;
    }

    FakeService service;
    if (!service.listen(quint16(port)))
        return 1;
    QString error;
    if (!loadRouteFiles(service, QStringLiteral(STANDIN_DATA_DIR "/routes"), &error)) {
        qCritical("No se pudieron cargar los datos de demostración: %s", qPrintable(error));
        return 1;
    }
    QObject::connect(&service, &FakeService::requestReceived, [](const FakeRequest &request) {
        qInfo("%s %s", request.method.constData(), request.path.constData());
    });
    qInfo("Servicio de demostración en %s", qPrintable(service.url()));
    return QCoreApplication::exec();
}
