/*
 * Measures, paints and hit-tests list entries described by a DatosTarjeta, as separate cards or as
 * plain rows. disponer turns a card and a width into rectangles and wrapped lines; Disposiciones
 * keeps those results; alto, the rect functions and pintar all read them from there, so heights,
 * clicks and pixels agree. paint and sizeHint take the card from the model and exchange row
 * heights with a ListaTarjetas. Fonts, colours and layouts are kept in statics without a lock, so
 * all of this belongs on the GUI thread.
 */
#include "core/widgets/tarjeta.h"

#include "core/theme/app_colors.h"
#include "core/theme/tinte.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vista_lista.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>
#include <list>
#include <unordered_map>

namespace {

// Empty strip below a card. It is counted in the height of the row, not in the card's background.
constexpr int kSeparacionTarjetas = 10;
constexpr int kRadio = 14;
constexpr int kInsignia = 40;
constexpr int kIcono = 22;
constexpr int kChevron = 22;
constexpr int kAnchoCodigo = 56;
constexpr int kEntreTextos = 2;
constexpr int kAvatar = 40;
constexpr int kAccion = 32;
constexpr int kAltoChip = 22;
constexpr int kEntreChips = 6;
constexpr int kRellenoChip = 8;
constexpr int kIconoChip = 14;
// A further action with a text: its inner margin, its icon, and the gap between two of them.
constexpr int kRellenoBoton = 14;
constexpr int kIconoBoton = 18;
constexpr int kEntreBotones = 8;
// A group heading above a row: its height (room above included) and its icon.
constexpr int kAltoGrupo = 46;
constexpr int kIconoGrupo = 22;

// The alpha held in `rgb` is replaced by `alfa`, so without a second argument the colour comes out
// opaque.
QColor colorTarjeta(QRgb rgb, qreal alfa = 1.0)
{
    QColor c = QColor::fromRgba(rgb);
    c.setAlphaF(alfa);
    return c;
}

QColor conAlfa(QColor c, qreal alfa)
{
    c.setAlphaF(alfa);
    return c;
}

// AppTheme::legible(color, fondo), worked out once for each pair of colours: rows paint the same
// few tones over and over.
QColor legible(const QColor &color, const QColor &fondo = QColor(Qt::white))
{
    // For an Rgb colour, rgba64() carries the full 16 bits of each channel, so equal keys mean
    // equal colours. Other specs would be converted on the way and skip the store.
    if (color.spec() != QColor::Rgb || fondo.spec() != QColor::Rgb)
        return AppTheme::legible(color, fondo);
    static QHash<std::pair<quint64, quint64>, QColor> hechos;
    const std::pair<quint64, quint64> clave {color.rgba64(), fondo.rgba64()};
    if (const auto it = hechos.constFind(clave); it != hechos.constEnd())
        return *it;
    return *hechos.insert(clave, AppTheme::legible(color, fondo));
}

struct Fuentes
{
    QFont titulo;
    QFont subtitulo;
    // Used for the leading code and for the text at the right end alike.
    QFont codigo;
    QFont subtituloDestacado;
    QFont chip;
    QFont avatar;
    QFont boton;
    QFont encabezado;
    QFont detalleEncabezado;
    // Changes with the application's font: layouts made with other fonts are stale.
    quint32 generacion = 0;
};

Fuentes hacerFuentes(DelegadoTarjeta::Estilo estilo)
{
    const QFont base = QApplication::font();
    // The card look sets its own pixel sizes for title and subtitle, while the row look keeps
    // those of the application. `chip` and `avatar` are not in this list: they start as default
    // fonts, which Qt also takes from the application.
    Fuentes f {base, base, base, base};
    if (estilo == DelegadoTarjeta::Estilo::tarjeta) {
        f.titulo.setPixelSize(15);
        f.subtitulo.setPixelSize(13);
    }
    f.titulo.setBold(estilo == DelegadoTarjeta::Estilo::tarjeta);
    f.codigo.setBold(true);
    f.subtituloDestacado = f.subtitulo;
    f.subtituloDestacado.setBold(true);
    f.chip.setPixelSize(12);
    f.chip.setBold(true);
    f.avatar.setPixelSize(15);
    f.avatar.setBold(true);
    f.boton = base;
    f.boton.setPixelSize(13);
    f.boton.setWeight(QFont::DemiBold);
    f.encabezado = base;
    f.encabezado.setPixelSize(20);
    f.encabezado.setBold(true);
    f.detalleEncabezado = base;
    f.detalleEncabezado.setPixelSize(14);
    return f;
}

// The fonts of a look, made again only when the application's font changes.
const Fuentes &fuentes(DelegadoTarjeta::Estilo estilo)
{
    static Fuentes hechas[2];
    static QFont bases[2];
    // One counter serves both looks. 0 is kept for fonts not made yet, so a made set has a number
    // from 1 up.
    static quint32 generaciones = 0;
    const int i = estilo == DelegadoTarjeta::Estilo::tarjeta ? 0 : 1;
    const QFont base = QApplication::font();
    // Comparing two fonts does not cover which attributes were set explicitly, so the resolve
    // masks are compared as well.
    if (hechas[i].generacion == 0 || !(bases[i] == base) || bases[i].resolveMask() != base.resolveMask()) {
        bases[i] = base;
        hechas[i] = hacerFuentes(estilo);
        hechas[i].generacion = ++generaciones;
    }
    return hechas[i];
}

// The text broken into the lines of `ancho`; at most `maximo` lines (0: all), the last one cut
// with an ellipsis when more would follow.
QStringList lineas(const QString &texto, const QFont &fuente, int ancho, int maximo)
{
    QStringList resultado;
    if (texto.isEmpty() || ancho <= 0)
        return resultado;
    const QFontMetrics medidas(fuente);
    if (texto.contains(QLatin1Char('\n'))) {
        // Each paragraph wraps on its own; the limit counts all lines.
        for (const QString &parrafo : texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            // With a limit of 3, a first paragraph of two lines leaves 1 for the next. The loop
            // has to stop at 0 instead of passing it on, because 0 means no limit to the inner
            // call.
            const int quedan = maximo > 0 ? maximo - int(resultado.size()) : 0;
            if (maximo > 0 && quedan <= 0)
                break;
            resultado << lineas(parrafo, fuente, ancho, quedan);
        }
        return resultado;
    }
    QTextLayout layout(texto, fuente);
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(opcion);
    layout.beginLayout();
    for (;;) {
        QTextLine linea = layout.createLine();
        if (!linea.isValid())
            break;
        linea.setLineWidth(ancho);
        // The last permitted line receives all the text that remains, and elidedText returns it
        // whole when it fits. With a limit of 2, the first line wraps normally and the second
        // holds the rest; with 1, nothing wraps.
        if (maximo > 0 && resultado.size() == maximo - 1) {
            resultado << medidas.elidedText(texto.mid(linea.textStart()).simplified(), Qt::ElideRight, ancho);
            break;
        }
        resultado << texto.mid(linea.textStart(), linea.textLength()).trimmed();
    }
    layout.endLayout();
    return resultado;
}

// For example, a text 60 pixels wide with an icon gives 28 for the margins, 24 for the icon and
// its gap, 60 and 4: 116 in all. pintarAccion uses the same margins and gap, so a change here has
// to be made there too.
int anchoAccion(const AccionTarjeta &a, const QFont &fuente)
{
    if (a.texto.isEmpty())
        return kAccion;
    // A little room over the text's advance: the painter's metrics may round it up.
    return 2 * kRellenoBoton + (a.icono.isEmpty() ? 0 : kIconoBoton + 6) + QFontMetrics(fuente).horizontalAdvance(a.texto) + 4;
}

// Where each part of a card goes, in a rectangle of `ancho` starting at (0, 0).
struct Disposicion
{
    QRect fondo; // the card or the row
    QRect codigo;
    QRect icono;
    QRect chevron;
    QRect final;
    QRect titulo;
    QRect subtitulo;
    QRect accion;
    // In the order of accionesExtra: pintar and the callers of rectsAccionesExtra match them by
    // index.
    QList<QRect> extras;
    QRect encabezado;
    // Each chip's place and its text (cut with an ellipsis when wider than the row).
    QList<QRect> chips;
    QStringList textosChips;
    QStringList lineasTitulo;
    QStringList lineasSubtitulo;
    // The final text as it fits its place (cut on the left when it does not).
    QString textoFinal;
    // Height of the whole row: the background, the gap under a card and the group heading, where
    // present.
    int alto = 0;
};

// Works in two passes. The first goes across: `x` moves right past the leading parts and `derecha`
// moves left past the trailing ones, and what lies between is left for the texts. Wrapping them
// there gives the height, and only then can the second pass set the vertical positions; until then
// the parts have top 0.
Disposicion disponer(const DatosTarjeta &t, DelegadoTarjeta::Estilo estilo, int ancho, const Fuentes &f)
{
    const bool esTarjeta = estilo == DelegadoTarjeta::Estilo::tarjeta;
    const QMargins relleno = esTarjeta ? QMargins(14, 12, 10, 12) : QMargins(16, 8, 16, 8);
    const int espacio = esTarjeta ? 12 : 16;
    // A badge is a 40-pixel disc around the icon; without it the icon takes 22. pintar chooses its
    // drawing with the same conditions, so the two must stay in step.
    const bool insignia = (esTarjeta && t.tinte.isValid()) || (t.insigniaIcono && t.colorIcono.isValid());
    const int ladoIcono = insignia ? kInsignia : kIcono;

    Disposicion d;
    int x = relleno.left();
    int derecha = ancho - relleno.right();
    if (!t.codigo.isEmpty()) {
        d.codigo = QRect(x, 0, kAnchoCodigo, 0);
        x += kAnchoCodigo + espacio;
    }
    if (!t.avatar.isEmpty()) {
        d.icono = QRect(x, 0, kAvatar, kAvatar);
        x += kAvatar + espacio;
    } else if (!t.icono.isEmpty()) {
        d.icono = QRect(x, 0, ladoIcono, ladoIcono);
        x += ladoIcono + espacio;
    }
    // An action takes the right end and leaves out both the chevron and the final icon. pintar
    // follows the same precedence.
    if (!t.accion.isEmpty()) {
        d.accion = QRect(derecha - kAccion, 0, kAccion, kAccion);
        derecha -= kAccion + espacio / 2;
    } else if (t.chevron || !t.iconoFinal.isEmpty()) {
        d.chevron = QRect(derecha - kChevron, 0, kChevron, kChevron);
        derecha -= kChevron + espacio;
    }
    if (!t.textoFinal.isEmpty()) {
        const QFontMetrics medidas(f.codigo);
        // The final text gets at most half of what is left. With x at 66 and derecha at 300 the
        // limit is 117, and a longer text loses its beginning. The 2 added pixels allow for
        // rounding of the measured width.
        const int anchoFinal = qMin(medidas.horizontalAdvance(t.textoFinal) + 2, qMax(1, (derecha - x) / 2));
        d.final = QRect(derecha - anchoFinal, 0, anchoFinal, medidas.height());
        d.textoFinal = medidas.elidedText(t.textoFinal, Qt::ElideLeft, anchoFinal);
        derecha -= anchoFinal + espacio;
    }
    // The further actions: beside the texts, or (narrower than the row asks) on lines of their own
    // under them, each line at the right end.
    const bool debajo = !t.accionesExtra.isEmpty() && t.anchoAccionesEnLinea > 0 && ancho < t.anchoAccionesEnLinea;
    int altoExtras = 0;
    if (!debajo) {
        // Placed from right to left, so the last action stands at the right end, and prepended so
        // that the list keeps the card's order.
        for (qsizetype i = t.accionesExtra.size() - 1; i >= 0; --i) {
            const AccionTarjeta &a = t.accionesExtra.at(i);
            const int anchoA = anchoAccion(a, f.boton);
            d.extras.prepend(QRect(derecha - anchoA, 0, anchoA, kAccion));
            const bool conTexto = !a.texto.isEmpty() || (i > 0 && !t.accionesExtra.at(i - 1).texto.isEmpty());
            // Gaps are 8 where either neighbour has a text and 2 between bare icons; after the
            // leftmost comes the gap to the texts. On a card with derecha at 300, two icons start
            // at 268 and 234, and the texts then end at 228.
            derecha -= anchoA + (i == 0 ? (a.texto.isEmpty() ? espacio / 2 : espacio) : conTexto ? kEntreBotones : 2);
        }
    } else {
        const int disponible = qMax(1, ancho - relleno.left() - relleno.right());
        QList<QList<int>> renglones(1);
        int ocupado = 0;
        for (const AccionTarjeta &a : t.accionesExtra) {
            const int anchoA = qMin(disponible, anchoAccion(a, f.boton));
            // Fills a line until the next button no longer fits. With 300 available, widths 120,
            // 120 and 100 give a first line of 248; adding 8 + 100 would make 356, so the third
            // opens a new line. The check for an empty line keeps a button as wide as the row from
            // leaving a blank line before it.
            if (!renglones.last().isEmpty() && ocupado + kEntreBotones + anchoA > disponible) {
                renglones.append(QList<int> {});
                ocupado = 0;
            }
            ocupado += (renglones.last().isEmpty() ? 0 : kEntreBotones) + anchoA;
            renglones.last().append(anchoA);
        }
        int y = 0;
        for (const QList<int> &renglon : renglones) {
            int total = 0;
            for (int a : renglon)
                total += a;
            total += kEntreBotones * int(renglon.size() - 1);
            int bx = ancho - relleno.right() - total;
            for (int a : renglon) {
                d.extras << QRect(bx, y, a, kAccion);
                bx += a + kEntreBotones;
            }
            y += kAccion + kEntreBotones;
        }
        // Removes the gap added after the last line: two lines take 32 + 8 + 32 = 72.
        altoExtras = y - kEntreBotones;
    }
    // At least 1, since lineas returns nothing for a width of 0 and the title would vanish from a
    // very narrow row.
    const int anchoTexto = qMax(1, derecha - x);
    d.lineasTitulo = lineas(t.titulo, f.titulo, anchoTexto, 0);
    const QFont &fuenteSubtitulo = t.colorSubtitulo.isValid() ? f.subtituloDestacado : f.subtitulo;
    d.lineasSubtitulo = lineas(t.subtitulo, fuenteSubtitulo, anchoTexto, t.lineasSubtitulo);
    // An empty title still reserves one line.
    const int altoTitulo = int(qMax<qsizetype>(1, d.lineasTitulo.size())) * QFontMetrics(f.titulo).lineSpacing();
    const int altoSubtitulo = int(d.lineasSubtitulo.size()) * QFontMetrics(fuenteSubtitulo).lineSpacing();
    // The chips, left to right, on as many lines as they need.
    const QFontMetrics medidasChip(f.chip);
    // Chip positions are relative to their own block here, because its place is known only once
    // the row's height is; they are shifted further down.
    int cx = 0;
    int cy = 0;
    for (const ChipTarjeta &chip : t.chips) {
        const int extra = 2 * kRellenoChip + (chip.icono.isEmpty() ? 0 : kIconoChip + 4);
        const QString texto = medidasChip.elidedText(chip.texto, Qt::ElideRight, qMax(1, anchoTexto - extra));
        const int anchoChip = qMin(anchoTexto, extra + medidasChip.horizontalAdvance(texto));
        // In a width of 200, chips of 90, 80 and 60 go to 0, 96 and, as 182 + 60 is too much, to
        // the start of the next line at 28. With `cx` at 0 a chip stays where it is, however wide.
        if (cx > 0 && cx + anchoChip > anchoTexto) {
            cx = 0;
            cy += kAltoChip + kEntreChips;
        }
        d.chips << QRect(cx, cy, anchoChip, kAltoChip);
        d.textosChips << texto;
        cx += anchoChip + kEntreChips;
    }
    const int altoChips = d.chips.isEmpty() ? 0 : cy + kAltoChip;
    const int altoTextos = altoTitulo + (altoSubtitulo > 0 ? kEntreTextos + altoSubtitulo : 0)
            + (altoChips > 0 ? 6 + altoChips : 0);
    const int altoCodigo = t.codigo.isEmpty() ? 0 : QFontMetrics(f.codigo).height();
    // The tallest part decides the height of the content. Actions on lines of their own are left
    // out, as their height is added below the content.
    const int contenido = std::max(
            {altoTextos, altoCodigo, d.icono.height(), d.chevron.height(), d.accion.height(),
             d.final.height(), t.accionesExtra.isEmpty() || debajo ? 0 : kAccion, QFontMetrics(f.titulo).height()});

    d.fondo = QRect(0, 0, ancho, relleno.top() + contenido + (debajo ? kEntreBotones + altoExtras : 0) + relleno.bottom());
    const int arriba = relleno.top();
    // The title, subtitle and chips are centred as one block, with the chips at its bottom.
    const int textosArriba = arriba + (contenido - altoTextos) / 2;
    d.titulo = QRect(x, textosArriba, anchoTexto, altoTitulo);
    d.subtitulo = QRect(x, textosArriba + altoTitulo + kEntreTextos, anchoTexto, altoSubtitulo);
    const int chipsArriba = textosArriba + altoTextos - altoChips;
    for (QRect &r : d.chips)
        r.translate(x, chipsArriba);
    // The placeholder set above is 56 wide and 0 high. isNull asks for both to be zero, so it
    // counts as present. The code lines up with the first line of the title, not with the middle
    // of the row.
    if (!d.codigo.isNull())
        d.codigo = QRect(d.codigo.x(), textosArriba, kAnchoCodigo, QFontMetrics(f.codigo).height());
    // Moving keeps the size, so the rectangle of an absent part remains null and the later isNull
    // tests still hold.
    d.icono.moveTop(arriba + (contenido - d.icono.height()) / 2);
    d.chevron.moveTop(arriba + (contenido - d.chevron.height()) / 2);
    d.final.moveTop(arriba + (contenido - d.final.height()) / 2);
    d.accion.moveTop(arriba + (contenido - d.accion.height()) / 2);
    for (QRect &r : d.extras) {
        if (debajo)
            r.translate(0, arriba + contenido + kEntreBotones);
        else
            r.moveTop(arriba + (contenido - kAccion) / 2);
    }
    // A card with content 40 high has a background of 12 + 40 + 12 = 64 and a row of 74; a group
    // heading brings that to 120.
    d.alto = d.fondo.height() + (esTarjeta ? kSeparacionTarjetas : 0);
    if (!t.encabezado.titulo.isEmpty()) {
        // The heading stands above the card: everything else moves down under it.
        const QPoint bajar(0, kAltoGrupo);
        for (QRect *r : {&d.fondo, &d.codigo, &d.icono, &d.chevron, &d.final, &d.titulo, &d.subtitulo, &d.accion}) {
            // Absent parts are skipped so that they stay at their default place.
            if (!r->isNull())
                r->translate(bajar);
        }
        for (QRect &r : d.extras)
            r.translate(bajar);
        for (QRect &r : d.chips)
            r.translate(bajar);
        d.encabezado = QRect(0, 0, ancho, kAltoGrupo);
        d.alto += kAltoGrupo;
    }
    return d;
}

// The layouts of the rows measured or painted, by look, width and card: a list lays each row out
// once and paints it from that layout as it scrolls or is hovered. The card is the key, so a row
// whose card changed is laid out anew and a kept layout never shows an old text; a change of the
// application's font drops them all. The layouts of every width share one bound: past it, the one
// used longest ago makes room for the new one (a list scrolled end to end keeps the rows it shows,
// not the first ones it met), and those of a width no longer shown age out the same way.
class Disposiciones
{
public:
    static Disposiciones &de(DelegadoTarjeta::Estilo estilo)
    {
        // Each look has its own store and its own bound, so together they may hold twice kMaximo.
        static Disposiciones cache[2];
        return cache[estilo == DelegadoTarjeta::Estilo::tarjeta ? 0 : 1];
    }
    static const Disposicion &de(const DatosTarjeta &t, DelegadoTarjeta::Estilo estilo, int ancho)
    {
        return de(estilo).buscar(t, estilo, ancho);
    }

