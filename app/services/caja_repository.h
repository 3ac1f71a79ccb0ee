#pragma once
// This device's cash register. Opening, moving and closing go to the service; when a request gets
// no reply at all the change is written to the local tables and queued for the sync, both in one
// transaction (core/offline/en_linea_o_en_cola.h). An opening and a movement carry their
// client-made id online, locally and in the queue, so the service takes each once. A movement and a
// closing name their register ("caja_id": the register on screen, else this device's register as
// actual() gives it), so that however late they arrive they land on that register or nowhere. While
// this device has cash operations waiting in the queue, a new one is queued behind them instead of
// sent, and actual() answers from the local register: a late replay must never move or close a
// register the service opened meanwhile.
//
// A closing the service refuses is judged by the register's state, read again: when the named
// register is no longer open, an earlier try (whose reply was lost) or someone else closed it, and
// the closing is done.
//
// The cash operations the sync held back because the service refused their register's opening are
// listed here for the user, who retries or discards them (core/offline/cola_de_caja.h).

#include "core/network/paginated_response.h"
#include "core/offline/app_database.h"
#include "models/caja_model.h"
#include "services/caja_api_service.h"
#include "services/secure_storage_service.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// One cash operation held back, as it was made here.
struct OperacionCajaRetenida
{
    QString tipoOperacion; // "abrir_caja", "registrar_movimiento" or "cerrar_caja"
    QString tipoMovimiento; // "ingreso" or "retiro" for a movement
    qint64 monto = 0; // the initial amount, the movement's amount or the declared amount
    QString nota;
    QDateTime ocurridaEn;

    bool operator==(const OperacionCajaRetenida &) const = default;
};

// The held-back operations of one register, and what happened to it.
struct CajaRetenida
{
    QString cajaId;
    QString motivo; // what the service answered, as the user reads it
    QList<OperacionCajaRetenida> operaciones; // in the order they were made

    bool operator==(const CajaRetenida &) const = default;
};

class CajaRepository
{
public:
    // `negocio` is the signed-in business: its offline work is stored only in a local store it owns
    // (core/offline/negocio_local.h).
    CajaRepository(std::shared_ptr<CajaApiService> api, std::shared_ptr<AppDatabase> db, QString negocio,
                   SecureStorageService storage = SecureStorageService());

    // This device's open register, or none (a 404 of the service). Without a reply, or while cash
    // operations wait in the queue: the open local register of this device. A local store that
    // cannot be read does not keep the service's answer away.
    QCoro::Task<std::optional<CajaModel>> actual() const;
    QCoro::Task<CajaModel> abrir(qint64 montoInicial) const;
    // `tipo` is "ingreso" or "retiro"; the amount is positive either way. `cajaId` is the register
    // it goes to; without one, this device's open register (AppError when there is none).
    QCoro::Task<CajaMovimientoModel> registrarMovimiento(qint64 monto, QString nota, QString tipo,
                                                         std::optional<QString> cajaId = std::nullopt) const;
    // Closes register `cajaId`; without one, this device's open register (AppError when there is none).
    QCoro::Task<CajaModel> cerrar(qint64 montoFinalDeclarado, std::optional<QString> cajaId = std::nullopt) const;
    // The first page of the business's registers.
    QCoro::Task<PaginatedResponse<CajaModel>> historial() const;

    // Whether cash operations of this device wait in the queue (pending, not refused) of a store
    // `negocio` owns.
    static QCoro::Task<bool> hayCajaEnCola(std::shared_ptr<AppDatabase> db, QString negocio);

    // The cash operations held back, by register; none for a store another business owns.
    QCoro::Task<QList<CajaRetenida>> retenidas() const;
    // Calls `cambio` with the held-back operations now and after every change of the queue, until the
    // handle goes.
    db::WatchHandle observarRetenidas(std::function<void(const QList<CajaRetenida> &)> cambio) const;
    // The user's decision on register `cajaId`'s held-back operations: sent again by the next sync run,
    // or dropped with the local rows only they kept. The number of operations.
    QCoro::Task<int> reintentarRetenidas(QString cajaId) const;
    QCoro::Task<int> descartarRetenidas(QString cajaId) const;

private:
    // Whether cash operations wait in the queue; false when the local store cannot be read (the
    // service then has the say).
    QCoro::Task<bool> cajaEnCola() const;
    QCoro::Task<std::optional<CajaModel>> abiertaLocal(QString deviceId) const;
    // The register an operation names: `cajaId`, else the open one actual() gives.
    QCoro::Task<QString> cajaNombrada(std::optional<QString> cajaId) const;
    QCoro::Task<CajaModel> abrirOffline(QString id, QString deviceId, qint64 montoInicial,
                                        std::optional<QString> nombre) const;
    QCoro::Task<CajaMovimientoModel> movimientoOffline(QString id, QString cajaId, QString deviceId, qint64 monto,
                                                       QString nota, QString tipo) const;
    QCoro::Task<CajaModel> cerrarOffline(QString cajaId, QString deviceId, qint64 montoFinalDeclarado) const;
    // After a refused closing of `cajaId`: the register as the service keeps it when it is no longer
    // open (the closing was done), none when it still is or its state cannot be read.
    QCoro::Task<std::optional<CajaModel>> cierreYaHecho(QString cajaId, QString deviceId,
                                                        qint64 montoFinalDeclarado) const;

    std::shared_ptr<CajaApiService> api_;
    std::shared_ptr<AppDatabase> db_;
    QString negocio_;
    SecureStorageService storage_;
};
