/*
 * Builds PDF bytes with libharu from a tree of blocks. At a given width alto() measures a block,
 * dibujar() paints it from its top left corner and partir() splits it into a part that fits and a
 * rest, either of which may be null. paginaUnica() and paginas() measure and cut the blocks, then
 * paint them through a Lienzo, which turns distances from the page's top into PDF's bottom-up
 * coordinates; guardar() yields the bytes. libharu reports errors to alFallar(), which records
 * them in Privado, where the constructor, guardar() and the image loader look.
 */
#include "core/documents/documento_pdf.h"

#include "core/errors.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QMutex>
#include <QTemporaryDir>

#include <hpdf.h>
#include <hpdf_objects.h>
#include <hpdf_streams.h>
#include <qrencode.h>

#include <algorithm>
#include <array>
#include <cmath>

namespace documento {

namespace {

constexpr float kInterlineado = 1.2f; // line height, times the size
constexpr float kAscenso = 0.93f; // from the top of a line to its baseline, times the size (PT Sans)

const char *const kRegular = ":/assets/fonts/PT_Sans-Web-Regular.ttf";
const char *const kNegrita = ":/assets/fonts/PT_Sans-Web-Bold.ttf";

// libharu reads fonts from files only: the resources are copied once per run into a private folder
// (documents may be built on several threads at once).
QString archivoDeFuente(const char *recurso)
{
    // Shared by all documents of the run; the folder and its copies are removed when the program
    // ends normally.
    static QTemporaryDir carpeta;
    static QHash<QString, QString> copiados;
    static QMutex cerrojo;
    // Held until the copy is complete, so a second thread asking for the same font waits instead
    // of getting the path of a half-written file.
    const QMutexLocker bajoLlave(&cerrojo);
    const QString nombre = QString::fromLatin1(recurso);
    // A copy that has vanished from the temporary folder is made again.
    if (const auto it = copiados.constFind(nombre); it != copiados.cend() && QFile::exists(*it))
        return *it;
    QFile origen(nombre);
    if (!carpeta.isValid() || !origen.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("No se encontró la letra del documento (%1).").arg(nombre.section(u'/', -1)));
    // Only the last part of the resource path is kept: ":/assets/fonts/PT_Sans-Web-Bold.ttf"
    // becomes "PT_Sans-Web-Bold.ttf" in the folder.
    const QString destino = carpeta.filePath(nombre.section(u'/', -1));
    QFile salida(destino);
    if (!salida.open(QIODevice::WriteOnly | QIODevice::Truncate) || salida.write(origen.readAll()) < 0)
        throw AppError(QStringLiteral("No se pudo preparar la letra del documento."));
    // Closing flushes the buffered bytes, which must be on disk before libharu opens the path.
    salida.close();
    copiados.insert(nombre, destino);
    return destino;
}

void alFallar(HPDF_STATUS codigo, HPDF_STATUS detalle, void *datos);

// The text of a ToUnicode map for a font written with libharu's UTF-8 encoding. There the code of
// each character is its own UTF-16 unit (two bytes, Identity-H) and libharu writes as the font's
// ToUnicode a copy of the encoding's CMap (a "begincidrange" from codes to CIDs), which is not a
// ToUnicode map: readers warn and guess. This one maps every code of the Basic Multilingual Plane
// but the surrogates to the same character, one "bfrange" per first byte (a range may only vary
// in its last byte), at most 100 ranges to a block.
QByteArray mapaToUnicode()
{
    QByteArray rangos;
    int enBloque = 0;
    QByteArray bloque;
    const auto cerrarBloque = [&]() {
        // Without this test a count that ends exactly on a full block would add an empty block at
        // the end.
        if (enBloque == 0)
            return;
        // A block starts with its number of ranges, so its lines are gathered first and written
        // once the count is known.
        rangos += QByteArray::number(enBloque) + " beginbfrange\n" + bloque + "endbfrange\n";
        bloque.clear();
        enBloque = 0;
    };
    // 256 first bytes less the 8 surrogate ones give 248 ranges, written as blocks of 100, 100 and
    // 48.
    for (int alto = 0; alto < 0x100; ++alto) {
        if (alto >= 0xD8 && alto <= 0xDF)
            continue; // surrogate halves: no character of their own
        const QByteArray h = QByteArray::number(alto, 16).rightJustified(2, '0').toUpper();
        // For a first byte of 0x20 this adds "<2000> <20FF> <2000>": the codes 2000 to 20FF map to
        // the characters from 2000 on.
        bloque += '<' + h + "00> <" + h + "FF> <" + h + "00>\n";
        if (++enBloque == 100)
            cerrarBloque();
    }
    // Writes the last block, which holds fewer than 100 ranges.
    cerrarBloque();
    return QByteArrayLiteral("/CIDInit /ProcSet findresource begin\n"
                             "12 dict begin\n"
                             "begincmap\n"
                             "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                             "/CMapName /Adobe-Identity-UCS def\n"
                             "/CMapType 2 def\n"
                             "1 begincodespacerange\n"
                             "<0000> <FFFF>\n"
                             "endcodespacerange\n")
            + rangos
            + QByteArrayLiteral("endcmap\n"
                                "CMapName currentdict /CMap defineresource pop\n"
                                "end\n"
                                "end\n");
}

// Puts mapaToUnicode() in the place of the ToUnicode stream libharu made for `fuente`. libharu has
// no call for it: the font and its streams are dictionaries of its object layer (hpdf_objects.h).
// False when the font has no such stream or it could not be written.
bool corregirToUnicode(HPDF_Font fuente)
{
    // The text is the same for every font, so it is built once; the initialisation of a static
    // local is thread-safe.
    static const QByteArray mapa = mapaToUnicode();
    auto *cmap = static_cast<HPDF_Dict>(HPDF_Dict_GetItem(static_cast<HPDF_Dict>(fuente), "ToUnicode", HPDF_OCLASS_DICT));
    if (!cmap || !cmap->stream)
        return false;
    // What described the encoding's CMap; a ToUnicode stream needs none of it.
    for (const char *clave : {"Type", "CMapName", "CIDSystemInfo"})
        HPDF_Dict_RemoveElement(cmap, clave); // an absent one is left as it is
    // Empties the stream first, so the new map takes the place of the old text instead of
    // following it.
    HPDF_MemStream_FreeData(cmap->stream);
    return HPDF_Stream_Write(cmap->stream, reinterpret_cast<const HPDF_BYTE *>(mapa.constData()), HPDF_UINT(mapa.size()))
            == HPDF_OK;
}

// The Windows-1252 byte of a character of the Basic Multilingual Plane (the encoding of the standard
// fonts): ASCII and Latin-1 as they are, the typographic extras of 0x80-0x9F at their places,
// anything else "?".
char byteCp1252(char16_t c)
{
    // The gap from 0x80 to 0x9F holds control characters in Unicode; they are not in the table
    // below and end as "?".
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF))
        return char(c);
    // The entry at index i is the character of byte 0x80 + i. U+2019 is at index 18 and gives
    // 0x92. A 0 marks a byte without a character and is never matched, since character 0 is
    // answered above.
    static const char16_t extras[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    const auto *hit = std::find(std::begin(extras), std::end(extras), c);
    return hit != std::end(extras) ? char(0x80 + (hit - std::begin(extras))) : '?';
}

QByteArray cp1252(const QString &texto)
{
    // One byte for each UTF-16 unit, so the sizes are equal and every byte is written by the loop.
    QByteArray out(texto.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < texto.size(); ++i)
        out[i] = byteCp1252(texto[i].unicode());
    return out;
}

} // namespace

