/*
 * Chooses the sentence for a failed sign-in, going from no connection to too many attempts, then a
 * field's own error, then the general message. The exception_ptr overload unwraps its error and
 * defers to the other.
 */
#include "controllers/mensaje_de_login.h"

#include "core/errors.h"
#include "core/network/validation_errors.h"

namespace {

constexpr int kDemasiadosIntentos = 429;

} // namespace

QString mensajeDeLogin(const std::exception &error)
{
    const auto *request = dynamic_cast<const RequestError *>(&error);
    if (!request)
        return ValidationErrors::mensajeGenerico();
    // Tested before the status, which means something only when a reply arrived.
    if (!request->hasReply())
        return QStringLiteral("No se pudo conectar con el servidor. Revisá tu conexión.");
    if (request->status() == kDemasiadosIntentos)
        return QStringLiteral("Demasiados intentos. Esperá un minuto y probá de nuevo.");

    const ValidationErrors errores = ValidationErrors::fromRequestError(*request);
    // When both fields have errors, the email's is the one shown.
    if (const auto email = errores.forField(QStringLiteral("email")))
        return *email;
    if (const auto password = errores.forField(QStringLiteral("password")))
        return *password;
    return errores.message();
}

QString mensajeDeLogin(const std::exception_ptr &error)
{
    // Rethrowing a null exception_ptr is undefined, so null is answered first.
    if (!error)
        return ValidationErrors::mensajeGenerico();
    try {
        std::rethrow_exception(error);
    } catch (const std::exception &e) {
        // Caught by reference, so the dynamic_cast in the other overload still sees a
        // RequestError.
        return mensajeDeLogin(e);
    } catch (...) {
        return ValidationErrors::mensajeGenerico();
    }
}
