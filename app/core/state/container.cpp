/*
 * Turns a change to one entry into rebuilds and notifications in a fixed order, and owns the nodes
 * involved. A change queues watched dependents and listeners; when the outermost Batch closes,
 * flush() empties the rebuild queue before each node notifies, so callbacks see settled values. A
 * node that nothing watches is marked dirty and rebuilt by ensureFresh() when read. A Ref ties one
 * computation to its node until retire() cuts the link. Batches, subscriptions and flush() check
 * the shared alive_ flag, because a callback may destroy the container. The helpers at the top
 * decide whether and when a failure is retried.
 */
#include "core/state/container.h"

#include "core/errors.h"
#include "core/logging.h"

#include <QCoreApplication>

#include <algorithm>
#include <typeinfo>
#include <variant>

namespace state {

// ---- failures and the retry rule ----

QString errorMessage(const std::exception_ptr &error)
{
    // A null pointer must be caught here: rethrowing one is undefined behaviour.
    if (!error)
        return {};
    try {
        std::rethrow_exception(error);
    } catch (const AppError &e) {
        return e.message();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Error desconocido");
    }
}

// Rethrows the error to sort it by type. The first matching handler wins, so the specific types
// must stay above AppError and std::exception, whose answer is true.
bool isRetriable(const std::exception_ptr &error)
{
    if (!error)
        return false;
    try {
        std::rethrow_exception(error);
    } catch (const FormatError &) {
        return false;
    } catch (const RequestError &e) {
        // The service's own refusal of the request (a record that is not there, a right the user
        // lacks) answers the same again: shown at once. No reply, a server fault, a time-out, a
        // throttle or a session to renew may pass.
        if (!e.hasReply())
            return true;
        // For example 404 gives false, while 401, 408, 429 and 503 give true.
        const int status = e.status();
        return !(status >= 400 && status < 500) || status == 401 || status == 408 || status == 429;
    } catch (const AppError &) {
        return true; // platform failures
    } catch (const Disposed &) {
        // The computation's node or container is gone, so there is nothing left to read for.
        return false;
    } catch (const std::logic_error &) {
        return false;
    } catch (const std::bad_cast &) {
        return false;
    } catch (const std::bad_typeid &) {
        return false;
    } catch (const std::bad_variant_access &) {
        return false;
    } catch (const std::bad_optional_access &) {
        return false;
    } catch (const std::bad_function_call &) {
        return false;
    } catch (const std::bad_alloc &) {
        return false;
    } catch (const std::exception &) {
        return true;
    } catch (...) {
        return false;
    }
}

// Gives the wait before the next retry, or nothing when the error is final or ten retries are
// done. The wait doubles from 200 ms: 0 retries done gives 200, 1 gives 400, 5 gives 6400, and 6
// to 9 stay at 6400.
std::optional<std::chrono::milliseconds> retryDelay(int retriesDone, const std::exception_ptr &error)
{
    constexpr int maxRetries = 10;
    constexpr std::chrono::milliseconds firstDelay(200);
    constexpr std::chrono::milliseconds longestDelay(6400);
    if (retriesDone >= maxRetries || !isRetriable(error))
        return std::nullopt;
    auto delay = firstDelay;
    // Stopping at the longest delay also bounds the multiplication, however high the retry limit
    // is set.
    for (int i = 0; i < retriesDone && delay < longestDelay; ++i)
        delay *= 2;
    return std::min(delay, longestDelay);
}

namespace detail {

// Queues the resumption on the application's event loop, so the caller finishes its own work
// before the coroutine continues.
void resumeLater(std::coroutine_handle<> handle)
{
    QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle]() { handle.resume(); }, Qt::QueuedConnection);
}

void logFailure(const char *what, const std::exception_ptr &error)
{
    qCWarning(lcState) << what << errorMessage(error);
}

void logRetry(int retry, std::chrono::milliseconds delay, const std::exception_ptr &error)
{
    qCDebug(lcState) << "read failed, retry" << retry << "in" << delay.count()
                     << "ms:" << errorMessage(error);
}

