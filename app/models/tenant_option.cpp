/*
 * Reads one selectable business from a JSON object, requiring both its texts.
 */
#include "models/tenant_option.h"

#include "core/json/json_reader.h"

TenantOption TenantOption::fromJson(const Json &json)
{
    const Json &obj = json::object(json, QStringLiteral("negocio"));
    return {json::text(obj, "id"), json::text(obj, "nombre_comercio")};
}
