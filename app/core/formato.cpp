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
    const qint64 c = qint64(centavos);
    const quint64 m = c < 0 ? quint64(-c) : quint64(c);

    const QString digitos = QString::number(m / 100);
    QString texto;
    texto.reserve(digitos.size() + digitos.size() / 3 + 6);
    for (qsizetype i = 0; i < digitos.size(); ++i) {
        if (i > 0 && (digitos.size() - i) % 3 == 0)
            texto += QLatin1Char('.');
        texto += digitos.at(i);
    }
    if (const quint64 resto = m % 100; resto != 0)
        texto += QStringLiteral(",%1").arg(resto, 2, 10, QLatin1Char('0'));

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
    if (piezas.size() == 1)
        return piezas.first().left(1).toUpper();
    return (piezas.first().left(1) + piezas.last().left(1)).toUpper();
}

QString dinero(qint64 centavos)
{
    const qint64 absoluto = centavos < 0 ? -centavos : centavos;
    return QStringLiteral("$%1%2.%3")
            .arg(centavos < 0 ? QStringLiteral("-") : QString())
            .arg(absoluto / 100)
            .arg(absoluto % 100, 2, 10, QLatin1Char('0'));
}

QString textoSemana(QDate lunes)
{
    const QDate domingo = lunes.addDays(6);
    return QStringLiteral("Semana del %1/%2 al %3/%4").arg(lunes.day()).arg(lunes.month()).arg(domingo.day()).arg(domingo.month());
}

QString textoMes(QDate dia)
{
    static const char *const nombres[] = {"Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio", "Julio",
                                          "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre"};
    if (!dia.isValid())
        return {};
    return QString::fromUtf8(nombres[dia.month() - 1]) + QLatin1Char(' ') + QString::number(dia.year());
}

QString decimal(double valor, int decimales)
{
    return QString::number(valor, 'f', decimales).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString cantidad(qint64 n, const QString &singular, const QString &plural)
{
    return QString::number(n) + QLatin1Char(' ') + (n == 1 ? singular : plural);
}
