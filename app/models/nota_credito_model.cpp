/*
 * Builds a credit note and its lines from a decoded reply. The note's reader hands each entry of
 * "items" to the line's reader, so one broken line fails the whole note. Amounts are copied as
 * sent, with no sum checked against another.
 */
#include "models/nota_credito_model.h"

#include "core/json/json_reader.h"

namespace {

// The text `campo` of the object under `clave`; none when `clave` is absent or null.
std::optional<QString> textoDe(const Json &o, const char *clave, const char *campo)
{
    // Tested before child is called, so a note with no customer or seller gives none. An object
    // whose own campo is null gives none too.
    if (!json::has(o, clave))
        return std::nullopt;
    return json::optText(json::child(o, clave), campo);
}

} // namespace

NotaCreditoItemModel NotaCreditoItemModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("línea de nota de crédito"));
    NotaCreditoItemModel i;
    i.ventaItemId = json::text(o, "venta_item_id");
    i.descripcion = json::text(json::child(o, "articulo"), "descripcion");
    i.cantidad = json::integer(o, "cantidad");
    i.precioUnitario = json::integer(o, "precio_unitario");
    json::integer(o, "subtotal");
    return i;
}

NotaCreditoModel NotaCreditoModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("nota de crédito"));
    NotaCreditoModel n;
    n.id = json::text(o, "id");
    n.numero = json::integer(o, "numero");
    n.total = json::integer(o, "total");
    n.motivo = json::text(o, "motivo");
    n.createdAt = json::optMoment(o, "created_at");
    n.subtotal = json::optInteger(o, "subtotal");
    n.clienteNombre = textoDe(o, "cliente", "nombre");
    n.vendedorNombre = textoDe(o, "vendedor", "name");
    if (json::has(o, "venta"))
        n.ventaNumero = json::optInteger(json::child(o, "venta"), "numero");
    // An empty list is stored as a list with no lines, which stays distinct from the none left by
    // an absent key.
    if (json::has(o, "items"))
        n.items = json::listOf<NotaCreditoItemModel>(o, "items", &NotaCreditoItemModel::fromJson);
    return n;
}
