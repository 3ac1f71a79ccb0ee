#pragma once
// Work that can take long (building a document, say) runs on Qt's global thread pool while the
// window's thread goes on; the coroutine that asked awaits its result on its own thread.
//
//     const QByteArray pdf = co_await enSegundoPlano([venta]() { return facturaPdfBytes(venta, ...); });
//
// The callable is moved to the worker and runs there once: it must own what it reads (capture by
// value; implicitly shared Qt values are safe to copy across threads) and touch no QObject of the
// window's thread. An exception it throws is thrown again from the co_await.

#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

template<typename F>
QCoro::Task<std::invoke_result_t<F &>> enSegundoPlano(F trabajo)
{
    using T = std::invoke_result_t<F &>;
    static_assert(!std::is_void_v<T> && !std::is_reference_v<T>, "enSegundoPlano: the work gives a value");
    struct Resultado
    {
        std::optional<T> valor;
        std::exception_ptr fallo;
    };
    auto promesa = std::make_shared<QPromise<std::shared_ptr<Resultado>>>();
    QFuture<std::shared_ptr<Resultado>> futuro = promesa->future();
    promesa->start();
    QThreadPool::globalInstance()->start([promesa, trabajo = std::move(trabajo)]() mutable {
        auto r = std::make_shared<Resultado>();
        try {
            r->valor.emplace(trabajo());
        } catch (...) {
            r->fallo = std::current_exception();
        }
        promesa->addResult(std::move(r));
        promesa->finish();
    });
    const std::shared_ptr<Resultado> r = co_await futuro;
    if (r->fallo)
        std::rethrow_exception(r->fallo);
    co_return std::move(*r->valor);
}
