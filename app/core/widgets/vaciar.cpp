/*
 * Layouts are emptied depth first: takeAt() hands over each item, so the item, which may itself be
 * the nested layout, is deleted here.
 */
#include "core/widgets/vaciar.h"

#include <QLayout>
#include <QWidget>

void retirarWidget(QWidget *widget)
{
    if (!widget)
        return;
    widget->hide();
    widget->setParent(nullptr);
    widget->deleteLater();
}

void vaciarLayout(QLayout *layout)
{
    while (QLayoutItem *item = layout->takeAt(0)) {
        if (QLayout *anidado = item->layout())
            vaciarLayout(anidado);
        retirarWidget(item->widget());
        delete item;
    }
}
