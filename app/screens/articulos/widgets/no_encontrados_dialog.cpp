/*
 * Reports the end of an import: how many articles were updated and which entries were not found.
 * resumen builds a short text with the first few entries, cleaned and cut by entradaMostrada, and
 * cabeEnElResumen tells whether that text loses nothing. The dialog shows the summary and offers
 * the untouched list, one entry a line, to copy or save.
 */
#include "screens/articulos/widgets/no_encontrados_dialog.h"

#include "core/segundo_plano.h"
#include "core/widgets/copiar_guardar.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <tuple>

#include <algorithm>

namespace {

// An entry as one short line: controls as blanks, cut with "…" past the length shown.
QString entradaMostrada(const QString &entrada)
{
    const bool larga = entrada.size() > NoEncontradosDialog::kLargoMostrado;
    // One character is left for the "…", so a cut entry is exactly kLargoMostrado long.
    QString t = larga ? entrada.left(NoEncontradosDialog::kLargoMostrado - 1) : entrada;
    // Tabs and line breaks inside an entry would split the summary: "A", a tab and "B" is shown as
    // "A B".
    for (QChar &c : t) {
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator
            || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    }
    return larga ? t + QChar(0x2026) : t;
}

bool esMostrable(const QString &entrada)
{
    // An entry is showable when cleaning changes nothing, so this test follows any change to the
    // rules above.
    return entradaMostrada(entrada) == entrada;
}

// The whole list as the file keeps it: one entry a line.
QString listaEntera(const QStringList &lista)
{
    return lista.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

} // namespace

QString NoEncontradosDialog::resumen(qint64 actualizados, const QStringList &noEncontrados)
{
    if (noEncontrados.isEmpty())
        return QString::number(actualizados) + QStringLiteral(" artículos actualizados");
    QStringList nombrados;
    for (qsizetype i = 0; i < noEncontrados.size() && i < kMostrados; ++i)
        nombrados << entradaMostrada(noEncontrados.at(i));
    QString texto = QString::number(actualizados) + QStringLiteral(" actualizados · ")
            + QString::number(noEncontrados.size()) + QStringLiteral(" no encontrados: ")
            + nombrados.join(QStringLiteral(", "));
    // The count above is the full total; this covers the entries not named, so kMostrados + 3 of
    // them end in " y 3 más".
    if (noEncontrados.size() > kMostrados)
        texto += QStringLiteral(" y ") + QString::number(noEncontrados.size() - kMostrados)
                + QStringLiteral(" más");
    return texto;
}

bool NoEncontradosDialog::cabeEnElResumen(const QStringList &noEncontrados)
{
    // True only when every entry is named and none is altered. An empty list also passes, as
    // all_of holds for no elements.
    return noEncontrados.size() <= kMostrados
            && std::all_of(noEncontrados.cbegin(), noEncontrados.cend(), esMostrable);
}

NoEncontradosDialog::NoEncontradosDialog(qint64 actualizados, QStringList noEncontrados, QWidget *parent)
    : MarcoDialogo(QStringLiteral("Importación terminada"), parent), noEncontrados_(std::move(noEncontrados)),
      texto_(new QLabel)
{
    setObjectName(QStringLiteral("noEncontradosDialog"));
    setFixedWidth(480);
    texto_->setObjectName(QStringLiteral("noEncontradosTexto"));
    // Entries come from outside the program's own texts; as plain text, one such as "<b>" is shown
    // literally instead of being read as markup.
    texto_->setTextFormat(Qt::PlainText);
    texto_->setWordWrap(true);
    // Reads the member because the parameter of nearly the same name was moved from in the
    // initializer list.
    texto_->setText(resumen(actualizados, noEncontrados_) + QLatin1Char('.'));
    cuerpo()->addWidget(texto_);
    auto *ayuda = new QLabel(QStringLiteral("Copiá o guardá la lista entera para revisar esos códigos."));
    ayuda->setWordWrap(true);
    ayuda->setProperty("secondary", true);
    cuerpo()->addWidget(ayuda);
    // The list is joined off the window's thread: it can hold hundreds of thousands of entries.
    std::tie(copiar_, guardar_) = accionesCopiarGuardar(
            this,
            {.copiar = {QStringLiteral("Copiar lista"), "noEncontradosCopiar"},
             .guardar = {QStringLiteral("Guardar lista"), "noEncontradosGuardar"},
             .nombreListo = "noEncontradosListo",
             .copiado = QStringLiteral("Lista copiada"),
             .tituloArchivo = QStringLiteral("Guardar artículos no encontrados"),
             .archivo = QStringLiteral("no_encontrados.txt"),
             .extensiones = {QStringLiteral("txt")},
             .guardadoEn = QStringLiteral("Guardado en "),
             .falloGuardar = QStringLiteral("No se pudo guardar: ")},
            [lista = noEncontrados_]() { return enSegundoPlano([lista]() { return listaEntera(lista); }); });
}
