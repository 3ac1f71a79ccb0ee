// The residence state entries over the fake service: what makes them read again, superseded and
// released reads, retries, and the medication round's day across 29 February and across a
// daylight-saving change (run also with TZ set to zones that change their clocks).

#include "core/network/http_reply.h"
#include "fake_clock.h"
#include "fake_service.h"
#include "providers/quelvara_providers.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace std::chrono_literals;
using state::AsyncValue;

namespace {

Json residente(const QString &id, const QString &nombre)
{
    return Json {{"id", id.toStdString()}, {"cliente_id", "cli-1"}, {"nombre", nombre.toStdString()}};
}

// What a screen showing the residents' list has been shown: "cargando" or the first name.
QString mostrado(const AsyncValue<QList<ResidenteModel>> &v)
{
    return v.when([](const QList<ResidenteModel> &l) { return l.value(0).nombre; },
                  [](const QString &) { return QStringLiteral("error"); },
                  []() { return QStringLiteral("cargando"); });
}

// The residents' list screen: what it has been shown, in order.
struct Lista
{
    explicit Lista(state::Container &c)
        : watch(state::watch(&pantalla, c, residentesProvider,
                             [this](const AsyncValue<QList<ResidenteModel>> &v) { vistos << mostrado(v); }))
    { }
    bool muestra(const char *texto)
    {
        return testkit::waitUntil([&]() { return vistos.last() == QLatin1String(texto); });
    }

    QObject pantalla;
    QStringList vistos;
    state::Watch watch;
};

} // namespace

class TestQuelvaraProviders : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void residentesSiguenBusquedaYBandera();
    void lecturaSuperadaSeDescarta();
    void entradasPorClaveYLiberadas();
    void reintentos_data();
    void reintentos();
    void diaDeLaRonda();
    void diaCruzaCambioDeHora();
    void otraSesionConservaLosFiltros();

private:
    std::unique_ptr<state::Container> container();
    QList<FakeRequest> pedidos(const QByteArray &ruta) const
    {
        return service_->requestsTo("GET", "/gestion/api/quelvara" + ruta);
    }

    FakeClock clock_;
    std::unique_ptr<FakeClock::Installed> installed_;
    std::unique_ptr<FakeService> service_;
};

void TestQuelvaraProviders::init()
{
    installed_ = std::make_unique<FakeClock::Installed>(clock_);
    service_ = std::make_unique<FakeService>();
    // The list names its query; a record its id.
    service_->on("GET", QStringLiteral("/gestion/api/quelvara/residentes")).handle([](const FakeRequest &r) {
        const QString nombre = r.queryValue(QStringLiteral("estado")) + QLatin1Char(':')
                + r.queryValue(QStringLiteral("search"));
        return FakeResponse::json(200, Json {{"data", {residente(QStringLiteral("r1"), nombre)}}});
    });
    service_->on("GET", QStringLiteral("/gestion/api/quelvara/residentes/{id}"))
            .handle([](const FakeRequest &r) {
                const QString id = r.params.value(QStringLiteral("id"));
                return FakeResponse::json(200, residente(id, QStringLiteral("Residente ") + id));
            });
    service_->on("GET", QStringLiteral("/gestion/api/quelvara/parte-de-turno"))
            .respond(200, Json {{"data", Json::array()}});
    service_->on("GET", QStringLiteral("/gestion/api/quelvara/medicacion/dia"))
            .respond(200, Json {{"data", Json::array()}, {"resumen", Json::object()}});
}

void TestQuelvaraProviders::cleanup()
{
    service_.reset();
    installed_.reset();
}

std::unique_ptr<state::Container> TestQuelvaraProviders::container()
{
    const QString base = service_->url(QStringLiteral("/gestion/api"));
    return std::make_unique<state::Container>(std::initializer_list<state::Override> {state::override(
            apiClientProvider, [base](state::Ref &) { return std::make_shared<ApiClient>(base); })});
}

void TestQuelvaraProviders::residentesSiguenBusquedaYBandera()
{
    auto c = container();
    Lista lista(*c);
    QVERIFY(lista.muestra("activos:"));
    QVERIFY(!pedidos("/residentes").first().hasQueryItem(QStringLiteral("search")));

    c->set(busquedaResidentesProvider, QStringLiteral("  ana "));
    QCOMPARE(lista.vistos.last(), QStringLiteral("cargando")); // a changed input shows loading
    QVERIFY(lista.muestra("activos:ana"));

    c->set(verEgresadosProvider, true);
    QVERIFY(lista.muestra("egresados:ana"));
    QCOMPARE(pedidos("/residentes").size(), 3);

    // Setting an equal value reads nothing.
    c->set(verEgresadosProvider, true);
    QCoreApplication::processEvents();
    QCOMPARE(testkit::requestsUnderWay(*c->read(apiClientProvider)), 0);
    QCOMPARE(pedidos("/residentes").size(), 3);
}

