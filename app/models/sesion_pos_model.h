#pragma once
// A POS pairing session of the service: its id (which names its realtime channel) and the pairing
// token a phone reads from the QR code.

#include "core/errors.h"

#include <QString>

struct SesionPosModel
{
    QString id;
    QString pairingToken;

    // "id" and "pairing_token", both required texts.
    static SesionPosModel fromJson(const Json &json);

    // The text of the pairing QR code: "tandel-pos:" followed by the token.
    static QString textoQr(const QString &pairingToken);

    bool operator==(const SesionPosModel &) const = default;
};
