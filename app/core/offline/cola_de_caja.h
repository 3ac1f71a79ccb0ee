#pragma once
// The cash register's side of the local store: the states of a local register, the register each
// queued cash operation belongs to, and the operations held back when the service refused the
// opening of their register.
//
// Every cash operation names its register: an opening is the register (its client-made id), a
// movement and a closing carry "caja_id". When the service refuses an opening, the movements and
// the closing of that register are never sent: the replay holds them back ("retenida") together
// with the opening, and the user decides. Retried, they wait in the queue again, in their order;
// discarded, they never reach the service and the local rows that only they kept go with them.

#include "core/json/json.h"
#include "core/offline/app_database.h"

#include <QList>
#include <QString>

namespace cajalocal {

// local_cajas.estado.
inline const QString kAbierta = QStringLiteral("abierta");
inline const QString kCerrada = QStringLiteral("cerrada");
// The service's open register of this device, kept aside while a local opening of another register
// waits to be sent: the store never holds two open registers of one device. It becomes the device's
// open register when the service refuses that opening.
inline const QString kAbiertaEnServicio = QStringLiteral("abierta_en_servicio");

// The queued cash operations.
inline const QString kAbrir = QStringLiteral("abrir_caja");
inline const QString kMovimiento = QStringLiteral("registrar_movimiento");
inline const QString kCerrar = QStringLiteral("cerrar_caja");

bool esOperacionDeCaja(const QString &tipo);

// The register a queued cash operation belongs to (`payload` is its decoded payload): an opening's
// own record; a movement's or a closing's "caja_id", or, for one queued before operations named
// their register, the register of its local movement row, or the register its closing was queued
// for when the local table has it. Empty when none is known. Runs on the worker.
QString cajaDeOperacion(Tx &tx, const OperacionesPendiente &fila, const Json &payload);

// What an operation held back behind its register's refused opening says.
QString textoRetenidaPorApertura();

// Holds one queued operation back with the text of what happened; `enviada` when the service
// answered it (its tries grow by one). Runs on the worker.
void retener(Tx &tx, const OperacionesPendiente &fila, const QString &texto, bool enviada = false);

// Keeps the store at one open register per device. The registers the service sent are its word:
// of those still open here, the newest is the device's register and the older ones were closed
// there. While a register opened here waits to be sent (open and pending), it stays the open one and
// the service's is kept aside (kAbiertaEnServicio) until that opening is taken or refused. Runs on
// the worker, inside the transaction that changed the registers.
void unaAbiertaPorDispositivo(Tx &tx);

// The held-back operations of each register, in queue order; the registers in the order of their
// first operation. Runs on the worker.
struct Retenidas
{
    QString cajaId;
    QList<OperacionesPendiente> operaciones;
};
QList<Retenidas> retenidas(Tx &tx);

// Puts the held-back operations of register `caja` back in the queue, where they keep their order:
// the next run sends them. The number of operations. Runs on the worker.
int reintentar(Tx &tx, const QString &caja);

// Drops the held-back operations of register `caja`, with the local rows that only they kept (the
// register opened here and its movements, never taken by the service). The number of operations.
// Runs on the worker.
int descartar(Tx &tx, const QString &caja);

} // namespace cajalocal
