#pragma once
// The Spanish (Argentina) texts of money and dates the screens show. Stateless; the date functions
// read the calendar fields of the value as given and convert no time zone (callers pass
// appClock().now() for the current moment).

#include <QDateTime>
#include <QString>

// "$ 1.234,50": an amount in pesos, rounded to cents with halves away from zero; "." groups the
// thousands, "," and two digits follow only when the cents are not zero; "-" goes before "$".
QString pesos(double valor);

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

// The texts of a shown period. The dates are calendar dates, stepped by calendar days.
// "Semana del 29/9 al 5/10": the week from the given Monday to its Sunday.
QString textoSemana(QDate lunes);
// "Septiembre 2026": the month of the day, its name capitalised.
QString textoMes(QDate dia);

// "36,4": a measure with `decimales` digits after a "," (the interface's decimal mark), no grouping.
QString decimal(double valor, int decimales);

// "1 foto", "3 fotos": a count with the word in the singular for exactly 1 and in the plural otherwise.
QString cantidad(qint64 n, const QString &singular, const QString &plural);
