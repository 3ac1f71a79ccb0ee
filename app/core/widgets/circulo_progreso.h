/*
 * Declares a square widget of fixed side that paints itself in one colour and ties its turning to
 * being shown, so its owner has nothing to start or stop.
 */
#pragma once
// An indeterminate circular progress indicator: a turning arc.

#include <QColor>
#include <QWidget>

class QVariantAnimation;

class CirculoProgreso : public QWidget
{
    Q_OBJECT
public:
    explicit CirculoProgreso(int lado = 32, const QColor &color = QColor(0x6B, 0x4E, 0x9B),
                             QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QColor color_;
    QVariantAnimation *giro_;
};
