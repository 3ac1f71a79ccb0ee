#pragma once
// This device's cash register. Opening, moving and closing go to the service; when a request gets
// no reply at all the change is written to the local tables and queued for the sync, both in one
// transaction (core/offline/en_linea_o_en_cola.h). An opening and a movement carry their
// client-made id online, locally and in the queue, so the service takes each once. While this device has cash operations waiting in the queue, a new one is queued
// behind them instead of sent, and actual() answers from the local register: a late replay must
// never move or close a register the service opened meanwhile.

#include "core/network/paginated_response.h"
#include "models/caja_model.h"
#include "services/caja_api_service.h"
#include "services/secure_storage_service.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>
#include <optional>

class AppDatabase;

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
    // `tipo` is "ingreso" or "retiro"; the amount is positive either way.
    QCoro::Task<CajaMovimientoModel> registrarMovimiento(qint64 monto, QString nota, QString tipo) const;
    QCoro::Task<CajaModel> cerrar(qint64 montoFinalDeclarado) const;
    // The first page of the business's registers.
    QCoro::Task<PaginatedResponse<CajaModel>> historial() const;

    // Whether cash operations of this device wait in the queue (pending, not refused) of a store
    // `negocio` owns.
    static QCoro::Task<bool> hayCajaEnCola(std::shared_ptr<AppDatabase> db, QString negocio);

private:
    // Whether cash operations wait in the queue; false when the local store cannot be read (the
    // service then has the say).
    QCoro::Task<bool> cajaEnCola() const;
    QCoro::Task<std::optional<CajaModel>> abiertaLocal(QString deviceId) const;
    QCoro::Task<CajaModel> abrirOffline(QString id, QString deviceId, qint64 montoInicial,
                                        std::optional<QString> nombre) const;
    QCoro::Task<CajaMovimientoModel> movimientoOffline(QString id, QString deviceId, qint64 monto, QString nota,
                                                       QString tipo) const;
    QCoro::Task<CajaModel> cerrarOffline(QString deviceId, qint64 montoFinalDeclarado) const;

    std::shared_ptr<CajaApiService> api_;
    std::shared_ptr<AppDatabase> db_;
    QString negocio_;
    SecureStorageService storage_;
};
