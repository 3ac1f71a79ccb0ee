#include "services/articulos_api_service.h"

#include "core/json/json.h"
#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"
#include "core/network/pedido.h"

// Each coroutine copies the client pointer into its frame, so a request in flight keeps it alive.

ArticulosApiService::ArticulosApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) { }

bool ArticulosApiService::sinRespuesta() const
{
    return client_->sinRespuesta();
}

QCoro::Task<Json> ArticulosApiService::listar(std::optional<QString> search) const
{
    auto client = client_;
    ApiClient::Query query;
    if (search && !search->isEmpty())
        query.append({QStringLiteral("search"), *search});
    co_return co_await client->get(QStringLiteral("/articulos"), std::move(query));
}

QCoro::Task<Json> ArticulosApiService::ver(QString id) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::articulo(id));
}

QCoro::Task<Json> ArticulosApiService::crear(Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->post(QStringLiteral("/articulos"), std::move(cuerpo));
}

QCoro::Task<Json> ArticulosApiService::actualizar(QString id, Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->put(ApiEndpoints::articulo(id), std::move(cuerpo));
}

QCoro::Task<Json> ArticulosApiService::buscarPorCodigo(QString codigo) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::articuloBuscarCodigo(codigo));
}

QCoro::Task<Json> ArticulosApiService::movimientos(QString id) const
{
    auto client = client_;
    co_return co_await client->get(ApiEndpoints::articuloMovimientos(id));
}

QCoro::Task<Json> ArticulosApiService::ajustarStock(QString id, qint64 cantidad, QString nota) const
{
    auto client = client_;
    Json cuerpo = Json::object();
    cuerpo["cantidad"] = cantidad;
    cuerpo["nota"] = nota.toStdString();
    co_return co_await client->post(ApiEndpoints::articuloAjustarStock(id), std::move(cuerpo));
}

QCoro::Task<Json> ArticulosApiService::importar(QByteArray bytes, QString nombreArchivo) const
{
    auto client = client_;
    ApiClient::Multipart form;
    form.files.append(ApiClient::FilePart {QStringLiteral("archivo"), nombreArchivo, QString(), std::move(bytes)});
    co_return co_await client->postMultipart(QStringLiteral("/articulos/importar"), std::move(form));
}

QCoro::Task<QByteArray> ArticulosApiService::exportar() const
{
    auto client = client_;
    co_return co_await pedido::bajar(client, QStringLiteral("/articulos/exportar"));
}

QCoro::Task<Json> ArticulosApiService::actualizarPreciosMasivo(Json cuerpo) const
{
    auto client = client_;
    co_return co_await client->post(QStringLiteral("/articulos/actualizar-precios-masivo"), std::move(cuerpo));
}
