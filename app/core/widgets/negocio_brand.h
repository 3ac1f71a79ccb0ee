#pragma once
// The product's brand block for dark screens: a rounded light-lilac box showing a horizontal band of
// an animation that plays continuously, and under it the product's name. For a base size s the box
// is w wide (4.6·s, less when the place is narrower) and 0.57·w high; the animation is drawn w by w
// with its top 0.35·w above the box's top; the name follows 0.2·s below, at 0.46·s, scaled down
// when it does not fit.

#include <QImage>
#include <QWidget>

#include <memory>

class Ticker;

namespace rlottie {
class Animation;
}

class NegocioBrand : public QWidget
{
    Q_OBJECT
public:
    static const QString kAnimationPath;
    static const QString kProductName;

    explicit NegocioBrand(qreal baseSize, QWidget *parent = nullptr);
    ~NegocioBrand() override;

    // Parses the animation on a worker thread, so that the first block shown finds it parsed (the
    // parsed document is kept for the run by its path). A block shown before the worker is done
    // parses it itself.
    static void anticiparAnimacion();

    qreal baseSize() const { return base_; }
    void setBaseSize(qreal baseSize);

    // The box's width at the current width of the widget.
    qreal boxWidth() const { return boxWidthFor(width()); }
    qreal boxWidthFor(int available) const;
    // The frame shown now, and whether the animation runs (it runs while the block is shown and
    // has frames). The animation is built when the block is first shown or drawn: no frames before.
    int currentFrame() const { return frame_; }
    int frameCount() const;
    bool isPlaying() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QFont nameFont() const;
    void loadOnce();
    void renderFrame(int side);

    qreal base_;
    std::unique_ptr<rlottie::Animation> animation_;
    bool loaded_ = false;
    // The name's line height at the base size, measured once for every height asked.
    mutable qreal nameHeight_ = -1;
    Ticker *ticker_ = nullptr;
    int frame_ = 0;
    QImage image_;
    int imageFrame_ = -1;
};
