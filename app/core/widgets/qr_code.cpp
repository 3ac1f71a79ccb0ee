/*
 * Turns a text into a grid of QR modules once, when the text is set, and paints that grid from
 * memory on each repaint. setText keeps the side length in width_ and one byte per module in
 * cells_; the two change together, and width_ stays 0 for an empty text or a failed encoding,
 * which makes paintEvent stop after the white ground.
 */
#include "core/widgets/qr_code.h"

#include <QPainter>

#include <qrencode.h>

namespace {

constexpr int kQuietZone = 4;

} // namespace

QrCode::QrCode(const QString &text, int side, QWidget *parent) : QWidget(parent), side_(side)
{
    setFixedSize(side, side);
    setText(text);
}

void QrCode::setText(const QString &text)
{
    text_ = text;
    width_ = 0;
    cells_.clear();
    if (!text.isEmpty()) {
        const QByteArray utf8 = text.toUtf8();
        if (QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1)) {
            width_ = code->width;
            // The bytes are copied before QRcode_free releases the encoder's buffer.
            cells_ = QByteArray(reinterpret_cast<const char *>(code->data), qsizetype(code->width) * code->width);
            QRcode_free(code);
        }
    }
    update();
}

QSize QrCode::sizeHint() const
{
    return QSize(side_, side_);
}

void QrCode::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    if (width_ == 0)
        return;
    // For example, 21 modules in a 200-pixel square give total 29, module 6 and origin 13 + 24 =
    // 37, so the symbol covers pixels 37 to 162.
    const int total = width_ + 2 * kQuietZone;
    const int square = std::min(width(), height());
    // Whole pixels per module keep the edges sharp for a camera; the rest is centred.
    const int module = std::max(1, square / total);
    const int origin = (square - module * total) / 2 + module * kQuietZone;
    const int left = (width() - square) / 2 + origin;
    const int top = (height() - square) / 2 + origin;
    for (int y = 0; y < width_; ++y)
        for (int x = 0; x < width_; ++x)
            if (cells_[y * width_ + x] & 1)
                p.fillRect(left + x * module, top + y * module, module, module, Qt::black);
}
