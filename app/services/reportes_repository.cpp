/*
 * Fetches a sales report for a kind and a date range: the API class turns both dates into query
 * texts and picks the path by kind, and the repository maps the reply to rows.
 */
#include "services/reportes_repository.h"

#include "core/form_values.h"
#include "core/json/json.h"
#include "core/network/api_client.h"

ReportesApiService::ReportesApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

QCoro::Task<Json> ReportesApiService::ventasPor(TipoReporte tipo, QDate desde, QDate hasta) const
{
    auto client = client_;
    ApiClient::Query query;
    // When fechaApi gives no text, the parameter is still sent, with an empty value.
    query.append({QStringLiteral("desde"), fechaApi(std::optional(desde)).value_or(QString())});
    query.append({QStringLiteral("hasta"), fechaApi(std::optional(hasta)).value_or(QString())});
    co_return co_await client->get(rutaTipoReporte(tipo), std::move(query));
}

ReportesRepository::ReportesRepository(std::shared_ptr<ReportesApiService> api) : api_(std::move(api)) { }

QCoro::Task<QList<ReporteFilaModel>> ReportesRepository::ventasPor(TipoReporte tipo, QDate desde, QDate hasta) const
{
    auto api = api_;
    co_return ReporteFilaModel::listFromJson(co_await api->ventasPor(tipo, desde, hasta));
}
