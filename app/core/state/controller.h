#pragma once
// Controllers: the classes whose methods change a feature's entries. A controller keeps what it
// holds in entries (screens watch those), not in its members, and reaches them only through the
// protected methods below. Its entry, made with state::controller<C>(), is kept for the run.
// Include core/state/state.h instead of this file.

#include "core/state/container.h"

#include <QPointer>

#include <concepts>
#include <memory>
#include <type_traits>
#include <utility>

namespace state {

class Controller
{
public:
    // Works on `container` (a subclass may take it over with `using state::Controller::Controller`).
    explicit Controller(Container &container) : container_(&container) { }
    Controller(const Controller &) = delete;
    Controller &operator=(const Controller &) = delete;
    virtual ~Controller() = default;

    // Whether its container still lives. Once it is gone, reads throw Disposed and changes do nothing.
    bool attached() const { return !container_.isNull(); }

protected:
    // A copy of the entry's current value (made on first use): it stays valid across a co_await.
    template<typename E>
    typename E::Value read(const E &entry) const
    {
        return live().read(entry);
    }
    template<typename T>
    void set(const Holder<T> &entry, std::type_identity_t<T> value)
    {
        if (attached())
            container_->set(entry, std::move(value));
    }
    // Sets the holder to fn(current value).
    template<typename T, typename F>
    void update(const Holder<T> &entry, F &&fn)
    {
        if (attached())
            container_->update(entry, std::forward<F>(fn));
    }
    template<typename E>
    void invalidate(const E &entry)
    {
        if (attached())
            container_->invalidate(entry);
    }
    // Reads an asynchronous entry again and gives the new value (Container::refresh).
    template<typename E>
    QCoro::Task<typename E::Type> refresh(const E &entry)
    {
        return live().refresh(entry);
    }
    // The changes fn() makes settle together: listeners hear once, after the last.
    template<typename F>
    void batch(F &&fn)
    {
        if (attached())
            container_->batch(std::forward<F>(fn));
    }

private:
    Container &live() const
    {
        if (!container_)
            throw Disposed();
        return *container_;
    }

    QPointer<Container> container_;
};

// The entry of one controller of type C, made on first use by `make(Ref &, Container &)`, which
// gives a std::shared_ptr<C> (C built on that container), and kept for the container's life.
template<typename C, typename F>
requires std::derived_from<C, Controller> && std::is_invocable_r_v<std::shared_ptr<C>, F &, Ref &, Container &>
Computed<std::shared_ptr<C>> controller(F make)
{
    return computed<std::shared_ptr<C>>(
            [make = std::move(make)](Ref &ref) mutable { return make(ref, detail::containerOf(ref)); });
}

} // namespace state
