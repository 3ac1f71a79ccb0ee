// A long list on the screen kit beside Qt's bare list: 10,000 rows filled into a model, shown in a
// QListView, its window exposed and scrolled from top to bottom one viewport's height of pixels at a
// time, each page painted. The kit's cards (ModeloLista, DelegadoTarjeta, ListaTarjetas) against a
// QStringListModel with the same two lines per row in a plain QListView whose rows are as tall as the
// kit's (one height, measured once): both sides scroll through the same pixels, and the paints of
// each are printed. And the kit's refresh of one changed row among the 10,000.
//
//   QT_QPA_PLATFORM=offscreen bench_listas

#include "core/widgets/modelo_lista.h"
#include "core/widgets/vista_lista.h"

#include <QApplication>
#include <QListView>
#include <QStringListModel>

#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include "recorrer_lista.h"

namespace {

constexpr int kFilas = 10000;

struct Articulo
{
    QString id;
    QString titulo;
    QString detalle;
    bool operator==(const Articulo &) const = default;
};

const QList<Articulo> &articulos()
{
    static const QList<Articulo> lista = [] {
        QList<Articulo> a;
        a.reserve(kFilas);
        for (int i = 0; i < kFilas; ++i)
            a.append({QString::number(i), QStringLiteral("Artículo %1 de almacén").arg(i),
                      QStringLiteral("Rubro %1 · Marca %2 · stock %3").arg(i % 13).arg(i % 97).arg(i % 50)});
        return a;
    }();
    return lista;
}

ModeloLista<Articulo> *modeloTarjetas(QObject *parent)
{
    return new ModeloLista<Articulo>([](const Articulo &a) { return a.id; },
                                     [](const Articulo &a) {
                                         return DatosTarjeta {.titulo = a.titulo,
                                                         .subtitulo = a.detalle,
                                                         .icono = QStringLiteral("inventory"),
                                                         .chevron = true};
                                     },
                                     parent);
}

// The last walk of each side, printed after the figures.
Recorrido recorridoKit;
Recorrido recorridoDesnudo;

void BM_TarjetasDelKit(benchmark::State &state)
{
    for (auto _ : state) {
        ListaTarjetas vista(DelegadoTarjeta::Estilo::fila);
        ModeloLista<Articulo> *modelo = modeloTarjetas(&vista);
        vista.setModel(modelo);
        modelo->setFilas(articulos());
        recorridoKit = recorrerLista(vista);
    }
    state.counters["pinturas"] = recorridoKit.pinturas;
}

// The height of the kit's rows, measured on a list of the kit of the benchmark's width.
int altoDeFilaDelKit()
{
    static const int alto = [] {
        ListaTarjetas vista(DelegadoTarjeta::Estilo::fila);
        ModeloLista<Articulo> *modelo = modeloTarjetas(&vista);
        vista.setModel(modelo);
        modelo->setFilas(articulos().mid(0, 1));
        vista.resize(800, 600);
        return vista.sizeHintForRow(0);
    }();
    return alto;
}

void BM_QStringListModel(benchmark::State &state)
{
    const int alto = altoDeFilaDelKit();
    for (auto _ : state) {
        // The texts are made in the timed part, as the kit makes its cards' from the rows.
        QStringList textos;
        textos.reserve(articulos().size());
        for (const Articulo &a : articulos())
            textos << a.titulo + QLatin1Char('\n') + a.detalle;
        QListView vista;
        comoLaListaDelKit(vista, alto);
        auto *modelo = new QStringListModel(&vista);
        vista.setModel(modelo);
        modelo->setStringList(textos);
        recorridoDesnudo = recorrerLista(vista);
    }
    state.counters["pinturas"] = recorridoDesnudo.pinturas;
}

// A refresh that brings the same rows (10,000 or 100,000) with one of them changed, as a read that
// follows its input brings them: a new list each time.
void BM_RefrescoDeUnaFila(benchmark::State &state)
{
    const int n = int(state.range(0));
    QList<Articulo> filas;
    filas.reserve(n);
    for (int i = 0; i < n; ++i)
        filas.append(articulos().at(i % kFilas));
    for (int i = 0; i < n; ++i)
        filas[i].id = QString::number(i);
    QObject dueno;
    ModeloLista<Articulo> *modelo = modeloTarjetas(&dueno);
    modelo->setFilas(filas);
    int vuelta = 0;
    for (auto _ : state) {
        state.PauseTiming();
        QList<Articulo> cambiada = filas;
        cambiada[n / 2].detalle = QStringLiteral("stock %1").arg(++vuelta);
        state.ResumeTiming();
        modelo->setFilas(std::move(cambiada));
    }
}

} // namespace

BENCHMARK(BM_TarjetasDelKit)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_QStringListModel)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_RefrescoDeUnaFila)
        ->Arg(10000)
        ->Arg(100000)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime()
        ->Repetitions(5)
        ;

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RatioReporter informe;
    if (!correrIntercaladas(argc, argv, informe))
        return 1;
    informe.printRatio("10,000 rows filled, shown and scrolled, kit cards against a QStringListModel", "BM_TarjetasDelKit",
                       "BM_QStringListModel", 2.0, "ms");
    imprimirPinturas("10,000 rows", recorridoKit, recorridoDesnudo);
    informe.printFigure("refresh of one changed row among 10,000", "BM_RefrescoDeUnaFila/10000", 5.0, "ms");
    informe.printFigure("refresh of one changed row among 100,000", "BM_RefrescoDeUnaFila/100000", 5.0, "ms");
    benchmark::Shutdown();
    return 0;
}