    static constexpr size_t kMaximo = DelegadoTarjeta::kDisposicionesMaximas;
    // Counts the layouts computed for both looks. Dropping the stores does not reset it.
    static inline quint64 hechas = 0;

    size_t size() const { return mapa_.size(); }
    bool contiene(const DatosTarjeta &t, int ancho) const { return mapa_.contains(Clave {ancho, t}); }
    void soltar()
    {
        // Swapped out, so that the memory is given back, not kept for the next entries.
        Mapa().swap(mapa_);
        Orden().swap(orden_);
    }

private:
    // Holds a full copy of the card. Equality compares all its fields, so two cards with the same
    // hash are still told apart.
    struct Clave
    {
        int ancho;
        DatosTarjeta tarjeta;
        bool operator==(const Clave &) const = default;
    };
    struct Hash
    {
        size_t operator()(const Clave &c) const noexcept
        {
            // Only some fields take part. Cards that differ in others, such as a chip's tone, land
            // on the same hash and are separated by equality, which costs a comparison but gives
            // no wrong result.
            const DatosTarjeta &t = c.tarjeta;
            size_t h = qHashMulti(size_t(c.ancho), t.titulo, t.subtitulo, t.codigo, t.textoFinal, t.avatar, t.icono,
                                  t.encabezado.titulo, t.chips.size(), t.accionesExtra.size());
            for (const ChipTarjeta &chip : t.chips)
                h = qHashMulti(h, chip.texto);
            return h;
        }
    };
    using Orden = std::list<const Clave *>; // the most recently used first
    struct Entrada
    {
        Disposicion disposicion;
        // The entry's own place in the order list, so that a hit can move it to the front without
        // a search.
        Orden::iterator lugar;
    };
    using Mapa = std::unordered_map<Clave, Entrada, Hash>;

