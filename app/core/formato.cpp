/*
 * Formats money, dates, counts and codes as Spanish text, and reads typed amounts back. Reading
 * works on the characters and accumulates whole hundredths, so no binary fraction takes part,
 * whereas pesos() starts from a double and rounds it to cents once. The amount reader first
 * settles what each "." means, leaving only digits and commas to its main loop; its outcome is
 * either a value or a reason, which the MontoTecleado methods turn into a sentence. The count
 * reader is built on the same path.
 */
#include "core/formato.h"

#include <QRegularExpression>
#include <QStringList>

#include <cmath>

QString pesos(double valor)
{
    // Cents in double precision, halves away from zero (std::round): 12.345 -> 1234.5 -> 1235.
    double centavos = std::round(valor * 100.0);
    // Keeps the conversion below defined for values no caller passes (not finite, beyond 2^63).
    if (!std::isfinite(centavos) || std::abs(centavos) >= 9.2e18)
        centavos = std::isnan(centavos) ? 0.0 : std::copysign(9.2e18, centavos);
    // The limit 9.2e18 lies below 2^63, so both this conversion and the negation on the next line
    // stay in range.
    const qint64 c = qint64(centavos);
    const quint64 m = c < 0 ? quint64(-c) : quint64(c);

    const QString digitos = QString::number(m / 100);
    QString texto;
    texto.reserve(digitos.size() + digitos.size() / 3 + 6);
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        // A point goes in wherever the digits still to come form whole groups of three: in "11750"
        // that is at i = 2, with three left, giving "11.750". The i > 0 test prevents a leading
        // point in "750".
        if (i > 0 && (digitos.size() - i) % 3 == 0)
            texto += QLatin1Char('.');
        texto += digitos.at(i);
    }
    // Padded to two digits, so 5 cents read ",05" and not ",5".
    if (const quint64 resto = m % 100; resto != 0)
        texto += QStringLiteral(",%1").arg(resto, 2, 10, QLatin1Char('0'));

    // The sign comes from the rounded cents, so -0.001 shows "$ 0" and not "-$ 0".
    return (c < 0 ? QStringLiteral("-$ ") : QStringLiteral("$ ")) + texto;
}

QString fechaLarga(const QDateTime &momento)
{
    static const QStringList dias = {
            QStringLiteral("lunes"),   QStringLiteral("martes"),  QStringLiteral("miércoles"),
            QStringLiteral("jueves"),  QStringLiteral("viernes"), QStringLiteral("sábado"),
            QStringLiteral("domingo"),
    };
    static const QStringList meses = {
            QStringLiteral("enero"),   QStringLiteral("febrero"),   QStringLiteral("marzo"),
            QStringLiteral("abril"),   QStringLiteral("mayo"),      QStringLiteral("junio"),
            QStringLiteral("julio"),   QStringLiteral("agosto"),    QStringLiteral("septiembre"),
            QStringLiteral("octubre"), QStringLiteral("noviembre"), QStringLiteral("diciembre"),
    };
    const QDate d = momento.date();
    // Must precede the lookups: an invalid date has weekday and month 0, which would index the
    // lists at -1. Valid weekdays run from 1 for Monday to 7.
    if (!d.isValid())
        return QString();
    return QStringLiteral("%1 %2 de %3")
            .arg(dias.at(d.dayOfWeek() - 1))
            .arg(d.day())
            .arg(meses.at(d.month() - 1));
}

QString saludo(const QDateTime &momento)
{
    const int hora = momento.time().hour();
    // Only the hour counts, so 19:59 is still "Buenas tardes".
    if (hora < 13)
        return QStringLiteral("Buen día");
    if (hora > 19)
        return QStringLiteral("Buenas noches");
    return QStringLiteral("Buenas tardes");
}

QString iniciales(const QString &nombre)
{
    static const QRegularExpression blancos(QStringLiteral("\\s+"));
    const QStringList piezas = nombre.trimmed().split(blancos, Qt::SkipEmptyParts);
    if (piezas.isEmpty())
        return QStringLiteral("?");
    // Without this case a single word would give its initial twice, since it is both first and
    // last.
    if (piezas.size() == 1)
        return piezas.first().left(1).toUpper();
    return (piezas.first().left(1) + piezas.last().left(1)).toUpper();
}

QString pesosDeCentavos(qint64 centavos)
{
    return pesos(double(centavos) / 100.0);
}

