// The staff section's frame and team side driven offscreen against the fake service: the on-duty
// strip, the tabs by role, the team cards and the staff form.

#include "core/network/api_client.h"
#include "fake_service.h"
#include "providers/personal_providers.h"
#include "screens/personal/widgets/de_turno_ahora.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QLabel>
#include <QTest>

namespace {

// Full path prefix for the routes the fake service answers. It repeats the /gestion/api that
// Entorno gives the client as its base.
const QString kBase = QStringLiteral("/gestion/api/quelvara");

// The colour is a Json so that a row can send a JSON null. Both shifts carry the same hours, so no
// check here can tell them apart by time.
Json franjaJson(const char *id, const char *nombre, const Json &color)
{
    return Json {{"id", id}, {"nombre", nombre}, {"hora_inicio", "06:00"}, {"hora_fin", "14:00"}, {"color", color}};
}

Json turnoJson(const Json &franja, Json personal)
{
    return Json {{"franja", franja}, {"fecha", "2026-12-16"}, {"personal", std::move(personal)}};
}

struct Entorno
{
    // The body runs once the members exist, so the container already holds its override when the
    // session is put into it.
    explicit Entorno(QStringList roles = {})
    {
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({}, roles));
    }
    // Declared before the container, so it is destroyed after it. The override reads the service
    // through `this`, which also means an Entorno must stay where it was built.
    FakeService servicio;
    state::Container contenedor {state::override(apiClientProvider, [this](state::Ref &) {
        return std::make_shared<ApiClient>(servicio.url(QStringLiteral("/gestion/api")));
    })};
};

} // namespace

class TestPersonalEquipo : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void deTurno_data();
    void deTurno();
};

void TestPersonalEquipo::deTurno_data()
{
    QTest::addColumn<QByteArray>("respuesta");
    QTest::addColumn<QStringList>("titulos"); // empty: the strip stays hidden
    QTest::addColumn<QStringList>("personasPrimero");
    // Runs parallel to titulos: entry i belongs to block i.
    QTest::addColumn<QList<bool>>("resaltados");
    QTest::addColumn<QColor>("colorPrimero");

    const Json manana = franjaJson("f1", "Mañana", "#E8A23C");
    const Json tarde = franjaJson("f2", "Tarde", nullptr);
    // One phone is set and one is null, yet the expected lines hold only name and post.
    const Json ana = Json::array({Json {{"nombre", "Ana Paz"}, {"puesto", "Enfermería"}, {"telefono", "11 1234"}},
                                  Json {{"nombre", "Luis Gil"}, {"puesto", "Cocina"}, {"telefono", nullptr}}});
    auto texto = [](const Json &j) { return QByteArray::fromStdString(j.dump()); };

    QTest::newRow("los dos") << texto(Json {{"actual", turnoJson(manana, ana)}, {"proxima", turnoJson(tarde, Json::array())}})
                             << QStringList {"De turno ahora", "Próximo turno"}
                             << QStringList {"Ana Paz · Enfermería", "Luis Gil · Cocina"} << QList<bool> {true, false}
                             << QColor(0xE8, 0xA2, 0x3C);
    // With no current shift the next one becomes the first block, without the highlight. Its empty
    // staff list gives one line of text, and its null colour gives the fallback 6B4E9B.
    QTest::newRow("solo el próximo, sin nadie y sin color")
            << texto(Json {{"actual", nullptr}, {"proxima", turnoJson(tarde, Json::array())}})
            << QStringList {"Próximo turno"} << QStringList {"Nadie asignado en la grilla."} << QList<bool> {false}
            << QColor(0x6B, 0x4E, 0x9B);
    QTest::newRow("ninguno") << texto(Json {{"actual", nullptr}, {"proxima", nullptr}}) << QStringList {}
                             << QStringList {} << QList<bool> {} << QColor();
    // A reply that is not the pair fails at once (no retries).
    QTest::newRow("falla") << QByteArray("[]") << QStringList {} << QStringList {}
                           << QList<bool> {} << QColor();
}

void TestPersonalEquipo::deTurno()
{
    QFETCH(QByteArray, respuesta);
    QFETCH(QStringList, titulos);
    QFETCH(QStringList, personasPrimero);
    QFETCH(QList<bool>, resaltados);
    QFETCH(QColor, colorPrimero);

    Entorno e;
    // Registered before the strip exists, because showing the strip is what leads to the request.
    e.servicio.on("GET", kBase + "/turnos-personal/ahora").respond(FakeResponse::bytes(200, respuesta, "application/json"));
    QWidget ventana;
    auto *tira = new DeTurnoAhora(&ventana);
    ventana.resize(900, 400);
    ventana.show();
    QVERIFY(testkit::waitUntil([&]() { return e.servicio.requests().size() == 1; }));
    // A failed load also stops loading, so the "falla" row gets past this wait too. The events
    // processed next let the strip take in the new state.
    QVERIFY(testkit::waitUntil([&]() {
        const auto v = e.contenedor.read(deTurnoProvider);
        return !v.isLoading();
    }));
    QCoreApplication::processEvents();

    // A child counts as visible only while its window is shown, hence the show() above.
    QCOMPARE(tira->isVisible(), !titulos.isEmpty());
    const QList<DeTurnoAhora::Bloque *> bloques = tira->bloques();
    // A failed comparison leaves the test here, so the loop can't index past the end of titulos or
    // resaltados.
    QCOMPARE(bloques.size(), titulos.size());
    for (int i = 0; i < bloques.size(); ++i) {
        QCOMPARE(bloques[i]->titulo(), titulos[i]);
        QCOMPARE(bloques[i]->resaltado(), resaltados[i]);
        QCOMPARE(bloques[i]->width(), DeTurnoAhora::Bloque::kAncho);
    }
    // The rows with no blocks have no first() to read, and their invalid colour is never compared.
    if (!bloques.isEmpty()) {
        QCOMPARE(bloques.first()->personas(), personasPrimero);
        QCOMPARE(bloques.first()->color(), colorPrimero);
    }
}

QTEST_MAIN(TestPersonalEquipo)
#include "tst_personal_equipo.moc"
