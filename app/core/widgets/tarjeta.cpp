#include "core/widgets/tarjeta.h"

#include "core/theme/app_colors.h"
#include "core/widgets/iconos.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCursor>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QTextLayout>

#include <algorithm>
#include <list>
#include <unordered_map>

namespace {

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

QColor color(QRgb rgb, qreal alfa = 1.0)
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

struct Fuentes
{
    QFont titulo;
    QFont subtitulo;
    QFont codigo;
    QFont subtituloDestacado;
    QFont chip;
    QFont avatar;
    // Their measures, taken once.
    int pasoTitulo = 0;
    int altoTitulo = 0;
    int pasoSubtitulo = 0;
    int pasoDestacado = 0;
    int pasoCodigo = 0;
    int altoCodigo = 0;
    // Changes with the application's font: layouts made with other fonts are stale.
    quint32 generacion = 0;
};

// The fonts of a look, made again only when the application's font changes.
const Fuentes &fuentes(DelegadoTarjeta::Estilo estilo)
{
    static Fuentes hechas[2];
    static QFont bases[2];
    static quint32 generaciones = 0;
    const int i = estilo == DelegadoTarjeta::Estilo::tarjeta ? 0 : 1;
    const QFont base = QApplication::font();
    Fuentes &f = hechas[i];
    if (f.generacion != 0 && bases[i] == base && bases[i].resolveMask() == base.resolveMask())
        return f;
    bases[i] = base;
    f = Fuentes {base, base, base, base, base, base};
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
    f.pasoTitulo = QFontMetrics(f.titulo).lineSpacing();
    f.altoTitulo = QFontMetrics(f.titulo).height();
    f.pasoSubtitulo = QFontMetrics(f.subtitulo).lineSpacing();
    f.pasoDestacado = QFontMetrics(f.subtituloDestacado).lineSpacing();
    f.pasoCodigo = QFontMetrics(f.codigo).lineSpacing();
    f.altoCodigo = QFontMetrics(f.codigo).height();
    f.generacion = ++generaciones;
    return f;
}

// One line of text, kept shaped: laid out as QPainter::drawText lays out a single line of plain
// text aligned left, so that drawing it (trazar) gives the same pixels without shaping it again.
// Without a layout (a text with tabs or breaks) the line is drawn with drawText.
struct Linea
{
    QString texto;
    std::shared_ptr<const QTextLayout> trazo;

