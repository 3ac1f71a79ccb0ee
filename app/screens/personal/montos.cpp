#include "screens/personal/montos.h"

#include "core/form_values.h"

#include <cmath>

QString montoEditable(double pesos)
{
    QString t = QString::number(pesos, 'f', 2);
    if (t.endsWith(QLatin1String(".00")))
        t.chop(3);
    else if (t.contains(QLatin1Char('.')) && t.endsWith(QLatin1Char('0')))
        t.chop(1);
    t.replace(QLatin1Char('.'), QLatin1Char(','));
    return t;
}

MontoLeido leerMonto(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return {};
    if (t.contains(QLatin1Char('.')))
        return {std::nullopt, QStringLiteral("Escribilo sin puntos: los centavos van después de una coma (1500,50).")};
    const std::optional<double> v = numeroONull(t);
    if (!v || !std::isfinite(*v))
        return {std::nullopt, QStringLiteral("Escribí un número, como 1500 o 1500,50.")};
    if (*v < 0)
        return {std::nullopt, QStringLiteral("El monto no puede ser negativo.")};
    return {v, {}};
}
