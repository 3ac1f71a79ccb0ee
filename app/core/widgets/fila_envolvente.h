#pragma once
// A row that wraps: its items stand left to right with a gap and go on to the next line when the
// width runs out (chips, badges and small buttons of a card). Its height follows its width.

#include <QLayout>
#include <QList>

class FilaEnvolvente : public QLayout
{
public:
    explicit FilaEnvolvente(QWidget *parent = nullptr, int separacion = 8);
    ~FilaEnvolvente() override;

    void addItem(QLayoutItem *item) override;
    int count() const override;
    QLayoutItem *itemAt(int index) const override;
    QLayoutItem *takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int ancho) const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect &rect) override;

private:
    // Places the items in `rect` (only measures when `colocar` is false); gives the height used.
    int acomodar(const QRect &rect, bool colocar) const;

    QList<QLayoutItem *> items_;
    int separacion_;
};