QString dinero(qint64 centavos)
{
    // The sign is written separately because dividing would lose it for small amounts: -50 / 100
    // is 0, yet the text must be "$-0.50".
    const qint64 absoluto = centavos < 0 ? -centavos : centavos;
    return QStringLiteral("$%1%2.%3")
            .arg(centavos < 0 ? QStringLiteral("-") : QString())
            .arg(absoluto / 100)
            .arg(absoluto % 100, 2, 10, QLatin1Char('0'));
}

std::optional<qint64> leerCantidadTecleada(const QString &texto)
{
    const std::optional<qint64> n = leerMontoTecleado(texto).centesimos;
    // The value is in hundredths, so "12" is 1200 and a whole count leaves no remainder. The comma
    // is looked for in the text as typed: "12,0" is refused although its value is whole. A grouped
    // "1.000" passes as 1000.
    if (!n || *n <= 0 || *n % 100 != 0 || texto.contains(QLatin1Char(',')))
        return std::nullopt;
    return *n / 100;
}

namespace {

// Whether `entero` (the text before any ",") groups thousands with "." exactly: a first group of one
// to three characters that does not start with 0, then "." and three characters, again and again.
// Only where the "." go is checked here; the reader refuses any other character afterwards.
bool agrupaMiles(QStringView entero)
{
    const qsizetype primerPunto = entero.indexOf(u'.');
    // Also covers the absence of a point, where the index is -1; that happens when the only "."
    // comes after the comma, as in "1,5.0".
    if (primerPunto < 1 || primerPunto > 3 || entero.front() == u'0')
        return false;
    for (qsizetype i = 0; i < entero.size(); ++i) {
        // From the first point on, one is due every four characters: in "1.234.567" at 1 and 5. A
        // point elsewhere, or another character where one is due, fails.
        const bool tocaPunto = i >= primerPunto && (i - primerPunto) % 4 == 0;
        if (tocaPunto != (entero[i] == u'.'))
            return false;
    }
    // Ends with a full group: the last "." has three digits after it.
    return (entero.size() - primerPunto) % 4 == 0;
}

} // namespace

MontoTecleado leerMontoTecleado(const QString &texto, qint64 maximo)
{
    using Falla = MontoTecleado::Falla;
    QString t = texto.trimmed();
    if (t.isEmpty())
        return {std::nullopt, Falla::Vacio};
    // Tested before the rest is examined, so "-abc" is reported as negative. A leading "+" gets no
    // such case and ends as not a number.
    if (t.startsWith(QLatin1Char('-')))
        return {std::nullopt, Falla::Negativo};
    if (t.contains(QLatin1Char('.'))) {
        const qsizetype coma = t.indexOf(QLatin1Char(','));
        const QStringView entero = QStringView(t).left(coma < 0 ? t.size() : coma);
        // The part from the comma on is checked too: "1.234,5.0" groups well before the comma but
        // still has a stray point after it.
        if (agrupaMiles(entero) && !QStringView(t).sliced(entero.size()).contains(u'.')) {
            t.remove(QLatin1Char('.'));
        } else {
            // A decimal point only where it cannot be a thousands one: alone, with two decimals at most.
            const qsizetype punto = t.indexOf(QLatin1Char('.'));
            // The last test counts the characters after the point: "10.5" has one and goes on,
            // while "0.500" has three and is refused.
            if (coma >= 0 || t.count(QLatin1Char('.')) > 1 || t.size() - punto - 1 > 2)
                return {std::nullopt, Falla::Punto};
            // Rewritten as a comma so that the loop below has a single decimal mark to handle.
            t[punto] = QLatin1Char(',');
        }
    }

    qint64 centesimos = 0;
    bool hayComa = false;
    int decimales = 0;
    int digitos = 0;
    bool redondeaArriba = false;
    for (const QChar c : t) {
        if (c == QLatin1Char(',')) {
            if (hayComa)
                return {std::nullopt, Falla::NoEsNumero};
            hayComa = true;
            continue;
        }
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return {std::nullopt, Falla::NoEsNumero};
        const int d = c.unicode() - '0';
        ++digitos;
        if (!hayComa) {
            // Stops before the value could pass the cap (and long before it could overflow).
            if (centesimos > maximo / 10)
                return {std::nullopt, Falla::Excede};
            // Each whole digit enters already scaled to hundredths. For "12,345" the value goes
            // 100, 1200, then 1230 and 1234 with the first two decimals; the third, 5, asks for
            // rounding up, giving 1235.
            centesimos = centesimos * 10 + d * 100;
        } else if (decimales < 2) {
            centesimos += d * (decimales == 0 ? 10 : 1);
            ++decimales;
        } else if (decimales == 2) {
            // Only the third decimal decides the rounding. Later ones leave the value alone but
            // must still be digits, as tested above.
            redondeaArriba = d >= 5;
            ++decimales;
        }
    }
    // Catches a text made of just ",", which gets through the loop without an error.
    if (digitos == 0)
        return {std::nullopt, Falla::NoEsNumero};
    if (redondeaArriba)
        ++centesimos;
    // The test inside the loop looks at the value before a digit is added, so the last digit, the
    // decimals or the rounding can still carry it past the cap.
    if (centesimos > maximo)
        return {std::nullopt, Falla::Excede};
    return {centesimos, Falla::Ninguna};
}

