#pragma once
// The catalogue's two rows, as the list model's delegate paints them: an article of the list (its
// price, and a stock badge whose tone tells whether it runs short) and one stock movement of an
// article's history. Both only show what they are given.

#include "core/theme/app_theme.h"
#include "core/widgets/tarjeta.h"
#include "models/articulo_model.h"

#include <optional>

// The stock badge of an article: "Stock: 4 / mín. 2" in the stock's tone (none: neutral grey).
struct InsigniaStock
{
    QString texto;
    std::optional<Tone> tono;

    bool operator==(const InsigniaStock &) const = default;
};

struct ArticuloListItem
{
    // Title the description; subtitle the brand and the price (with a promotion in force, the sale
    // price "→" the price in force, in bold green); the stock badge.
    static DatosTarjeta tarjeta(const ArticuloModel &articulo);
    static QString subtitulo(const ArticuloModel &articulo);
    // No figure: grey; 0 or less: red; at or under the minimum (under 5 without one): amber; else green.
    static InsigniaStock insignia(const ArticuloModel &articulo);
};

struct MovimientoStockItem
{
    // A green downward arrow for units in, a red upward one for units out; "+5 · Compra" over the
    // date and time, the user and the note.
    static DatosTarjeta tarjeta(const MovimientoStockModel &movimiento);
};
