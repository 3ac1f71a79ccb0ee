/*
 * Drives the state container through its whole life: entries are declared, read or watched through
 * a Container, changed by set, invalidate or refresh, and what the listeners heard is compared.
 * Reads sleep on a fake clock, so a test reaches each stage by advancing it, and installs it
 * before its container makes such an entry. Released entries that nobody watches go only on the
 * next turn of the event loop, which the tests run by hand. The entries declared at the top serve
 * the last three tests; the others declare their own.
 */
#include "core/errors.h"
#include "core/network/http_reply.h"
#include "core/state/state.h"
#include "fake_clock.h"
#include "registro_pruebas.h"
#include "test_helpers.h"

#include <QTest>

#include <memory>
#include <stdexcept>

using namespace std::chrono_literals;
using state::AsyncValue;
using state::Ref;

namespace {

// What a screen would show for the value: "loading", "error" or "data:<value>".
template<typename T>
QString shown(const AsyncValue<T> &v)
{
    // The choice is left to when(), so the tests check what a screen would pick and not the raw
    // flags. A value being read again for the same input gives "data:10", while one left over from
    // another input gives "loading".
    return v.when([](const T &value) { return QStringLiteral("data:%1").arg(value); },
                  [](const QString &) { return QStringLiteral("error"); },
                  []() { return QStringLiteral("loading"); });
}

using testkit::start;

// A family key made of two fields. Two separately built keys with equal fields have to find the
// same entry, which takes both the equality and the hash below.
struct Clave
{
    QString id;
    int n = 0;
    bool operator==(const Clave &) const = default;
};
// Must cover no field that operator== ignores, or equal keys could hash apart and get an entry
// each. It sits in the namespace of Clave so that argument-dependent lookup finds it.
size_t qHash(const Clave &k, size_t seed = 0)
{
    return qHashMulti(seed, k.id, k.n);
}

// Turns the text of a data row into an exception. It never returns, so a co_return after a call
// only gives the coroutine its formal ending.
[[noreturn]] void fail(const QString &kind)
{
    if (kind == QLatin1String("request"))
        throw RequestError::noReply(RequestError::NoReplyKind::ConnectionRefused,
                                    QStringLiteral("sin conexión"));
    if (kind == QLatin1String("http"))
        throw RequestError::withReply(HttpReply {503, Json(), QByteArray()}, QStringLiteral("no disponible"));
    // The space in the prefix separates this from the plain "http" case above. For "http 404",
    // mid(5) leaves "404", which becomes the status of the reply.
    if (kind.startsWith(QLatin1String("http ")))
        throw RequestError::withReply(HttpReply {kind.mid(5).toInt(), Json(), QByteArray()}, QStringLiteral("rechazo"));
    if (kind == QLatin1String("format"))
        throw FormatError(QStringLiteral("falta id"), QStringLiteral("id"));
    if (kind == QLatin1String("logic"))
        throw std::logic_error("bug");
    // Where any other word ends up, "runtime" among them: an exception of no type the application
    // knows.
    throw std::runtime_error("otro");
}

// Entries declared the way providers/ headers declare them.
class FakeRepository
{
public:
    explicit FakeRepository(QString prefix) : prefix_(std::move(prefix)) { }
    // The id is taken by value because the coroutine goes on using it after the sleep, when a
    // caller's temporary would be gone.
    QCoro::Task<QString> residente(QString id) const
    {
        co_await appClock().sleep(50ms);
        co_return QString(prefix_ + id); // `this` is the entry's value: still there after the wait
    }
    bool operator==(const FakeRepository &) const = default;

private:
    QString prefix_;
};

inline const auto prefijoProvider = state::holder<QString>(QStringLiteral("residente "));
// Watches the prefix, so a new prefix makes a new repository. The entries below build on it in a
// chain: repository, one resident, then the list of residents.
inline const auto repositoryProvider = state::computed<FakeRepository>(
        [](state::Ref &ref) { return FakeRepository(ref.watch(prefijoProvider)); });
// Reads the repository without watching it: a resident already loaded is not read again because
// the repository changed.
inline const auto residenteProvider
        = state::futureFamily<QString, QString>([](state::Ref &ref, const QString &id) {
              return ref.read(repositoryProvider).residente(id);
          }).released();
// watchFuture both waits for the resident and depends on it, so this entry keeps resident 1 alive
// as long as it is itself in use.
inline const auto residentesProvider
        = state::future<QStringList>([](state::Ref &ref) -> QCoro::Task<QStringList> {
              const QString uno = co_await ref.watchFuture(residenteProvider(QStringLiteral("1")));
              co_return QStringList {uno};
          }).released();

// A read whose value names the session it was made for.
QCoro::Task<QString> leerSesion(Ref &ref, int *reads, std::chrono::milliseconds espera)
{
    // Taken before the sleep, so a slow read started in session A still answers "A" after the
    // change to B. A late reply that got through would therefore show. It is read and not watched,
    // so being read anew comes from sessionScoped() and not from a dependency.
    const QString sesion = ref.read(state::sessionIdentity);
    // Counts reads started, not finished, so a read that is later dropped still counts.
    ++*reads;
    co_await appClock().sleep(espera);
    co_return sesion;
}

// A cart-like controller: its items live in a session-scoped holder.
inline const auto carritoProvider = state::holder<QStringList>(QStringList()).sessionScoped();

// Holds no items of its own: what it does goes through the container's entry. It can therefore
// outlive a change of session without carrying the old cart along.
class CarritoController : public state::Controller
{
public:
    using state::Controller::Controller;
    void agregar(const QString &item)
    {
        // The list comes in by value, so << works on a copy, and the returned list replaces the
        // held one.
        update(carritoProvider, [&](QStringList items) { return items << item; });
    }
    void quitar(const QString &item)
    {
        // removeOne takes out the first equal item only, so a product added twice stays once. An
        // absent item leaves the list as it was.
        update(carritoProvider, [&](QStringList items) {
            items.removeOne(item);
            return items;
        });
    }
    void vaciarYAgregar(const QStringList &items)
    {
        // Holds the notifications back until the block ends, so listeners do not see the empty
        // cart in between. Values change at once all the same: each agregar builds on the one
        // before.
        batch([&]() {
            set(carritoProvider, QStringList());
            for (const QString &i : items)
                agregar(i);
        });
    }
    // Reading needs a living container: once it has gone this throws state::Disposed, whereas the
    // changing methods then do nothing.
    qsizetype cantidad() const { return read(carritoProvider).size(); }
};

// Shared ownership lets a caller keep the controller beyond the container, which is the case
// controllerReadsAndSetsEntries ends with.
inline const auto carritoControllerProvider = state::controller<CarritoController>(
        [](state::Ref &, state::Container &c) { return std::make_shared<CarritoController>(c); });

} // namespace

