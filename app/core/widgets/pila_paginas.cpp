/*
 * Measures on the first question after invalidate() and remembers the height for one width only,
 * so asking at another width measures again and replaces it.
 */
#include "core/widgets/pila_paginas.h"

QSize PilaPaginas::minimumSize() const
{
    if (!minimo_.isValid())
        minimo_ = QStackedLayout::minimumSize();
    return minimo_;
}

int PilaPaginas::heightForWidth(int ancho) const
{
    if (ancho != anchoMedido_) {
        altoParaAncho_ = QStackedLayout::heightForWidth(ancho);
        anchoMedido_ = ancho;
    }
    return altoParaAncho_;
}

void PilaPaginas::invalidate()
{
    minimo_ = QSize();
    anchoMedido_ = -1;
    QStackedLayout::invalidate();
}
