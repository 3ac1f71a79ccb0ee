#include "services/menu_semanal_pdf.h"

#include "core/formato.h"

#include <hpdf.h>

#include <QVarLengthArray>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <type_traits>

namespace {

// The page: A4 landscape, 24 points of margin.
constexpr float kMargen = 24;
constexpr float kTitulo = 18;
constexpr float kSubtitulo = 12;
constexpr float kEspacio = 12; // between the subtitle and the table
constexpr float kCuerpo = 9; // table text
constexpr float kInterlineadoMenuSemanal = 1.2f; // line height, times the font size
constexpr float kRelleno = 5; // inner space of a cell
constexpr float kPrimeraColumna = 70;
constexpr float kLinea = 0.5f; // the grid
constexpr int kDias = 7;

// The Windows-1252 byte of a character outside ASCII and Latin-1: the typographic extras of
// 0x80-0x9F at their places, anything else "?".
char extraCp1252(char16_t c)
{
    static const char16_t extras[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};
    const auto *hit = std::find(std::begin(extras), std::end(extras), c);
    return hit != std::end(extras) ? char(0x80 + (hit - std::begin(extras))) : '?';
}

// The Windows-1252 byte of one UTF-16 unit that is neither a control character nor a surrogate:
// ASCII and Latin-1 as they are, the rest by extraCp1252.
inline char byteCp1252(char16_t c)
{
    return c < 0x80 || (c >= 0xA0 && c <= 0xFF) ? char(c) : extraCp1252(c);
}

bool esControl(char16_t c)
{
    return c < 0x20 || c == 0x7F;
}

// Walks a text by characters: a surrogate, paired or not, is one character outside Windows-1252.
template<typename Cada>
void porCaracter(QStringView texto, Cada &&cada)
{
    const qsizetype n = texto.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = texto[i].unicode();
        if (QChar::isSurrogate(c)) {
            if (QChar::isHighSurrogate(c) && i + 1 < n && QChar::isLowSurrogate(texto[i + 1].unicode()))
                ++i;
            cada(u'\uFFFD');
        } else {
            cada(c);
        }
    }
}

// Windows-1252 bytes of a text (byteCp1252); control characters become spaces.
QByteArray cp1252(QStringView texto)
{
    QByteArray out;
    out.reserve(texto.size());
    porCaracter(texto, [&](char16_t c) { out.append(esControl(c) ? ' ' : byteCp1252(c)); });
    return out;
}

// Collects libharu's first error; the document is checked once at the end.
struct FalloMenuSemanal
{
    HPDF_STATUS codigo = HPDF_OK;
    HPDF_STATUS detalle = 0;
};

void alFallarMenuSemanal(HPDF_STATUS codigo, HPDF_STATUS detalle, void *datos)
{
    auto *fallo = static_cast<FalloMenuSemanal *>(datos);
    if (fallo->codigo == HPDF_OK && codigo != HPDF_STREAM_EOF) {
        fallo->codigo = codigo;
        fallo->detalle = detalle;
    }
}

// A font at a size, with the widths of its 256 characters learnt on first use (libharu looks each
// character up in a list every time).
class Fuente
{
public:
    Fuente(HPDF_Font fuente, float tamano)
        : fuente(fuente), tamano(tamano), ascenso_(float(HPDF_Font_GetAscent(fuente)) * tamano / 1000.0f)
    {
        anchos_.fill(-1);
    }

    float ancho(QByteArrayView texto) const
    {
        float total = 0;
        for (const char c : texto) {
            float &w = anchos_[uchar(c)];
            if (w < 0) {
                const HPDF_BYTE b = HPDF_BYTE(c);
                w = float(HPDF_Font_TextWidth(fuente, &b, 1).width) * tamano / 1000.0f;
            }
            total += w;
        }
        return total;
    }
    // From the top of a line to its baseline.
    float ascenso() const { return ascenso_; }
    float alto() const { return tamano * kInterlineadoMenuSemanal; }

