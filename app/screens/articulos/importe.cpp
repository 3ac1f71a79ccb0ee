/*
 * Turns typed amounts and quantities into integers, or nothing when they do not read, and cents
 * back into editable text.
 */
#include "screens/articulos/importe.h"

#include "core/formato.h"

#include <QRegularExpression>

std::optional<qint64> leerImporte(const QString &texto)
{
    return leerMontoTecleado(texto, kImporteMaximo).centesimos;
}

std::optional<qint64> leerCantidad(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral(R"(^[+-]?\d{1,9}$)"));
    const QString t = texto.trimmed();
    if (!forma.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

QString importeEditable(qint64 centavos)
{
    // The sign goes first because / and % on a negative number would each carry it: -50 becomes
    // "-0,50".
    const qint64 absoluto = centavos < 0 ? -centavos : centavos;
    return (centavos < 0 ? QStringLiteral("-") : QString()) + QString::number(absoluto / 100) + u','
            + QStringLiteral("%1").arg(absoluto % 100, 2, 10, QChar(u'0'));
}
