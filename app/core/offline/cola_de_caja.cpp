/*
 * Works out which register each queued cash operation belongs to and, on that answer, groups,
 * requeues or drops the operations held back for a register. No register column is used for this:
 * the queue is selected by state and type, and each row is then matched through its payload or the
 * local rows. Every read and write goes through the caller's Tx, so one call's steps see each
 * other's changes. Dropping an opening also settles the open registers of each device again.
 */
#include "core/offline/cola_de_caja.h"

#include "core/json/json_reader.h"
#include "core/offline/operation_queue.h"

#include <QHash>
#include <QSet>

namespace cajalocal {

namespace {

// The text of `clave` in a decoded payload, or empty.
QString textoDe(const Json &payload, const char *clave)
{
    if (!payload.is_object())
        return {};
    const auto it = payload.find(clave);
    if (it == payload.end() || !it->is_string())
        return {};
    return json::qstr(it->get<std::string>());
}

Json decodificado(const OperacionesPendiente &fila)
{
    // With exceptions turned off, a malformed payload gives a discarded value that is not an
    // object, so textoDe answers empty for it and one bad row does not stop a whole listing.
    return Json::parse(fila.payload.toUtf8().toStdString(), nullptr, false);
}

// The queued operations in `estados` that belong to register `caja`.
QList<OperacionesPendiente> deLaCaja(Tx &tx, const QString &caja, const QList<QString> &estados)
{
    QList<OperacionesPendiente> filas;
    const db::Where donde = OperacionesPendientes::estado.isIn(estados)
            && OperacionesPendientes::tipoOperacion.isIn({kAbrir, kMovimiento, kCerrar});
    for (const OperacionesPendiente &f : tx.select<OperacionesPendientes>(donde, OperacionesPendientes::id.asc())) {
        if (cajaDeOperacion(tx, f, decodificado(f)) == caja)
            filas.append(f);
    }
    return filas;
}

} // namespace

bool esOperacionDeCaja(const QString &tipo)
{
    return tipo == kAbrir || tipo == kMovimiento || tipo == kCerrar;
}

QString cajaDeOperacion(Tx &tx, const OperacionesPendiente &fila, const Json &payload)
{
    if (fila.tipoOperacion == kAbrir)
        return fila.entidadLocalId;
    if (fila.tipoOperacion != kMovimiento && fila.tipoOperacion != kCerrar)
        return {};
    // A "caja_id" that is missing, not a string or empty counts as not named and falls through to
    // the local rows.
    const QString nombrada = textoDe(payload, "caja_id");
    if (!nombrada.isEmpty())
        return nombrada;
    // Queued before operations named their register: its local rows still say which one it was.
    if (fila.tipoOperacion == kMovimiento) {
        const auto movimiento = tx.singleOrNone<LocalCajaMovimientos>(LocalCajaMovimientos::id.eq(fila.entidadLocalId));
        return movimiento ? movimiento->cajaId : QString();
    }
    // A closing's own record id is taken as the register only when local_cajas has that row;
    // otherwise the answer is empty and the operation matches no register.
    return tx.count<LocalCajas>(LocalCajas::id.eq(fila.entidadLocalId)) > 0 ? fila.entidadLocalId : QString();
}

QString textoRetenidaPorApertura()
{
    return QStringLiteral("No se envió: el servicio rechazó la apertura de su caja.");
}

void retener(Tx &tx, const OperacionesPendiente &fila, const QString &texto, bool enviada)
{
    OperacionesPendientesCompanion c;
    c.estado = kOperacionRetenida;
    c.ultimoError = texto;
    if (enviada)
        c.intentos = fila.intentos + 1;
    tx.update(OperacionesPendientes::id.eq(fila.id), c);
}

void unaAbiertaPorDispositivo(Tx &tx)
{
    QHash<QString, QList<LocalCaja>> porDispositivo;
    for (const LocalCaja &f : tx.select<LocalCajas>(LocalCajas::estado.isIn({kAbierta, kAbiertaEnServicio}),
                                                    LocalCajas::id.asc())) {
        // Registers without a device are left alone: grouped under one empty key, they would close
        // each other.
        if (!f.deviceId.isEmpty())
            porDispositivo[f.deviceId].append(f);
    }
    for (auto it = porDispositivo.cbegin(); it != porDispositivo.cend(); ++it) {
        bool aperturaLocal = false;
        std::optional<LocalCaja> vigente;
        QList<QString> viejas;
        for (const LocalCaja &f : it.value()) {
            // The opening made here is only noted. It never competes with the service's registers
            // by date, so it is neither closed nor set aside.
            if (f.pendienteSync && f.estado == kAbierta) {
                aperturaLocal = true;
                continue;
            }
            // Keeps the latest ocurridaEn. With registers opened at 10:00, 12:00 and 11:00, the
            // second displaces the first and the third goes straight to the old ones, leaving
            // 12:00. On a tie the lower id stays, since rows come in id order.
            if (vigente && vigente->ocurridaEn >= f.ocurridaEn) {
                viejas.append(f.id);
                continue;
            }
            if (vigente)
                viejas.append(vigente->id);
            vigente = f;
        }
        if (!viejas.isEmpty()) {
            LocalCajasCompanion cerrada;
            cerrada.estado = kCerrada;
            tx.update(LocalCajas::id.isIn(viejas), cerrada);
        }
        // Works in both directions: a waiting local opening sets the service's register aside, and
        // once that opening is gone the next call turns it back to open.
        const QString estado = aperturaLocal ? kAbiertaEnServicio : kAbierta;
        if (vigente && vigente->estado != estado) {
            LocalCajasCompanion cambio;
            cambio.estado = estado;
            tx.update(LocalCajas::id.eq(vigente->id), cambio);
        }
    }
}

QList<Retenidas> retenidas(Tx &tx)
{
    QList<Retenidas> grupos;
    QHash<QString, qsizetype> indice;
    for (const OperacionesPendiente &f : tx.select<OperacionesPendientes>(
                 OperacionesPendientes::estado.eq(kOperacionRetenida), OperacionesPendientes::id.asc())) {
        QString caja = cajaDeOperacion(tx, f, decodificado(f));
        if (caja.isEmpty())
            caja = f.entidadLocalId; // a group of its own
        auto it = indice.constFind(caja);
        if (it == indice.constEnd()) {
            // The hash keeps a position in `grupos`, not a pointer, because appending a group can
            // move the list's elements.
            it = indice.insert(caja, grupos.size());
            grupos.append(Retenidas {caja, {}});
        }
        grupos[*it].operaciones.append(f);
    }
    return grupos;
}

int reintentar(Tx &tx, const QString &caja)
{
    const QList<OperacionesPendiente> filas = deLaCaja(tx, caja, {kOperacionRetenida});
    QList<qint64> ids;
    for (const OperacionesPendiente &f : filas)
        ids.append(f.id);
    // Only the state is set. The ids stay as they were, and they are what keeps the operations in
    // their order.
    OperacionesPendientesCompanion pendiente;
    pendiente.estado = kOperacionPendiente;
    tx.update(OperacionesPendientes::id.isIn(ids), pendiente);
    return int(ids.size());
}

int descartar(Tx &tx, const QString &caja)
{
    const QList<OperacionesPendiente> retenidasDeLaCaja = deLaCaja(tx, caja, {kOperacionRetenida});
    // Pending operations are dropped only along with a held one, so a register whose queue is
    // merely waiting loses nothing here.
    if (retenidasDeLaCaja.isEmpty())
        return 0;
    // What waits behind them for the same register could never land either.
    const QList<OperacionesPendiente> filas = deLaCaja(tx, caja, {kOperacionRetenida, kOperacionPendiente});
    QList<qint64> ids;
    QList<QString> movimientos;
    bool conApertura = false;
    for (const OperacionesPendiente &f : filas) {
        ids.append(f.id);
        if (f.tipoOperacion == kMovimiento)
            movimientos.append(f.entidadLocalId);
        conApertura = conApertura || f.tipoOperacion == kAbrir;
    }
    tx.remove<OperacionesPendientes>(OperacionesPendientes::id.isIn(ids));
    // The pending check spares a movement row that is no longer waiting to be sent, even if its
    // operation is dropped.
    tx.remove<LocalCajaMovimientos>(LocalCajaMovimientos::id.isIn(movimientos)
                                    && LocalCajaMovimientos::pendienteSync.eq(true));
    // A register the service never opened goes with everything recorded on it here.
    if (conApertura) {
        tx.remove<LocalCajaMovimientos>(LocalCajaMovimientos::cajaId.eq(caja));
        tx.remove<LocalCajas>(LocalCajas::id.eq(caja) && LocalCajas::pendienteSync.eq(true));
        // Has to follow the removal: while the dropped register's row exists it still counts as
        // the local opening, and the service's register would stay set aside.
        unaAbiertaPorDispositivo(tx);
    }
    // Counts the pending operations too: a held opening with two movements waiting behind it gives
    // 3.
    return int(ids.size());
}

} // namespace cajalocal
