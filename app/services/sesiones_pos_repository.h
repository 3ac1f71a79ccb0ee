#pragma once
// POS pairing sessions: a new session to pair a phone with, and the re-validation of a stored one.
// Request errors reach the caller unchanged; a reply of the wrong shape throws a FormatError.

#include "models/sesion_pos_model.h"
#include "services/sesiones_pos_api_service.h"

#include <QCoro/QCoroTask>

#include <memory>

class SesionesPosRepository
{
public:
    explicit SesionesPosRepository(std::shared_ptr<SesionesPosApiService> api) : api_(std::move(api)) { }

    QCoro::Task<SesionPosModel> crear();
    // Whether the service still accepts the token: gives the reply's "id" (a text).
    QCoro::Task<QString> parear(QString pairingToken);

private:
    std::shared_ptr<SesionesPosApiService> api_;
};
