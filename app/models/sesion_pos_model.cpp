/*
 * Reads a pairing session from JSON, failing unless both texts are present, and builds its QR text
 * by prefixing the token.
 */
#include "models/sesion_pos_model.h"

#include "core/json/json_reader.h"

SesionPosModel SesionPosModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("sesión POS"));
    return SesionPosModel {json::text(o, "id"), json::text(o, "pairing_token")};
}

QString SesionPosModel::textoQr(const QString &pairingToken)
{
    return QStringLiteral("tandel-pos:") + pairingToken;
}