    // The reference returned points into the store. It lasts until a later lookup evicts that
    // entry or the store is dropped, so finish with one layout before asking for another.
    const Disposicion &buscar(const DatosTarjeta &t, DelegadoTarjeta::Estilo estilo, int ancho)
    {
        const Fuentes &f = fuentes(estilo);
        // generacion_ starts at 0 and made fonts start at 1, so the first lookup passes through
        // here too, with nothing to drop.
        if (generacion_ != f.generacion) {
            soltar();
            generacion_ = f.generacion;
        }
        Clave clave {ancho, t};
        if (const auto hallada = mapa_.find(clave); hallada != mapa_.end()) {
            // splice relinks the node without copying it, and the iterator kept in the entry stays
            // valid.
            orden_.splice(orden_.begin(), orden_, hallada->second.lugar);
            return hallada->second.disposicion;
        }
        if (mapa_.size() >= kMaximo) {
            // The map entry goes first because its key is reached through the last element of the
            // list.
            mapa_.erase(*orden_.back());
            orden_.pop_back();
        }
        ++hechas;
        Disposicion d = disponer(t, estilo, ancho, f);
        // The place in the list is filled in afterwards: the list stores the key's address, which
        // is known once the key is in the map. That address survives a rehash, as unordered_map
        // does not move its elements.
        const auto it = mapa_.emplace(std::move(clave), Entrada {std::move(d), {}}).first;
        orden_.push_front(&it->first);
        it->second.lugar = orden_.begin();
        return it->second.disposicion;
    }

