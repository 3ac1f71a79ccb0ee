/*
 * Computes sale-line ids as name-based UUIDs, so repeating a call gives the same id.
 */
#include "core/offline/lineas_venta.h"

#include <QUuid>

namespace lineasventa {

QString id(const QString &venta, qsizetype n)
{
    static const QUuid kEspacio(QStringLiteral("7d3f6a52-2c1e-4b8e-9f0a-5e61c2d4b7a9"));
    return QUuid::createUuidV5(kEspacio, QString(venta + QLatin1Char('\n') + QString::number(n)))
            .toString(QUuid::WithoutBraces);
}

QList<QString> ids(const QString &venta, qsizetype cantidad)
{
    QList<QString> out;
    out.reserve(cantidad);
    for (qsizetype n = 0; n < cantidad; ++n)
        out.append(id(venta, n));
    return out;
}

} // namespace lineasventa
