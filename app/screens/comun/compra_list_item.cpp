/*
 * Builds a purchase's row from small formatters: tarjeta takes its second line from subtitulo,
 * which joins the results of fecha and etiquetaFormaPagoCompra.
 */
#include "screens/comun/compra_list_item.h"

#include "core/formato.h"
#include "models/venta_model.h"

#include <QStringList>

QString etiquetaFormaPagoCompra(const QString &formaPago)
{
    return etiquetaFormaPago(formaPago);
}

QString CompraListItem::fecha(const CompraModel &c)
{
    return c.fechaDeCreacion ? fechaCorta(*c.fechaDeCreacion) : QStringLiteral("-");
}

QString CompraListItem::subtitulo(const CompraModel &c)
{
    // These two parts are always present: a cash purchase without date or invoice reads "- ·
    // Efectivo".
    QStringList partes {fecha(c), etiquetaFormaPagoCompra(c.formaPago)};
    if (c.numeroDeFactura)
        partes.append(QStringLiteral("Fact. ") + *c.numeroDeFactura);
    return partes.join(QStringLiteral(" · "));
}

DatosTarjeta CompraListItem::tarjeta(const CompraModel &c)
{
    // The total as a chip: the bold column before the texts is too narrow for an amount.
    DatosTarjeta t {.titulo = c.proveedorNombre.value_or(QStringLiteral("Compra")),
                    .subtitulo = subtitulo(c),
                    .chevron = true,
                    .chips = {ChipTarjeta {.texto = dinero(c.total)}}};
    // Appended after the total, so a voided purchase still shows its amount first.
    if (c.estaAnulada())
        t.chips.append(ChipTarjeta {.texto = QStringLiteral("Anulada"), .tono = Tone::Error});
    return t;
}
