#pragma once
// The state container: makes each entry's node on first use, keeps it (or disposes a released one
// when nothing watches it any more), rebuilds what depends on a change, and tells listeners.
// Include core/state/state.h instead of this file.

#include "core/state/entries.h"

#include <QObject>

#include <deque>
#include <initializer_list>
#include <unordered_map>
#include <vector>

namespace state {

// Whose data the session's entries hold: a key that the session's controller sets whenever the
// signed-in user or business changes, empty when nobody is signed in. When it changes, every entry
// declared .sessionScoped() is dropped: one that nothing watches goes at once (made and read anew
// when used again); a watched one starts afresh (an asynchronous entry reads again showing loading,
// with nothing of the previous session kept; a holder goes back to its initial value; a computed
// entry recomputes). A read still running for the previous session is dropped.
inline const Holder<QString> sessionIdentity = holder<QString>(QString());

class Container : public QObject
{
public:
    explicit Container(std::initializer_list<Override> overrides = {}, QObject *parent = nullptr);
    ~Container() override;

    // The innermost living container (the run's one, or the one a test built last).
    static Container *current();

    // Replaces an entry's definition; only before the entry is first used.
    void overrideWith(const Override &replacement);

    // The entry's current value (made on first use). The reference stays valid until the entry
    // changes; a released entry that nothing watches is disposed on the next turn of the event loop.
    template<typename E>
    const typename E::Value &read(const E &entry);

    template<typename T>
    void set(const Holder<T> &entry, std::type_identity_t<T> value);
    // Sets the holder to fn(current value) and gives the new value.
    template<typename T, typename F>
    const T &update(const Holder<T> &entry, F &&fn);

    // Runs the entry again: an asynchronous entry reads again (a watched one keeps its last value
    // or error meanwhile), a computed one recomputes, a holder goes back to its initial value.
    // Nothing happens to an entry not made yet.
    template<typename E>
    void invalidate(const E &entry);

    // Reads an asynchronous entry again (or for the first time) and gives the new value, or throws
    // the final failure (Disposed when the container goes first). Keeps the entry alive meanwhile.
    template<typename E>
    QCoro::Task<typename E::Type> refresh(const E &entry);

    // Calls `callback(const E::Value &)` on every change of the entry (and at once with the current
    // value if `fireImmediately`), until the subscription goes. Each value is told once, after the
    // change and everything that depends on it have settled. Exceptions from the callback are logged.
    template<typename E, typename F>
    [[nodiscard]] Subscription listen(const E &entry, F &&callback, bool fireImmediately = false);

    // Runs fn(); the changes it makes settle together when it ends (dependents rebuild and listeners
    // hear once, after the last change).
    template<typename F>
    void batch(F &&fn)
    {
        detail::Batch batch(*this);
        std::forward<F>(fn)();
    }

    // Whether the entry's node exists now (made and not disposed).
    template<typename E>
    bool exists(const E &entry) const
    {
        return findNode(entry) != nullptr;
    }

private:
    friend class Ref;
    friend class Subscription;
    friend class detail::NodeBase;
    friend class detail::Batch;

    struct FamilyIndexBase
    {
        virtual ~FamilyIndexBase() = default;
    };
    template<typename Key>
    struct FamilyIndex final : FamilyIndexBase
    {
        std::unordered_map<Key, detail::NodeBase *, detail::KeyHash<Key>> members;
    };

    template<typename D>
    std::shared_ptr<const D> effective(const std::shared_ptr<D> &def) const
    {
        const auto it = overrides_.find(def.get());
        if (it != overrides_.end())
            return std::static_pointer_cast<const D>(it->second);
        return def;
    }

