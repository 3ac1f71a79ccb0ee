/*
 * Lays items out in wrapping lines with a single pass, acomodar(), that serves two callers:
 * heightForWidth() runs it on a rectangle of no height just to measure, and setGeometry() runs it
 * again to place. Sharing the arithmetic keeps the height reported for a width equal to the height
 * used at that width. The layout owns its items until takeAt() hands one back to the caller.
 */
#include "core/widgets/fila_envolvente.h"

#include <QWidget>

#include <algorithm>

FilaEnvolvente::FilaEnvolvente(QWidget *parent, int separacion) : QLayout(parent), separacion_(separacion)
{
    setContentsMargins(0, 0, 0, 0);
}

FilaEnvolvente::~FilaEnvolvente()
{
    // takeAt() gives null once the list is empty, which ends the loop. Deleting a widget's item
    // leaves the widget itself alone.
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void FilaEnvolvente::addItem(QLayoutItem *item)
{
    items_.append(item);
}

int FilaEnvolvente::count() const
{
    return int(items_.size());
}

QLayoutItem *FilaEnvolvente::itemAt(int index) const
{
    return items_.value(index);
}

QLayoutItem *FilaEnvolvente::takeAt(int index)
{
    if (index < 0 || index >= items_.size())
        return nullptr;
    return items_.takeAt(index);
}

Qt::Orientations FilaEnvolvente::expandingDirections() const
{
    return {};
}

int FilaEnvolvente::heightForWidth(int ancho) const
{
    return acomodar(QRect(0, 0, ancho, 0), false);
}

QSize FilaEnvolvente::minimumSize() const
{
    QSize s;
    for (const QLayoutItem *item : items_)
        s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FilaEnvolvente::sizeHint() const
{
    // One line of everything: what the row would like; heightForWidth gives the real height.
    int ancho = 0;
    int alto = 0;
    for (const QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        const QSize h = item->sizeHint();
        ancho += (ancho > 0 ? separacion_ : 0) + h.width();
        alto = std::max(alto, h.height());
    }
    const QMargins m = contentsMargins();
    return QSize(ancho + m.left() + m.right(), alto + m.top() + m.bottom());
}

void FilaEnvolvente::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    acomodar(rect, true);
}

int FilaEnvolvente::acomodar(const QRect &rect, bool colocar) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int altoLinea = 0;
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        QSize h = item->sizeHint();
        if (item->hasHeightForWidth())
            h.setHeight(item->heightForWidth(std::min(h.width(), std::max(1, area.width()))));
        h.setWidth(std::min(h.width(), std::max(1, area.width())));
        // The + 1 is needed because QRect::right() is x + width - 1. In a width of 100 with a gap
        // of 8, two items 46 wide end exactly at 100 and share the line; at 47 the second would
        // end at 102 and wraps. An item at the line's start never wraps.
        if (x > area.x() && x + h.width() > area.right() + 1) {
            x = area.x();
            y += altoLinea + separacion_;
            altoLinea = 0;
        }
        if (colocar)
            item->setGeometry(QRect(QPoint(x, y), h));
        x += h.width() + separacion_;
        altoLinea = std::max(altoLinea, h.height());
    }
    const QMargins m = contentsMargins();
    return y + altoLinea - rect.y() + m.bottom();
}
