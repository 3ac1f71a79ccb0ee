#pragma once
// A screen's watch of a state entry. The handle lives with the widget (keep it as a member): when
// it goes, or when the owner is destroyed, the watch ends, and a released entry that nothing else
// watches is disposed.
//
//     watch_ = state::watch(this, residenteProvider(id_), [this](const AsyncValue<ResidenteModel> &v) {
//         mostrar(v);
//     });

#include "core/state/container.h"

#include <QObject>
#include <QPointer>

#include <memory>
#include <utility>

namespace state {

class Watch
{
public:
    Watch() = default;
    Watch(Watch &&other) noexcept
        : subscription_(std::move(other.subscription_)), ownerGone_(std::exchange(other.ownerGone_, {}))
    { }
    Watch &operator=(Watch &&other) noexcept
    {
        if (this != &other) {
            reset();
            subscription_ = std::move(other.subscription_);
            ownerGone_ = std::exchange(other.ownerGone_, {});
        }
        return *this;
    }
    Watch(const Watch &) = delete;
    Watch &operator=(const Watch &) = delete;
    ~Watch() { reset(); }

    void reset()
    {
        QObject::disconnect(ownerGone_);
        ownerGone_ = {};
        if (subscription_)
            subscription_->reset();
        subscription_.reset();
    }
    bool isActive() const { return subscription_ && subscription_->isActive(); }

private:
    template<typename E, typename F>
    friend Watch watch(QObject *owner, Container &container, const E &entry, F &&callback);

    std::shared_ptr<Subscription> subscription_;
    QMetaObject::Connection ownerGone_;
};

// Calls `callback(const E::Value &)` at once with the entry's current value and then on every
// change, while `owner` lives and the handle is kept.
template<typename E, typename F>
[[nodiscard]] Watch watch(QObject *owner, Container &container, const E &entry, F &&callback)
{
    using V = typename E::Value;
    Q_ASSERT_X(owner, "state::watch", "a watch needs its owner");
    QPointer<QObject> guard(owner);
    auto guarded = [guard, cb = std::forward<F>(callback)](const V &value) mutable {
        if (guard)
            cb(value);
    };
    Watch handle;
    handle.subscription_ = std::make_shared<Subscription>(container.listen(entry, std::move(guarded), true));
    std::weak_ptr<Subscription> weak = handle.subscription_;
    handle.ownerGone_ = QObject::connect(owner, &QObject::destroyed, [weak]() {
        if (auto subscription = weak.lock())
            subscription->reset();
    });
    return handle;
}

// The same in the current container (Container::current()).
template<typename E, typename F>
[[nodiscard]] Watch watch(QObject *owner, const E &entry, F &&callback)
{
    Container *container = Container::current();
    Q_ASSERT_X(container, "state::watch", "no state container");
    return watch(owner, *container, entry, std::forward<F>(callback));
}

} // namespace state
