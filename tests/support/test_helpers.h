#pragma once
// Small helpers shared by every test program.

#include <QCoro/QCoroTask>
#include <QEventLoop>

#include <exception>
#include <functional>
#include <optional>
#include <QString>
#include <QWidget>

#include <utility>

namespace testkit {

// Runs a coroutine to its end inside a test (a local event loop spins meanwhile) and gives its
// result; an exception thrown by the coroutine is rethrown here.
template <typename T>
T run(QCoro::Task<T> &&task)
{
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    QEventLoop loop;
    auto body = [&]() -> QCoro::Task<> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto running = body();
    if (!done)
        loop.exec();
    if (error)
        std::rethrow_exception(error);
    return std::move(*result);
}

inline void run(QCoro::Task<> &&task)
{
    auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    run<bool>(wrapped(std::move(task)));
}

// Types text into a widget one character at a time. QTest::keyClicks aborts on non-ASCII
// characters in Qt 6.4, so those go as raw key events with their text.
void typeText(QWidget *widget, const QString &text);

// Spins the event loop until `done` returns true or `timeoutMs` passes; returns `done()`.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 5000);

} // namespace testkit
