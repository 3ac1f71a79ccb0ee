#pragma once
// A clock a test moves by hand. Install it with FakeClock::Installed for the length of a test.

#include "core/clock.h"

#include <map>

class FakeClock : public Clock
{
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 12, 16), QTime(9, 0)));
    ~FakeClock() override;

    QDateTime now() const override { return now_; }
    std::unique_ptr<TimerHandle> schedule(std::chrono::milliseconds delay, std::function<void()> fn) override;

    // Moves time forward, firing every call that falls due, in order (also calls scheduled while
    // advancing, when they fall inside the step).
    void advance(std::chrono::milliseconds step);
    void setNow(const QDateTime &now) { now_ = now; }
    // Calls pending at this moment.
    int pendingCount() const { return int(pending_.size()); }
    // Milliseconds until the next pending call, or -1.
    qint64 nextDelay() const;

    // Installs the clock for a scope.
    struct Installed
    {
        explicit Installed(FakeClock &c) { setClock(&c); }
        ~Installed() { setClock(nullptr); }
    };

private:
    struct Entry;
    QDateTime now_;
    std::multimap<QDateTime, std::shared_ptr<Entry>> pending_;
    friend class FakeTimerHandle;
};
