#pragma once
// Whose work the local store holds. The store keeps the rows and queued operations of one business
// at a time, recorded in sync_meta under "negocio" (the business's trade name: the signed-in user's
// reply carries no business id). Every offline write first takes the store for its business, inside
// its own transaction; so does every sync run. A business takes the store when it has no owner yet,
// or when the owner has nothing left to send (nothing waiting, nothing held back): then the owner's local rows, the sync cursor and its
// refused operations are set aside. While the owner still has unsent work, another business can
// neither write offline nor read the owner's rows, so one business's work is never sent to, nor
// shown in, another.

#include "core/errors.h"
#include "core/offline/app_database.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace negociolocal {

// sync_meta keys: the owner, and the sync cursor (the moment of the last pull), which goes with it.
inline const QString kClave = QStringLiteral("negocio");
inline const QString kClaveUltimoPull = QStringLiteral("last_pull_at");

// The store belongs to a business other than the one asking, and still has its unsent work.
class OtroNegocioError : public AppError
{
public:
    OtroNegocioError(QString dueno, qint64 sinEnviar);
    const QString &dueno() const { return dueno_; }
    qint64 sinEnviar() const { return sinEnviar_; }

private:
    QString dueno_;
    qint64 sinEnviar_;
};

// Makes the store `negocio`'s, as told above, or throws OtroNegocioError (AppError when `negocio` is
// empty). Runs on the worker, inside the caller's transaction: whatever the caller writes after it
// commits with the change of owner, or not at all.
void tomar(Tx &tx, const QString &negocio);

// An offline writer's transaction: takes the store for `negocio`, then runs `body`; both commit
// together, or neither does (OtroNegocioError when the store is another business's).
template<typename F>
auto escribir(AppDatabase &db, QString negocio, F body)
{
    return db.transaction([negocio = std::move(negocio), body = std::move(body)](Tx &tx) mutable {
        tomar(tx, negocio);
        return body(tx);
    });
}

// Whether the store's rows may be shown to `negocio`: it owns the store, or the store has no owner
// yet. Runs on the worker.
bool esDe(Tx &tx, const QString &negocio);
QCoro::Task<bool> esDe(AppDatabase &db, QString negocio);

// After the business renamed itself: a store that was `anterior`'s is `nuevo`'s, its unsent work
// with it. Completes once stored; a store of another business is left as it is.
QCoro::Task<> renombrar(AppDatabase &db, QString anterior, QString nuevo);

} // namespace negociolocal
