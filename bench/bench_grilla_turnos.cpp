// The week's roster of 100 staff members, from the service's reply to the grid drawn on screen,
// beside the same cells in a bare QStandardItemModel and QTableView, in the same run: the reply's
// bytes are decoded and read into the roster, the grid is filled, shown and painted once whole.
//
//   QT_QPA_PLATFORM=offscreen bench_grilla_turnos
// Target: the grid within 1.5 times the bare labels.

#include "core/json/json_reader.h"
#include "models/personal_model.h"
#include "screens/personal/grilla_turnos.h"

#include <QApplication>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>

#include <benchmark/benchmark.h>

#include "ratio_reporter.h"

namespace {

constexpr int kPersonas = 100;
const QDate kLunes(2026, 12, 14);

// The reply: four shifts, 100 people, each working one or two shifts most days.
const QByteArray &respuesta()
{
    static const QByteArray bytes = [] {
        Json franjas = Json::array();
        const char *nombres[] = {"Mañana", "Tarde", "Noche", "Franquero"};
        const char *colores[] = {"#E8A23C", "#3D8FD1", "#6B4E9B", "#4F9D6E"};
        for (int f = 0; f < 4; ++f)
            franjas.push_back(Json {{"id", "fr-" + std::to_string(f)}, {"nombre", nombres[f]}, {"hora_inicio", "06:00"},
                                    {"hora_fin", "14:00"}, {"color", colores[f]}});
        Json personal = Json::array();
        Json turnos = Json::array();
        for (int p = 0; p < kPersonas; ++p) {
            const std::string id = "per-" + std::to_string(p);
            personal.push_back(Json {{"id", id}, {"nombre", "Persona número " + std::to_string(p) + " del equipo"},
                                     {"puesto", p % 3 ? "Cuidador/a" : "Enfermería"}, {"activo", true}});
            for (int d = 0; d < 7; ++d) {
                if ((p + d) % 7 == 6)
                    continue; // a day off
                const std::string fecha = kLunes.addDays(d).toString(Qt::ISODate).toStdString();
                turnos.push_back(Json {{"personal_id", id}, {"fecha", fecha}, {"franja_id", "fr-" + std::to_string((p + d) % 4)}});
                if ((p * d) % 5 == 0)
                    turnos.push_back(Json {{"personal_id", id}, {"fecha", fecha}, {"franja_id", "fr-" + std::to_string((p + d + 1) % 4)}});
            }
        }
        return json::dump(Json {{"franjas", franjas}, {"personal", personal}, {"turnos", turnos}});
    }();
    return bytes;
}

void pintarEntero(QWidget &w)
{
    w.show();
    w.repaint();
    QCoreApplication::processEvents();
}

void BM_GrillaTurnos(benchmark::State &state)
{
    for (auto _ : state) {
        const GrillaTurnosModel g = GrillaTurnosModel::fromJson(json::parse(respuesta()));
        TablaGrilla tabla;
        tabla.mostrar(g, kLunes, kLunes.addDays(2), true);
        tabla.resize(TablaGrilla::kAnchoNombre + 7 * TablaGrilla::kAnchoDia + 8, tabla.height());
        pintarEntero(tabla);
        benchmark::DoNotOptimize(tabla.modelo()->rowCount());
    }
}

// The bare baseline: the same cells (the header, one row per person with name and position, then the
// shifts of each day as text, and the coverage row) in a QStandardItemModel shown by a plain
// QTableView with the same column widths, shown and painted once whole.
void BM_QTableViewDesnudo(benchmark::State &state)
{
    for (auto _ : state) {
        const GrillaTurnosModel g = GrillaTurnosModel::fromJson(json::parse(respuesta()));
        QTableView tabla;
        auto *modelo = new QStandardItemModel(int(g.personal.size()) + 1, 8, &tabla);
        QStringList cabecera {QStringLiteral("Personal")};
        for (int d = 0; d < 7; ++d)
            cabecera << GrillaTurnos::encabezadoDia(kLunes.addDays(d));
        modelo->setHorizontalHeaderLabels(cabecera);
        int fila = 0;
        for (const PersonalModel &p : g.personal) {
            modelo->setItem(fila, 0, new QStandardItem(p.nombre + QLatin1Char('\n') + p.puesto));
            for (int d = 0; d < 7; ++d) {
                QStringList nombres;
                const QSet<QString> ids = g.de(p.id, kLunes.addDays(d));
                for (const FranjaModel &f : g.franjas) {
                    if (ids.contains(f.id))
                        nombres << f.nombre;
                }
                modelo->setItem(fila, d + 1, new QStandardItem(nombres.join(QLatin1Char(' '))));
            }
            ++fila;
        }
        for (int d = 0; d < 7; ++d) {
            QStringList lineas;
            for (const FranjaModel &f : g.franjas)
                lineas << GrillaTurnos::lineaCobertura(f, GrillaTurnos::cobertura(g, f.id, kLunes.addDays(d)));
            modelo->setItem(fila, d + 1, new QStandardItem(lineas.join(QLatin1Char('\n'))));
        }
        tabla.setModel(modelo);
        tabla.setColumnWidth(0, TablaGrilla::kAnchoNombre);
        for (int d = 0; d < 7; ++d)
            tabla.setColumnWidth(d + 1, TablaGrilla::kAnchoDia);
        tabla.resize(TablaGrilla::kAnchoNombre + 7 * TablaGrilla::kAnchoDia + 8,
                     tabla.verticalHeader()->length() + tabla.horizontalHeader()->height() + 8);
        pintarEntero(tabla);
        benchmark::DoNotOptimize(modelo->rowCount());
    }
}

} // namespace

BENCHMARK(BM_GrillaTurnos)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);
BENCHMARK(BM_QTableViewDesnudo)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5);

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RatioReporter informe;
    if (!correrIntercaladas(argc, argv, informe))
        return 1;
    informe.printRatio("roster of 100 staff read, filled and painted whole, the grid against a bare QTableView",
                       "BM_GrillaTurnos", "BM_QTableViewDesnudo", 1.5, "ms");
    benchmark::Shutdown();
    return 0;
}
