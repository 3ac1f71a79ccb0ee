/*
 * Reads the missing-stock report from JSON and writes it out as a sheet. aCsv() walks the articles
 * in the order received and passes their texts through celda(), which makes each one fit for a
 * single cell. The count of articles without stock is not part of the sheet.
 */
#include "models/faltante_model.h"

#include "core/json/json_reader.h"

FaltanteModel FaltanteModel::fromJson(const Json &json)
{
    // Called for its check alone; the reads below go on using `json` itself.
    json::object(json, QStringLiteral("artículo faltante"));
    FaltanteModel m;
    m.id = json::text(json, "id");
    m.descripcion = json::text(json, "descripcion");
    m.marca = json::optText(json, "marca");
    m.rubro = json::optText(json, "rubro");
    m.codigoBarras = json::optText(json, "codigo_barras");
    m.stockActual = json::integer(json, "stock_actual");
    m.stockMinimo = json::integer(json, "stock_minimo");
    // Taken as sent, not derived from the minimum and the current stock.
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

QString FaltantesModel::celda(const std::optional<QString> &texto)
{
    QString t = texto.value_or(QString());
    // front() must not be called on an empty string.
    if (!t.isEmpty()) {
        const QChar primero = t.front();
        if (primero == u'=' || primero == u'+' || primero == u'-' || primero == u'@' || primero == u'\t'
            || primero == u'\r')
            t.prepend(u'\'');
    }
    // Quoting has to follow the apostrophe: "=A;1" first becomes "'=A;1" and is then enclosed. The
    // other way round, the first character would be a double quote and the formula test would miss
    // it.
    if (t.contains(u';') || t.contains(u'"') || t.contains(u'\r') || t.contains(u'\n'))
        return u'"' + QString(t).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
    return t;
}

QString FaltantesModel::aCsv() const
{
    const QLatin1String fin("\r\n");
    // Written out as UTF-8, this character is the mark by which spreadsheet programs recognise the
    // encoding and show accents correctly.
    QString csv(QChar(0xFEFF));
    csv += QLatin1String("producto;marca;rubro;codigo_barras;stock_actual;stock_minimo;faltan");
    csv += fin;
    for (const FaltanteModel &f : data) {
        // The cells must keep the column order of the header above.
        csv += celda(f.descripcion) + u';' + celda(f.marca) + u';' + celda(f.rubro) + u';' + celda(f.codigoBarras)
                + u';' + QString::number(f.stockActual) + u';' + QString::number(f.stockMinimo) + u';'
                + QString::number(f.faltan) + fin;
    }
    return csv;
}
