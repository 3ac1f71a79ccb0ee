#pragma once
// The missing-stock report of "/articulos/stock-bajo": the articles at or under their minimum stock.

#include "core/json/json_fwd.h"

#include <QList>
#include <QString>

#include <optional>

struct FaltanteModel
{
    QString id;
    QString descripcion;
    std::optional<QString> marca;
    std::optional<QString> rubro;
    std::optional<QString> codigoBarras;
    qint64 stockActual = 0;
    qint64 stockMinimo = 0;
    qint64 faltan = 0;

    static FaltanteModel fromJson(const Json &json);
    bool operator==(const FaltanteModel &) const = default;
};

struct FaltantesModel
{
    QList<FaltanteModel> data;
    qint64 sinStock = 0; // articles with no stock at all

    // "data" is a required list of articles; "sin_stock" falls back to 0.
    static FaltantesModel fromJson(const Json &json);
    bool operator==(const FaltantesModel &) const = default;
};
