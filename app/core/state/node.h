#pragma once
// Inside the state container: the nodes that hold the entries' values, the Ref a computation gets,
// and listener subscriptions. Include core/state/state.h instead of this file.

#include "core/clock.h"
#include "core/state/async_value.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <concepts>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace state {

class Container;
class Ref;

// Thrown into a computation that touches its Ref after it was superseded or its entry went away,
// and into whoever awaits an entry that goes away with its container. The container drops it
// silently; it is never retried.
class Disposed : public std::exception
{
public:
    const char *what() const noexcept override { return "state entry disposed"; }
};

// The retry rule for asynchronous entries: the delay before the next attempt after `retriesDone`
// retries failed with `error`, or none when the failure is final. Failures that are not programming
// errors (RequestError, other AppErrors, std::runtime_error and the like) are retried after 200 ms,
// each further wait doubled up to 6.4 s, at most 10 retries. FormatError, the service's refusals
// (a reply of 4xx other than 401, 408 and 429: a 404 answers the same again) and programming errors
// (std::logic_error, bad casts, bad_alloc, Disposed, anything not derived from std::exception) are
// final at once.
std::optional<std::chrono::milliseconds> retryDelay(int retriesDone, const std::exception_ptr &error);
bool isRetriable(const std::exception_ptr &error);

namespace detail {

class NodeBase;
// The node whose current computation `ref` belongs to, or null once it is superseded or gone.
NodeBase *currentNode(const Ref &ref);
// The container of the node whose computation `ref` belongs to; throws Disposed once it is superseded.
Container &containerOf(Ref &ref);
void logRetry(int retry, std::chrono::milliseconds delay, const std::exception_ptr &error);

// Why a node rebuilds. Session: the signed-in user or business changed, and a session-scoped entry
// starts afresh without keeping anything of what it held.
enum class Rebuild { First, Invalidate, Dependency, Retry, Session };

// How a dependent uses a dependency: its value (rebuild on every change), or the result of its
// current computation (rebuild only when a new computation starts).
enum DependencyKind : unsigned { WatchesValue = 1, WatchesFuture = 2 };

class ListenerBase
{
public:
    virtual ~ListenerBase() = default;
    bool active = true;
    quint64 seen = 0; // the node version this listener was last told about
};

template<typename V>
class Listener final : public ListenerBase
{
public:
    explicit Listener(std::function<void(const V &)> f) : fn(std::move(f)) { }
    std::function<void(const V &)> fn; // empty for a keep-alive
};

// Opens a batch of changes; when the outermost batch closes, the container rebuilds what depends on
// the changes and then tells the listeners.
class Batch
{
public:
    explicit Batch(Container &container);
    ~Batch();
    Batch(const Batch &) = delete;
    Batch &operator=(const Batch &) = delete;

private:
    Container &container_;
    std::shared_ptr<bool> alive_;
};

class NodeBase
{
public:
    NodeBase(Container &container, bool released);
    virtual ~NodeBase();
    NodeBase(const NodeBase &) = delete;
    NodeBase &operator=(const NodeBase &) = delete;

    Container &container() const { return container_; }
    bool isReleased() const { return released_; }
    int watcherCount() const { return int(listeners_.size() + dependents_.size()); }

    // Rebuilds now (clears a pending dirty mark).
    void runRebuild(Rebuild reason);
    // A node left stale while nothing watched it is rebuilt before it is read.
    void ensureFresh();

    void addListener(std::shared_ptr<ListenerBase> listener);
    void removeListener(const ListenerBase *listener);

    // This node's current computation watches `other`. Throws std::logic_error on a cycle.
    void dependOn(NodeBase &other, unsigned kind);

    // Runs a listener, logging what it throws.
    static void callSafely(const std::function<void()> &fn);

protected:
    virtual void rebuild(Rebuild reason) = 0;
    virtual void notifyListeners() = 0;
    // Stops timers and wakes whoever awaits this node; the node goes right after.
    virtual void releaseResources() { }

