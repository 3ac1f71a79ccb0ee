#pragma once
// One line of the cart of the sale being prepared (controllers/cart_notifier.h keeps the lines).

#include "models/articulo_model.h"

struct CartItem
{
    ArticuloModel articulo; // as first added: its id names the line, its precioVigente prices it
    qint64 cantidad = 1; // at least 1 while the line is in the cart

    double subtotalPesos() const { return double(articulo.precioVigente * cantidad) / 100.0; }
    qint64 subtotalCentavos() const { return articulo.precioVigente * cantidad; }

    bool operator==(const CartItem &) const = default;
};