    quint32 generacion_ = 0;
    Mapa mapa_;
    Orden orden_;
};

void textos(QPainter *p, const QRect &rect, const QStringList &lineas, const QFont &fuente, const QColor &color)
{
    p->setFont(fuente);
    p->setPen(color);
    // disponer reserves the same spacing per line, so `fuente` must be the font the lines were
    // wrapped with.
    const int paso = QFontMetrics(fuente).lineSpacing();
    QRect linea(rect.x(), rect.y(), rect.width(), paso);
    for (const QString &texto : lineas) {
        // Plain text: drawText never reads markup.
        p->drawText(linea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texto);
        linea.translate(0, paso);
    }
}

// A further action: an icon, or a button with its text (filled, outlined or bare, in its tone).
void pintarAccion(QPainter *p, const QRect &r, const AccionTarjeta &a, const QFont &fuente, qreal escala)
{
    p->save();
    if (!a.habilitada)
        p->setOpacity(0.4);
    const QColor gris = colorTarjeta(AppColors::muted);
    if (a.texto.isEmpty()) {
        // center() rounds down, hence the 1 taken from the half. In a square of 32 from 0 the
        // centre is 15 and the icon starts at 5, with 5 pixels free on both sides.
        const QRect icono(r.center() - QPoint(kIcono / 2 - 1, kIcono / 2 - 1), QSize(kIcono, kIcono));
        p->drawPixmap(icono, iconoPixmap(a.icono, a.tono ? AppTheme::tone(*a.tono) : gris, kIcono, escala));
        p->restore();
        return;
    }
    const QColor tono = a.tono ? AppTheme::tone(*a.tono) : colorTarjeta(AppColors::purple);
    // Half a pixel inwards, so that the one-pixel outline falls on whole pixels and is not blurred
    // over two.
    const QRectF caja = QRectF(r).adjusted(0.5, 0.5, -0.5, -0.5);
    const qreal radio = caja.height() / 2;
    QColor letra;
    switch (a.forma) {
    case AccionTarjeta::Forma::lleno:
        p->setPen(Qt::NoPen);
        p->setBrush(tono);
        p->drawRoundedRect(caja, radio, radio);
        letra = Qt::white;
        break;
    case AccionTarjeta::Forma::contorno:
        p->setPen(QPen(a.tono ? tono : colorTarjeta(AppColors::border), 1));
        p->setBrush(colorTarjeta(AppColors::white));
        p->drawRoundedRect(caja, radio, radio);
        letra = a.tono ? legible(tono) : colorTarjeta(AppColors::darkPurple);
        break;
    case AccionTarjeta::Forma::texto:
        letra = legible(tono);
        break;
    }
    QRect dentro = r.adjusted(kRellenoBoton, 0, -kRellenoBoton, 0);
    if (!a.icono.isEmpty()) {
        const QRect icono(dentro.x(), r.y() + (r.height() - kIconoBoton) / 2, kIconoBoton, kIconoBoton);
        p->drawPixmap(icono, iconoPixmap(a.icono, letra, kIconoBoton, escala));
        // right() is the icon's last pixel, so adding 7 leaves a gap of 6, as counted in
        // anchoAccion.
        dentro.setLeft(icono.right() + 7);
    }
    p->setFont(fuente);
    p->setPen(letra);
    p->drawText(dentro, Qt::AlignCenter | Qt::TextSingleLine,
                QFontMetrics(fuente).elidedText(a.texto, Qt::ElideRight, dentro.width()));
    p->restore();
}

// A group heading: the icon, the title in large bold type and the grey detail, on the heading's
// lower part (the room above parts it from the group before).
void pintarEncabezado(QPainter *p, const QRect &r, const EncabezadoGrupo &e, const Fuentes &f, bool esTarjeta,
                      qreal escala)
{
    const int alto = QFontMetrics(f.encabezado).height();
    // In a heading 46 high from 0, a font height of 24 puts the line at 45 - 24 - 6 = 15.
    const QRect linea(r.x() + (esTarjeta ? 2 : 16), r.bottom() - alto - 6, r.width() - (esTarjeta ? 4 : 32), alto);
    int x = linea.x();
    if (!e.icono.isEmpty()) {
        const QColor c = e.colorIcono.isValid() ? e.colorIcono : colorTarjeta(AppColors::purple);
        p->drawPixmap(QRect(x, linea.y() + (alto - kIconoGrupo) / 2, kIconoGrupo, kIconoGrupo),
                      iconoPixmap(e.icono, c, kIconoGrupo, escala));
        x += kIconoGrupo + 8;
    }
    const QFontMetrics medidas(f.encabezado);
    // The title is served first and cut only at the end of the line. The detail takes what remains
    // after it and is left out when nothing does.
    const QString titulo = medidas.elidedText(e.titulo, Qt::ElideRight, qMax(1, linea.right() - x));
    p->setFont(f.encabezado);
    p->setPen(colorTarjeta(AppColors::darkPurple));
    p->drawText(QRect(x, linea.y(), linea.right() - x, alto), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                titulo);
    x += medidas.horizontalAdvance(titulo) + 10;
    if (!e.detalle.isEmpty() && x < linea.right()) {
        p->setFont(f.detalleEncabezado);
        p->setPen(colorTarjeta(AppColors::muted));
        p->drawText(QRect(x, linea.y(), linea.right() - x, alto), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    QFontMetrics(f.detalleEncabezado).elidedText(e.detalle, Qt::ElideRight, linea.right() - x));
    }
}

DatosTarjeta tarjetaDe(const QModelIndex &index)
{
    const QVariant v = index.data(roles::RolTarjeta);
    if (v.canConvert<DatosTarjeta>())
        return v.value<DatosTarjeta>();
    // A model that supplies no card still gets a row, with its display text as the title.
    DatosTarjeta t;
    t.titulo = index.data(Qt::DisplayRole).toString();
    return t;
}

int anchoDeTarjeta(const QStyleOptionViewItem &option)
{
    // A view may ask for a size before the row has a rectangle, so the width comes from the
    // viewport. sizeHint and paint both note heights under this width and would miss each other's
    // with different ones.
    if (const auto *vista = qobject_cast<const QAbstractItemView *>(option.widget))
        return vista->viewport()->width();
    return option.rect.width();
}

} // namespace