// The older read's reply comes first and is dropped: only the newest read sets the value.
void TestQuelvaraProviders::lecturaSuperadaSeDescarta()
{
    service_->on("GET", QStringLiteral("/gestion/api/quelvara/residentes"))
            .onlyIf([](const FakeRequest &r) {
                return r.queryValue(QStringLiteral("search")) == QLatin1String("b");
            })
            .respond(200, Json {{"data", {residente(QStringLiteral("r2"), QStringLiteral("activos:b"))}}})
            .delay(50ms);
    auto c = container();
    Lista lista(*c);
    QVERIFY(lista.muestra("activos:"));

    c->set(busquedaResidentesProvider, QStringLiteral("a"));
    c->set(busquedaResidentesProvider, QStringLiteral("b"));
    // Both reads reached the service; the older one's answer came back, the newer one waits.
    QVERIFY(testkit::waitUntil([&]() {
        return pedidos("/residentes").size() == 3
                && testkit::requestsUnderWay(*c->read(apiClientProvider), "GET", "/residentes") == 1;
    }));
    QCOMPARE(lista.vistos.last(), QStringLiteral("cargando"));
    clock_.advance(50ms);
    QVERIFY(lista.muestra("activos:b"));
    QCOMPARE(pedidos("/residentes").size(), 3);
    QVERIFY2(!lista.vistos.contains(QStringLiteral("activos:a")),
             qPrintable(lista.vistos.join(QLatin1Char(','))));
}

void TestQuelvaraProviders::entradasPorClaveYLiberadas()
{
    auto c = container();
    QObject pantalla;
    auto ficha = [&](const QString &id, QString *nombre) {
        return state::watch(&pantalla, *c, residenteProvider(id),
                            [nombre](const AsyncValue<ResidenteModel> &v) {
                                if (v.hasData())
                                    *nombre = v.value().nombre;
                            });
    };
    QString uno, dos, otraVez;
    auto w1 = ficha(QStringLiteral("r1"), &uno);
    auto w2 = ficha(QStringLiteral("r2"), &dos);
    auto w3 = ficha(QStringLiteral("r1"), &otraVez); // the same entry, watched twice
    QVERIFY(testkit::waitUntil([&]() { return !uno.isEmpty() && !dos.isEmpty() && !otraVez.isEmpty(); }));
    QCOMPARE(uno, QStringLiteral("Residente r1"));
    QCOMPARE(dos, QStringLiteral("Residente r2"));
    QCOMPARE(pedidos("/residentes/r1").size(), 1);
    QCOMPARE(pedidos("/residentes/r2").size(), 1);

    // Keys of the shift feed are separate reads too.
    auto p8 = state::watch(&pantalla, *c, parteDeTurnoProvider(8), [](const auto &) {});
    auto p12 = state::watch(&pantalla, *c, parteDeTurnoProvider(12), [](const auto &) {});
    QVERIFY(testkit::waitUntil([&]() { return pedidos("/parte-de-turno").size() == 2; }));
    // Sent one after the other, they may arrive in either order.
    QStringList horas;
    for (const FakeRequest &r : pedidos("/parte-de-turno"))
        horas << r.queryValue(QStringLiteral("horas"));
    horas.sort();
    QCOMPARE(horas, (QStringList {QStringLiteral("12"), QStringLiteral("8")}));

    // Closing the record releases its entry; opening it again reads again.
    w1.reset();
    w3.reset();
    QCoreApplication::processEvents();
    QVERIFY(!c->exists(residenteProvider(QStringLiteral("r1"))));
    QVERIFY(c->exists(residenteProvider(QStringLiteral("r2"))));
    QString denuevo;
    auto w4 = ficha(QStringLiteral("r1"), &denuevo);
    QVERIFY(testkit::waitUntil([&]() { return !denuevo.isEmpty(); }));
    QCOMPARE(pedidos("/residentes/r1").size(), 2);
    QCOMPARE(pedidos("/residentes/r2").size(), 1);
}

void TestQuelvaraProviders::reintentos_data()
{
    QTest::addColumn<bool>("formato");
    QTest::newRow("error de pedido: se reintenta") << false;
    QTest::newRow("error de formato: no") << true;
}

// On the fake clock alone: the record's reads answer at once, as the repository would (a refused
// request, or a reply the reader refuses), so only the container's waits are left to move.
void TestQuelvaraProviders::reintentos()
{
    QFETCH(bool, formato);
    int veces = 0;
    const auto leer = [&](state::Ref &, const QString &id) -> QCoro::Task<ResidenteModel> {
        ++veces;
        if (formato)
            co_return ResidenteModel::fromJson(Json {{"id", id.toStdString()}}); // no "nombre"
        if (veces <= 2)
            throw RequestError::withReply(HttpReply {503, Json {{"message", "No disponible"}}, QByteArray()},
                                          QStringLiteral("No disponible"));
        co_return ResidenteModel::fromJson(residente(id, QStringLiteral("Ana")));
    };
    state::Container c({state::override(residenteProvider, leer)});
    QObject pantalla;
    AsyncValue<ResidenteModel> ultimo;
    auto w = state::watch(&pantalla, c, residenteProvider(QStringLiteral("r1")),
                          [&](const AsyncValue<ResidenteModel> &v) { ultimo = v; });

    if (formato) {
        QVERIFY(ultimo.hasError());
        QVERIFY(ultimo.errorIs<FormatError>());
        QCOMPARE(clock_.nextDelay(), -1);
        clock_.advance(10s);
        QCOMPARE(veces, 1);
        return;
    }
    // Each failure waits on the clock, twice as long as the one before; the entry stays loading.
    for (const auto espera : {200ms, 400ms}) {
        const int antes = veces;
        QCOMPARE(clock_.nextDelay(), espera.count());
        QVERIFY(ultimo.isLoading());
        QVERIFY(!ultimo.hasError());
        clock_.advance(espera - 1ms);
        QCOMPARE(veces, antes);
        clock_.advance(1ms);
        QCOMPARE(veces, antes + 1);
    }
    QVERIFY(ultimo.hasData());
    QCOMPARE(ultimo.value().nombre, QStringLiteral("Ana"));
    QCOMPARE(veces, 3);
}

