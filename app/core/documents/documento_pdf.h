#pragma once
// The small document kit every PDF of the program is written with: a document in its letters (the
// kit's two embedded fonts, PT Sans regular and bold, UTF-8, so any description prints; or the PDF
// standard Helvetica and Helvetica-Bold, see Letra), blocks that measure themselves for a width,
// draw at a place and cut themselves at a height (wrapping text, columns, rows, a ruled table's
// rows, framed boxes with square or rounded corners, dividers, QR codes, images), and the two ways
// of laying them on paper: a page as tall as its content (a roll ticket, going on over further pages
// past the tallest page a PDF may have) or pages of a fixed size whose body flows from page to page
// under a header and over a footer that repeat on every page (the footer may number the pages:
// "Página 2 de 3"). Nothing is ever cut off: a piece taller than the room a page has is cut between
// its lines and goes on on the next page, and what cannot be laid out makes the document refuse
// (AppError) rather than leave anything out.
//
//     documento::Documento doc;                         // throws AppError when the fonts are missing
//     auto cuerpo = documento::columna({documento::texto("Hola", {12, true})});
//     QByteArray pdf = doc.paginaUnica(226.77f, 8, cuerpo);
//
// Sizes are PDF points, y grows downwards from the top of the page (the kit turns it around).
// libharu's failures are collected by the document and reported once, as an AppError, when the bytes
// are asked for; no exception ever crosses libharu. Wrapping is linear in the length of the text, and
// each block lays itself out once per width. A document and its blocks belong to one thread (any
// one: documents are built off the window's thread).

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>

namespace documento {

struct Rgb
{
    float r = 0, g = 0, b = 0;
    // From 0-255 components.
    static constexpr Rgb de(int r, int g, int b) { return Rgb {float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f}; }
    bool operator==(const Rgb &) const = default;
};

inline constexpr Rgb kNegro {};
inline constexpr Rgb kBlanco {1, 1, 1};

struct Estilo
{
    float tam = 10;
    bool negrita = false;
    Rgb color = kNegro;
};

enum class Alineacion { Izquierda, Centro, Derecha };
enum class Vertical { Arriba, Centro };

// The letters of a document. PtSans: the kit's own, embedded, written as UTF-8 (any character of the
// Basic Multilingual Plane prints). Helvetica: the PDF standard Helvetica and Helvetica-Bold, not
// embedded, written in Windows-1252 (accents, ñ, ¿, ¡, €, typographic quotes); any other character
// prints as "?".
enum class Letra { PtSans, Helvetica };

class Lienzo;
class Documento;

class Bloque;
using BloqueP = std::shared_ptr<const Bloque>;

// A block cut at a height: `arriba` the part that fits (none when nothing of it does), `resto` the
// part that goes on (none when all of it fits).
struct Partes
{
    BloqueP arriba;
    BloqueP resto;
};

// A piece of a page: measured for a width, drawn with its top-left corner at (x, y), and cut at a
// height for a page break. Blocks are made with std::make_shared (the factories below).
class Bloque : public std::enable_shared_from_this<Bloque>
{
public:
    virtual ~Bloque() = default;
    virtual float alto(Documento &doc, float ancho) const = 0;
    virtual void dibujar(Documento &doc, Lienzo &lienzo, float x, float y, float ancho) const = 0;
    // The block cut so that its first part is `alto` tall at most. Text is cut between its lines,
    // columns, rows and boxes through their contents; a block that cannot be cut (a QR code, an
    // image, a divider, a space) gives no first part and itself as the rest.
    virtual Partes partir(Documento &doc, float ancho, float alto) const;
};

// Text that wraps at the width (its own line breaks kept; a word longer than the width is broken
// over as many lines as it needs).
BloqueP texto(const QString &texto, Estilo estilo = {}, Alineacion alineacion = Alineacion::Izquierda);
// Blocks one under the other, full width, `hueco` points between them. Null blocks are skipped.
BloqueP columna(QList<BloqueP> hijos, float hueco = 0);
// Empty space.
BloqueP espacio(float alto);
// A horizontal line across the width, with `margen` points above and below.
BloqueP divisor(Rgb color, float grosor = 0.5f, float margen = 4);
// The QR code of a text (UTF-8), `lado` points square, black on the page: at error correction M, or
// L when M cannot hold the text. Throws AppError when not even L can (more than 2,953 bytes).
BloqueP qr(const QString &texto, float lado);
// An image (JPEG, PNG or anything else QImage reads) scaled to fit inside a box `ancho` x `alto`
// keeping its proportions, at the box's left edge and centred vertically; the block is the box.
// Null when the bytes are no readable image; an image the PDF writer then refuses is left out.
BloqueP imagen(const QByteArray &bytes, float ancho, float alto);

// One cell of a row: a fixed width, or a share (`peso`) of what the fixed cells leave.
struct Celda
{
    BloqueP bloque;
    float ancho = 0; // > 0: fixed
    float peso = 1; // used when ancho is 0
    bool enCadaParte = false; // whole on every part of the row cut at a page break (see rotulo)
};
inline Celda fija(BloqueP b, float ancho) { return Celda {std::move(b), ancho, 0}; }
inline Celda flexible(BloqueP b, float peso = 1) { return Celda {std::move(b), 0, peso}; }
// A fixed cell that names its row (a menu's day beside its dishes): when the row is cut at a page
// break it goes whole on both parts, and a row whose name does not fit in the room left is not cut
// there at all.
inline Celda rotulo(BloqueP b, float ancho) { return Celda {std::move(b), ancho, 0, true}; }
// Cells side by side with `hueco` points between them; the row is as tall as its tallest cell.
BloqueP fila(QList<Celda> celdas, float hueco = 0, Vertical vertical = Vertical::Arriba);
// A row of a ruled table: cells side by side with no space between them and lines `grosor` wide
// along the row's top and bottom and every cell's sides, centred on the edges, so that rows laid one
// under the other share their lines. The lines are drawn under the cells' content.
BloqueP filaReglada(QList<Celda> celdas, float grosor, Rgb color = kNegro);

struct Marco
{
    float relleno = 0; // inner space on the four sides
    float rellenoVertical = -1; // above and below when >= 0, else `relleno`
    float borde = 0; // line width; 0 draws none
    Rgb colorBorde = kNegro;
    bool conFondo = false;
    Rgb fondo = kBlanco;
    float radio = 0; // rounded corners of the background (a frame without border)
};
// A block inside a frame: background, border and inner space.
BloqueP caja(BloqueP hijo, Marco marco);

// One piece of a flowing body. A piece that fits on a page is never broken: it moves whole to the
// next page when the current one has no room left for it. A piece taller than a page is cut
// (Bloque::partir) and goes on over as many pages as it needs. `repetir`, when set, is drawn again at
// the top of a page the piece moved or went on to (a table's header over its continued rows).
// `titulo`, when set, is the piece's own heading: drawn right above it and kept with it (never left
// alone at a page's foot: it moves with the piece), and drawn again above every part of the piece
// that goes on on a further page (a table's header over its first row, wherever that row starts
// and over each part it is cut into).
struct Pieza
{
    BloqueP bloque;
    BloqueP repetir;
    BloqueP titulo;
};

struct TamanoPagina
{
    float ancho = 595.28f; // A4
    float alto = 841.89f;
    float margen = 32;
};

class Documento
{
public:
    // In the kit's fonts ("assets/fonts/PT_Sans-Web-Regular.ttf" and "-Bold.ttf", loaded here) or in
    // the standard Helvetica; throws AppError when the fonts cannot be read.
    explicit Documento(Letra letra = Letra::PtSans);
    ~Documento();
    Documento(const Documento &) = delete;
    Documento &operator=(const Documento &) = delete;

