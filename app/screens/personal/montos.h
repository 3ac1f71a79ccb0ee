#pragma once
// Amounts of pesos as the staff forms show and read them. The field shows the whole stored value
// ("250,75", "450000"), so that saving it unchanged sends it back unchanged. A typed amount takes ","
// as its decimal separator and nothing else: a "." is refused rather than guessed at, since
// "1.500" is far more often fifteen hundred than one and a half.

#include <QString>

#include <optional>

// "250,75", "1500", "0,5": the value with "," and no thousands separator.
QString montoEditable(double pesos);

struct MontoLeido
{
    std::optional<double> valor; // set when the text reads
    QString error; // why it does not, when it does not
};

// Reads a typed amount: digits with an optional "," and decimals, zero or more. An empty text
// gives neither value nor error.
MontoLeido leerMonto(const QString &texto);
