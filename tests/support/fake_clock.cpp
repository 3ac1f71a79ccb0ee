/*
 * Keeps pending calls in a multimap sorted by due time and runs them on the caller's thread when
 * advance moves the clock. Each entry is shared with its handle, so destroying the handle only
 * marks the entry and the map drops it later.
 */
#include "fake_clock.h"

#include <QCoreApplication>

struct FakeClock::Entry
{
    std::function<void()> fn;
    bool cancelled = false;
};

class FakeTimerHandle : public TimerHandle
{
public:
    explicit FakeTimerHandle(std::shared_ptr<FakeClock::Entry> e) : entry_(std::move(e)) {}
    ~FakeTimerHandle() override { entry_->cancelled = true; }

private:
    std::shared_ptr<FakeClock::Entry> entry_;
};

FakeClock::FakeClock(QDateTime start) : now_(std::move(start)) {}

FakeClock::~FakeClock() = default;

std::unique_ptr<TimerHandle> FakeClock::schedule(std::chrono::milliseconds delay, std::function<void()> fn)
{
    auto e = std::make_shared<Entry>();
    e->fn = std::move(fn);
    pending_.emplace(now_.addMSecs(delay.count()), e);
    return std::make_unique<FakeTimerHandle>(e);
}

void FakeClock::advance(std::chrono::milliseconds step)
{
    const QDateTime target = now_.addMSecs(step.count());
    for (;;) {
        // Let queued work (replies, posted calls) run before each firing.
        QCoreApplication::processEvents();
        auto it = pending_.begin();
        // Cancelled entries are dropped first, so they never hold up or move the clock.
        while (it != pending_.end() && it->second->cancelled)
            it = pending_.erase(it);
        if (it == pending_.end() || it->first > target)
            break;
        // An overdue entry, say one that setNow jumped past, must not turn the time back.
        now_ = std::max(now_, it->first);
        auto entry = it->second;
        // Erased before it runs, because the callback may schedule more calls.
        pending_.erase(it);
        entry->cancelled = true;
        auto fn = std::move(entry->fn);
        fn();
    }
    now_ = target;
    QCoreApplication::processEvents();
}

qint64 FakeClock::nextDelay() const
{
    for (const auto &[when, e] : pending_)
        if (!e->cancelled)
            return now_.msecsTo(when);
    return -1;
}