    qreal ancho() const { return trazo->lineAt(0).naturalTextWidth(); }
};

Linea linea(const QString &texto, const QFont &fuente)
{
    Linea l {texto, {}};
    if (texto.isEmpty())
        return l;
    for (const QChar c : texto) {
        if (c == QLatin1Char('\n') || c == QLatin1Char('\r') || c == QLatin1Char('\t') || c.unicode() == 0x9c
            || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            return l;
    }
    auto trazo = std::make_shared<QTextLayout>(texto, fuente);
    QTextOption opcion;
    opcion.setTextDirection(Qt::LeftToRight);
    opcion.setAlignment(Qt::AlignLeft);
    trazo->setTextOption(opcion);
    trazo->setCacheEnabled(true);
    trazo->beginLayout();
    QTextLine unica = trazo->createLine();
    if (unica.isValid()) {
        unica.setLineWidth(0x01000000);
        unica.setPosition(QPointF(0, 0));
    }
    const bool otra = trazo->createLine().isValid();
    trazo->endLayout();
    if (unica.isValid() && !otra)
        l.trazo = std::move(trazo);
    return l;
}

// A text whose layout is also its measure: it has no breaks, tabs nor repeated or outer spaces.
bool simple(const QString &texto)
{
    if (texto.isEmpty() || texto.front().isSpace() || texto.back().isSpace())
        return false;
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto.at(i);
        if (c.isSpace() && (c != QLatin1Char(' ') || texto.at(i + 1) == QLatin1Char(' ')))
            return false;
    }
    return true;
}

// The application's default resolution, which fonts without a paint device are measured at.
bool resolucionPorDefecto(const QPaintDevice *dispositivo)
{
    if (!dispositivo)
        return false;
    const QScreen *pantalla = QGuiApplication::primaryScreen();
    return pantalla && dispositivo->logicalDpiX() == qRound(pantalla->logicalDotsPerInchX())
            && dispositivo->logicalDpiY() == qRound(pantalla->logicalDotsPerInchY());
}

// Draws `l` in `rect` as p->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
// l.texto) does, from its kept layout when the painter draws with that layout's font.
void trazar(QPainter *p, const QRect &rect, const Linea &l)
{
    if (!l.trazo || p->layoutDirection() != Qt::LeftToRight || p->pen().style() == Qt::NoPen
        || !(p->font() == l.trazo->font()) || !resolucionPorDefecto(p->device())) {
        p->drawText(rect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, l.texto);
        return;
    }
    const QRectF r(rect);
    const QTextLine unica = l.trazo->lineAt(0);
    const qreal alto = unica.height();
    qreal arriba = (r.height() - alto) / 2;
    if (p->transform().type() <= QTransform::TxScale) {
        const qreal escala = p->transform().m22();
        if (escala != 0)
            arriba = -qRound(-arriba * escala) / escala;
    }
    const QRectF caja(r.x(), r.y() + arriba, unica.naturalTextWidth(), alto);
    const bool recortar = !r.contains(caja);
    if (recortar) {
        p->save();
        p->setClipRect(r, Qt::IntersectClip);
    }
    unica.draw(p, QPointF(r.x(), r.y() + arriba));
    if (recortar)
        p->restore();
}

// The text broken into the lines of `ancho`; at most `maximo` lines (0: all), the last one cut
// with an ellipsis when more would follow.
QList<Linea> lineas(const QString &texto, const QFont &fuente, int ancho, int maximo)
{
    QList<Linea> resultado;
    if (texto.isEmpty() || ancho <= 0)
        return resultado;
    // The common case: a line that fits, with room to spare (no rounding can wrap it). Its layout
    // for drawing is its measure.
    if (simple(texto)) {
        Linea l = linea(texto, fuente);
        if (l.trazo && l.ancho() <= ancho - 1) {
            resultado << std::move(l);
            return resultado;
        }
    }
    const QFontMetrics medidas(fuente);
    if (texto.contains(QLatin1Char('\n'))) {
        // Each paragraph wraps on its own; the limit counts all lines.
        for (const QString &parrafo : texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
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
        QTextLine renglon = layout.createLine();
        if (!renglon.isValid())
            break;
        renglon.setLineWidth(ancho);
        if (maximo > 0 && resultado.size() == maximo - 1) {
            resultado << linea(medidas.elidedText(texto.mid(renglon.textStart()).simplified(), Qt::ElideRight, ancho),
                               fuente);
            break;
        }
        resultado << linea(texto.mid(renglon.textStart(), renglon.textLength()).trimmed(), fuente);
    }
    layout.endLayout();
    return resultado;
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
    QList<QRect> extras;
    // Each chip's place and its text (cut with an ellipsis when wider than the row).
    QList<QRect> chips;
    QList<Linea> textosChips;
    QList<Linea> lineasTitulo;
    QList<Linea> lineasSubtitulo;
    Linea textoCodigo;
    // The final text as it fits its place (cut on the left when it does not).
    Linea textoFinal;
    int alto = 0;
};

Disposicion disponer(const DatosTarjeta &t, DelegadoTarjeta::Estilo estilo, int ancho)
{
    const bool esTarjeta = estilo == DelegadoTarjeta::Estilo::tarjeta;
    const QMargins relleno = esTarjeta ? QMargins(14, 12, 10, 12) : QMargins(16, 8, 16, 8);
    const int espacio = esTarjeta ? 12 : 16;
    const bool insignia = (esTarjeta && t.tinte.isValid()) || (t.insigniaIcono && t.colorIcono.isValid());
    const int ladoIcono = insignia ? kInsignia : kIcono;
    const Fuentes &f = fuentes(estilo);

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
    if (!t.accion.isEmpty()) {
        d.accion = QRect(derecha - kAccion, 0, kAccion, kAccion);
        derecha -= kAccion + espacio / 2;
    } else if (t.chevron || !t.iconoFinal.isEmpty()) {
        d.chevron = QRect(derecha - kChevron, 0, kChevron, kChevron);
        derecha -= kChevron + espacio;
    }
    if (!t.textoFinal.isEmpty()) {
        const QFontMetrics medidas(f.codigo);
        Linea final = simple(t.textoFinal) ? linea(t.textoFinal, f.codigo) : Linea {t.textoFinal, {}};
        const int anchoFinal = qMin(medidas.horizontalAdvance(t.textoFinal) + 2, qMax(1, (derecha - x) / 2));
        d.final = QRect(derecha - anchoFinal, 0, anchoFinal, f.altoCodigo);
        derecha -= anchoFinal + espacio;
        // Whole when it fits with room to spare; otherwise cut as it always was.
        if (final.trazo && final.ancho() <= anchoFinal - 1)
            d.textoFinal = std::move(final);
        else
            d.textoFinal = linea(medidas.elidedText(t.textoFinal, Qt::ElideLeft, anchoFinal), f.codigo);
    }
    for (qsizetype i = t.accionesExtra.size() - 1; i >= 0; --i) {
        d.extras.prepend(QRect(derecha - kAccion, 0, kAccion, kAccion));
        derecha -= kAccion + (i == 0 ? espacio / 2 : 2);
    }
    const int anchoTexto = qMax(1, derecha - x);
    d.lineasTitulo = lineas(t.titulo, f.titulo, anchoTexto, 0);
    const QFont &fuenteSubtitulo = t.colorSubtitulo.isValid() ? f.subtituloDestacado : f.subtitulo;
    d.lineasSubtitulo = lineas(t.subtitulo, fuenteSubtitulo, anchoTexto, t.lineasSubtitulo);
    const int altoTitulo = int(qMax<qsizetype>(1, d.lineasTitulo.size())) * f.pasoTitulo;
    const int altoSubtitulo
            = int(d.lineasSubtitulo.size()) * (t.colorSubtitulo.isValid() ? f.pasoDestacado : f.pasoSubtitulo);
    // The chips, left to right, on as many lines as they need.
    const QFontMetrics medidasChip(f.chip);
    int cx = 0;
    int cy = 0;
    for (const ChipTarjeta &chip : t.chips) {
        const int extra = 2 * kRellenoChip + (chip.icono.isEmpty() ? 0 : kIconoChip + 4);
        const int cabe = qMax(1, anchoTexto - extra);
        Linea texto = simple(chip.texto) ? linea(chip.texto, f.chip) : Linea {};
        // A layout's width is not rounded as the font's measure is: the chip is as wide as it always was.
        if (!texto.trazo || texto.ancho() > cabe - 1)
            texto = linea(medidasChip.elidedText(chip.texto, Qt::ElideRight, cabe), f.chip);
        const int anchoChip = qMin(anchoTexto, extra + medidasChip.horizontalAdvance(texto.texto));
        if (cx > 0 && cx + anchoChip > anchoTexto) {
            cx = 0;
            cy += kAltoChip + kEntreChips;
        }
        d.chips << QRect(cx, cy, anchoChip, kAltoChip);
        d.textosChips << std::move(texto);
        cx += anchoChip + kEntreChips;
    }
    const int altoChips = d.chips.isEmpty() ? 0 : cy + kAltoChip;
    const int altoTextos = altoTitulo + (altoSubtitulo > 0 ? kEntreTextos + altoSubtitulo : 0)
            + (altoChips > 0 ? 6 + altoChips : 0);
    const int altoCodigo = t.codigo.isEmpty() ? 0 : f.altoCodigo;
    const int contenido = std::max(
            {altoTextos, altoCodigo, d.icono.height(), d.chevron.height(), d.accion.height(),
             d.final.height(), t.accionesExtra.isEmpty() ? 0 : kAccion, f.altoTitulo});

    d.fondo = QRect(0, 0, ancho, relleno.top() + contenido + relleno.bottom());
    const int arriba = relleno.top();
    const int textosArriba = arriba + (contenido - altoTextos) / 2;
    d.titulo = QRect(x, textosArriba, anchoTexto, altoTitulo);
    d.subtitulo = QRect(x, textosArriba + altoTitulo + kEntreTextos, anchoTexto, altoSubtitulo);
    const int chipsArriba = textosArriba + altoTextos - altoChips;
    for (QRect &r : d.chips)
        r.translate(x, chipsArriba);
    if (!d.codigo.isNull()) {
        d.codigo = QRect(d.codigo.x(), textosArriba, kAnchoCodigo, f.altoCodigo);
        d.textoCodigo = linea(t.codigo, f.codigo);
    }
    d.icono.moveTop(arriba + (contenido - d.icono.height()) / 2);
    d.chevron.moveTop(arriba + (contenido - d.chevron.height()) / 2);
    d.final.moveTop(arriba + (contenido - d.final.height()) / 2);
    d.accion.moveTop(arriba + (contenido - d.accion.height()) / 2);
    for (QRect &r : d.extras)
        r.moveTop(arriba + (contenido - kAccion) / 2);
    d.alto = d.fondo.height() + (esTarjeta ? kSeparacionTarjetas : 0);
    return d;
}

void textos(QPainter *p, const QRect &rect, const QList<Linea> &lineas, const QFont &fuente, int paso,
            const QColor &color)
{
    p->setFont(fuente);
    p->setPen(color);
    QRect renglon(rect.x(), rect.y(), rect.width(), paso);
    for (const Linea &l : lineas) {
        // Plain text: neither drawText nor a layout reads markup.
        trazar(p, renglon, l);
        renglon.translate(0, paso);
    }
}

DatosTarjeta tarjetaDe(const QModelIndex &index)
{
    const QVariant v = index.data(roles::RolTarjeta);
    if (v.canConvert<DatosTarjeta>())
        return v.value<DatosTarjeta>();
    DatosTarjeta t;
    t.titulo = index.data(Qt::DisplayRole).toString();
    return t;
}

int anchoDe(const QStyleOptionViewItem &option)
{
    if (const auto *vista = qobject_cast<const QAbstractItemView *>(option.widget))
        return vista->viewport()->width();
    return option.rect.width();
}

// Paints the card `t` laid out as `d` in `rect`.
void dibujar(QPainter *p, const QRect &rect, const DatosTarjeta &t, const Disposicion &d, DelegadoTarjeta::Estilo estilo,
             QStyle::State estado, qreal escala)
{
    const Fuentes &f = fuentes(estilo);
    const bool esTarjeta = estilo == DelegadoTarjeta::Estilo::tarjeta;
    const bool encima = estado & QStyle::State_MouseOver;
    const bool elegida = estado & (QStyle::State_Selected | QStyle::State_Sunken);
    const bool foco = estado & QStyle::State_HasFocus;
    const QColor morado = color(AppColors::purple);

    p->save();
    p->translate(rect.topLeft());
    p->setRenderHint(QPainter::Antialiasing);
    p->setClipRect(QRect(QPoint(0, 0), rect.size()));

    if (esTarjeta) {
        const QRectF caja = QRectF(d.fondo).adjusted(0.5, 0.5, -0.5, -0.5);
        const QColor tinte = t.tinte.isValid() ? t.tinte : morado;
        const QColor fondo = t.tinte.isValid() ? conAlfa(tinte, elegida ? 0.16 : encima ? 0.12 : 0.08)
                                               : (elegida || encima ? conAlfa(morado, elegida ? 0.10 : 0.05)
                                                                    : color(AppColors::white));
        p->setPen(QPen(t.tinte.isValid() ? conAlfa(tinte, 0.55) : color(AppColors::border), 1));
        p->setBrush(fondo);
        p->drawRoundedRect(caja, kRadio, kRadio);
        if (foco) {
            p->setPen(QPen(morado, 2));
            p->setBrush(Qt::NoBrush);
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

    const QColor oscuro = color(AppColors::darkPurple);
    const QColor gris = color(AppColors::muted);
    if (!d.codigo.isNull())
        textos(p, d.codigo, {d.textoCodigo}, f.codigo, f.pasoCodigo, oscuro);
    if (!t.avatar.isEmpty()) {
        const QColor tinte = t.colorAvatar.isValid() ? t.colorAvatar : morado;
        p->setPen(Qt::NoPen);
        p->setBrush(conAlfa(tinte, 0.16));
        p->drawEllipse(d.icono);
        p->setFont(f.avatar);
        p->setPen(tinte.darker(120));
        p->drawText(d.icono, Qt::AlignCenter | Qt::TextSingleLine, t.avatar);
    } else if (!t.icono.isEmpty()) {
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
    textos(p, d.titulo, d.lineasTitulo, f.titulo, f.pasoTitulo, oscuro);
    if (!d.final.isNull())
        textos(p, d.final, {d.textoFinal}, f.codigo, f.pasoCodigo, oscuro);
    if (t.colorSubtitulo.isValid())
        textos(p, d.subtitulo, d.lineasSubtitulo, f.subtituloDestacado, f.pasoDestacado, t.colorSubtitulo);
    else
        textos(p, d.subtitulo, d.lineasSubtitulo, f.subtitulo, f.pasoSubtitulo, gris);
    for (int i = 0; i < d.chips.size(); ++i) {
        const ChipTarjeta &chip = t.chips.at(i);
        const QRect &r = d.chips.at(i);
        const QColor tono = chip.tono ? AppTheme::tone(*chip.tono) : gris;
        const QColor letra = !chip.tono ? oscuro : *chip.tono == Tone::Error ? color(AppColors::errorText) : tono.darker(150);
        p->setPen(Qt::NoPen);
        p->setBrush(conAlfa(tono, chip.tono ? 0.14 : 0.10));
        p->drawRoundedRect(QRectF(r), kAltoChip / 2.0, kAltoChip / 2.0);
        QRect texto = r.adjusted(kRellenoChip, 0, -kRellenoChip, 0);
        if (!chip.icono.isEmpty()) {
            const QRect icono(texto.x(), r.y() + (kAltoChip - kIconoChip) / 2, kIconoChip, kIconoChip);
            p->drawPixmap(icono, iconoPixmap(chip.icono, letra, kIconoChip, escala));
            texto.setLeft(icono.right() + 5);
        }
        p->setFont(f.chip);
        p->setPen(letra);
        trazar(p, texto, d.textosChips.at(i));
    }
    for (qsizetype i = 0; i < d.extras.size(); ++i) {
        const QRect icono(d.extras[i].center() - QPoint(kIcono / 2 - 1, kIcono / 2 - 1), QSize(kIcono, kIcono));
        p->drawPixmap(icono, iconoPixmap(t.accionesExtra[i].icono, gris, kIcono, escala));
    }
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

} // namespace

namespace {

// The layouts of the rows a delegate has measured or painted, by card, at the width of its list (a
// few widths at most: a resize lays every row out again). A row whose card changed is looked up by
// its new card, so a kept layout never shows an old text; a change of the application's font drops
// them all. Bounded: a list longer than the bound is laid out again as it scrolls.
class Disposiciones
{
public:
    // The cache of `delegado`, made with it and dropped with it.
    static Disposiciones &para(const DelegadoTarjeta *delegado)
    {
        std::unique_ptr<Disposiciones> &cache = cachesPorDelegado()[delegado];
        if (!cache)
            cache = std::make_unique<Disposiciones>();
        return *cache;
    }
    static void crear(DelegadoTarjeta *delegado)
    {
        cachesPorDelegado()[delegado] = std::make_unique<Disposiciones>();
        QObject::connect(delegado, &QObject::destroyed, [delegado]() { cachesPorDelegado().erase(delegado); });
    }

    const Disposicion &de(const DatosTarjeta &t, DelegadoTarjeta::Estilo estilo, int ancho)
    {
        const quint32 actual = fuentes(estilo).generacion;
        if (generacion_ != actual) {
            anchos_.clear();
            generacion_ = actual;
        }
        auto it = std::find_if(anchos_.begin(), anchos_.end(), [ancho](const auto &a) { return a.first == ancho; });
        if (it == anchos_.end()) {
            if (qsizetype(anchos_.size()) >= kAnchos)
                anchos_.pop_back();
            anchos_.emplace_front(ancho, Mapa {});
        } else if (it != anchos_.begin()) {
            anchos_.splice(anchos_.begin(), anchos_, it);
        }
        Mapa &mapa = anchos_.front().second;
        if (const auto hallada = mapa.find(t); hallada != mapa.end())
            return *hallada->second;
        if (qsizetype(mapa.size()) >= kFilas)
            mapa.clear();
        auto d = std::make_shared<const Disposicion>(disponer(t, estilo, ancho));
        return *mapa.emplace(t, std::move(d)).first->second;
    }

private:
    static constexpr qsizetype kFilas = 20000;
    static constexpr qsizetype kAnchos = 3;

    struct Hash
    {
        size_t operator()(const DatosTarjeta &t) const noexcept
        {
            size_t h = qHashMulti(0, t.titulo, t.subtitulo, t.codigo, t.textoFinal, t.avatar, t.chips.size());
            for (const ChipTarjeta &chip : t.chips)
                h = qHashMulti(h, chip.texto);
            return h;
        }
    };
    using Mapa = std::unordered_map<DatosTarjeta, std::shared_ptr<const Disposicion>, Hash>;

    static std::unordered_map<const DelegadoTarjeta *, std::unique_ptr<Disposiciones>> &cachesPorDelegado()
    {
        // Never destroyed: a delegate may outlive the program's static objects.
        static auto *caches = new std::unordered_map<const DelegadoTarjeta *, std::unique_ptr<Disposiciones>>;
        return *caches;
    }

    quint32 generacion_ = 0;
    std::list<std::pair<int, Mapa>> anchos_; // the most recent first
};

} // namespace

DelegadoTarjeta::DelegadoTarjeta(Estilo estilo, QObject *parent) : QStyledItemDelegate(parent), estilo_(estilo)
{
    Disposiciones::crear(this);
}

void DelegadoTarjeta::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyle::State estado = option.state;
    const auto *vista = qobject_cast<const QAbstractItemView *>(option.widget);
    if (vista && !vista->hasFocus())
        estado &= ~QStyle::State_HasFocus;
    const qreal escala = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    const DatosTarjeta tarjeta = tarjetaDe(index);
    const Disposicion &d = Disposiciones::para(this).de(tarjeta, estilo_, option.rect.width());
    estado &= ~QStyle::State_On;
    if (vista && (estado & QStyle::State_MouseOver) && !tarjeta.accion.isEmpty()
        && d.accion.translated(option.rect.topLeft()).contains(vista->viewport()->mapFromGlobal(QCursor::pos())))
        estado |= QStyle::State_On;
    dibujar(painter, option.rect, tarjeta, d, estilo_, estado, escala);
    if (estilo_ == Estilo::fila && index.row() > 0) {
        painter->save();
        painter->setPen(color(AppColors::border));
        painter->drawLine(option.rect.topLeft(), option.rect.topRight());
        painter->restore();
    }
}

QSize DelegadoTarjeta::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const int ancho = anchoDe(option);
    return QSize(ancho, Disposiciones::para(this).de(tarjetaDe(index), estilo_, ancho).alto);
}

QRect DelegadoTarjeta::rectAccion(const DatosTarjeta &tarjeta, Estilo estilo, const QRect &rect)
{
    if (tarjeta.accion.isEmpty())
        return {};
    return disponer(tarjeta, estilo, rect.width()).accion.translated(rect.topLeft());
}

QList<QRect> DelegadoTarjeta::rectsAccionesExtra(const DatosTarjeta &tarjeta, Estilo estilo, const QRect &rect)
{
    QList<QRect> out;
    if (tarjeta.accionesExtra.isEmpty())
        return out;
    for (const QRect &r : disponer(tarjeta, estilo, rect.width()).extras)
        out << r.translated(rect.topLeft());
    return out;
}

QString DatosTarjeta::iniciales(const QString &nombre)
{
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
    return disponer(tarjeta, estilo, ancho).alto;
}

void DelegadoTarjeta::pintar(QPainter *p, const QRect &rect, const DatosTarjeta &t, Estilo estilo, QStyle::State estado,
                             qreal escala)
{
    dibujar(p, rect, t, disponer(t, estilo, rect.width()), estilo, estado, escala);
}
