#pragma once
// "Cobros con Point": the charges made on the business's Point terminals, in the service's order,
// page by page, with a filter chip per state ("Todos", "Aprobados", "Rechazados", "Cancelados",
// "Pendientes", "Devueltos", "Sin venta"). A charge approved on a terminal that no sale records
// says so; a charge with a sale opens that sale.
//
// The list is the kit's paged list (ListaPaginada): a slow page of an old filter never mixes into
// the list of a new one; the last row asks for the next page ("Cargar más") or for the one that
// failed ("Reintentar"); a failure with nothing listed shows "No pudimos cargar los cobros." with
// "Reintentar". The title row's refresh (and F5) reloads from page 1. Nothing is kept between visits.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/lista_paginada.h"
#include "models/mercado_pago_model.h"

#include <QCoro/QCoroTask>
#include <QPointer>

#include <optional>

class QButtonGroup;
class QLabel;
class QPushButton;
class VistaLista;
namespace state {
class Container;
}

class PointCobrosScreen : public AppScaffold
{
    Q_OBJECT
public:
    // A row of the list: a charge, or the last row that loads the next page.
    using Fila = ListaPaginada<PointCobroModel>::Fila;

    explicit PointCobrosScreen(QWidget *parent = nullptr);

    // The chips: key (none for "Todos") and label, in order.
    static const QList<std::pair<std::optional<QString>, QString>> &filtros();
    // What a charge's row shows: "$1234.56 · Aprobado" over its date and user, its sale and its
    // Mercado Pago payment, with the state's icon and colour.
    static DatosTarjeta tarjetaDe(const PointCobroModel &cobro);
    // "05/03/2025 09:07", or empty without a time.
    static QString fecha(const std::optional<QDateTime> &momento);

    // Chooses a chip's filter (also the chosen one): empties the list and loads page 1.
    void elegirFiltro(const std::optional<QString> &filtro);
    // Loads page 1 (reiniciar) or the page after the current one; ends when the reply is in.
    QCoro::Task<> cargar(bool reiniciar = true);

    const ModeloLista<Fila> *filas() const;
    VistaLista *lista() const;
    QList<QPushButton *> chips() const;
    QLabel *textoVacio() const;
    QPushButton *reintentar() const;
    bool cargando() const;
    bool hayMas() const;

private:
    void abrir(const PointCobroModel &cobro);

    QPointer<state::Container> contenedor_;
    ListaPaginada<PointCobroModel> *cobros_;
    QButtonGroup *grupo_;
};
