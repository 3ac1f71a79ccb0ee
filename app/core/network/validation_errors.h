#pragma once
// The messages of a failed request: one general message (never empty) and one message per field,
// read from the "message" and "errors" of the service's reply.

#include "core/errors.h"

#include <QList>
#include <QPair>
#include <QString>

#include <exception>
#include <optional>

class ValidationErrors
{
public:
    static QString mensajeGenerico() { return QStringLiteral("Ocurrió un error. Intentá de nuevo."); }
    static QString mensajeRevisar() { return QStringLiteral("Revisá los datos ingresados."); }

    // The messages of a request that failed. Without a reply, or with a body that is not a JSON
    // object, the generic message and no field messages.
    static ValidationErrors fromRequestError(const RequestError &error);
    // Any failure: a RequestError as above, anything else (a FormatError, ...) the generic message.
    static ValidationErrors fromException(const std::exception &error);
    // The messages of a decoded reply body.
    static ValidationErrors fromBody(const Json &body);

    const QString &message() const { return message_; }
    // Field name to the first message the service gave for it, in the reply's order.
    const QList<QPair<QString, QString>> &fieldErrors() const { return fieldErrors_; }
    bool hasFieldErrors() const { return !fieldErrors_.isEmpty(); }
    std::optional<QString> forField(const QString &field) const;

private:
    QString message_ = mensajeGenerico();
    QList<QPair<QString, QString>> fieldErrors_;
};