DelegadoTarjeta::DelegadoTarjeta(Estilo estilo, QObject *parent) : QStyledItemDelegate(parent), estilo_(estilo)
{ }

void DelegadoTarjeta::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyle::State estado = option.state;
    const auto *vista = qobject_cast<const QAbstractItemView *>(option.widget);
    // A view can mark its current row as focused even while the keyboard is elsewhere; the ring is
    // for a view that has the focus.
    if (vista && !vista->hasFocus())
        estado &= ~QStyle::State_HasFocus;
    const qreal escala = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    const DatosTarjeta tarjeta = tarjetaDe(index);
    // State_On is borrowed to tell pintar that the pointer is over the action, so a value set by
    // the view is cleared first.
    estado &= ~QStyle::State_On;
    // The style option says that the row is hovered but not where, so the cursor is read and
    // mapped to the viewport, in whose coordinates option.rect is given.
    if (vista && (estado & QStyle::State_MouseOver) && !tarjeta.accion.isEmpty()
        && rectAccion(tarjeta, estilo_, option.rect).contains(vista->viewport()->mapFromGlobal(QCursor::pos())))
        estado |= QStyle::State_On;
    pintar(painter, option.rect, tarjeta, estilo_, estado, escala);
    // A long list estimated this row's height until now: it learns the true one.
    if (const auto *lista = qobject_cast<const ListaTarjetas *>(option.widget); lista && lista->estima()) {
        const int ancho = anchoDeTarjeta(option);
        lista->notarAlto(index.row(), ancho, alto(tarjeta, estilo_, ancho), true);
    }
    // The dividing line belongs to the top of a row. The first row has nothing above it to part
    // from, and a group heading already separates its row.
    if (estilo_ == Estilo::fila && index.row() > 0 && tarjeta.encabezado.titulo.isEmpty()) {
        painter->save();
        painter->setPen(colorTarjeta(AppColors::border));
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());
        painter->restore();
    }
}

