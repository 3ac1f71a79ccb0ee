/*
 * Draws text, lines, rounded boxes and images on A4 pages through libharu and returns the PDF's
 * bytes or, when built without drawing, only measures and counts pages. The constructor gives the
 * same font bytes to QRawFont, which does the measuring, and to libharu, which writes the text.
 * nuevaPagina() has to come before the drawing calls, which put nothing on paper while there is no
 * page. libharu's errors reach one shared record through a callback, and bytes() turns the first
 * of them into an AppError.
 */
#include "core/documents/lienzo_pdf.h"

#include "core/errors.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QRawFont>
#include <QTemporaryDir>

#include <hpdf.h>

#include <cmath>

namespace {

// Collects libharu's first error; the document is checked when its bytes are asked for. While an
// image is being loaded its errors are only noted for that image.
struct Fallo
{
    HPDF_STATUS codigo = HPDF_OK;
    HPDF_STATUS detalle = 0;
    // Set only while imagen() loads a picture, so that a bad picture costs that picture and not
    // the document.
    bool enImagen = false;
    bool imagenFallida = false;
};

// `datos` is the Fallo handed to HPDF_New. It only takes notes: an exception thrown here would
// have to unwind through libharu's C frames.
void alFallarLienzo(HPDF_STATUS codigo, HPDF_STATUS detalle, void *datos)
{
    auto *fallo = static_cast<Fallo *>(datos);
    if (fallo->enImagen) {
        fallo->imagenFallida = true;
        return;
    }
    // The first error is kept, as later ones may be mere consequences of it. End of stream is left
    // out because it is how reading a stream to its end is reported.
    if (fallo->codigo == HPDF_OK && codigo != HPDF_STREAM_EOF) {
        fallo->codigo = codigo;
        fallo->detalle = detalle;
    }
}

// An asset that opens but is empty passes here; the constructor then rejects it as an invalid
// font.
QByteArray leerRecurso(const QString &ruta)
{
    QFile f(ruta);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("No se encontró la fuente del documento (%1).").arg(ruta));
    return f.readAll();
}

bool esJpeg(const QByteArray &b)
{
    // The size test comes first so that the three reads stay in range. A match tells nothing about
    // the rest of the data, so imagen() keeps a second way of loading.
    return b.size() > 3 && uchar(b[0]) == 0xFF && uchar(b[1]) == 0xD8 && uchar(b[2]) == 0xFF;
}

} // namespace

FuentesPdf fuentesPtSans()
{
    return {leerRecurso(QStringLiteral(":/assets/fonts/PT_Sans-Web-Regular.ttf")),
            leerRecurso(QStringLiteral(":/assets/fonts/PT_Sans-Web-Bold.ttf"))};
}

// libharu holds the address of `fallo`, so this struct must not move while `pdf` lives. The
// destructor's body runs before the members are destroyed, so the record and the font folder still
// exist during HPDF_Free.
struct LienzoPdf::Datos
{
    // Index 0 is regular and 1 bold, here and in `fuente`.
    QRawFont medida[2];
    HPDF_Doc pdf = nullptr;
    HPDF_Font fuente[2] = {nullptr, nullptr};
    HPDF_Page pagina = nullptr;
    Fallo fallo;
    int paginas = 0;
    QTemporaryDir carpeta;

    ~Datos()
    {
        if (pdf)
            HPDF_Free(pdf);
    }

    const QRawFont &rf(Peso p) const { return medida[p == Peso::negrita ? 1 : 0]; }
    // The page's y (from the bottom) of a y from the top.
    static float y(float arriba) { return LienzoPdf::kAltoA4 - arriba; }

    void color(const QColor &c, bool relleno)
    {
        if (relleno)
            HPDF_Page_SetRGBFill(pagina, HPDF_REAL(c.redF()), HPDF_REAL(c.greenF()), HPDF_REAL(c.blueF()));
        else
            HPDF_Page_SetRGBStroke(pagina, HPDF_REAL(c.redF()), HPDF_REAL(c.greenF()), HPDF_REAL(c.blueF()));
    }

