#include "models/faltante_model.h"

#include "core/json/json_reader.h"

FaltanteModel FaltanteModel::fromJson(const Json &json)
{
    json::object(json, QStringLiteral("artículo faltante"));
    FaltanteModel m;
    m.id = json::text(json, "id");
    m.descripcion = json::text(json, "descripcion");
    m.marca = json::optText(json, "marca");
    m.rubro = json::optText(json, "rubro");
    m.codigoBarras = json::optText(json, "codigo_barras");
    m.stockActual = json::integer(json, "stock_actual");
    m.stockMinimo = json::integer(json, "stock_minimo");
    m.faltan = json::integer(json, "faltan");
    return m;
}

FaltantesModel FaltantesModel::fromJson(const Json &json)
{
    json::object(json, QStringLiteral("stock faltante"));
    FaltantesModel m;
    m.data = json::listOf<FaltanteModel>(json, "data", &FaltanteModel::fromJson);
    m.sinStock = json::optInteger(json, "sin_stock").value_or(0);
    return m;
}
