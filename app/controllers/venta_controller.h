#pragma once
// The sale being confirmed at the point of sale: ventaControllerProvider holds it (none, loading,
// the registered sale, online or offline, or the failure), kept for the run so it survives leaving
// the point of sale. Its changes go through VentaController (ventaControllerNotifierProvider).
//
//     auto ventas = container.read(ventaControllerNotifierProvider);
//     launch(this, [ventas, venta]() { return ventas->confirmar(venta); });

#include "core/state/state.h"
#include "models/venta_model.h"
#include "services/ventas_repository.h"

#include <QCoro/QCoroTask>

#include <optional>

using VentaState = state::AsyncValue<std::optional<VentaModel>>;

class VentaController : public state::Controller
{
public:
    using state::Controller::Controller;

    // Registers the sale. Without an id it takes the cart's current attempt id, so every retry of
    // one cart is one sale for the service. A registered sale empties the cart (and its Point
    // charge) whether or not the point of sale is shown, waits in ventaPorMostrarProvider for its
    // result dialog, closes that attempt, refreshes the cash register and then the notices. Never throws: a failure (the service's refusal with its
    // message, say) goes into the state, and the cart and its attempt stay for a retry.
    QCoro::Task<> confirmar(NuevaVenta venta);
    // Back to no sale ("Nueva venta").
    void limpiar();
};
