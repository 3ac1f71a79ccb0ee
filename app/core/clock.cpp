/*
 * Provides the system clock on Qt timers, the pointer through which another clock can replace it,
 * and a Ticker that repeats by scheduling one call after another. Destroying a TimerHandle
 * destroys its QTimer, which cancels the call.
 */
#include "core/clock.h"

#include <QTimer>

namespace {

class QtTimerHandle : public TimerHandle
{
public:
    QtTimerHandle(std::chrono::milliseconds delay, std::function<void()> fn)
    {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this]() {
            // Moved to a local, so the callable outlives this handle if the call destroys it.
            auto f = std::move(fn_);
            f(); // may destroy this handle
        });
        fn_ = std::move(fn);
        timer_.start(delay);
    }

private:
    QTimer timer_;
    std::function<void()> fn_;
};

class SystemClock : public Clock
{
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    qint64 monotonicMs() const override
    {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    }
    std::unique_ptr<TimerHandle> schedule(std::chrono::milliseconds delay, std::function<void()> fn) override
    {
        return std::make_unique<QtTimerHandle>(delay, std::move(fn));
    }
};

SystemClock systemClock;
// A plain pointer without a lock; the installed clock must outlive its use.
Clock *current = &systemClock;

} // namespace

Clock &appClock()
{
    return *current;
}

void setClock(Clock *c)
{
    current = c ? c : &systemClock;
}

Ticker::Ticker(std::chrono::milliseconds interval, std::function<void()> onTick, QObject *parent)
    : QObject(parent), interval_(interval), onTick_(std::move(onTick))
{
}

Ticker::~Ticker() = default;

void Ticker::start()
{
    arm();
}

void Ticker::stop()
{
    pending_.reset();
}

void Ticker::arm()
{
    QPointer<Ticker> self(this);
    // Replaces the previous handle, the one whose call is running when a tick re-arms. An interval
    // of 120000 ms is thus counted from each tick.
    pending_ = appClock().schedule(interval_, [self]() {
        if (!self)
            return;
        self->arm(); // re-arm first: the tick may stop or delete the ticker
        self->onTick_();
    });
}
