#pragma once
// The customer's discount on a sale: a whole-number percentage of the subtotal, in cents. The total
// the cashier charges and the total a sale stored offline keeps both come from here, so they never
// differ by a cent.
//
//     const ImporteConDescuento i = conDescuento(subtotal, cliente.porcentajeDescuento);
//     // i.descuento: what is taken off; i.total: what is charged

#include <QtGlobal>

struct ImporteConDescuento
{
    qint64 descuento = 0; // the percentage of the subtotal, rounded half away from zero
    qint64 total = 0; // subtotal - descuento, never below 0 nor above the subtotal
};

// Worked out exactly in integers: a subtotal up to the amounts' bound (core/importes.h) and any
// percentage give the cent a hand calculation gives.
ImporteConDescuento conDescuento(qint64 subtotal, qint64 porcentaje);
