#pragma once
// Amounts of pesos as the staff forms show and read them. The field shows the whole stored value
// ("250,75", "450000"), so that saving it unchanged sends it back unchanged. A typed amount is read
// as every typed amount is (leerMontoTecleado, core/formato.h): "," before the cents, no thousands
// separator, rounded to the cent and capped.

#include <QString>

#include <optional>

// "250,75", "1500", "0,5": the value with "," and no thousands separator.
QString montoEditable(double pesos);

struct MontoLeido
{
    std::optional<double> valor; // set when the text reads
    QString error; // why it does not, when it does not
};

// Reads a typed amount in pesos, zero or more. An empty text gives neither value nor error.
MontoLeido leerMonto(const QString &texto);
