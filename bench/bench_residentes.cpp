// The residents' grid beside a bare list view: 2,000 residents, from the service's reply (bytes) to
// the grid painted and scrolled to its end. The screen's grid (ModeloLista, GrillaResidentes with
// its painting delegate) against the same cards' texts in a QStringListModel shown by a plain
// QListView as a grid, in the same run, at the same size, with the same columns and card height:
// each window exposed, then scrolled one viewport's height of pixels at a time, each page painted;
// each side's paints are printed.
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
#include "recorrer_lista.h"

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

// The last walk of each side, printed after the figures.
Recorrido recorridoGrilla;
Recorrido recorridoDesnudo;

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
        recorridoGrilla = recorrerLista(grilla, QSize(kAncho, kAlto));
        benchmark::DoNotOptimize(grilla.columnas());
    }
    state.counters["pinturas"] = recorridoGrilla.pinturas;
}

// The bare baseline: the same data read the same way, the same two lines of each card in a
// QStringListModel shown by a plain QListView as a grid of the same columns and card height, laid out
// and painted at the same size.
// The cell of the screen's grid at the benchmark's size (its columns share the width the scroll bar
// leaves), which the bare grid takes as its own: both then scroll through the same rows.
QSize celdaDeLaGrilla()
{
    static const QSize celda = [] {
        ModeloLista<ResidenteModel> modelo([](const ResidenteModel &r) { return r.id; },
                                           [](const ResidenteModel &) { return DatosTarjeta {}; });
        GrillaResidentes grilla(&modelo);
        grilla.resize(kAncho, kAlto);
        grilla.show();
        return grilla.gridSize();
    }();
    return celda;
}

void BM_QListViewDesnudo(benchmark::State &state)
{
    const QSize celda = celdaDeLaGrilla();
    for (auto _ : state) {
        QListView vista;
        auto *modelo = new QStringListModel(&vista);
        vista.setViewMode(QListView::IconMode);
        vista.setMovement(QListView::Static);
        vista.setResizeMode(QListView::Adjust);
        vista.setUniformItemSizes(true);
        vista.setGridSize(celda);
        vista.setModel(modelo);
        vista.resize(kAncho, kAlto);
        QStringList textos;
        const QList<ResidenteModel> lista = leer();
        textos.reserve(lista.size());
        for (const ResidenteModel &r : lista)
            textos.append(r.nombre + QLatin1Char('\n') + TarjetaResidente::linea(r));
        modelo->setStringList(textos);
        recorridoDesnudo = recorrerLista(vista, QSize(kAncho, kAlto));
        benchmark::DoNotOptimize(modelo->rowCount());
    }
    state.counters["pinturas"] = recorridoDesnudo.pinturas;
}

} // namespace

BENCHMARK(BM_GrillaResidentes)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_QListViewDesnudo)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RatioReporter informe;
    if (!correrIntercaladas(argc, argv, informe))
        return 1;
    informe.printRatio("2,000 residents read, laid out, painted and scrolled, the screen's grid against a bare QListView",
                       "BM_GrillaResidentes", "BM_QListViewDesnudo", 1.5, "ms");
    imprimirPinturas("2,000 residents", recorridoGrilla, recorridoDesnudo);
    benchmark::Shutdown();
    return 0;
}
