// The residents' grid beside a hand-built grid: 2,000 residents, from the service's reply (bytes)
// to the grid painted. The screen's grid (ModeloLista, GrillaResidentes with its painting delegate)
// against the same cards' texts as bare QLabels in a QGridLayout, in the same run and at the same
// size, with the same columns.
//
//   QT_QPA_PLATFORM=offscreen bench_residentes

#include "core/json/json.h"
#include "models/quelvara_model.h"
#include "screens/residentes/residentes_screen.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>

#include <benchmark/benchmark.h>

namespace {

constexpr int kResidentes = 2000;
constexpr int kAncho = 1200;
constexpr int kAlto = 800;

const std::string &respuesta()
{
    static const std::string bytes = [] {
        Json data = Json::array();
        for (int i = 0; i < kResidentes; ++i) {
            Json r {{"id", "res-" + std::to_string(i)},
                    {"cliente_id", "cli-" + std::to_string(i)},
                    {"nombre", "Residente Número " + std::to_string(i)},
                    {"dni", std::to_string(10000000 + i)},
                    {"edad", 70 + i % 30},
                    {"movilidad", i % 3 ? "Independiente" : "Con andador"}};
            if (i % 5)
                r["cama"] = "Hab " + std::to_string(i / 2) + " · " + (i % 2 ? "A" : "B");
            data.push_back(r);
        }
        return Json {{"data", data}}.dump();
    }();
    return bytes;
}

QList<ResidenteModel> leer()
{
    const Json j = Json::parse(respuesta());
    QList<ResidenteModel> lista;
    lista.reserve(kResidentes);
    for (const Json &r : j.at("data"))
        lista.append(ResidenteModel::fromJson(r));
    return lista;
}

void BM_GrillaResidentes(benchmark::State &state)
{
    for (auto _ : state) {
        ModeloLista<ResidenteModel> modelo(
                [](const ResidenteModel &r) { return r.id; },
                [](const ResidenteModel &r) {
                    return DatosTarjeta {.titulo = r.nombre, .subtitulo = TarjetaResidente::linea(r)};
                });
        GrillaResidentes grilla(&modelo);
        grilla.resize(kAncho, kAlto);
        modelo.setFilas(leer());
        grilla.show();
        grilla.doItemsLayout();
        grilla.viewport()->repaint();
        benchmark::DoNotOptimize(grilla.columnas());
    }
}

void BM_EtiquetasEnQGridLayout(benchmark::State &state)
{
    const int columnas = GrillaResidentes::columnasPara(kAncho);
    for (auto _ : state) {
        QWidget grilla;
        auto *layout = new QGridLayout(&grilla);
        const QList<ResidenteModel> lista = leer();
        for (int i = 0; i < lista.size(); ++i) {
            auto *tarjeta = new QLabel(lista.at(i).nombre + QLatin1Char('\n') + TarjetaResidente::linea(lista.at(i)));
            tarjeta->setFixedHeight(TarjetaResidente::kAlto);
            layout->addWidget(tarjeta, i / columnas, i % columnas);
        }
        grilla.resize(kAncho, kAlto);
        grilla.show();
        grilla.repaint();
        benchmark::DoNotOptimize(layout->count());
    }
}

} // namespace

BENCHMARK(BM_GrillaResidentes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_EtiquetasEnQGridLayout)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