    // The value changed; `newComputation` when a new read started.
    void changed(bool newComputation);
    // Starts a computation: retires the current Ref (running its onDispose callbacks) and hands
    // back the dependencies of the previous one, to drop after the new one's synchronous part.
    std::shared_ptr<Ref> beginComputation(std::vector<NodeBase *> &previous);
    void endSynchronousPart(const std::vector<NodeBase *> &previous);
    const std::shared_ptr<bool> &aliveToken() const;

    bool building_ = false;
    quint64 version_ = 0;
    std::vector<std::shared_ptr<ListenerBase>> listeners_;

private:
    friend class state::Container;
    struct Edge
    {
        NodeBase *node;
        unsigned kinds;
    };
    void addDependent(NodeBase *dependent, unsigned kinds);
    void removeDependent(NodeBase *dependent);

    Container &container_;
    const bool released_;
    bool sessionScoped_ = false; // dropped when the session identity changes
    bool keysSession_ = false; // this node is the session identity
    std::vector<Edge> dependencies_; // what the current computation watches
    std::vector<Edge> dependents_; // who watches this node
    std::shared_ptr<Ref> ref_; // the current computation's Ref
    std::function<void()> forget_; // takes the node out of the container's index

    // Container bookkeeping.
    bool dirty_ = false;
    Rebuild dirtyReason_ = Rebuild::Invalidate;
    bool queued_ = false;
    Rebuild queuedReason_ = Rebuild::Invalidate;
    bool notifyQueued_ = false;
    bool disposeQueued_ = false;
};

} // namespace detail

// What a computation gets: it watches other entries (and is rebuilt when they change), reads them
// once, awaits other asynchronous entries and registers clean-up. A Ref is valid while its
// computation is the entry's current one; afterwards each call throws Disposed (onDispose runs the
// callback at once), which ends a superseded computation early.
class Ref
{
public:
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;

    // The entry's value; this entry is rebuilt whenever it changes. The reference stays valid until
    // that entry changes: copy what a computation keeps across a co_await.
    template<typename E>
    const typename E::Value &watch(const E &entry);
    // The entry's value, without a dependency.
    template<typename E>
    const typename E::Value &read(const E &entry);
    // The result of an asynchronous entry's current read (its value, or its failure thrown); this
    // entry is rebuilt when that entry starts a new read.
    template<typename E>
    QCoro::Task<typename E::Type> watchFuture(const E &entry);
    // Runs `fn` when this computation is superseded, or its entry or the container goes.
    void onDispose(std::function<void()> fn);

private:
    friend class detail::NodeBase;
    friend class Container;
    friend detail::NodeBase *detail::currentNode(const Ref &ref);
    friend Container &detail::containerOf(Ref &ref);
    explicit Ref(detail::NodeBase *node) : node_(node) { }
    detail::NodeBase &live() const;
    void retire();

    detail::NodeBase *node_;
    std::vector<std::function<void()>> disposers_;
};

// A listener's registration; ends the listening when it goes (or on reset()). Move-only. Harmless
// after the container has gone.
class Subscription
{
public:
    Subscription() = default;
    Subscription(Subscription &&other) noexcept;
    Subscription &operator=(Subscription &&other) noexcept;
    ~Subscription();

    void reset();
    bool isActive() const { return bool(listener_); }

private:
    friend class Container;
    Subscription(std::shared_ptr<bool> alive, detail::NodeBase *node,
                 std::shared_ptr<detail::ListenerBase> listener)
        : alive_(std::move(alive)), node_(node), listener_(std::move(listener))
    { }
    std::shared_ptr<bool> alive_;
    detail::NodeBase *node_ = nullptr;
    std::shared_ptr<detail::ListenerBase> listener_;
};

namespace detail {

// Resumes a coroutine on a later turn of the event loop.
void resumeLater(std::coroutine_handle<> handle);
void logFailure(const char *what, const std::exception_ptr &error);

// The pending result of an asynchronous entry: the newest read's value or final failure.
template<typename T>
struct Completion
{
    std::optional<T> value;
    std::exception_ptr error;
    bool done = false;
    std::vector<std::coroutine_handle<>> waiters;

