#pragma once
// The maker's brand mark: the logo alone, or the logo with the words "ORVESTA" and "solutions" in
// one row that is scaled down as a whole when it does not fit its place. Drawn for dark backgrounds.

#include <QPixmap>
#include <QWidget>

class CompanyTitle : public QWidget
{
    Q_OBJECT
public:
    CompanyTitle(int logoSize, int textSize, bool showWords, QWidget *parent = nullptr);

    int logoSize() const { return logoSize_; }
    int textSize() const { return textSize_; }
    bool showsWords() const { return showWords_; }

    // The row's width and height at full size.
    QSizeF naturalSize() const;
    // The factor the row is drawn at: 1 when it fits, less when it is scaled down.
    qreal scale() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QFont wordFont(bool bold) const;

    int logoSize_;
    int textSize_;
    bool showWords_;
    QPixmap logo_;
};
