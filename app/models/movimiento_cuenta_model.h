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

// Whose account a movement is in: the service calls a purchase charged to a supplier's account a
// "venta" too.
enum class TitularCuenta { cliente, proveedor };

// The label of a movement's kind: "venta" is "Venta a cuenta corriente" in a customer's account and
// "Compra a cuenta corriente" in a supplier's, "pago" is "Pago", anything else "Ajuste".
QString etiquetaMovimientoCuenta(const QString &tipo, TitularCuenta titular);