    void finish()
    {
        done = true;
        auto waiting = std::move(waiters);
        waiters.clear();
        for (auto handle : waiting)
            resumeLater(handle);
    }
};

template<typename T>
std::shared_ptr<Completion<T>> disposedCompletion()
{
    auto completion = std::make_shared<Completion<T>>();
    completion->done = true;
    completion->error = std::make_exception_ptr(Disposed());
    return completion;
}

template<typename T>
class CompletionAwaiter
{
public:
    explicit CompletionAwaiter(std::shared_ptr<Completion<T>> completion) : completion_(std::move(completion))
    { }
    bool await_ready() const noexcept { return completion_->done; }
    void await_suspend(std::coroutine_handle<> handle) { completion_->waiters.push_back(handle); }
    void await_resume() const noexcept { }

private:
    std::shared_ptr<Completion<T>> completion_;
};

// Awaits the outcome; `keepAlive` keeps the entry from being disposed meanwhile.
template<typename T>
QCoro::Task<T> awaitCompletion(std::shared_ptr<Completion<T>> completion, Subscription keepAlive)
{
    if (!completion->done) {
        CompletionAwaiter<T> awaiter(completion);
        co_await awaiter;
    }
    keepAlive.reset();
    if (completion->error)
        std::rethrow_exception(completion->error);
    co_return *completion->value;
}

template<typename V>
class ValueNode : public NodeBase
{
public:
    using NodeBase::NodeBase;

    const V &value() const
    {
        if (!value_)
            throw std::logic_error("state entry read while it is first built (a dependency cycle)");
        return *value_;
    }
    quint64 version() const { return version_; }

    // Tells the listeners the current value once per version, even if one of them changes it.
    void notifyListeners() override
    {
        if (!value_)
            return;
        const V snapshot = *value_;
        const quint64 version = version_;
        const auto listeners = listeners_;
        const auto alive = aliveToken();
        for (const auto &listener : listeners) {
            if (!*alive)
                return;
            if (!listener->active || listener->seen >= version)
                continue;
            listener->seen = version;
            auto &typed = static_cast<Listener<V> &>(*listener);
            if (typed.fn)
                callSafely([&typed, &snapshot]() { typed.fn(snapshot); });
        }
    }

protected:
    void setValue(V value, bool newComputation)
    {
        value_ = std::move(value);
        ++version_;
        changed(newComputation);
    }

    std::optional<V> value_;
};

template<typename T>
struct HolderDef
{
    std::function<T()> initial;
    bool sessionScoped = false;
};

template<typename T>
class HolderNode final : public ValueNode<T>
{
public:
    HolderNode(Container &container, std::shared_ptr<const HolderDef<T>> def)
        : ValueNode<T>(container, false), def_(std::move(def))
    { }

    void set(T value)
    {
        if constexpr (std::equality_comparable<T>) {
            if (this->value_ && *this->value_ == value)
                return;
        }
        this->setValue(std::move(value), false);
    }

protected:
    // First use, or an invalidation: back to the initial value.
    void rebuild(Rebuild) override { set(def_->initial()); }

private:
    std::shared_ptr<const HolderDef<T>> def_;
};

template<typename T>
struct ComputedDef
{
    std::function<T(Ref &)> fn;
    bool released = false;
    bool sessionScoped = false;
};

// A synchronous derived value. A failing rebuild is logged and keeps the previous value; a failing
// first build throws to the reader.
template<typename T>
class ComputedNode final : public ValueNode<T>
{
public:
    ComputedNode(Container &container, std::shared_ptr<const ComputedDef<T>> def)
        : ValueNode<T>(container, def->released), def_(std::move(def))
    { }

protected:
    void rebuild(Rebuild) override
    {
        std::vector<NodeBase *> previous;
        auto ref = this->beginComputation(previous);
        std::optional<T> next;
        std::exception_ptr failure;
        this->building_ = true;
        try {
            next.emplace(def_->fn(*ref));
        } catch (...) {
            failure = std::current_exception();
        }
        this->building_ = false;
        this->endSynchronousPart(previous);
        if (failure) {
            if (!this->value_)
                std::rethrow_exception(failure);
            logFailure("computed state entry failed; keeping its value", failure);
            return;
        }
        if constexpr (std::equality_comparable<T>) {
            if (this->value_ && *this->value_ == *next)
                return;
        }
        this->setValue(std::move(*next), false);
    }

private:
    std::shared_ptr<const ComputedDef<T>> def_;
};

template<typename T>
class FutureSource
{
public:
    virtual ~FutureSource() = default;
    virtual QCoro::Task<T> run(Ref &ref) const = 0;
};

template<typename T>
class FutureNode final : public ValueNode<AsyncValue<T>>
{
public:
    FutureNode(Container &container, bool released, std::shared_ptr<const FutureSource<T>> source)
        : ValueNode<AsyncValue<T>>(container, released), source_(std::move(source))
    { }

