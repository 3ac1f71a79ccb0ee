#pragma once
// The Point card terminals of the linked Mercado Pago account and the charges made on them, as the
// service reports them. Amounts are integer cents.

#include "core/errors.h"

#include <QDateTime>
#include <QString>

#include <optional>

// One terminal of the account. Only its id is kept; the charge dialog shows it as the name.
struct PointDeviceModel
{
    QString id;

    // "id" (required text); "operating_mode" (text or null) is accepted and not kept.
    static PointDeviceModel fromJson(const Json &json);

    bool operator==(const PointDeviceModel &) const = default;
};

// One charge made on a terminal.
struct PointCobroModel
{
    QString id;
    qint64 monto = 0;
    // "aprobado", "rechazado", "cancelado", "esperando", "devuelto" or a state the client does not know.
    QString estado;
    std::optional<QDateTime> createdAt;
    std::optional<QString> ventaId;
    std::optional<qint64> ventaNumero;
    bool ventaAnulada = false;
    std::optional<QString> usuario;
    std::optional<QString> mpPaymentId;

    // "id", "estado", "terminal_id" (required texts), "monto" (a required integer), "created_at"
    // (ISO 8601 or null, in local time), "venta" ({"id", "numero", "estado"} or null), "usuario"
    // ({"name"} or null), "mp_payment_id" and "mp_order_id" (texts or null). "terminal_id" and
    // "mp_order_id" are checked and not kept.
    static PointCobroModel fromJson(const Json &json);

    // The card was charged and no sale records the payment.
    bool cobradoSinVenta() const;

    bool operator==(const PointCobroModel &) const = default;
};

// A payment intent's state as the client judges it.
enum class PointPaymentEstado { aprobado, esperando, fallido };

// The service's status text read as a PointPaymentEstado: a denied approval ("NOT_APPROVED",
// "DISAPPROVED") failed; else one holding "FINISH" or "APPROVED" (in any case) is approved, else one
// holding "ERROR", "CANCEL" or "REJECT" failed, else still open.
PointPaymentEstado pointPaymentEstadoDe(const QString &status);
// "PointPaymentEstado.aprobado", ...: for debug lines.
QString textoDe(PointPaymentEstado estado);