// Null once the Ref is retired, which tells a computation that its result no longer has a node to
// go to.
NodeBase *currentNode(const Ref &ref)
{
    return ref.node_;
}

Container &containerOf(Ref &ref)
{
    return ref.live().container();
}

// ---- Batch ----

Batch::Batch(Container &container) : container_(container), alive_(container.alive_)
{
    ++container_.batchDepth_;
}

Batch::~Batch()
{
    // The container may have been destroyed while the batch was open, so the flag is checked
    // before it is touched.
    if (*alive_)
        container_.endBatch();
}

// ---- NodeBase ----

NodeBase::NodeBase(Container &container, bool released) : container_(container), released_(released) { }

NodeBase::~NodeBase() = default;

const std::shared_ptr<bool> &NodeBase::aliveToken() const
{
    return container_.alive_;
}

void NodeBase::runRebuild(Rebuild reason)
{
    // Cleared before the rebuild, so that a change arriving during it can mark the node dirty
    // again.
    dirty_ = false;
    rebuild(reason);
}

void NodeBase::ensureFresh()
{
    if (queued_) {
        // Read while it waits in the rebuild queue: rebuild it now, so the reader sees no stale value.
        std::erase(container_.rebuildQueue_, this);
        queued_ = false;
        // scheduleRebuild() has already merged any earlier dirty reason into this one, so one
        // rebuild serves both.
        runRebuild(queuedReason_);
    } else if (dirty_) {
        runRebuild(dirtyReason_);
    }
}

void NodeBase::addListener(std::shared_ptr<ListenerBase> listener)
{
    listeners_.push_back(std::move(listener));
}

void NodeBase::removeListener(const ListenerBase *listener)
{
    std::erase_if(listeners_, [listener](const auto &l) { return l.get() == listener; });
    container_.noteUnwatched(*this);
}

// Records the edge on both nodes, once per pair: watching the same entry by value and by future
// gives one edge with both bits set.
void NodeBase::dependOn(NodeBase &other, unsigned kind)
{
    if (&other == this || other.building_) {
        // The refused node gets no edge from this call, so if it is released and unwatched it has
        // to be queued for disposal here.
        container_.noteUnwatched(other);
        throw std::logic_error("state entries depend on each other in a cycle");
    }
    auto it = std::find_if(dependencies_.begin(), dependencies_.end(),
                           [&](const Edge &e) { return e.node == &other; });
    if (it == dependencies_.end())
        dependencies_.push_back({&other, kind});
    else
        it->kinds |= kind;
    other.addDependent(this, kind);
}

void NodeBase::addDependent(NodeBase *dependent, unsigned kinds)
{
    auto it = std::find_if(dependents_.begin(), dependents_.end(),
                           [&](const Edge &e) { return e.node == dependent; });
    if (it == dependents_.end())
        dependents_.push_back({dependent, kinds});
    else
        it->kinds |= kinds;
}

void NodeBase::removeDependent(NodeBase *dependent)
{
    std::erase_if(dependents_, [dependent](const Edge &e) { return e.node == dependent; });
    container_.noteUnwatched(*this);
}

// Passes a change on. Value watchers rebuild on each change, future watchers just when a new
// computation begins. Nothing rebuilds here directly; the work is queued for flush().
void NodeBase::changed(bool newComputation)
{
    // Must come before the loop below: disposing session nodes can remove edges from dependents_.
    if (keysSession_ && version_ > 1) // its first value is no change of session
        container_.dropSessionData();
    for (const Edge &edge : dependents_) {
        if ((edge.kinds & WatchesValue) || (newComputation && (edge.kinds & WatchesFuture)))
            container_.scheduleRebuild(edge.node, Rebuild::Dependency);
    }
    if (!listeners_.empty())
        container_.queueNotify(this);
}

