#pragma once
// A layout that places its items left to right and wraps to a new row when the next item does not
// fit, with one gap between items and between rows; its height follows its width.

#include <QLayout>
#include <QList>

class FlujoLayout : public QLayout
{
public:
    explicit FlujoLayout(int separacion, QWidget *parent = nullptr);
    FlujoLayout(int separacionH, int separacionV, QWidget *parent = nullptr);
    ~FlujoLayout() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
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