    HPDF_Font fuente;
    float tamano;

private:
    float ascenso_;
    mutable std::array<float, 256> anchos_;
};

// The lines of a text in `ancho`: its own line breaks kept, words wrapped, a word longer than the
// width broken where it must. Words are what lies between spaces and control characters; each is
// measured once, and a line's width is the sum of its words and spaces (the standard fonts have no
// kerning here). Linear in the length of the text.
QList<QByteArray> lineas(QStringView texto, const Fuente &f, float ancho)
{
    // The text in Windows-1252, every separator a space and the line breaks kept. The lines are then
    // put together in this same buffer: a line's end never passes the word being read.
    QVarLengthArray<char, 512> bytes(texto.size());
    char *escrito = bytes.data();
    porCaracter(texto, [&](char16_t c) {
        if (c > 0x20 && c < 0x7F)
            *escrito++ = char(c);
        else
            *escrito++ = c == u'\n' ? '\n' : QChar::isSpace(c) || esControl(c) ? ' ' : byteCp1252(c);
    });
    char *p = bytes.data();
    char *const fin = escrito;
    const bool variosParrafos = std::find(p, fin, '\n') != fin;

    QList<QByteArray> out;
    out.reserve(4);
    const float espacio = f.ancho(" ");
    while (true) {
        char *linea = nullptr;
        qsizetype largo = 0;
        float anchoLinea = 0;
        // The words up to the end of the paragraph.
        while (true) {
            while (p != fin && *p == ' ')
                ++p;
            char *inicio = p;
            while (p != fin && *p != ' ' && *p != '\n')
                ++p;
            if (p == inicio)
                break;
            qsizetype n = p - inicio;
            float w = f.ancho(QByteArrayView(inicio, n));
            const float conEsta = largo == 0 ? w : anchoLinea + espacio + w;
            if (conEsta <= ancho) {
                if (largo == 0) {
                    linea = inicio;
                    largo = n;
                } else {
                    linea[largo] = ' ';
                    std::memmove(linea + largo + 1, inicio, size_t(n));
                    largo += 1 + n;
                }
                anchoLinea = conEsta;
                continue;
            }
            if (largo > 0)
                out.append(QByteArray(linea, largo));
            if (w > ancho) {
                // Broken in one pass before the character that passes the width (one character a
                // line at least); the last piece starts the next line.
                char *desde = inicio;
                float tramo = 0;
                for (char *k = inicio; k != inicio + n; ++k) {
                    const float c = f.ancho(QByteArrayView(k, 1));
                    if (k > desde && tramo + c > ancho) {
                        out.append(QByteArray(desde, k - desde));
                        desde = k;
                        tramo = 0;
                    }
                    tramo += c;
                }
                n -= desde - inicio;
                inicio = desde;
                w = tramo;
            }
            linea = inicio;
            largo = n;
            anchoLinea = w;
        }
        if (largo > 0 || !variosParrafos)
            out.append(QByteArray(linea, largo));
        if (p == fin)
            break;
        ++p; // the line break
    }
    // Blank lines at the end take no room.
    while (out.size() > 1 && out.last().trimmed().isEmpty())
        out.removeLast();
    return out;
}

class Pagina
{
public:
    explicit Pagina(HPDF_Page pagina) : pagina_(pagina) { }

    // Inside a text object; the font is set only when it changes.
    void texto(const Fuente &f, float x, float yArriba, const QByteArray &texto)
    {
        if (texto.isEmpty())
            return;
        if (actual_ != &f) {
            HPDF_Page_SetFontAndSize(pagina_, f.fuente, f.tamano);
            actual_ = &f;
        }
        HPDF_Page_TextOut(pagina_, x, yArriba - f.ascenso(), texto.constData());
    }
    // Lines one under the other, f.alto() apart: the page's text leading must be that. From the
    // first line with text on, each next line is written where the leading puts it.
    void renglones(const Fuente &f, float x, float yArriba, const QList<QByteArray> &ls)
    {
        qsizetype i = 0;
        for (; i < ls.size() && ls[i].isEmpty(); ++i)
            yArriba -= f.alto();
        if (i == ls.size())
            return;
        texto(f, x, yArriba, ls[i]);
        while (++i < ls.size())
            HPDF_Page_ShowTextNextLine(pagina_, ls[i].constData());
    }
    void finTexto() { actual_ = nullptr; }

private:
    HPDF_Page pagina_;
    const Fuente *actual_ = nullptr;
};