// Retires the previous computation, hands its dependencies back in `previous` and starts an empty
// list under a new Ref. Pair it with endSynchronousPart(), which drops the edges not taken up
// again.
std::shared_ptr<Ref> NodeBase::beginComputation(std::vector<NodeBase *> &previous)
{
    if (ref_)
        ref_->retire();
    previous.clear();
    for (const Edge &edge : dependencies_) {
        previous.push_back(edge.node);
        // Still a watcher until the new computation's synchronous part is over, but its changes
        // no longer trigger anything.
        for (Edge &back : edge.node->dependents_) {
            // The edge stays in place with no kinds; if the new computation watches the entry
            // again, addDependent() adds the bits back to it.
            if (back.node == this)
                back.kinds = 0;
        }
    }
    dependencies_.clear();
    ref_ = std::shared_ptr<Ref>(new Ref(this));
    return ref_;
}

// Drops dependencies that the new run did not ask for. If the last run watched A and B and this
// one watches B and C, A loses this dependent and B keeps it.
void NodeBase::endSynchronousPart(const std::vector<NodeBase *> &previous)
{
    for (NodeBase *old : previous) {
        const bool kept = std::any_of(dependencies_.begin(), dependencies_.end(),
                                      [old](const Edge &e) { return e.node == old; });
        if (!kept)
            old->removeDependent(this);
    }
}

void NodeBase::callSafely(const std::function<void()> &fn)
{
    try {
        fn();
    } catch (...) {
        logFailure("a state listener failed:", std::current_exception());
    }
}

} // namespace detail

// ---- Ref ----

detail::NodeBase &Ref::live() const
{
    if (!node_)
        throw Disposed();
    return *node_;
}

void Ref::onDispose(std::function<void()> fn)
{
    // The computation is already over, so the clean-up runs at once instead of waiting for a
    // retire() that has passed.
    if (!node_) {
        detail::NodeBase::callSafely(fn);
        return;
    }
    disposers_.push_back(std::move(fn));
}

void Ref::retire()
{
    // Cut the link first: a disposer that uses this Ref gets Disposed, and one that registers
    // another disposer has it run at once. Moving the list out also makes a second retire()
    // harmless.
    node_ = nullptr;
    auto disposers = std::move(disposers_);
    disposers_.clear();
    for (const auto &fn : disposers)
        detail::NodeBase::callSafely(fn);
}

// ---- Subscription ----

Subscription::Subscription(Subscription &&other) noexcept
    : alive_(std::move(other.alive_)), node_(std::exchange(other.node_, nullptr)),
      listener_(std::move(other.listener_))
{ }

Subscription &Subscription::operator=(Subscription &&other) noexcept
{
    if (this != &other) {
        // Ends the subscription held so far before taking over the other one.
        reset();
        alive_ = std::move(other.alive_);
        node_ = std::exchange(other.node_, nullptr);
        listener_ = std::move(other.listener_);
    }
    return *this;
}

Subscription::~Subscription()
{
    reset();
}

void Subscription::reset()
{
    // An empty, moved-from or already reset subscription has no listener, so resetting it again
    // does nothing.
    if (!listener_)
        return;
    auto listener = std::move(listener_);
    listener_.reset();
    listener->active = false;
    // The node belongs to the container, so its pointer may be followed only while the container
    // lives.
    if (alive_ && *alive_)
        node_->removeListener(listener.get());
    node_ = nullptr;
    alive_.reset();
}

// ---- Container ----

namespace {
// Kept in order of construction; current() takes the last, and containers may be destroyed in any
// order.
std::vector<Container *> &livingContainers()
{
    static std::vector<Container *> containers;
    return containers;
}
} // namespace

Container::Container(std::initializer_list<Override> overrides, QObject *parent)
    : QObject(parent), alive_(std::make_shared<bool>(true))
{
    for (const Override &o : overrides)
        overrides_[o.id()] = o.def();
    livingContainers().push_back(this);
}

