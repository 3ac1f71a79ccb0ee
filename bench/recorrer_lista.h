#pragma once
// Shows a list view and paints it page by page from the top to the end, as a person scrolling
// through it would make it paint, counting the paints its rows' area receives. Both sides of a
// list benchmark go through here, so that they scroll by the same pixels: the view is put in
// per-pixel scrolling (the kit's lists scroll so already), its window is waited for until exposed (a
// window not yet exposed paints nothing), and each step moves one viewport's height.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEvent>
#include <QListView>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

// Counts the paint events `vista` receives while it lives.
class ContadorPinturas : public QObject
{
public:
    explicit ContadorPinturas(QWidget *vista) : vista_(vista) { vista_->installEventFilter(this); }
    ~ContadorPinturas() override { vista_->removeEventFilter(this); }
    int pinturas() const { return pinturas_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == vista_ && event->type() == QEvent::Paint)
            ++pinturas_;
        return false;
    }

private:
    QWidget *vista_;
    int pinturas_ = 0;
};

// What one walk through a list painted.
struct Recorrido
{
    int pasos = 0;     // viewport heights moved, the first page included
    int pinturas = 0;  // paints of the rows' area, the first one at exposure included
    int pixeles = 0;   // the scroll bar's range walked
    double pasoMaximoMs = 0; // the slowest step's paint
};

// Shows `vista` at `tamano` and returns once its window is exposed and painted; false when it was
// not exposed within a few seconds (the program's events are run meanwhile, never slept through).
inline bool mostrarExpuesta(QWidget &vista, QSize tamano)
{
    vista.resize(tamano);
    vista.show();
    QDeadlineTimer limite(5000);
    while (!(vista.windowHandle() && vista.windowHandle()->isExposed()) && !limite.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The exposure's own paint (the backing store is flushed on the next turn of the loop).
    QCoreApplication::processEvents();
    return vista.windowHandle() && vista.windowHandle()->isExposed();
}

// Walks an exposed list in per-pixel scrolling from the top to the end, one viewport's height a
// step, each step painted at once. The window's events run before each step, as they do between a
// person's scrolls: a list laid out in batches (Qt's batched layout, as the kit's long lists are)
// lays out its next rows there, and the end is the end of the whole list, once no batch is left.
inline Recorrido pintarPaginas(QListView &vista)
{
    ContadorPinturas contador(vista.viewport());
    QScrollBar *barra = vista.verticalScrollBar();
    const int paso = qMax(1, vista.viewport()->height());
    Recorrido r;
    QElapsedTimer reloj;
    for (int posicion = 0;; posicion += paso) {
        reloj.start();
        QCoreApplication::processEvents();
        barra->setValue(posicion);
        vista.viewport()->repaint();
        r.pasoMaximoMs = qMax(r.pasoMaximoMs, reloj.nsecsElapsed() / 1e6);
        ++r.pasos;
        if (posicion >= barra->maximum()) {
            // At the end laid out so far: the end of the list once a turn of the events lays out
            // no more rows.
            const int antes = barra->maximum();
            QCoreApplication::processEvents();
            if (barra->maximum() == antes)
                break;
        }
    }
    r.pinturas = contador.pinturas();
    r.pixeles = barra->maximum();
    return r;
}

inline Recorrido recorrerLista(QListView &vista, QSize tamano = QSize(800, 600))
{
    vista.setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    ContadorPinturas contador(vista.viewport());
    if (!mostrarExpuesta(vista, tamano)) {
        std::fprintf(stderr, "the list's window was not exposed: nothing would be painted\n");
        std::abort();
    }
    vista.doItemsLayout();
    Recorrido r = pintarPaginas(vista);
    r.pinturas = contador.pinturas();
    return r;
}

// A bare delegate for the bare side of a list benchmark: Qt's own painting of the row's text, each
// row as tall as the kit's rows (`alto`), so that both sides scroll through the same pixels.
class DelegadoAltoFijo : public QStyledItemDelegate
{
public:
    DelegadoAltoFijo(int alto, QObject *parent) : QStyledItemDelegate(parent), alto_(alto) { }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), alto_);
    }

private:
    int alto_;
};

// Puts the bare side's view in the shape the kit's lists have: rows of one height (`alto`), measured
// once, not row by row.
inline void comoLaListaDelKit(QListView &vista, int alto)
{
    vista.setUniformItemSizes(true);
    vista.setItemDelegate(new DelegadoAltoFijo(alto, &vista));
}

// Prints the paints of each side's last walk beside the times, as a detail line of the figure above.
inline void imprimirPinturas(const char *que, const Recorrido &nuestro, const Recorrido &desnudo)
{
    std::printf("  · %s, paints of the rows' area: ours %d in %d steps over %d px, bare %d in %d steps over %d px\n",
                que, nuestro.pinturas, nuestro.pasos, nuestro.pixeles, desnudo.pinturas, desnudo.pasos,
                desnudo.pixeles);
}
