#pragma once
// The "Artículos" block of a shop record's page (a purchase's, a delivery note's): a divider, the
// heading, the record's lines as flat rows sized to their content (nothing said when there are
// none) and a divider under them. A line's row shows the description, "3 x $150.00" (the unit
// price) and the amount.

#include "core/widgets/modelo_lista.h"
#include "core/widgets/tarjeta.h"

#include <QString>

class QVBoxLayout;
class VistaLista;

DatosTarjeta tarjetaArticuloRegistro(const QString &descripcion, qint64 cantidad, qint64 precioUnitario,
                                     qint64 subtotal);

// The lines' model: a line of the service's record (`descripcion`, `cantidad`, `precioUnitario`,
// `subtotal`), keyed by its description.
template<typename L>
ModeloLista<L> *modeloArticulosRegistro(QObject *parent)
{
    return new ModeloLista<L>([](const L &l) { return l.descripcion; },
                              [](const L &l) {
                                  return tarjetaArticuloRegistro(l.descripcion, l.cantidad, l.precioUnitario,
                                                                 l.subtotal);
                              },
                              parent);
}

// Adds the block to `col`, its rows from `modelo`; gives the list.
VistaLista *agregarArticulosRegistro(QVBoxLayout *col, QAbstractItemModel *modelo);
