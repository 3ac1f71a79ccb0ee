/*
 * Shows the cart's lines as cards and passes the user's quantity changes and removals on to two
 * callbacks. The lines come in through setLineas, go into a list model and are turned into cards
 * by tarjeta. A button press changes nothing here: it only calls a callback with the article's id,
 * and the cards change when setLineas is called again.
 */
#include "screens/pos/widgets/cart_list.h"

#include "core/formato.h"
#include "core/widgets/vista_lista.h"

#include <QTimer>
#include <QVBoxLayout>

CartList::CartList(QList<CartItem> lineas, AlCambiarCantidad onCantidad, AlQuitar onQuitar, bool compacto,
                   QWidget *parent)
    : QWidget(parent), onCantidad_(std::move(onCantidad)), onQuitar_(std::move(onQuitar)), compacto_(compacto)
{
    modelo_ = new ModeloLista<CartItem>([](const CartItem &i) -> QString { return i.articulo.id; }, &CartList::tarjeta,
                                        this);
    lista_ = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    lista_->setModel(modelo_);
    lista_->setAccessibleName(QStringLiteral("Carrito"));
    vista_ = new VistaLista(lista_);
    vista_->setTextoVacio(QStringLiteral("Buscá un artículo para empezar la venta."));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(vista_);

    // "Restar" and "Sumar" are the further actions 0 and 1; "Quitar" the trailing one.
    connect(vista_, &VistaLista::accionExtra, this, [this](int fila, int indice) {
        if (fila < 0 || fila >= modelo_->rowCount())
            return;
        // A copy, so the id and quantity stay valid if the callback replaces the model's rows
        // through setLineas.
        const CartItem item = modelo_->fila(fila);
        // No lower limit here: "Restar" on a quantity of 1 asks for 0, and the callback has to
        // handle that.
        if (onCantidad_)
            onCantidad_(item.articulo.id, indice == 0 ? item.cantidad - 1 : item.cantidad + 1);
    });
    connect(vista_, &VistaLista::accion, this, [this](int fila) {
        if (fila >= 0 && fila < modelo_->rowCount() && onQuitar_)
            onQuitar_(modelo_->fila(fila).articulo.id);
    });
    // Both calls end in ajustarAlto, which reads the model and the list, so they come after both
    // exist.
    setCompacto(compacto);
    setLineas(lineas);
}

void CartList::setLineas(const QList<CartItem> &lineas)
{
    modelo_->setFilas(lineas);
    ajustarAlto();
}

void CartList::setCompacto(bool compacto)
{
    compacto_ = compacto;
    lista_->setAjustada(compacto);
    ajustarAlto();
}

// An empty cart gets a minimum of 0 in compact mode too, which clears the height left by earlier
// lines.
void CartList::ajustarAlto()
{
    // Compact: as tall as the lines (the page scrolls); otherwise the list fills and scrolls itself.
    setMinimumHeight(compacto_ && modelo_->rowCount() > 0 ? lista_->sizeHint().height() : 0);
}

void CartList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // Waits for the event loop, so the list is measured after this resize is handled.
    if (compacto_) // the rows' heights follow the width
        QTimer::singleShot(0, this, [this]() { ajustarAlto(); });
}

DatosTarjeta CartList::tarjeta(const CartItem &item)
{
    DatosTarjeta t;
    t.codigo = QString::number(item.cantidad);
    t.codigoLeido = cantidad(item.cantidad, QStringLiteral("unidad"), QStringLiteral("unidades"));
    t.titulo = item.articulo.descripcion;
    t.subtitulo = dinero(item.articulo.precioVigente) + QStringLiteral(" c/u");
    // The order sets the index the accionExtra handler receives: 0 subtracts, 1 adds.
    t.accionesExtra = {{QStringLiteral("remove"), QStringLiteral("Restar")}, {QStringLiteral("add"), QStringLiteral("Sumar")}};
    t.textoFinal = dinero(item.subtotalCentavos());
    t.accion = QStringLiteral("delete_outline");
    t.nombreAccion = QStringLiteral("Quitar");
    return t;
}
