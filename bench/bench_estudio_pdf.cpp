// Opening a 20-page study: the download through ApiClient (QuelvaraRepository::bajarAdjunto), the
// document read as the study page reads it and its first page drawn at the page's width, beside a
// bare QNetworkAccessManager GET of the same bytes and QPdfDocument::render of the same page, in the
// same run against the fake service on loopback. Target: within 1.5 times the bare path.
//
//   bench_estudio_pdf --benchmark_repetitions=5

#include "core/network/api_client.h"
#include "fake_service.h"
#include "screens/residentes/widgets/visor_estudio.h"
#include "services/quelvara_repository.h"
#include "test_helpers.h"

#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfWriter>

#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

const QSize kPagina(900, 1273); // the first page at the viewer's width

QByteArray veintePaginas()
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(150);
    QPainter p(&writer);
    for (int pagina = 0; pagina < 20; ++pagina) {
        if (pagina > 0)
            writer.newPage();
        p.setFont(QFont(QStringLiteral("Helvetica"), 14));
        p.drawText(100, 150, QStringLiteral("Laboratorio: página %1 de 20").arg(pagina + 1));
        for (int linea = 0; linea < 40; ++linea)
            p.drawText(100, 250 + linea * 40,
                       QStringLiteral("Hemoglobina %1 g/dl · Glucemia %2 mg/dl · Creatinina 0,9 mg/dl")
                               .arg(12 + linea % 3)
                               .arg(90 + linea));
        p.drawRect(80, 200, 1000, 1700);
    }
    p.end();
    return bytes;
}

FakeService &servicio()
{
    static FakeService *s = [] {
        auto *creado = new FakeService;
        creado->on("GET", QStringLiteral("/gestion/api/quelvara/adjuntos/p20"))
                .respondBytes(200, veintePaginas(), "application/pdf");
        return creado;
    }();
    return *s;
}

void esperarListo(QPdfDocument &documento)
{
    QEventLoop loop;
    QObject::connect(&documento, &QPdfDocument::statusChanged, &loop, &QEventLoop::quit);
    while (documento.status() == QPdfDocument::Status::Loading)
        loop.exec();
}

void dibujar(QPdfDocument &documento)
{
    esperarListo(documento);
    const QImage primera = documento.render(0, kPagina);
    if (primera.isNull())
        throw std::runtime_error("no se dibujó la primera página");
    benchmark::DoNotOptimize(primera.constBits());
}

void bareGetYRender(benchmark::State &state)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl(servicio().url(QStringLiteral("/gestion/api/quelvara/adjuntos/p20"))));
    request.setRawHeader("Authorization", "Bearer token-de-prueba");
    for (auto _ : state) {
        QNetworkReply *reply = manager.get(request);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        if (!reply->isFinished())
            loop.exec();
        const QByteArray bytes = reply->readAll();
        reply->deleteLater();
        QBuffer buffer;
        buffer.setData(bytes);
        buffer.open(QIODevice::ReadOnly);
        QPdfDocument documento;
        documento.load(&buffer);
        dibujar(documento);
    }
    servicio().clearLog();
}

void apiClientYVisor(benchmark::State &state)
{
    auto api = std::make_shared<ApiClient>(servicio().url(QStringLiteral("/gestion/api")));
    api->setToken(QStringLiteral("token-de-prueba"));
    QuelvaraRepository repo(api);
    for (auto _ : state) {
        const QByteArray bytes = testkit::run(repo.bajarAdjunto(QStringLiteral("p20")));
        QPdfDocument documento;
        VisorEstudio::cargarPdf(&documento, bytes);
        dibujar(documento);
    }
    servicio().clearLog();
}

// The ratio is taken from the medians, which shrug off the odd slow run.
BENCHMARK(bareGetYRender)->UseRealTime()->MinTime(0.5)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(apiClientYVisor)->UseRealTime()->MinTime(0.5)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    RatioReporter reporter;
    if (!correrIntercaladas(argc, argv, reporter))
        return 1;
    reporter.printRatio("ApiClient and viewer", "apiClientYVisor", "bareGetYRender", 1.5, "ms");
    benchmark::Shutdown();
    return 0;
}
