#pragma once
// A function that reads entries again (invalidates them) in the container current when it was made,
// while that container lives: what a record's action calls after its write, or after a write that
// got no reply, so that the record and its list show what the service has.
//
//     const auto releer = state::releer(compraDetailProvider(id), comprasListProvider);

#include "core/state/container.h"

#include <QPointer>

#include <functional>

namespace state {

template<typename... E>
std::function<void()> releer(const E &...entradas)
{
    QPointer<Container> c(Container::current());
    return [c, entradas...]() {
        if (c)
            (c->invalidate(entradas), ...);
    };
}

} // namespace state
