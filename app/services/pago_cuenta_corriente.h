#pragma once
// What a payment into a current account (a customer's or a supplier's) sends and what its reply may
// say.

#include "core/errors.h"

#include <QString>

#include <optional>

// {"monto", "forma_pago", "nota" (null without a note; the key is always there), "device_id"}.
Json cuerpoPagoCuentaCorriente(qint64 monto, const QString &formaPago, const std::optional<QString> &nota,
                               const QString &deviceId);
// The account's new balance when the reply carries an integer "saldo"; none otherwise (any 2xx is
// a success).
std::optional<qint64> saldoDePago(const Json &respuesta);
