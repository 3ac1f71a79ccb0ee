#pragma once
// "Notas de crédito": the business's credit notes, the first page the service returns, in its
// order, for reading. The page is read on the first visit and kept for the run; the title row's
// refresh (and F5) reads it again and ends when the new page has come, also from the failure and
// the empty views.

#include "core/widgets/app_scaffold.h"
#include "core/widgets/modelo_lista.h"
#include "models/nota_credito_model.h"

class VistaAsincrona;
class VistaLista;

class NotasCreditoListScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit NotasCreditoListScreen(QWidget *parent = nullptr);

    const ModeloLista<NotaCreditoModel> *notas() const { return notas_; }
    VistaAsincrona *vista() const { return vista_; }
    VistaLista *lista() const { return lista_; }

private:
    ModeloLista<NotaCreditoModel> *notas_;
    VistaLista *lista_;
    VistaAsincrona *vista_;
};
