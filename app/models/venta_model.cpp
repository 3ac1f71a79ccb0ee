/*
 * Reads a sale and its lines from the service's JSON and labels payment methods. Required fields
 * are read strictly and optional ones may be absent, while the card-terminal charge and the fiscal
 * receipt are looked up leniently, so that a value that is not an object counts as none. The
 * offline flag is not touched here and keeps its initial false.
 */
#include "models/venta_model.h"

#include "core/formato.h"
#include "core/json/json_reader.h"
#include "models/articulo_model.h" // leerAlicuotaIva

namespace {

// Reads one text from a nested object that may be missing: a sale without "cliente" gives no name,
// and so does a "cliente" without "nombre".
std::optional<QString> nombreDe(const Json &o, const char *clave, const char *campo)
{
    if (!json::has(o, clave))
        return std::nullopt;
    return json::optText(json::child(o, clave), campo);
}

} // namespace

VentaItemModel VentaItemModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("línea de venta"));
    const Json &articulo = json::child(o, "articulo");
    VentaItemModel i;
    i.id = json::text(o, "id");
    i.descripcion = json::text(articulo, "descripcion");
    i.cantidad = json::integer(o, "cantidad");
    i.precioUnitario = json::integer(o, "precio_unitario");
    i.subtotal = json::integer(o, "subtotal");
    // The tax rate belongs to the article, not to the line, so it is read from the nested object.
    i.alicuotaIva = leerAlicuotaIva(articulo, "alicuota_iva");
    return i;
}

VentaModel VentaModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("venta"));
    VentaModel v;
    v.id = json::text(o, "id");
    // Required in a reply, although the field is optional for the sake of locally stored sales.
    v.numero = json::integer(o, "numero");
    v.total = json::integer(o, "total");
    v.formaPago = json::text(o, "forma_pago");
    v.tipoComprobante = json::text(o, "tipo_comprobante");
    v.estado = json::optText(o, "estado").value_or(QStringLiteral("completada"));
    v.createdAt = json::optMoment(o, "created_at");
    v.subtotal = json::optInteger(o, "subtotal");
    v.descuento = json::optInteger(o, "descuento");
    v.vendedor = nombreDe(o, "vendedor", "name");
    v.cliente = nombreDe(o, "cliente", "nombre");
    v.motivoAnulacion = json::optText(o, "motivo_anulacion");
    v.anuladaAt = json::optMoment(o, "anulada_at");
    if (json::has(o, "items"))
        v.items = json::listOf<VentaItemModel>(o, "items", &VentaItemModel::fromJson);
    if (const Json *point = json::find(o, "point_cobro"); point && point->is_object()) {
        const Json *estado = json::find(*point, "estado");
        // The order of the tests matters: the pointer is checked before it is used, and the type
        // before get(), which throws on a value that is not a string. An "estado" of "pendiente",
        // a number or no "estado" at all gives false.
        v.cobradaConPoint = estado && estado->is_string() && estado->get<std::string>() == "aprobado";
    }
    if (const Json *comprobante = json::find(o, "comprobante_arca"); comprobante && comprobante->is_object())
        v.comprobanteArca = ComprobanteArcaModel::fromJson(*comprobante);
    return v;
}

QString etiquetaFormaPago(const QString &formaPago)
{
    if (formaPago == QLatin1String("efectivo"))
        return QStringLiteral("Efectivo");
    if (formaPago == QLatin1String("tarjeta"))
        return QStringLiteral("Tarjeta");
    if (formaPago == QLatin1String("transferencia"))
        return QStringLiteral("Transferencia");
    if (formaPago == QLatin1String("mercado_pago"))
        return QStringLiteral("Mercado Pago");
    if (formaPago == QLatin1String("cuenta_corriente"))
        return QStringLiteral("Cuenta corriente");
    return textoDeCodigo(formaPago);
}
