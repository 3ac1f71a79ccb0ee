#pragma once
// The one seam for time. Code asks the clock for "now", awaits appClock().sleep(...) and keeps a Ticker
// for periodic work; tests install a clock they move by hand (tests/support/fake_clock.h) instead
// of waiting.

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>

// Cancels its scheduled call when destroyed.
class TimerHandle
{
public:
    virtual ~TimerHandle() = default;
};

class Clock
{
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // Milliseconds on a count that only moves forward, for measuring spans: cheaper than now() and
    // blind to changes of the wall clock. A clock of its own may count its own time.
    virtual qint64 monotonicMs() const { return now().toMSecsSinceEpoch(); }
    // Calls `fn` once after `delay` on the event loop, unless the handle goes first.
    virtual std::unique_ptr<TimerHandle> schedule(std::chrono::milliseconds delay, std::function<void()> fn) = 0;

    // An awaitable pause.
    auto sleep(std::chrono::milliseconds delay)
    {
        struct Awaiter
        {
            Clock *clock;
            std::chrono::milliseconds delay;
            std::unique_ptr<TimerHandle> handle;
            bool await_ready() const noexcept { return false; }
            void await_suspend(std::coroutine_handle<> h)
            {
                handle = clock->schedule(delay, [h]() { h.resume(); });
            }
            void await_resume() const noexcept {}
        };
        return Awaiter{this, delay, nullptr};
    }
};

// The clock of the run: the system clock unless a test installed another.
Clock &appClock();
// Installs a clock (nullptr restores the system clock). The caller keeps ownership.
void setClock(Clock *clock);

// A repeating timer on the clock. Stops when destroyed.
class Ticker : public QObject
{
    Q_OBJECT
public:
    Ticker(std::chrono::milliseconds interval, std::function<void()> onTick, QObject *parent = nullptr);
    ~Ticker() override;

    void start();
    void stop();
    bool isActive() const { return bool(pending_); }
    std::chrono::milliseconds interval() const { return interval_; }

private:
    void arm();

    std::chrono::milliseconds interval_;
    std::function<void()> onTick_;
    std::unique_ptr<TimerHandle> pending_;
};
