#pragma once
// The one shape of a request to the service, for every repository and service:
//
//     using namespace pedido;
//     QCoro::Task<ResidenteModel> Repo::residente(QString id) const
//     {
//         return objeto<ResidenteModel>(pedir(api_, Verbo::Get, ruta(u"/quelvara/residentes", id)));
//     }
//
// `pedir` sends one request and hands back the decoded reply; `objeto`, `lista` and `hecho` read it.
// The request's frame holds the client until the reply is in, so a request in flight keeps its
// client alive even when the repository goes. Failures are the client's RequestError and the
// readers' FormatError, never caught here.

#include "core/json/json_reader.h"
#include "core/network/api_client.h"
#include "core/network/api_endpoints.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>

namespace pedido {

using Query = ApiClient::Query;

enum class Verbo { Get, Post, Put, Patch, Delete };

// One request with a JSON body (none when null) and a query.
QCoro::Task<Json> pedir(std::shared_ptr<ApiClient> api, Verbo verbo, QString path, Json cuerpo = Json(),
                        Query query = {});

// A reply object read with T::fromJson.
template<typename T>
QCoro::Task<T> objeto(QCoro::Task<Json> pedido)
{
    const Json respuesta = co_await std::move(pedido);
    co_return T::fromJson(json::object(respuesta));
}

// The "data" array of a reply object, each element read with T::fromJson. A bare array, a missing
// "data" or an element that is not an object is a FormatError.
template<typename T>
QCoro::Task<QList<T>> lista(QCoro::Task<Json> pedido)
{
    const Json respuesta = co_await std::move(pedido);
    co_return json::listOf<T>(json::object(respuesta), "data", [](const Json &e) { return T::fromJson(e); });
}

// Completes on a success status; the reply is not looked at.
QCoro::Task<> hecho(QCoro::Task<Json> pedido);

// A GET whose body comes back as bytes, whatever their type: it is written to a temporary file as it
// arrives (at most ApiClient::kMaxDownloadBytes), then read in one piece.
QCoro::Task<QByteArray> bajar(std::shared_ptr<ApiClient> api, QString path, Query query = {});

// A GET whose body is written to the file `destino` as it arrives (at most
// ApiClient::kMaxDownloadBytes).
QCoro::Task<> bajarA(std::shared_ptr<ApiClient> api, QString path, QString destino, Query query = {});

// A multipart POST; the decoded reply.
QCoro::Task<Json> subir(std::shared_ptr<ApiClient> api, QString path, ApiClient::Multipart form);

} // namespace pedido
