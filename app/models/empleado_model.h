#pragma once
// One user of the business as the service lists them (GET "/empleados"). Read from one decoded
// object by fromJson, which yields a complete value or throws FormatError naming the key.

#include "core/errors.h"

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
