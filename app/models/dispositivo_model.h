#pragma once
// A computer of the business that opened a cash register, as the service knows it by its device id:
// its counter name, when it was seen, whether it is deactivated and its open register, if any.

#include "core/errors.h"
#include "models/caja_model.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct DispositivoModel
{
    QString id;
    std::optional<QString> nombre;
    QDateTime primeraVezAt;
    QDateTime vistoPorUltimaVez; // "ultima_vez_at"
    std::optional<QDateTime> desactivadoEn; // none: active
    bool conCajaAbierta = false; // "tiene_caja_abierta"
    std::optional<QDateTime> cajaAbiertaDesde; // "caja_abierta"."abierta_at"
    std::optional<CajaResumenModel> resumen; // "caja_abierta"."resumen"

    // "id", "primera_vez_at", "ultima_vez_at" and "tiene_caja_abierta" required; times in local time.
    static DispositivoModel fromJson(const Json &json);

    bool activo() const { return !desactivadoEn; }

    bool operator==(const DispositivoModel &) const = default;
};
