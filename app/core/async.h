#pragma once
// Running coroutines from slots and timers. No exception may reach Qt's event loop: launch() runs
// the coroutine to its end, catches every failure, writes it to the debug log and hands it to the
// optional reporter (a screen shows it) while the context object is still alive.

#include "core/logging.h"

#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <exception>
#include <functional>

using ErrorReporter = std::function<void(const std::exception &)>;

namespace detail {

void reportFailure(const char *what, const QPointer<QObject> &context, bool hadContext,
                   const ErrorReporter &onError, const std::exception *error);

// The lambda is moved into this coroutine's frame, so its captures live until the coroutine ends.
template <typename Fn>
QCoro::Task<> runLaunched(Fn fn, QPointer<QObject> context, bool hadContext, ErrorReporter onError)
{
    try {
        co_await fn();
    } catch (const std::exception &e) {
        reportFailure(e.what(), context, hadContext, onError, &e);
    } catch (...) {
        reportFailure("excepción desconocida", context, hadContext, onError, nullptr);
    }
}

} // namespace detail

// Starts `fn` (a callable returning QCoro::Task<>) now. `context` may be null.
template <typename Fn>
void launch(QObject *context, Fn fn, ErrorReporter onError = {})
{
    auto task = detail::runLaunched(std::move(fn), QPointer<QObject>(context), context != nullptr,
                                    std::move(onError));
    Q_UNUSED(task); // runs eagerly and frees itself at its end
}
