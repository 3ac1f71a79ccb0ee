#pragma once
// The quotes' section: the first page of quotes as the service sends it, one row each (number, date,
// customer, total, state), a quote's detail on a click, and "Nuevo presupuesto" for users who may
// sell. A saved new quote opens its detail above the list.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/presupuesto_model.h"

#include "core/state/state.h"

class QPushButton;
class VistaAsincrona;
class VistaLista;

// One quote as a row: "Presupuesto #N"; the date ("-" without one) and " · " the customer's name;
// the total at the right end and the state as a chip.
namespace PresupuestoListItem {
DatosTarjeta tarjeta(const PresupuestoModel &presupuesto);
QString subtitulo(const PresupuestoModel &presupuesto);
} // namespace PresupuestoListItem

class PresupuestosListScreen : public AppScaffold
{
    Q_OBJECT
public:
    static constexpr int kAnchoMaximo = 900;

    explicit PresupuestosListScreen(QWidget *parent = nullptr);
    ~PresupuestosListScreen() override;

    QPushButton *botonNuevo() const { return nuevo_; }
    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }
    const ModeloLista<PresupuestoModel> *presupuestos() const { return presupuestos_; }

    void _nuevo();

private:
    void mostrarUsuario();

    ModeloLista<PresupuestoModel> *presupuestos_;
    QPushButton *nuevo_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
    state::Watch usuario_;
};
