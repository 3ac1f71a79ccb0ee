/*
 * Reads the service's sales statistics: period summaries, monthly totals and best-selling
 * products. The four periods share one reader, so a required figure missing from any of them fails
 * the whole set. Totals are taken as received, not added up from the payment methods.
 */
#include "models/ventas_estadisticas_model.h"

#include "core/json/json_reader.h"

namespace {

// Turns an absent figure into 0, so a summary without "transferencia" still loads and shows 0
// cents.
qint64 ceroSiFalta(const Json &o, const char *clave)
{
    return json::optInteger(o, clave).value_or(0);
}

} // namespace

VentaResumenPeriodo VentaResumenPeriodo::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("período"));
    VentaResumenPeriodo r;
    r.total = json::integer(o, "total");
    r.cantidad = json::integer(o, "cantidad");
    r.efectivo = json::integer(o, "efectivo");
    r.tarjeta = json::integer(o, "tarjeta");
    r.cuentaCorriente = json::integer(o, "cuenta_corriente");
    // From here on the figures are optional; the five above must be present.
    r.transferencia = ceroSiFalta(o, "transferencia");
    r.mercadoPagoDirecto = ceroSiFalta(o, "mercado_pago_directo");
    r.mercadoPago = ceroSiFalta(o, "mercado_pago");
    r.mercadoPagoSinRegistrar = ceroSiFalta(o, "mercado_pago_sin_registrar");
    r.mercadoPagoSinRegistrarCantidad = ceroSiFalta(o, "mercado_pago_sin_registrar_cantidad");
    return r;
}

VentasEstadisticasModel VentasEstadisticasModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("estadísticas"));
    VentasEstadisticasModel m;
    m.hoy = VentaResumenPeriodo::fromJson(json::child(o, "hoy"));
    m.semana = VentaResumenPeriodo::fromJson(json::child(o, "semana"));
    m.mes = VentaResumenPeriodo::fromJson(json::child(o, "mes"));
    m.anio = VentaResumenPeriodo::fromJson(json::child(o, "anio"));
    return m;
}

EstadisticaMensualModel EstadisticaMensualModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("mes"));
    // The values are matched to members by position, so their order must follow the declaration:
    // year, month, total, count. All four are integers, so the compiler would not notice a swap.
    return EstadisticaMensualModel {json::integer(o, "anio"), json::integer(o, "mes"), json::integer(o, "total"),
                                    json::integer(o, "cantidad")};
}

ProductoMasVendidoModel ProductoMasVendidoModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("producto"));
    // Positional as well: the two texts come first, then units sold before the amount sold.
    return ProductoMasVendidoModel {json::text(o, "articulo_id"), json::text(o, "descripcion"),
                                    json::integer(o, "cantidad_vendida"), json::integer(o, "total_vendido")};
}