class TestState : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void holderSetUpdateAndNotify();
    void futureGoesFromLoadingToData();
    void rereadKeepsPreviousValue_data();
    void rereadKeepsPreviousValue();
    void previousInputIsMarked_data();
    void previousInputIsMarked();
    void dependenciesRebuild();
    void supersededReadIsDropped_data();
    void supersededReadIsDropped();
    void retries_data();
    void retries();
    void releasedEntryIsDisposedWhenUnwatched();
    void familyHasOneEntryPerKey();
    void overrides();
    void awaitingAnotherEntry();
    void refreshGivesTheNewValue();
    void listenerFailureStaysInside();
    void containerEndsWhileReading();
    void providerDeclarations();
    void sessionScopedEntriesAreDropped();
    void controllerReadsAndSetsEntries();

private:
    // Shared by all the tests of the class, so time runs on from one to the next. Tests therefore
    // measure from the moment they start and do not expect a fixed date.
    FakeClock clock_;
};

void TestState::holderSetUpdateAndNotify()
{
    const auto texto = state::holder<QString>(QString());
    // The function runs on the first read in a container, not here. That is why the fake clock may
    // be installed on the following line and still provide the date.
    const auto dia = state::holder<QDate>([]() { return appClock().now().date(); });
    FakeClock::Installed installed(clock_);
    state::Container c;

    QCOMPARE(c.read(texto), QString());
    QCOMPARE(c.read(dia), clock_.now().date());
    QStringList heard;
    // A plain listen is told of changes only. The empty text held at this moment is not reported,
    // so the list starts with "ana".
    auto sub = c.listen(texto, [&](const QString &v) { heard << v; });
    c.set(texto, QStringLiteral("ana"));
    c.set(texto, QStringLiteral("ana")); // equal: nothing to tell
    // update hands the current value to the function, stores the result and gives it back: "ana"
    // becomes "analía".
    QCOMPARE(c.update(texto, [](const QString &v) { return QString(v + QStringLiteral("lía")); }),
             QStringLiteral("analía"));
    // A holder has nothing to read again, so invalidating it restores its initial value, and the
    // listener hears that as a third change.
    c.invalidate(texto); // back to the initial value
    QCOMPARE(heard, QStringList({QStringLiteral("ana"), QStringLiteral("analía"), QString()}));

    sub.reset();
    // Without the subscription the change still takes effect, but the count of what was heard
    // stays at three.
    c.set(texto, QStringLiteral("x"));
    QCOMPARE(heard.size(), 3);
    QCOMPARE(c.read(texto), QStringLiteral("x"));
}

void TestState::futureGoesFromLoadingToData()
{
    FakeClock::Installed installed(clock_);
    int reads = 0;
    const auto p = state::future<int>([&](Ref &) -> QCoro::Task<int> {
        ++reads;
        co_await appClock().sleep(100ms);
        co_return 42;
    });
    state::Container c;
    QList<AsyncValue<int>> heard;
    // The final true asks for the present value at once. Listening also makes the entry and starts
    // its read, so that first value is a bare "loading" without anything held.
    auto sub = c.listen(
            p, [&](const AsyncValue<int> &v) { heard << v; }, true);
    QCOMPARE(heard.size(), 1);
    QVERIFY(heard[0].isLoading());
    QVERIFY(!heard[0].hasValue());
    QCOMPARE(shown(heard[0]), QStringLiteral("loading"));

    // One millisecond short of the sleep nothing has been told. The next one completes it, which
    // gives exactly two notifications: loading and data.
    clock_.advance(99ms);
    QCOMPARE(heard.size(), 1);
    clock_.advance(1ms);
    QCOMPARE(heard.size(), 2);
    QVERIFY(heard[1].hasData());
    QCOMPARE(heard[1].value(), 42);
    QCOMPARE(c.read(p).value(), 42);
    QCOMPARE(reads, 1); // a kept entry reads once
}

// The two ways to cause a second read. Invalidating keeps on screen what was there, data or error,
// because the question is the same; changing a watched input shows "loading", because the old
// answer belongs to another question.
void TestState::rereadKeepsPreviousValue_data()
{
    QTest::addColumn<bool>("viaDependency");
    QTest::addColumn<bool>("firstFails");
    QTest::addColumn<QString>("shownWhileReading");
    QTest::addColumn<QString>("shownAfter");
    QTest::newRow("invalidated: keeps showing data") << false << false << "data:10"
                                                     << "data:10";
    QTest::newRow("invalidated: keeps showing error") << false << true << "error"
                                                      << "data:10";
    QTest::newRow("input changed: shows loading") << true << false << "loading"
                                                  << "data:20";
}

