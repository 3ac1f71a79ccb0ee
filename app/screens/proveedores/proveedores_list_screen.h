#pragma once
// The suppliers' section, "Proveedores": a search on the service at every keystroke (the search in
// force outlives the page, and the field shows it when the page opens again), one row per supplier of
// the first page, a supplier's detail on a click, and "Nuevo proveedor" for users allowed to change
// suppliers.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/proveedor_model.h"

#include "core/state/state.h"

class QLineEdit;
class QPushButton;
class VistaAsincrona;
class VistaLista;

// One supplier as a row: the name; the CUIT and the telephone that it has, joined with " · ";
// "Inactivo" in red for a supplier that is not active.
namespace ProveedorListItem {
QString subtitulo(const ProveedorModel &proveedor);
DatosTarjeta tarjeta(const ProveedorModel &proveedor);
} // namespace ProveedorListItem

class ProveedoresListScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit ProveedoresListScreen(QWidget *parent = nullptr);
    ~ProveedoresListScreen() override;

    QLineEdit *busqueda() const { return busqueda_; }
    QPushButton *botonNuevo() const { return nuevo_; }
    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }
    const ModeloLista<ProveedorModel> *proveedores() const { return proveedores_; }

private:
    void mostrarUsuario();

    ModeloLista<ProveedorModel> *proveedores_;
    QLineEdit *busqueda_;
    QPushButton *nuevo_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
    state::Watch usuario_;
};
