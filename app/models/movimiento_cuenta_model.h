#pragma once
// One movement of a current account (a customer's or a supplier's). Money is integer cents.

#include "core/errors.h"

#include <QDateTime>
#include <QString>

#include <optional>

struct CuentaCorrienteMovimientoModel
{
    QString id;
    QString tipo; // "venta", "pago", anything else is an adjustment
    qint64 monto = 0; // positive raises what is owed, negative lowers it
    QDateTime fechaDeCreacion; // local time
    std::optional<QString> usuario;
    std::optional<QString> nota;

    static CuentaCorrienteMovimientoModel fromJson(const Json &json);
};