void TestState::rereadKeepsPreviousValue()
{
    QFETCH(bool, viaDependency);
    QFETCH(bool, firstFails);
    QFETCH(QString, shownWhileReading);
    QFETCH(QString, shownAfter);
    FakeClock::Installed installed(clock_);
    const auto n = state::holder<int>(1);
    int calls = 0;
    const auto p = state::future<int>([&](Ref &ref) -> QCoro::Task<int> {
        const int v = ref.watch(n);
        // The number is copied before the wait: calls may have grown by the time the coroutine
        // resumes.
        const int call = ++calls;
        co_await appClock().sleep(100ms);
        // A format error is used because it is not retried. With a retryable one the entry would
        // still be loading after 100 ms and not in the error that the row expects.
        if (firstFails && call == 1)
            fail(QStringLiteral("format"));
        co_return v * 10;
    });
    state::Container c;
    auto sub = c.listen(p, [](const AsyncValue<int> &) {});
    clock_.advance(100ms);
    QCOMPARE(shown(c.read(p)), firstFails ? QStringLiteral("error") : QStringLiteral("data:10"));

    if (viaDependency)
        c.set(n, 2);
    else
        c.invalidate(p);
    // Here the second read is under way in all three rows. isRefreshing marks the same input and
    // isReloading a changed one; a value is held only if the first read succeeded.
    const AsyncValue<int> reading = c.read(p);
    QVERIFY(reading.isLoading());
    QCOMPARE(reading.hasValue(), !firstFails);
    QCOMPARE(reading.isRefreshing(), !viaDependency);
    QCOMPARE(reading.isReloading(), viaDependency);
    // Also true when the input changed: the screen shows "loading", yet 10 is still there for
    // whoever asks for it. When that read ends, n is 2 and the value becomes 20.
    if (!firstFails)
        QCOMPARE(reading.value(), 10);
    QCOMPARE(shown(reading), shownWhileReading);

    clock_.advance(100ms);
    QCOMPARE(shown(c.read(p)), shownAfter);
    QCOMPARE(calls, 2);
}

// Refresh (the same input read again) against reload (a watched holder changed): what is kept is
// the current input's only after a refresh, and stays the previous input's through a failure and a
// retry until the new input's value comes.
void TestState::previousInputIsMarked_data()
{
    QTest::addColumn<bool>("newInput");
    QTest::addColumn<bool>("newReadFails");
    QTest::addColumn<QString>("whileReading");
    QTest::addColumn<QString>("afterRead");
    QTest::addColumn<QString>("afterRetry");
    // Columns three to five follow one entry through time: during the second read, after it, and
    // after a third one started by hand.
    QTest::newRow("same input refreshed") << false << false << "data:10" << "data:10" << "data:10";
    QTest::newRow("same input, refresh fails") << false << true << "data:10" << "error" << "data:10";
    QTest::newRow("new input") << true << false << "loading" << "data:20" << "data:20";
    QTest::newRow("new input fails, retried") << true << true << "loading" << "error" << "data:20";
}

void TestState::previousInputIsMarked()
{
    QFETCH(bool, newInput);
    QFETCH(bool, newReadFails);
    QFETCH(QString, whileReading);
    QFETCH(QString, afterRead);
    QFETCH(QString, afterRetry);
    FakeClock::Installed installed(clock_);
    const auto week = state::holder<int>(1);
    QList<int> asked;
    const auto p = state::future<int>([&](Ref &ref) -> QCoro::Task<int> {
        const int w = ref.watch(week);
        asked << w;
        // The second read is the one that may fail, and this is settled before the wait, while
        // asked still ends with this very read.
        const bool failing = newReadFails && asked.size() == 2;
        co_await appClock().sleep(100ms);
        if (failing)
            fail(QStringLiteral("format"));
        co_return w * 10;
    });
    state::Container c;
    auto sub = c.listen(p, [](const AsyncValue<int> &) {});
    clock_.advance(100ms);
    QVERIFY(c.read(p).hasCurrentValue());

    if (newInput)
        c.set(week, 2);
    else
        c.invalidate(p);
    AsyncValue<int> v = c.read(p);
    QCOMPARE(shown(v), whileReading);
    // Only a changed week marks the kept 10 as belonging to an earlier input. In both cases
    // hasValue() stays true, so it alone cannot tell whether the value fits the present week.
    QCOMPARE(v.isPreviousInput(), newInput);
    QCOMPARE(v.hasCurrentValue(), !newInput);
    QVERIFY(v.hasValue());

    clock_.advance(100ms);
    v = c.read(p);
    QCOMPARE(v.isLoading(), false);
    QCOMPARE(shown(v), afterRead);
    // A failed read for week 2 brings no value, so what is held is still the 10 of week 1, and the
    // mark stays on it.
    QCOMPARE(v.isPreviousInput(), newInput && newReadFails);

    // "Reintentar": the same input again. A value of the previous input stays marked meanwhile.
    c.invalidate(p);
    v = c.read(p);
    QCOMPARE(v.isPreviousInput(), newInput && newReadFails);
    // Retrying after a failure shows different things. With the same input the error stays in
    // view; with a new input it gives way to "loading", since the only value at hand is the
    // previous week's.
    QCOMPARE(shown(v), newInput && newReadFails ? QStringLiteral("loading") : afterRead);
    clock_.advance(100ms);
    v = c.read(p);
    QCOMPARE(shown(v), afterRetry);
    // The value now belongs to the current input in all four rows: 20 for week 2, or 10 again for
    // week 1.
    QVERIFY(!v.isPreviousInput());
    QCOMPARE(asked.last(), newInput ? 2 : 1);
}