// The state behind a Documento. libharu holds its address as the user data of alFallar(), so it
// must stay in place until pdf is freed.
struct Documento::Privado
{
    HPDF_Doc pdf = nullptr;
    Letra letra = Letra::PtSans;
    // Index 0 is the regular face and 1 the bold one, as in the other arrays here.
    HPDF_Font fuentes[2] = {nullptr, nullptr};
    float ascensos[2] = {kAscenso, kAscenso}; // from a line's top to its baseline, times the size
    QHash<char32_t, float> anchos[2]; // per 1000 units of size
    // The same for the first 256 characters (nearly every one a Spanish text has), looked up by
    // index: wrapping and aligning measure every character of every line. Negative: not measured.
    std::array<std::array<float, 256>, 2> anchosLatinos = [] {
        std::array<std::array<float, 256>, 2> a;
        for (auto &fuente : a)
            fuente.fill(-1);
        return a;
    }();
    // The first error reported outside image loading; a document with one is refused by guardar().
    HPDF_STATUS fallo = HPDF_OK;
    HPDF_STATUS detalle = 0;
    // While an image is being loaded its errors are only noted for that image.
    bool enImagen = false;
    bool imagenFallida = false;
    // A null value records an image that could not be loaded, so it is not tried again at every
    // drawing.
    QHash<QByteArray, HPDF_Image> imagenes; // each image is embedded once, however often drawn

    // Width of one character in thousandths of the size, measured on first use and then taken from
    // the array or, from 256 on, from the hash.
    float anchoCaracter(int f, char32_t c)
    {
        if (c < 256) {
            // A reference into the array, so that the assignment below also fills the cache.
            float &ancho = anchosLatinos[f][c];
            if (ancho < 0)
                ancho = medirCaracter(f, c);
            return ancho;
        }
        auto it = anchos[f].constFind(c);
        if (it != anchos[f].cend())
            return *it;
        const float ancho = medirCaracter(f, c);
        anchos[f].insert(c, ancho);
        return ancho;
    }

    float medirCaracter(int f, char32_t c) const
    {
        // The same encoding that Lienzo::texto() writes; with another, measured and drawn widths
        // would differ. The euro sign is one byte for Helvetica and three for PT Sans.
        const QByteArray codigo = letra == Letra::Helvetica ? QByteArray(1, byteCp1252(char16_t(c)))
                                                             : QString::fromUcs4(&c, 1).toUtf8();
        const HPDF_TextWidth w = HPDF_Font_TextWidth(fuentes[f], reinterpret_cast<const HPDF_BYTE *>(codigo.constData()),
                                                     HPDF_UINT(codigo.size()));
        return float(w.width);
    }
};

namespace {

// Only records and returns: the failure becomes an AppError later, in C++ code, so that no
// exception has to cross libharu's C functions.
void alFallar(HPDF_STATUS codigo, HPDF_STATUS detalle, void *datos)
{
    auto *d = static_cast<Documento::Privado *>(datos);
    // An image that cannot be read costs the document that image, not the whole file.
    if (d->enImagen) {
        d->imagenFallida = true;
        return;
    }
    // The first error is kept, as later ones may only follow from it. HPDF_STREAM_EOF merely says
    // that a read came to the end of a stream.
    if (d->fallo == HPDF_OK && codigo != HPDF_STREAM_EOF) {
        d->fallo = codigo;
        d->detalle = detalle;
    }
}

// ---- Blocks ----

// What a composite block measured last: its height at one width (blocks are laid out at one width
// over and over while a page is laid out and drawn).
struct Medida
{
    // No real width is negative, so the first request measures. Width is the only key: a block
    // measured with one document must not be reused with another whose font differs.
    float ancho = -1;
    float alto = 0;
};

void dibujarLineas(Documento &doc, Lienzo &l, const QStringList &lineas, const Estilo &estilo, Alineacion alineacion,
                   float x, float y, float ancho)
{
    for (const QString &linea : lineas) {
        float xl = x;
        if (alineacion != Alineacion::Izquierda) {
            // The room left beside the line: 200 wide with a line of 120 leaves 80, so the line
            // moves by 80 to the right or by 40 to the centre. Left-aligned lines skip the
            // measuring.
            const float libre = ancho - doc.ancho(linea, estilo);
            xl += alineacion == Alineacion::Derecha ? libre : libre / 2;
        }
        l.texto(estilo, xl, y, linea);
        y += doc.altoLinea(estilo);
    }
}

// How many lines of `estilo` fit in `alto`.
qsizetype lineasQueCaben(const Documento &doc, const Estilo &estilo, float alto)
{
    // The 0.01 absorbs rounding: with lines of 12, a height of 35.995 that should be 36 still
    // takes 3 lines, not 2.
    return qsizetype(std::floor((alto + 0.01f) / doc.altoLinea(estilo)));
}

// Lines already wrapped: a part of a text cut at a page break.
class Renglones final : public Bloque
{
public:
    Renglones(QStringList lineas, Estilo e, Alineacion a) : lineas_(std::move(lineas)), estilo_(e), alineacion_(a) { }
    // The width is not used, because the lines are fixed. A part must therefore be drawn at the
    // width it was wrapped for.
    float alto(Documento &doc, float) const override { return float(lineas_.size()) * doc.altoLinea(estilo_); }
    void dibujar(Documento &doc, Lienzo &l, float x, float y, float ancho) const override
    {
        dibujarLineas(doc, l, lineas_, estilo_, alineacion_, x, y, ancho);
    }
    Partes partir(Documento &doc, float, float alto) const override { return cortar(doc, lineas_, estilo_, alineacion_, alto); }

