#pragma once
// The delivery notes' section, "Remitos": the first page of notes in the service's order, a note's
// detail on a click, and "Nuevo remito" for users allowed to sell.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/remito_model.h"

#include "core/state/state.h"

#include <QRgb>

class QPushButton;
class VistaAsincrona;
class VistaLista;

// One note as a row: "Remito #" and its number; the date ("-" without one); the total and the state's
// label in its colour.
namespace RemitoListItem {
// The state's colour in the list: "convertido" green, "anulado" red, any other (so "vigente" too) the
// softer green.
QRgb colorEstado(const QString &estado);
DatosTarjeta tarjeta(const RemitoModel &remito);
} // namespace RemitoListItem

// The tone a state's colour is painted in.
Tone tonoDeColor(QRgb color);

class RemitosListScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit RemitosListScreen(QWidget *parent = nullptr);
    ~RemitosListScreen() override;

    QPushButton *botonNuevo() const { return nuevo_; }
    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }
    const ModeloLista<RemitoModel> *remitos() const { return remitos_; }

private:
    void mostrarUsuario();

    ModeloLista<RemitoModel> *remitos_;
    QPushButton *nuevo_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
    state::Watch usuario_;
};
