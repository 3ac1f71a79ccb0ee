// The sales screen's operations list with a first page of 5,000 sales: the reply's bytes read into
// sales (VentaModel through PaginatedResponse), set on the kit's list model with the sale rows of a
// history (VentaHistorialItem::tarjeta), shown in the kit's QListView, its window exposed and
// scrolled from top to bottom one viewport's height of pixels at a time, each page painted; against
// the bare JSON parse of the same bytes, each sale read and its row's two lines (title and subtitle,
// made in the timed part too) in a QStringListModel shown by a plain QListView with rows as tall as
// the kit's and scrolled alike. The two run repeated and interleaved; prints the medians, their
// ranges, the ratio (target: 3x or less) and each side's paints.
//
//   QT_QPA_PLATFORM=offscreen bench_operaciones_ventas

#include "core/json/json_reader.h"
#include "core/network/paginated_response.h"
#include "core/widgets/modelo_lista.h"
#include "core/widgets/vista_lista.h"
#include "models/venta_model.h"
#include "screens/comun/venta_historial_item.h"

#include <QApplication>
#include <QListView>
#include <QLoggingCategory>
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

// The last walk of each side, printed after the figures.
Recorrido recorridoKit;
Recorrido recorridoDesnudo;

ModeloLista<VentaModel> *modeloVentas(QObject *parent)
{
    return new ModeloLista<VentaModel>([](const VentaModel &v) { return v.id; }, &VentaHistorialItem::tarjeta, parent);
}

void BM_OperacionesDelKit(benchmark::State &state)
{
    for (auto _ : state) {
        const auto p = PaginatedResponse<VentaModel>::fromJson(json::parse(pagina()), &VentaModel::fromJson);
        ListaTarjetas vista(DelegadoTarjeta::Estilo::fila);
        auto *modelo = modeloVentas(&vista);
        vista.setModel(modelo);
        modelo->setFilas(p.data);
        recorridoKit = recorrerLista(vista);
    }
    state.counters["pinturas"] = recorridoKit.pinturas;
}

// The height of the kit's sale rows, measured once on a list of the kit.
int altoDeFilaDeVenta()
{
    static const int alto = [] {
        const auto p = PaginatedResponse<VentaModel>::fromJson(json::parse(pagina()), &VentaModel::fromJson);
        ListaTarjetas vista(DelegadoTarjeta::Estilo::fila);
        auto *modelo = modeloVentas(&vista);
        vista.setModel(modelo);
        modelo->setFilas(p.data.mid(0, 1));
        vista.resize(800, 600);
        return vista.sizeHintForRow(0);
    }();
    return alto;
}

void BM_ParseYListaDesnuda(benchmark::State &state)
{
    const int alto = altoDeFilaDeVenta();
    for (auto _ : state) {
        // The bytes parsed, each sale read and its row's two lines made, as the kit's side does.
        const Json parsed = json::parse(pagina());
        QStringList textos;
        textos.reserve(kVentas);
        for (const Json &e : parsed.at("data")) {
            const VentaModel v = VentaModel::fromJson(e);
            textos.append(VentaHistorialItem::titulo(v) + QLatin1Char('\n') + VentaHistorialItem::subtitulo(v));
        }
        QListView vista;
        comoLaListaDelKit(vista, alto);
        auto *modelo = new QStringListModel(textos, &vista);
        vista.setModel(modelo);
        recorridoDesnudo = recorrerLista(vista);
    }
    state.counters["pinturas"] = recorridoDesnudo.pinturas;
}

// Repeated and interleaved: a single run of each side swung the ratio from 1.4x to 5.5x.
BENCHMARK(BM_OperacionesDelKit)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7);
BENCHMARK(BM_ParseYListaDesnuda)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(7);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("quelvara.*.debug=false"));
    RatioReporter reporter;
    if (!correrIntercaladas(argc, argv, reporter))
        return 1;
    std::printf("\n");
    reporter.printRatio("Operaciones: 5000 ventas leídas, en la lista y recorridas", "BM_OperacionesDelKit",
                        "BM_ParseYListaDesnuda", 3.0, "ms");
    imprimirPinturas("5000 ventas", recorridoKit, recorridoDesnudo);
    benchmark::Shutdown();
    return 0;
}