    // Also used by Texto for its first cut. Five lines of 12 in a height of 40 give three lines
    // above and two in the rest.
    static Partes cortar(Documento &doc, const QStringList &lineas, const Estilo &estilo, Alineacion alineacion, float alto)
    {
        const qsizetype caben = lineasQueCaben(doc, estilo, alto);
        // Not even one line fits: with nothing above, the caller can move the text to another
        // page.
        if (caben <= 0)
            return {nullptr, std::make_shared<Renglones>(lineas, estilo, alineacion)};
        if (caben >= lineas.size())
            return {std::make_shared<Renglones>(lineas, estilo, alineacion), nullptr};
        return {std::make_shared<Renglones>(lineas.first(caben), estilo, alineacion),
                std::make_shared<Renglones>(lineas.sliced(caben), estilo, alineacion)};
    }

private:
    QStringList lineas_;
    Estilo estilo_;
    Alineacion alineacion_;
};

class Texto final : public Bloque
{
public:
    // Cleaned once here, so that wrapping, measuring and drawing all work on the same characters.
    Texto(QString t, Estilo e, Alineacion a) : texto_(textoImprimible(t)), estilo_(e), alineacion_(a) { }
    float alto(Documento &doc, float ancho) const override
    {
        // An empty text is still one line high, since Documento::lineas() returns at least one
        // line for each paragraph.
        return float(lineas(doc, ancho).size()) * doc.altoLinea(estilo_);
    }
    void dibujar(Documento &doc, Lienzo &l, float x, float y, float ancho) const override
    {
        dibujarLineas(doc, l, lineas(doc, ancho), estilo_, alineacion_, x, y, ancho);
    }
    Partes partir(Documento &doc, float ancho, float alto) const override
    {
        // The parameter hides the method's name, hence this->. shared_from_this() needs the block
        // to be owned by a shared_ptr, which the functions that make blocks see to.
        if (this->alto(doc, ancho) <= alto)
            return {shared_from_this(), nullptr};
        return Renglones::cortar(doc, lineas(doc, ancho), estilo_, alineacion_, alto);
    }

private:
    // Wrapped once per width.
    const QStringList &lineas(Documento &doc, float ancho) const
    {
        // An exact comparison is enough: a page hands its blocks the same computed width each
        // time, and a mismatch only means wrapping again.
        if (ancho != anchoEnvuelto_) {
            lineas_ = doc.lineas(texto_, estilo_, ancho);
            anchoEnvuelto_ = ancho;
        }
        return lineas_;
    }

