#pragma once
// "Ventas": four panels on one page. The totals of today, this week, this month and this year split
// by payment method; the best-selling products of a chosen period; the operations (the first page
// of sales, with a status filter and the way to the Point charges); the totals of the last months
// as a bar chart. On windows wider than 900 the panels make a two-by-two grid of bordered boxes of
// equal size; at 900 or less they follow one another in one scrolling column.
//
// Each panel reads its own entries and fails on its own. The title row's refresh (and F5)
// invalidates the list, the period totals, the ranking and the monthly totals, in that order, and
// ends at once.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/venta_model.h"
#include "models/ventas_estadisticas_model.h"

#include <QList>

class GraficoMensual;
class QGridLayout;
class QPushButton;
class QScrollArea;
class VistaAsincrona;
class VistaLista;

class VentasListScreen : public AppScaffold
{
    Q_OBJECT
public:
    struct FilaRanking
    {
        int posicion = 0;
        ProductoMasVendidoModel producto;
        bool operator==(const FilaRanking &) const = default;
    };

    explicit VentasListScreen(QWidget *parent = nullptr);

    // True while the panels make the grid (the window is wider than 900).
    bool cuadrantes() const { return cuadrantes_; }

    // What a best seller's row shows: the position on a teal disc, the description, "N vendidos"
    // and the total sold.
    static DatosTarjeta tarjetaRanking(const FilaRanking &fila);

    const ModeloLista<VentaModel> *operaciones() const { return operaciones_; }
    const ModeloLista<FilaRanking> *ranking() const { return ranking_; }
    VistaLista *listaOperaciones() const { return listaOperaciones_; }
    VistaAsincrona *vistaEstadisticas() const { return vistaEstadisticas_; }
    VistaAsincrona *vistaOperaciones() const { return vistaOperaciones_; }
    VistaAsincrona *vistaRanking() const { return vistaRanking_; }
    VistaAsincrona *vistaTendencia() const { return vistaTendencia_; }
    GraficoMensual *grafico() const { return grafico_; }
    QList<QPushButton *> chipsFiltro() const { return chipsFiltro_; }
    QList<QPushButton *> chipsPeriodo() const { return chipsPeriodo_; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QWidget *estadisticasContent();
    QWidget *operacionesContent();
    QWidget *productosContent();
    QWidget *tendenciaMensualContent();
    // The grid or the column, by the window's width.
    void disponer();
    // In the column, the totals' box takes the height of its cards.
    void ajustarEstadisticas();

    bool cuadrantes_ = false;
    bool dispuesto_ = false;
    QScrollArea *hoja_;
    QGridLayout *grilla_;
    QList<QWidget *> paneles_;
    QScrollArea *areaEstadisticas_ = nullptr;
    QWidget *contenidoRanking_ = nullptr;
    QWidget *contenidoOperaciones_ = nullptr;
    QWidget *contenidoTendencia_ = nullptr;

    ModeloLista<VentaModel> *operaciones_;
    ModeloLista<FilaRanking> *ranking_;
    VistaLista *listaOperaciones_ = nullptr;
    VistaAsincrona *vistaEstadisticas_ = nullptr;
    VistaAsincrona *vistaOperaciones_ = nullptr;
    VistaAsincrona *vistaRanking_ = nullptr;
    VistaAsincrona *vistaTendencia_ = nullptr;
    GraficoMensual *grafico_ = nullptr;
    QList<QPushButton *> chipsFiltro_;
    QList<QPushButton *> chipsPeriodo_;
    QList<QWidget *> tarjetas_;
};