void TestState::dependenciesRebuild()
{
    FakeClock::Installed installed(clock_);
    const auto texto = state::holder<QString>(QString());
    const auto egresados = state::holder<bool>(false);
    QStringList asked;
    const auto residentes
            = state::future<QString>([&](Ref &ref) -> QCoro::Task<QString> {
                  // Both inputs are watched before the wait, so a change to either one restarts
                  // the read even while it is sleeping.
                  const QString t = ref.watch(texto);
                  const bool e = ref.watch(egresados);
                  asked << QStringLiteral("%1/%2").arg(e).arg(t);
                  co_await appClock().sleep(10ms);
                  co_return QString((e ? QStringLiteral("egresados:") : QStringLiteral("activos:")) + t);
              }).released();
    int upperRuns = 0, bothRuns = 0;
    const auto upper = state::computed<QString>([&](Ref &ref) {
        ++upperRuns;
        return ref.watch(texto).toUpper();
    });
    // Watches texto directly and through `upper`: one rebuild per change, never a stale mix.
    const auto both = state::computed<QString>([&](Ref &ref) {
        ++bothRuns;
        const QString t = ref.watch(texto);
        return QString(t + QLatin1Char('|') + ref.watch(upper));
    });
    // Everything is made by the two listeners below: `both` brings `upper` into being by watching
    // it.
    state::Container c;
    QStringList bothHeard;
    auto s1 = c.listen(residentes, [](const AsyncValue<QString> &) {});
    auto s2 = c.listen(both, [&](const QString &v) { bothHeard << v; });
    clock_.advance(10ms);
    QCOMPARE(c.read(residentes).value(), QStringLiteral("activos:"));

    c.set(egresados, true); // reads discharged residents with the current text
    // Setting an equal value starts nothing, which the list of questions checked further down
    // would betray with a second "1/".
    c.set(egresados, true); // no change, no read
    QCOMPARE(shown(c.read(residentes)), QStringLiteral("loading"));
    clock_.advance(10ms);
    QCOMPARE(c.read(residentes).value(), QStringLiteral("egresados:"));

    c.set(texto, QStringLiteral("ana"));
    clock_.advance(10ms);
    QCOMPARE(c.read(residentes).value(), QStringLiteral("egresados:ana"));
    // One question per real change, each with both inputs current: "0/" at the start, "1/" after
    // the switch, "1/ana" after the text.
    QCOMPARE(asked, QStringList({"0/", "1/", "1/ana"}));
    // The single entry is the point: rebuilding `both` before `upper` would have reported "ana|"
    // first.
    QCOMPARE(bothHeard, QStringList({"ana|ANA"}));
    // Two runs each, the first and the one after "ana". The change of egresados touched neither,
    // since they do not watch it.
    QCOMPARE(bothRuns, 2);
    QCOMPARE(upperRuns, 2);
}

void TestState::supersededReadIsDropped_data()
{
    QTest::addColumn<bool>("viaDependency");
    QTest::newRow("invalidated") << false;
    QTest::newRow("input changed") << true;
}

void TestState::supersededReadIsDropped()
{
    QFETCH(bool, viaDependency);
    FakeClock::Installed installed(clock_);
    const auto dia = state::holder<int>(1);
    int calls = 0;
    const auto p = state::future<QString>([&](Ref &ref) -> QCoro::Task<QString> {
        const int d = ref.watch(dia);
        const int call = ++calls;
        // The read that is replaced outlasts its replacement: the second ends at 100 ms and the
        // first at 1000 ms. Only in that order can an old answer arrive on top of a newer one.
        co_await appClock().sleep(call == 1 ? 1000ms : 100ms); // the first read is the slow one
        co_return QStringLiteral("día %1 lectura %2").arg(d).arg(call);
    });
    state::Container c;
    QStringList heard;
    auto sub = c.listen(p, [&](const AsyncValue<QString> &v) {
        if (v.hasData())
            heard << v.value();
    });
    // Both ways start the second read while the first is still asleep. Only a changed day alters
    // the question, so the expected text says day 2 in one row and day 1 in the other.
    if (viaDependency)
        c.set(dia, 2);
    else
        c.invalidate(p);
    clock_.advance(100ms);
    const QString expected
            = viaDependency ? QStringLiteral("día 2 lectura 2") : QStringLiteral("día 1 lectura 2");
    QCOMPARE(c.read(p).value(), expected);
    clock_.advance(1000ms); // the first read ends now: dropped
    QCOMPARE(c.read(p).value(), expected);
    // The listener heard data once. The late answer was neither stored nor told, even for a
    // moment.
    QCOMPARE(heard, QStringList {expected});
}

void TestState::retries_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("succeedsAt"); // attempt that succeeds, 0 for never
    QTest::addColumn<QList<qint64>>("attemptsAt");
    QTest::addColumn<bool>("endsInError");
    // Milliseconds from the start at which each attempt happens. The waits double from 200 to 6400
    // and then stay there: 0, +200 gives 200, +400 gives 600, up to 12600, and +6400 from then on.
    // That is one attempt and ten retries.
    const QList<qint64> full {0, 200, 600, 1400, 3000, 6200, 12600, 19000, 25400, 31800, 38200};
    QTest::newRow("request error: 10 retries, then error") << "request" << 0 << full << true;
    QTest::newRow("service error reply: retried") << "http" << 0 << full << true;
    QTest::newRow("other runtime failure: retried") << "runtime" << 0 << full << true;
    // The same bytes would fail to parse again, so waiting cannot help and the error is shown
    // after one attempt.
    QTest::newRow("format error: not retried") << "format" << 0 << QList<qint64> {0} << true;
    // The service's refusal answers the same again: shown at once. A session to renew, a time-out
    // and a throttle may pass.
    QTest::newRow("404: not retried") << "http 404" << 0 << QList<qint64> {0} << true;
    QTest::newRow("403: not retried") << "http 403" << 0 << QList<qint64> {0} << true;
    QTest::newRow("401: retried") << "http 401" << 0 << full << true;
    QTest::newRow("408: retried") << "http 408" << 0 << full << true;
    QTest::newRow("429: retried") << "http 429" << 0 << full << true;
    QTest::newRow("programming error: not retried") << "logic" << 0 << QList<qint64> {0} << true;
    // Success ends the series: the attempts at 0 and 200 fail, the one at 600 gives the value, and
    // none follows.
    QTest::newRow("third attempt succeeds") << "request" << 3 << QList<qint64> {0, 200, 600} << false;
}

