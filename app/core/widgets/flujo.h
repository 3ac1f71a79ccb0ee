#pragma once
// A layout that puts its items side by side and starts a new row when the next one does not fit,
// with fixed gaps between items and between rows. Each item keeps its size hint (a fixed width
// stays fixed); the layout's height follows its width.

#include <QLayout>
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
