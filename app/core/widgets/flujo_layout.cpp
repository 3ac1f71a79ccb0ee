/*
 * Flows items into rows through colocar(), which walks them once with a running x, y and row
 * height. heightForWidth() uses that walk as a dry run and setGeometry() repeats it to move the
 * items, so a change to the wrapping rule reaches both. Empty items, such as those of hidden
 * widgets, take neither space nor a gap.
 */
#include "core/widgets/flujo_layout.h"

#include <QWidget>

#include <algorithm>

FlujoLayout::FlujoLayout(int separacion, QWidget *parent) : FlujoLayout(separacion, separacion, parent) { }

FlujoLayout::FlujoLayout(int separacionH, int separacionV, QWidget *parent)
    : QLayout(parent), separacionH_(separacionH), separacionV_(separacionV)
{
    setContentsMargins(0, 0, 0, 0);
}

FlujoLayout::~FlujoLayout()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FlujoLayout::addItem(QLayoutItem *item)
{
    items_.append(item);
}

int FlujoLayout::count() const
{
    return int(items_.size());
}

QLayoutItem *FlujoLayout::itemAt(int index) const
{
    // Qt walks a layout by raising the index until it gets null, so an index out of range must
    // answer null.
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem *FlujoLayout::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations FlujoLayout::expandingDirections() const
{
    return {};
}

bool FlujoLayout::hasHeightForWidth() const
{
    return true;
}

int FlujoLayout::heightForWidth(int width) const
{
    return colocar(QRect(0, 0, width, 0), false);
}

QSize FlujoLayout::minimumSize() const
{
    QSize s;
    for (const QLayoutItem *item : items_)
        s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlujoLayout::sizeHint() const
{
    // As wide as all items on one row; as high as the widest row would need.
    int ancho = 0;
    int alto = 0;
    for (const QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        ancho += item->sizeHint().width() + (ancho > 0 ? separacionH_ : 0);
        alto = std::max(alto, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    // minimumSize() also counts the empty items skipped above, so the hint is raised to it: a
    // layout must not prefer less than its minimum.
    return QSize(ancho + m.left() + m.right(), alto + m.top() + m.bottom()).expandedTo(minimumSize());
}

void FlujoLayout::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    colocar(rect, true);
}

int FlujoLayout::colocar(const QRect &rect, bool aplicar) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    int x = area.x();
    int y = area.y();
    int altoFila = 0;
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        // An item wider than the row is narrowed to it, and its height is then asked for that
        // narrowed width, since wrapped content grows taller.
        QSize s = item->sizeHint().boundedTo(QSize(area.width(), QWIDGETSIZE_MAX));
        if (item->hasHeightForWidth())
            s.setHeight(item->heightForWidth(s.width()));
        if (x > area.x() && x + s.width() > area.right() + 1) {
            x = area.x();
            // Three items of 95 x 30 in a width of 200, with gaps of 10 across and 6 down: the
            // second ends at 200 and stays, the third would start at 210, so it moves to y = 36
            // and the total height is 66.
            y += altoFila + separacionV_;
            altoFila = 0;
        }
        if (aplicar)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + separacionH_;
        altoFila = std::max(altoFila, s.height());
    }
    return y + altoFila - rect.y() + m.bottom();
}
