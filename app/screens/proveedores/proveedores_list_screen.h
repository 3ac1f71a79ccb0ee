#pragma once
// The suppliers' section, "Proveedores": a search on the service at every keystroke (the search in
// force outlives the page, and the field shows it when the page opens again), one row per supplier of
// the first page, a supplier's detail on a click, and "Nuevo proveedor" for users allowed to change
// suppliers.

#include "core/widgets/pantalla_lista.h"
#include "models/proveedor_model.h"


// One supplier as a row: the name; the CUIT and the telephone that it has, joined with " · ";
// "Inactivo" in red for a supplier that is not active.
namespace ProveedorListItem {
QString subtitulo(const ProveedorModel &proveedor);
DatosTarjeta tarjeta(const ProveedorModel &proveedor);
} // namespace ProveedorListItem

class ProveedoresListScreen : public PantallaLista<ProveedorModel>
{
    Q_OBJECT
public:
    explicit ProveedoresListScreen(QWidget *parent = nullptr);
    ~ProveedoresListScreen() override;

    const ModeloLista<ProveedorModel> *proveedores() const { return modelo(); }
};
