#pragma once
// Declaring state entries. An entry is a small handle, declared once (usually as an inline const at
// namespace scope) and compared by identity: copies of a handle name the same entry. Include
// core/state/state.h instead of this file.

#include "core/state/node.h"

#include <QHash>

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

namespace state {

namespace detail {

template<typename T>
struct FutureDef final : FutureSource<T>
{
    std::function<QCoro::Task<T>(Ref &)> fn;
    bool released = false;
    bool sessionScoped = false;
    QCoro::Task<T> run(Ref &ref) const override { return fn(ref); }
};

template<typename T, typename Key>
struct FamilyDef
{
    std::function<QCoro::Task<T>(Ref &, const Key &)> fn;
    bool released = false;
    bool sessionScoped = false;
};

// One member of a family: the family's computation bound to its key. The key lives here, so a
// computation that takes it by reference may keep it across its co_awaits.
template<typename T, typename Key>
struct MemberSource final : FutureSource<T>
{
    MemberSource(std::shared_ptr<const FamilyDef<T, Key>> f, Key k) : family(std::move(f)), key(std::move(k))
    { }
    std::shared_ptr<const FamilyDef<T, Key>> family;
    Key key;
    QCoro::Task<T> run(Ref &ref) const override { return family->fn(ref, key); }
};

// Family keys are hashed with qHash when there is one, with std::hash otherwise.
template<typename Key>
struct KeyHash
{
    std::size_t operator()(const Key &key) const
    {
        if constexpr (requires { qHash(key, std::size_t(0)); })
            return std::size_t(qHash(key, std::size_t(0)));
        else
            return std::hash<Key> {}(key);
    }
};

} // namespace detail

// A state holder: a kept value that screens set; whatever watches it is rebuilt when it changes
// (setting an equal value changes nothing).
template<typename T>
class Holder
{
public:
    using Value = T;
    using Def = detail::HolderDef<T>;
    explicit Holder(std::shared_ptr<Def> def) : def_(std::move(def)) { }
    const std::shared_ptr<Def> &def() const { return def_; }
    // Holds the business's data: back to its initial value when the signed-in user or business
    // changes (see state::sessionIdentity).
    Holder sessionScoped() &&
    {
        def_->sessionScoped = true;
        return std::move(*this);
    }

private:
    std::shared_ptr<Def> def_;
};

// A synchronous value derived from other entries.
template<typename T>
class Computed
{
public:
    using Value = T;
    using Def = detail::ComputedDef<T>;
    explicit Computed(std::shared_ptr<Def> def) : def_(std::move(def)) { }
    const std::shared_ptr<Def> &def() const { return def_; }
    // Disposed when the last watcher goes (default: kept for the whole run).
    Computed released() &&
    {
        def_->released = true;
        return std::move(*this);
    }
    // Holds the business's data: dropped when the signed-in user or business changes (see
    // state::sessionIdentity).
    Computed sessionScoped() &&
    {
        def_->sessionScoped = true;
        return std::move(*this);
    }

private:
    std::shared_ptr<Def> def_;
};

// An asynchronous value (AsyncValue<T>) read by a coroutine.
template<typename T>
class Future
{
public:
    using Type = T;
    using Value = AsyncValue<T>;
    using Def = detail::FutureDef<T>;
    explicit Future(std::shared_ptr<Def> def) : def_(std::move(def)) { }
    const std::shared_ptr<Def> &def() const { return def_; }
    // Disposed when the last watcher goes, and read again when watched anew (default: kept).
    Future released() &&
    {
        def_->released = true;
        return std::move(*this);
    }
    // Holds the business's data: dropped when the signed-in user or business changes (see
    // state::sessionIdentity).
    Future sessionScoped() &&
    {
        def_->sessionScoped = true;
        return std::move(*this);
    }

private:
    std::shared_ptr<Def> def_;
};

// The entry of one key of a family.
template<typename T, typename Key>
class FamilyMember
{
public:
    using Type = T;
    using Value = AsyncValue<T>;
    using Def = detail::FamilyDef<T, Key>;
    FamilyMember(std::shared_ptr<Def> def, Key key) : def_(std::move(def)), key_(std::move(key)) { }
    const std::shared_ptr<Def> &def() const { return def_; }
    const Key &key() const { return key_; }

private:
    std::shared_ptr<Def> def_;
    Key key_;
};

// One asynchronous entry per key; keys are compared by value (operator== and qHash or std::hash).
template<typename T, typename Key>
class FutureFamily
{
public:
    using Def = detail::FamilyDef<T, Key>;
    explicit FutureFamily(std::shared_ptr<Def> def) : def_(std::move(def)) { }
    const std::shared_ptr<Def> &def() const { return def_; }

