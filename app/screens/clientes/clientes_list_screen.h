#pragma once
// The customers' section: a search on the service at every keystroke (the field shows the search in
// force when the page opens again), one row per customer of the first page, a customer's detail on a
// click, and "Nuevo cliente" for users allowed to change customers.

#include "core/widgets/pantalla_lista.h"
#include "models/cliente_model.h"

// One customer as a row: the name; the IVA condition's label, the zone and the discount ("10% desc.")
// joined with " · "; "Inactivo" in red for a customer that is not active.
namespace ClienteListItem {
DatosTarjeta tarjeta(const ClienteModel &cliente);
QString subtitulo(const ClienteModel &cliente);
} // namespace ClienteListItem

class ClientesListScreen : public PantallaLista<ClienteModel>
{
    Q_OBJECT
public:
    static constexpr int kAnchoMaximo = 900;

    explicit ClientesListScreen(QWidget *parent = nullptr);
    ~ClientesListScreen() override;

    const ModeloLista<ClienteModel> *clientes() const { return modelo(); }
};
