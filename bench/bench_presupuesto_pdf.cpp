// The printed quote: presupuestoPdf of a 200-line quote against a one-line quote in the same run.
// Both embed the two PT Sans fonts; the long one lays out and draws five pages twice (the page
// count first). Target: the 200-line quote within 2 times the one-line quote.
//
//   bench_presupuesto_pdf --benchmark_repetitions=5

#include "ratio_reporter.h"
#include "services/presupuesto_pdf.h"

#include <QGuiApplication>

#include <benchmark/benchmark.h>

namespace {

PresupuestoModel presupuesto(int lineas)
{
    PresupuestoModel p;
    p.id = QStringLiteral("p1");
    p.numero = 42;
    p.fechaDeCreacion = QDateTime(QDate(2026, 12, 10), QTime(10, 0));
    p.validoHasta = QDate(2026, 12, 25);
    p.clienteNombre = QStringLiteral("Almacén Don Tito");
    p.clienteDniCuit = QStringLiteral("20-22333444-5");
    p.comercio = ComercioPresupuesto {QStringLiteral("Residencia Quelvara"), QStringLiteral("30-71234567-8"),
                                      QStringLiteral("Av. Pellegrini 1450"), QStringLiteral("341 555-0199"),
                                      std::nullopt, std::nullopt};
    QList<PresupuestoItemModel> items;
    qint64 total = 0;
    for (int i = 0; i < lineas; ++i) {
        const qint64 precio = 10000 + 137 * i;
        items.append({QStringLiteral("a%1").arg(i),
                      i % 10 == 3 ? QStringLiteral("Pañales adultos talle G x 8, presentación hospitalaria con barrera "
                                                   "antiderrame, caja cerrada de 12 paquetes")
                                  : QStringLiteral("Artículo de prueba número %1").arg(i),
                      1 + i % 4, precio, precio * (1 + i % 4)});
        total += precio * (1 + i % 4);
    }
    p.items = items;
    p.subtotal = total;
    p.descuento = total / 10;
    p.total = total - total / 10;
    p.observaciones = QStringLiteral("Entrega en 48 horas.");
    return p;
}

void unaLinea(benchmark::State &state)
{
    const PresupuestoModel p = presupuesto(1);
    for (auto _ : state) {
        const QByteArray pdf = presupuestoPdf(p, std::nullopt);
        benchmark::DoNotOptimize(pdf.data());
    }
}

void doscientasLineas(benchmark::State &state)
{
    const PresupuestoModel p = presupuesto(200);
    for (auto _ : state) {
        const QByteArray pdf = presupuestoPdf(p, std::nullopt);
        benchmark::DoNotOptimize(pdf.data());
    }
}

BENCHMARK(unaLinea)->UseRealTime()->MinTime(0.5)->Repetitions(5)->Unit(benchmark::kMillisecond);
BENCHMARK(doscientasLineas)->UseRealTime()->MinTime(0.5)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatio("200-line quote against a one-line quote", "doscientasLineas", "unaLinea", 2.0, "ms");
    benchmark::Shutdown();
    return 0;
}
