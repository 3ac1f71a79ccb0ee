#pragma once
// An indeterminate circular progress indicator: an arc that turns and grows and shrinks. It moves
// only while shown, on the application clock.

#include <QColor>
#include <QWidget>

class Ticker;

class Spinner : public QWidget
{
    Q_OBJECT
public:
    // `side` is the square's side and `stroke` the arc's width, in logical pixels.
    Spinner(const QColor &color, int side, qreal stroke, QWidget *parent = nullptr);

    QColor color() const { return color_; }
    qreal stroke() const { return stroke_; }
    // True while the arc moves (the spinner is shown).
    bool isSpinning() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor color_;
    int side_;
    qreal stroke_;
    int step_ = 0;
    Ticker *ticker_;
};

// The loading view of a list inside a page: a purple spinner centred in a box with `margen` on
// every side.
QWidget *cargandoCentrado(int margen, QWidget *parent = nullptr);
