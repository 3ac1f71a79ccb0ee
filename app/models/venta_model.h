#pragma once
// A sale as the client holds it: read from the service's replies, or built locally for a sale
// stored without a connection (offline, no number yet). Money in integer cents, times local.

#include "core/errors.h"
#include "models/arca_model.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct VentaItemModel
{
    QString id;
    QString descripcion; // "articulo" → "descripcion"
    qint64 cantidad = 0;
    qint64 precioUnitario = 0;
    qint64 subtotal = 0;
    double alicuotaIva = 21; // percent, "articulo" → "alicuota_iva"

    static VentaItemModel fromJson(const Json &json);

    bool operator==(const VentaItemModel &) const = default;
};

struct VentaModel
{
    QString id;
    std::optional<qint64> numero; // none on a sale stored locally
    qint64 total = 0;
    QString formaPago;
    QString tipoComprobante;
    QString estado = QStringLiteral("completada");
    std::optional<QDateTime> createdAt;
    std::optional<qint64> subtotal;
    std::optional<qint64> descuento;
    std::optional<QString> vendedor; // "vendedor" → "name"
    std::optional<QString> cliente; // "cliente" → "nombre"
    std::optional<QString> motivoAnulacion;
    std::optional<QDateTime> anuladaAt;
    std::optional<QList<VentaItemModel>> items; // none when the reply has no lines
    bool offline = false; // only on this device, not registered yet
    bool cobradaConPoint = false; // "point_cobro" → "estado" is "aprobado"
    std::optional<ComprobanteArcaModel> comprobanteArca;

    // "id", "numero", "total", "forma_pago" and "tipo_comprobante" are required; see the fields.
    static VentaModel fromJson(const Json &json);

    bool estaAnulada() const { return estado == QLatin1String("anulada"); }

    bool operator==(const VentaModel &) const = default;
};

// The label of a payment method: "Efectivo", "Tarjeta", "Transferencia", "Mercado Pago",
// "Cuenta corriente"; any other code as words (textoDeCodigo: "mercado_pago_directo" is "Mercado
// pago directo").
QString etiquetaFormaPago(const QString &formaPago);
