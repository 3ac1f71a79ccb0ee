#pragma once
// A layout that lays its items left to right and wraps to a new line when the width runs out, as a
// group of chips does. Its height follows its width (heightForWidth).

#include <QLayout>
#include <QList>

class Flujo : public QLayout
{
    Q_OBJECT
public:
    explicit Flujo(QWidget *parent = nullptr, int espacioH = 6, int espacioV = 6);
    ~Flujo() override;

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
    int espacioH_;
    int espacioV_;
};
