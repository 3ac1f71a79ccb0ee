#pragma once
// The reply of a write the service accepted (a 2xx): its model, or none when the reply cannot be
// read. A write that was taken is done: the screens close or reload as on success instead of
// inviting a second try (a purchase or a delivery note posted twice moves the stock twice). A
// refusal, or no reply at all, is thrown as it came.

#include "core/errors.h"
#include "core/logging.h"

#include <QCoro/QCoroTask>

#include <optional>

template<typename T, typename Leer>
QCoro::Task<std::optional<T>> escrituraAceptada(QCoro::Task<Json> pedido, Leer leer, const char *que)
{
    std::optional<T> leido;
    try {
        const Json respuesta = co_await std::move(pedido);
        leido = leer(respuesta);
    } catch (const FormatError &e) {
        qCWarning(lcNetwork) << que << "aceptado; respuesta ilegible:" << e.what();
    }
    co_return leido;
}
