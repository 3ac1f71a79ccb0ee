// The article list against 10,000 articles from the fake service on loopback, each figure beside a
// bare baseline in the same run:
//  (a) the baseline: the same GET on a bare QNetworkAccessManager, its body parsed; for (b), also its
//      articles decoded as the screen decodes them, their two lines put in place of the shorter
//      text's rows of a QStringListModel in a plain QListView of the list's size, and that painted;
//  (b) a six-letter search typed into the list screen one key every 100 ms: from the last key to
//      its rows painted, against (a) for that text (target 1.5x or less);
//  (c) the whole list on the screen painted and scrolled a page at a time, against a bare
//      QListView of the list's size holding the same rows (their two lines, each row as tall as the
//      screen's) painted and scrolled alike (target 2x or less, as the kit's other lists), each
//      side's paints printed, and the screen's slowest page (target 16 ms or less). The GET of the
//      whole list, bare, is printed beside it as a figure of its own.
//
//   QT_QPA_PLATFORM=offscreen bench_articulos
//
// Under callgrind the timed parts of (a) and (b) alone are counted: with --collect-atstart=no and
// --benchmark_filter=GetPelado_Busqueda or =BusquedaTecleada, the instructions of one side.

#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "fake_platform.h"
#include "fake_service.h"
#include "providers/articulos_providers.h"
#include "screens/articulos/articulos_list_screen.h"
#include "screens/articulos/widgets/articulo_filas.h"
#include "sesion_de_prueba.h"
#include "test_helpers.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QListView>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QScrollBar>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrlQuery>

#include <benchmark/benchmark.h>

#include "ratio_reporter.h"
#include "recorrer_lista.h"

#include <chrono>
#include <cstdio>
#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#define MEDIR_CALLGRIND(x) x
#else
#define MEDIR_CALLGRIND(x)
#endif
#include <functional>
#include <memory>

