#pragma once
// A delivery note: goods handed to a customer (or to nobody in particular) before they are charged.
// The service numbers and prices it and takes the goods out of stock when it is created; it stays
// "vigente" until it is voided ("anulado") or turned into a sale ("convertido"). Money is integer
// cents.

#include "core/errors.h"
#include "models/articulo_model.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct RemitoItemModel
{
    QString descripcion; // "articulo"."descripcion"
    qint64 cantidad = 0;
    qint64 precioUnitario = 0;
    qint64 subtotal = 0;

    // Every key required; "articulo" must be an object.
    static RemitoItemModel fromJson(const Json &json);
    bool operator==(const RemitoItemModel &) const = default;
};

struct RemitoModel
{
    QString id;
    qint64 numero = 0;
    qint64 total = 0;
    QString estado = QStringLiteral("vigente"); // absent or null: "vigente"
    std::optional<QDateTime> fechaDeCreacion; // local time
    std::optional<QString> clienteNombre; // "cliente"."nombre"
    std::optional<QString> vendedorNombre; // "vendedor"."name"
    std::optional<QString> motivoAnulacion;
    std::optional<QList<RemitoItemModel>> items; // none when the reply has no "items"

    // Also checks "subtotal" and "descuento" (integer or null), "venta_id" (text or null) and
    // "anulado_at" (null or a time that parses), which it does not keep.
    static RemitoModel fromJson(const Json &json);

    bool estaVigente() const { return estado == QLatin1String("vigente"); }
    bool estaConvertido() const { return estado == QLatin1String("convertido"); }
    bool estaAnulado() const { return estado == QLatin1String("anulado"); }

    // "Vigente", "Convertido", "Anulado"; any other state as words ("pendiente_firma" is "Pendiente
    // firma").
    static QString etiquetaEstado(const QString &estado);

    bool operator==(const RemitoModel &) const = default;
};

// A line of a note being put together: the article and a whole quantity. The service prices it.
struct RemitoLineaNueva
{
    QString articuloId;
    qint64 cantidad = 1;
};
