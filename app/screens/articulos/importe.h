#pragma once
// What the catalogue's forms read from typed amounts and quantities. An amount is read as every typed
// amount is (leerMontoTecleado, core/formato.h): digits with at most one "," before its decimals, a
// "." only where it cannot group thousands ("12.50" reads, "1.234,56" does not), rounded to the cent
// from its decimal text, half a cent away from zero ("1,005" is 101 cents), here up to
// kImporteMaximo. None means the text does not read; the caller decides what an empty text means
// before asking.

#include <QString>

#include <optional>

// The largest amount read: 999.999.999.999,99 pesos.
inline constexpr qint64 kImporteMaximo = 99'999'999'999'999;

// A typed amount in cents; none when it does not read or goes beyond kImporteMaximo.
std::optional<qint64> leerImporte(const QString &texto);
// A typed whole quantity: an optional "-" or "+" and at most 9 digits; none otherwise.
std::optional<qint64> leerCantidad(const QString &texto);
// Cents as an amount field shows them, readable again by leerImporte: "123,45", "0,50", "-3,00".
QString importeEditable(qint64 centavos);