namespace {

constexpr int kArticulos = 10000;
const QString kBusqueda = QStringLiteral("yerbam");
const char *const kMarcas[] = {"Norte", "Sierra", "Playadito", "Taragüí", "Criollitas", "Plenitud", "Hipoglós"};

// Every 50th article is a "Yerba mate"; every 7th a "Yerba" of another kind, so that each prefix of
// the search finds more rows than the whole text does.
const QList<Json> &articulos()
{
    static const QList<Json> lista = [] {
        QList<Json> a;
        a.reserve(kArticulos);
        for (int i = 0; i < kArticulos; ++i) {
            std::string descripcion = i % 50 == 0 ? "Yerba mate suave " : i % 7 == 0 ? "Yerba compuesta " : "Artículo de almacén ";
            descripcion += std::to_string(i);
            const bool promo = i % 11 == 0;
            a.append(Json {{"id", "art-" + std::to_string(i)},
                           {"descripcion", descripcion},
                           {"codigo_barras", std::to_string(7790000000000LL + i)},
                           {"codigo_interno", nullptr},
                           {"marca", kMarcas[i % 7]},
                           {"rubro", "Almacén"},
                           {"imagen_url", nullptr},
                           {"precio_costo", 10000 + i},
                           {"precio_venta", 20000 + i},
                           {"precio_promocional", promo ? Json(15000 + i) : Json(nullptr)},
                           {"promocion_desde", nullptr},
                           {"promocion_hasta", nullptr},
                           {"stock_actual", i % 40},
                           {"stock_minimo", i % 3 ? Json(5) : Json(nullptr)},
                           {"alicuota_iva", 21},
                           {"activo", true},
                           {"precio_vigente", promo ? 15000 + i : 20000 + i},
                           {"promocion_vigente", promo}});
        }
        return a;
    }();
    return lista;
}

FakeService &servicio()
{
    static FakeService *s = [] {
        auto *creado = new FakeService;
        creado->on("GET", QStringLiteral("/gestion/api/articulos")).handle([](const FakeRequest &r) {
            const QString buscado = r.queryValue(QStringLiteral("search")).toLower();
            Json data = Json::array();
            for (const Json &a : articulos()) {
                if (buscado.isEmpty()
                    || QString::fromStdString(a["descripcion"].get<std::string>()).toLower().contains(buscado))
                    data.push_back(a);
            }
            const auto n = data.size();
            return FakeResponse::json(200, Json {{"data", std::move(data)}, {"current_page", 1}, {"last_page", 1}, {"total", n}});
        });
        return creado;
    }();
    return *s;
}

// One bare GET, waited for with a local event loop, its body parsed.
Json leerPelado(QNetworkAccessManager &red, const QUrl &url)
{
    QNetworkRequest pedido(url);
    pedido.setRawHeader("Accept", "application/json");
    QNetworkReply *respuesta = red.get(pedido);
    QEventLoop bucle;
    QObject::connect(respuesta, &QNetworkReply::finished, &bucle, &QEventLoop::quit);
    bucle.exec();
    const QByteArray cuerpo = respuesta->readAll();
    respuesta->deleteLater();
    return Json::parse(cuerpo.constData(), cuerpo.constData() + cuerpo.size());
}

// (a): the bare GET, parsed.
void getPelado(benchmark::State &state, const QString &search)
{
    articulos(); // made once, before any timed reply
    QNetworkAccessManager red;
    QUrl url(servicio().url(QStringLiteral("/gestion/api/articulos")));
    if (!search.isEmpty())
        url.setQuery(QUrlQuery {{QStringLiteral("search"), search}});
    for (auto _ : state) {
        MEDIR_CALLGRIND(CALLGRIND_TOGGLE_COLLECT);
        const Json j = leerPelado(red, url);
        benchmark::DoNotOptimize(j["data"].size());
        MEDIR_CALLGRIND(CALLGRIND_TOGGLE_COLLECT);
    }
}

void BM_GetPelado_Todo(benchmark::State &state)
{
    getPelado(state, QString());
}

struct Pantalla
{
    QTemporaryDir dir;
    testkit::FakePlatform plataforma;
    state::Container contenedor {
            state::override(apiClientProvider,
                            [](state::Ref &) {
                                return std::make_shared<ApiClient>(servicio().url(QStringLiteral("/gestion/api")));
                            }),
            state::override(appDatabaseProvider,
                            [this](state::Ref &) { return std::make_shared<AppDatabase>(dir.path()); })};
    AppNavigator nav;
    ArticulosListScreen *lista;

