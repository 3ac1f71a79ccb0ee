#pragma once
// The purchases' section, "Compras": the first page of purchases in the service's order, a purchase's
// detail on a click, and "Nueva compra" for users allowed to enter purchases.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/proveedor_model.h"

#include "core/state/state.h"

class QPushButton;
class VistaAsincrona;
class VistaLista;

// The payment method of a purchase: "Efectivo", "Tarjeta", "Cuenta corriente"; any other value as
// the service sent it.
QString etiquetaFormaPagoCompra(const QString &formaPago);

// One purchase as a row: the supplier's name (or "Compra"); the date ("-" without one), the payment
// method and "Fact. " with the invoice number joined with " · "; the total, and "Anulada" in red for
// a voided purchase.
namespace CompraListItem {
QString fecha(const CompraModel &compra);
QString subtitulo(const CompraModel &compra);
DatosTarjeta tarjeta(const CompraModel &compra);
} // namespace CompraListItem

class ComprasListScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ComprasListScreen(QWidget *parent = nullptr);
    ~ComprasListScreen() override;

    QPushButton *botonNuevo() const { return nuevo_; }
    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }
    const ModeloLista<CompraModel> *compras() const { return compras_; }

private:
    void mostrarUsuario();

    ModeloLista<CompraModel> *compras_;
    QPushButton *nuevo_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
    state::Watch usuario_;
};