QSize DelegadoTarjeta::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int ancho = anchoDeTarjeta(option);
    const auto *lista = qobject_cast<const ListaTarjetas *>(option.widget);
    if (lista) {
        // A long list answers from the heights it keeps, or with an estimate, without the card.
        if (const std::optional<int> guardado = lista->altoGuardado(index.row(), ancho))
            return QSize(ancho, *guardado);
    }
    // Reached when the list has no height to offer or the view is of another kind. It lays the
    // card out, and the layout is kept for painting at the same width.
    const int medido = alto(tarjetaDe(index), estilo_, ancho);
    if (lista)
        lista->notarAlto(index.row(), ancho, medido, false);
    return QSize(ancho, medido);
}

// The result is in the coordinates of `rect`. Its width must be the one the row is painted with,
// or the layout consulted is a different one and clicks miss the drawn icon.
QRect DelegadoTarjeta::rectAccion(const DatosTarjeta &tarjeta, Estilo estilo, const QRect &rect)
{
    if (tarjeta.accion.isEmpty())
        return {};
    return Disposiciones::de(tarjeta, estilo, rect.width()).accion.translated(rect.topLeft());
}

QList<QRect> DelegadoTarjeta::rectsAccionesExtra(const DatosTarjeta &tarjeta, Estilo estilo, const QRect &rect)
{
    QList<QRect> out;
    if (tarjeta.accionesExtra.isEmpty())
        return out;
    // Result i belongs to accionesExtra[i]; a card without such actions returns before any layout
    // is made.
    for (const QRect &r : Disposiciones::de(tarjeta, estilo, rect.width()).extras)
        out << r.translated(rect.topLeft());
    return out;
}