    Pantalla()
    {
        testkit::sesionDePrueba(contenedor, testkit::usuarioDePrueba({QStringLiteral("modificar_articulos")}));
        lista = new ArticulosListScreen;
        nav.push(lista);
        nav.resize(1200, 800);
        nav.show();
    }
    QListView *vista() const { return qobject_cast<QListView *>(lista->lista()->vista()); }
    // The rows of `texto` are in the model (its read has ended) and painted.
    bool muestra(qsizetype filas)
    {
        const auto &v = contenedor.read(articulosListProvider);
        return !v.isLoading() && v.hasData() && lista->articulos()->rowCount() == filas;
    }
};

// The two lines of each article's row, as the screen's rows show them.
QStringList lineasDe(const QList<ArticuloModel> &filas)
{
    QStringList lineas;
    lineas.reserve(filas.size());
    for (const ArticuloModel &a : filas)
        lineas.append(a.descripcion + QLatin1Char('\n') + ArticuloListItem::subtitulo(a));
    return lineas;
}

// The articles of one reply of the list, decoded as the screen's read decodes them.
QList<ArticuloModel> decodificar(const Json &j)
{
    return PaginatedResponse<ArticuloModel>::fromJson(j, [](const Json &e) { return ArticuloModel::fromJson(e); }).data;
}

// (a) for (b): the same GET, decoded, its rows in place of those of the text one letter shorter (what
// the screen's list holds when the last key comes) in a bare model and view, and painted.
void BM_GetPelado_Busqueda(benchmark::State &state)
{
    articulos();
    QNetworkAccessManager red;
    QUrl url(servicio().url(QStringLiteral("/gestion/api/articulos")));
    url.setQuery(QUrlQuery {{QStringLiteral("search"), kBusqueda}});
    QUrl urlAntes(url);
    urlAntes.setQuery(QUrlQuery {{QStringLiteral("search"), kBusqueda.chopped(1)}});
    const QStringList antes = lineasDe(decodificar(leerPelado(red, urlAntes)));

    // The size the screen's list takes in its window.
    QSize tamano;
    {
        Pantalla p;
        testkit::waitUntil([&]() { return p.muestra(kArticulos); });
        tamano = p.vista()->size();
    }
    QListView vista;
    auto *modelo = new QStringListModel(&vista);
    vista.setModel(modelo);
    vista.resize(tamano);
    vista.show();
    if (!QTest::qWaitForWindowExposed(&vista)) // its first paint, before any timed one
        state.SkipWithError("the bare list was not shown");
    for (auto _ : state) {
        state.PauseTiming();
        modelo->setStringList(antes);
        vista.doItemsLayout();
        vista.viewport()->repaint();
        state.ResumeTiming();
        MEDIR_CALLGRIND(CALLGRIND_TOGGLE_COLLECT);
        modelo->setStringList(lineasDe(decodificar(leerPelado(red, url))));
        vista.doItemsLayout();
        vista.viewport()->repaint();
        MEDIR_CALLGRIND(CALLGRIND_TOGGLE_COLLECT);
        benchmark::DoNotOptimize(modelo->rowCount());
    }
}

qsizetype filasDe(const QString &texto)
{
    qsizetype n = 0;
    for (const Json &a : articulos())
        n += QString::fromStdString(a["descripcion"].get<std::string>()).toLower().contains(texto.toLower());
    return n;
}

// Runs the event loop until `listo` holds, checked after every batch of events: the moment the rows
// are in is seen at once, as the bare GET's loop sees its reply (a polled wait adds its own period).
void esperarA(const std::function<bool()> &listo, int limiteMs = 10000)
{
    QDeadlineTimer limite(limiteMs);
    QTimer despertar;
    despertar.start(limiteMs);
    while (!listo() && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void esperar(std::chrono::milliseconds ms)
{
    QEventLoop bucle;
    QTimer::singleShot(ms, &bucle, &QEventLoop::quit);
    bucle.exec();
}

// (b): from the last key to its rows painted.
void BM_BusquedaTecleada(benchmark::State &state)
{
    Pantalla p;
    const qsizetype esperadas = filasDe(kBusqueda);
    QList<qsizetype> antes; // the rows of each shorter prefix
    for (int i = 1; i < kBusqueda.size(); ++i)
        antes.append(filasDe(kBusqueda.left(i)));
    for (auto _ : state) {
        state.PauseTiming();
        p.lista->busqueda()->clear();
        testkit::waitUntil([&]() { return p.muestra(kArticulos); });
        for (int i = 0; i < kBusqueda.size() - 1; ++i) {
            QTest::keyClick(p.lista->busqueda(), kBusqueda.at(i).toLatin1());
            esperar(std::chrono::milliseconds(100));
            // Its rows are in long before the next key; under callgrind, far slower, they are
            // waited for, so that the last key finds the list as it is in a timed run.
            esperarA([&]() { return p.muestra(antes.at(i)); });
        }
        state.ResumeTiming();
        MEDIR_CALLGRIND(CALLGRIND_TOGGLE_COLLECT);
        QTest::keyClick(p.lista->busqueda(), kBusqueda.back().toLatin1());
        esperarA([&]() { return p.muestra(esperadas); });
        // What changed is painted now, as the event loop's next turn would paint it: the rows, or
        // the empty list's text when the search finds nothing.
        QCoreApplication::sendPostedEvents(&p.nav, QEvent::UpdateRequest);
        MEDIR_CALLGRIND(CALLGRIND_TOGGLE_COLLECT);
    }
}

// The slowest page of (c) over all its repetitions, and each side's last walk.
double pasoMasLento = 0;
Recorrido recorridoPantalla;
Recorrido recorridoDesnudo;

// (c): the whole list painted and scrolled a page at a time; its slowest page as a counter.
void BM_ListaCompletaDesplazada(benchmark::State &state)
{
    Pantalla p;
    p.lista->busqueda()->clear();
    testkit::waitUntil([&]() { return p.muestra(kArticulos); });
    if (!QTest::qWaitForWindowExposed(&p.nav))
        state.SkipWithError("the list screen was not shown");
    double pasoMaximo = 0;
    for (auto _ : state) {
        recorridoPantalla = pintarPaginas(*p.vista());
        pasoMaximo = std::max(pasoMaximo, recorridoPantalla.pasoMaximoMs);
    }
    state.counters["paso_max_ms"] = pasoMaximo;
    pasoMasLento = std::max(pasoMasLento, pasoMaximo);
    state.counters["pinturas"] = recorridoPantalla.pinturas;
}

// (c)'s baseline: the same 10,000 rows (their two lines, decoded before timing) in a bare model and
// view whose rows' area is the screen's list's, rows as tall as the screen's, exposed, then painted
// and scrolled alike.
void BM_ListaDesnudaDesplazada(benchmark::State &state)
{
    QSize tamano;
    int alto = 0;
    {
        Pantalla p;
        testkit::waitUntil([&]() { return p.muestra(kArticulos); });
        tamano = p.vista()->viewport()->size();
        alto = p.vista()->sizeHintForRow(0);
    }
    QNetworkAccessManager red;
    const QStringList lineas = lineasDe(decodificar(leerPelado(red, servicio().url(QStringLiteral("/gestion/api/articulos")))));
    // Its rows' area as large as the screen's list's (that one has no frame and may keep room below).
    QListView vista;
    vista.setFrameShape(QFrame::NoFrame);
    comoLaListaDelKit(vista, alto);
    vista.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    vista.setModel(new QStringListModel(lineas, &vista));
    if (!mostrarExpuesta(vista, tamano))
        state.SkipWithError("the bare list was not shown");
    vista.doItemsLayout();
    for (auto _ : state)
        recorridoDesnudo = pintarPaginas(vista);
    state.counters["pinturas"] = recorridoDesnudo.pinturas;
}

} // namespace

BENCHMARK(BM_GetPelado_Busqueda)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_BusquedaTecleada)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5)->Repetitions(3);
BENCHMARK(BM_GetPelado_Todo)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ListaCompletaDesplazada)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_ListaDesnudaDesplazada)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RatioReporter informe;
    if (!correrIntercaladas(argc, argv, informe))
        return 1;
    informe.printRatio("(b) búsqueda de seis letras, última tecla a filas pintadas", "BM_BusquedaTecleada",
                       "BM_GetPelado_Busqueda", 1.5, "ms");
    informe.printRatio("(c) lista entera pintada y desplazada, contra una lista desnuda de las mismas filas",
                       "BM_ListaCompletaDesplazada", "BM_ListaDesnudaDesplazada", 2.0, "ms");
    imprimirPinturas("(c) 10.000 artículos", recorridoPantalla, recorridoDesnudo);
    if (informe.median("BM_GetPelado_Todo"))
        std::printf("  · (a) GET pelado de la lista entera, leído: %s (no target)\n",
                    informe.describe("BM_GetPelado_Todo", "ms").c_str());
    if (pasoMasLento > 0)
        std::printf("(c) página más lenta: %.1f ms (target 16 ms or less) %s\n", pasoMasLento,
                    pasoMasLento <= 16.0 ? "met" : "MISSED");
    benchmark::Shutdown();
    return 0;
}
