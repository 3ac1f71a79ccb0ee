/*
 * Builds the invoicing structs from JSON, one key at a time. Each fromJson passes its input
 * through json::object with a Spanish label, then fills a default-constructed struct, so a field
 * left unassigned keeps the header's initial value. Voucher dates go through leerFecha, where
 * unusable text becomes an empty optional.
 */
#include "models/arca_model.h"

#include "core/json/json_reader.h"

ArcaEstado ArcaEstado::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("estado de ARCA"));
    ArcaEstado e;
    e.activo = json::flagOr(o, "activo", false);
    e.ambiente = json::optText(o, "ambiente");
    e.condicionIva = json::optText(o, "condicion_iva");
    e.razonSocial = json::optText(o, "razon_social");
    e.cuit = json::optText(o, "cuit");
    e.domicilio = json::optText(o, "domicilio");
    e.ingresosBrutos = json::optText(o, "ingresos_brutos");
    e.inicioActividades = json::optText(o, "inicio_actividades");
    return e;
}

ArcaConfiguracionModel ArcaConfiguracionModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("configuración de ARCA"));
    ArcaConfiguracionModel c;
    c.cuit = json::text(o, "cuit");
    c.razonSocial = json::text(o, "razon_social");
    c.condicionIva = json::text(o, "condicion_iva");
    c.puntoVenta = json::integer(o, "punto_venta");
    // The assignment replaces the member's initial value, so the fallback is repeated here; a
    // default changed only in the header would not reach parsed settings.
    c.concepto = json::optInteger(o, "concepto").value_or(1);
    c.ambiente = json::optText(o, "ambiente").value_or(QStringLiteral("homologacion"));
    c.activo = json::flagOr(o, "activo", false);
    c.tieneClave = json::flagOr(o, "tiene_clave", false);
    c.tieneCertificado = json::flagOr(o, "tiene_certificado", false);
    // Stays text and is not checked as a date: "2020-01-15T00:00:00" becomes "2020-01-15", and a
    // shorter text is kept whole.
    if (const auto inicio = json::optText(o, "inicio_actividades"))
        c.inicioActividades = inicio->left(10);
    c.ingresosBrutos = json::optText(o, "ingresos_brutos");
    c.domicilio = json::optText(o, "domicilio");
    c.certificadoVence = json::tryMoment(o, "certificado_vence");
    return c;
}

std::optional<QDate> ComprobanteArcaModel::leerFecha(const Json *value)
{
    if (!value || value->is_null())
        return std::nullopt;
    const QString t = json::textForm(*value);
    if (t.size() < 10)
        return std::nullopt;
    // Cutting before parsing drops time and offset, so no zone conversion can move the day:
    // "2024-03-05T23:30:00-03:00" stays 5 March.
    const QDate d = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
    // Ten characters may still be no date: "2024-02-30" parses to an invalid QDate and gives none.
    return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
}

ComprobanteArcaModel ComprobanteArcaModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("comprobante de ARCA"));
    ComprobanteArcaModel c;
    c.id = json::text(o, "id");
    c.estado = json::optText(o, "estado").value_or(QStringLiteral("pendiente"));
    c.letra = json::text(o, "letra");
    c.tipo = json::integer(o, "tipo");
    // Needs letra already read: with letter "B" and no name sent, this gives "Factura B".
    c.nombreTipo = json::optText(o, "nombre_tipo").value_or(QStringLiteral("Factura ") + c.letra);
    c.puntoVenta = json::integer(o, "punto_venta");
    c.importeTotal = json::integer(o, "importe_total");
    c.importeNeto = json::integer(o, "importe_neto");
    c.importeIva = json::optInteger(o, "importe_iva").value_or(0);
    c.docTipo = json::optInteger(o, "doc_tipo").value_or(99);
    // Goes through textForm rather than a text reader; when absent or null, docNro keeps its
    // initial "0".
    if (const Json *nro = json::find(o, "doc_nro"); nro && !nro->is_null())
        c.docNro = json::textForm(*nro);
    c.ambiente = json::optText(o, "ambiente").value_or(QStringLiteral("homologacion"));
    c.condicionIvaReceptor = json::optInteger(o, "condicion_iva_receptor").value_or(5);
    c.numero = json::optInteger(o, "numero");
    c.numeroCompleto = json::optText(o, "numero_completo");
    c.fecha = leerFecha(json::find(o, "fecha"));
    c.cae = json::optText(o, "cae");
    c.caeVence = leerFecha(json::find(o, "cae_vence"));
    c.qrUrl = json::optText(o, "qr_url");
    c.error = json::optText(o, "error");
    // Without the key the list stays empty. The rate is read as a double because it can be
    // fractional (10.5); base and amount stay integer cents.
    if (json::has(o, "iva_detalle")) {
        c.ivaDetalle = json::listOf<IvaDetalle>(o, "iva_detalle", [](const Json &row) {
            return IvaDetalle {json::number(row, "alicuota"), json::integer(row, "base"), json::integer(row, "importe")};
        });
    }
    return c;
}
