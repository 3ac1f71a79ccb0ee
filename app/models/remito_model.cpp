/*
 * Turns the service's JSON for a delivery note into value structs and gives a note's state its
 * display label. The note reader checks that it has an object, fills the required fields, then the
 * optional ones, and passes the elements of "items" to the line reader. Nothing is kept between
 * calls.
 */
#include "models/remito_model.h"

#include "core/formato.h"
#include "core/json/json_reader.h"

RemitoItemModel RemitoItemModel::fromJson(const Json &json)
{
    json::object(json, QStringLiteral("línea de remito"));
    RemitoItemModel m;
    m.descripcion = json::text(json::child(json, "articulo"), "descripcion");
    m.cantidad = json::integer(json, "cantidad");
    m.precioUnitario = json::integer(json, "precio_unitario");
    m.subtotal = json::integer(json, "subtotal");
    return m;
}

RemitoModel RemitoModel::fromJson(const Json &json)
{
    json::object(json, QStringLiteral("remito"));
    RemitoModel m;
    m.id = json::text(json, "id");
    m.numero = json::integer(json, "numero");
    m.total = json::integer(json, "total");
    // Assigns only when a text is present, so an absent state leaves the member's initial
    // "vigente" in place.
    if (const std::optional<QString> estado = json::optText(json, "estado"))
        m.estado = *estado;
    m.fechaDeCreacion = json::optMoment(json, "created_at");
    if (json::has(json, "cliente"))
        m.clienteNombre = json::optText(json::child(json, "cliente"), "nombre");
    if (json::has(json, "vendedor"))
        m.vendedorNombre = json::optText(json::child(json, "vendedor"), "name");
    m.motivoAnulacion = json::optText(json, "motivo_anulacion");
    // Without the key the optional stays empty, which keeps "no lines sent" distinct from a list
    // of zero lines.
    if (json::has(json, "items"))
        m.items = json::listOf<RemitoItemModel>(json, "items", &RemitoItemModel::fromJson);
    (void)json::optInteger(json, "subtotal");
    (void)json::optInteger(json, "descuento");
    (void)json::optText(json, "venta_id");
    (void)json::optMoment(json, "anulado_at");
    return m;
}

QString RemitoModel::etiquetaEstado(const QString &estado)
{
    // Matches are exact and case-sensitive; a code outside these three falls through to the
    // generic wording.
    if (estado == QLatin1String("vigente"))
        return QStringLiteral("Vigente");
    if (estado == QLatin1String("convertido"))
        return QStringLiteral("Convertido");
    if (estado == QLatin1String("anulado"))
        return QStringLiteral("Anulado");
    return textoDeCodigo(estado);
}
