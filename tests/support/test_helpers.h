#pragma once
// Small helpers shared by every test program.

#include <QCoro/QCoroTask>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <memory>
#include <source_location>
#include <stdexcept>

#include <exception>
#include <functional>
#include <optional>
#include <QString>
#include <QWidget>

#include <utility>

class ApiClient;
class FakeClock;

namespace testkit {

// How long run() and waitUntil() give a coroutine or a condition before they fail the test: a net
// for a hang, wide enough for a machine loaded many times over (an event that comes ends it at once).
inline constexpr std::chrono::milliseconds kRunTimeout {60000};

// A coroutine's outcome, filled in when it ends.
template <typename T>
struct Outcome
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    QEventLoop *loop = nullptr; // quit when it ends
};

namespace detail {

// Owns the outcome in its frame: a coroutine still stuck when run() gives up may end later.
template <typename T>
QCoro::Task<> follow(QCoro::Task<T> task, std::shared_ptr<Outcome<T>> outcome)
{
    try {
        outcome->value.emplace(co_await std::move(task));
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
    if (outcome->loop)
        outcome->loop->quit();
}

// Records the failure at the caller's line and throws RunTimedOut.
[[noreturn]] void timedOut(std::chrono::milliseconds limit, const std::source_location &where);

} // namespace detail

// Starts a coroutine and keeps its outcome, so that a test can move a fake clock while it waits.
template <typename T>
std::shared_ptr<Outcome<T>> start(QCoro::Task<T> task)
{
    auto outcome = std::make_shared<Outcome<T>>();
    detail::follow(std::move(task), outcome);
    return outcome;
}

// Thrown by run() after it recorded a time-out as the test's failure.
class RunTimedOut : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Runs a coroutine to its end inside a test (a local event loop spins meanwhile) and gives its
// result; an exception thrown by the coroutine is rethrown here. A coroutine that has not ended
// after `limit` fails the test at the caller's line, and RunTimedOut then ends the test program
// (QtTest stops at an exception), instead of hanging until ctest kills it minutes later.
template <typename T>
T run(QCoro::Task<T> &&task, std::chrono::milliseconds limit = kRunTimeout,
      std::source_location where = std::source_location::current())
{
    auto outcome = start(std::move(task));
    QEventLoop loop;
    if (!outcome->done) {
        outcome->loop = &loop;
        QTimer deadline;
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
        deadline.start(limit);
        loop.exec();
        outcome->loop = nullptr;
    }
    if (!outcome->done)
        detail::timedOut(limit, where);
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(*outcome->value);
}

inline void run(QCoro::Task<> &&task, std::chrono::milliseconds limit = kRunTimeout,
                std::source_location where = std::source_location::current())
{
    auto wrapped = [](QCoro::Task<> t) -> QCoro::Task<bool> {
        co_await std::move(t);
        co_return true;
    };
    run<bool>(wrapped(std::move(task)), limit, where);
}

// Types text into a widget one character at a time. QTest::keyClicks aborts on non-ASCII
// characters in Qt 6.4, so those go as raw key events with their text.
void typeText(QWidget *widget, const QString &text);

// How many `method` requests (any when empty) that `client` (an ApiClient, or any object owning
// network managers) has under way to a path ending in `path` (any when empty): sent and not
// answered yet. A request exists from
// the moment the code sends it until its reply arrives, by which time the fake service has logged
// it; so, after the events an action posted have run, none under way and an unchanged request log
// mean that the action sent nothing.
int requestsUnderWay(const QObject &client, const QByteArray &method = {}, const QString &path = {});

// Spins the event loop until `done` returns true or `timeoutMs` passes; returns `done()`.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = int(kRunTimeout.count()));

// Until `listo`, moves the clock past the longest wait between retries (6.4 s) whenever no try is
// under way (`quieto`): each failed try's retry leaves, until they run out.
bool hastaQue(FakeClock &reloj, const std::function<bool()> &listo, const std::function<bool()> &quieto);

// The process's memory from /proc/self/status, in bytes: resident now (VmRSS) and the most it has
// been resident (VmHWM). resetPeakMemory() brings the peak down to what is resident now (where the
// kernel allows it), so that a measure covers one call only:
//     testkit::resetPeakMemory(); const qint64 before = testkit::residentMemory();
//     ...; const qint64 growth = testkit::peakMemory() - before;
qint64 residentMemory();
qint64 peakMemory();
void resetPeakMemory();

// Reads every node of the accessible tree under `widget` as a screen reader does (names,
// descriptions, roles, states, places, children); gives how many nodes it read.
int leerArbolAccesible(QWidget *widget);

// For a test whose fake service answers again after refusing: one request of `client` reaches the
// service (as the client's own check would), so the client no longer takes the local paths it takes
// while the service is unanswered.
void avisarQueResponde(ApiClient &client);

// What a tool (pdftotext, pdfinfo, zbarimg…) writes on its standard output; a text starting with
// "<falló" and its error output when it does not end well within two minutes.
QString salidaDe(const QString &programa, const QStringList &args);

// The folder named by QUELVARA_SHOTS, where pictures for a look by eye go; empty when unset.
QString carpetaFotos();

// Saves what `widget`'s window shows as <QUELVARA_SHOTS>/<name>.png (nothing when unset). Under an X
// server the window is captured from the server, as the user sees it; without one it grabs itself.
// The window is shown first if it is not; returns false when the picture could not be written.
bool foto(QWidget *widget, const QString &name);

} // namespace testkit