    QString texto_;
    Estilo estilo_;
    Alineacion alineacion_;
    mutable float anchoEnvuelto_ = -1;
    mutable QStringList lineas_;
};

// Blocks one under the other, with hueco_ between neighbours.
class Columna final : public Bloque
{
public:
    Columna(QList<BloqueP> hijos, float hueco) : hueco_(hueco)
    {
        // Null children, such as the result of imagen() for unreadable bytes, are dropped here, so
        // they add no gap and the other methods need no test.
        for (BloqueP &h : hijos) {
            if (h)
                hijos_.append(std::move(h));
        }
    }
    float alto(Documento &doc, float ancho) const override
    {
        if (medida_.ancho != ancho) {
            float total = 0;
            for (const BloqueP &h : hijos_)
                total += h->alto(doc, ancho);
            // Gaps count only between children: three of height 10 with a gap of 4 take 38. The
            // max keeps an empty column at 0 instead of a negative height.
            medida_ = {ancho, total + hueco_ * float(std::max<qsizetype>(0, hijos_.size() - 1))};
        }
        return medida_.alto;
    }
    void dibujar(Documento &doc, Lienzo &l, float x, float y, float ancho) const override
    {
        for (const BloqueP &h : hijos_) {
            h->dibujar(doc, l, x, y, ancho);
            y += h->alto(doc, ancho) + hueco_;
        }
    }
    // The children that fit go whole; the first that does not is cut at what is left.
    Partes partir(Documento &doc, float ancho, float alto) const override
    {
        if (this->alto(doc, ancho) <= alto)
            return {shared_from_this(), nullptr};
        float y = 0;
        qsizetype i = 0;
        // Three children of 30 with a gap of 5 in a height of 80: two fit and y ends at 70, so the
        // third is offered the remaining 10.
        for (; i < hijos_.size(); ++i) {
            const float h = hijos_[i]->alto(doc, ancho);
            if (y + h > alto)
                break;
            y += h + hueco_;
        }
        QList<BloqueP> arriba = hijos_.first(i);
        QList<BloqueP> resto = hijos_.sliced(i);
        // y already includes the gap before the child to be cut. When that gap uses up the room,
        // the child goes whole to the rest.
        if (const float libre = alto - y; libre > 0 && !resto.isEmpty()) {
            // The child decides: a text gives some lines, while a block that cannot be cut returns
            // itself as the rest and the list stays as it was.
            const Partes p = resto.first()->partir(doc, ancho, libre);
            if (p.arriba)
                arriba.append(p.arriba);
            if (p.resto)
                resto.first() = p.resto;
            else
                resto.removeFirst();
        }
        // Nothing fits here, so the column is handed back whole instead of making an empty part.
        if (arriba.isEmpty())
            return {nullptr, shared_from_this()};
        return {std::make_shared<Columna>(std::move(arriba), hueco_),
                resto.isEmpty() ? nullptr : std::make_shared<Columna>(std::move(resto), hueco_)};
    }

private:
    QList<BloqueP> hijos_;
    float hueco_;
    mutable Medida medida_;
};

// Blank height. With the inherited partir() it is not cut: it either fits or goes to the next
// page.
class Espacio final : public Bloque
{
public:
    explicit Espacio(float alto) : alto_(alto) { }
    float alto(Documento &, float) const override { return alto_; }
    void dibujar(Documento &, Lienzo &, float, float, float) const override { }

private:
    float alto_;
};

class Divisor final : public Bloque
{
public:
    Divisor(Rgb color, float grosor, float margen) : color_(color), grosor_(grosor), margen_(margen) { }
    // A margin of 4 and a thickness of 1 give a height of 9.
    float alto(Documento &, float) const override { return 2 * margen_ + grosor_; }
    void dibujar(Documento &, Lienzo &l, float x, float y, float ancho) const override
    {
        // A stroke is centred on its coordinates, so half the thickness is added to keep it
        // between the two margins.
        const float yl = y + margen_ + grosor_ / 2;
        l.linea(x, yl, x + ancho, yl, color_, grosor_);
    }

private:
    Rgb color_;
    float grosor_;
    float margen_;
};

// A QR code encoded when the block is made, so a text that does not fit fails there and not during
// drawing. The symbol fills its square to the edges; the blank border that readers need has to
// come from the layout around it.
class Qr final : public Bloque
{
public:
    Qr(const QString &texto, float lado) : lado_(lado)
    {
        const QByteArray utf8 = texto.toUtf8();
        // Version 0 lets libqrencode pick the smallest symbol that holds the text at correction
        // level M.
        QRcode *code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
        // Level L corrects less damage but holds more: the largest symbol takes 2331 bytes at M
        // and 2953 at L, so a text of 2500 bytes succeeds only here.
        if (!code)
            code = QRcode_encodeString(utf8.constData(), 0, QR_ECLEVEL_L, QR_MODE_8, 1);
        if (!code)
            throw AppError(QStringLiteral("El texto del código QR es demasiado largo (%1 bytes; entran 2953).")
                                   .arg(utf8.size()));
        ancho_ = code->width;
        modulos_.resize(qsizetype(code->width) * code->width);
        // The lowest bit of each byte tells whether the module is dark; the other bits describe
        // its role in the symbol.
        for (int i = 0; i < code->width * code->width; ++i)
            modulos_[i] = (code->data[i] & 1) != 0;
        // The modules have been copied, so the library's symbol can go.
        QRcode_free(code);
    }
    float alto(Documento &, float) const override { return lado_; }
    void dibujar(Documento &, Lienzo &l, float x, float y, float) const override
    {
        // The size of one module: a side of 58 with 29 modules gives 2.
        const float m = lado_ / float(ancho_);
        // One rectangle per run of dark modules in a row.
        for (int fila = 0; fila < ancho_; ++fila) {
            int c = 0;
            while (c < ancho_) {
                if (!modulos_[fila * ancho_ + c]) {
                    ++c;
                    continue;
                }
                // Modules 3 to 6 dark become one rectangle that starts at 3 * m and is 4 * m wide,
                // which keeps the page's stream short.
                const int inicio = c;
                while (c < ancho_ && modulos_[fila * ancho_ + c])
                    ++c;
                // A hair wider than the module so that neighbouring runs leave no seam.
                l.rectangulo(x + float(inicio) * m, y + float(fila) * m, float(c - inicio) * m + 0.01f, m + 0.01f, &kNegro,
                             nullptr, 0);
            }
        }
    }

private:
    float lado_;
    int ancho_ = 0;
    QList<bool> modulos_;
};

class Imagen final : public Bloque
{
public:
    Imagen(QByteArray bytes, QSizeF tam, float ancho, float alto)
        : bytes_(std::move(bytes)), tam_(tam), ancho_(ancho), alto_(alto) { }
    // The reserved height, not that of the scaled picture, so the layout does not depend on the
    // picture's proportions.
    float alto(Documento &, float) const override { return alto_; }
    void dibujar(Documento &, Lienzo &l, float x, float y, float) const override
    {
        // Centred in the reserved height: a picture 40 high in 60 starts 10 lower. It keeps to the
        // left, and if it cannot be loaded the space stays blank.
        l.imagen(bytes_, x, y + (alto_ - float(tam_.height())) / 2, float(tam_.width()), float(tam_.height()));
    }

private:
    QByteArray bytes_;
    QSizeF tam_;
    float ancho_;
    float alto_;
};

// The lines of a ruled row (none when `grosor` is 0).
struct Reglas
{
    float grosor = 0;
    Rgb color = kNegro;
};

// Cells side by side, as high as the tallest one. repartir() settles the widths, and measuring,
// drawing and cutting all use it so that they agree.
class FilaDocumento final : public Bloque
{
public:
    FilaDocumento(QList<Celda> celdas, float hueco, Vertical v, Reglas reglas = {})
        : celdas_(std::move(celdas)), hueco_(hueco), vertical_(v), reglas_(reglas)
    { }
    float alto(Documento &doc, float ancho) const override
    {
        if (medida_.ancho != ancho) {
            const QList<float> anchos = repartir(ancho);
            float h = 0;
            // A cell without a block adds no height but keeps its width, so the cells after it
            // stay in their columns.
            for (qsizetype i = 0; i < celdas_.size(); ++i) {
                if (celdas_[i].bloque)
                    h = std::max(h, celdas_[i].bloque->alto(doc, anchos[i]));
            }
            medida_ = {ancho, h};
        }
        return medida_.alto;
    }
    void dibujar(Documento &doc, Lienzo &l, float x, float y, float ancho) const override
    {
        const QList<float> anchos = repartir(ancho);
        const float total = alto(doc, ancho);
        if (reglas_.grosor > 0) {
            // The strokes are centred on the row's edges, so two ruled rows with no gap between
            // them draw their common line in the same place.
            l.linea(x, y, x + ancho, y, reglas_.color, reglas_.grosor);
            l.linea(x, y + total, x + ancho, y + total, reglas_.color, reglas_.grosor);
            float xl = x;
            l.linea(xl, y, xl, y + total, reglas_.color, reglas_.grosor);
            for (const float a : anchos) {
                // The vertical line falls at the start of the next cell; filaReglada() passes no
                // gap, so it is also the end of this one.
                xl += a + hueco_;
                l.linea(xl, y, xl, y + total, reglas_.color, reglas_.grosor);
            }
        }
        for (qsizetype i = 0; i < celdas_.size(); ++i) {
            if (celdas_[i].bloque) {
                // Half of the cell's spare height when centred: a cell of 20 in a row of 50 starts
                // 15 lower.
                const float dy = vertical_ == Vertical::Centro ? (total - celdas_[i].bloque->alto(doc, anchos[i])) / 2 : 0;
                celdas_[i].bloque->dibujar(doc, l, x, y + dy, anchos[i]);
            }
            x += anchos[i] + hueco_;
        }
    }
    // Every cell cut at the same height, each keeping its place: a cell that fits stays whole above
    // (an empty cell below), a cell that cannot put anything above goes whole below, a cell that
    // names the row (enCadaParte) goes whole on both or, when it does not fit, keeps the row whole.
    // Both parts are aligned at the top.
    Partes partir(Documento &doc, float ancho, float alto) const override
    {
        if (this->alto(doc, ancho) <= alto)
            return {shared_from_this(), nullptr};
        const QList<float> anchos = repartir(ancho);
        // Both parts start as copies of the row, so widths, weights and repeated cells are already
        // in place and only the cut blocks are replaced.
        QList<Celda> arriba = celdas_;
        QList<Celda> resto = celdas_;
        bool algoArriba = false;
        for (qsizetype i = 0; i < celdas_.size(); ++i) {
            const BloqueP &b = celdas_[i].bloque;
            if (celdas_[i].enCadaParte) {
                if (b && b->alto(doc, anchos[i]) > alto)
                    return {nullptr, shared_from_this()};
                // Left untouched in both copies, which is what repeats the cell.
                continue;
            }
            Partes p {nullptr, nullptr};
            // Cells of 20 and 100 cut at 60: the first stays whole above and leaves a null block
            // below, the second is asked to split at 60.
            if (b)
                p = b->alto(doc, anchos[i]) <= alto ? Partes {b, nullptr} : b->partir(doc, anchos[i], alto);
            arriba[i].bloque = p.arriba;
            resto[i].bloque = p.resto;
            algoArriba = algoArriba || p.arriba;
        }
        // Repeated cells do not count as progress: a part holding only them would leave a rest as
        // long as before, and the page loop would not end.
        if (!algoArriba)
            return {nullptr, shared_from_this()};
        // Centring would shift each cut cell by a different amount, so both parts are set to the
        // top whatever the row had.
        return {std::make_shared<FilaDocumento>(std::move(arriba), hueco_, Vertical::Arriba, reglas_),
                std::make_shared<FilaDocumento>(std::move(resto), hueco_, Vertical::Arriba, reglas_)};
    }

private:
    QList<float> repartir(float ancho) const
    {
        // In a width of 300 with gaps of 10, a fixed cell of 80 and weights 1 and 3, the fixed
        // part is 20 + 80 = 100; the other 200 are shared as 50 and 150.
        float fijo = hueco_ * float(std::max<qsizetype>(0, celdas_.size() - 1));
        float pesos = 0;
        for (const Celda &c : celdas_) {
            if (c.ancho > 0)
                fijo += c.ancho;
            else
                pesos += c.peso;
        }
        // When the fixed cells alone exceed the width, the weighted ones get 0 and the fixed ones
        // keep their size, passing the row's right edge.
        const float libre = std::max(0.0f, ancho - fijo);
        QList<float> out;
        // The test on pesos avoids a division by zero when the cells without a fixed width weigh
        // nothing.
        for (const Celda &c : celdas_)
            out.append(c.ancho > 0 ? c.ancho : (pesos > 0 ? libre * c.peso / pesos : 0));
        return out;
    }

