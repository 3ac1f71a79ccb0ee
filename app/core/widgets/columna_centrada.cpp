#include "core/widgets/columna_centrada.h"

#include <QHBoxLayout>

ColumnaCentrada::ColumnaCentrada(QWidget *hijo, int anchoMaximo, QWidget *parent)
    : QWidget(parent), hijo_(hijo)
{
    hijo_->setMaximumWidth(anchoMaximo);
    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    // The column takes the width first; the blanks on both sides share what is left over.
    fila->addStretch(0);
    fila->addWidget(hijo_, 1);
    fila->addStretch(0);
}
