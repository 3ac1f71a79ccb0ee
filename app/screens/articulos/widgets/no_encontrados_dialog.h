#pragma once
// What a price import tells when its file named entries the catalogue does not have. The service may
// name thousands of them, each as long as the file had it: the transient message only ever shows the
// count and the first few, each cut short, and when that is not the whole list a dialog shows the
// same summary and lets the person copy the whole list or save it as a text file (one entry a line).

#include "core/widgets/dialogo.h"

#include <QStringList>

class QLabel;
class QPushButton;

class NoEncontradosDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    // How many entries the summary names, and how many characters of each.
    static constexpr int kMostrados = 5;
    static constexpr int kLargoMostrado = 40;

    // "3 artículos actualizados" with nothing missing; else "3 actualizados · 120 no encontrados: A1,
    // A2, A3, A4, A5 y 115 más", each entry on one line (line breaks and other controls as blanks)
    // and cut to kLargoMostrado characters with "…". Linear in the entries named, not in the list.
    static QString resumen(qint64 actualizados, const QStringList &noEncontrados);
    // Whether resumen() names the whole list as it is (a few short entries): then the transient
    // message says all, and no dialog is needed.
    static bool cabeEnElResumen(const QStringList &noEncontrados);

    NoEncontradosDialog(qint64 actualizados, QStringList noEncontrados, QWidget *parent = nullptr);

    QLabel *texto() const { return texto_; }
    QPushButton *botonCopiar() const { return copiar_; }
    QPushButton *botonGuardar() const { return guardar_; }

private:
    QStringList noEncontrados_;
    QLabel *texto_;
    QPushButton *copiar_;
    QPushButton *guardar_;
};
