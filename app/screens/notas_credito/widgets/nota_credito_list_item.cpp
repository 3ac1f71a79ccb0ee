/*
 * Turns a credit note into the texts of its list row. tarjeta calls the other three functions and
 * packs their results.
 */
#include "screens/notas_credito/widgets/nota_credito_list_item.h"

#include "core/formato.h"

namespace NotaCreditoListItem {

QString titulo(const NotaCreditoModel &n)
{
    return QStringLiteral("NC #") + QString::number(n.numero) + QStringLiteral(" — venta #")
            + (n.ventaNumero ? QString::number(*n.ventaNumero) : QStringLiteral("-"));
}

QString subtitulo(const NotaCreditoModel &n)
{
    // The date is formatted as createdAt holds it: no time-zone conversion happens here.
    return (n.createdAt ? n.createdAt->toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-"))
            + QStringLiteral(" · ") + n.motivo;
}

QString importe(const NotaCreditoModel &n)
{
    return QStringLiteral("-") + dinero(n.total);
}

DatosTarjeta tarjeta(const NotaCreditoModel &n)
{
    return DatosTarjeta {.titulo = titulo(n), .subtitulo = subtitulo(n), .textoFinal = importe(n)};
}

} // namespace NotaCreditoListItem
