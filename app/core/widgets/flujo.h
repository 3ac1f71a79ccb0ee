#pragma once
// A layout that puts its items side by side and starts a new row when the next one does not fit,
// with fixed gaps between items and between rows. Each item keeps its size hint (a fixed width
// stays fixed); the layout's height follows its width.

#include <QLayout>
#include <QWidget>
#include <QList>

class Flujo : public QLayout
{
public:
    explicit Flujo(int separacion = 12, QWidget *parent = nullptr);
    Flujo(int separacionH, int separacionV, QWidget *parent = nullptr);
    ~Flujo() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    int colocar(const QRect &rect, bool aplicar) const;

    QList<QLayoutItem *> items_;
    int separacionH_;
    int separacionV_;
};

class QBoxLayout;

// Blocks that share a row while each can have `anchoMinimo` pixels, and go one under the other
// when the row is narrower (two cards of a record on a narrow window). Each block is aligned to
// the top of its row.
class FilaPlegable : public QWidget
{
public:
    explicit FilaPlegable(int anchoMinimo, int separacion = 16, QWidget *parent = nullptr);

    void agregar(QWidget *bloque);
    // True while the blocks are one under the other.
    bool plegada() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void acomodar();

    QBoxLayout *caja_;
    int anchoMinimo_;
};
