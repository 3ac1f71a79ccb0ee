/*
 * Reads one device from JSON, including the start and the summary of its open register when the
 * reply carries them.
 */
#include "models/dispositivo_model.h"

#include "core/json/json_reader.h"

DispositivoModel DispositivoModel::fromJson(const Json &j)
{
    DispositivoModel d;
    d.id = json::text(j, "id");
    d.nombre = json::optText(j, "nombre");
    d.primeraVezAt = json::moment(j, "primera_vez_at");
    d.vistoPorUltimaVez = json::moment(j, "ultima_vez_at");
    d.desactivadoEn = json::optMoment(j, "desactivado_at");
    // This flag is read independently of the "caja_abierta" object, so it can be true while
    // cajaAbiertaDesde and resumen are none.
    d.conCajaAbierta = json::flag(j, "tiene_caja_abierta");
    if (json::has(j, "caja_abierta")) {
        const Json &caja = json::child(j, "caja_abierta");
        d.cajaAbiertaDesde = json::optMoment(caja, "abierta_at");
        if (json::has(caja, "resumen"))
            d.resumen = CajaResumenModel::fromJson(json::child(caja, "resumen"));
    }
    return d;
}