    // Whether a node is session-scoped follows the entry's declaration, whatever overrides it.
    template<typename T>
    detail::HolderNode<T> &nodeFor(const Holder<T> &entry)
    {
        return obtain<detail::HolderNode<T>>(entry.def().get(), entry.def()->sessionScoped, [&]() {
            auto node = std::make_unique<detail::HolderNode<T>>(*this, effective(entry.def()));
            if constexpr (std::is_same_v<T, QString>)
                node->keysSession_ = entry.def() == sessionIdentity.def();
            return node;
        });
    }
    template<typename T>
    detail::ComputedNode<T> &nodeFor(const Computed<T> &entry)
    {
        return obtain<detail::ComputedNode<T>>(entry.def().get(), entry.def()->sessionScoped, [&]() {
            return std::make_unique<detail::ComputedNode<T>>(*this, effective(entry.def()));
        });
    }
    template<typename T>
    detail::FutureNode<T> &nodeFor(const Future<T> &entry)
    {
        return obtain<detail::FutureNode<T>>(entry.def().get(), entry.def()->sessionScoped, [&]() {
            auto def = effective(entry.def());
            const bool released = def->released;
            return std::make_unique<detail::FutureNode<T>>(*this, released, std::move(def));
        });
    }
    template<typename T, typename Key>
    detail::FutureNode<T> &nodeFor(const FamilyMember<T, Key> &entry);

    template<typename E>
    auto *findNode(const E &entry) const
    {
        using Node = std::remove_reference_t<decltype(const_cast<Container *>(this)->nodeFor(entry))>;
        const auto it = plain_.find(entry.def().get());
        return it == plain_.end() ? nullptr : static_cast<Node *>(it->second);
    }
    template<typename T, typename Key>
    detail::FutureNode<T> *findNode(const FamilyMember<T, Key> &entry) const
    {
        const auto family = families_.find(entry.def().get());
        if (family == families_.end())
            return nullptr;
        const auto &members = static_cast<const FamilyIndex<Key> &>(*family->second).members;
        const auto it = members.find(entry.key());
        return it == members.end() ? nullptr : static_cast<detail::FutureNode<T> *>(it->second);
    }

    template<typename N, typename Make>
    N &obtain(const void *id, bool sessionScoped, Make &&make)
    {
        if (const auto it = plain_.find(id); it != plain_.end())
            return static_cast<N &>(*it->second);
        auto node = make();
        N &ref = *node;
        plain_.emplace(id, &ref);
        adopt(std::move(node), sessionScoped, [this, id]() { plain_.erase(id); });
        return ref;
    }

    // Takes ownership of a new node already in its index, and builds it for the first time.
    void adopt(std::unique_ptr<detail::NodeBase> node, bool sessionScoped, std::function<void()> forget);
    // The session identity changed: drops every session-scoped node.
    void dropSessionData();
    template<typename V>
    Subscription subscribe(detail::ValueNode<V> &node, std::function<void(const V &)> fn,
                           bool fireImmediately);

    void endBatch();
    void flush();
    void scheduleRebuild(detail::NodeBase *node, detail::Rebuild reason);
    void queueNotify(detail::NodeBase *node);
    // A released node that nothing watches is disposed on the next turn of the event loop.
    void noteUnwatched(detail::NodeBase &node);
    void runDisposeChecks();
    void dispose(detail::NodeBase *node);

    std::shared_ptr<bool> alive_;
    std::unordered_map<const void *, std::shared_ptr<const void>> overrides_;
    std::unordered_map<const void *, detail::NodeBase *> plain_;
    std::unordered_map<const void *, std::unique_ptr<FamilyIndexBase>> families_;
    std::unordered_map<detail::NodeBase *, std::unique_ptr<detail::NodeBase>> nodes_;
    std::vector<detail::NodeBase *> sessionNodes_;

