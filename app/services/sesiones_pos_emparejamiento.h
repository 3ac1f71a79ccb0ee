#pragma once
// The start of a phone pairing, shared by the pairing dialogs: the user's token, then the stored
// pairing re-validated with the service, or a new session created and stored.
//
// A stored pairing is replaced only when the service answered and refused it; without any reply
// (no connection, a time-out) it stays stored and the failure is thrown, so a network blip does not
// make the phone scan a new code.

#include "services/secure_storage_service.h"
#include "services/sesiones_pos_repository.h"

#include <QCoro/QCoroTask>

#include <QString>

#include <memory>

struct EmparejamientoPos
{
    QString sesionId;
    QString pairingToken;
    bool yaEmparejado = false; // the stored session was accepted again: no QR code needed
    QString tokenUsuario; // the bearer token the realtime channel is authorised with
};

// Throws AppError("Sesión no válida.") when nobody is signed in (nothing asked of the service, the
// stored pairing untouched), and the failures of the keychain and of the service.
QCoro::Task<EmparejamientoPos> iniciarEmparejamiento(SecureStorageService storage,
                                                     std::shared_ptr<SesionesPosRepository> repo);

// The text of a failure after a dialog's prefix: "Exception: " and the message for the missing
// session, the failure's own message otherwise.
QString textoDeFalla(const std::exception &error);
