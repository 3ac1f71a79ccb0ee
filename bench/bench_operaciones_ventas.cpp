// The sales screen's operations list with a first page of 5,000 sales: the reply's bytes read into
// sales (VentaModel through PaginatedResponse), set on the kit's list model with the sale rows of a
// history (VentaHistorialItem::tarjeta), shown in the kit's QListView and scrolled from top to bottom
// a page at a time, each page painted; against the bare JSON parse of the same bytes plus the same
// titles in a QStringListModel scrolled alike. Prints the ratio of the medians at the end (target:
// 3x or less).
//
//   QT_QPA_PLATFORM=offscreen bench_operaciones_ventas --benchmark_repetitions=5

#include "core/json/json_reader.h"
#include "core/network/paginated_response.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/vista_lista.h"
#include "models/venta_model.h"
#include "screens/comun/venta_historial_item.h"

#include <QApplication>
#include <QListView>
#include <QLoggingCategory>
#include <QScrollBar>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include "recorrer_lista.h"

#include "ratio_reporter.h"

#include <cstdio>

namespace {

constexpr int kVentas = 5000;

const QByteArray &pagina()
{
    static const QByteArray bytes = [] {
        Json data = Json::array();
        const char *formas[] = {"efectivo", "tarjeta", "transferencia", "mercado_pago", "cuenta_corriente"};
        for (int i = 0; i < kVentas; ++i) {
            Json v {{"id", "ven-" + std::to_string(i)},
                    {"numero", 100000 + i},
                    {"total", 1000 + i * 37},
                    {"subtotal", 1000 + i * 37},
                    {"descuento", 0},
                    {"forma_pago", formas[i % 5]},
                    {"tipo_comprobante", "X"},
                    {"estado", i % 40 == 0 ? "anulada" : "completada"},
                    {"created_at", "2026-12-16T14:32:10-03:00"},
                    {"vendedor", {{"name", "Lucía Fernández"}}},
                    {"cliente", nullptr},
                    {"motivo_anulacion", nullptr},
                    {"point_cobro", i % 5 == 3 ? Json {{"estado", "aprobado"}} : Json()},
                    {"comprobante_arca", nullptr}};
            data.push_back(std::move(v));
        }
        return json::dump(Json {{"data", std::move(data)}, {"current_page", 1}, {"last_page", 1}, {"total", kVentas}});
    }();
    return bytes;
}

// The titles the bare list shows: the same the kit's rows show.
const QStringList &titulos()
{
    static const QStringList lista = [] {
        QStringList t;
        const auto p = PaginatedResponse<VentaModel>::fromJson(json::parse(pagina()), &VentaModel::fromJson);
        for (const VentaModel &v : p.data)
            t.append(VentaHistorialItem::titulo(v));
        return t;
    }();
    return lista;
}

void recorrer(QListView &vista)
{
    recorrerLista(vista);
}

void BM_OperacionesDelKit(benchmark::State &state)
{
    for (auto _ : state) {
        const auto p = PaginatedResponse<VentaModel>::fromJson(json::parse(pagina()), &VentaModel::fromJson);
        ListaTarjetas vista(DelegadoTarjeta::Estilo::fila);
        auto *modelo = new ModeloLista<VentaModel>([](const VentaModel &v) { return v.id; }, &VentaHistorialItem::tarjeta,
                                                   &vista);
        vista.setModel(modelo);
        modelo->setFilas(p.data);
        recorrer(vista);
        benchmark::DoNotOptimize(vista.verticalScrollBar()->value());
    }
}
BENCHMARK(BM_OperacionesDelKit)->Unit(benchmark::kMillisecond);

void BM_ParseYListaDesnuda(benchmark::State &state)
{
    const QStringList &t = titulos();
    for (auto _ : state) {
        const Json parsed = json::parse(pagina());
        benchmark::DoNotOptimize(parsed.size());
        QListView vista;
        auto *modelo = new QStringListModel(t, &vista);
        vista.setModel(modelo);
        recorrer(vista);
        benchmark::DoNotOptimize(vista.verticalScrollBar()->value());
    }
}
BENCHMARK(BM_ParseYListaDesnuda)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("quelvara.*.debug=false"));
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    reporter.printRatio("Operaciones: 5000 ventas leídas, en la lista y recorridas", "BM_OperacionesDelKit",
                        "BM_ParseYListaDesnuda", 3.0, "ms");
    benchmark::Shutdown();
    return 0;
}
