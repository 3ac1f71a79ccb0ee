// The residents' grid beside a bare list view: 2,000 residents, from the service's reply (bytes) to
// the grid painted. The screen's grid (ModeloLista, GrillaResidentes with its painting delegate)
// against the same cards' texts in a QStringListModel shown by a plain QListView as a grid, in the
// same run, at the same size, with the same columns and card height.
//
//   QT_QPA_PLATFORM=offscreen bench_residentes

#include "core/json/json.h"
#include "models/quelvara_model.h"
#include "screens/residentes/residentes_screen.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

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

// The bare baseline: the same data read the same way, the same two lines of each card in a
// QStringListModel shown by a plain QListView as a grid of the same columns and card height, laid out
// and painted at the same size.
void BM_QListViewDesnudo(benchmark::State &state)
{
    const int columnas = GrillaResidentes::columnasPara(kAncho);
    for (auto _ : state) {
        QListView vista;
        auto *modelo = new QStringListModel(&vista);
        vista.setViewMode(QListView::IconMode);
        vista.setMovement(QListView::Static);
        vista.setResizeMode(QListView::Adjust);
        vista.setUniformItemSizes(true);
        vista.setGridSize(QSize(kAncho / columnas, TarjetaResidente::kAlto));
        vista.setModel(modelo);
        vista.resize(kAncho, kAlto);
        QStringList textos;
        const QList<ResidenteModel> lista = leer();
        textos.reserve(lista.size());
        for (const ResidenteModel &r : lista)
            textos.append(r.nombre + QLatin1Char('\n') + TarjetaResidente::linea(r));
        modelo->setStringList(textos);
        vista.show();
        vista.doItemsLayout();
        vista.viewport()->repaint();
        benchmark::DoNotOptimize(modelo->rowCount());
    }
}

} // namespace

BENCHMARK(BM_GrillaResidentes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_QListViewDesnudo)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RatioReporter informe;
    if (!correrIntercaladas(argc, argv, informe))
        return 1;
    informe.printRatio("2,000 residents read, laid out and painted, the screen's grid against a bare QListView",
                       "BM_GrillaResidentes", "BM_QListViewDesnudo", 1.5, "ms");
    benchmark::Shutdown();
    return 0;
}