void TestState::retries()
{
    QFETCH(QString, kind);
    QFETCH(int, succeedsAt);
    QFETCH(QList<qint64>, attemptsAt);
    QFETCH(bool, endsInError);
    FakeClock::Installed installed(clock_);
    const QDateTime t0 = clock_.now();
    QList<qint64> at;
    const auto p = state::future<int>([&](Ref &) -> QCoro::Task<int> {
        co_await appClock().sleep(0ms); // fail after a suspension, as a request does
        // Measured from the start of the test, because the shared clock is not at zero. During a
        // long advance each sleep resumes at its own due time, so a single call yields the whole
        // series.
        at << t0.msecsTo(appClock().now());
        // The list already holds the present attempt, so its size is at least 1 and a succeedsAt
        // of 0 never matches.
        if (at.size() == succeedsAt)
            co_return 7;
        fail(kind);
        co_return 0;
    });
    state::Container c;
    QList<AsyncValue<int>> heard;
    auto sub = c.listen(p, [&](const AsyncValue<int> &v) { heard << v; });
    // Rows with a single attempt have no retry to wait for, so there is no pending stage to look
    // at.
    if (!attemptsAt.isEmpty() && attemptsAt.size() > 1) {
        // Stops one millisecond before the last attempt, at 38199 for the full series. The
        // failures so far must not be visible yet: a screen keeps showing "loading".
        clock_.advance(std::chrono::milliseconds(attemptsAt.last() - 1));
        QVERIFY(c.read(p).isLoading()); // still loading while retries are pending
        QVERIFY(!c.read(p).hasError());
    }
    // Goes well past the last attempt, so an eleventh retry would be recorded and break the
    // comparison.
    clock_.advance(60s);
    QCOMPARE(at, attemptsAt);
    QCOMPARE(heard.size(), 1); // loading all along, then one final state
    QCOMPARE(heard[0].hasError(), endsInError);
    if (endsInError)
        QVERIFY(!heard[0].isLoading());
    else
        QCOMPARE(heard[0].value(), 7);
    // Once the entry has settled, no timer may be left on the clock: either nothing is pending or
    // there is no next moment to wait for.
    QCOMPARE(clock_.pendingCount() == 0 || clock_.nextDelay() < 0, true);
}

void TestState::releasedEntryIsDisposedWhenUnwatched()
{
    int reads = 0, disposed = 0;
    const auto p = state::future<int>([&](Ref &ref) -> QCoro::Task<int> {
                       ref.onDispose([&]() { ++disposed; });
                       // There is no wait inside, so the read finishes while the entry is being
                       // made, and a new watcher gets the data straight away.
                       co_return ++reads;
                   }).released();
    int keptReads = 0;
    const auto kept = state::future<int>([&](Ref &) -> QCoro::Task<int> { co_return ++keptReads; });
    state::Container c;
    QList<int> heard;
    auto listener = [&](const AsyncValue<int> &v) {
        if (v.hasData())
            heard << v.value();
    };
    {
        QObject screen;
        // Unlike a plain listen, a watch tells the present value when it is made, so a screen can
        // be filled at once.
        auto w = state::watch(&screen, c, p, listener);
        auto w2 = state::watch(&screen, c, kept, [](const AsyncValue<int> &) {});
        QCOMPARE(heard, QList<int> {1}); // told at once
    }
    // The delay gives a new watcher the chance to take over within the same turn, for example when
    // one screen replaces another, without a second read.
    QVERIFY(c.exists(p)); // goes on the next turn of the event loop
    QCoreApplication::processEvents();
    QVERIFY(!c.exists(p));
    // Declared without released(), so it stays with its value even though its only watcher is
    // gone.
    QVERIFY(c.exists(kept));
    QCOMPARE(disposed, 1);

    // Watched anew: made and read again.
    auto owner = std::make_unique<QObject>();
    state::Watch w = state::watch(owner.get(), c, p, listener);
    // The earlier value went with the entry, so this is a new read and the listener hears 2, not
    // the old 1.
    QCOMPARE(reads, 2);
    QCOMPARE(heard, QList<int>({1, 2}));
    // A second watcher keeps it when the first goes; watching again within the same turn reads nothing.
    QObject other;
    auto w2 = state::watch(&other, c, p, listener);
    // From here the first watcher leaves, returns and leaves again before the event loop turns.
    // The second one is there throughout, so the entry and its value stay.
    w.reset();
    w = state::watch(owner.get(), c, p, listener);
    w.reset();
    QCoreApplication::processEvents();
    QVERIFY(c.exists(p));
    QCOMPARE(reads, 2);
    // The owner going ends its watch even when the handle is kept elsewhere.
    w = state::watch(owner.get(), c, p, listener);
    w2.reset();
    owner.reset();
    // The handle outlives its owner here, so it has to report that it no longer watches anything.
    QVERIFY(!w.isActive());
    QCoreApplication::processEvents();
    QVERIFY(!c.exists(p));
    // One clean-up for each time the entry was made: the first went with the screen, the second
    // with the last owner.
    QCOMPARE(disposed, 2);
    QCOMPARE(keptReads, 1);
}

void TestState::familyHasOneEntryPerKey()
{
    FakeClock::Installed installed(clock_);
    QList<int> asked;
    // Each distinct key gets an entry of its own, with its own read, value and watchers. parte(8)
    // called twice names the same entry.
    const auto parte
            = state::futureFamily<QString, int>([&](Ref &, const int &horas) -> QCoro::Task<QString> {
                  asked << horas;
                  co_await appClock().sleep(10ms);
                  co_return QStringLiteral("%1 h").arg(horas); // the key is still there after the wait
              }).released();
    QStringList keysAsked;
    const auto porClave
            = state::futureFamily<QString, Clave>([&](Ref &, const Clave &k) -> QCoro::Task<QString> {
                  co_await appClock().sleep(10ms);
                  // Noted after the wait on purpose: the key came in by reference, and it has to
                  // be valid still when the coroutine resumes.
                  keysAsked << k.id;
                  co_return QString(k.id + QString::number(k.n));
              });
    state::Container c;
    QObject screen;
    auto a = state::watch(&screen, c, parte(8), [](const AsyncValue<QString> &) {});
    auto b = state::watch(&screen, c, parte(12), [](const AsyncValue<QString> &) {});
    auto a2 = state::watch(&screen, c, parte(8), [](const AsyncValue<QString> &) {});
    auto k1 = state::watch(&screen, c, porClave(Clave {QStringLiteral("r"), 1}),
                           [](const AsyncValue<QString> &) {});
    // The key is built again from scratch, so it matches the one above by its fields and not by
    // being the same object.
    auto k2 = state::watch(&screen, c, porClave(Clave {QStringLiteral("r"), 1}),
                           [](const AsyncValue<QString> &) {});
    clock_.advance(10ms);
    // Three watchers but two questions: the second watcher of 8 joined the read already started.
    QCOMPARE(asked, QList<int>({8, 12}));
    QCOMPARE(c.read(parte(8)).value(), QStringLiteral("8 h"));
    QCOMPARE(c.read(parte(12)).value(), QStringLiteral("12 h"));
    QCOMPARE(c.read(porClave(Clave {QStringLiteral("r"), 1})).value(), QStringLiteral("r1"));
    QCOMPARE(keysAsked, QStringList {QStringLiteral("r")});

    c.invalidate(parte(8));
    clock_.advance(10ms);
    // Only 8 was asked again; invalidating one key leaves the value of 12 untouched.
    QCOMPARE(asked, QList<int>({8, 12, 8}));

    // One key's watchers going disposes that key only.
    a.reset();
    // Both watchers of 8 have to leave: the entry would stay for either of them.
    a2.reset();
    QCoreApplication::processEvents();
    QVERIFY(!c.exists(parte(8)));
    QVERIFY(c.exists(parte(12)));
}