    QList<Celda> celdas_;
    float hueco_;
    Vertical vertical_;
    Reglas reglas_;
    mutable Medida medida_;
};

// A block inside padding, with an optional background and border. The content is measured, drawn
// and cut at interior(), so the three agree.
class Caja final : public Bloque
{
public:
    Caja(BloqueP hijo, Marco m) : hijo_(std::move(hijo)), m_(m) { }
    float alto(Documento &doc, float ancho) const override
    {
        if (medida_.ancho != ancho)
            medida_ = {ancho, (hijo_ ? hijo_->alto(doc, interior(ancho)) : 0) + marcoVertical()};
        return medida_.alto;
    }
    void dibujar(Documento &doc, Lienzo &l, float x, float y, float ancho) const override
    {
        const float h = alto(doc, ancho);
        // Rounded corners are drawn only for a background without a border; with a border the
        // radius is ignored.
        if (m_.radio > 0 && m_.conFondo && m_.borde <= 0) {
            l.rectanguloRedondeado(x, y, ancho, h, m_.radio, m_.fondo);
        } else if (m_.conFondo || m_.borde > 0) {
            // Moved in by half the border, so the outer edge of the centred stroke falls on the
            // box's own edge.
            l.rectangulo(x + m_.borde / 2, y + m_.borde / 2, ancho - m_.borde, h - m_.borde,
                         m_.conFondo ? &m_.fondo : nullptr, m_.borde > 0 ? &m_.colorBorde : nullptr, m_.borde);
        }
        if (hijo_)
            hijo_->dibujar(doc, l, x + m_.borde + m_.relleno, y + m_.borde + vertical(), interior(ancho));
    }
    // The content cut at what the frame leaves; each part in a frame of its own.
    Partes partir(Documento &doc, float ancho, float alto) const override
    {
        if (this->alto(doc, ancho) <= alto)
            return {shared_from_this(), nullptr};
        // Each part carries its own padding and border, so their full height comes off the room
        // before the content is cut.
        const float libre = alto - marcoVertical();
        if (!hijo_ || libre <= 0)
            return {nullptr, shared_from_this()};
        const Partes p = hijo_->partir(doc, interior(ancho), libre);
        // A frame around nothing is not drawn: the box goes whole to the next page.
        if (!p.arriba)
            return {nullptr, shared_from_this()};
        return {std::make_shared<Caja>(p.arriba, m_), p.resto ? std::make_shared<Caja>(p.resto, m_) : nullptr};
    }

private:
    // A negative rellenoVertical means the same padding as at the sides.
    float vertical() const { return m_.rellenoVertical >= 0 ? m_.rellenoVertical : m_.relleno; }
    // Padding of 8 and a border of 1 take 18 in height.
    float marcoVertical() const { return 2 * vertical() + 2 * m_.borde; }
    // Kept at 0 or more, so that a narrow box does not hand its content a negative width.
    float interior(float ancho) const { return std::max(0.0f, ancho - 2 * (m_.relleno + m_.borde)); }

    BloqueP hijo_;
    Marco m_;
    mutable Medida medida_;
};

} // namespace

// The default for blocks that cannot be cut: all above when it fits, otherwise all in the rest.
Partes Bloque::partir(Documento &doc, float ancho, float alto) const
{
    if (this->alto(doc, ancho) <= alto)
        return {shared_from_this(), nullptr};
    return {nullptr, shared_from_this()};
}

BloqueP texto(const QString &t, Estilo estilo, Alineacion alineacion)
{
    return std::make_shared<Texto>(t, estilo, alineacion);
}
BloqueP columna(QList<BloqueP> hijos, float hueco) { return std::make_shared<Columna>(std::move(hijos), hueco); }
BloqueP espacio(float alto) { return std::make_shared<Espacio>(alto); }
BloqueP divisor(Rgb color, float grosor, float margen) { return std::make_shared<Divisor>(color, grosor, margen); }
BloqueP qr(const QString &t, float lado) { return std::make_shared<Qr>(t, lado); }
BloqueP fila(QList<Celda> celdas, float hueco, Vertical vertical)
{
    return std::make_shared<FilaDocumento>(std::move(celdas), hueco, vertical);
}
BloqueP filaReglada(QList<Celda> celdas, float grosor, Rgb color)
{
    // No gap and top alignment, so that the rules of neighbouring cells are one line.
    return std::make_shared<FilaDocumento>(std::move(celdas), 0, Vertical::Arriba, Reglas {grosor, color});
}
BloqueP caja(BloqueP hijo, Marco marco) { return std::make_shared<Caja>(std::move(hijo), marco); }
// Returns null for bytes whose size cannot be read; columns, cells and boxes accept a null block.
// Only the size is asked for here, as the picture itself is loaded at the first drawing.
BloqueP imagen(const QByteArray &bytes, float ancho, float alto)
{
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader lector(&buffer);
    const QSize s = lector.size();
    if (!s.isValid() || s.isEmpty())
        return nullptr;
    // The largest size within the given box that keeps the proportions: 400 x 200 in 100 x 100
    // becomes 100 x 50.
    return std::make_shared<Imagen>(bytes, QSizeF(s).scaled(QSizeF(ancho, alto), Qt::KeepAspectRatio), ancho, alto);
}

// Leaves only characters of a single UTF-16 unit, which the code that measures and encodes unit by
// unit relies on. Line breaks stay, as Documento::lineas() splits at them; tabs and other control
// characters become spaces.
QString textoImprimible(const QString &texto)
{
    QString out;
    out.reserve(texto.size());
    // Walks whole code points, so a character outside the Basic Multilingual Plane gives one "?"
    // and not two.
    for (const char32_t c : texto.toUcs4()) {
        if (c == u'\n')
            out.append(QChar(u'\n'));
        else if (c < 0x20 || (c >= 0x7F && c < 0xA0))
            out.append(QChar(u' '));
        else if (c > 0xFFFF || (c >= 0xD800 && c <= 0xDFFF))
            out.append(QChar(u'?'));
        else
            out.append(QChar(char16_t(c)));
    }
    return out;
}

