/*
 * Builds the signed-in user from the service's JSON: required identity first, then the optional
 * roles, permissions, business and pending contract. The role slugs and permissions gathered here
 * are what the permission tests later search.
 */
#include "models/user_model.h"

#include "core/json/json_reader.h"

#include <utility>

using json::optInteger;
using json::optText;
using json::text;

UserModel UserModel::fromJson(const Json &value)
{
    // This local shares its name with the namespace; "json::" still works because a name before
    // "::" is looked up only among namespaces and types.
    const Json &json = json::object(value, QStringLiteral("usuario"));
    UserModel u;
    u.id = text(json, "id");
    u.name = text(json, "name");
    u.email = text(json, "email");
    u.avatarUrl = optText(json, "avatar_url");

    // "roles" and "permissions" may be absent or null; otherwise each is a list of objects.
    if (json::has(json, "roles")) {
        // Reading slug and name as a pair keeps both lists the same length, so index 0 in one
        // matches index 0 in the other.
        const auto roles = json::listOf<std::pair<QString, QString>>(
                json, "roles", [](const Json &r) { return std::pair(text(r, "slug"), text(r, "name")); });
        for (const auto &[slug, name] : roles) {
            u.roles.append(slug);
            u.roleNames.append(name);
        }
    }
    if (json::has(json, "permissions"))
        u.permissions
                = json::listOf<QString>(json, "permissions", [](const Json &p) { return text(p, "slug"); });

    // Without a business these five fields stay empty, and negocio() then returns an empty text.
    if (json::has(json, "tenant")) {
        const Json &tenant = json::child(json, "tenant");
        u.nombreComercio = optText(tenant, "nombre_comercio");
        u.logoUrl = optText(tenant, "logo_url");
        u.impresoraFiscalMarca = optText(tenant, "impresora_fiscal_marca");
        u.impresoraFiscalPuerto = optText(tenant, "impresora_fiscal_puerto");
        u.impresoraFiscalBaudRate = optInteger(tenant, "impresora_fiscal_baud_rate");
    }
    u.contratoPendiente = optText(json, "contrato_pendiente");
    return u;
}