    int batchDepth_ = 0;
    bool flushing_ = false;
    std::deque<detail::NodeBase *> rebuildQueue_;
    std::deque<detail::NodeBase *> notifyQueue_;
    std::deque<detail::NodeBase *> disposeQueue_;
    bool disposeCheckPosted_ = false;
};

// ---- template definitions ----

template<typename T, typename Key>
detail::FutureNode<T> &Container::nodeFor(const FamilyMember<T, Key> &entry)
{
    auto &slot = families_[entry.def().get()];
    if (!slot)
        slot = std::make_unique<FamilyIndex<Key>>();
    auto &index = static_cast<FamilyIndex<Key> &>(*slot);
    if (const auto it = index.members.find(entry.key()); it != index.members.end())
        return static_cast<detail::FutureNode<T> &>(*it->second);
    auto def = effective(entry.def());
    const bool released = def->released;
    auto source = std::make_shared<detail::MemberSource<T, Key>>(std::move(def), entry.key());
    auto node = std::make_unique<detail::FutureNode<T>>(*this, released, std::move(source));
    auto &ref = *node;
    index.members.emplace(entry.key(), &ref);
    adopt(std::move(node), entry.def()->sessionScoped,
          [&index, key = entry.key()]() { index.members.erase(key); });
    return ref;
}

template<typename E>
const typename E::Value &Container::read(const E &entry)
{
    detail::Batch batch(*this);
    auto &node = nodeFor(entry);
    node.ensureFresh();
    noteUnwatched(node);
    return node.value();
}

template<typename T>
void Container::set(const Holder<T> &entry, std::type_identity_t<T> value)
{
    detail::Batch batch(*this);
    nodeFor(entry).set(std::move(value));
}

template<typename T, typename F>
const T &Container::update(const Holder<T> &entry, F &&fn)
{
    detail::Batch batch(*this);
    auto &node = nodeFor(entry);
    node.set(std::forward<F>(fn)(node.value()));
    return node.value();
}

template<typename E>
void Container::invalidate(const E &entry)
{
    detail::Batch batch(*this);
    if (auto *node = findNode(entry))
        scheduleRebuild(node, detail::Rebuild::Invalidate);
}

template<typename E>
QCoro::Task<typename E::Type> Container::refresh(const E &entry)
{
    using T = typename E::Type;
    const auto alive = alive_;
    detail::FutureNode<T> *node = nullptr;
    Subscription keepAlive;
    {
        detail::Batch batch(*this);
        const bool existed = findNode(entry) != nullptr;
        node = &nodeFor(entry);
        keepAlive = subscribe<AsyncValue<T>>(*node, {}, false);
        if (existed)
            scheduleRebuild(node, detail::Rebuild::Invalidate);
    }
    // The batch has run the new read up to its first suspension; the keep-alive holds the node
    // (unless a listener ended the container meanwhile).
    auto completion = *alive ? node->completion() : detail::disposedCompletion<T>();
    return detail::awaitCompletion<T>(std::move(completion), std::move(keepAlive));
}

template<typename E, typename F>
Subscription Container::listen(const E &entry, F &&callback, bool fireImmediately)
{
    using V = typename E::Value;
    std::function<void(const V &)> fn(std::forward<F>(callback));
    detail::Batch batch(*this);
    return subscribe<V>(nodeFor(entry), std::move(fn), fireImmediately);
}

template<typename V>
Subscription Container::subscribe(detail::ValueNode<V> &node, std::function<void(const V &)> fn,
                                  bool fireImmediately)
{
    node.ensureFresh();
    auto listener = std::make_shared<detail::Listener<V>>(std::move(fn));
    listener->seen = node.version();
    node.addListener(listener);
    Subscription subscription(alive_, &node, listener);
    if (fireImmediately && listener->fn) {
        const V current = node.value();
        detail::NodeBase::callSafely([&]() { listener->fn(current); });
    }
    return subscription;
}

template<typename E>
const typename E::Value &Ref::watch(const E &entry)
{
    detail::NodeBase &self = live();
    auto &node = self.container().nodeFor(entry);
    node.ensureFresh(); // before the edge exists: bringing it up to date must not rebuild this one
    self.dependOn(node, detail::WatchesValue);
    return node.value();
}

template<typename E>
const typename E::Value &Ref::read(const E &entry)
{
    detail::NodeBase &self = live();
    Container &container = self.container();
    auto &node = container.nodeFor(entry);
    node.ensureFresh();
    container.noteUnwatched(node);
    return node.value();
}

template<typename E>
QCoro::Task<typename E::Type> Ref::watchFuture(const E &entry)
{
    detail::NodeBase &self = live();
    auto &node = self.container().nodeFor(entry);
    node.ensureFresh();
    self.dependOn(node, detail::WatchesFuture);
    return detail::awaitCompletion<typename E::Type>(node.completion(), Subscription());
}

} // namespace state
