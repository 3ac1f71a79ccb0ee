#pragma once
// The lines of the point of sale's cart: per line the quantity, the description with its unit price
// ("$12.50 c/u"), "Restar" and "Sumar", the line's amount ("$37.50") and "Quitar". It keeps nothing:
// the owner gives the lines (setLineas; a change redraws only the lines that changed) and is called
// back with the new quantity (0 when "Restar" takes the last unit, which the cart reads as removal)
// or the line to remove. Without lines it shows "Buscá un artículo para empezar la venta.".
// Compact (narrow windows): the list is as tall as its lines and the page around it scrolls.

#include "core/widgets/modelo_lista.h"
#include "core/widgets/tarjeta.h"
#include "models/cart_item.h"

#include <QWidget>

#include <functional>

class ListaTarjetas;
class VistaLista;

class CartList : public QWidget
{
    Q_OBJECT
public:
    using AlCambiarCantidad = std::function<void(const QString &articuloId, qint64 cantidad)>;
    using AlQuitar = std::function<void(const QString &articuloId)>;

    CartList(QList<CartItem> lineas, AlCambiarCantidad onCantidad, AlQuitar onQuitar, bool compacto,
             QWidget *parent = nullptr);

    void setLineas(const QList<CartItem> &lineas);
    void setCompacto(bool compacto);
    bool compacto() const { return compacto_; }

    // What a line shows.
    static DatosTarjeta tarjeta(const CartItem &item);

    VistaLista *vista() const { return vista_; }
    ListaTarjetas *lista() const { return lista_; }
    ModeloLista<CartItem> *modelo() const { return modelo_; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void ajustarAlto();

    AlCambiarCantidad onCantidad_;
    AlQuitar onQuitar_;
    bool compacto_;
    ModeloLista<CartItem> *modelo_;
    ListaTarjetas *lista_;
    VistaLista *vista_;
};
