#pragma once
// The catalogue as the whole application knows it: an article, the outcome of a barcode lookup, one
// stock movement and the article list's filter. Money is integer cents.

#include "core/errors.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

// The VAT rate (percent included in the price) of an article or a sale line: the value's text form
// read as a decimal number, with "," also taken as the decimal separator ("10,5" is 10.5) and
// "exento" (any case) as 0. Absent, null or any other text is 21.
double leerAlicuotaIva(const Json &obj, const char *key);

// The IVA rates of Argentina, percent, in the order a form offers them: 21, 10.5, 27, 5, 2.5, 0.
const QList<double> &alicuotasIva();
// Whether `alicuota` is one of them (a rate read from the service may be anything).
bool esAlicuotaIva(double alicuota);

struct ArticuloModel
{
    QString id;
    QString descripcion;
    std::optional<QString> codigoBarras;
    std::optional<QString> marca;
    std::optional<QString> rubro;
    std::optional<QString> imagenUrl;
    qint64 precioCosto = 0;
    qint64 precioVenta = 0;
    std::optional<qint64> precioPromocional;
    std::optional<QDateTime> promocionDesde; // in the zone the text states (local without one)
    std::optional<QDateTime> promocionHasta;
    std::optional<qint64> stockActual;
    std::optional<qint64> minimoDeStock;
    double alicuotaIva = 21;
    qint64 precioVigente = 0; // the price that applies now
    bool enPromocion = false; // the promotional price is the one in force

    // "id", "descripcion" required texts; "precio_costo", "precio_venta" JSON integers; the promotional
    // price, stocks and "precio_vigente" any number, cut toward zero; "codigo_interno" (text) and
    // "activo" (flag) are checked and dropped. Any mismatch is a FormatError.
    static ArticuloModel fromJson(const Json &json);

    bool operator==(const ArticuloModel &) const = default;
};

// What the service knows of a barcode: an article of this business ("origen" "comercio"), or only
// suggested data for a new one.
struct ProductoLookupResult
{
    QString origen;
    std::optional<ArticuloModel> articulo;
    std::optional<QString> descripcion;
    std::optional<QString> marca;
    std::optional<QString> imagenUrl;

    static ProductoLookupResult fromJson(const Json &json);

    bool esArticuloPropio() const { return origen == QLatin1String("comercio") && articulo.has_value(); }
};

struct MovimientoStockModel
{
    QString id;
    qint64 cantidad = 0; // positive in, negative out
    QString motivo;
    std::optional<QString> nota;
    std::optional<QString> usuarioNombre;
    QDateTime fechaDeCreacion; // local time

    static MovimientoStockModel fromJson(const Json &json);
};

// The article list's search. No equality on purpose: every replacement counts as a change.
struct ArticuloFilters
{
    std::optional<QString> search;

    ArticuloFilters copyWith(const QString &texto) const
    {
        ArticuloFilters f = *this;
        f.search = texto;
        return f;
    }
};
