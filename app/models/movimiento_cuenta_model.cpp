/*
 * Reads one account movement from its decoded reply and picks the label for its kind. The person
 * and the note may be missing, and "tipo" is kept as sent, so unknown kinds are sorted out when
 * the label is asked for.
 */
#include "models/movimiento_cuenta_model.h"

#include "core/json/json_reader.h"

CuentaCorrienteMovimientoModel CuentaCorrienteMovimientoModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("movimiento"));
    CuentaCorrienteMovimientoModel m;
    m.id = json::text(o, "id");
    m.tipo = json::text(o, "tipo");
    m.monto = json::integer(o, "monto");
    m.fechaDeCreacion = json::moment(o, "created_at");
    if (json::has(o, "usuario"))
        m.usuario = json::optText(json::child(o, "usuario"), "name");
    m.nota = json::optText(o, "nota");
    return m;
}

QString etiquetaMovimientoCuenta(const QString &tipo, TitularCuenta titular)
{
    if (tipo == QLatin1String("venta"))
        return titular == TitularCuenta::proveedor ? QStringLiteral("Compra a cuenta corriente")
                                                   : QStringLiteral("Venta a cuenta corriente");
    if (tipo == QLatin1String("pago"))
        return QStringLiteral("Pago");
    // The empty text ends here as well, since the reader accepts any text as a kind.
    return QStringLiteral("Ajuste");
}
