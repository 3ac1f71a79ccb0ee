#pragma once
// A purchase as the lists show it: the purchases' section and a supplier's page.

#include "core/widgets/modelo_lista.h"
#include "models/proveedor_model.h"

#include <QString>

// The payment method of a purchase, by the label every payment method has (etiquetaFormaPago):
// "Efectivo", "Tarjeta", "Transferencia", "Cuenta corriente"...; a code it does not know as words.
QString etiquetaFormaPagoCompra(const QString &formaPago);

// One purchase as a row: the supplier's name (or "Compra"); the date ("-" without one), the payment
// method and "Fact. " with the invoice number joined with " · "; the total, and "Anulada" in red for
// a voided purchase.
namespace CompraListItem {
QString fecha(const CompraModel &compra);
QString subtitulo(const CompraModel &compra);
DatosTarjeta tarjeta(const CompraModel &compra);
} // namespace CompraListItem
