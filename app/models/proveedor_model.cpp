/*
 * Reads suppliers, their current account and purchases from decoded replies, and works out the
 * amount of a purchase line still being entered. The readers first check that they were given an
 * object, then fill a local value field by field and return it. The account and the purchase hand
 * their nested elements to the element type's own fromJson, so a failure in one movement or line
 * fails the whole reply.
 */
#include "models/proveedor_model.h"

#include "core/importes.h"
#include "core/json/json_reader.h"

ProveedorModel ProveedorModel::fromJson(const Json &json)
{
    // Called only for its check; the reads below go to the same json.
    json::object(json, QStringLiteral("proveedor"));
    ProveedorModel m;
    m.id = json::text(json, "id");
    m.nombre = json::text(json, "nombre");
    m.cuit = json::optText(json, "cuit");
    m.contacto = json::optText(json, "contacto");
    m.direccion = json::optText(json, "direccion");
    m.telefono = json::optText(json, "telefono");
    m.email = json::optText(json, "email");
    m.activo = json::flagOr(json, "activo", true);
    return m;
}

ProveedorCuentaCorrienteModel ProveedorCuentaCorrienteModel::fromJson(const Json &json)
{
    json::object(json, QStringLiteral("cuenta corriente"));
    ProveedorCuentaCorrienteModel m;
    // Taken as sent, not summed from the movements, which arrive as a paginated response.
    m.saldo = json::integer(json, "saldo");
    m.movimientos = PaginatedResponse<CuentaCorrienteMovimientoModel>::fromJson(
            json::child(json, "movimientos"), [](const Json &e) { return CuentaCorrienteMovimientoModel::fromJson(e); });
    return m;
}

CompraItemModel CompraItemModel::fromJson(const Json &json)
{
    json::object(json, QStringLiteral("línea de compra"));
    CompraItemModel m;
    // No substitute text here, unlike a quote's line, which falls back to "Artículo".
    m.descripcion = json::text(json::child(json, "articulo"), "descripcion");
    m.cantidad = json::integer(json, "cantidad");
    m.precioUnitario = json::integer(json, "precio_unitario");
    m.subtotal = json::integer(json, "subtotal");
    return m;
}

CompraModel CompraModel::fromJson(const Json &json)
{
    json::object(json, QStringLiteral("compra"));
    CompraModel m;
    m.id = json::text(json, "id");
    m.total = json::integer(json, "total");
    m.formaPago = json::text(json, "forma_pago");
    // Assigned only when given, so the member's initial "completada" stands otherwise.
    if (const std::optional<QString> estado = json::optText(json, "estado"))
        m.estado = *estado;
    // Stricter than a quote's "created_at": a text that does not parse fails the purchase instead
    // of giving none.
    m.fechaDeCreacion = json::optMoment(json, "created_at");
    m.numeroDeFactura = json::optText(json, "numero_factura");
    if (json::has(json, "proveedor"))
        m.proveedorNombre = json::optText(json::child(json, "proveedor"), "nombre");
    if (json::has(json, "usuario"))
        m.usuarioNombre = json::optText(json::child(json, "usuario"), "name");
    m.motivoDeAnulacion = json::optText(json, "motivo_anulacion");
    if (json::has(json, "items"))
        m.items = json::listOf<CompraItemModel>(json, "items", &CompraItemModel::fromJson);
    (void)json::flagOr(json, "actualiza_costo", false);
    (void)json::optInteger(json, "subtotal");
    (void)json::optMoment(json, "anulada_at");
    return m;
}

std::optional<qint64> CompraItemDraft::subtotal() const
{
    // For example, 3 units at 1250 give 3750.
    return importes::linea(cantidad, precioUnitario);
}
