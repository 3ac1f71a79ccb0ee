#pragma once
// Turning what the user typed into request values, and a phone number into the digits of a WhatsApp
// chat link. None of these fails: unusable input gives none.

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// The text without leading and trailing blanks; none when that is empty.
std::optional<QString> textoONull(const QString &texto);
std::optional<QString> textoONull(const std::optional<QString> &texto);
// A decimal number; "," serves as the decimal separator ("37,5" is 37.5). None when empty or
// unparseable (a thousands point with a decimal comma, "1.234,5", does not parse).
std::optional<double> numeroONull(const QString &texto);
// A whole number: decimal digits with an optional sign, or hexadecimal after "0x". None when empty
// or unparseable (a decimal point or comma makes it none).
std::optional<qint64> enteroONull(const QString &texto);
// "2024-03-05" for the date's own year, month and day (no zone conversion); none for none.
std::optional<QString> fechaApi(const std::optional<QDate> &fecha);
std::optional<QString> fechaApi(const std::optional<QDateTime> &fecha);
// An Argentine phone number as the international digits of a chat link, without "+":
// "011 15 1234-5678" gives "5491112345678".
QString telefonoParaWhatsapp(const QString &telefono);
// The WhatsApp click-to-chat address of a phone number: the chat host (settings::whatsappAddress())
// followed by telefonoParaWhatsapp's digits as its path, with no query.
QString direccionWhatsapp(const QString &telefono);
// "tel:" and the number as stored, percent-encoded, so that no stored text can change the address.
QString direccionTelefono(const QString &telefono);
// Pesos as whole cents, rounded to the nearest cent with halves away from zero.
qint64 aCentavos(double pesos);
// A typed amount in cents: numeroONull, finite, then aCentavos. None when it does not read.
std::optional<qint64> centavosONull(const QString &texto);