// ---- Document ----

Documento::Documento(Letra letra) : d(std::make_unique<Privado>())
{
    d->letra = letra;
    if (letra == Letra::Helvetica) {
        // The second argument comes back to alFallar() as its datos.
        d->pdf = HPDF_New(&alFallar, d.get());
        if (!d->pdf)
            throw AppError(QStringLiteral("No se pudo crear el documento."));
        // Nothing is embedded and the pages are short: their streams stay as written, which
        // costs little room and most of the time of a small document.
        const char *const nombres[2] = {"Helvetica", "Helvetica-Bold"};
        for (int i = 0; i < 2; ++i) {
            d->fuentes[i] = HPDF_GetFont(d->pdf, nombres[i], "WinAnsiEncoding");
            // Helvetica states its ascent in thousandths of the size; PT Sans keeps kAscenso.
            if (d->fuentes[i])
                d->ascensos[i] = float(HPDF_Font_GetAscent(d->fuentes[i])) / 1000.0f;
        }
        // The destructor does not run when the constructor throws, so the libharu document is
        // freed here first.
        if (d->fallo != HPDF_OK || !d->fuentes[0] || !d->fuentes[1]) {
            const HPDF_STATUS codigo = d->fallo;
            HPDF_Free(d->pdf);
            d->pdf = nullptr;
            throw AppError(QStringLiteral("No se pudo cargar la letra del documento (error %1).").arg(codigo, 0, 16));
        }
        return;
    }
    // The files are prepared before HPDF_New(), so if this throws there is no libharu document to
    // free.
    const QString regular = archivoDeFuente(kRegular);
    const QString negrita = archivoDeFuente(kNegrita);
    d->pdf = HPDF_New(&alFallar, d.get());
    if (!d->pdf)
        throw AppError(QStringLiteral("No se pudo crear el documento."));
    HPDF_SetCompressionMode(d->pdf, HPDF_COMP_ALL);
    // Must come before the "UTF-8" encoder is named, because this call is what registers it.
    HPDF_UseUTFEncodings(d->pdf);
    HPDF_SetCurrentEncoder(d->pdf, "UTF-8");
    const QByteArray rutas[2] = {QFile::encodeName(regular), QFile::encodeName(negrita)};
    bool mapas = true;
    for (int i = 0; i < 2; ++i) {
        // HPDF_TRUE embeds the font in the file, so a reader needs no copy of its own. The
        // returned name is the one HPDF_GetFont() takes.
        const char *nombre = HPDF_LoadTTFontFromFile(d->pdf, rutas[i].constData(), HPDF_TRUE);
        d->fuentes[i] = nombre ? HPDF_GetFont(d->pdf, nombre, "UTF-8") : nullptr;
        // Stays false after one failure. It is tracked apart because corregirToUnicode() can fail
        // without libharu reporting an error.
        mapas = mapas && d->fuentes[i] && corregirToUnicode(d->fuentes[i]);
    }
    if (d->fallo != HPDF_OK || !d->fuentes[0] || !d->fuentes[1] || !mapas) {
        const HPDF_STATUS codigo = d->fallo;
        HPDF_Free(d->pdf);
        d->pdf = nullptr;
        throw AppError(QStringLiteral("No se pudo cargar la letra del documento (error %1).").arg(codigo, 0, 16));
    }
}

Documento::~Documento()
{
    // Runs before d is destroyed, so the user data of alFallar() is still there while libharu
    // frees its objects. pdf is null only if the constructor gave up.
    if (d->pdf)
        HPDF_Free(d->pdf);
}

// Adds the widths of the single characters: a sum of 2500 units at size 10 is 25.
float Documento::ancho(const QString &texto, const Estilo &estilo)
{
    const int f = estilo.negrita ? 1 : 0;
    float total = 0;
    for (const QChar c : texto)
        total += d->anchoCaracter(f, c.unicode());
    return total * estilo.tam / 1000.0f;
}

float Documento::altoLinea(const Estilo &estilo) const { return estilo.tam * kInterlineado; }

// Wraps greedily: each word goes on the current line if it fits with one space before it,
// otherwise it starts the next. Runs of blanks count as one space, and those at the ends of a
// paragraph are dropped.
QStringList Documento::lineas(const QString &texto, const Estilo &estilo, float ancho)
{
    // Widths are summed in the font's units (per 1000 of the size) and scaled once, as ancho() does.
    const int f = estilo.negrita ? 1 : 0;
    const float escala = estilo.tam / 1000.0f;
    const float espacio = d->anchoCaracter(f, u' ') * escala;
    QStringList out;
    for (const QStringView parrafo : QStringView(texto).tokenize(u'\n')) {
        QString linea;
        float anchoLinea = 0;
        const qsizetype n = parrafo.size();
        qsizetype i = 0;
        while (true) {
            // Skips leading and repeated blanks; when only blanks are left the paragraph is done.
            while (i < n && parrafo[i].isSpace())
                ++i;
            if (i == n)
                break;
            const qsizetype inicio = i;
            float unidades = 0;
            while (i < n && !parrafo[i].isSpace())
                unidades += d->anchoCaracter(f, parrafo[i++].unicode());
            const QStringView palabra = parrafo.sliced(inicio, i - inicio);
            const float w = unidades * escala;
            // The first word of a line needs no space. With a line of 60, a space of 3 and a word
            // of 30, the width becomes 93.
            const float conEsta = linea.isEmpty() ? w : anchoLinea + espacio + w;
            if (conEsta <= ancho) {
                if (!linea.isEmpty())
                    linea += u' ';
                linea += palabra;
                anchoLinea = conEsta;
                continue;
            }
            // The word does not fit, so the line so far is finished, whichever way the word is
            // placed.
            if (!linea.isEmpty())
                out.append(linea);
            if (w <= ancho) {
                linea = palabra.toString();
                anchoLinea = w;
                continue;
            }
            // A word wider than the line: broken, in one pass, before the character that passes
            // the width (one character a line at least); its last piece starts the next line.
            qsizetype desde = 0;
            float tramo = 0;
            for (qsizetype k = 0; k < palabra.size(); ++k) {
                const float c = d->anchoCaracter(f, palabra[k].unicode());
                // Five characters of 10 in a width of 25 break as 2, 2 and 1. The test k > desde
                // keeps a width narrower than the first character from giving an empty piece.
                if (k > desde && (tramo + c) * escala > ancho) {
                    out.append(palabra.sliced(desde, k - desde).toString());
                    desde = k;
                    tramo = 0;
                }
                tramo += c;
            }
            linea = palabra.sliced(desde).toString();
            // The last piece is an open line, so the next word may still join it.
            anchoLinea = tramo * escala;
        }
        // Adds the paragraph's last line; for a blank paragraph this is an empty line, which keeps
        // its height.
        out.append(linea);
    }
    return out;
}

