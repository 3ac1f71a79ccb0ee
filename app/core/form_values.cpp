/*
 * Converts typed form text into optional values and phone numbers into link addresses. The number
 * readers first check the whole trimmed text against a pattern and only then let Qt convert it, so
 * partial or unusual spellings give none. Amounts pass from text to double to cents, and the chat
 * link is built on the normalised phone digits.
 */
#include "core/form_values.h"

#include "core/formato.h"
#include "core/settings.h"

#include <QRegularExpression>
#include <QUrl>
#include <cmath>

std::optional<QString> textoONull(const QString &texto)
{
    const QString t = texto.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    return t;
}

std::optional<QString> textoONull(const std::optional<QString> &texto)
{
    return texto ? textoONull(*texto) : std::nullopt;
}

std::optional<double> numeroONull(const QString &texto)
{
    // Anchored at both ends, so words such as "inf" and "nan" are refused. It runs after "," has
    // become ".", which is why "1.234,5" fails: it arrives as "1.234.5", with two points.
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    QString t = texto.trimmed();
    t.replace(QLatin1Char(','), QLatin1Char('.'));
    if (!decimal.match(t).hasMatch())
        return std::nullopt;
    bool ok = false;
    const double valor = t.toDouble(&ok);
    // The pattern does not bound the size; "1e999" matches it but does not fit a double.
    if (!ok)
        return std::nullopt;
    return valor;
}

std::optional<qint64> enteroONull(const QString &texto)
{
    static const QRegularExpression entero(QStringLiteral(R"(^([+-]?)(?:0[xX]([0-9a-fA-F]+)|(\d+))$)"));
    const auto m = entero.match(texto.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    bool ok = false;
    qint64 valor = 0;
    // Group 2 is captured only for hexadecimal. Its digits are read as a magnitude and the sign is
    // applied afterwards: "-0x10" gives 16, then -16.
    if (m.hasCaptured(2)) {
        valor = m.captured(2).toLongLong(&ok, 16);
        if (ok && m.captured(1) == QLatin1String("-"))
            valor = -valor;
    } else {
        // The sign is parsed together with the digits, so the lowest 64-bit value, whose magnitude
        // alone would not fit, still reads.
        valor = QString(m.captured(1) + m.captured(3)).toLongLong(&ok, 10);
    }
    if (!ok)
        return std::nullopt;
    return valor;
}

std::optional<QString> fechaApi(const std::optional<QDate> &fecha)
{
    if (!fecha)
        return std::nullopt;
    return fechaIso(*fecha);
}

std::optional<QString> fechaApi(const std::optional<QDateTime> &fecha)
{
    if (!fecha)
        return std::nullopt;
    return fechaIso(*fecha);
}

QString telefonoParaWhatsapp(const QString &telefono)
{
    QString digitos;
    for (const QChar c : telefono) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            digitos.append(c);
    }
    // Already in the final form: 54, the mobile 9 and ten national digits.
    if (digitos.startsWith(QLatin1String("549")) && digitos.size() == 13)
        return digitos;
    if (digitos.startsWith(QLatin1String("54")))
        digitos.remove(0, 2);
    else if (digitos.startsWith(QLatin1Char('0')))
        digitos.remove(0, 1);
    // A national mobile number carries "15" after its area code (two to four digits).
    if (digitos.size() == 12) {
        // "011 15 1234-5678" arrives here as "111512345678"; "15" is found at position 2 and
        // removed, leaving the ten digits "1112345678". The shortest area code that fits wins.
        for (int pos = 2; pos <= 4; ++pos) {
            if (digitos.mid(pos, 2) == QLatin1String("15")) {
                digitos.remove(pos, 2);
                break;
            }
        }
    }
    if (digitos.size() == 10)
        return QStringLiteral("549") + digitos;
    return QStringLiteral("54") + digitos;
}

QString direccionWhatsapp(const QString &telefono)
{
    return settings::whatsappAddress() + QLatin1Char('/') + telefonoParaWhatsapp(telefono);
}

QString direccionTelefono(const QString &telefono)
{
    // "+" is left unencoded because it marks an international number; a space becomes "%20".
    return QStringLiteral("tel:") + QString::fromLatin1(QUrl::toPercentEncoding(telefono, "+"));
}

qint64 aCentavos(double pesos)
{
    return qint64(std::llround(pesos * 100.0));
}

std::optional<qint64> centavosONull(const QString &texto)
{
    const std::optional<double> valor = numeroONull(texto);
    // The check comes before the rounding, whose result is unspecified for values outside the
    // integer range. 9e13 pesos are 9e15 cents, just under 2^53, so whole cents are still exact in
    // a double.
    if (!valor || !std::isfinite(*valor) || std::fabs(*valor) > 9e13) // beyond cents in 64 bits
        return std::nullopt;
    return aCentavos(*valor);
}
