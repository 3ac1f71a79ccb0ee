#pragma once
// The Spanish (Argentina) texts of money and dates the screens show. Stateless; the date functions
// read the calendar fields of the value as given and convert no time zone (callers pass
// appClock().now() for the current moment).

#include <QDateTime>
#include <QString>

#include <optional>

// "$ 1.234,50": an amount in pesos, rounded to cents with halves away from zero; "." groups the
// thousands, "," and two digits follow only when the cents are not zero; "-" goes before "$".
QString pesos(double valor);
// pesos() of an amount in cents: "$ 7", "$ 11.750", "$ 12,50", "-$ 2,50".
QString pesosDeCentavos(qint64 centavos);

// "05/03/2024": the value's own day, month and year, without zone conversion.
QString fechaCorta(const QDateTime &fecha);
QString fechaCorta(QDate fecha);
// "05/03 09:07": the value's own day, month, hour and minute, without zone conversion.
QString fechaHora(const QDateTime &fecha);
// "2024-03-05": the form the service takes in queries and bodies; without zone conversion.
QString fechaIso(const QDateTime &fecha);
QString fechaIso(QDate fecha);

// "lunes 3 de marzo": weekday, day of the month and month in words, without the year.
QString fechaLarga(const QDateTime &momento);

// "Buen día" before 13 h, "Buenas tardes" from 13 to 19 h, "Buenas noches" from 20 h.
QString saludo(const QDateTime &momento);

// The initials of a person's name: the first letter of the first word and, with two words or more,
// of the last one, in upper case ("ML" for " maría  del carmen lópez "); "?" for a blank name.
QString iniciales(const QString &nombre);
// "$9.50": cents as pesos with exactly two decimals, a point and no thousands separator; a negative
// amount keeps its minus after the sign ("$-1.50").
QString dinero(qint64 centavos);

// Typed amounts: every amount of money and every quantity a person types is read here, the same
// way in every field. The text is digits with at most one "," before its decimals, blanks around it
// allowed; no sign, no exponent. Amounts are shown as "$ 9.090,50", so a "." that groups the
// thousands exactly (groups of three digits after a first group of one to three that does not
// start with 0: "10.000", "1.234.567,89") is read as such; a lone "." that cannot group (no ","
// besides it, two decimals at most: "10.5") is the decimal comma; any other "." ("1.5.0", "1.2345",
// "0.500", "1,5.0") leaves the text ambiguous and it is refused rather than guessed at. The value
// comes from the decimal text itself as whole hundredths (cents of a peso, hundredths of a unit),
// the third decimal rounding half away from zero ("1,005" is 101), and never above a cap.
struct MontoTecleado
{
    enum class Falla { Ninguna, Vacio, Negativo, Punto, NoEsNumero, Excede };

    // The most any typed amount may be: a thousand million, in hundredths.
    static constexpr qint64 kMaximo = 100'000'000'000;

    std::optional<qint64> centesimos; // set when the text reads
    Falla falla = Falla::Ninguna;

    // A sentence for the person who typed it, saying what to type; empty when it reads or is empty.
    QString mensaje() const;
    // How an amount is written, for a refusal: "Escribí el importe así: 1.500,50".
    static QString ejemplo();
    // What to tell the person whose amount is refused: mensaje(), or ejemplo() when that is empty (an
    // empty field, or an amount refused for its value).
    QString motivo() const;
};

MontoTecleado leerMontoTecleado(const QString &texto, qint64 maximo = MontoTecleado::kMaximo);

// A typed count of units: read as above, a whole number from 1 to a thousand million ("12", not
// "12,5", "+5" or "0"); none otherwise.
std::optional<qint64> leerCantidadTecleada(const QString &texto);

// The texts of a shown period. The dates are calendar dates, stepped by calendar days.
// "Semana del 29/9 al 5/10": the week from the given Monday to its Sunday.
QString textoSemana(QDate lunes);
// "Septiembre 2026": the month of the day, its name capitalised.
QString textoMes(QDate dia);

// "36,4": a measure with `decimales` digits after a "," (the interface's decimal mark), no grouping.
QString decimal(double valor, int decimales);

// A code of the service ("pendiente_firma") as words for a person ("Pendiente firma"): blanks for
// "_" and "-", the first letter in upper case. The labels of states, methods and conditions fall
// back to it for a code they do not know, so no code reaches the screen as it stands.
QString textoDeCodigo(const QString &codigo);

// "1 foto", "3 fotos": a count with the word in the singular for exactly 1 and in the plural otherwise.
QString cantidad(qint64 n, const QString &singular, const QString &plural);
