#pragma once
// A QStackedLayout that keeps its minimum size and its height for a width until it is invalidated,
// as Qt's box layouts keep theirs. QStackedLayout measures every page again at each question, and a
// window's layout asks each of its layouts several questions while it lays out: with a stack inside
// a stack (a read view's pages holding a list and its empty text), each page of the inner stack is
// measured again for every question the outer one answers. A page shown, hidden, added or taken,
// or anything inside the stack that changes size, invalidates the layout as it does any other.

#include <QStackedLayout>

class PilaPaginas : public QStackedLayout
{
public:
    using QStackedLayout::QStackedLayout;

    QSize minimumSize() const override;
    int heightForWidth(int ancho) const override;
    void invalidate() override;

private:
    mutable QSize minimo_; // invalid: not measured since the last invalidate()
    mutable int anchoMedido_ = -1;
    mutable int altoParaAncho_ = -1;
};