    // libharu reads TrueType only from a file: the bytes go to this document's own folder.
    HPDF_Font cargar(const QByteArray &bytes, const QString &nombre)
    {
        const QString ruta = carpeta.filePath(nombre);
        QFile f(ruta);
        // Comparing the count catches a partial write, which would otherwise reach libharu as a
        // damaged font.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
            throw AppError(QStringLiteral("No se pudo preparar la fuente del documento."));
        // Closed before loading, so that buffered bytes are on disk when libharu opens the path.
        f.close();
        // HPDF_TRUE embeds the font in the PDF. The name returned is the one HPDF_GetFont looks it
        // up by.
        const char *interno = HPDF_LoadTTFontFromFile(pdf, QFile::encodeName(ruta).constData(), HPDF_TRUE);
        if (!interno)
            throw AppError(QStringLiteral("No se pudo cargar la fuente del documento."));
        HPDF_Font font = HPDF_GetFont(pdf, interno, "UTF-8");
        if (!font)
            throw AppError(QStringLiteral("No se pudo cargar la fuente del documento."));
        return font;
    }
};

LienzoPdf::LienzoPdf(const FuentesPdf &fuentes, bool dibujar) : d(std::make_unique<Datos>())
{
    // 12 is only a base size: the measuring methods divide by pixelSize() and multiply by the size
    // asked for. Without hinting the metrics scale evenly.
    d->medida[0] = QRawFont(fuentes.regular, 12, QFont::PreferNoHinting);
    d->medida[1] = QRawFont(fuentes.negrita, 12, QFont::PreferNoHinting);
    if (!d->medida[0].isValid() || !d->medida[1].isValid())
        throw AppError(QStringLiteral("No se pudo leer la fuente del documento."));
    if (!dibujar)
        return;
    if (!d->carpeta.isValid())
        throw AppError(QStringLiteral("No se pudo preparar la fuente del documento."));
    d->pdf = HPDF_New(&alFallarLienzo, &d->fallo);
    if (!d->pdf)
        throw AppError(QStringLiteral("No se pudo crear el documento."));
    HPDF_SetCompressionMode(d->pdf, HPDF_COMP_ALL);
    // Registers the UTF-8 encoder; selecting it by name, here and in cargar(), depends on this
    // having run.
    HPDF_UseUTFEncodings(d->pdf);
    HPDF_SetCurrentEncoder(d->pdf, "UTF-8");
    d->fuente[0] = d->cargar(fuentes.regular, QStringLiteral("regular.ttf"));
    d->fuente[1] = d->cargar(fuentes.negrita, QStringLiteral("negrita.ttf"));
}

LienzoPdf::~LienzoPdf() = default;

bool LienzoPdf::dibuja() const
{
    return d->pdf != nullptr;
}

void LienzoPdf::nuevaPagina()
{
    // Counted before the check, so that a measuring pass and a drawing pass number their pages
    // alike.
    ++d->paginas;
    if (!d->pdf)
        return;
    d->pagina = HPDF_AddPage(d->pdf);
    HPDF_Page_SetWidth(d->pagina, kAnchoA4);
    HPDF_Page_SetHeight(d->pagina, kAltoA4);
}

int LienzoPdf::paginas() const
{
    return d->paginas;
}

// Goes by whole code points, so a surrogate pair becomes one "?" and not two. A line break becomes
// a blank as well, which is why partir() splits the text before measuring it.
QString LienzoPdf::imprimible(const QString &texto, Peso peso) const
{
    const QRawFont &f = d->rf(peso);
    QString out;
    out.reserve(texto.size());
    for (const char32_t c : texto.toUcs4()) {
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0))
            out.append(QLatin1Char(' '));
        else if (c > 0xFFFF || !f.supportsCharacter(QChar(char16_t(c))))
            out.append(QLatin1Char('?'));
        else
            out.append(QChar(char16_t(c)));
    }
    return out;
}

// Measures the text as texto() will write it, adding each glyph's advance without kerning.
// Advances that total 60 at the base size of 12 give 60 * 18 / 12 = 90 at size 18.
float LienzoPdf::ancho(const QString &texto, Peso peso, float tamano) const
{
    const QRawFont &f = d->rf(peso);
    const QString t = imprimible(texto, peso);
    const QList<quint32> glifos = f.glyphIndexesForString(t);
    const QList<QPointF> avances = f.advancesForGlyphIndexes(glifos, QRawFont::UseDesignMetrics);
    qreal total = 0;
    for (const QPointF &a : avances)
        total += a.x();
    return float(total * tamano / f.pixelSize());
}

float LienzoPdf::ascenso(Peso peso, float tamano) const
{
    const QRawFont &f = d->rf(peso);
    return float(f.ascent() * tamano / f.pixelSize());
}

