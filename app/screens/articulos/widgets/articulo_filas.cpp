/*
 * Turns articles and stock movements into card data for the lists, without keeping state. An
 * article's card joins the subtitle with the stock badge, whose tone comes from stockColor; a
 * movement's card takes its arrow, colour and plus sign from the sign of its quantity.
 */
#include "screens/articulos/widgets/articulo_filas.h"

#include "core/formato.h"

#include <QStringList>

namespace {

std::optional<Tone> stockColor(const std::optional<qint64> &stock, const std::optional<qint64> &minimo)
{
    if (!stock)
        return std::nullopt;
    // Tested before the minimum, so an article with stock 0 and minimum 0 is red rather than
    // amber.
    if (*stock <= 0)
        return Tone::Error;
    // A minimum of 0 is still a minimum: stock 1 is then green, while without a minimum it falls
    // under 5 and is amber.
    if (minimo)
        return *stock <= *minimo ? Tone::Warning : Tone::Success;
    return *stock < 5 ? Tone::Warning : Tone::Success;
}

} // namespace

QString ArticuloListItem::subtitulo(const ArticuloModel &a)
{
    QStringList partes;
    if (a.marca)
        partes << *a.marca;
    partes << (a.enPromocion ? dinero(a.precioVenta) + QStringLiteral(" → ") + dinero(a.precioVigente)
                             : dinero(a.precioVenta));
    return partes.join(QStringLiteral(" · "));
}

InsigniaStock ArticuloListItem::insignia(const ArticuloModel &a)
{
    // Missing stock prints "-", which keeps it apart from a real 0.
    QString texto = QStringLiteral("Stock: ") + (a.stockActual ? QString::number(*a.stockActual) : QStringLiteral("-"));
    if (a.minimoDeStock)
        texto += QStringLiteral(" / mín. ") + QString::number(*a.minimoDeStock);
    return {texto, stockColor(a.stockActual, a.minimoDeStock)};
}

DatosTarjeta ArticuloListItem::tarjeta(const ArticuloModel &a)
{
    const InsigniaStock stock = insignia(a);
    DatosTarjeta t;
    t.titulo = a.descripcion;
    t.subtitulo = subtitulo(a);
    t.chips = {ChipTarjeta {stock.texto, stock.tono}};
    if (a.enPromocion)
        t.colorSubtitulo = AppTheme::tone(Tone::Success);
    t.chevron = true;
    return t;
}

DatosTarjeta MovimientoStockItem::tarjeta(const MovimientoStockModel &m)
{
    const bool entra = m.cantidad > 0;
    QStringList partes {m.fechaDeCreacion.toString(QStringLiteral("dd/MM/yyyy HH:mm"))};
    if (m.usuarioNombre)
        partes << *m.usuarioNombre;
    if (m.nota)
        partes << *m.nota;
    DatosTarjeta t;
    // A negative number already prints its minus, so only the plus is added: 5 gives "+5" and -3
    // gives "-3".
    t.titulo = (entra ? QStringLiteral("+") : QString()) + QString::number(m.cantidad) + QStringLiteral(" · ") + m.motivo;
    t.subtitulo = partes.join(QStringLiteral(" · "));
    t.icono = entra ? QStringLiteral("arrow_downward") : QStringLiteral("arrow_upward");
    t.colorIcono = AppTheme::tone(entra ? Tone::Success : Tone::Error);
    return t;
}
