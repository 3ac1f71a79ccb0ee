/*
 * Records which business owns the local store in one sync_meta row, read through duenoDe. Writers
 * go through tomar, which keeps a matching owner, fills in a missing one, or hands the store over
 * once the count of unsent work is zero. Readers ask esDe, which changes nothing. tomar works on
 * the caller's Tx, so its check and its removals belong to the caller's transaction.
 */
#include "core/offline/negocio_local.h"

#include "core/logging.h"
#include "core/offline/app_database.h"
#include "core/offline/operation_queue.h"

namespace negociolocal {

namespace {

std::optional<QString> duenoDe(Tx &tx)
{
    const auto fila = tx.singleOrNone<SyncMeta>(SyncMeta::clave.eq(kClave));
    if (!fila)
        return std::nullopt;
    return fila->valor;
}

QString mensaje(const QString &dueno, qint64 sinEnviar)
{
    return QStringLiteral(
                   "este equipo guarda %1 sin enviar de «%2»; ingresá con ese negocio y conectate para "
                   "enviarlas")
            .arg(cantidadDeOperaciones(sinEnviar), dueno);
}

} // namespace

OtroNegocioError::OtroNegocioError(QString dueno, qint64 sinEnviar)
    : AppError(mensaje(dueno, sinEnviar)), dueno_(std::move(dueno)), sinEnviar_(sinEnviar)
{ }

void tomar(Tx &tx, const QString &negocio)
{
    if (negocio.isEmpty())
        throw AppError(QStringLiteral("no hay un negocio elegido"));
    const std::optional<QString> dueno = duenoDe(tx);
    // An empty optional equals no name, so a store without owner falls through to the next case.
    if (dueno == negocio)
        return;
    if (!dueno) {
        // A store without owner holds nothing of anybody else: what it holds was written here.
        tx.insertOnConflictUpdate(SyncMetaCompanion::insert(kClave, negocio));
        return;
    }
    // Operations held back for the owner to decide on are unsent work too: money of that business.
    const qint64 sinEnviar
            = tx.count<OperacionesPendientes>(
                      OperacionesPendientes::estado.isIn({kOperacionPendiente, kOperacionRetenida}))
            + tx.count<SyncQueueItems>(SyncQueueItems::tabla.eq(QStringLiteral("articulos")));
    // Thrown before the first removal, so a refused business leaves the owner's rows as they were.
    if (sinEnviar > 0)
        throw OtroNegocioError(*dueno, sinEnviar);
    tx.remove<LocalArticulos>({});
    tx.remove<LocalClientes>({});
    tx.remove<LocalCajas>({});
    tx.remove<LocalCajaMovimientos>({});
    tx.remove<LocalVentas>({});
    tx.remove<LocalVentaItems>({});
    tx.remove<SyncMeta>(SyncMeta::clave.eq(kClaveUltimoPull));
    // Only estado is present in the companion, so the update leaves the other columns alone.
    // Waiting and held-back operations were counted as zero above, so none is left behind here.
    OperacionesPendientesCompanion apartada;
    apartada.estado = kOperacionArchivada;
    tx.update(OperacionesPendientes::estado.eq(kOperacionFallida), apartada);
    tx.insertOnConflictUpdate(SyncMetaCompanion::insert(kClave, negocio));
    qCInfo(lcSync) << "the local store passed to another business";
}

bool esDe(Tx &tx, const QString &negocio)
{
    if (negocio.isEmpty())
        return false;
    const std::optional<QString> dueno = duenoDe(tx);
    // A missing owner gives true but is not recorded; that is left to tomar.
    return !dueno || *dueno == negocio;
}

QCoro::Task<bool> esDe(AppDatabase &db, QString negocio)
{
    auto consulta = db.read([negocio](Tx &tx) { return esDe(tx, negocio); });
    co_return co_await std::move(consulta);
}

QCoro::Task<> renombrar(AppDatabase &db, QString anterior, QString nuevo)
{
    if (anterior.isEmpty() || nuevo.isEmpty() || anterior == nuevo)
        co_return;
    auto cambio = db.transaction([anterior, nuevo](Tx &tx) {
        // The owner is compared inside the transaction that replaces it; an ownerless store does
        // not match and stays ownerless.
        if (duenoDe(tx) == anterior)
            tx.insertOnConflictUpdate(SyncMetaCompanion::insert(kClave, nuevo));
    });
    co_await std::move(cambio);
}

} // namespace negociolocal
