#pragma once
// One line of the cart of the sale being prepared (controllers/cart_notifier.h keeps the lines).

#include "core/importes.h"
#include "models/articulo_model.h"

struct CartItem
{
    ArticuloModel articulo; // as first added: its id names the line, its precioVigente prices it
    qint64 cantidad = 1; // at least 1 while the line is in the cart

    // Price × quantity in cents, checked (core/importes.h): none when it does not fit.
    std::optional<qint64> importe() const { return importes::linea(cantidad, articulo.precioVigente); }
    // importe() of a line of the cart, which always has one: CartNotifier refuses any change that
    // would leave a line, or the cart's total, without one.
    qint64 subtotalCentavos() const { return importe().value_or(0); }

    bool operator==(const CartItem &) const = default;
};

// What a Point terminal settled for the cart's sale: the payment intent's id, or "manual" (registered
// without the terminal), and the amount, in cents, it was for. It stays with the cart until the sale
// is registered or the cart is emptied.
struct CobroPoint
{
    QString referencia;
    qint64 monto = 0;

    bool esManual() const { return referencia == QLatin1String("manual"); }
    bool operator==(const CobroPoint &) const = default;
};
