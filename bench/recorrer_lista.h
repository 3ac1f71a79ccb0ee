#pragma once
// Shows a list view 800 x 600 and paints it page by page from the top to the end, as a person
// scrolling through it would make it paint.

#include <QListView>
#include <QScrollBar>

inline void recorrerLista(QListView &vista)
{
    vista.resize(800, 600);
    vista.show();
    vista.doItemsLayout();
    QScrollBar *barra = vista.verticalScrollBar();
    const int paso = qMax(1, vista.viewport()->height());
    for (int posicion = 0;; posicion += paso) {
        barra->setValue(posicion);
        vista.viewport()->repaint();
        if (posicion >= barra->maximum())
            break;
    }
}
