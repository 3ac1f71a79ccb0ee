/*
 * Words a sales count and a month in lower case; only exactly 1 is singular.
 */
#include "screens/comun/textos_reportes.h"

#include "core/formato.h"

QString textoCantidadVentas(qint64 cantidad)
{
    return QString::number(cantidad) + (cantidad == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
}

QString textoMesMinuscula(QDate mes)
{
    return textoMes(mes).toLower();
}