// Makes each page as high as its content and starts another only beyond kAltoMaximo. Pages are
// added to the libharu document and not removed, so one Documento serves for one file.
QByteArray Documento::paginaUnica(float ancho, float margen, const BloqueP &contenido)
{
    const float interior = ancho - 2 * margen;
    const float cabe = kAltoMaximo - 2 * margen;
    BloqueP resto = contenido;
    while (resto) {
        BloqueP pagina = resto;
        resto = nullptr;
        if (pagina->alto(*this, interior) > cabe) {
            // The rest goes through the loop again and may be cut more than once.
            const Partes p = pagina->partir(*this, interior, cabe);
            if (!p.arriba)
                throw AppError(QStringLiteral("No se pudo armar el documento: una parte no entra en una página."));
            pagina = p.arriba;
            resto = p.resto;
        }
        HPDF_Page page = HPDF_AddPage(d->pdf);
        HPDF_Page_SetWidth(page, ancho);
        // The tolerance in lineasQueCaben() can leave a part a hair higher than the room, so the
        // page's height is capped.
        HPDF_Page_SetHeight(page, std::min(pagina->alto(*this, interior) + 2 * margen, kAltoMaximo));
        // Made after the height is set, because the canvas measures every y from that height.
        Lienzo lienzo(*this, page, HPDF_Page_GetHeight(page));
        pagina->dibujar(*this, lienzo, margen, margen, interior);
    }
    return guardar();
}

QByteArray Documento::paginas(TamanoPagina tamano, const BloqueP &cabecera, const BloqueP &pie, const QList<Pieza> &cuerpo)
{
    // A fixed footer is wrapped as a function that ignores the page number and the count.
    return paginas(tamano, cabecera, Pie([pie](int, int) { return pie; }), cuerpo);
}

QByteArray Documento::paginas(TamanoPagina tamano, const BloqueP &cabecera, const Pie &pie, const QList<Pieza> &cuerpo)
{
    const float interior = tamano.ancho - 2 * tamano.margen;
    const float altoCabecera = cabecera ? cabecera->alto(*this, interior) : 0;
    // The number of pages is not known yet, so the footer is measured as page 1 of 1. It should
    // have the same height on every page, since the body's limit is worked out from this one.
    const BloqueP primerPie = pie ? pie(1, 1) : nullptr;
    const float altoPie = primerPie ? primerPie->alto(*this, interior) : 0;
    const float arriba = tamano.margen + altoCabecera;
    // A height of 842, a margin of 40, a header of 60 and a footer of 20 put the body between 100
    // and 782.
    const float abajo = tamano.alto - tamano.margen - altoPie;
    // Less than 24 units of body height is refused before any block is placed.
    if (abajo - arriba < 24)
        throw AppError(QStringLiteral("No se pudo armar el documento: el encabezado y el pie no dejan lugar en la página."));

    // The layout first: every block with its page and its top, so that each footer knows the count.
    struct Colocado
    {
        int pagina;
        float y;
        BloqueP bloque;
    };
    // Filled in page order, since pagina only grows; the drawing loop below depends on that.
    QList<Colocado> colocados;
    int pagina = 0;
    float y = arriba;
    float inicio = arriba; // where the current page's body starts (under a repeated header)
    for (const Pieza &p : cuerpo) {
        if (!p.bloque)
            continue;
        const float altoRepetir = p.repetir ? p.repetir->alto(*this, interior) : 0;
        // The piece's heading goes right above each of its parts.
        const float altoTitulo = p.titulo ? p.titulo->alto(*this, interior) : 0;
        // Places the part, under its heading if it has one, and leaves y at the part's top; the
        // caller adds its height when more follows on the page.
        const auto colocar = [&](const BloqueP &parte) {
            if (p.titulo) {
                colocados.append({pagina, y, p.titulo});
                y += altoTitulo;
            }
            colocados.append({pagina, y, parte});
        };
        // Moves to the top of a new page. The piece's repetir block goes there first, also when
        // the piece is moved whole; on the page where the piece begins without a break it is not
        // added.
        const auto otraPagina = [&]() {
            ++pagina;
            y = arriba;
            if (p.repetir) {
                colocados.append({pagina, y, p.repetir});
                y += altoRepetir;
            }
            inicio = y;
        };
        BloqueP resto = p.bloque;
        while (resto) {
            const float alto = resto->alto(*this, interior);
            const float h = alto + altoTitulo;
            // With a body from 100 to 782 and y at 700, a piece of 200 does not fit but would on
            // its own page, so it moves; one of 900 is cut at the 82 left.
            if (y + h <= abajo) {
                colocar(resto);
                y += alto;
                break;
            }
            // What fits on a page of its own moves whole; what does not is cut at the page's foot.
            if (y > inicio && h <= abajo - arriba - altoRepetir) {
                otraPagina();
                continue;
            }
            // The heading is placed above the part as well, so its height comes off the room
            // offered.
            const Partes partes = resto->partir(*this, interior, abajo - y - altoTitulo);
            if (partes.arriba) {
                colocar(partes.arriba);
                // Null when partir() put everything above, which ends the loop.
                resto = partes.resto;
            } else if (y <= inicio) {
                // Already at the top of the body with nothing placed: another page would offer the
                // same room, and the loop would never end.
                throw AppError(QStringLiteral("No se pudo armar el documento: una parte no entra en una página."));
            }
            // A rest continues on a new page. Without one, partes.arriba is certain to be set, and
            // the next piece follows below it.
            if (resto)
                otraPagina();
            else
                y += partes.arriba->alto(*this, interior);
        }
    }

    // Pages are counted from 0 while laying out. An empty body still gives one page, with its
    // header and footer.
    const int total = pagina + 1;
    qsizetype siguiente = 0;
    for (int n = 0; n < total; ++n) {
        HPDF_Page page = HPDF_AddPage(d->pdf);
        HPDF_Page_SetWidth(page, tamano.ancho);
        HPDF_Page_SetHeight(page, tamano.alto);
        Lienzo lienzo(*this, page, tamano.alto);
        if (cabecera)
            cabecera->dibujar(*this, lienzo, tamano.margen, tamano.margen, interior);
        // The footer is asked for again, now with its real number and the final count.
        if (const BloqueP p = pie ? pie(n + 1, total) : nullptr)
            p->dibujar(*this, lienzo, tamano.margen, abajo, interior);
        // siguiente carries on from page to page, so each placed block is drawn once.
        for (; siguiente < colocados.size() && colocados[siguiente].pagina == n; ++siguiente)
            colocados[siguiente].bloque->dibujar(*this, lienzo, tamano.margen, colocados[siguiente].y, interior);
    }
    return guardar();
}

