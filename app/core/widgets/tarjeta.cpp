#include "core/widgets/tarjeta.h"

#include "core/theme/app_colors.h"
#include "core/widgets/iconos.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <algorithm>

namespace {

constexpr int kSeparacionTarjetas = 10;
constexpr int kRadio = 14;
constexpr int kInsignia = 40;
constexpr int kIcono = 22;
constexpr int kChevron = 22;
constexpr int kAnchoCodigo = 56;
constexpr int kEntreTextos = 2;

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
};

Fuentes fuentes(DelegadoTarjeta::Estilo estilo)
{
    const QFont base = QApplication::font();
    Fuentes f {base, base, base, base};
    if (estilo == DelegadoTarjeta::Estilo::tarjeta) {
        f.titulo.setPixelSize(15);
        f.subtitulo.setPixelSize(13);
    }
    f.titulo.setBold(estilo == DelegadoTarjeta::Estilo::tarjeta);
    f.codigo.setBold(true);
    f.subtituloDestacado = f.subtitulo;
    f.subtituloDestacado.setBold(true);
    return f;
}

// The text broken into the lines of `ancho`; at most `maximo` lines (0: all), the last one cut
// with an ellipsis when more would follow.
QStringList lineas(const QString &texto, const QFont &fuente, int ancho, int maximo)
{
    QStringList resultado;
    if (texto.isEmpty() || ancho <= 0)
        return resultado;
    const QFontMetrics medidas(fuente);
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
        if (maximo > 0 && resultado.size() == maximo - 1) {
            resultado << medidas.elidedText(texto.mid(linea.textStart()).simplified(), Qt::ElideRight, ancho);
            break;
        }
        resultado << texto.mid(linea.textStart(), linea.textLength()).trimmed();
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
    QRect titulo;
    QRect subtitulo;
    QStringList lineasTitulo;
    QStringList lineasSubtitulo;
    int alto = 0;
};

Disposicion disponer(const DatosTarjeta &t, DelegadoTarjeta::Estilo estilo, int ancho, const Fuentes &f)
{
    const bool esTarjeta = estilo == DelegadoTarjeta::Estilo::tarjeta;
    const QMargins relleno = esTarjeta ? QMargins(14, 12, 10, 12) : QMargins(16, 8, 16, 8);
    const int espacio = esTarjeta ? 12 : 16;
    const bool insignia = esTarjeta && t.tinte.isValid();
    const int ladoIcono = insignia ? kInsignia : kIcono;

    Disposicion d;
    int x = relleno.left();
    int derecha = ancho - relleno.right();
    if (!t.codigo.isEmpty()) {
        d.codigo = QRect(x, 0, kAnchoCodigo, 0);
        x += kAnchoCodigo + espacio;
    }
    if (!t.icono.isEmpty()) {
        d.icono = QRect(x, 0, ladoIcono, ladoIcono);
        x += ladoIcono + espacio;
    }
    if (t.chevron || !t.iconoFinal.isEmpty()) {
        d.chevron = QRect(derecha - kChevron, 0, kChevron, kChevron);
        derecha -= kChevron + espacio;
    }
    const int anchoTexto = qMax(1, derecha - x);
    d.lineasTitulo = lineas(t.titulo, f.titulo, anchoTexto, 0);
    const QFont &fuenteSubtitulo = t.colorSubtitulo.isValid() ? f.subtituloDestacado : f.subtitulo;
    d.lineasSubtitulo = lineas(t.subtitulo, fuenteSubtitulo, anchoTexto, t.lineasSubtitulo);
    const int altoTitulo = int(qMax<qsizetype>(1, d.lineasTitulo.size())) * QFontMetrics(f.titulo).lineSpacing();
    const int altoSubtitulo = int(d.lineasSubtitulo.size()) * QFontMetrics(fuenteSubtitulo).lineSpacing();
    const int altoTextos = altoTitulo + (altoSubtitulo > 0 ? kEntreTextos + altoSubtitulo : 0);
    const int altoCodigo = t.codigo.isEmpty() ? 0 : QFontMetrics(f.codigo).height();
    const int contenido = std::max(
            {altoTextos, altoCodigo, d.icono.height(), d.chevron.height(), QFontMetrics(f.titulo).height()});

    d.fondo = QRect(0, 0, ancho, relleno.top() + contenido + relleno.bottom());
    const int arriba = relleno.top();
    const int textosArriba = arriba + (contenido - altoTextos) / 2;
    d.titulo = QRect(x, textosArriba, anchoTexto, altoTitulo);
    d.subtitulo = QRect(x, textosArriba + altoTitulo + kEntreTextos, anchoTexto, altoSubtitulo);
    if (!d.codigo.isNull())
        d.codigo = QRect(d.codigo.x(), textosArriba, kAnchoCodigo, QFontMetrics(f.codigo).height());
    d.icono.moveTop(arriba + (contenido - d.icono.height()) / 2);
    d.chevron.moveTop(arriba + (contenido - d.chevron.height()) / 2);
    d.alto = d.fondo.height() + (esTarjeta ? kSeparacionTarjetas : 0);
    return d;
}

