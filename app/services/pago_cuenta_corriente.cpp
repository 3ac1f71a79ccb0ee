#include "services/pago_cuenta_corriente.h"

#include "core/json/json.h"
#include "core/errors.h"
#include "core/json/json_reader.h"

Json cuerpoPagoCuentaCorriente(qint64 monto, const QString &formaPago, const std::optional<QString> &nota,
                               const QString &deviceId)
{
    Json cuerpo = Json::object();
    cuerpo["monto"] = monto;
    cuerpo["forma_pago"] = formaPago.toStdString();
    cuerpo["nota"] = nota ? Json(nota->toStdString()) : Json(nullptr);
    cuerpo["device_id"] = deviceId.toStdString();
    return cuerpo;
}

std::optional<qint64> saldoDePago(const Json &respuesta)
{
    // The payment is in: a balance that cannot be read (absent, not an integer, out of range) only
    // goes unshown.
    const Json *saldo = respuesta.is_object() ? json::find(respuesta, "saldo") : nullptr;
    if (!saldo || !saldo->is_number_integer())
        return std::nullopt;
    try {
        return json::integer(respuesta, "saldo");
    } catch (const FormatError &) {
        return std::nullopt;
    }
}