QString MontoTecleado::ejemplo()
{
    return QStringLiteral("Escribí el importe así: 1.500,50");
}

QString MontoTecleado::motivo() const
{
    const QString texto = mensaje();
    // Falls back to the example for outcomes without a sentence, including a text that read well
    // but whose value the caller refuses.
    return texto.isEmpty() ? ejemplo() : texto;
}

QString MontoTecleado::mensaje() const
{
    switch (falla) {
    case Falla::Ninguna:
    case Falla::Vacio:
        // An empty field is not treated as a mistake here, so it has no text.
        return QString();
    case Falla::Negativo:
        return QStringLiteral("El monto no puede ser negativo.");
    case Falla::Punto:
    case Falla::NoEsNumero:
        return ejemplo();
    case Falla::Excede:
        return QStringLiteral("Es demasiado grande: revisá el número.");
    }
    return QString();
}

QString textoDeCodigo(const QString &codigo)
{
    QString t = codigo.trimmed();
    t.replace(QLatin1Char('_'), QLatin1Char(' '));
    t.replace(QLatin1Char('-'), QLatin1Char(' '));
    // Collapses runs of blanks and drops those left at the ends by replaced separators, so
    // "_en__curso" becomes "en curso" and the capital lands on a letter, not a blank.
    t = t.simplified();
    if (!t.isEmpty())
        t[0] = t[0].toUpper();
    return t;
}

QString textoSemana(QDate lunes)
{
    // Calendar arithmetic carries over month and year ends: 29/9 plus 6 days is 5/10.
    const QDate domingo = lunes.addDays(6);
    return QStringLiteral("Semana del %1/%2 al %3/%4").arg(lunes.day()).arg(lunes.month()).arg(domingo.day()).arg(domingo.month());
}

QString textoMes(QDate dia)
{
    static const char *const nombres[] = {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio",
                                          "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    if (!dia.isValid())
        return {};
    // Months count from 1 and the array from 0; the validity test above keeps month 0 out.
    return QString::fromUtf8(nombres[dia.month() - 1]) + QLatin1Char(' ') + QString::number(dia.year());
}

namespace {

QString dosDigitos(int n)
{
    // Two is a minimum width: 7 gives "07", and a longer number is not cut.
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}

} // namespace

QString fechaCorta(QDate fecha)
{
    return dosDigitos(fecha.day()) + QLatin1Char('/') + dosDigitos(fecha.month()) + QLatin1Char('/')
            + QString::number(fecha.year());
}

QString fechaCorta(const QDateTime &fecha)
{
    return fechaCorta(fecha.date());
}

QString fechaHora(const QDateTime &fecha)
{
    const QDate d = fecha.date();
    const QTime t = fecha.time();
    return dosDigitos(d.day()) + QLatin1Char('/') + dosDigitos(d.month()) + QLatin1Char(' ')
            + dosDigitos(t.hour()) + QLatin1Char(':') + dosDigitos(t.minute());
}

QString fechaIso(QDate fecha)
{
    return QString::number(fecha.year()) + QLatin1Char('-') + dosDigitos(fecha.month()) + QLatin1Char('-')
            + dosDigitos(fecha.day());
}

QString fechaIso(const QDateTime &fecha)
{
    return fechaIso(fecha.date());
}

QString decimal(double valor, int decimales)
{
    // QString::number ignores the locale and writes "." without grouping, so the one point
    // replaced is the decimal mark.
    return QString::number(valor, 'f', decimales).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString cantidad(qint64 n, const QString &singular, const QString &plural)
{
    // Zero takes the plural: "0 fotos".
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? singular : plural);
}
