#pragma once
// The business's notices as "/notificaciones" lists them: articles at or under their minimum stock,
// pending card-terminal charges, quotes, and any other kind the service sends.

#include "core/errors.h"

#include <QList>
#include <QString>

struct NotificacionModel
{
    QString tipo; // "stock", "point", "presupuesto", or another kind that leads nowhere
    QString nivel = QStringLiteral("aviso"); // "alerta" marks an alert; anything else is a warning
    QString titulo;
    QString detalle;
    qint64 cantidad = 0; // how many things the notice stands for

    // "tipo" and "titulo" are required texts; "nivel", "detalle" and "cantidad" fall back to
    // "aviso", "" and 0 when absent or null. A value of another kind is a FormatError.
    static NotificacionModel fromJson(const Json &json);

    bool esAlerta() const { return nivel == QLatin1String("alerta"); }

    bool operator==(const NotificacionModel &) const = default;
};

struct NotificacionesModel
{
    qint64 total = 0; // the count for the badge, as the service sends it (not recounted)
    QList<NotificacionModel> data;

    // "data" is a required list; "total" falls back to 0.
    static NotificacionesModel fromJson(const Json &json);

    // Whether any notice is an alert.
    bool hayAlerta() const;

    bool operator==(const NotificacionesModel &) const = default;
};
