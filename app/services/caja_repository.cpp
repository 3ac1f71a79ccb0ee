/*
 * Runs the cash register's operations against the service or, failing a reply, against the local
 * store and its queue. An opening, movement or closing first gets the device id, settles which
 * register it concerns and asks whether it must be queued; enLineaOEnCola then receives one lambda
 * that sends and one that stores. actual() makes the same choice for reads, and a movement or
 * closing leans on it when no register is named. A refused closing takes one more step through
 * cierreYaHecho(). The remaining calls read the history, or list, watch, retry and discard what
 * the sync held back.
 */
#include "services/caja_repository.h"

#include "core/clock.h"
#include "core/json/json_reader.h"
#include "core/logging.h"
#include "core/network/http_reply.h"
#include "core/offline/app_database.h"
#include "core/offline/cola_de_caja.h"
#include "core/offline/en_linea_o_en_cola.h"
#include "core/offline/negocio_local.h"
#include "core/offline/operation_queue.h"
#include "services/sync_service.h"

#include <QUuid>

namespace {

using cajalocal::kAbierta;

QString nuevoId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

db::Where abiertaDe(const QString &deviceId)
{
    return LocalCajas::estado.eq(kAbierta) && LocalCajas::deviceId.eq(deviceId);
}

// What a refusal's stored text says to the user: the service's "message" when it sent one.
QString mensajeDelRechazo(const std::optional<QString> &texto)
{
    if (!texto)
        return {};
    // Parses without exceptions: text that is not JSON fails is_object() and is returned as it is.
    // So an object whose "message" is "Caja duplicada" gives just those words, while a plain "Bad
    // Gateway" comes back whole.
    const Json cuerpo = Json::parse(texto->toUtf8().toStdString(), nullptr, false);
    if (cuerpo.is_object()) {
        if (const auto it = cuerpo.find("message"); it != cuerpo.end() && it->is_string())
            return json::qstr(it->get<std::string>());
    }
    return *texto;
}

// Does not throw on odd data: a missing key, a text or a fraction such as 12.5 gives 0.
qint64 enteroDelPayload(const Json &payload, const char *clave)
{
    const auto it = payload.find(clave);
    return it != payload.end() && it->is_number_integer() ? it->get<qint64>() : 0;
}

QString textoDelPayload(const Json &payload, const char *clave)
{
    const auto it = payload.find(clave);
    return it != payload.end() && it->is_string() ? json::qstr(it->get<std::string>()) : QString();
}

QList<CajaRetenida> describirRetenidas(const QList<cajalocal::Retenidas> &grupos)
{
    QList<CajaRetenida> cajas;
    cajas.reserve(grupos.size());
    for (const cajalocal::Retenidas &g : grupos) {
        CajaRetenida caja;
        caja.cajaId = g.cajaId;
        // With a movement holding text A, then an opening holding B, then a closing holding C,
        // motivo becomes A, then B, and stays B: it is no longer empty and a closing does not
        // replace it.
        for (const OperacionesPendiente &f : g.operaciones) {
            // The opening's refusal is what happened; the others only wait behind it.
            if (caja.motivo.isEmpty() || f.tipoOperacion == cajalocal::kAbrir)
                caja.motivo = mensajeDelRechazo(f.ultimoError);
            // A payload that cannot be parsed, or is not an object, becomes an empty object. The
            // operation is still listed, with amount 0 and empty texts, so the user can retry or
            // discard it.
            Json payload = Json::parse(f.payload.toUtf8().toStdString(), nullptr, false);
            if (!payload.is_object())
                payload = Json::object();
            OperacionCajaRetenida op;
            op.tipoOperacion = f.tipoOperacion;
            op.ocurridaEn = f.ocurridaEn;
            if (f.tipoOperacion == cajalocal::kAbrir) {
                op.monto = enteroDelPayload(payload, "monto_inicial");
            } else if (f.tipoOperacion == cajalocal::kMovimiento) {
                op.tipoMovimiento = textoDelPayload(payload, "tipo");
                op.monto = enteroDelPayload(payload, "monto");
                op.nota = textoDelPayload(payload, "nota");
            } else {
                // Whatever is neither opening nor movement is read as a closing, so a new kind of
                // operation needs its own branch.
                op.monto = enteroDelPayload(payload, "monto_final_declarado");
            }
            caja.operaciones.append(op);
        }
        cajas.append(caja);
    }
    return cajas;
}

QList<cajalocal::Retenidas> retenidasDelNegocio(Tx &tx, const QString &negocio)
{
    if (!negociolocal::esDe(tx, negocio))
        return {};
    return cajalocal::retenidas(tx);
}

} // namespace

