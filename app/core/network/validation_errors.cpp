/*
 * Turns a failed request into one general message and a list of field messages. fromException
 * passes a RequestError on to fromRequestError, which hands the reply's body to fromBody; where
 * there is nothing usable, a default object goes back, whose message is already the generic one.
 */
#include "core/network/validation_errors.h"

#include "core/json/json_reader.h"
#include "core/network/http_reply.h"

ValidationErrors ValidationErrors::fromRequestError(const RequestError &error)
{
    if (!error.hasReply())
        return ValidationErrors();
    // Read first, because the size text may only replace the generic message: a 413 whose JSON
    // body has its own message keeps it.
    ValidationErrors out = fromBody(error.reply()->body);
    // The web server in front of the service refuses a body over its size with a page of its own.
    if (error.status() == 413 && out.message_ == mensajeGenerico())
        out.message_ = QStringLiteral("El archivo es demasiado grande para enviarlo al servicio.");
    return out;
}

ValidationErrors ValidationErrors::fromException(const std::exception &error)
{
    if (const auto *request = dynamic_cast<const RequestError *>(&error))
        return fromRequestError(*request);
    return ValidationErrors();
}

ValidationErrors ValidationErrors::fromBody(const Json &body)
{
    ValidationErrors out;
    if (!body.is_object())
        return out;

    if (const Json *errors = json::find(body, "errors"); errors && errors->is_object()) {
        for (const auto &[key, value] : errors->items()) {
            // front() needs a non-empty array, so other shapes are skipped: {"nombre": ["Falta",
            // "Corto"], "precio": []} yields only "nombre" with "Falta".
            if (!value.is_array() || value.empty())
                continue;
            out.fieldErrors_.append({json::qstr(key), json::textForm(value.front())});
        }
    }

    // A blank "message" would leave nothing to show: it counts as absent.
    const Json *message = json::find(body, "message");
    const QString text = message ? json::textForm(*message) : QString();
    // Trimming serves the test only; the message keeps its own spaces.
    if (!text.trimmed().isEmpty())
        out.message_ = text;
    else
        out.message_ = out.fieldErrors_.isEmpty() ? mensajeGenerico() : mensajeRevisar();
    return out;
}

std::optional<QString> ValidationErrors::forField(const QString &field) const
{
    for (const auto &[name, text] : fieldErrors_)
        if (name == field)
            return text;
    return std::nullopt;
}
