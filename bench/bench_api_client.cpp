// A GET round trip through ApiClient beside the same GET on a bare QNetworkAccessManager (without
// and with decoding the JSON), all against the fake service on loopback in the same run. Prints
// the ratios at the end. Build it optimised for figures that mean something: at -O0 the JSON
// decoding alone weighs more than the whole client.

#include "core/network/api_client.h"
#include "fake_service.h"
#include "test_helpers.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

const Json kUser = Json::parse(R"({"id":"1","name":"Demo","email":"demo@quelvara.com.ar",
    "roles":[{"slug":"admin_comercio","name":"Administrador"}],"permissions":[],
    "tenant":{"nombre_comercio":"Residencia Demo"},"contrato_pendiente":null})");

FakeService &service()
{
    static FakeService *s = [] {
        auto *created = new FakeService;
        created->on("GET", QStringLiteral("/gestion/api/me")).respond(200, kUser);
        return created;
    }();
    return *s;
}

QNetworkRequest bareRequest()
{
    QNetworkRequest request(QUrl(service().url(QStringLiteral("/gestion/api/me"))));
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Bearer token-de-prueba");
    return request;
}

// One GET on the bare manager, waited for with a local event loop.
QByteArray bareGet(QNetworkAccessManager &manager, const QNetworkRequest &request)
{
    QNetworkReply *reply = manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    reply->deleteLater();
    return reply->readAll();
}

void bareManagerGet(benchmark::State &state)
{
    QNetworkAccessManager manager;
    const QNetworkRequest request = bareRequest();
    for (auto _ : state)
        benchmark::DoNotOptimize(bareGet(manager, request));
    service().clearLog();
}

// The same, plus the JSON decoding that ApiClient does for its caller.
void bareManagerGetAndDecode(benchmark::State &state)
{
    QNetworkAccessManager manager;
    const QNetworkRequest request = bareRequest();
    for (auto _ : state) {
        const QByteArray bytes = bareGet(manager, request);
        Json user = Json::parse(bytes.constBegin(), bytes.constEnd());
        benchmark::DoNotOptimize(user);
    }
    service().clearLog();
}

void apiClientGet(benchmark::State &state)
{
    ApiClient client(service().url(QStringLiteral("/gestion/api")));
    client.setToken(QStringLiteral("token-de-prueba"));
    for (auto _ : state) {
        Json user = testkit::run(client.get(QStringLiteral("/me")));
        benchmark::DoNotOptimize(user);
    }
    service().clearLog();
}

// Interleaved repetitions (Intercaladas); the ratio is taken from the medians, which shrug off the odd slow run.
BENCHMARK(bareManagerGet)->UseRealTime()->MinTime(0.5)->Repetitions(7)->Unit(benchmark::kMicrosecond);
BENCHMARK(bareManagerGetAndDecode)
        ->UseRealTime()
        ->MinTime(0.5)
        ->Repetitions(7)
        ->Unit(benchmark::kMicrosecond);
BENCHMARK(apiClientGet)->UseRealTime()->MinTime(0.5)->Repetitions(7)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("quelvara.*.debug=false"));
    RatioReporter reporter;
    if (!correrIntercaladas(argc, argv, reporter))
        return 1;
    std::printf("\n");
    // The bare GET without decoding does less than ApiClient: shown in the table above, not compared.
    reporter.printRatio("ApiClient GET against a bare GET with decoding", "apiClientGet", "bareManagerGetAndDecode",
                        1.25, "us");
    benchmark::Shutdown();
    return 0;
}