// Writes the document to libharu's memory stream and copies it out. The drawing calls are not
// checked one by one; an error any of them reported is found here.
QByteArray Documento::guardar()
{
    HPDF_SaveToStream(d->pdf);
    QByteArray bytes(qsizetype(HPDF_GetStreamSize(d->pdf)), Qt::Uninitialized);
    // Goes in as the buffer's capacity and comes back as the number of bytes read, which must
    // match for the file to be whole.
    HPDF_UINT32 leidos = HPDF_UINT32(bytes.size());
    HPDF_ReadFromStream(d->pdf, reinterpret_cast<HPDF_BYTE *>(bytes.data()), &leidos);
    if (d->fallo != HPDF_OK || leidos != HPDF_UINT32(bytes.size()) || bytes.isEmpty())
        throw AppError(QStringLiteral("No se pudo armar el documento (error %1/%2).").arg(d->fallo, 0, 16).arg(d->detalle));
    return bytes;
}

// ---- Canvas ----

void Lienzo::texto(const Estilo &estilo, float x, float y, const QString &linea)
{
    if (linea.isEmpty())
        return;
    auto *page = static_cast<HPDF_Page>(pagina_);
    const int f = estilo.negrita ? 1 : 0;
    // Must match the encoding in medirCaracter() and the one the font was opened with.
    const QByteArray codigos = doc_.d->letra == Letra::Helvetica ? cp1252(linea) : linea.toUtf8();
    // libharu accepts text output only between BeginText and EndText.
    HPDF_Page_BeginText(page);
    HPDF_Page_SetFontAndSize(page, doc_.d->fuentes[f], estilo.tam);
    HPDF_Page_SetRGBFill(page, estilo.color.r, estilo.color.g, estilo.color.b);
    // PDF places text by its baseline, measured from the bottom: on a page of 800, y 100 at size
    // 10 with an ascent of 0.93 gives 690.7.
    HPDF_Page_TextOut(page, x, altoPagina_ - y - estilo.tam * doc_.d->ascensos[f], codigos.constData());
    HPDF_Page_EndText(page);
}

void Lienzo::rectangulo(float x, float y, float ancho, float alto, const Rgb *relleno, const Rgb *borde, float grosor)
{
    auto *page = static_cast<HPDF_Page>(pagina_);
    // Colours and line width are set before the path begins, as libharu refuses them while a path
    // is open.
    if (relleno)
        HPDF_Page_SetRGBFill(page, relleno->r, relleno->g, relleno->b);
    if (borde) {
        HPDF_Page_SetRGBStroke(page, borde->r, borde->g, borde->b);
        HPDF_Page_SetLineWidth(page, grosor);
    }
    // PDF takes the lower left corner, so the height is subtracted as well as y.
    HPDF_Page_Rectangle(page, x, altoPagina_ - y - alto, ancho, alto);
    // A path has to be painted or ended before other drawing calls, hence EndPath when there is
    // neither fill nor border.
    if (relleno && borde)
        HPDF_Page_FillStroke(page);
    else if (relleno)
        HPDF_Page_Fill(page);
    else if (borde)
        HPDF_Page_Stroke(page);
    else
        HPDF_Page_EndPath(page);
}

void Lienzo::rectanguloRedondeado(float x, float y, float ancho, float alto, float radio, Rgb relleno)
{
    auto *p = static_cast<HPDF_Page>(pagina_);
    HPDF_Page_SetRGBFill(p, relleno.r, relleno.g, relleno.b);
    const float x0 = x, x1 = x + ancho;
    const float y0 = altoPagina_ - y - alto, y1 = altoPagina_ - y; // bottom and top in PDF space
    // Capped at half of the shorter side, so opposite corners do not overlap: a radius of 8 in a
    // box of 40 x 10 becomes 5.
    const float rr = std::min({radio, ancho / 2, alto / 2});
    const float k = rr * 0.5523f; // a quarter circle as a Bézier curve
    // Goes round from the bottom left: each edge is a line, followed by the curve of the next
    // corner, until the path is back at its start.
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

// Draws the image stretched to the given size and returns false when it cannot be loaded. Loading
// happens once for each distinct content.
bool Lienzo::imagen(const QByteArray &bytes, float x, float y, float ancho, float alto)
{
    Documento::Privado *d = doc_.d.get();
    HPDF_Image img = d->imagenes.value(bytes, nullptr);
    // value() gives null both for an unknown image and for one that failed before; contains()
    // tells them apart, so a failed one is not loaded again.
    if (!img && !d->imagenes.contains(bytes)) {
        // From here until it is cleared, alFallar() notes errors in imagenFallida and leaves fallo
        // alone.
        d->enImagen = true;
        d->imagenFallida = false;
        // Bytes that begin with the JPEG signature are embedded as they are, without decoding and
        // compressing them again.
        if (bytes.size() > 3 && uchar(bytes[0]) == 0xFF && uchar(bytes[1]) == 0xD8 && uchar(bytes[2]) == 0xFF)
            img = HPDF_LoadJpegImageFromMem(d->pdf, reinterpret_cast<const HPDF_BYTE *>(bytes.constData()),
                                            HPDF_UINT(bytes.size()));
        if (!img || d->imagenFallida) {
            // Any other kind (or a JPEG libharu refuses) as a plain 8-bit PNG.
            img = nullptr;
            const QImage leida = QImage::fromData(bytes);
            if (!leida.isNull()) {
                QByteArray png;
                QBuffer salida(&png);
                salida.open(QIODevice::WriteOnly);
                // Reduced to 8 bits per channel, with alpha only if the image has it.
                leida.convertToFormat(leida.hasAlphaChannel() ? QImage::Format_RGBA8888 : QImage::Format_RGB888)
                        .save(&salida, "PNG");
                // libharu keeps its last error; the failed JPEG attempt is cleared so that it does
                // not affect the PNG one.
                HPDF_ResetError(d->pdf);
                d->imagenFallida = false;
                img = HPDF_LoadPngImageFromMem(d->pdf, reinterpret_cast<const HPDF_BYTE *>(png.constData()),
                                               HPDF_UINT(png.size()));
            }
        }
        // A handle that came with a reported error is not used.
        if (d->imagenFallida)
            img = nullptr;
        d->enImagen = false;
        // Without this reset an image error would stay in the libharu document and make later
        // calls and the saving fail.
        HPDF_ResetError(d->pdf);
        d->imagenes.insert(bytes, img);
    }
    if (!img)
        return false;
    // PDF places an image by its lower left corner.
    HPDF_Page_DrawImage(static_cast<HPDF_Page>(pagina_), img, x, altoPagina_ - y - alto, ancho, alto);
    return true;
}

// Both ends are measured from the page's top, and the stroke is centred on the line between them,
// half its thickness on each side.
void Lienzo::linea(float x0, float y0, float x1, float y1, Rgb color, float grosor)
{
    auto *page = static_cast<HPDF_Page>(pagina_);
    HPDF_Page_SetRGBStroke(page, color.r, color.g, color.b);
    HPDF_Page_SetLineWidth(page, grosor);
    HPDF_Page_MoveTo(page, x0, altoPagina_ - y0);
    HPDF_Page_LineTo(page, x1, altoPagina_ - y1);
    HPDF_Page_Stroke(page);
}

} // namespace documento
