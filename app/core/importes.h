#pragma once
// Amounts in cents worked out by the program: a line's amount (quantity × unit price) and the sum of
// amounts, checked. Every line and every total of the cart, a quote, a delivery note and a purchase
// goes through these two, so none of them ever wraps round: what does not fit gives none, and the
// caller refuses it (with a message where it was typed) or shows "-".
//
//     const std::optional<qint64> linea = importes::linea(cantidad, precioUnitario);
//     const std::optional<qint64> total = importes::total(lineas, [](const Linea &l) { return l.importe(); });
//
// The bound is 2^53 - 1 cents ($ 90.071.992.547.409,91): up to it a double holds every cent, so the
// displays and the percentage discounts, which go through double, never round an amount either.

#include <QString>

#include <optional>

namespace importes {

inline constexpr qint64 kTope = (qint64(1) << 53) - 1;

// Whether `centavos` is within ±kTope.
constexpr bool cabe(qint64 centavos) { return centavos >= -kTope && centavos <= kTope; }

// cantidad × precioUnitario; none when it goes past ±kTope.
constexpr std::optional<qint64> linea(qint64 cantidad, qint64 precioUnitario)
{
    qint64 r = 0;
    if (__builtin_mul_overflow(cantidad, precioUnitario, &r) || !cabe(r))
        return std::nullopt;
    return r;
}

// a + b; none when either or the sum goes past ±kTope.
constexpr std::optional<qint64> suma(qint64 a, qint64 b)
{
    if (!cabe(a) || !cabe(b) || !cabe(a + b)) // |a + b| <= 2^54: no overflow
        return std::nullopt;
    return a + b;
}

// What a form says, under the field typed in, when the line's amount does not fit.
inline QString textoLineaNoCabe() { return QStringLiteral("Cantidad por precio da un importe demasiado grande."); }

// The sum of importe(x) over `lineas`; none when one of them, or the sum, does not fit.
template<typename Lista, typename F>
std::optional<qint64> total(const Lista &lineas, F importe)
{
    qint64 s = 0;
    for (const auto &x : lineas) {
        const std::optional<qint64> i = importe(x);
        if (!i)
            return std::nullopt;
        const std::optional<qint64> nueva = suma(s, *i);
        if (!nueva)
            return std::nullopt;
        s = *nueva;
    }
    return s;
}

} // namespace importes
