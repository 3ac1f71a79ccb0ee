#include "core/widgets/flujo.h"

#include <QBoxLayout>
#include <QResizeEvent>
#include <QWidget>

#include <algorithm>

Flujo::Flujo(int separacion, QWidget *parent) : Flujo(separacion, separacion, parent) { }

Flujo::Flujo(int separacionH, int separacionV, QWidget *parent)
    : QLayout(parent), separacionH_(separacionH), separacionV_(separacionV)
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
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem *Flujo::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations Flujo::expandingDirections() const
{
    return {};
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
    // Everything on one row.
    int ancho = 0;
    int alto = 0;
    for (const QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        const QSize s = item->sizeHint();
        ancho += (ancho > 0 ? separacionH_ : 0) + s.width();
        alto = std::max(alto, s.height());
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
    int altoFila = 0;
    bool vacia = true;
    for (QLayoutItem *item : items_) {
        if (item->isEmpty())
            continue;
        QSize s = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
        s.setWidth(std::min(s.width(), std::max(1, area.width())));
        if (item->hasHeightForWidth())
            s.setHeight(item->heightForWidth(s.width()));
        if (!vacia && x + s.width() > area.right() + 1) {
            x = area.x();
            y += altoFila + separacionV_;
            altoFila = 0;
        }
        if (aplicar)
            item->setGeometry(QRect(QPoint(x, y), s));
        x += s.width() + separacionH_;
        altoFila = std::max(altoFila, s.height());
        vacia = false;
    }
    const QMargins m = contentsMargins();
    return vacia ? m.top() + m.bottom() : y + altoFila - rect.y() + m.bottom();
}

FilaPlegable::FilaPlegable(int anchoMinimo, int separacion, QWidget *parent)
    : QWidget(parent), caja_(new QBoxLayout(QBoxLayout::LeftToRight, this)), anchoMinimo_(anchoMinimo)
{
    caja_->setContentsMargins(0, 0, 0, 0);
    caja_->setSpacing(separacion);
    // The row may always narrow to one block: below the blocks' sum it folds instead of pushing
    // its page wider.
    setMinimumWidth(anchoMinimo);
}

void FilaPlegable::agregar(QWidget *bloque)
{
    // A box asks a block's height for the whole row's width even where the block stays narrower
    // (its maximum width, one under the other), and then gives it the height of that wider and
    // shorter block: a wrapped text inside would be cut. A holder as wide as the block may be lays
    // the block out at its own width and answers the height for it.
    auto *sosten = new QWidget;
    sosten->setMaximumWidth(bloque->maximumWidth());
    auto *fila = new QHBoxLayout(sosten);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(bloque);
    caja_->addWidget(sosten, 1, Qt::AlignTop);
    acomodar();
}

bool FilaPlegable::plegada() const
{
    return caja_->direction() == QBoxLayout::TopToBottom;
}

void FilaPlegable::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    acomodar();
}

void FilaPlegable::acomodar()
{
    const int n = caja_->count();
    const int necesario = n * anchoMinimo_ + std::max(0, n - 1) * caja_->spacing();
    const auto direccion = width() >= necesario ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom;
    if (caja_->direction() != direccion)
        caja_->setDirection(direccion);
}