void TestState::overrides()
{
    const auto texto = state::holder<QString>(QStringLiteral("real"));
    // Raised by each real read that has an override below. It has to be zero at the end, because a
    // replaced definition must not run even once.
    int realReads = 0;
    const auto lista = state::future<QStringList>([&](Ref &) -> QCoro::Task<QStringList> {
                           ++realReads;
                           co_return QStringList {QStringLiteral("real")};
                       }).released();
    const auto eco = state::future<QString>([&](Ref &) -> QCoro::Task<QString> {
        ++realReads;
        co_return QString();
    });
    const auto residente
            = state::futureFamily<QString, QString>([&](Ref &, const QString &) -> QCoro::Task<QString> {
                  ++realReads;
                  co_return QString();
              });
    const auto doble = state::computed<int>([](Ref &) { return 2; });

    // An override comes in two forms. A plain value stands in for the result; a function stands in
    // for the read, with a Ref of its own, and for a family it also receives the key.
    state::Container c({state::override(texto, QStringLiteral("prueba")),
                        state::override(lista, QStringList {QStringLiteral("ana"), QStringLiteral("luis")}),
                        state::override(eco,
                                        [&](Ref &ref) -> QCoro::Task<QString> {
                                            co_return QString(QStringLiteral("eco:") + ref.watch(texto));
                                        }),
                        state::override(residente, [](Ref &, const QString &id) -> QCoro::Task<QString> {
                            co_return QString(QStringLiteral("residente ") + id);
                        })});
    // An override can also be added after the container is made; here it comes before the entry is
    // first read.
    c.overrideWith(state::override(doble, 4));

    QCOMPARE(c.read(texto), QStringLiteral("prueba"));
    QVERIFY(c.read(lista).hasData()); // a value override is there at once
    QCOMPARE(c.read(lista).value(), QStringList({QStringLiteral("ana"), QStringLiteral("luis")}));
    QCOMPARE(c.read(eco).value(), QStringLiteral("eco:prueba"));
    QCOMPARE(c.read(residente(QStringLiteral("7"))).value(), QStringLiteral("residente 7"));
    QCOMPARE(c.read(doble), 4);
    c.set(texto, QStringLiteral("otro"));
    // The replacement function watched texto, so it follows a change as the real definition would:
    // the entry was built again with the new text.
    QCOMPARE(c.read(eco).value(), QStringLiteral("eco:otro"));
    QCOMPARE(realReads, 0);

    // Overrides belong to the container that was given them. The entry objects themselves are
    // unchanged and can be shared between containers.
    state::Container plain; // another container sees the real definitions
    QCOMPARE(plain.read(texto), QStringLiteral("real"));
    QCOMPARE(plain.read(doble), 2);
}

void TestState::awaitingAnotherEntry()
{
    FakeClock::Installed installed(clock_);
    int baseReads = 0;
    bool baseFails = false;
    const auto base = state::future<int>([&](Ref &) -> QCoro::Task<int> {
        const int n = ++baseReads;
        co_await appClock().sleep(100ms);
        // Looked at after the sleep, so the flag set later in the test decides about the read that
        // is then running.
        if (baseFails)
            fail(QStringLiteral("format"));
        co_return n * 10;
    });
    int dobleReads = 0;
    const auto doble = state::future<int>([&](Ref &ref) -> QCoro::Task<int> {
        ++dobleReads;
        // Suspends until base has a value and makes this entry depend on it. The first time base
        // gives 10 after 100 ms, so this gives 20 at the same moment.
        const int b = co_await ref.watchFuture(base);
        co_return b * 2;
    });
    state::Container c;
    auto sub = c.listen(doble, [](const AsyncValue<int> &) {});
    clock_.advance(100ms);
    QCOMPARE(c.read(doble).value(), 20);
    // Waiting for the value already covers the step from loading to data. Counting that step as a
    // change of base would run this read twice for one answer.
    QCOMPARE(dobleReads, 1); // base's loading → data did not rebuild it

    c.invalidate(base); // a new read of base rebuilds what awaits it
    QVERIFY(c.read(doble).isLoading());
    clock_.advance(100ms);
    // The second read of base gives 20, so doubling it gives 40.
    QCOMPARE(c.read(doble).value(), 40);
    QCOMPARE(dobleReads, 2);

    baseFails = true;
    c.invalidate(base);
    clock_.advance(100ms);
    // The exception of base comes out of the co_await and becomes this entry's own error, with its
    // type intact, so a screen can tell what kind of failure it was.
    QVERIFY(c.read(doble).errorIs<FormatError>());
    QCOMPARE(c.read(doble).errorMessage(), QStringLiteral("falta id"));
    QCOMPARE(c.read(doble).value(), 40); // the previous value is still at hand
}

