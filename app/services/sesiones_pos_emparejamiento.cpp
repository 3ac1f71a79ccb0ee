/*
 * Gets a phone pairing ready, reusing the stored one when the service still accepts it and
 * creating another otherwise. The user's token is checked first, before the service is asked
 * anything. A refused pairing is deleted before its replacement is requested, and the new one is
 * stored before it is returned.
 */
#include "services/sesiones_pos_emparejamiento.h"

#include "core/logging.h"

namespace {

const QString kSesionNoValida = QStringLiteral("Sesión no válida.");

// A type of its own so that textoDeFalla can tell this failure from other AppErrors.
class SesionNoValida : public AppError
{
public:
    SesionNoValida() : AppError(kSesionNoValida) { }
};

} // namespace

QCoro::Task<EmparejamientoPos> iniciarEmparejamiento(SecureStorageService storage,
                                                     std::shared_ptr<SesionesPosRepository> repo)
{
    const std::optional<QString> token = co_await storage.getToken();
    if (!token || token->isEmpty())
        throw SesionNoValida();

    EmparejamientoPos out;
    out.tokenUsuario = *token;
    const std::optional<QString> id = co_await storage.getPairingSessionId();
    const std::optional<QString> pairing = co_await storage.getPairingSessionToken();
    if (id && pairing) {
        // The refusal is noted in a flag because a catch block cannot co_await, and the deletion
        // below must.
        bool rechazada = false;
        try {
            co_await repo->parear(*pairing);
        } catch (const RequestError &e) {
            if (!e.hasReply())
                throw; // not refused: the pairing stays for the next try
            rechazada = true;
        } catch (const FormatError &) {
            rechazada = true;
        }
        if (!rechazada) {
            out.sesionId = *id;
            out.pairingToken = *pairing;
            out.yaEmparejado = true;
            co_return out;
        }
        qCDebug(lcRealtime) << "El servicio rechazó la sesión POS guardada; se crea otra";
        co_await storage.deletePairingSession();
    }
    const SesionPosModel nueva = co_await repo->crear();
    co_await storage.savePairingSession(nueva.id, nueva.pairingToken);
    out.sesionId = nueva.id;
    out.pairingToken = nueva.pairingToken;
    co_return out;
}

QString textoDeFalla(const std::exception &error)
{
    // Tested before AppError, its base, which would match too and lose the "Exception: " prefix.
    if (dynamic_cast<const SesionNoValida *>(&error))
        return QStringLiteral("Exception: ") + kSesionNoValida;
    if (const auto *app = dynamic_cast<const AppError *>(&error))
        return app->message();
    return QString::fromUtf8(error.what());
}
