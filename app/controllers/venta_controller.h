#pragma once
// The sale being confirmed at the point of sale: ventaControllerProvider holds it (none, loading,
// the registered sale, online or offline, or the failure), kept for the run so it survives leaving
// the point of sale. Its changes go through VentaController (ventaControllerNotifierProvider).
//
//     auto ventas = container.read(ventaControllerNotifierProvider);
//     launch(this, [ventas, venta]() { return ventas->confirmar(venta); });

#include "core/state/state.h"
#include "models/cliente_model.h"
#include "models/descuento.h"
#include "models/venta_model.h"
#include "services/ventas_repository.h"

#include <QCoro/QCoroTask>

#include <optional>

using VentaState = state::AsyncValue<std::optional<VentaModel>>;

// What "Cobrar" may go on with (VentaController::cobro): the text that refuses the sale, or its
// total and the Point charge it carries.
struct CobroVenta
{
    std::optional<QString> rechazo; // set: nothing is charged nor sent; the screen shows it
    qint64 total = 0; // what the cashier charges, discount included
    std::optional<CobroPoint> point; // the terminal's charge for this method and total, or "manual"
};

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

    // The cart's subtotal and what the customer's discount leaves of it (none: the final consumer).
    ImporteConDescuento total(const std::optional<ClienteModel> &cliente) const;
    // Whether the cart's sale may be charged with `formaPago` to `cliente`: a sale on current account
    // names a customer, and a charge the terminal approved holds only for the card and the total it
    // was for. A "Registrar sin Point" held for another method or total is dropped here.
    CobroVenta cobro(const QString &formaPago, const std::optional<ClienteModel> &cliente);
    // The sale that registers the cart's lines with what cobro() allowed.
    static NuevaVenta venta(const QString &formaPago, const std::optional<ClienteModel> &cliente, bool facturar,
                            QList<CartItem> lineas, const std::optional<CobroPoint> &point);
};
