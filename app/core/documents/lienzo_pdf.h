#pragma once
// The document kit: pages of a PDF drawn in points from the top left corner of an A4 portrait page,
// with two embedded TrueType fonts (regular and bold) written through libharu's UTF-8 encoder, lines,
// filled boxes with rounded corners and images. A document that needs its page count before it
// draws ("Página 2 de 3") lays itself out twice: once on a canvas that only measures, then on one
// that draws.
//
// Texts are measured with the font's own advances (QRawFont), so a canvas needs a QGuiApplication.
// A character the font lacks is written as "?", a control character as a blank: any text gives a
// document. No exception crosses libharu: its errors are collected and bytes() reports the first.

#include <QByteArray>
#include <QColor>
#include <QRectF>
#include <QString>
#include <QStringList>

#include <memory>

// The bytes of a document's two TrueType fonts.
struct FuentesPdf
{
    QByteArray regular;
    QByteArray negrita;
};

// PT Sans regular and bold, read from the application's assets on every call. Throws AppError when
// an asset is missing.
FuentesPdf fuentesPtSans();

class LienzoPdf
{
public:
    enum class Peso { regular, negrita };

    static constexpr float kAnchoA4 = 595.28f;
    static constexpr float kAltoA4 = 841.89f;

    // `dibujar` false: a canvas that only measures and counts pages (no PDF is made). Throws AppError
    // when a font cannot be read.
    LienzoPdf(const FuentesPdf &fuentes, bool dibujar);
    ~LienzoPdf();
    LienzoPdf(const LienzoPdf &) = delete;
    LienzoPdf &operator=(const LienzoPdf &) = delete;

    bool dibuja() const;

    // Starts an A4 portrait page; the drawing calls go to it.
    void nuevaPagina();
    int paginas() const;

    // The text as it will be written: unknown characters as "?", controls as blanks.
    QString imprimible(const QString &texto, Peso peso) const;
    float ancho(const QString &texto, Peso peso, float tamano) const;
    // From the top of a line to its baseline, and a line's height.
    float ascenso(Peso peso, float tamano) const;
    float altoLinea(Peso peso, float tamano) const;
    // The lines of `texto` within `ancho`: its own line breaks kept, words wrapped, a word longer
    // than the width broken where it must. An empty text is one empty line.
    QStringList partir(const QString &texto, Peso peso, float tamano, float ancho) const;

    // A line of text whose top is at `arriba`.
    void texto(float x, float arriba, const QString &texto, Peso peso, float tamano, const QColor &color);
    void linea(float x1, float y1, float x2, float y2, float grosor, const QColor &color);
    void caja(const QRectF &rect, float radio, const QColor &relleno);
    // An image scaled to fit inside `caja` keeping its proportions, at the box's left edge and
    // centred vertically. JPEG goes as it is; anything else QImage reads is turned into PNG. False
    // (and nothing drawn) when the bytes are no readable image.
    bool imagen(const QByteArray &bytes, const QRectF &caja);
    // The size an image of `bytes` takes inside `caja` (empty when it is unreadable).
    static QSizeF tamanoImagen(const QByteArray &bytes, const QSizeF &caja);

    // The finished document. Throws AppError when libharu failed at any point.
    QByteArray bytes();

private:
    struct Datos;
    std::unique_ptr<Datos> d;
};
