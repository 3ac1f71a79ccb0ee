#pragma once
// One credit note as a row of the credit-note list: "NC #12 — venta #1342" ("-" without the sale's
// number), the date ("-" without one) and the reason, and at the end "-$" with the total in bold.

#include "core/widgets/tarjeta.h"
#include "models/nota_credito_model.h"

namespace NotaCreditoListItem {

QString titulo(const NotaCreditoModel &nota);
QString subtitulo(const NotaCreditoModel &nota);
// "-$2500.00" for a total of 250000 cents.
QString importe(const NotaCreditoModel &nota);
DatosTarjeta tarjeta(const NotaCreditoModel &nota);

} // namespace NotaCreditoListItem