    // The largest page a PDF reader takes (200 inches).
    static constexpr float kAltoMaximo = 14400;

    // One page `ancho` wide and as tall as the block with its margins. Content taller than
    // kAltoMaximo goes on over further pages of that height (the last one as tall as what is left);
    // throws AppError when a part that cannot be cut is taller than that.
    QByteArray paginaUnica(float ancho, float margen, const BloqueP &contenido);
    // Pages of `tamano`: header at the top, footer at the bottom of every page and the body's pieces
    // between them (see Pieza). Throws AppError when the header and the footer leave no room for the
    // body, or a part that cannot be cut is taller than the room a page has.
    QByteArray paginas(TamanoPagina tamano, const BloqueP &cabecera, const BloqueP &pie, const QList<Pieza> &cuerpo);
    // The same with a footer that shows the page's number and the number of pages ("Página 2 de
    // 3"): the body is laid out first, then every page is drawn with its footer. The footer's
    // height is taken from the first page's (pie(1, 1)) and must not depend on the numbers.
    using Pie = std::function<BloqueP(int pagina, int paginas)>;
    QByteArray paginas(TamanoPagina tamano, const BloqueP &cabecera, const Pie &pie, const QList<Pieza> &cuerpo);

    // Measuring for the blocks.
    float ancho(const QString &texto, const Estilo &estilo);
    float altoLinea(const Estilo &estilo) const;
    // The lines of a text at a width: its own line breaks kept, runs of blanks as one, words wrapped,
    // a word wider than the width broken where it passes it (one character a line at least). Linear
    // in the length of the text.
    QStringList lineas(const QString &texto, const Estilo &estilo, float ancho);

    struct Privado;

private:
    QByteArray guardar();
    std::unique_ptr<Privado> d;
    friend class Lienzo;
};

// The page being drawn (kept by the document; blocks only call it).
class Lienzo
{
public:
    explicit Lienzo(Documento &doc, void *pagina, float altoPagina) : doc_(doc), pagina_(pagina), altoPagina_(altoPagina) { }
    void texto(const Estilo &estilo, float x, float y, const QString &linea);
    void rectangulo(float x, float y, float ancho, float alto, const Rgb *relleno, const Rgb *borde, float grosor);
    void linea(float x0, float y0, float x1, float y1, Rgb color, float grosor);
    // A filled rectangle with corners rounded by `radio`.
    void rectanguloRedondeado(float x, float y, float ancho, float alto, float radio, Rgb relleno);
    // The image of `bytes` at (x, y), `ancho` x `alto`; false (nothing drawn) when the PDF writer
    // cannot read it.
    bool imagen(const QByteArray &bytes, float x, float y, float ancho, float alto);

private:
    Documento &doc_;
    void *pagina_;
    float altoPagina_;
};

// A text safe for the document's fonts: control characters become blanks and characters beyond the
// basic plane a "?" (in Helvetica every character Windows-1252 lacks prints as "?" too).
QString textoImprimible(const QString &texto);

} // namespace documento
