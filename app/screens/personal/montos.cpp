#include "screens/personal/montos.h"

#include "core/formato.h"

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
    const MontoTecleado m = leerMontoTecleado(texto);
    if (!m.centesimos)
        return {std::nullopt, m.mensaje()};
    // Below the cap every amount of cents is exact in a double.
    return {double(*m.centesimos) / 100.0, {}};
}
