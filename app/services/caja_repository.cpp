#include "services/caja_repository.h"

#include "core/clock.h"
#include "core/json/json_reader.h"
#include "core/logging.h"
#include "core/network/http_reply.h"
#include "core/offline/app_database.h"
#include "core/offline/en_linea_o_en_cola.h"
#include "core/offline/negocio_local.h"
#include "core/offline/operation_queue.h"

#include <QUuid>

namespace {

const QString kAbierta = QStringLiteral("abierta");

QString nuevoId() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

db::Where abiertaDe(const QString &deviceId)
{
    return LocalCajas::estado.eq(kAbierta) && LocalCajas::deviceId.eq(deviceId);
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
    if (co_await cajaEnCola())
        co_return co_await abiertaLocal(deviceId);

    Json respuesta;
    bool local = false;
    try {
        respuesta = co_await api->actual(deviceId);
    } catch (const RequestError &e) {
        if (e.hasReply() && e.status() == 404)
            co_return std::nullopt;
        if (e.hasReply()) {
            qCWarning(lcNetwork).noquote() << "CajaRepository.actual() falló con estado" << e.status() << "cuerpo"
                                           << QString::fromUtf8(e.reply()->rawBody) << ":" << e.what();
            throw;
        }
        local = true;
    }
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
    std::optional<QString> nombre = co_await storage.getDeviceNombre();
    if (nombre && nombre->trimmed().isEmpty())
        nombre.reset();
    else if (nombre)
        nombre = nombre->trimmed();

    const bool enCola = co_await cajaEnCola();
    const QString id = nuevoId();
    auto enviar = [api, id, deviceId, montoInicial, nombre]() { return api->abrir(id, deviceId, montoInicial, nombre); };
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
        encolarOperacion(tx, QStringLiteral("abrir_caja"), id, cuerpo, ahora);
    });
    co_await std::move(escritura);

    CajaModel caja;
    caja.id = id;
    caja.montoInicial = montoInicial;
    caja.estado = kAbierta;
    caja.nombreDispositivo = nombre;
    caja.offline = true;
    co_return caja;
}

QCoro::Task<CajaMovimientoModel> CajaRepository::registrarMovimiento(qint64 monto, QString nota, QString tipo) const
{
    auto api = api_;
    const SecureStorageService storage = storage_;
    const QString deviceId = co_await storage.getOrCreateDeviceId();
    const bool enCola = co_await cajaEnCola();
    const QString id = nuevoId();
    auto enviar = [api, id, deviceId, monto, nota, tipo]() {
        return api->registrarMovimiento(id, deviceId, monto, nota, tipo);
    };
    auto guardar = [this, id, deviceId, monto, nota, tipo]() { return movimientoOffline(id, deviceId, monto, nota, tipo); };
    QCoro::Task<CajaMovimientoModel> paso
            = enLineaOEnCola<CajaMovimientoModel>(enviar, &CajaMovimientoModel::fromJson, guardar, enCola);
    co_return co_await std::move(paso);
}

QCoro::Task<CajaMovimientoModel> CajaRepository::movimientoOffline(QString id, QString deviceId, qint64 monto,
                                                                   QString nota, QString tipo) const
{
    auto db = db_;
    const QDateTime ahora = appClock().now();
    const Json cuerpo = CajaApiService::cuerpoMovimiento(id, deviceId, monto, nota, tipo);
    const qint64 montoLocal = tipo == QLatin1String("retiro") ? -monto : monto;
    auto escritura
            = negociolocal::escribir(*db, negocio_, [id, deviceId, cuerpo, ahora, montoLocal, nota, tipo](Tx &tx) {
        // Only a register open here gets the movement; the service learns it from the queue anyway.
        if (const auto caja = tx.singleOrNone<LocalCajas>(abiertaDe(deviceId))) {
            auto fila = LocalCajaMovimientosCompanion::insert(id, caja->id, tipo, montoLocal, nota, ahora);
            fila.pendienteSync = true;
            tx.insert(fila);
        }
        encolarOperacion(tx, QStringLiteral("registrar_movimiento"), id, cuerpo, ahora);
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

QCoro::Task<CajaModel> CajaRepository::cerrar(qint64 montoFinalDeclarado) const
{
    auto api = api_;
    const SecureStorageService storage = storage_;
    const QString deviceId = co_await storage.getOrCreateDeviceId();
    const bool enCola = co_await cajaEnCola();
    auto enviar = [api, montoFinalDeclarado, deviceId]() { return api->cerrar(montoFinalDeclarado, deviceId); };
    auto guardar = [this, deviceId, montoFinalDeclarado]() { return cerrarOffline(deviceId, montoFinalDeclarado); };
    QCoro::Task<CajaModel> paso = enLineaOEnCola<CajaModel>(enviar, &CajaModel::fromJson, guardar, enCola);
    co_return co_await std::move(paso);
}

QCoro::Task<CajaModel> CajaRepository::cerrarOffline(QString deviceId, qint64 montoFinalDeclarado) const
{
    auto db = db_;
    const QDateTime ahora = appClock().now();
    const QString idSinCaja = nuevoId();
    const Json cuerpo = CajaApiService::cuerpoCerrar(montoFinalDeclarado, deviceId);
    auto escritura
            = negociolocal::escribir(*db, negocio_, [deviceId, cuerpo, ahora, montoFinalDeclarado, idSinCaja](Tx &tx) {
        const std::optional<LocalCaja> caja = tx.singleOrNone<LocalCajas>(abiertaDe(deviceId));
        if (caja) {
            LocalCajasCompanion cambios;
            cambios.montoFinalDeclarado = montoFinalDeclarado;
            cambios.estado = QStringLiteral("cerrada");
            cambios.cerradaEn = ahora;
            cambios.pendienteSync = true;
            tx.update(LocalCajas::id.eq(caja->id), cambios);
        }
        encolarOperacion(tx, QStringLiteral("cerrar_caja"), caja ? caja->id : idSinCaja, cuerpo, ahora);
        return caja;
    });
    const std::optional<LocalCaja> caja = co_await std::move(escritura);

    CajaModel cerrada;
    cerrada.id = caja ? caja->id : QString();
    cerrada.montoInicial = caja ? caja->montoInicial : 0;
    cerrada.estado = QStringLiteral("cerrada");
    cerrada.montoFinalDeclarado = montoFinalDeclarado;
    cerrada.cerradaAt = ahora;
    cerrada.nombreDispositivo = caja ? caja->nombreDispositivo : std::nullopt;
    cerrada.offline = true;
    co_return cerrada;
}

QCoro::Task<PaginatedResponse<CajaModel>> CajaRepository::historial() const
{
    auto api = api_;
    const Json respuesta = co_await api->historial();
    co_return PaginatedResponse<CajaModel>::fromJson(respuesta, [](const Json &e) { return CajaModel::fromJson(e); });
}
