/*
 * Runs requests to the service as coroutines over a shared ApiClient: pedir picks the client call
 * for a verb, hecho waits for a reply and drops it, and the others move files. No idempotency key
 * is passed on, so calling pedir or subir again for the same write sends a new key.
 */
#include "core/network/pedido.h"

#include <QFile>
#include <QTemporaryDir>

namespace pedido {

QCoro::Task<Json> pedir(std::shared_ptr<ApiClient> api, Verbo verbo, QString path, Json cuerpo, Query query)
{
    switch (verbo) {
    case Verbo::Get:
        // A body given with Get is dropped without an error.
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
    // The folder lives in the coroutine frame, so it and the download are removed when the frame
    // ends, also when downloadTo throws. archivo is declared later and so is destroyed, and
    // closed, before the folder goes.
    const QTemporaryDir carpeta;
    if (!carpeta.isValid())
        throw AppError(QStringLiteral("No se pudo preparar la descarga: %1").arg(carpeta.errorString()));
    const QString destino = carpeta.filePath(QStringLiteral("descarga"));
    co_await api->downloadTo(std::move(path), destino, std::move(query));
    QFile archivo(destino);
    if (!archivo.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("No se pudo leer la descarga: %1").arg(archivo.errorString()));
    co_return archivo.readAll();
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