void TestQuelvaraProviders::diaDeLaRonda()
{
    clock_.setNow(QDateTime(QDate(2024, 3, 1), QTime(23, 50)));
    auto c = container();
    QObject pantalla;
    auto w = state::watch(&pantalla, *c, medicacionDelDiaProvider, [](const auto &) {});
    QCOMPARE(c->read(diaMedicacionProvider), QDate(2024, 3, 1)); // today
    QVERIFY(testkit::waitUntil([&]() { return pedidos("/medicacion/dia").size() == 1; }));

    // The day before 1 March 2024 is 29 February; the round reads that day.
    QCOMPARE(Dia::mover(*c, -1), QDate(2024, 2, 29));
    QVERIFY(testkit::waitUntil([&]() { return pedidos("/medicacion/dia").size() == 2; }));
    QCOMPARE(pedidos("/medicacion/dia").last().queryValue(QStringLiteral("fecha")),
             QStringLiteral("2024-02-29"));
    QCOMPARE(Dia::mover(*c, 1), QDate(2024, 3, 1));

    // A moment sets its own calendar day; the time of day is dropped.
    QCOMPARE(Dia::update(*c, QDateTime(QDate(2024, 3, 5), QTime(23, 30))), QDate(2024, 3, 5));
    QCOMPARE(c->read(diaMedicacionProvider), QDate(2024, 3, 5));
}

// Around each clock change of the local zone in 2024, stepping by a calendar day lands on the next
// and the previous day, where a step of 86,400 seconds from local midnight does not.
void TestQuelvaraProviders::diaCruzaCambioDeHora()
{
    const QTimeZone zona = QTimeZone::systemTimeZone();
    const auto cambios = zona.transitions(QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC),
                                          QDateTime(QDate(2024, 12, 31), QTime(0, 0), Qt::UTC));
    if (cambios.isEmpty())
        QSKIP("La zona local no cambia la hora en 2024 (probar con TZ=America/Santiago o Europe/Madrid)");

    auto c = container();
    for (const auto &cambio : cambios) {
        const QDate dia = cambio.atUtc.toLocalTime().date(); // the day of 23 or 25 hours
        const QDate siguiente = dia.addDays(1);
        const bool segundosFallan = QDateTime(dia, QTime(0, 0)).addSecs(86400).date() != siguiente
                || QDateTime(siguiente, QTime(0, 0)).addSecs(-86400).date() != dia;
        QVERIFY2(segundosFallan, qPrintable(dia.toString(Qt::ISODate)));

        Dia::update(*c, dia);
        QCOMPARE(Dia::mover(*c, 1), siguiente);
        QCOMPARE(Dia::mover(*c, -1), dia);
        QCOMPARE(Dia::mover(*c, -1), dia.addDays(-1));
        // The local midnight of the day (or its first moment, when midnight is skipped) is that day.
        QCOMPARE(Dia::update(*c, QDateTime(siguiente, QTime(0, 0))), siguiente);
    }
}

// The filters belong to the person at the machine and live across sessions; the lists read with
// them belong to the business and start afresh.
void TestQuelvaraProviders::otraSesionConservaLosFiltros()
{
    auto c = container();
    c->set(state::sessionIdentity, QStringLiteral("7|Residencia A"));
    c->set(busquedaResidentesProvider, QStringLiteral("ana"));
    c->set(verEgresadosProvider, true);
    const QDate dia = Dia::mover(*c, -3);
    Lista lista(*c);
    QVERIFY(lista.muestra("egresados:ana"));

    lista.vistos.clear();
    c->set(state::sessionIdentity, QStringLiteral("7|Residencia B"));
    QCOMPARE(lista.vistos, QStringList {QStringLiteral("cargando")});
    QVERIFY(!c->read(residentesProvider).hasValue());
    QVERIFY(lista.muestra("egresados:ana"));
    QCOMPARE(pedidos("/residentes").size(), 2);
    QCOMPARE(c->read(busquedaResidentesProvider), QStringLiteral("ana"));
    QVERIFY(c->read(verEgresadosProvider));
    QCOMPARE(c->read(diaMedicacionProvider), dia);
}

QUELVARA_TEST_GUILESS_MAIN(TestQuelvaraProviders)
#include "tst_quelvara_providers.moc"
