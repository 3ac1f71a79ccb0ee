#pragma once
// The monthly sales reports: GET of the kind's path with "desde" and "hasta" (year-month-day). Every
// failure reaches the caller as it is.

#include "core/errors.h"
#include "models/reporte_model.h"

#include <QCoro/QCoroTask>
#include <QDate>
#include <QList>

#include <memory>

class ApiClient;

class ReportesApiService
{
public:
    explicit ReportesApiService(std::shared_ptr<ApiClient> client);
    QCoro::Task<Json> ventasPor(TipoReporte tipo, QDate desde, QDate hasta) const;

private:
    std::shared_ptr<ApiClient> client_;
};

class ReportesRepository
{
public:
    explicit ReportesRepository(std::shared_ptr<ReportesApiService> api);
    QCoro::Task<QList<ReporteFilaModel>> ventasPor(TipoReporte tipo, QDate desde, QDate hasta) const;

private:
    std::shared_ptr<ReportesApiService> api_;
};
