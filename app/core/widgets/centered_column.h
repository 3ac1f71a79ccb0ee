#pragma once
// The page's column: content centred in the space it gets, at most a given width, with margins
// around it. Every centred column of the application is one of these: a frame's content (the child
// fills the column and the height), or a scrolling page (the column in a vertical scroll area with no
// frame and no ground of its own, so the page shows the background of the view it is in).

#include <QMargins>
#include <QWidget>

class QScrollArea;
class QVBoxLayout;

// Where a column shorter than its place stands: filling the height (a frame's content, not
// scrolling), at the top, or centred.
enum class VerticalColumna { Llenar, Arriba, Centro };

struct OpcionesColumna
{
    QMargins margenes;
    bool desplazable = false;
    VerticalColumna vertical = VerticalColumna::Llenar;
};

class ColumnaCentrada : public QWidget
{
    Q_OBJECT
public:
    using Vertical = VerticalColumna;
    using Opciones = OpcionesColumna;

    // An empty column: add the content to column(), top to bottom.
    explicit ColumnaCentrada(int anchoMaximo, Opciones opciones = {}, QWidget *parent = nullptr);
    // A column that `hijo` fills.
    ColumnaCentrada(QWidget *hijo, int anchoMaximo, Opciones opciones = {}, QWidget *parent = nullptr);

    QVBoxLayout *column() const { return column_; }
    // The column's own widget (the child's parent).
    QWidget *contenido() const { return contenido_; }
    // The scroll area of a scrolling column, else nullptr.
    QScrollArea *desplazable() const { return desplazable_; }

    void setMargenes(const QMargins &margenes);

private:
    QWidget *contenido_;
    QVBoxLayout *column_;
    QVBoxLayout *exterior_;
    QScrollArea *desplazable_ = nullptr;
};