QRect DelegadoTarjeta::rectEncabezado(const DatosTarjeta &tarjeta, Estilo estilo, const QRect &rect)
{
    if (tarjeta.encabezado.titulo.isEmpty())
        return {};
    return Disposiciones::de(tarjeta, estilo, rect.width()).encabezado.translated(rect.topLeft());
}

QString DatosTarjeta::iniciales(const QString &nombre)
{
    // Takes the first and last words: "uno dos tres" gives "UT", "uno" gives "U", and a blank name
    // gives "?".
    const QStringList palabras = nombre.simplified().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (palabras.isEmpty())
        return QStringLiteral("?");
    QString r = palabras.first().left(1);
    if (palabras.size() > 1)
        r += palabras.last().left(1);
    return r.toUpper();
}

int DelegadoTarjeta::alto(const DatosTarjeta &tarjeta, Estilo estilo, int ancho)
{
    return Disposiciones::de(tarjeta, estilo, ancho).alto;
}

int DelegadoTarjeta::disposicionesGuardadas()
{
    return int(Disposiciones::de(Estilo::tarjeta).size() + Disposiciones::de(Estilo::fila).size());
}

bool DelegadoTarjeta::disposicionGuardada(const DatosTarjeta &tarjeta, Estilo estilo, int ancho)
{
    // A plain look into the store: it makes no layout and does not count as a use, so the order of
    // eviction is unchanged.
    return Disposiciones::de(estilo).contiene(tarjeta, ancho);
}

quint64 DelegadoTarjeta::disposicionesHechas()
{
    return Disposiciones::hechas;
}

void DelegadoTarjeta::soltarDisposiciones()
{
    // Layout references obtained earlier are invalid after this. The next measure or paint
    // computes its layout again.
    Disposiciones::de(Estilo::tarjeta).soltar();
    Disposiciones::de(Estilo::fila).soltar();
}