void TestState::refreshGivesTheNewValue()
{
    FakeClock::Installed installed(clock_);
    int reads = 0;
    const auto p = state::future<int>([&](Ref &) -> QCoro::Task<int> {
                       const int n = ++reads;
                       co_await appClock().sleep(100ms);
                       if (n == 4)
                           fail(QStringLiteral("format"));
                       co_return n;
                   }).released();
    state::Container c;
    // refresh works without a watcher: it makes the entry, starts the read and finishes with the
    // value. start() runs it on the side so that the clock can be moved meanwhile.
    auto first = start(c.refresh(p)); // not made yet: its first read
    clock_.advance(100ms);
    QVERIFY(first->done);
    QCOMPARE(*first->value, 1);
    // The entry is a released one, so with the wait over and nobody watching it goes on this turn.
    QCoreApplication::processEvents();
    QVERIFY(!c.exists(p)); // kept only while awaited

    auto sub = c.listen(p, [](const AsyncValue<int> &) {});
    clock_.advance(100ms);
    // The first entry went with its value, so the new listener caused the second read.
    QCOMPARE(c.read(p).value(), 2);
    auto second = start(c.refresh(p));
    QVERIFY(c.read(p).isRefreshing());
    clock_.advance(100ms);
    // The awaited result is that of the read refresh itself started, 3, and not the 2 that was
    // held when it was called.
    QCOMPARE(*second->value, 3);

    auto third = start(c.refresh(p));
    clock_.advance(100ms);
    QVERIFY(third->done);
    // The fourth read fails, and whoever awaits refresh gets the exception itself, so an action
    // such as pulling to reload can report it.
    QVERIFY(third->error);
    QVERIFY_THROWS_EXCEPTION(FormatError, std::rethrow_exception(third->error));
}

void TestState::listenerFailureStaysInside()
{
    const auto n = state::holder<int>(0);
    state::Container c;
    int told = 0;
    // Registered before the good listener, so its exception comes up while the other one has still
    // to be told. Neither that listener nor the caller of set may notice.
    auto bad = c.listen(n, [](int) { throw std::runtime_error("roto"); });
    auto good = c.listen(n, [&](int) { ++told; });
    c.set(n, 1);
    QCOMPARE(told, 1);
    QCOMPARE(c.read(n), 1);
}

void TestState::containerEndsWhileReading()
{
    FakeClock::Installed installed(clock_);
    const auto repo = state::holder<int>(5);
    int cleaned = 0;
    const auto usesRefLate = state::future<int>([&](Ref &ref) -> QCoro::Task<int> {
        co_await appClock().sleep(100ms);
        // Resumes 100 ms into the test, when the container has long been destroyed. Its Ref has to
        // answer with an exception and not reach into freed memory.
        co_return ref.read(repo); // throws Disposed: the container has gone
    });
    const auto endsLate = state::future<int>([&](Ref &ref) -> QCoro::Task<int> {
                              ref.onDispose([&]() { ++cleaned; });
                              co_await appClock().sleep(100ms);
                              co_return 1;
                          }).released();
    // Fails without waiting, so from the start it has a retry due on the clock, the third kind of
    // unfinished work the container leaves behind.
    const auto retrying = state::future<int>([](Ref &) -> QCoro::Task<int> {
        fail(QStringLiteral("request"));
        co_return 0;
    });

    auto c = std::make_unique<state::Container>();
    int calls = 0;
    auto sub = c->listen(usesRefLate, [&](const AsyncValue<int> &) { ++calls; });
    QObject screen;
    auto w = state::watch(&screen, *c, endsLate, [&](const AsyncValue<int> &) { ++calls; });
    auto r = c->listen(retrying, [&](const AsyncValue<int> &) { ++calls; });
    auto refreshed = start(c->refresh(endsLate));
    // Both counters are noted after the refresh, which may itself have told listeners or cleaned
    // up a read. Only what happens from here on is compared.
    const int callsBefore = calls;
    const int cleanedBefore = cleaned;

    c.reset();
    // onDispose runs as the container goes, without waiting for the sleeping coroutine to end.
    QCOMPARE(cleaned, cleanedBefore + 1); // the running read's clean-up
    sub.reset(); // harmless now
    w.reset();
    clock_.advance(60s); // the reads end, retries would fall due: nothing is applied
    QCOMPARE(calls, callsBefore);
    // The awaiting caller is not left hanging: its wait ends, and with Disposed and not with a
    // value that no longer belongs to anything.
    QVERIFY(refreshed->done);
    QVERIFY_THROWS_EXCEPTION(state::Disposed, std::rethrow_exception(refreshed->error));
    // -1 stands for nothing left to wait for: the retry was cancelled with its container.
    QCOMPARE(clock_.nextDelay(), -1);
}

void TestState::providerDeclarations()
{
    FakeClock::Installed installed(clock_);
    state::Container c;
    // The watch below names no container, so it relies on this one being the current one.
    QCOMPARE(state::Container::current(), &c);
    QObject screen;
    QStringList shownTexts;
    auto w = state::watch(&screen, residentesProvider, [&](const AsyncValue<QStringList> &v) {
        // shown() formats a single text, so the list is joined into one first. Without a value a
        // default AsyncValue is passed on, which counts as loading.
        shownTexts << shown(v.hasValue() ? AsyncValue<QString>::data(v.value().join(QLatin1Char(',')))
                                         : AsyncValue<QString>());
    });
    // The 50 ms are the resident's own wait in FakeRepository; the list above it adds none and
    // follows once that value is there.
    clock_.advance(50ms);
    QCoreApplication::processEvents();
    QCOMPARE(shownTexts, QStringList({QStringLiteral("loading"), QStringLiteral("data:residente 1")}));
    QVERIFY(c.exists(residenteProvider(QStringLiteral("1"))));

    w.reset();
    QCoreApplication::processEvents();
    QVERIFY(!c.exists(residentesProvider));
    // Nobody watched this one directly. Its only user was the list, so it goes when the list does.
    QVERIFY(!c.exists(residenteProvider(QStringLiteral("1")))); // released with what watched it
    QVERIFY(c.exists(repositoryProvider)); // kept
}

