#pragma once
// Purchasing's data: a supplier, a supplier's current account, a purchase with its lines, and the
// line of a purchase being entered. Money is integer cents.

#include "core/errors.h"
#include "core/network/paginated_response.h"
#include "models/articulo_model.h"
#include "models/movimiento_cuenta_model.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

struct ProveedorModel
{
    QString id;
    QString nombre;
    std::optional<QString> cuit;
    std::optional<QString> contacto;
    std::optional<QString> direccion;
    std::optional<QString> telefono;
    std::optional<QString> email;
    bool activo = true; // absent or null: active

    static ProveedorModel fromJson(const Json &json);
    bool operator==(const ProveedorModel &) const = default;
};

struct ProveedorCuentaCorrienteModel
{
    qint64 saldo = 0; // what is owed to the supplier; positive is debt
    PaginatedResponse<CuentaCorrienteMovimientoModel> movimientos;

    static ProveedorCuentaCorrienteModel fromJson(const Json &json);
};

// The supplier list's search. No equality: every replacement counts as a change.
struct ProveedorFiltros
{
    std::optional<QString> search;

    ProveedorFiltros copyWith(const QString &texto) const
    {
        ProveedorFiltros f = *this;
        f.search = texto;
        return f;
    }
};

struct CompraItemModel
{
    QString descripcion; // "articulo"."descripcion"
    qint64 cantidad = 0;
    qint64 precioUnitario = 0;
    qint64 subtotal = 0; // as the service computed it

    static CompraItemModel fromJson(const Json &json);
    bool operator==(const CompraItemModel &) const = default;
};

struct CompraModel
{
    QString id;
    qint64 total = 0;
    QString formaPago; // any value is kept as sent
    QString estado = QStringLiteral("completada"); // absent or null: "completada"
    std::optional<QDateTime> fechaDeCreacion; // local time
    std::optional<QString> numeroDeFactura;
    std::optional<QString> proveedorNombre;
    std::optional<QString> usuarioNombre;
    std::optional<QString> motivoDeAnulacion;
    std::optional<QList<CompraItemModel>> items; // none when the reply has no "items"

    // Also checks "actualiza_costo" (flag or null), "subtotal" (integer or null) and "anulada_at"
    // (null or a time that parses), which it does not keep.
    static CompraModel fromJson(const Json &json);
    bool estaAnulada() const { return estado == QLatin1String("anulada"); }
    bool operator==(const CompraModel &) const = default;
};

// A line of a purchase being entered: the article, at least one unit, the unit cost paid.
struct CompraItemDraft
{
    ArticuloModel articulo;
    qint64 cantidad = 1;
    qint64 precioUnitario = 0;

    // cantidad × precioUnitario; none when it does not fit in cents.
    std::optional<qint64> subtotal() const;
};