// The dish of each day and meal (day by day, the meals in their order): the first of the diet in the
// list; none where the list has none.
QList<const QString *> platosDeLaSemana(const MenuSemanalDoc &doc, const QList<Opcion> &comidas)
{
    QList<const QString *> platos(kDias * comidas.size(), nullptr);
    std::array<QString, kDias> fechas;
    for (int d = 0; d < kDias; ++d)
        fechas[d] = fechaIso(doc.lunes.addDays(d));
    for (const MenuModel &m : doc.menus) {
        if (m.dieta != doc.dieta)
            continue;
        const auto dia = std::find(fechas.cbegin(), fechas.cend(), m.fecha);
        const auto comida = std::find_if(comidas.cbegin(), comidas.cend(),
                                         [&](const Opcion &o) { return o.valor == m.comida; });
        if (dia == fechas.cend() || comida == comidas.cend())
            continue;
        const QString *&plato = platos[(dia - fechas.cbegin()) * comidas.size() + (comida - comidas.cbegin())];
        if (!plato)
            plato = &m.descripcion;
    }
    return platos;
}

} // namespace

QByteArray menuSemanalPdf(const MenuSemanalDoc &doc)
{
    FalloMenuSemanal fallo;
    const std::unique_ptr<std::remove_pointer_t<HPDF_Doc>, decltype(&HPDF_Free)> pdf(
            HPDF_New(&alFallarMenuSemanal, &fallo), &HPDF_Free);
    if (!pdf)
        throw AppError(QStringLiteral("No se pudo crear el PDF del menú."));

    HPDF_Font regular = HPDF_GetFont(pdf.get(), "Helvetica", "WinAnsiEncoding");
    HPDF_Font negrita = HPDF_GetFont(pdf.get(), "Helvetica-Bold", "WinAnsiEncoding");
    if (fallo.codigo != HPDF_OK || !regular || !negrita)
        throw AppError(QStringLiteral("No se pudo preparar el PDF del menú (error %1).").arg(fallo.codigo, 0, 16));

    // A4 landscape.
    constexpr float anchoPagina = 841.89f;
    constexpr float altoPagina = 595.276f;
    const Fuente titulo {negrita, kTitulo};
    const Fuente subtitulo {regular, kSubtitulo};
    const Fuente cuerpo {regular, kCuerpo};
    const Fuente encabezado {negrita, kCuerpo};
    const float ancho = anchoPagina - 2 * kMargen;
    const float util = altoPagina - 2 * kMargen; // a page's height inside its margins

    // Title and subtitle, wrapped.
    const QString comercio = doc.comercio.value_or(QString()).trimmed();
    QString sub = QStringLiteral("Menú de la semana del ") + fechaCorta(doc.lunes) + QStringLiteral(" al ")
            + fechaCorta(doc.lunes.addDays(kDias - 1));
    if (doc.dieta != QLatin1String("General"))
        sub += QStringLiteral(" · Dieta ") + doc.dieta;

    // The table's columns: the day, then the five meals sharing the rest.
    const QList<Opcion> &comidas = comidasMenu();
    const int columnas = 1 + int(comidas.size());
    QList<float> xs {kMargen, kMargen + kPrimeraColumna};
    const float anchoComida = (ancho - kPrimeraColumna) / float(comidas.size());
    for (int c = 1; c < columnas; ++c)
        xs.append(xs.last() + anchoComida);
    const auto anchoTexto = [&](int c) { return xs[c + 1] - xs[c] - 2 * kRelleno; };

    // Every cell's lines: the day's name, then its meals.
    const float altoEncabezado = encabezado.alto() + 2 * kRelleno;
    const QList<const QString *> platos = platosDeLaSemana(doc, comidas);
    QList<QList<QList<QByteArray>>> celdas; // [day][column] → lines
    for (int d = 0; d < kDias; ++d) {
        const QDate dia = doc.lunes.addDays(d);
        QList<QList<QByteArray>> fila;
        fila.append(lineas(QString(nombreDia(dia.dayOfWeek()) + QLatin1Char(' ') + QString::number(dia.day())), cuerpo,
                           anchoTexto(0)));
        for (int c = 0; c < comidas.size(); ++c) {
            const QString *plato = platos[d * comidas.size() + c];
            fila.append(lineas(plato ? QStringView(*plato) : QStringView(), cuerpo, anchoTexto(c + 1)));
        }
        celdas.append(fila);
    }

    // The layout, page by page: the title's and subtitle's lines, then the rows under the table's
    // header (again on every page the table goes on to). A day moves whole to the next page when
    // it fits on one; a day taller than a page is cut between its lines, its name on every part.
    struct Renglon
    {
        const Fuente *fuente;
        float y; // its top, from the top of the page's margin
        QByteArray texto;
    };
    struct Tramo
    {
        int dia;
        qsizetype desde; // the meals' lines [desde, hasta)
        qsizetype hasta;
        float alto;
    };
    struct PaginaMenu
    {
        QList<Renglon> renglones;
        float yTabla = -1; // the header's top; < 0: no table on this page
        QList<Tramo> tramos;
    };
    QList<PaginaMenu> paginas(1);
    float y = 0;
    const auto otraPagina = [&]() {
        paginas.append(PaginaMenu {});
        y = 0;
    };
    const auto renglones = [&](const Fuente &f, const QString &texto) {
        for (const QByteArray &l : lineas(texto, f, ancho)) {
            if (y + f.alto() > util)
                otraPagina();
            paginas.last().renglones.append({&f, y, l});
            y += f.alto();
        }
    };
    renglones(titulo, comercio.isEmpty() ? QStringLiteral("Residencia") : comercio);
    renglones(subtitulo, sub);
    y += kEspacio;
    for (int d = 0; d < kDias; ++d) {
        const QList<QList<QByteArray>> &fila = celdas[d];
        const qsizetype nombre = fila[0].size();
        qsizetype total = 0;
        for (int c = 1; c < columnas; ++c)
            total = std::max(total, fila[c].size());
        const auto altoDe = [&](qsizetype n) { return float(std::max<qsizetype>({n, nombre, 1})) * cuerpo.alto() + 2 * kRelleno; };
        qsizetype desde = 0;
        while (true) {
            if (paginas.last().yTabla < 0) {
                if (y > 0 && y + altoEncabezado + altoDe(1) > util)
                    otraPagina();
                paginas.last().yTabla = y;
                y += altoEncabezado;
            }
            const qsizetype resto = total - desde;
            if (y + altoDe(resto) <= util) {
                paginas.last().tramos.append({d, desde, total, altoDe(resto)});
                y += altoDe(resto);
                break;
            }
            const bool conFilas = !paginas.last().tramos.isEmpty();
            const qsizetype caben = qsizetype(std::floor((util - y - 2 * kRelleno + 0.01f) / cuerpo.alto()));
            if ((conFilas && altoDe(resto) <= util - altoEncabezado) || caben < std::max<qsizetype>(nombre, 1)) {
                if (!conFilas && paginas.last().renglones.isEmpty())
                    throw AppError(QStringLiteral("No se pudo armar el PDF del menú: un día no entra en una página."));
                otraPagina();
                continue;
            }
            paginas.last().tramos.append({d, desde, desde + caben, altoDe(caben)});
            desde += caben;
            otraPagina();
        }
    }

    for (const PaginaMenu &hoja : paginas) {
        HPDF_Page page = HPDF_AddPage(pdf.get());
        HPDF_Page_SetSize(page, HPDF_PAGE_SIZE_A4, HPDF_PAGE_LANDSCAPE);
        Pagina pagina(page);
        const float tope = altoPagina - kMargen;

        HPDF_Page_BeginText(page);
        HPDF_Page_SetRGBFill(page, 0, 0, 0);
        for (const Renglon &r : hoja.renglones)
            pagina.texto(*r.fuente, kMargen, tope - r.y, r.texto);
        HPDF_Page_EndText(page);
        pagina.finTexto();
        if (hoja.yTabla < 0)
            continue;

        // Header ground and the grid.
        const float arriba = tope - hoja.yTabla;
        float abajo = arriba - altoEncabezado;
        for (const Tramo &t : hoja.tramos)
            abajo -= t.alto;
        HPDF_Page_SetRGBFill(page, 0x6B / 255.0f, 0x4E / 255.0f, 0x9B / 255.0f);
        HPDF_Page_Rectangle(page, xs.first(), arriba - altoEncabezado, ancho, altoEncabezado);
        HPDF_Page_Fill(page);
        HPDF_Page_SetRGBStroke(page, 0, 0, 0);
        HPDF_Page_SetLineWidth(page, kLinea);
        float yLinea = arriba;
        for (qsizetype r = 0; r <= hoja.tramos.size() + 1; ++r) {
            HPDF_Page_MoveTo(page, xs.first(), yLinea);
            HPDF_Page_LineTo(page, xs.last(), yLinea);
            if (r <= hoja.tramos.size())
                yLinea -= r == 0 ? altoEncabezado : hoja.tramos[r - 1].alto;
        }
        for (const float x : xs) {
            HPDF_Page_MoveTo(page, x, arriba);
            HPDF_Page_LineTo(page, x, abajo);
        }
        HPDF_Page_Stroke(page);

        // Header texts, centred, white; then the days.
        HPDF_Page_BeginText(page);
        HPDF_Page_SetRGBFill(page, 1, 1, 1);
        for (int c = 0; c < comidas.size(); ++c) {
            const QByteArray etiqueta = cp1252(comidas[c].etiqueta);
            const float x = xs[c + 1] + (xs[c + 2] - xs[c + 1] - encabezado.ancho(etiqueta)) / 2;
            pagina.texto(encabezado, x, arriba - kRelleno, etiqueta);
        }
        HPDF_Page_SetRGBFill(page, 0, 0, 0);
        HPDF_Page_SetTextLeading(page, cuerpo.alto());
        float yFila = arriba - altoEncabezado;
        for (const Tramo &t : hoja.tramos) {
            const QList<QList<QByteArray>> &fila = celdas[t.dia];
            pagina.renglones(cuerpo, xs[0] + kRelleno, yFila - kRelleno, fila[0]);
            for (int c = 1; c < columnas; ++c) {
                const QList<QByteArray> &ls = fila[c];
                const qsizetype desde = std::min(t.desde, ls.size());
                pagina.renglones(cuerpo, xs[c] + kRelleno, yFila - kRelleno,
                                 ls.sliced(desde, std::min(t.hasta, ls.size()) - desde));
            }
            yFila -= t.alto;
        }
        HPDF_Page_EndText(page);
    }

    // The bytes.
    HPDF_SaveToStream(pdf.get());
    QByteArray bytes(qsizetype(HPDF_GetStreamSize(pdf.get())), Qt::Uninitialized);
    HPDF_UINT32 leidos = HPDF_UINT32(bytes.size());
    HPDF_ReadFromStream(pdf.get(), reinterpret_cast<HPDF_BYTE *>(bytes.data()), &leidos);
    if (fallo.codigo != HPDF_OK || leidos != HPDF_UINT32(bytes.size()))
        throw AppError(QStringLiteral("No se pudo armar el PDF del menú (error %1/%2).")
                               .arg(fallo.codigo, 0, 16)
                               .arg(fallo.detalle));
    return bytes;
}

QString nombreArchivoMenu(QDate lunes)
{
    return QStringLiteral("Menu ") + fechaIso(lunes) + QStringLiteral(".pdf");
}