void DelegadoTarjeta::pintar(QPainter *p, const QRect &rect, const DatosTarjeta &t, Estilo estilo, QStyle::State estado,
                             qreal escala)
{
    const Fuentes &f = fuentes(estilo);
    // Held by reference for the whole of the painting, so no other layout may be looked up while
    // `d` is in use.
    const Disposicion &d = Disposiciones::de(t, estilo, rect.width());
    const bool esTarjeta = estilo == Estilo::tarjeta;
    const bool encima = estado & QStyle::State_MouseOver;
    const bool elegida = estado & (QStyle::State_Selected | QStyle::State_Sunken);
    const bool foco = estado & QStyle::State_HasFocus;
    const QColor morado = colorTarjeta(AppColors::purple);

    p->save();
    // Layouts start at (0, 0), so the painter's origin moves to the row's corner and the
    // rectangles are used as they are.
    p->translate(rect.topLeft());
    p->setRenderHint(QPainter::Antialiasing);
    // A row whose height was only estimated can be given less room than its layout needs; the clip
    // keeps it from drawing over its neighbour.
    p->setClipRect(QRect(QPoint(0, 0), rect.size()));

    if (esTarjeta) {
        const QRectF caja = QRectF(d.fondo).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor tinte = t.tinte.isValid() ? t.tinte : morado;
        // Selected or pressed wins over hovered. A tinted card goes from 0.08 to 0.12 on hover and
        // 0.16 when selected; one without tint goes from white to 0.05 or 0.10 of purple.
        const QColor fondo = t.tinte.isValid() ? conAlfa(tinte,
                                                         elegida          ? 0.16
                                                                 : encima ? 0.12
                                                                          : 0.08)
                                               : (elegida || encima ? conAlfa(morado, elegida ? 0.10 : 0.05)
                                                                    : colorTarjeta(AppColors::white));
        p->setPen(QPen(t.tinte.isValid() ? conAlfa(tinte, 0.55) : colorTarjeta(AppColors::border), 1));
        p->setBrush(fondo);
        p->drawRoundedRect(caja, kRadio, kRadio);
        if (foco) {
            p->setPen(QPen(morado, 2));
            p->setBrush(Qt::NoBrush);
            // The ring is two pixels wide, so it moves in by one more pixel, with the radius
            // reduced to match, and stays inside the card's edge.
            p->drawRoundedRect(caja.adjusted(1, 1, -1, -1), kRadio - 1, kRadio - 1);
        }
    } else {
        if (elegida || encima)
            p->fillRect(d.fondo, conAlfa(morado, elegida ? 0.16 : 0.08));
        if (foco) {
            p->setPen(QPen(morado, 2));
            p->setBrush(Qt::NoBrush);
            p->drawRect(QRectF(d.fondo).adjusted(1, 1, -1, -1));
        }
    }

    const QColor oscuro = colorTarjeta(AppColors::darkPurple);
    const QColor gris = colorTarjeta(AppColors::muted);
    if (!d.codigo.isNull())
        textos(p, d.codigo, {t.codigo}, f.codigo, oscuro);
    if (!t.avatar.isEmpty()) {
        const QColor tinte = t.colorAvatar.isValid() ? t.colorAvatar : morado;
        p->setPen(Qt::NoPen);
        p->setBrush(conAlfa(tinte, 0.16));
        p->drawEllipse(d.icono);
        p->setFont(f.avatar);
        p->setPen(tinte.darker(120));
        p->drawText(d.icono, Qt::AlignCenter | Qt::TextSingleLine, t.avatar);
    } else if (!t.icono.isEmpty()) {
        // An asked-for badge comes before the card's tint: a pale disc with the icon in its
        // colour. A tinted card otherwise gets a solid disc with a white icon. Both fill a
        // 40-pixel rectangle; the plain icon below has one of 22.
        if (t.insigniaIcono && t.colorIcono.isValid()) {
            p->setPen(Qt::NoPen);
            p->setBrush(conAlfa(t.colorIcono, 0.12));
            p->drawEllipse(d.icono);
            const QRect dentro(d.icono.center() - QPoint(kIcono / 2 - 1, kIcono / 2 - 1), QSize(kIcono, kIcono));
            p->drawPixmap(dentro, iconoPixmap(t.icono, t.colorIcono, kIcono, escala));
        } else if (esTarjeta && t.tinte.isValid()) {
            p->setPen(Qt::NoPen);
            p->setBrush(t.tinte);
            p->drawEllipse(d.icono);
            const QRect dentro(d.icono.center() - QPoint(kIcono / 2 - 1, kIcono / 2 - 1), QSize(kIcono, kIcono));
            p->drawPixmap(dentro, iconoPixmap(t.icono, Qt::white, kIcono, escala));
        } else {
            p->drawPixmap(d.icono, iconoPixmap(t.icono, t.colorIcono.isValid() ? t.colorIcono : gris, kIcono, escala));
        }
    }
    textos(p, d.titulo, d.lineasTitulo, f.titulo, oscuro);
    if (!d.final.isNull())
        textos(p, d.final, {d.textoFinal}, f.codigo, oscuro);
    // A coloured subtitle is bold, and disponer wrapped it with that same font; using the other
    // here would let the lines overrun their width.
    if (t.colorSubtitulo.isValid())
        textos(p, d.subtitulo, d.lineasSubtitulo, f.subtituloDestacado, t.colorSubtitulo);
    else
        textos(p, d.subtitulo, d.lineasSubtitulo, f.subtitulo, gris);
    for (int i = 0; i < d.chips.size(); ++i) {
        const ChipTarjeta &chip = t.chips.at(i);
        const QRect &r = d.chips.at(i);
        const QColor tono = chip.tono ? AppTheme::tone(*chip.tono) : gris;
        // A toned chip's letters are its tone, darkened as little as needed to read on its tinted ground
        // (judged on a slightly stronger tint, so that the ground's rounding to 8 bits cannot undo it).
        const QColor letra = !chip.tono                 ? oscuro
                : *chip.tono == Tone::Error ? colorTarjeta(AppColors::errorText)
                                            : legible(tono.darker(150), tinte(tono, 0.18));
        p->setPen(Qt::NoPen);
        p->setBrush(conAlfa(tono, chip.tono ? 0.14 : 0.10));
        p->drawRoundedRect(QRectF(r), kAltoChip / 2.0, kAltoChip / 2.0);
        QRect texto = r.adjusted(kRellenoChip, 0, -kRellenoChip, 0);
        if (!chip.icono.isEmpty()) {
            const QRect icono(texto.x(), r.y() + (kAltoChip - kIconoChip) / 2, kIconoChip, kIconoChip);
            p->drawPixmap(icono, iconoPixmap(chip.icono, letra, kIconoChip, escala));
            // Leaves the 4 pixels after the icon that disponer added to the chip's width.
            texto.setLeft(icono.right() + 5);
        }
        p->setFont(f.chip);
        p->setPen(letra);
        // The text already cut to the chip's width, taken by the same index as the chip.
        p->drawText(texto, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, d.textosChips.at(i));
    }
    for (qsizetype i = 0; i < d.extras.size(); ++i)
        pintarAccion(p, d.extras.at(i), t.accionesExtra.at(i), f.boton, escala);
    if (!d.encabezado.isNull())
        pintarEncabezado(p, d.encabezado, t.encabezado, f, esTarjeta, escala);
    // The same order as in disponer, which gives the action a rectangle of its own and lets the
    // chevron and the final icon share another.
    if (!t.accion.isEmpty()) {
        // State_On: the pointer is on the action itself (see paint()).
        if (estado & QStyle::State_On) {
            p->setPen(Qt::NoPen);
            p->setBrush(conAlfa(morado, 0.14));
            p->drawEllipse(d.accion);
        }
        const QRect icono(d.accion.center() - QPoint(kIcono / 2 - 1, kIcono / 2 - 1), QSize(kIcono, kIcono));
        p->drawPixmap(icono, iconoPixmap(t.accion, gris, kIcono, escala));
    } else if (t.chevron)
        p->drawPixmap(d.chevron, iconoPixmap(QStringLiteral("chevron_right"), gris, kChevron, escala));
    else if (!t.iconoFinal.isEmpty())
        p->drawPixmap(d.chevron, iconoPixmap(t.iconoFinal, t.colorIconoFinal.isValid() ? t.colorIconoFinal : gris,
                                             kChevron, escala));
    p->restore();
}