CajaRepository::CajaRepository(std::shared_ptr<CajaApiService> api, std::shared_ptr<AppDatabase> db,
                               QString negocio, SecureStorageService storage)
    : api_(std::move(api)), db_(std::move(db)), negocio_(std::move(negocio)), storage_(storage)
{ }

QCoro::Task<bool> CajaRepository::hayCajaEnCola(std::shared_ptr<AppDatabase> db, QString negocio)
{
    auto consulta = db->read([negocio](Tx &tx) {
        // The queue of a store another business owns is not this business's.
        if (!negociolocal::esDe(tx, negocio))
            return false;
        // Only pending rows count. Operations held back after a refusal do not, so they leave new
        // work free to go straight to the service.
        const db::Where enCola = OperacionesPendientes::tipoOperacion.isIn(
                                         {QStringLiteral("abrir_caja"), QStringLiteral("registrar_movimiento"),
                                          QStringLiteral("cerrar_caja")})
                && OperacionesPendientes::estado.eq(kOperacionPendiente);
        return tx.count<OperacionesPendientes>(enCola) > 0;
    });
    co_return co_await std::move(consulta);
}

QCoro::Task<bool> CajaRepository::cajaEnCola() const
{
    bool enCola = false;
    try {
        enCola = co_await hayCajaEnCola(db_, negocio_);
    } catch (const std::exception &e) {
        // Without the local store there is no queue to wait for: the service has the register.
        qCWarning(lcDatabase) << "No se pudo leer la cola de operaciones de caja:" << e.what();
    }
    co_return enCola;
}

QCoro::Task<std::optional<CajaModel>> CajaRepository::actual() const
{
    auto api = api_;
    const SecureStorageService storage = storage_;
    const QString deviceId = co_await storage.getOrCreateDeviceId();
    // Behind queued work, or while the service is unanswered, the register is the local one.
    bool soloLocal = api->sinRespuesta();
    if (!soloLocal)
        soloLocal = co_await cajaEnCola();
    if (soloLocal)
        co_return co_await abiertaLocal(deviceId);

    Json respuesta;
    bool local = false;
    try {
        respuesta = co_await api->actual(deviceId);
    } catch (const RequestError &e) {
        // A 404 says that no register is open, so it is an answer and not an error. Other error
        // replies are rethrown: showing the local row instead would hide what the service did
        // answer.
        if (e.hasReply() && e.status() == 404)
            co_return std::nullopt;
        if (e.hasReply()) {
            qCWarning(lcNetwork).noquote() << "CajaRepository.actual() falló con estado" << e.status() << "cuerpo"
                                           << QString::fromUtf8(e.reply()->rawBody) << ":" << e.what();
            throw;
        }
        // A catch handler cannot contain co_await, so it only notes that the local register is
        // wanted, and the read happens after it.
        local = true;
    }
    // A reply that does not fit the model is rethrown as well; at this point only the lack of a
    // reply leads to the local register.
    if (!local) {
        try {
            co_return CajaModel::fromJson(respuesta);
        } catch (const std::exception &e) {
            qCWarning(lcNetwork).noquote() << "CajaRepository.actual() falló parseando la respuesta:" << e.what();
            qCWarning(lcNetwork).noquote() << "Body crudo recibido:" << QString::fromUtf8(json::dump(respuesta));
            throw;
        }
    }
    co_return co_await abiertaLocal(deviceId);
}

QCoro::Task<std::optional<CajaModel>> CajaRepository::abiertaLocal(QString deviceId) const
{
    auto db = db_;
    const QString negocio = negocio_;
    auto consulta = db->read([deviceId, negocio](Tx &tx) -> std::optional<LocalCaja> {
        if (!negociolocal::esDe(tx, negocio))
            return std::nullopt;
        return tx.singleOrNone<LocalCajas>(abiertaDe(deviceId));
    });
    const std::optional<LocalCaja> fila = co_await std::move(consulta);
    if (!fila)
        co_return std::nullopt;
    co_return CajaModel::fromLocal(*fila);
}

