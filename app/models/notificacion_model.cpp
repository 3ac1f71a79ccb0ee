/*
 * Reads the list of notices and answers whether one of them is an alert. The list's reader passes
 * each entry to the single notice's reader, so one malformed entry fails the whole reply.
 */
#include "models/notificacion_model.h"

#include "core/json/json_reader.h"

#include <algorithm>

NotificacionModel NotificacionModel::fromJson(const Json &json)
{
    json::object(json, QStringLiteral("notificación"));
    NotificacionModel m;
    m.tipo = json::text(json, "tipo");
    m.nivel = json::optText(json, "nivel").value_or(QStringLiteral("aviso"));
    m.titulo = json::text(json, "titulo");
    m.detalle = json::optText(json, "detalle").value_or(QString());
    m.cantidad = json::optInteger(json, "cantidad").value_or(0);
    return m;
}

NotificacionesModel NotificacionesModel::fromJson(const Json &json)
{
    json::object(json, QStringLiteral("notificaciones"));
    NotificacionesModel m;
    m.total = json::optInteger(json, "total").value_or(0);
    m.data = json::listOf<NotificacionModel>(json, "data", &NotificacionModel::fromJson);
    return m;
}

bool NotificacionesModel::hayAlerta() const
{
    // Stops at the first alert, and an empty list gives false. It looks at data alone, so a total
    // above 0 does not matter.
    return std::any_of(data.cbegin(), data.cend(), [](const NotificacionModel &n) { return n.esAlerta(); });
}
