#pragma once
// The ids of the lines of a sale made on this device. The sale's body sends them with its lines, the
// local store keeps the lines under them, and the service gives the lines back under them: one line
// is one row here whatever the pull lists. Each is made from the sale's client-made id and the
// line's place, so every try of the sale (online, stored, replayed) names the same lines, and a
// line made here is told apart from one the service named itself.

#include <QList>
#include <QString>

namespace lineasventa {

// The id of line `n` (from 0) of sale `venta`.
QString id(const QString &venta, qsizetype n);
// The ids of the first `cantidad` lines of sale `venta`, in order.
QList<QString> ids(const QString &venta, qsizetype cantidad);

} // namespace lineasventa
