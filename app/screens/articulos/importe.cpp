#include "screens/articulos/importe.h"

#include <QRegularExpression>

std::optional<qint64> leerImporte(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral(R"(^(\d*)(?:,(\d*))?$)"));
    const QRegularExpressionMatch m = forma.match(texto.trimmed());
    if (!m.hasMatch())
        return std::nullopt;
    QString enteros = m.captured(1);
    const QString decimales = m.captured(2);
    if (enteros.isEmpty() && decimales.isEmpty())
        return std::nullopt;
    while (enteros.size() > 1 && enteros.front() == u'0')
        enteros.remove(0, 1);
    if (enteros.size() > 12)
        return std::nullopt;
    qint64 centavos = enteros.isEmpty() ? 0 : enteros.toLongLong() * 100;
    const QString dos = QString(decimales + QStringLiteral("00")).left(2);
    centavos += dos.toLongLong();
    if (decimales.size() > 2 && decimales.at(2) >= u'5')
        ++centavos;
    if (centavos > kImporteMaximo)
        return std::nullopt;
    return centavos;
}

std::optional<qint64> leerCantidad(const QString &texto)
{
    static const QRegularExpression forma(QStringLiteral(R"(^[+-]?\d{1,9}$)"));
    const QString t = texto.trimmed();
    if (!forma.match(t).hasMatch())
        return std::nullopt;
    return t.toLongLong();
}

QString importeEditable(qint64 centavos)
{
    const qint64 absoluto = centavos < 0 ? -centavos : centavos;
    return (centavos < 0 ? QStringLiteral("-") : QString()) + QString::number(absoluto / 100) + u','
            + QStringLiteral("%1").arg(absoluto % 100, 2, 10, QChar(u'0'));
}