void textos(QPainter *p, const QRect &rect, const QStringList &lineas, const QFont &fuente, const QColor &color)
{
    p->setFont(fuente);
    p->setPen(color);
    const int paso = QFontMetrics(fuente).lineSpacing();
    QRect linea(rect.x(), rect.y(), rect.width(), paso);
    for (const QString &texto : lineas) {
        // Plain text: drawText never reads markup.
        p->drawText(linea, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, texto);
        linea.translate(0, paso);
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

} // namespace

DelegadoTarjeta::DelegadoTarjeta(Estilo estilo, QObject *parent) : QStyledItemDelegate(parent), estilo_(estilo)
{ }

void DelegadoTarjeta::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyle::State estado = option.state;
    const auto *vista = qobject_cast<const QAbstractItemView *>(option.widget);
    if (vista && !vista->hasFocus())
        estado &= ~QStyle::State_HasFocus;
    const qreal escala = option.widget ? option.widget->devicePixelRatioF() : 1.0;
    pintar(painter, option.rect, tarjetaDe(index), estilo_, estado, escala);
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
    return QSize(ancho, alto(tarjetaDe(index), estilo_, ancho));
}

int DelegadoTarjeta::alto(const DatosTarjeta &tarjeta, Estilo estilo, int ancho)
{
    return disponer(tarjeta, estilo, ancho, fuentes(estilo)).alto;
}

void DelegadoTarjeta::pintar(QPainter *p, const QRect &rect, const DatosTarjeta &t, Estilo estilo, QStyle::State estado,
                             qreal escala)
{
    const Fuentes f = fuentes(estilo);
    Disposicion d = disponer(t, estilo, rect.width(), f);
    const bool esTarjeta = estilo == Estilo::tarjeta;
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
        textos(p, d.codigo, {t.codigo}, f.codigo, oscuro);
    if (!t.icono.isEmpty()) {
        if (esTarjeta && t.tinte.isValid()) {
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
    if (t.colorSubtitulo.isValid())
        textos(p, d.subtitulo, d.lineasSubtitulo, f.subtituloDestacado, t.colorSubtitulo);
    else
        textos(p, d.subtitulo, d.lineasSubtitulo, f.subtitulo, gris);
    if (t.chevron)
        p->drawPixmap(d.chevron, iconoPixmap(QStringLiteral("chevron_right"), gris, kChevron, escala));
    else if (!t.iconoFinal.isEmpty())
        p->drawPixmap(d.chevron, iconoPixmap(t.iconoFinal, t.colorIconoFinal.isValid() ? t.colorIconoFinal : gris,
                                             kChevron, escala));
    p->restore();
}