// The flag goes down first, so that clean-up code releasing subscriptions or closing batches no
// longer reaches into the container.
Container::~Container()
{
    *alive_ = false;
    std::erase(livingContainers(), this);
    rebuildQueue_.clear();
    notifyQueue_.clear();
    disposeQueue_.clear();
    // Detach every running computation first, so none applies a result from here on; then stop
    // timers and wake whoever awaits an entry (they get Disposed on a later turn); then clean up.
    std::vector<std::shared_ptr<Ref>> refs;
    // The copies in refs keep each Ref alive until its disposers have run.
    for (auto &[raw, node] : nodes_) {
        if (node->ref_) {
            refs.push_back(node->ref_);
            node->ref_->node_ = nullptr;
        }
    }
    for (auto &[raw, node] : nodes_)
        node->releaseResources();
    for (auto &ref : refs)
        ref->retire();
    plain_.clear();
    families_.clear();
    sessionNodes_.clear();
    nodes_.clear();
}

Container *Container::current()
{
    const auto &containers = livingContainers();
    return containers.empty() ? nullptr : containers.back();
}

// A node keeps the definition it was made with, so a late override is refused. A disposed plain
// entry counts as unused again, but a family stays in use once any member was made, because its
// index remains.
void Container::overrideWith(const Override &replacement)
{
    const bool made = plain_.contains(replacement.id()) || families_.contains(replacement.id());
    if (made) {
        qCWarning(lcState) << "override ignored: the entry is already in use";
        Q_ASSERT_X(false, "state::Container::overrideWith", "the entry is already in use");
        return;
    }
    overrides_[replacement.id()] = replacement.def();
}

// The caller has already put the node in its index, so a dependency that leads back here finds
// this node instead of making another.
void Container::adopt(std::unique_ptr<detail::NodeBase> node, bool sessionScoped, std::function<void()> forget)
{
    detail::NodeBase *raw = node.get();
    raw->forget_ = std::move(forget);
    raw->sessionScoped_ = sessionScoped;
    nodes_.emplace(raw, std::move(node));
    if (sessionScoped)
        sessionNodes_.push_back(raw);
    detail::Batch batch(*this);
    try {
        raw->runRebuild(detail::Rebuild::First);
    } catch (...) {
        // A failed first build is undone completely, index included, so the next use makes the
        // node again.
        dispose(raw);
        throw;
    }
}

void Container::endBatch()
{
    // While flush() runs, inner batches just add to the queues; the running loop picks their work
    // up.
    if (--batchDepth_ == 0 && !flushing_)
        flush();
}

// Takes one item per turn and returns to the rebuild queue after each notification, so changes
// made by a callback settle before the next node notifies.
void Container::flush()
{
    flushing_ = true;
    // A copy of the shared flag, still readable after a callback has destroyed the container.
    const auto alive = alive_;
    while (*alive) {
        if (!rebuildQueue_.empty()) {
            detail::NodeBase *node = rebuildQueue_.front();
            rebuildQueue_.pop_front();
            node->queued_ = false;
            // The last watcher left after the node was queued: keep the reason and leave the work
            // to the next read.
            if (node->watcherCount() == 0) {
                node->dirty_ = true;
                node->dirtyReason_ = node->queuedReason_;
                continue;
            }
            const auto reason = node->queuedReason_;
            detail::NodeBase::callSafely([node, reason]() { node->runRebuild(reason); });
            continue;
        }
        if (!notifyQueue_.empty()) {
            detail::NodeBase *node = notifyQueue_.front();
            notifyQueue_.pop_front();
            // Cleared before the callbacks, so that a change they cause queues the node again.
            node->notifyQueued_ = false;
            node->notifyListeners();
            continue;
        }
        break;
    }
    // If the container is gone, its members must not be written.
    if (*alive)
        flushing_ = false;
}

static detail::Rebuild stronger(detail::Rebuild a, detail::Rebuild b)
{
    // A new session keeps nothing; a changed input shows loading; an invalidation alone keeps
    // showing the last value.
    if (a == detail::Rebuild::Session || b == detail::Rebuild::Session)
        return detail::Rebuild::Session;
    return (a == detail::Rebuild::Dependency || b == detail::Rebuild::Dependency)
            ? detail::Rebuild::Dependency
            : detail::Rebuild::Invalidate;
}

