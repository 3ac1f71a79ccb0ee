/*
 * Reads customers, their current account and their purchase totals from JSON, and gives the labels
 * of the VAT conditions. The account reader passes a function for each movement to the generic
 * page reader, and the statistics run one period reader three times. A single static table serves
 * both the form's choices and the label lookup, so a condition added there is known to both.
 */
#include "models/cliente_model.h"

#include "core/formato.h"
#include "core/json/json_reader.h"

ClienteModel ClienteModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("cliente"));
    // C++ does not fix which argument is evaluated first, so when both texts are wrong the error
    // may name either key.
    ClienteModel c(json::text(o, "id"), json::text(o, "nombre"));
    c.dniCuit = json::optText(o, "dni_cuit");
    // Required in a reply: the "consumidor_final" default only holds for a customer built without
    // fromJson.
    c.condicionIva = json::text(o, "condicion_iva");
    c.direccion = json::optText(o, "direccion");
    c.telefono = json::optText(o, "telefono");
    c.email = json::optText(o, "email");
    c.zona = json::optText(o, "zona");
    // A missing discount can safely be 0, which takes nothing off. The account limit below stays
    // none instead, because 0 would read as a limit of nothing.
    c.porcentajeDescuento = json::optInteger(o, "porcentaje_descuento").value_or(0);
    c.activo = json::flagOr(o, "activo", true);
    c.limiteCuentaCorriente = json::optInteger(o, "limite_cuenta_corriente");
    return c;
}

const QList<QPair<QString, QString>> &etiquetasCondicionIva()
{
    static const QList<QPair<QString, QString>> tabla {
            {QStringLiteral("consumidor_final"), QStringLiteral("Consumidor Final")},
            {QStringLiteral("responsable_inscripto"), QStringLiteral("Responsable Inscripto")},
            {QStringLiteral("monotributista"), QStringLiteral("Monotributista")},
            {QStringLiteral("exento"), QStringLiteral("Exento")},
    };
    return tabla;
}

QString etiquetaCondicionIva(const QString &valor)
{
    for (const auto &[clave, etiqueta] : etiquetasCondicionIva()) {
        // The match is exact, case included: "exento" gives "Exento" from the table, while
        // "EXENTO" goes on to textoDeCodigo().
        if (clave == valor)
            return etiqueta;
    }
    return textoDeCodigo(valor);
}

ClienteCuentaCorrienteModel ClienteCuentaCorrienteModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("cuenta corriente"));
    ClienteCuentaCorrienteModel c;
    c.saldo = json::integer(o, "saldo");
    c.limite = json::optInteger(o, "limite");
    c.movimientos = PaginatedResponse<CuentaCorrienteMovimientoModel>::fromJson(
            json::child(o, "movimientos"),
            [](const Json &e) { return CuentaCorrienteMovimientoModel::fromJson(e); });
    return c;
}

ClienteResumenPeriodo ClienteResumenPeriodo::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("período"));
    // The values follow the order of the fields. Both are qint64, so swapping them would still
    // compile and exchange amount and count.
    return ClienteResumenPeriodo {json::integer(o, "total"), json::integer(o, "cantidad")};
}

ClienteEstadisticasModel ClienteEstadisticasModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("estadísticas"));
    ClienteEstadisticasModel e;
    e.hoy = ClienteResumenPeriodo::fromJson(json::child(o, "hoy"));
    e.mes = ClienteResumenPeriodo::fromJson(json::child(o, "mes"));
    e.anio = ClienteResumenPeriodo::fromJson(json::child(o, "anio"));
    return e;
}