// A change of session drops what each session-scoped entry holds, watched or not, kept or released,
// and leaves the rest alone.
void TestState::sessionScopedEntriesAreDropped()
{
    FakeClock::Installed installed(clock_);
    int reads = 0;
    // Read but never watched, so after a change of session it must vanish and not be read again
    // until someone asks.
    const auto guardada = state::future<QString>([&](Ref &ref) { return leerSesion(ref, &reads, 10ms); })
                                  .sessionScoped(); // kept
    const auto mirada = state::future<QString>([&](Ref &ref) { return leerSesion(ref, &reads, 10ms); })
                                .sessionScoped();
    // Slow enough that session A's read is still running when the session changes.
    const auto lenta = state::future<QString>([&](Ref &ref) { return leerSesion(ref, &reads, 500ms); })
                               .sessionScoped();
    const auto ficha = state::futureFamily<QString, QString>([&](Ref &ref, const QString &) {
                           return leerSesion(ref, &reads, 10ms);
                       }).sessionScoped();
    // Not tied to the session itself; it changes because the cart it watches does.
    const auto total = state::computed<int>([](Ref &ref) { return int(ref.watch(carritoProvider).size()); });
    const auto busqueda = state::holder<QString>(QString()); // the person's, not the business's

    // The identity is an entry like the others, so an override gives its first value and a later
    // set changes the session.
    state::Container c({state::override(state::sessionIdentity, QStringLiteral("A"))});
    QObject screen;
    QStringList vistos;
    auto w = state::watch(&screen, c, mirada, [&](const AsyncValue<QString> &v) { vistos << shown(v); });
    auto w2 = state::watch(&screen, c, lenta, [](const auto &) {});
    QCOMPARE(c.read(guardada).isLoading(), true);
    c.read(ficha(QStringLiteral("r1")));
    clock_.advance(10ms);
    QCOMPARE(shown(c.read(guardada)), QStringLiteral("data:A"));
    QCOMPARE(shown(c.read(ficha(QStringLiteral("r1")))), QStringLiteral("data:A"));
    QCOMPARE(vistos.last(), QStringLiteral("data:A"));
    c.set(carritoProvider, {QStringLiteral("yerba")});
    c.set(busqueda, QStringLiteral("ana"));
    QCOMPARE(c.read(total), 1);
    auto refrescada = start(c.refresh(lenta)); // waits for session A's read

    // The same identity again drops nothing.
    c.set(state::sessionIdentity, QStringLiteral("A"));
    // Dropping follows a change of the value and not the call to set, so renewing the same session
    // costs no reads and empties no cart.
    QVERIFY(c.exists(guardada));
    QCOMPARE(c.read(carritoProvider).size(), 1);

    const int readsBefore = reads;
    vistos.clear();
    c.set(state::sessionIdentity, QStringLiteral("B"));
    QVERIFY(!c.exists(guardada)); // nothing watched them: gone, not read again
    QVERIFY(!c.exists(ficha(QStringLiteral("r1"))));
    // Exactly two: mirada and lenta have watchers and start again during the set. The two that are
    // only read now and then start nothing.
    QCOMPARE(reads, readsBefore + 2); // the watched ones read again, for B
    QCOMPARE(vistos, QStringList {QStringLiteral("loading")});
    // Stricter than a changed input, which would keep the old value at hand: another session's
    // data must not be reachable even as a previous value.
    QVERIFY(!c.read(mirada).hasValue()); // nothing of A is kept to show meanwhile
    QCOMPARE(c.read(carritoProvider), QStringList());
    QCOMPARE(c.read(total), 0); // what depends on it follows
    QCOMPARE(c.read(busqueda), QStringLiteral("ana"));
    QCoreApplication::processEvents();
    QVERIFY(refrescada->done); // whoever awaited A's read hears that it went
    // The awaited read belonged to session A, so its caller gets Disposed and not the answer for B
    // under the same name.
    QVERIFY_THROWS_EXCEPTION(state::Disposed, std::rethrow_exception(refrescada->error));

    clock_.advance(500ms);
    QCOMPARE(vistos.last(), QStringLiteral("data:B"));
    // An answer of A would say "data:A", since leerSesion took the identity before its wait.
    QCOMPARE(shown(c.read(lenta)), QStringLiteral("data:B")); // A's late reply was dropped
    // This very call makes the entry again, 500 ms after the change, so it needs its own 10 ms
    // before it has data.
    QVERIFY(c.read(guardada).isLoading()); // made and read anew when used again
    clock_.advance(10ms);
    QCOMPARE(shown(c.read(guardada)), QStringLiteral("data:B"));
}

void TestState::controllerReadsAndSetsEntries()
{
    auto c = std::make_unique<state::Container>();
    const auto carrito = c->read(carritoControllerProvider);
    // Equal pointers: the factory ran once, and later reads give the same controller.
    QCOMPARE(c->read(carritoControllerProvider), carrito); // one for the container
    QList<QStringList> heard;
    auto sub = c->listen(carritoProvider, [&](const QStringList &items) { heard << items; });

    carrito->agregar(QStringLiteral("yerba"));
    carrito->agregar(QStringLiteral("azúcar"));
    carrito->quitar(QStringLiteral("yerba"));
    QCOMPARE(c->read(carritoProvider), QStringList {QStringLiteral("azúcar")});
    QCOMPARE(carrito->cantidad(), 1);
    heard.clear();
    carrito->vaciarYAgregar({QStringLiteral("té"), QStringLiteral("mate")});
    // One notification with the final cart. Without the batch there would be three: the empty
    // list, then "té", then both.
    QCOMPARE(heard, (QList<QStringList> {{QStringLiteral("té"), QStringLiteral("mate")}})); // once

    sub.reset();
    // carrito holds its own share of the controller, so the object survives the container and only
    // loses its connection to it.
    c.reset();
    QVERIFY(!carrito->attached());
    // A late click on a screen that is closing may still get here, so changing is silently
    // ignored. Reading has no sensible answer to give and throws instead.
    carrito->agregar(QStringLiteral("pan")); // nothing to change any more
    QVERIFY_THROWS_EXCEPTION(state::Disposed, carrito->cantidad());
}

QUELVARA_TEST_GUILESS_MAIN(TestState)
#include "tst_state.moc"
