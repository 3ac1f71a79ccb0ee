/*
 * Formats the lines of a shop record and stacks them in a column between two dividers. The model
 * template in the header calls tarjetaArticuloRegistro once for a line, and
 * agregarArticulosRegistro lays a flat list over that model.
 */
#include "screens/comun/articulos_registro.h"

#include "core/formato.h"
#include "core/theme/app_theme.h"
#include "core/widgets/piezas.h"
#include "core/widgets/vista_lista.h"

#include <QFrame>
#include <QLabel>
#include <QVBoxLayout>

DatosTarjeta tarjetaArticuloRegistro(const QString &descripcion, qint64 cantidad, qint64 precioUnitario,
                                     qint64 subtotal)
{
    // The subtotal is shown as given and not worked out from the other two, so the caller must
    // keep them consistent.
    return DatosTarjeta {.titulo = descripcion,
                         .subtitulo = QString::number(cantidad) + QStringLiteral(" x ") + dinero(precioUnitario),
                         .chips = {ChipTarjeta {.texto = dinero(subtotal)}}};
}

VistaLista *agregarArticulosRegistro(QVBoxLayout *col, QAbstractItemModel *modelo)
{
    col->addWidget(operaciones::divisor());
    QLabel *articulos = AppTheme::label(QStringLiteral("Artículos"), TextRole::Subtitle);
    AppTheme::setRole(articulos, TextRole::Subtitle, true);
    col->addWidget(articulos);
    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(modelo);
    filas->setAjustada(true);
    auto *lista = new VistaLista(filas);
    lista->setTextoVacio(QString());
    col->addWidget(lista);
    col->addWidget(operaciones::divisor());
    return lista;
}
