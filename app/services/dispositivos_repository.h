#pragma once
// The business's devices: the list, deactivating and reactivating one, and closing the open register
// of another device (one that is no longer available). Request errors reach the caller unchanged; a
// reply of the wrong shape is a FormatError.

#include "core/network/api_client.h"
#include "models/caja_model.h"
#include "models/dispositivo_model.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

class DispositivosApiService
{
public:
    explicit DispositivosApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

    // GET "/dispositivos".
    QCoro::Task<Json> listar();
    // POST "/dispositivos/<id>/desactivar" and ".../reactivar", no body.
    QCoro::Task<> desactivar(QString id);
    QCoro::Task<> reactivar(QString id);
    // POST "/dispositivos/<id>/cerrar-caja" {"monto_final_declarado"}.
    QCoro::Task<Json> cerrarCaja(QString id, qint64 montoFinalDeclarado);

private:
    std::shared_ptr<ApiClient> client_;
};

class DispositivosRepository
{
public:
    explicit DispositivosRepository(std::shared_ptr<DispositivosApiService> api) : api_(std::move(api)) { }

    // The reply must be a bare array of devices, read in order.
    QCoro::Task<QList<DispositivoModel>> listar() const;
    QCoro::Task<> desactivar(QString id) const;
    QCoro::Task<> reactivar(QString id) const;
    // The closed register.
    QCoro::Task<CajaModel> cerrarCaja(QString id, qint64 montoFinalDeclarado) const;

private:
    std::shared_ptr<DispositivosApiService> api_;
};
