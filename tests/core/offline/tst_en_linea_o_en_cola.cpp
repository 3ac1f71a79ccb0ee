// The one step of every write that also works offline: a reply is read and nothing is stored; only
// a write that got no reply at all is stored locally; any reply, even an error, and a reply that
// cannot be read are passed on, with nothing stored.

#include "core/errors.h"
#include "core/json/json.h"
#include "core/network/http_reply.h"
#include "core/offline/en_linea_o_en_cola.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QTest>

class TestEnLineaOEnCola : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void unaEscritura_data();
    void unaEscritura();
};

void TestEnLineaOEnCola::unaEscritura_data()
{
    // The service's answer: "ok" (201 with the record), "422", "500", "ilegible" (a record that
    // cannot be read), "rechazada" (connection refused), "tiempo" (timed out).
    QTest::addColumn<QString>("respuesta");
    QTest::addColumn<bool>("soloEnCola");
    QTest::addColumn<int>("envios");
    QTest::addColumn<QString>("resultado"); // the record's source, or the failure passed on
    QTest::newRow("respondida") << "ok" << false << 1 << "servicio";
    QTest::newRow("rechazada con 422") << "422" << false << 1 << "RequestError 422";
    QTest::newRow("error del servicio") << "500" << false << 1 << "RequestError 500";
    QTest::newRow("respuesta ilegible") << "ilegible" << false << 1 << "FormatError";
    QTest::newRow("sin conexión") << "rechazada" << false << 1 << "local";
    QTest::newRow("sin respuesta a tiempo") << "tiempo" << false << 1 << "local";
    QTest::newRow("detrás de la cola") << "ok" << true << 0 << "local";
}

void TestEnLineaOEnCola::unaEscritura()
{
    QFETCH(QString, respuesta);
    QFETCH(bool, soloEnCola);
    QFETCH(int, envios);
    QFETCH(QString, resultado);
    int enviadas = 0;
    int guardadas = 0;
    auto enviar = [&]() -> QCoro::Task<Json> {
        ++enviadas;
        using Kind = RequestError::NoReplyKind;
        if (respuesta == QLatin1String("422") || respuesta == QLatin1String("500")) {
            const int status = respuesta.toInt();
            throw RequestError::withReply(HttpReply {status, Json {{"message", "no"}}, QByteArray("{}")},
                                          QStringLiteral("rechazo"));
        }
        if (respuesta == QLatin1String("rechazada"))
            throw RequestError::noReply(Kind::ConnectionRefused, QStringLiteral("rechazada"));
        if (respuesta == QLatin1String("tiempo"))
            throw RequestError::noReply(Kind::Timeout, QStringLiteral("tiempo"));
        co_return respuesta == QLatin1String("ilegible") ? Json {{"otro", 1}} : Json {{"origen", "servicio"}};
    };
    auto leer = [](const Json &j) -> QString {
        if (!j.contains("origen"))
            throw FormatError(QStringLiteral("falta origen"), QStringLiteral("origen"));
        return QString::fromStdString(j.at("origen").get<std::string>());
    };
    auto guardar = [&]() -> QCoro::Task<QString> {
        ++guardadas;
        co_return QStringLiteral("local");
    };

    QString obtenido;
    try {
        obtenido = testkit::run(enLineaOEnCola<QString>(enviar, leer, guardar, soloEnCola));
    } catch (const RequestError &e) {
        obtenido = QStringLiteral("RequestError %1").arg(e.status());
    } catch (const FormatError &) {
        obtenido = QStringLiteral("FormatError");
    }
    QCOMPARE(obtenido, resultado);
    QCOMPARE(enviadas, envios);
    QCOMPARE(guardadas, resultado == QLatin1String("local") ? 1 : 0);
}

QUELVARA_TEST_GUILESS_MAIN(TestEnLineaOEnCola)
#include "tst_en_linea_o_en_cola.moc"