QCoro::Task<CajaModel> CajaRepository::abrir(qint64 montoInicial) const
{
    auto api = api_;
    const SecureStorageService storage = storage_;
    const QString deviceId = co_await storage.getOrCreateDeviceId();
    // A blank device name is dropped and others are trimmed: " Mostrador " becomes "Mostrador",
    // and a name of three spaces is sent as null.
    std::optional<QString> nombre = co_await storage.getDeviceNombre();
    if (nombre && nombre->trimmed().isEmpty())
        nombre.reset();
    else if (nombre)
        nombre = nombre->trimmed();

    bool enCola = api->sinRespuesta();
    if (!enCola)
        enCola = co_await cajaEnCola();
    // Both lambdas share one id. If the request reaches the service but its reply is lost, guardar
    // queues the opening under the id the service has already seen.
    const QString id = nuevoId();
    auto enviar = [api, id, deviceId, montoInicial, nombre]() { return api->abrir(id, deviceId, montoInicial, nombre); };
    // guardar works through this, so the repository has to stay alive until the returned task
    // ends.
    auto guardar = [this, id, deviceId, montoInicial, nombre]() { return abrirOffline(id, deviceId, montoInicial, nombre); };
    QCoro::Task<CajaModel> paso = enLineaOEnCola<CajaModel>(enviar, &CajaModel::fromJson, guardar, enCola);
    co_return co_await std::move(paso);
}

QCoro::Task<CajaModel> CajaRepository::abrirOffline(QString id, QString deviceId, qint64 montoInicial,
                                                    std::optional<QString> nombre) const
{
    auto db = db_;
    const QDateTime ahora = appClock().now();
    auto fila = LocalCajasCompanion::insert(id, montoInicial, kAbierta, deviceId, ahora);
    fila.nombreDispositivo = nombre;
    fila.pendienteSync = true;
    const Json cuerpo = CajaApiService::cuerpoAbrir(id, deviceId, montoInicial, nombre);
    auto escritura = negociolocal::escribir(*db, negocio_, [fila, id, cuerpo, ahora](Tx &tx) {
        tx.insert(fila);
        encolarOperacion(tx, cajalocal::kAbrir, id, cuerpo, ahora);
    });
    // The model is built only once the write has gone through; if it throws, the caller gets the
    // error and not a register that was never stored.
    co_await std::move(escritura);

    CajaModel caja;
    caja.id = id;
    caja.montoInicial = montoInicial;
    caja.estado = kAbierta;
    caja.nombreDispositivo = nombre;
    caja.offline = true;
    co_return caja;
}

// An empty id counts as no id. actual() may then go to the network, and its errors reach the
// caller before the operation itself has been sent or queued.
QCoro::Task<QString> CajaRepository::cajaNombrada(std::optional<QString> cajaId) const
{
    if (cajaId && !cajaId->isEmpty())
        co_return *cajaId;
    const std::optional<CajaModel> caja = co_await actual();
    if (!caja || !caja->estaAbierta())
        throw AppError(QStringLiteral("No hay una caja abierta."));
    co_return caja->id;
}

QCoro::Task<CajaMovimientoModel> CajaRepository::registrarMovimiento(qint64 monto, QString nota, QString tipo,
                                                                     std::optional<QString> cajaId) const
{
    auto api = api_;
    const SecureStorageService storage = storage_;
    const QString deviceId = co_await storage.getOrCreateDeviceId();
    const QString caja = co_await cajaNombrada(std::move(cajaId));
    // Asked after cajaNombrada(), because its request may just have gone unanswered; the movement
    // then goes to the queue without another try at the service.
    bool enCola = api->sinRespuesta();
    if (!enCola)
        enCola = co_await cajaEnCola();
    const QString id = nuevoId();
    auto enviar = [api, id, caja, deviceId, monto, nota, tipo]() {
        return api->registrarMovimiento(id, caja, deviceId, monto, nota, tipo);
    };
    auto guardar = [this, id, caja, deviceId, monto, nota, tipo]() {
        return movimientoOffline(id, caja, deviceId, monto, nota, tipo);
    };
    QCoro::Task<CajaMovimientoModel> paso
            = enLineaOEnCola<CajaMovimientoModel>(enviar, &CajaMovimientoModel::fromJson, guardar, enCola);
    co_return co_await std::move(paso);
}

