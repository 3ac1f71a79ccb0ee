#pragma once
// The one step of every write that also works offline (a sale, a customer, a cash opening, movement
// or closing). The caller makes the record's id before the first try and puts it in the body; the
// request is sent; when it gets no HTTP reply at all the record is stored locally under that same id
// and its operation queued. Any later try of the same write (the HTTP layer's own resend, the
// replay, the replay after a crash) then names one record, which the service takes once.
//
//     auto enviar = [=]() { return api->abrir(...); };
//     auto guardar = [=]() { return abrirOffline(...); };
//     co_return co_await enLineaOEnCola<CajaModel>(enviar, &CajaModel::fromJson, guardar);

#include "core/errors.h"
#include "core/json/json.h"

#include <QCoro/QCoroTask>

#include <functional>

// Sends the write (unless `soloEnCola`: work of the same kind already waits in the queue and this
// one goes behind it, or the service went unanswered a moment ago and the write is not made to
// wait for another time-out) and reads the reply with `leer`; without any reply (refused, reset, time-out,
// ...: a RequestError without reply, the only failure that takes the offline path; any status, even
// an error, is a reply), `guardar` stores it locally. Every other failure, of the request or of
// reading its reply, is passed on as it was thrown and nothing is stored.
template<typename T>
QCoro::Task<T> enLineaOEnCola(std::function<QCoro::Task<Json>()> enviar, std::function<T(const Json &)> leer,
                              std::function<QCoro::Task<T>()> guardar, bool soloEnCola = false)
{
    if (!soloEnCola) {
        try {
            QCoro::Task<Json> envio = enviar();
            const Json respuesta = co_await std::move(envio);
            co_return leer(respuesta);
        } catch (const RequestError &e) {
            if (e.hasReply())
                throw;
        }
    }
    QCoro::Task<T> local = guardar();
    co_return co_await std::move(local);
}