float LienzoPdf::altoLinea(Peso peso, float tamano) const
{
    const QRawFont &f = d->rf(peso);
    return float((f.ascent() + f.descent()) * tamano / f.pixelSize());
}

QStringList LienzoPdf::partir(const QString &texto, Peso peso, float tamano, float anchoMax) const
{
    QStringList out;
    const float espacio = ancho(QStringLiteral(" "), peso, tamano);
    // "\r\n" is folded first, or the "\r" left at the end of a line would count and print as a
    // blank.
    const QStringList parrafos = QString(texto).replace(QLatin1String("\r\n"), QLatin1String("\n")).split(QLatin1Char('\n'));
    for (const QString &parrafo : parrafos) {
        QString linea;
        float anchoLinea = 0;
        const QStringList palabras = parrafo.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString palabra : palabras) {
            float w = ancho(palabra, peso, tamano);
            // With a limit of 100, a line of 60, a blank of 3 and a word of 35 make 98 and fit;
            // any further word of 35 starts a new line.
            if (!linea.isEmpty() && anchoLinea + espacio + w <= anchoMax) {
                linea += QLatin1Char(' ') + palabra;
                anchoLinea += espacio + w;
                continue;
            }
            if (!linea.isEmpty()) {
                out.append(linea);
                linea.clear();
                anchoLinea = 0;
            }
            // A word wider than the line is broken where it must.
            while (w > anchoMax && palabra.size() > 1) {
                // At least one character is taken each time, so the loop ends even when the limit
                // is narrower than a letter. Ten letters 10 wide within 35 come out as three lines
                // of three, and the last letter stays in `palabra`.
                int n = palabra.size() - 1;
                while (n > 1 && ancho(palabra.left(n), peso, tamano) > anchoMax)
                    --n;
                out.append(palabra.left(n));
                palabra = palabra.mid(n);
                w = ancho(palabra, peso, tamano);
            }
            // The remainder of a broken word stays open, so the next word may join it.
            linea = palabra;
            anchoLinea = w;
        }
        // Also reached by a paragraph without words: "a\n\nb" gives three lines, the middle one
        // empty.
        out.append(linea);
    }
    return out;
}

void LienzoPdf::texto(float x, float arriba, const QString &t, Peso peso, float tamano, const QColor &color)
{
    if (!d->pagina || t.isEmpty())
        return;
    const QByteArray utf8 = imprimible(t, peso).toUtf8();
    d->color(color, true);
    HPDF_Page_BeginText(d->pagina);
    HPDF_Page_SetFontAndSize(d->pagina, d->fuente[peso == Peso::negrita ? 1 : 0], tamano);
    // libharu places text by its baseline, hence the ascent. A top of 100 with an ascent of 10
    // lands at 841.89 - 110 = 731.89 from the page's bottom.
    HPDF_Page_TextOut(d->pagina, x, Datos::y(arriba + ascenso(peso, tamano)), utf8.constData());
    HPDF_Page_EndText(d->pagina);
}

void LienzoPdf::linea(float x1, float y1, float x2, float y2, float grosor, const QColor &color)
{
    if (!d->pagina)
        return;
    d->color(color, false);
    HPDF_Page_SetLineWidth(d->pagina, grosor);
    HPDF_Page_MoveTo(d->pagina, x1, Datos::y(y1));
    HPDF_Page_LineTo(d->pagina, x2, Datos::y(y2));
    HPDF_Page_Stroke(d->pagina);
}

void LienzoPdf::caja(const QRectF &r, float radio, const QColor &relleno)
{
    if (!d->pagina)
        return;
    d->color(relleno, true);
    const float x0 = float(r.left()), x1 = float(r.right());
    // After the flip y0 is the lower edge and the smaller number; the path runs anticlockwise from
    // there.
    const float y0 = Datos::y(float(r.bottom())), y1 = Datos::y(float(r.top()));
    // Capped at half the shorter side so that corners never overlap: a 40 x 10 box with radius 8
    // gets 5. At radius 0 the curves shrink to points and leave a plain rectangle.
    const float rr = std::min({radio, float(r.width()) / 2, float(r.height()) / 2});
    const float k = rr * 0.5523f; // a quarter circle as a Bézier curve
    HPDF_Page p = d->pagina;
    HPDF_Page_MoveTo(p, x0 + rr, y0);
    HPDF_Page_LineTo(p, x1 - rr, y0);
    HPDF_Page_CurveTo(p, x1 - rr + k, y0, x1, y0 + rr - k, x1, y0 + rr);
    HPDF_Page_LineTo(p, x1, y1 - rr);
    HPDF_Page_CurveTo(p, x1, y1 - rr + k, x1 - rr + k, y1, x1 - rr, y1);
    HPDF_Page_LineTo(p, x0 + rr, y1);
    HPDF_Page_CurveTo(p, x0 + rr - k, y1, x0, y1 - rr + k, x0, y1 - rr);
    HPDF_Page_LineTo(p, x0, y0 + rr);
    HPDF_Page_CurveTo(p, x0, y0 + rr - k, x0 + rr - k, y0, x0 + rr, y0);
    HPDF_Page_Fill(p);
}

