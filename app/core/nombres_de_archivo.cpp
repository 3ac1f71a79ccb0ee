/*
 * Turns free text into a suggested file name in two layers: small helpers that each settle one
 * concern, and a public function that chains them for the proposed name and, if that leaves
 * nothing, for the fallback. The order matters: characters are filtered before edges are trimmed,
 * the extension is removed before the device check, and the byte cut comes last, followed by
 * another trim.
 */
#include "core/nombres_de_archivo.h"

#include <QRegularExpression>

namespace {

// Names that Windows keeps for devices, whatever extension follows them.
bool esNombreDeDispositivo(const QString &nombre)
{
    static const QRegularExpression reservado(
            QStringLiteral(R"(^(con|prn|aux|nul|com[0-9¹²³]|lpt[0-9¹²³])$)"),
            QRegularExpression::CaseInsensitiveOption);
    // Only the part before the first dot counts, so "nul.tar.gz" is caught through "nul", and "con
    // .txt" through the trimmed "con".
    return reservado.match(nombre.section(QLatin1Char('.'), 0, 0).trimmed()).hasMatch();
}

bool sobraEnUnBorde(QChar c)
{
    return c == QLatin1Char('.') || c.isSpace();
}

QString sinBordes(QString texto)
{
    qsizetype inicio = 0;
    while (inicio < texto.size() && sobraEnUnBorde(texto.at(inicio)))
        ++inicio;
    qsizetype fin = texto.size();
    // Stopping at inicio keeps the length from going negative: "..." leaves both at 3 and gives an
    // empty text.
    while (fin > inicio && sobraEnUnBorde(texto.at(fin - 1)))
        --fin;
    return texto.mid(inicio, fin - inicio);
}

// Whole characters only, in one pass: a surrogate without its pair, a control or a format character
// is dropped; separators and line breaks are kept as a harmless character in their place.
QString caracteresSeguros(const QString &nombre)
{
    static const QString prohibidos = QStringLiteral("<>:\"|?*");
    QString limpio;
    limpio.reserve(nombre.size());
    for (qsizetype i = 0; i < nombre.size(); ++i) {
        const QChar c = nombre.at(i);
        if (c.isHighSurrogate() && i + 1 < nombre.size() && nombre.at(i + 1).isLowSurrogate()) {
            const char32_t punto = QChar::surrogateToUcs4(c, nombre.at(i + 1));
            if (QChar::category(punto) != QChar::Other_Format) {
                limpio += c;
                limpio += nombre.at(i + 1);
            }
            // Skips the low half whether the pair was kept or dropped.
            ++i;
            continue;
        }
        if (c == QLatin1Char('/') || c == QLatin1Char('\\')) {
            limpio += QLatin1Char('-');
            continue;
        }
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t')) {
            limpio += QLatin1Char(' ');
            continue;
        }
        // Line breaks and tabs are controls too, so they must be replaced before this test; pairs
        // were consumed above, so a surrogate here is alone.
        if (c.isSurrogate() || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
            || prohibidos.contains(c))
            continue;
        limpio += c;
    }
    return limpio;
}

} // namespace

QString nombreDeArchivoSeguro(const QString &nombre, const QString &extension, const QString &siNoQueda)
{
    // The extension comes without its dot and is not cleaned here.
    const QString sufijo = QLatin1Char('.') + extension.toLower();
    const auto armar = [&sufijo](const QString &base) -> QString {
        QString limpio = sinBordes(caracteresSeguros(base));
        if (limpio.endsWith(sufijo, Qt::CaseInsensitive))
            limpio = sinBordes(limpio.chopped(sufijo.size()));
        if (esNombreDeDispositivo(limpio))
            limpio.prepend(QLatin1Char('_'));
        // File systems count a name's bytes: at most the limit in UTF-8 with the extension, cut
        // between characters.
        qsizetype bytes = sufijo.toUtf8().size();
        qsizetype corte = 0;
        while (corte < limpio.size()) {
            const bool par = limpio.at(corte).isHighSurrogate();
            const char16_t u = limpio.at(corte).unicode();
            // With ".pdf" 196 bytes remain: 196 ASCII letters, 98 "ñ" or 65 "€".
            const qsizetype ancho = par ? 4 : u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
            if (bytes + ancho > kMaxBytesNombreDeArchivo)
                break;
            bytes += ancho;
            corte += par ? 2 : 1;
        }
        // The cut can expose a blank or dot at the end.
        return sinBordes(limpio.left(corte));
    };
    QString base = armar(nombre);
    if (base.isEmpty())
        base = armar(siNoQueda);
    return base + sufijo;
}