    // The newest read's outcome; already done when no read runs.
    std::shared_ptr<Completion<T>> completion() const
    {
        if (completion_)
            return completion_;
        const AsyncValue<T> &current = this->value();
        auto done = disposedCompletion<T>();
        if (current.hasData()) {
            done->error = nullptr;
            done->value = current.value();
        } else if (current.hasError()) {
            done->error = current.error();
        }
        return done;
    }

protected:
    void rebuild(Rebuild reason) override
    {
        retryTimer_.reset();
        if (reason == Rebuild::Session) {
            // Nothing of the previous session is kept, and whoever awaited its read hears Disposed.
            releaseResources();
            retries_ = 0;
            this->setValue(AsyncValue<T>(), true);
        } else if (reason != Rebuild::Retry) {
            retries_ = 0;
            this->setValue(this->value_ ? this->value_->asLoading(reason == Rebuild::Invalidate)
                                        : AsyncValue<T>(),
                           true);
        }
        if (!completion_)
            completion_ = std::make_shared<Completion<T>>();
        std::vector<NodeBase *> previous;
        auto ref = this->beginComputation(previous);
        this->building_ = true;
        drive(std::move(ref), source_); // runs until its first suspension
        this->building_ = false;
        this->endSynchronousPart(previous);
    }

    void releaseResources() override
    {
        retryTimer_.reset();
        if (completion_) {
            completion_->error = std::make_exception_ptr(Disposed());
            completion_->finish();
            completion_.reset();
        }
    }

private:
    // One attempt. Holds the Ref and the source for as long as the computation runs, so a
    // computation that outlives its entry (or the container) still finds them; its result is
    // applied only while its Ref is the entry's current one.
    static QCoro::Task<> drive(std::shared_ptr<Ref> ref, std::shared_ptr<const FutureSource<T>> source)
    {
        std::optional<T> value;
        std::exception_ptr error;
        try {
            value.emplace(co_await source->run(*ref));
        } catch (...) {
            error = std::current_exception();
        }
        if (auto *node = static_cast<FutureNode *>(currentNode(*ref)))
            node->finish(std::move(value), std::move(error));
    }

    void finish(std::optional<T> value, std::exception_ptr error)
    {
        Batch batch(this->container());
        if (value) {
            retries_ = 0;
            this->setValue(AsyncValue<T>::data(*value), false);
            complete(std::move(value), nullptr);
            return;
        }
        if (const auto delay = retryDelay(retries_, error)) {
            ++retries_;
            logRetry(retries_, *delay, error);
            retryTimer_ = appClock().schedule(*delay, [this]() {
                Batch retryBatch(this->container());
                this->runRebuild(Rebuild::Retry);
            });
            return;
        }
        this->setValue(this->value_->asError(error), false);
        complete({}, error);
    }

    void complete(std::optional<T> value, std::exception_ptr error)
    {
        if (!completion_)
            return;
        auto completion = std::move(completion_);
        completion_.reset();
        completion->value = std::move(value);
        completion->error = std::move(error);
        completion->finish();
    }

    std::shared_ptr<const FutureSource<T>> source_;
    std::shared_ptr<Completion<T>> completion_;
    std::unique_ptr<TimerHandle> retryTimer_;
    int retries_ = 0;
};

} // namespace detail

} // namespace state
