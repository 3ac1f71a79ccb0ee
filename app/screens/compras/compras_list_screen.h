#pragma once
// The purchases' section, "Compras": the first page of purchases in the service's order, a purchase's
// detail on a click, and "Nueva compra" for users allowed to enter purchases.

#include "core/widgets/pantalla_lista.h"
#include "models/proveedor_model.h"
#include "screens/comun/compra_list_item.h"


class ComprasListScreen : public PantallaLista<CompraModel>
{
    Q_OBJECT
public:
    explicit ComprasListScreen(QWidget *parent = nullptr);
    ~ComprasListScreen() override;

    const ModeloLista<CompraModel> *compras() const { return modelo(); }
};