QCoro::Task<CajaMovimientoModel> CajaRepository::movimientoOffline(QString id, QString cajaId, QString deviceId,
                                                                   qint64 monto, QString nota, QString tipo) const
{
    auto db = db_;
    const QDateTime ahora = appClock().now();
    const Json cuerpo = CajaApiService::cuerpoMovimiento(id, cajaId, deviceId, monto, nota, tipo);
    // The local table keeps signed amounts: a "retiro" of 500 is stored as -500, an "ingreso" of
    // 500 as 500. The queued body and the returned model keep 500 and let tipo give the direction,
    // so the sign must not be applied to them.
    const qint64 montoLocal = tipo == QLatin1String("retiro") ? -monto : monto;
    auto escritura
            = negociolocal::escribir(*db, negocio_, [id, cajaId, cuerpo, ahora, montoLocal, nota, tipo](Tx &tx) {
        // The movement is kept locally only beside its register open here; the service learns it
        // from the queue anyway.
        if (tx.count<LocalCajas>(LocalCajas::id.eq(cajaId) && LocalCajas::estado.eq(kAbierta)) > 0) {
            auto fila = LocalCajaMovimientosCompanion::insert(id, cajaId, tipo, montoLocal, nota, ahora);
            fila.pendienteSync = true;
            tx.insert(fila);
        }
        encolarOperacion(tx, cajalocal::kMovimiento, id, cuerpo, ahora);
    });
    co_await std::move(escritura);

    CajaMovimientoModel movimiento;
    movimiento.id = id;
    movimiento.tipo = tipo;
    movimiento.monto = monto;
    movimiento.nota = nota;
    movimiento.createdAt = ahora;
    co_return movimiento;
}

QCoro::Task<CajaModel> CajaRepository::cerrar(qint64 montoFinalDeclarado, std::optional<QString> cajaId) const
{
    auto api = api_;
    const SecureStorageService storage = storage_;
    const QString deviceId = co_await storage.getOrCreateDeviceId();
    const QString caja = co_await cajaNombrada(std::move(cajaId));
    bool enCola = api->sinRespuesta();
    if (!enCola)
        enCola = co_await cajaEnCola();
    // A closing has no id of its own, only its register's. One sent again after a lost reply may
    // therefore be refused although the first try worked, which is the case sorted out below.
    auto enviar = [api, caja, montoFinalDeclarado, deviceId]() {
        return api->cerrar(caja, montoFinalDeclarado, deviceId);
    };
    auto guardar = [this, caja, deviceId, montoFinalDeclarado]() {
        return cerrarOffline(caja, deviceId, montoFinalDeclarado);
    };
    // Kept outside the try because the register has to be read again with co_await, which a
    // handler cannot contain. It is also what is thrown if the refusal stands.
    std::optional<RequestError> rechazo;
    try {
        QCoro::Task<CajaModel> paso = enLineaOEnCola<CajaModel>(enviar, &CajaModel::fromJson, guardar, enCola);
        co_return co_await std::move(paso);
    } catch (const RequestError &e) {
        // Only a final refusal goes on to the check. Without a reply, or with a status the sync
        // would retry, the closing has not been decided, so the error goes to the caller as it is.
        if (!e.hasReply() || SyncService::esReintentable(e.status()))
            throw;
        rechazo = e;
    }
    std::optional<CajaModel> hecho = co_await cierreYaHecho(caja, deviceId, montoFinalDeclarado);
    if (!hecho)
        throw *rechazo;
    qCInfo(lcNetwork) << "the closing of register" << caja << "was refused and the register is closed: done";
    co_return *hecho;
}

// Works in two stages. The first looks at the device's open register and returns none when the
// state is in doubt, so that cerrar() throws the refusal. The second only looks for the closed
// register's figures, and a failed history request there no longer changes the verdict.
QCoro::Task<std::optional<CajaModel>> CajaRepository::cierreYaHecho(QString cajaId, QString deviceId,
                                                                    qint64 montoFinalDeclarado) const
{
    auto api = api_;
    try {
        const Json abierta = co_await api->actual(deviceId);
        // Say A was to be closed. If the service answers A, it is still open. If it answers B, the
        // device has moved on to another register and A counts as closed, as it does on a 404.
        if (json::optText(json::object(abierta), "id") == cajaId)
            co_return std::nullopt; // still open: the refusal stands
    } catch (const RequestError &e) {
        if (!e.hasReply() || e.status() != 404)
            co_return std::nullopt;
    } catch (const FormatError &) {
        co_return std::nullopt;
    }
    // Closed: shown as the service keeps it, with its figures, when the history has it.
    try {
        // If the request fails, or the register is not among those returned, a minimal closed
        // model is built below from what is known here.
        const PaginatedResponse<CajaModel> registros = co_await historial();
        for (const CajaModel &c : registros.data) {
            if (c.id == cajaId && !c.estaAbierta())
                co_return c;
        }
    } catch (const std::exception &e) {
        qCInfo(lcNetwork) << "the closed register could not be read from the history:" << e.what();
    }
    CajaModel cerrada;
    cerrada.id = cajaId;
    cerrada.estado = cajalocal::kCerrada;
    cerrada.montoFinalDeclarado = montoFinalDeclarado;
    cerrada.offline = true; // its figures show once synchronised
    co_return cerrada;
}

