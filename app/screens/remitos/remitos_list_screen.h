#pragma once
// The delivery notes' section, "Remitos": the first page of notes in the service's order, a note's
// detail on a click, and "Nuevo remito" for users allowed to sell.

#include "core/widgets/pantalla_lista.h"
#include "models/remito_model.h"

#include <QRgb>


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

class RemitosListScreen : public PantallaLista<RemitoModel>
{
    Q_OBJECT
public:
    explicit RemitosListScreen(QWidget *parent = nullptr);
    ~RemitosListScreen() override;

    const ModeloLista<RemitoModel> *remitos() const { return modelo(); }
};