    FamilyMember<T, Key> operator()(Key key) const { return FamilyMember<T, Key>(def_, std::move(key)); }
    // Each member is disposed when its last watcher goes (default: kept).
    FutureFamily released() &&
    {
        def_->released = true;
        return std::move(*this);
    }
    // Holds the business's data: dropped when the signed-in user or business changes (see
    // state::sessionIdentity).
    FutureFamily sessionScoped() &&
    {
        def_->sessionScoped = true;
        return std::move(*this);
    }

private:
    std::shared_ptr<Def> def_;
};

template<typename T>
Holder<T> holder(T initial)
{
    auto def = std::make_shared<detail::HolderDef<T>>();
    def->initial = [initial = std::move(initial)]() {
        return initial;
    };
    return Holder<T>(std::move(def));
}

// A holder whose initial value is made on first use (e.g. "today").
template<typename T, typename F>
requires std::is_invocable_r_v<T, F &> Holder<T> holder(F makeInitial)
{
    auto def = std::make_shared<detail::HolderDef<T>>();
    def->initial = std::move(makeInitial);
    return Holder<T>(std::move(def));
}

template<typename T, typename F>
requires std::is_invocable_r_v<T, F &, Ref &> Computed<T> computed(F fn)
{
    auto def = std::make_shared<detail::ComputedDef<T>>();
    def->fn = std::move(fn);
    return Computed<T>(std::move(def));
}

template<typename T, typename F>
requires std::is_invocable_r_v<QCoro::Task<T>, F &, Ref &> Future<T> future(F fn)
{
    auto def = std::make_shared<detail::FutureDef<T>>();
    def->fn = std::move(fn);
    return Future<T>(std::move(def));
}

template<typename T, typename Key, typename F>
requires std::is_invocable_r_v<QCoro::Task<T>, F &, Ref &, const Key &> FutureFamily<T, Key>
futureFamily(F fn)
{
    auto def = std::make_shared<detail::FamilyDef<T, Key>>();
    def->fn = std::move(fn);
    return FutureFamily<T, Key>(std::move(def));
}

// A replacement for an entry's definition in one container (tests). Made by state::override().
class Override
{
public:
    Override(const void *id, std::shared_ptr<const void> def) : id_(id), def_(std::move(def)) { }
    const void *id() const { return id_; }
    const std::shared_ptr<const void> &def() const { return def_; }

private:
    const void *id_;
    std::shared_ptr<const void> def_;
};

// A holder starting from another value.
template<typename T>
Override override(const Holder<T> &entry, std::type_identity_t<T> initial)
{
    return Override(entry.def().get(), holder<T>(std::move(initial)).def());
}

// A computed entry with another computation, or a fixed value.
template<typename T, typename F>
requires std::is_invocable_r_v<T, F &, Ref &> Override override(const Computed<T> &entry, F fn)
{
    auto def = std::make_shared<detail::ComputedDef<T>>(*entry.def());
    def->fn = std::move(fn);
    return Override(entry.def().get(), std::move(def));
}
template<typename T>
Override override(const Computed<T> &entry, std::type_identity_t<T> value)
{
    return override(entry, [value = std::move(value)](Ref &) { return value; });
}

// An asynchronous entry with another computation, or a value it has at once.
template<typename T, typename F>
requires std::is_invocable_r_v<QCoro::Task<T>, F &, Ref &> Override override(const Future<T> &entry, F fn)
{
    auto def = std::make_shared<detail::FutureDef<T>>();
    def->fn = std::move(fn);
    def->released = entry.def()->released;
    return Override(entry.def().get(), std::move(def));
}
template<typename T>
Override override(const Future<T> &entry, std::type_identity_t<T> value)
{
    return override(entry, [value = std::move(value)](Ref &) -> QCoro::Task<T> { co_return value; });
}

// Every member of a family with another computation, or one value for every key.
template<typename T, typename Key, typename F>
requires std::is_invocable_r_v<QCoro::Task<T>, F &, Ref &, const Key &>
        Override override(const FutureFamily<T, Key> &family, F fn)
{
    auto def = std::make_shared<detail::FamilyDef<T, Key>>();
    def->fn = std::move(fn);
    def->released = family.def()->released;
    return Override(family.def().get(), std::move(def));
}
template<typename T, typename Key>
Override override(const FutureFamily<T, Key> &family, std::type_identity_t<T> value)
{
    return override(family,
                    [value = std::move(value)](Ref &, const Key &) -> QCoro::Task<T> { co_return value; });
}

} // namespace state
