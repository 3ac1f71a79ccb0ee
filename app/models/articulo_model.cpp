/*
 * Turns decoded JSON into articles, barcode lookup results and stock movements. A lookup of the
 * shop's own article hands the nested object to ArticuloModel::fromJson, which in turn uses two
 * helpers for the promotion dates and the VAT rate. The helpers differ in strictness: a malformed
 * date throws, while an unreadable rate falls back to 21. The list of offered rates plays no part
 * in reading, so a rate outside it is kept.
 */
#include "models/articulo_model.h"

#include "core/json/json_reader.h"

#include <cmath>

namespace {

// An ISO 8601 date or date-time, kept in the zone it states; null or absent gives none.
std::optional<QDateTime> momentoComoEscrito(const Json &obj, const char *key)
{
    const std::optional<QString> texto = json::optText(obj, key);
    if (!texto)
        return std::nullopt;
    const QDateTime m = json::parseIsoDateTime(*texto);
    // A text that is present but unreadable must not look like a promotion without a limit, so it
    // throws instead of giving none.
    if (!m.isValid())
        throw FormatError(QStringLiteral("«%1»: fecha y hora inválidas").arg(QString::fromUtf8(key)),
                          QString::fromUtf8(key));
    return m;
}

} // namespace

double leerAlicuotaIva(const Json &obj, const char *key)
{
    const Json *v = json::find(obj, key);
    if (!v || v->is_null())
        return 21;
    // A JSON number is returned as it stands, so 19 stays 19; esAlicuotaIva() is the separate test
    // against the list.
    if (v->is_number())
        return v->get<double>();
    QString texto = json::textForm(*v).trimmed();
    if (texto.compare(QLatin1String("exento"), Qt::CaseInsensitive) == 0)
        return 0;
    texto.replace(QLatin1Char(','), QLatin1Char('.'));
    bool ok = false;
    const double valor = texto.toDouble(&ok);
    return ok && std::isfinite(valor) ? valor : 21;
}

const QList<double> &alicuotasIva()
{
    static const QList<double> lista {21, 10.5, 27, 5, 2.5, 0};
    return lista;
}

// Exact comparison of doubles works here because every listed rate, 10.5 and 2.5 included, has an
// exact binary form.
bool esAlicuotaIva(double alicuota) { return alicuotasIva().contains(alicuota); }

ArticuloModel ArticuloModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("artículo"));
    ArticuloModel a;
    a.id = json::text(o, "id");
    a.descripcion = json::text(o, "descripcion");
    a.codigoBarras = json::optText(o, "codigo_barras");
    json::optText(o, "codigo_interno");
    a.marca = json::optText(o, "marca");
    a.rubro = json::optText(o, "rubro");
    a.imagenUrl = json::optText(o, "imagen_url");
    a.precioCosto = json::integer(o, "precio_costo");
    a.precioVenta = json::integer(o, "precio_venta");
    a.precioPromocional = json::optWholeNumber(o, "precio_promocional");
    a.promocionDesde = momentoComoEscrito(o, "promocion_desde");
    a.promocionHasta = momentoComoEscrito(o, "promocion_hasta");
    a.stockActual = json::optWholeNumber(o, "stock_actual");
    a.minimoDeStock = json::optWholeNumber(o, "stock_minimo");
    a.alicuotaIva = leerAlicuotaIva(o, "alicuota_iva");
    // Has to come after precioVenta is read, since that is the fallback: a "precio_venta" of 1500
    // without "precio_vigente" gives 1500.
    a.precioVigente = json::optWholeNumber(o, "precio_vigente").value_or(a.precioVenta);
    a.enPromocion = json::flagOr(o, "promocion_vigente", false);
    json::flagOr(o, "activo", true);
    return a;
}

ProductoLookupResult ProductoLookupResult::fromJson(const Json &json)
{
    const Json &o = json::object(json);
    ProductoLookupResult r;
    r.origen = json::text(o, "origen");
    // Returning here means "sugerencia" is not looked at for an own article, and the suggested
    // fields stay none. Any other origin leaves `articulo` none.
    if (r.origen == QLatin1String("comercio")) {
        r.articulo = ArticuloModel::fromJson(json::child(o, "articulo"));
        return r;
    }
    const Json &sugerencia = json::child(o, "sugerencia");
    r.descripcion = json::optText(sugerencia, "descripcion");
    r.marca = json::optText(sugerencia, "marca");
    r.imagenUrl = json::optText(sugerencia, "imagen_url");
    return r;
}

MovimientoStockModel MovimientoStockModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("movimiento"));
    MovimientoStockModel m;
    m.id = json::text(o, "id");
    m.cantidad = json::integer(o, "cantidad");
    m.motivo = json::text(o, "motivo");
    m.nota = json::optText(o, "nota");
    if (json::has(o, "usuario"))
        m.usuarioNombre = json::optText(json::child(o, "usuario"), "name");
    m.fechaDeCreacion = json::moment(o, "created_at");
    return m;
}