QCoro::Task<CajaModel> CajaRepository::cerrarOffline(QString cajaId, QString deviceId, qint64 montoFinalDeclarado) const
{
    auto db = db_;
    const QDateTime ahora = appClock().now();
    const Json cuerpo = CajaApiService::cuerpoCerrar(cajaId, montoFinalDeclarado, deviceId);
    auto escritura
            = negociolocal::escribir(*db, negocio_, [cajaId, cuerpo, ahora, montoFinalDeclarado](Tx &tx) {
        // Read before the update, so the returned copy still holds the opening amount and device
        // name for the model below. When the register is not open in the local table nothing is
        // updated and the closing is only queued.
        const std::optional<LocalCaja> caja
                = tx.singleOrNone<LocalCajas>(LocalCajas::id.eq(cajaId) && LocalCajas::estado.eq(kAbierta));
        if (caja) {
            LocalCajasCompanion cambios;
            cambios.montoFinalDeclarado = montoFinalDeclarado;
            cambios.estado = cajalocal::kCerrada;
            cambios.cerradaEn = ahora;
            cambios.pendienteSync = true;
            tx.update(LocalCajas::id.eq(caja->id), cambios);
        }
        // Queued in the same write as the update: a register closed here without its queued
        // closing would leave the service unaware of it.
        encolarOperacion(tx, cajalocal::kCerrar, cajaId, cuerpo, ahora);
        return caja;
    });
    const std::optional<LocalCaja> caja = co_await std::move(escritura);

    CajaModel cerrada;
    cerrada.id = cajaId;
    // A 0 here can also mean that no local row was found, not that the register was opened empty.
    cerrada.montoInicial = caja ? caja->montoInicial : 0;
    cerrada.estado = cajalocal::kCerrada;
    cerrada.montoFinalDeclarado = montoFinalDeclarado;
    cerrada.cerradaAt = ahora;
    cerrada.nombreDispositivo = caja ? caja->nombreDispositivo : std::nullopt;
    cerrada.offline = true;
    co_return cerrada;
}

// Has no local fallback: a failed request reaches the caller as an exception, which
// cierreYaHecho() catches.
QCoro::Task<PaginatedResponse<CajaModel>> CajaRepository::historial() const
{
    auto api = api_;
    const Json respuesta = co_await api->historial();
    co_return PaginatedResponse<CajaModel>::fromJson(respuesta, [](const Json &e) { return CajaModel::fromJson(e); });
}

QCoro::Task<QList<CajaRetenida>> CajaRepository::retenidas() const
{
    auto db = db_;
    const QString negocio = negocio_;
    auto consulta = db->read([negocio](Tx &tx) { return retenidasDelNegocio(tx, negocio); });
    co_return describirRetenidas(co_await std::move(consulta));
}

db::WatchHandle CajaRepository::observarRetenidas(std::function<void(const QList<CajaRetenida> &)> cambio) const
{
    // The lambdas hold copies rather than this, so they do not rely on the repository staying
    // alive. A failed read is logged and cambio is not called, which leaves the listener with the
    // last list it was given.
    const QString negocio = negocio_;
    return db_->watchQuery<QList<cajalocal::Retenidas>>(
            OperacionesPendientes::tableName, [negocio](Tx &tx) { return retenidasDelNegocio(tx, negocio); },
            [cambio = std::move(cambio)](const QList<cajalocal::Retenidas> &grupos) { cambio(describirRetenidas(grupos)); },
            [](const std::exception &e) {
                qCWarning(lcDatabase) << "the held-back cash operations could not be read:" << e.what();
            });
}

QCoro::Task<int> CajaRepository::reintentarRetenidas(QString cajaId) const
{
    auto db = db_;
    auto cambio = negociolocal::escribir(*db, negocio_, [cajaId](Tx &tx) { return cajalocal::reintentar(tx, cajaId); });
    co_return co_await std::move(cambio);
}

QCoro::Task<int> CajaRepository::descartarRetenidas(QString cajaId) const
{
    auto db = db_;
    // One write covers it all, so the queued operations and the local rows that go with them are
    // dropped together or not at all.
    auto cambio = negociolocal::escribir(*db, negocio_, [cajaId](Tx &tx) { return cajalocal::descartar(tx, cajaId); });
    co_return co_await std::move(cambio);
}
