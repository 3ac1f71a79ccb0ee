#pragma once
// The purchases' section, "Compras": the first page of purchases in the service's order, a purchase's
// detail on a click, and "Nueva compra" for users allowed to enter purchases.

#include "core/widgets/pantalla_lista.h"
#include "models/proveedor_model.h"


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

class ComprasListScreen : public PantallaLista<CompraModel>
{
    Q_OBJECT
public:
    explicit ComprasListScreen(QWidget *parent = nullptr);
    ~ComprasListScreen() override;

    const ModeloLista<CompraModel> *compras() const { return modelo(); }
};
