#pragma once
// A vertically scrolling page whose content is one column, centred and at most `maxWidth` wide,
// with margins around it. The page and the column draw no background of their own, so the page
// shows the background of the view it is in. Vertically the column is centred while it fits.

#include <QMargins>
#include <QRgb>
#include <QScrollArea>

class QLabel;
class QVBoxLayout;

class CenteredScrollColumn : public QScrollArea
{
    Q_OBJECT
public:
    enum class Vertical { Center, Top };

    CenteredScrollColumn(int maxWidth, QMargins margins, Vertical vertical = Vertical::Center,
                         QWidget *parent = nullptr);

    // The column's layout: add the content here, top to bottom.
    QVBoxLayout *column() const { return column_; }

private:
    QVBoxLayout *column_;
};

// A label in one colour, size (pixels) and weight, word-wrapped; `align` also centres the text.
QLabel *textLabel(const QString &text, QRgb color, int pixelSize, int weight = 400,
                  Qt::Alignment align = Qt::AlignLeft);
