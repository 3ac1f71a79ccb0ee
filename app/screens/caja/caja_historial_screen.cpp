/*
 * Connects cajaHistorialProvider to a list of cards. The model identifies a register by its id and
 * turns it into a card through CajaHistorialItem::tarjeta, shared with the register screen. The
 * list sits inside an async view, which carries the failure text and is also what the scaffold's
 * refresh goes through.
 */
#include "screens/caja/caja_historial_screen.h"

#include "core/widgets/centered_column.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/caja_providers.h"
#include "screens/caja/caja_screen.h"

#include <QVBoxLayout>

namespace {
constexpr int kAnchoMaximoHistorial = 820;
}

CajaHistorialScreen::CajaHistorialScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Historial de caja"), new QWidget, {}, parent),
      cajas_(new ModeloLista<CajaModel>([](const CajaModel &c) { return c.id; }, &CajaHistorialItem::tarjeta, this))
{
    setObjectName(QStringLiteral("CajaHistorialScreen"));

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(cajas_);
    lista_ = new VistaLista(filas);
    lista_->setTextoVacio(QStringLiteral("Todavía no hay cajas registradas."));

    auto *pagina = new QWidget;
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(16, 16, 16, 16);
    columna->addWidget(lista_);

    vista_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar el historial."));
    // A new value replaces the whole set of rows and nothing is appended, so reading again cannot
    // duplicate registers.
    vista_->mostrar(cajaHistorialProvider,
                    [this](const PaginatedResponse<CajaModel> &pagina) { cajas_->setFilas(pagina.data); });
    vista_->refrescarDesde(this);

    auto *cuerpoLayout = new QVBoxLayout(cuerpo());
    cuerpoLayout->setContentsMargins(0, 0, 0, 0);
    cuerpoLayout->addWidget(new ColumnaCentrada(vista_, kAnchoMaximoHistorial));
}
