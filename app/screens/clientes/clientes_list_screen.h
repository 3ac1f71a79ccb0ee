#pragma once
// The customers' section: a search on the service at every keystroke (the field shows the search in
// force when the page opens again), one row per customer of the first page, a customer's detail on a
// click, and "Nuevo cliente" for users allowed to change customers.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/cliente_model.h"

#include "core/state/state.h"

class QLineEdit;
class QPushButton;
class VistaAsincrona;
class VistaLista;

// One customer as a row: the name; the IVA condition's label, the zone and the discount ("10% desc.")
// joined with " · "; "Inactivo" in red for a customer that is not active.
namespace ClienteListItem {
DatosTarjeta tarjeta(const ClienteModel &cliente);
QString subtitulo(const ClienteModel &cliente);
} // namespace ClienteListItem

class ClientesListScreen : public AppScaffold
{
    Q_OBJECT
public:
    static constexpr int kAnchoMaximo = 900;

    explicit ClientesListScreen(QWidget *parent = nullptr);
    ~ClientesListScreen() override;

    QLineEdit *busqueda() const { return busqueda_; }
    QPushButton *botonNuevo() const { return nuevo_; }
    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }
    const ModeloLista<ClienteModel> *clientes() const { return clientes_; }

private:
    void mostrarUsuario();

    ModeloLista<ClienteModel> *clientes_;
    QLineEdit *busqueda_;
    QPushButton *nuevo_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
    state::Watch usuario_;
};
