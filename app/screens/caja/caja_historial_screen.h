#pragma once
// The business's cash registers, open and closed, in the order the service sends them (its first
// page only). The title row's refresh and F5 read them again, also from the empty and failed views.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/caja_model.h"

class VistaAsincrona;
class VistaLista;

class CajaHistorialScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit CajaHistorialScreen(QWidget *parent = nullptr);

    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }
    const ModeloLista<CajaModel> *cajas() const { return cajas_; }

private:
    ModeloLista<CajaModel> *cajas_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
};