void Container::dropSessionData()
{
    detail::Batch batch(*this);
    // Disposing one may leave another unwatched (a member only it watched): go round until none.
    for (bool disposedOne = true; disposedOne;) {
        disposedOne = false;
        // dispose() erases from sessionNodes_, so each pass walks a copy.
        const auto nodes = sessionNodes_;
        for (detail::NodeBase *node : nodes) {
            if (node->watcherCount() == 0 && nodes_.contains(node)) {
                dispose(node);
                disposedOne = true;
            }
        }
    }
    for (detail::NodeBase *node : sessionNodes_)
        scheduleRebuild(node, detail::Rebuild::Session);
}

// Queues a watched node once, however many changes reach it; later requests merge their reasons.
// With Invalidate waiting, a Dependency request turns it into Dependency.
void Container::scheduleRebuild(detail::NodeBase *node, detail::Rebuild reason)
{
    if (node->watcherCount() == 0) {
        // Nothing watches it: it rebuilds when it is next read.
        node->dirtyReason_ = node->dirty_ ? stronger(node->dirtyReason_, reason) : reason;
        node->dirty_ = true;
        return;
    }
    if (node->queued_) {
        node->queuedReason_ = stronger(node->queuedReason_, reason);
        return;
    }
    node->queued_ = true;
    // A node left dirty while unwatched may have gained a watcher since; its old reason still
    // counts.
    node->queuedReason_ = node->dirty_ ? stronger(node->dirtyReason_, reason) : reason;
    rebuildQueue_.push_back(node);
}

void Container::queueNotify(detail::NodeBase *node)
{
    if (node->notifyQueued_)
        return;
    node->notifyQueued_ = true;
    notifyQueue_.push_back(node);
}

// Disposal waits for the event loop, so a reference just returned by read() stays usable for now
// and a new watcher can still save the node.
void Container::noteUnwatched(detail::NodeBase &node)
{
    if (!node.isReleased() || node.watcherCount() > 0 || node.disposeQueued_ || !*alive_)
        return;
    node.disposeQueued_ = true;
    disposeQueue_.push_back(&node);
    if (!disposeCheckPosted_) {
        disposeCheckPosted_ = true;
        // With the container as context object, Qt drops the call if the container is destroyed
        // first.
        QMetaObject::invokeMethod(
                this, [this]() { runDisposeChecks(); }, Qt::QueuedConnection);
    }
}

void Container::runDisposeChecks()
{
    detail::Batch batch(*this);
    while (!disposeQueue_.empty()) {
        detail::NodeBase *node = disposeQueue_.front();
        disposeQueue_.pop_front();
        node->disposeQueued_ = false;
        // Checked again, since the node may have found a watcher after it was queued.
        if (node->isReleased() && node->watcherCount() == 0)
            dispose(node);
    }
    // Reset after the loop: nodes queued by dispose() meanwhile are handled by the same loop and
    // need no second call.
    disposeCheckPosted_ = false;
}

void Container::dispose(detail::NodeBase *node)
{
    // Leaves the index first, so a disposer that reads this entry gets a new node and not the one
    // being taken apart.
    node->forget_();
    if (node->sessionScoped_)
        std::erase(sessionNodes_, node);
    // The queues hold plain pointers, so the node must leave them before it is destroyed.
    std::erase(rebuildQueue_, node);
    std::erase(notifyQueue_, node);
    std::erase(disposeQueue_, node);
    node->releaseResources();
    if (node->ref_) {
        auto ref = std::move(node->ref_);
        ref->retire();
    }
    const auto dependencies = std::move(node->dependencies_);
    node->dependencies_.clear();
    for (const auto &edge : dependencies)
        edge.node->removeDependent(node); // may queue that one for disposal in turn
    // Destroys the node, so this has to stay the last step.
    nodes_.erase(node);
}

} // namespace state
