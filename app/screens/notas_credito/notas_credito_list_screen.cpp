/*
 * Shows the credit notes as a list of cards fed by notasCreditoListProvider. The constructor does
 * all the work: it creates the model, puts the list view on it, and wraps the page in a
 * VistaAsincrona that passes each loaded response to the model. After that, data flows one way,
 * from provider to model to view, and the screen keeps no copy of its own.
 */
#include "screens/notas_credito/notas_credito_list_screen.h"

#include "core/app_sections.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/notas_credito_providers.h"
#include "screens/notas_credito/widgets/nota_credito_list_item.h"

#include <QVBoxLayout>

namespace {

constexpr int kAnchoPaginaNotasCredito = 900;

} // namespace

NotasCreditoListScreen::NotasCreditoListScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Notas de crédito"), new QWidget, {.seccion = AppSection::notasCredito}, parent),
      notas_(new ModeloLista<NotaCreditoModel>([](const NotaCreditoModel &n) { return n.id; },
                                               &NotaCreditoListItem::tarjeta, this))
{
    setObjectName(QStringLiteral("NotasCreditoListScreen"));

    auto *vista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    vista->setObjectName(QStringLiteral("listaNotasCredito"));
    // A Qt view does not own its model, so notas_ has the screen as its parent.
    vista->setModel(notas_);
    lista_ = new VistaLista(vista);
    lista_->setTextoVacio(QStringLiteral("Todavía no hay notas de crédito"));

    auto *pagina = new QWidget;
    auto *col = new QVBoxLayout(pagina);
    col->setContentsMargins(16, 16, 16, 16);
    col->addWidget(lista_);

    vista_ = new VistaAsincrona(pagina, QString());
    vista_->mostrarMotivo();
    // Registered once the model and the list exist, since the callback writes to notas_. Just the
    // response's data reaches the rows; its other fields are not used here.
    vista_->mostrar(notasCreditoListProvider,
                    [this](const PaginatedResponse<NotaCreditoModel> &p) { notas_->setFilas(p.data); });
    vista_->refrescarDesde(this);

    auto *cuerpoLayout = new QVBoxLayout(cuerpo());
    cuerpoLayout->setContentsMargins(0, 0, 0, 0);
    cuerpoLayout->addWidget(new ColumnaCentrada(vista_, kAnchoPaginaNotasCredito));
}
