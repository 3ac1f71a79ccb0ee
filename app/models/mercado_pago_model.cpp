/*
 * Turns the decoded replies about terminals and their charges into value types, and sorts a
 * payment status text into one of three outcomes. Each reader has the value checked as an object
 * first, then takes its keys one at a time; some keys are read just for the type check that
 * reading brings. The status functions share no state with the readers and work from the text or
 * the enum alone.
 */
#include "models/mercado_pago_model.h"

#include <QRegularExpression>

#include "core/json/json_reader.h"

PointDeviceModel PointDeviceModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("terminal Point"));
    json::optText(o, "operating_mode");
    return PointDeviceModel {json::text(o, "id")};
}

PointCobroModel PointCobroModel::fromJson(const Json &json)
{
    const Json &o = json::object(json, QStringLiteral("cobro Point"));
    PointCobroModel c;
    c.id = json::text(o, "id");
    c.monto = json::integer(o, "monto");
    c.estado = json::text(o, "estado");
    json::text(o, "terminal_id");
    json::optText(o, "mp_order_id");
    c.createdAt = json::optMoment(o, "created_at");
    // A null or absent sale skips this block and leaves ventaId none, the value cobradoSinVenta
    // tests. A sale that is present must bring its "id".
    if (json::has(o, "venta")) {
        const Json &venta = json::child(o, "venta");
        c.ventaId = json::text(venta, "id");
        c.ventaNumero = json::optInteger(venta, "numero");
        c.ventaAnulada = json::optText(venta, "estado").value_or(QString()) == QLatin1String("anulada");
    }
    if (json::has(o, "usuario"))
        c.usuario = json::optText(json::child(o, "usuario"), "name");
    c.mpPaymentId = json::optText(o, "mp_payment_id");
    return c;
}

bool PointCobroModel::cobradoSinVenta() const
{
    return estado == QLatin1String("aprobado") && !ventaId;
}

PointPaymentEstado pointPaymentEstadoDe(const QString &status)
{
    const QString s = status.toUpper();
    // A denied approval ("NOT_APPROVED", "DISAPPROVED", "UNAPPROVED") is a failed charge, never an
    // approved one: the words of the state are read whole before the rule below.
    static const QRegularExpression separador(QStringLiteral("[^A-Z0-9]+"));
    // "NOT_APPROVED" splits into NOT and APPROVED, so negada is set and the second word fails the
    // charge. "DISAPPROVED" stays one word and fails by its ending.
    const QStringList palabras = s.split(separador, Qt::SkipEmptyParts);
    const bool negada = palabras.contains(QLatin1String("NOT")) || palabras.contains(QLatin1String("NO"));
    for (const QString &p : palabras) {
        if ((negada && p.contains(QLatin1String("APPROV")))
            || (p.endsWith(QLatin1String("APPROVED")) && p != QLatin1String("APPROVED")))
            return PointPaymentEstado::fallido;
    }
    if (s.contains(QLatin1String("FINISH")) || s.contains(QLatin1String("APPROVED")))
        return PointPaymentEstado::aprobado;
    if (s.contains(QLatin1String("ERROR")) || s.contains(QLatin1String("CANCEL")) || s.contains(QLatin1String("REJECT")))
        return PointPaymentEstado::fallido;
    // An empty or unknown status lands here, so the charge stays open instead of being settled by
    // a guess.
    return PointPaymentEstado::esperando;
}

QString textoDe(PointPaymentEstado estado)
{
    switch (estado) {
    case PointPaymentEstado::aprobado:
        return QStringLiteral("PointPaymentEstado.aprobado");
    case PointPaymentEstado::fallido:
        return QStringLiteral("PointPaymentEstado.fallido");
    case PointPaymentEstado::esperando:
        break;
    }
    return QStringLiteral("PointPaymentEstado.esperando");
}
