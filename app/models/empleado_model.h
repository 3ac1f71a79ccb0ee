#pragma once
// One user of the business as the service lists them (GET "/empleados"). Read from one decoded
// object by fromJson, which yields a complete value or throws FormatError naming the key.

#include "core/errors.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct EmpleadoModel
{
    QString id;
    QString name;
    QString email;
    QString status; // "active" or "suspended"
    QStringList roles; // role slugs; empty when the reply has none
    std::optional<qint64> comisionPorcentaje; // none: no commission
    QStringList permissions; // permission slugs; empty when the reply has none

    bool activo() const { return status == QLatin1String("active"); }
    bool isAdminComercio() const { return roles.contains(QStringLiteral("admin_comercio")); }

    static EmpleadoModel fromJson(const Json &json);
    // A bare array of user objects, in its order.
    static QList<EmpleadoModel> listFromJson(const Json &json);
    bool operator==(const EmpleadoModel &) const = default;
};

// One user's line of a month's commission report; the service computes every figure.
struct ComisionEmpleadoModel
{
    QString userId;
    QString name;
    std::optional<qint64> comisionPorcentaje; // none: no commission configured
    qint64 cantidadVentas = 0;
    qint64 totalVendido = 0; // cents
    qint64 comisionCalculada = 0; // cents

    static ComisionEmpleadoModel fromJson(const Json &json);
    bool operator==(const ComisionEmpleadoModel &) const = default;
};

// The commission report of a period ("desde" and "hasta" as year-month-day texts).
struct ComisionesReporteModel
{
    QDate desde;
    QDate hasta;
    QList<ComisionEmpleadoModel> empleados;

    static ComisionesReporteModel fromJson(const Json &json);
    bool operator==(const ComisionesReporteModel &) const = default;
};
