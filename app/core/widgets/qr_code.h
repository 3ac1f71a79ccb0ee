#pragma once
// A QR code on screen: the text encoded at error-correction level M (8-bit mode, any version),
// each module a filled black square on white, with a quiet zone of four modules, scaled to fit the
// widget's square. A text that cannot be encoded leaves the square white.

#include <QString>
#include <QWidget>

class QrCode : public QWidget
{
    Q_OBJECT
public:
    explicit QrCode(const QString &text = QString(), int side = 200, QWidget *parent = nullptr);

    QString text() const { return text_; }
    void setText(const QString &text);
    // The number of modules per side (0 when nothing is encoded).
    int modules() const { return width_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString text_;
    int side_;
    int width_ = 0;
    QByteArray cells_; // width_ * width_ bytes, bit 0 set for a dark module
};
