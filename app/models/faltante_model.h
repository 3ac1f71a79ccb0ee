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

    // The report as a semicolon-separated sheet: the byte-order mark, the header and one line per
    // article, every line ended by CR LF. Texts go through celda(); numbers are written plainly.
    QString aCsv() const;
    // One text cell: none is empty; a text starting with "=", "+", "-", "@", a tab or a CR gets a
    // leading "'" so that a spreadsheet never reads it as a formula; a text that then holds ";", a
    // double quote, a CR or a LF is enclosed in double quotes, its double quotes doubled.
    static QString celda(const std::optional<QString> &texto);
};