QSizeF LienzoPdf::tamanoImagen(const QByteArray &bytes, const QSizeF &caja)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader lector(&buffer);
    const QSize s = lector.size();
    if (!s.isValid() || s.isEmpty())
        return {};
    // Small images grow too: in a 50 x 50 box, 200 x 100 becomes 50 x 25 and 10 x 10 becomes 50 x
    // 50.
    return QSizeF(s).scaled(caja, Qt::KeepAspectRatio);
}

bool LienzoPdf::imagen(const QByteArray &bytes, const QRectF &caja)
{
    const QSizeF tam = tamanoImagen(bytes, caja.size());
    if (tam.isEmpty())
        return false;
    // Without a page the answer rests on the image's size alone; its pixels are not decoded.
    if (!d->pagina)
        return true;
    HPDF_Image img = nullptr;
    d->fallo.enImagen = true;
    d->fallo.imagenFallida = false;
    if (esJpeg(bytes))
        img = HPDF_LoadJpegImageFromMem(d->pdf, reinterpret_cast<const HPDF_BYTE *>(bytes.constData()),
                                        HPDF_UINT(bytes.size()));
    if (!img) {
        // Any other kind (or a JPEG libharu refuses) as a plain 8-bit PNG.
        const QImage leida = QImage::fromData(bytes);
        if (!leida.isNull()) {
            QByteArray png;
            QBuffer salida(&png);
            salida.open(QIODevice::WriteOnly);
            leida.convertToFormat(leida.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
                    .save(&salida, "PNG");
            // libharu keeps its error state and refuses further work on the document until it is
            // cleared, so a failed JPEG attempt would sink this one too.
            HPDF_ResetError(d->pdf);
            d->fallo.imagenFallida = false;
            img = HPDF_LoadPngImageFromMem(d->pdf, reinterpret_cast<const HPDF_BYTE *>(png.constData()),
                                           HPDF_UINT(png.size()));
        }
    }
    const bool cargada = img && !d->fallo.imagenFallida;
    // Switched off before drawing, so that an error from placing the image counts against the
    // document.
    d->fallo.enImagen = false;
    if (!cargada) {
        HPDF_ResetError(d->pdf);
        return false;
    }
    const float arriba = float(caja.top() + (caja.height() - tam.height()) / 2);
    // libharu takes the image's lower left corner, so its height is added before the flip.
    HPDF_Page_DrawImage(d->pagina, img, float(caja.left()), Datos::y(arriba + float(tam.height())),
                        float(tam.width()), float(tam.height()));
    return true;
}

QByteArray LienzoPdf::bytes()
{
    if (!d->pdf)
        throw AppError(QStringLiteral("El documento no se dibujó."));
    // Saving can fail too, so the record is read again afterwards.
    if (d->fallo.codigo == HPDF_OK)
        HPDF_SaveToStream(d->pdf);
    if (d->fallo.codigo != HPDF_OK)
        throw AppError(QStringLiteral("No se pudo armar el PDF (error %1/%2).")
                               .arg(QString::number(d->fallo.codigo, 16))
                               .arg(d->fallo.detalle));
    QByteArray out(qsizetype(HPDF_GetStreamSize(d->pdf)), Qt::Uninitialized);
    // Goes in as the room available and comes back as the bytes actually read, to which the array
    // is then cut.
    HPDF_UINT32 leidos = HPDF_UINT32(out.size());
    HPDF_ReadFromStream(d->pdf, reinterpret_cast<HPDF_BYTE *>(out.data()), &leidos);
    out.truncate(qsizetype(leidos));
    if (out.isEmpty())
        throw AppError(QStringLiteral("No se pudo armar el PDF."));
    return out;
}
