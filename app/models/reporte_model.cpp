/*
 * Maps each way of grouping sales to its label and service path, and reads the rows of the
 * resulting report. A caller can walk the list of kinds, take the path for one, and give the
 * reply's array to the list reader, which applies the row reader to its elements.
 */
#include "models/reporte_model.h"

#include "core/json/json_reader.h"

const QList<TipoReporte> &tiposReporte()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<TipoReporte> tipos {TipoReporte::rubro, TipoReporte::marca, TipoReporte::zona,
                                           TipoReporte::vendedor};
    return tipos;
}

QString etiquetaTipoReporte(TipoReporte tipo)
{
    switch (tipo) {
    case TipoReporte::rubro:
        return QStringLiteral("Por rubro");
    case TipoReporte::marca:
        return QStringLiteral("Por marca");
    case TipoReporte::zona:
        return QStringLiteral("Por zona");
    case TipoReporte::vendedor:
        return QStringLiteral("Por vendedor");
    }
    // Reached only by a value outside the four enumerators; the result is then a null string.
    return {};
}

QString rutaTipoReporte(TipoReporte tipo)
{
    switch (tipo) {
    case TipoReporte::rubro:
        return QStringLiteral("/reportes/ventas-por-rubro");
    case TipoReporte::marca:
        return QStringLiteral("/reportes/ventas-por-marca");
    case TipoReporte::zona:
        return QStringLiteral("/reportes/ventas-por-zona");
    case TipoReporte::vendedor:
        return QStringLiteral("/reportes/ventas-por-vendedor");
    }
    return {};
}

ReporteFilaModel ReporteFilaModel::fromJson(const Json &json)
{
    const Json &obj = json::object(json, QStringLiteral("fila del reporte"));
    ReporteFilaModel f;
    f.etiqueta = json::text(obj, "etiqueta");
    f.cantidad = json::integer(obj, "cantidad");
    f.totalVendido = json::integer(obj, "total_vendido");
    // Cost and profit stay optional so that an unknown amount is not mistaken for 0 cents.
    f.costo = json::optInteger(obj, "costo");
    f.ganancia = json::optInteger(obj, "ganancia");
    return f;
}

QList<ReporteFilaModel> ReporteFilaModel::listFromJson(const Json &json)
{
    return json::listOf<ReporteFilaModel>(json, &ReporteFilaModel::fromJson, QStringLiteral("reporte"));
}
