/*
 * Reads the users of the business and the commission report from JSON. One helper reduces the role
 * and permission objects to their slugs, and the lists are built by applying the element's own
 * fromJson. Commission figures are stored as sent, with nothing recomputed.
 */
#include "models/empleado_model.h"

#include "core/json/json_reader.h"

namespace {

// The "slug" of each object of the list under `key`; empty when the key is absent or null.
QStringList slugs(const Json &obj, const char *key)
{
    QStringList out;
    if (!json::has(obj, key))
        return out;
    const Json &lista = json::list(obj, key);
    // Order and duplicates are kept. An entry without its "slug" text throws and fails the whole
    // user, rather than quietly leaving out a role or permission. isAdminComercio() searches these
    // texts.
    for (const Json &item : lista)
        out << json::text(json::object(item, QString::fromUtf8(key)), "slug");
    return out;
}

} // namespace

EmpleadoModel EmpleadoModel::fromJson(const Json &json)
{
    const Json &obj = json::object(json, QStringLiteral("empleado"));
    EmpleadoModel e;
    e.id = json::text(obj, "id");
    e.name = json::text(obj, "name");
    e.email = json::text(obj, "email");
    e.status = json::text(obj, "status");
    e.roles = slugs(obj, "roles");
    // None is kept apart from 0, so a user without a commission differs from one whose commission
    // is 0 %.
    e.comisionPorcentaje = json::optInteger(obj, "comision_porcentaje");
    e.permissions = slugs(obj, "permissions");
    return e;
}

QList<EmpleadoModel> EmpleadoModel::listFromJson(const Json &json)
{
    return json::listOf<EmpleadoModel>(json, &EmpleadoModel::fromJson, QStringLiteral("empleados"));
}

ComisionEmpleadoModel ComisionEmpleadoModel::fromJson(const Json &json)
{
    const Json &obj = json::object(json, QStringLiteral("comisión"));
    ComisionEmpleadoModel c;
    c.userId = json::text(obj, "user_id");
    c.name = json::text(obj, "name");
    c.comisionPorcentaje = json::optInteger(obj, "comision_porcentaje");
    c.cantidadVentas = json::integer(obj, "cantidad_ventas");
    c.totalVendido = json::integer(obj, "total_vendido");
    // Required even when the percentage is none, and not checked against totalVendido and the
    // percentage.
    c.comisionCalculada = json::integer(obj, "comision_calculada");
    return c;
}

ComisionesReporteModel ComisionesReporteModel::fromJson(const Json &json)
{
    const Json &obj = json::object(json, QStringLiteral("comisiones"));
    ComisionesReporteModel r;
    r.desde = json::date(obj, "desde");
    r.hasta = json::date(obj, "hasta");
    r.empleados = json::listOf<ComisionEmpleadoModel>(obj, "empleados", &ComisionEmpleadoModel::fromJson);
    return r;
}
