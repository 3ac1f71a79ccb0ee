#include "core/widgets/centered_column.h"

#include "core/widgets/desplazable.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

ColumnaCentrada::ColumnaCentrada(int anchoMaximo, Opciones opciones, QWidget *parent)
    : QWidget(parent), contenido_(new QWidget), column_(new QVBoxLayout(contenido_))
{
    contenido_->setObjectName(QStringLiteral("columnaCentrada"));
    contenido_->setMaximumWidth(anchoMaximo);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);

    QWidget *pagina = this;
    if (opciones.desplazable)
        pagina = new QWidget;
    exterior_ = new QVBoxLayout(pagina);
    exterior_->setContentsMargins(opciones.margenes);
    exterior_->setSpacing(0);

    // The column takes the width first, up to its maximum; the blanks on both sides share what is
    // left over. A box layout, unlike an aligned item, gives the wrapped labels the height they
    // need at that width.
    auto *fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(0);
    fila->addStretch(0);
    fila->addWidget(contenido_, 1);
    fila->addStretch(0);

    if (opciones.vertical == Vertical::Centro)
        exterior_->addStretch(1);
    exterior_->addLayout(fila, opciones.vertical == Vertical::Llenar ? 1 : 0);
    if (opciones.vertical != Vertical::Llenar)
        exterior_->addStretch(1);

    if (opciones.desplazable) {
        desplazable_ = nuevoDesplazable(pagina, this);
        auto *marco = new QVBoxLayout(this);
        marco->setContentsMargins(0, 0, 0, 0);
        marco->addWidget(desplazable_);
    }
}

ColumnaCentrada::ColumnaCentrada(QWidget *hijo, int anchoMaximo, Opciones opciones, QWidget *parent)
    : ColumnaCentrada(anchoMaximo, opciones, parent)
{
    column_->addWidget(hijo, 1);
}

void ColumnaCentrada::setMargenes(const QMargins &margenes)
{
    exterior_->setContentsMargins(margenes);
}
