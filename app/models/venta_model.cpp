#include "models/venta_model.h"

#include "core/json/json_reader.h"

namespace {

// The line's VAT rate in percent: a number as it is; a text with a decimal point or comma ("10.5",
// "10,5"); "exento" is 0; none, null or any other text gives 21.
double alicuota(const Json &articulo)
{
    const Json *valor = json::find(articulo, "alicuota_iva");
    if (!valor || valor->is_null())
        return 21;
    if (valor->is_number())
        return valor->get<double>();
    QString texto = json::textForm(*valor).trimmed().toLower();
    if (texto == QLatin1String("exento"))
        return 0;
    bool ok = false;
    const double leido = texto.replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    return ok ? leido : 21;
}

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
    i.alicuotaIva = alicuota(articulo);
    return i;
}

VentaModel VentaModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("venta"));
    VentaModel v;
    v.id = json::text(o, "id");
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
    return formaPago;
}
