/*
 * Builds cash register values from two sources: JSON replies and a row of the local table.
 * CajaModel::fromJson hands a nested summary to CajaResumenModel::fromJson, while fromLocal copies
 * the row field by field. Amounts are taken as given from either source; no total or difference is
 * recalculated here.
 */
#include "models/caja_model.h"

#include "core/json/json_reader.h"
#include "core/offline/tables.h"

namespace {

// After this fallback a total the reply lacks can no longer be told from one it states as 0.
qint64 ceroSiFaltaCaja(const Json &o, const char *key)
{
    return json::optInteger(o, key).value_or(0);
}

} // namespace

CajaResumenModel CajaResumenModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("resumen"));
    CajaResumenModel r;
    r.montoInicial = json::integer(o, "monto_inicial");
    r.ventas = json::integer(o, "ventas");
    r.ingresos = json::integer(o, "ingresos");
    r.retiros = json::integer(o, "retiros");
    r.totalEfectivo = json::integer(o, "total_efectivo");
    r.totalTarjeta = json::integer(o, "total_tarjeta");
    r.totalTransferencia = ceroSiFaltaCaja(o, "total_transferencia");
    r.totalMercadoPago = ceroSiFaltaCaja(o, "total_mercado_pago");
    r.totalCuentaCorriente = ceroSiFaltaCaja(o, "total_cuenta_corriente");
    return r;
}

CajaModel CajaModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("caja"));
    CajaModel c;
    c.id = json::text(o, "id");
    c.montoInicial = json::integer(o, "monto_inicial");
    // The three closing figures stay optional, so a drawer counted as 0 remains distinct from one
    // with no count.
    c.montoFinalDeclarado = json::optInteger(o, "monto_final_declarado");
    c.montoFinalCalculado = json::optInteger(o, "monto_final_calculado");
    c.diferencia = json::optInteger(o, "diferencia");
    c.estado = json::text(o, "estado");
    c.cerradaAt = json::optMoment(o, "cerrada_at");
    if (json::has(o, "usuario"))
        c.usuarioNombre = json::optText(json::child(o, "usuario"), "name");
    c.nombreDispositivo = json::optText(o, "nombre_dispositivo");
    // The summary may be missing, but one that is present must hold its required figures: a gap in
    // it throws and fails the whole register.
    if (json::has(o, "resumen"))
        c.resumen = CajaResumenModel::fromJson(json::child(o, "resumen"));
    return c;
}

// The state is copied as stored, and estaAbierta() compares it exactly, so the row has to use the
// same "abierta" as the service.
CajaModel CajaModel::fromLocal(const LocalCaja &fila)
{
    CajaModel c;
    c.id = fila.id;
    c.montoInicial = fila.montoInicial;
    c.montoFinalDeclarado = fila.montoFinalDeclarado;
    c.montoFinalCalculado = fila.montoFinalCalculado;
    c.diferencia = fila.diferencia;
    c.estado = fila.estado;
    c.nombreDispositivo = fila.nombreDispositivo;
    c.cerradaAt = fila.cerradaEn;
    // fromJson leaves this flag at false, so only a register built from a local row can be marked
    // offline.
    c.offline = fila.pendienteSync;
    return c;
}

CajaMovimientoModel CajaMovimientoModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("movimiento"));
    CajaMovimientoModel m;
    m.id = json::text(o, "id");
    m.tipo = json::text(o, "tipo");
    m.monto = json::integer(o, "monto");
    m.formaPago = json::optText(o, "forma_pago");
    m.nota = json::optText(o, "nota");
    m.createdAt = json::optMoment(o, "created_at");
    return m;
}
