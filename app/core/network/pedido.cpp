#include "core/network/pedido.h"

namespace pedido {

QCoro::Task<Json> pedir(std::shared_ptr<ApiClient> api, Verbo verbo, QString path, Json cuerpo, Query query)
{
    switch (verbo) {
    case Verbo::Get:
        co_return co_await api->get(std::move(path), std::move(query));
    case Verbo::Post:
        co_return co_await api->post(std::move(path), std::move(cuerpo), std::move(query));
    case Verbo::Put:
        co_return co_await api->put(std::move(path), std::move(cuerpo), std::move(query));
    case Verbo::Patch:
        co_return co_await api->patch(std::move(path), std::move(cuerpo), std::move(query));
    case Verbo::Delete:
        break;
    }
    co_return co_await api->del(std::move(path), std::move(cuerpo), std::move(query));
}

QCoro::Task<> hecho(QCoro::Task<Json> pedido)
{
    co_await std::move(pedido);
}

QCoro::Task<QByteArray> bajar(std::shared_ptr<ApiClient> api, QString path, Query query)
{
    co_return co_await api->download(std::move(path), std::move(query));
}

QCoro::Task<> bajarA(std::shared_ptr<ApiClient> api, QString path, QString destino, Query query)
{
    co_await api->downloadTo(std::move(path), std::move(destino), std::move(query));
}

QCoro::Task<Json> subir(std::shared_ptr<ApiClient> api, QString path, ApiClient::Multipart form)
{
    co_return co_await api->postMultipart(std::move(path), std::move(form));
}

} // namespace pedido
