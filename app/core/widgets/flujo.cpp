#include "core/widgets/flujo.h"

#include <QWidget>

Flujo::Flujo(QWidget *parent, int espacioH, int espacioV) : QLayout(parent), espacioH_(espacioH), espacioV_(espacioV)
{
    setContentsMargins(0, 0, 0, 0);
}

Flujo::~Flujo()
{
    while (QLayoutItem *item = takeAt(0))
        delete item;
}

void Flujo::addItem(QLayoutItem *item)
{
    items_.append(item);
}

int Flujo::count() const
{
    return int(items_.size());
}

QLayoutItem *Flujo::itemAt(int index) const
{
    return items_.value(index);
}

QLayoutItem *Flujo::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations Flujo::expandingDirections() const
{
    return {};
}

bool Flujo::hasHeightForWidth() const
{
    return true;
}

int Flujo::heightForWidth(int width) const
{
    return colocar(QRect(0, 0, width, 0), false);
}

QSize Flujo::minimumSize() const
{
    QSize s;
    for (const QLayoutItem *item : items_)
        s = s.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return s + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize Flujo::sizeHint() const
{
    // One line of everything: the width it would like; the height comes from heightForWidth.
    int ancho = 0;
    int alto = 0;
    for (const QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        ancho += item->sizeHint().width() + (ancho > 0 ? espacioH_ : 0);
        alto = qMax(alto, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(ancho + m.left() + m.right(), alto + m.top() + m.bottom());
}

void Flujo::setGeometry(const QRect &rect)
{
    QLayout::setGeometry(rect);
    colocar(rect, true);
}

int Flujo::colocar(const QRect &rect, bool aplicar) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    int x = area.x();
    int y = area.y();
    int altoLinea = 0;
    bool vacia = true;
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        if (!vacia && x + s.width() > area.right() + 1) {
            x = area.x();
            y += altoLinea + espacioV_;
            altoLinea = 0;
        }
        if (aplicar)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + espacioH_;
        altoLinea = qMax(altoLinea, s.height());
        vacia = false;
    }
    const QMargins m = contentsMargins();
    return vacia ? m.top() + m.bottom() : y + altoLinea - rect.y() + m.bottom();
}
