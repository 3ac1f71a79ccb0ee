#pragma once
// The cart's entries, kept for the whole run (a business's articles: dropped when the session
// changes). Screens watch cartProvider and cartTotalProvider and change the cart through
// cartNotifierProvider.

#include "controllers/cart_notifier.h"
#include "core/state/state.h"

#include <memory>
#include <optional>

inline const auto cartProvider = state::holder<QList<CartItem>>(QList<CartItem>()).sessionScoped();

// The id of the sale attempt in course; empty until a confirmation asks for it.
inline const auto cartIntentoProvider = state::holder<QString>(QString()).sessionScoped();

// The Point charge of the cart's sale; none until the terminal approved it (or "manual" was chosen).
inline const auto cartCobroPointProvider = state::holder<std::optional<CobroPoint>>(std::nullopt).sessionScoped();

inline const auto cartNotifierProvider = state::controller<CartNotifier>(
        [](state::Ref &, state::Container &container) { return std::make_shared<CartNotifier>(container); });

// The sum of price × quantity over the lines, in cents, without discount (it always fits: see
// CartNotifier).
inline const auto cartTotalProvider = state::computed<qint64>([](state::Ref &ref) {
    return importes::total(ref.watch(cartProvider), [](const CartItem &i) { return i.importe(); }).value_or(0);
});
