/*
 * Turns decoded service replies into quote values, and an entered line into the JSON that is sent.
 * PresupuestoModel::fromJson drives the reading: it checks the outer object, then passes line
 * objects to PresupuestoItemModel and the business object to ComercioPresupuesto. Results are
 * built in a local and returned at the end, so a reader that throws leaves no half-filled quote
 * behind. The state label is worked out later from the stored fields alone.
 */
#include "models/presupuesto_model.h"

#include "core/json/json_reader.h"

namespace {

// A timestamp: none when absent, null or unreadable; a value that is not a text fails.
std::optional<QDateTime> fecha(const Json &o, const char *clave)
{
    return json::tryMoment(o, clave);
}

// Only the year-month-day of a text of at least 10 characters counts, as a local date.
std::optional<QDate> diaDeValidez(const Json &o)
{
    // The text is cut before parsing so that its time and zone play no part:
    // "2025-03-31T00:00:00Z" gives 31 March, where converting to a local time behind UTC would
    // give 30 March.
    const std::optional<QString> texto = json::optText(o, "valido_hasta");
    if (!texto || texto->size() < 10)
        return std::nullopt;
    const QDate d = QDate::fromString(texto->left(10), QStringLiteral("yyyy-MM-dd"));
    // A well-shaped but impossible day such as "2025-02-30" parses to an invalid QDate and becomes
    // none.
    return d.isValid() ? std::optional(d) : std::nullopt;
}

// The nested object, or none when absent or null; another kind fails.
const Json *objetoOpcional(const Json &o, const char *clave)
{
    if (!json::has(o, clave))
        return nullptr;
    // The pointer leads into the caller's JSON tree, so it must not outlive that tree.
    return &json::child(o, clave);
}

} // namespace

PresupuestoItemModel PresupuestoItemModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("línea del presupuesto"));
    PresupuestoItemModel i;
    i.articuloId = json::optText(o, "articulo_id");
    const Json *articulo = objetoOpcional(o, "articulo");
    // The fallback covers both a missing article and an article that has no description.
    i.articuloDescripcion = (articulo ? json::optText(*articulo, "descripcion") : std::nullopt)
                                    .value_or(QStringLiteral("Artículo"));
    i.cantidad = json::integer(o, "cantidad");
    i.precioUnitario = json::integer(o, "precio_unitario");
    i.subtotal = json::integer(o, "subtotal");
    return i;
}

ComercioPresupuesto ComercioPresupuesto::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("comercio"));
    ComercioPresupuesto c;
    c.nombreDelComercio = json::optText(o, "nombre_comercio").value_or(QString());
    c.cuit = json::optText(o, "cuit");
    c.direccion = json::optText(o, "direccion");
    c.telefonoDeContacto = json::optText(o, "telefono_contacto");
    c.emailDeContacto = json::optText(o, "email_contacto");
    c.urlDelLogo = json::optText(o, "logo_url");
    (void)json::optText(o, "condicion_iva"); // read for its kind, not kept
    return c;
}

PresupuestoModel PresupuestoModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("presupuesto"));
    PresupuestoModel p;
    p.id = json::text(o, "id");
    p.numero = json::integer(o, "numero");
    p.total = json::integer(o, "total");
    p.estado = json::optText(o, "estado").value_or(QStringLiteral("vigente"));
    p.fechaDeCreacion = fecha(o, "created_at");
    p.subtotal = json::optInteger(o, "subtotal");
    p.descuento = json::optInteger(o, "descuento");
    if (const Json *cliente = objetoOpcional(o, "cliente")) {
        p.clienteNombre = json::optText(*cliente, "nombre");
        p.clienteTelefono = json::optText(*cliente, "telefono");
        p.clienteDniCuit = json::optText(*cliente, "dni_cuit");
        p.clienteDireccion = json::optText(*cliente, "direccion");
        // The quote's own "cliente_id" wins; the id inside "cliente" is used only when the first
        // gives none.
        p.clienteId = json::optText(o, "cliente_id");
        if (!p.clienteId)
            p.clienteId = json::optText(*cliente, "id");
    } else {
        p.clienteId = json::optText(o, "cliente_id");
    }
    if (const Json *vendedor = objetoOpcional(o, "vendedor"))
        p.vendedorNombre = json::optText(*vendedor, "name");
    p.motivoDeAnulacion = json::optText(o, "motivo_anulacion");
    // An empty list gives an empty QList while a missing key leaves none, so a caller can tell a
    // quote without lines from a reply that did not send them.
    if (json::has(o, "items"))
        p.items = json::listOf<PresupuestoItemModel>(o, "items",
                                                     [](const Json &e) { return PresupuestoItemModel::fromJson(e); });
    p.validoHasta = diaDeValidez(o);
    p.vencido = json::flagOr(o, "vencido", false);
    p.observaciones = json::optText(o, "observaciones");
    p.enlace = json::optText(o, "enlace");
    p.vistoAt = fecha(o, "visto_at");
    p.respuesta = json::optText(o, "respuesta");
    p.respondidoAt = fecha(o, "respondido_at");
    p.comentarioDeRespuesta = json::optText(o, "respuesta_comentario");
    // Looser than "cliente" and "vendedor": a "comercio" that is not an object is passed over and
    // the quote still loads.
    if (const Json *comercio = json::find(o, "comercio"); comercio && comercio->is_object())
        p.comercio = ComercioPresupuesto::fromJson(*comercio);
    // Carried by the reply and checked for their kind, not kept.
    (void)json::optText(o, "venta_id");
    (void)json::optText(o, "anulado_at");
    return p;
}

// The first match wins, so the order of the tests is the rule. A quote with estado "convertido"
// and respuesta "aceptado" reads "Convertido"; one still "vigente", accepted and with vencido true
// reads "Aceptado", not "Vencido".
QString PresupuestoModel::etiquetaEstado() const
{
    if (estaConvertido())
        return QStringLiteral("Convertido");
    if (estaAnulado())
        return QStringLiteral("Anulado");
    if (aceptado())
        return QStringLiteral("Aceptado");
    if (rechazado())
        return QStringLiteral("Rechazado");
    if (vencido)
        return QStringLiteral("Vencido");
    if (!vistoAt)
        return QStringLiteral("Vigente");
    return QStringLiteral("Visto");
}

EnlacePresupuesto EnlacePresupuesto::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("enlace"));
    // The braces fill the members in their declared order, and both are QString, so reordering
    // them in the struct would swap the two addresses without a compile error.
    EnlacePresupuesto e {json::text(o, "enlace"), json::text(o, "whatsapp")};
    (void)json::text(o, "texto"); // must be there, not kept
    return e;
}

Json LineaPresupuesto::toJson() const
{
    Json j = Json::object();
    j["articulo_id"] = articuloId.toStdString();
    j["cantidad"] = cantidad;
    // This tests presence, not value: a price of 0 is sent as 0, and only none leaves the key out.
    if (precioUnitario)
        j["precio_unitario"] = *precioUnitario;
    return j;
}
