#pragma once
// The monthly sales reports: the four ways of grouping the sales and one group's row, read strictly
// from the service's reply; money is integer cents.

#include "core/errors.h"

#include <QList>
#include <QString>

#include <optional>

enum class TipoReporte { rubro, marca, zona, vendedor };

// The kinds in the order the screen offers them.
const QList<TipoReporte> &tiposReporte();
// "Por rubro", "Por marca", "Por zona", "Por vendedor".
QString etiquetaTipoReporte(TipoReporte tipo);
// "/reportes/ventas-por-rubro", ...
QString rutaTipoReporte(TipoReporte tipo);

struct ReporteFilaModel
{
    QString etiqueta;
    qint64 cantidad = 0; // sales
    qint64 totalVendido = 0; // cents
    std::optional<qint64> costo; // cents; not shown
    std::optional<qint64> ganancia; // cents; none when the service does not know it

    static ReporteFilaModel fromJson(const Json &json);
    // A bare array of rows, in its order.
    static QList<ReporteFilaModel> listFromJson(const Json &json);
    bool operator==(const ReporteFilaModel &) const = default;
};
