// The stand-in service: the tests' fake service run as a program on 127.0.0.1, answering from the
// demo data set (route files under the data folder), with the shop kept in memory over it: what is
// written shows in what is read until the program stops. For trying the program without the real
// service; it is not the service.

#include "fake_pusher.h"
#include "fake_service.h"
#include "fake_service_data.h"
#include "tienda_en_memoria.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QRegularExpression>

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
    // The program opens its realtime socket on port 8080 of the service's host (for http addresses),
    // with its application key: the same default key unless QUELVARA_REALTIME_KEY says another.
    const QString programKey = qEnvironmentVariable("QUELVARA_REALTIME_KEY", QStringLiteral("q3lv4r4k7x9m2p5t8w1z6nb"));
    const QCommandLineOption realtimePortOption(QStringLiteral("realtime-port"),
                                                QStringLiteral("Puerto del tiempo real (8080 si no se indica; 0: sin tiempo real)."),
                                                QStringLiteral("puerto"), QStringLiteral("8080"));
    const QCommandLineOption realtimeKeyOption(QStringLiteral("realtime-key"),
                                               QStringLiteral("Clave de aplicación del tiempo real."),
                                               QStringLiteral("clave"), programKey);
    parser.addOption(realtimePortOption);
    parser.addOption(realtimeKeyOption);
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
    QStringList tokens;
    if (!loadRouteFiles(service, QStringLiteral(STANDIN_DATA_DIR "/routes"), &error, &tokens)) {
        qCritical("No se pudieron cargar los datos de demostración: %s", qPrintable(error));
        return 1;
    }
    if (!instalarTiendaEnMemoria(service, QStringLiteral(STANDIN_DATA_DIR "/routes"), &error)) {
        qCritical("No se pudo armar la tienda de demostración: %s", qPrintable(error));
        return 1;
    }

    // The realtime server of the phone pairing: channel authorisations signed for the demo users, and
    // POST /demo/escanear {"codigo": "..."} sending that code to every paired point of sale, as a
    // phone's scan would.
    const uint realtimePort = parser.value(realtimePortOption).toUInt(&ok);
    if (!ok || realtimePort > 65535) {
        qCritical("Puerto de tiempo real no válido: %s", qPrintable(parser.value(realtimePortOption)));
        return 2;
    }
    FakePusher realtime(nullptr, parser.value(realtimeKeyOption));
    if (realtimePort > 0) {
        if (realtime.listen(quint16(realtimePort)))
            qInfo("Tiempo real en ws://127.0.0.1:%u", realtimePort);
        else
            qWarning("El puerto de tiempo real %u está ocupado: el emparejamiento de celulares no va a andar.",
                     realtimePort);
        FakePusher::installAuthRoute(service, QStringLiteral("/gestion/api"), tokens, realtime.appKey());
        service.on("POST", "/demo/escanear").handle([&realtime](const FakeRequest &r) {
            const Json body = r.json();
            const Json codigo = body.is_object() ? body.value("codigo", Json()) : Json();
            if (!codigo.is_string() || codigo.get<std::string>().empty())
                return FakeResponse::json(422, Json {{"message", "Mandá {\"codigo\": \"...\"}."}});
            int enviados = 0;
            static const QRegularExpression canal(QStringLiteral("^private-sesion-pos\\."));
            QStringList canales = realtime.subscriptions();
            canales.removeDuplicates();
            for (const QString &c : canales) {
                if (!canal.match(c).hasMatch())
                    continue;
                realtime.trigger(c, QStringLiteral("codigo.escaneado"), Json {{"codigo", codigo}});
                ++enviados;
            }
            return FakeResponse::json(200, Json {{"enviado_a", enviados}});
        });
    }
    QObject::connect(&service, &FakeService::requestReceived, [](const FakeRequest &request) {
        qInfo("%s %s", request.method.constData(), request.path.constData());
    });
    qInfo("Servicio de demostración en %s", qPrintable(service.url()));
    return QCoreApplication::exec();
}
