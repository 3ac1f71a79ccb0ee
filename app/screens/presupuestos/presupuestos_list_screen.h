#pragma once
// The quotes' section: the first page of quotes as the service sends it, one row each (number, date,
// customer, total, state), a quote's detail on a click, and "Nuevo presupuesto" for users who may
// sell. A saved new quote opens its detail above the list.

#include "core/widgets/pantalla_lista.h"
#include "models/presupuesto_model.h"


// One quote as a row: "Presupuesto #N"; the date ("-" without one) and " · " the customer's name;
// the total at the right end and the state as a chip.
namespace PresupuestoListItem {
DatosTarjeta tarjeta(const PresupuestoModel &presupuesto);
QString subtitulo(const PresupuestoModel &presupuesto);
} // namespace PresupuestoListItem

class PresupuestosListScreen : public PantallaLista<PresupuestoModel>
{
    Q_OBJECT
public:
    static constexpr int kAnchoMaximo = 900;

    explicit PresupuestosListScreen(QWidget *parent = nullptr);
    ~PresupuestosListScreen() override;

    const ModeloLista<PresupuestoModel> *presupuestos() const { return modelo(); }

    void nuevoPresupuesto();
};
