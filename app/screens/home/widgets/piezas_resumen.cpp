/*
 * Paints the summary's buttons and cards and passes their clicks to the action given at
 * construction. The three buttons connect it through alClic; Alerta and BotonNuevaVenta also share
 * the helpers that draw icon and text. Tarjeta is a plain widget that puts its content inside a
 * Pulsable when it has an action and straight into its own layout when it has none. The size hints
 * and the paint code add up the same constants, so a change to one must be carried to the other or
 * the texts get cut.
 */
#include "screens/home/widgets/piezas_resumen.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/iconos.h"

#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {

const QColor kContornoNeutro = QColor::fromRgba(AppColors::border);

// Alert pill.
constexpr int kAlertaIcono = 16;
constexpr int kAlertaEspacio = 6;
constexpr int kAlertaMargenH = 12;
constexpr int kAlertaMargenV = 8;

// Main-action button.
constexpr int kBotonIcono = 34;
constexpr int kBotonFlecha = 24;
constexpr int kBotonEspacio = 16;
constexpr int kBotonMargenH = 24;
constexpr int kBotonRadio = 20;

// Summary card.
constexpr int kTarjetaRadio = 16;
constexpr int kTarjetaMargen = 18;

// Zero pixels leaves the size as it is, since Qt expects a pixel size above zero.
QFont conPeso(QFont font, QFont::Weight peso, int pixeles = 0)
{
    font.setWeight(peso);
    if (pixeles > 0)
        font.setPixelSize(pixeles);
    return font;
}

// The width a text needs, rounded up so that drawing it in that width never elides it.
int anchoDe(const QFont &font, const QString &texto)
{
    // The fractional metrics matter here: an advance of 61.2 becomes 62, where a width rounded
    // down to 61 would cut the last letter.
    return int(std::ceil(QFontMetricsF(font).horizontalAdvance(texto)));
}

void dibujarIcono(QPainter &p, const QWidget *w, const QString &nombre, const QColor &color, int lado,
                  QPointF en)
{
    // The pixmap is asked for at the widget's pixel ratio, so that the icon stays sharp on a
    // scaled screen; `lado` and `en` are in logical pixels.
    p.drawPixmap(en, iconoPixmap(nombre, color, lado, w->devicePixelRatioF()));
}

// The button's text in white, vertically centred in `zona`, cut with an ellipsis when it does not fit.
void dibujarTexto(QPainter &p, const QAbstractButton *b, const QRect &zona)
{
    p.setPen(QColor::fromRgba(AppColors::white));
    p.drawText(zona, Qt::AlignVCenter | Qt::AlignLeft,
               b->fontMetrics().elidedText(b->text(), Qt::ElideRight, zona.width()));
}

void alClic(QAbstractButton *b, std::function<void()> accion)
{
    // An empty action is left unconnected, because calling an empty std::function throws. The
    // button is also the connection's context, so the connection ends with it.
    if (accion)
        QObject::connect(b, &QAbstractButton::clicked, b, [accion = std::move(accion)]() { accion(); });
}

} // namespace

Alerta::Alerta(const QString &icono, const QString &texto, bool urgente, std::function<void()> accion,
               QWidget *parent)
    : QAbstractButton(parent), icono_(icono), urgente_(urgente)
{
    setText(texto);
    setFont(conPeso(font(), QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
    // Maximum stops the pill from growing past its hint, so the ground hugs the text; it may still
    // be squeezed, and then the text is elided.
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
    alClic(this, std::move(accion));
}

void Alerta::setEstado(const QString &texto, bool urgente)
{
    // An unchanged count costs neither a new layout nor a repaint.
    if (texto == text() && urgente == urgente_)
        return;
    urgente_ = urgente;
    setText(texto);
    updateGeometry();
    update();
}

QColor Alerta::fondo() const
{
    return urgente_ ? AppTheme::coralBajoBlanco(false) : AppTheme::veloBlanco();
}

QSize Alerta::sizeHint() const
{
    // A text 70 wide gives 12 + 16 + 6 + 70 + 12 = 116. In height the taller of icon and text line
    // counts, with 8 above and below: a line of 20 gives 36.
    return {kAlertaMargenH + kAlertaIcono + kAlertaEspacio + anchoDe(font(), text()) + kAlertaMargenH,
            qMax(kAlertaIcono, fontMetrics().height()) + 2 * kAlertaMargenV};
}

void Alerta::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF r = rect();
    p.setPen(Qt::NoPen);
    p.setBrush(fondo());
    // A radius of half the height makes the ends full half circles, whatever the font's height.
    p.drawRoundedRect(r, r.height() / 2, r.height() / 2);

    dibujarIcono(p, this, icono_, QColor::fromRgba(AppColors::white), kAlertaIcono,
                 QPointF(kAlertaMargenH, (height() - kAlertaIcono) / 2.0));
    const int x = kAlertaMargenH + kAlertaIcono + kAlertaEspacio;
    // Under 46 wide (12 + 16 + 6 + 12) nothing is left for the text; qMax then gives an empty zone
    // instead of a negative width.
    const QRect zonaTexto(x, 0, qMax(0, width() - x - kAlertaMargenH), height());
    dibujarTexto(p, this, zonaTexto);
    if (hasFocus())
        AppTheme::drawFocusRing(p, this, r, r.height() / 2);
}

BotonNuevaVenta::BotonNuevaVenta(bool ancho, const QString &icono, const QString &etiqueta,
                                 std::function<void()> accion, QWidget *parent)
    : QAbstractButton(parent), icono_(icono), ancho_(ancho)
{
    setText(etiqueta);
    setFont(conPeso(font(), QFont::Bold, 26));
    setCursor(Qt::PointingHandCursor);
    // Beside the residence panel (the wide layout) it takes the row's height; under it, its own.
    setSizePolicy(QSizePolicy::Expanding, ancho ? QSizePolicy::Preferred : QSizePolicy::Fixed);
    alClic(this, std::move(accion));
}

int BotonNuevaVenta::margenVertical() const
{
    return ancho_ ? 24 : 18;
}

QSize BotonNuevaVenta::minimumSizeHint() const
{
    // All but the label: 24 + 34 + 2 x 16 + 24 + 24 = 138 wide. sizeHint adds the label's width to
    // this, and between the two sizes the label is elided. With a text line no taller than the
    // icon, the height is 34 + 48 = 82 in the wide layout and 34 + 36 = 70 in the narrow one.
    return {kBotonMargenH + kBotonIcono + 2 * kBotonEspacio + kBotonFlecha + kBotonMargenH,
            qMax(kBotonIcono, fontMetrics().height()) + 2 * margenVertical()};
}

QSize BotonNuevaVenta::sizeHint() const
{
    return minimumSizeHint() + QSize(anchoDe(font(), text()), 0);
}

void BotonNuevaVenta::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(AppTheme::coralBajoBlanco(true));
    p.drawRoundedRect(QRectF(rect()), kBotonRadio, kBotonRadio);

    const qreal medio = height() / 2.0;
    dibujarIcono(p, this, icono_, QColor::fromRgba(AppColors::white), kBotonIcono,
                 QPointF(kBotonMargenH, medio - kBotonIcono / 2.0));
    const int xFlecha = width() - kBotonMargenH - kBotonFlecha;
    dibujarIcono(p, this, QStringLiteral("arrow_forward"), QColor::fromRgba(AppColors::white), kBotonFlecha,
                 QPointF(xFlecha, medio - kBotonFlecha / 2.0));

    // The label gets what lies between icon and arrow. At 400 wide the arrow starts at 352 and the
    // text at 74, which leaves 352 - 16 - 74 = 262.
    const int x = kBotonMargenH + kBotonIcono + kBotonEspacio;
    const QRect zonaTexto(x, 0, qMax(0, xFlecha - kBotonEspacio - x), height());
    dibujarTexto(p, this, zonaTexto);
    if (hasFocus())
        AppTheme::drawFocusRing(p, this, QRectF(rect()), kBotonRadio);
}

Pulsable::Pulsable(std::function<void()> accion, qreal radio, QWidget *parent)
    : QAbstractButton(parent), radio_(radio)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    alClic(this, std::move(accion));
}

QSize Pulsable::sizeHint() const
{
    // The owner installs the layout after construction, so it is looked up on each call; until
    // then the button asks for no room.
    return layout() ? layout()->sizeHint() : QSize(0, 0);
}

QSize Pulsable::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QSize(0, 0);
}

void Pulsable::paintEvent(QPaintEvent *)
{
    // Its views paint themselves; the button adds the focus ring only.
    if (!hasFocus())
        return;
    QPainter p(this);
    AppTheme::drawFocusRing(p, this, QRectF(rect()), radio_);
}

Tarjeta::Tarjeta(QWidget *contenido, std::function<void()> accion, std::optional<QColor> acento,
                 QWidget *parent)
    : QWidget(parent), acento_(acento)
{
    auto *caja = new QVBoxLayout(this);
    // Without an action pulsable_ stays null, so callers must know which kind of card they hold
    // before using pulsable().
    if (!accion) {
        caja->setContentsMargins(kTarjetaMargen, kTarjetaMargen, kTarjetaMargen, kTarjetaMargen);
        if (contenido)
            caja->addWidget(contenido);
        return;
    }
    // The whole card is the button: its margins too take the click.
    caja->setContentsMargins(0, 0, 0, 0);
    pulsable_ = new Pulsable(std::move(accion), kTarjetaRadio);
    auto *dentro = new QVBoxLayout(pulsable_);
    // The margin of 18 moves from the card's layout to the button's, so the content sits in the
    // same place on both kinds of card.
    dentro->setContentsMargins(kTarjetaMargen, kTarjetaMargen, kTarjetaMargen, kTarjetaMargen);
    if (contenido)
        dentro->addWidget(contenido);
    caja->addWidget(pulsable_);
    setCursor(Qt::PointingHandCursor);
}

QColor Tarjeta::contorno() const
{
    if (!acento_)
        return kContornoNeutro;
    // Works on a copy: the accent is kept as given and just the outline is made translucent.
    QColor c = *acento_;
    c.setAlphaF(0.45f);
    return c;
}

void Tarjeta::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(contorno(), 1));
    p.setBrush(QColor::fromRgba(AppColors::white));
    // A pen 1 wide is centred on its path; moving the path half a pixel inwards keeps the whole
    // line inside the card and on whole pixels.
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kTarjetaRadio, kTarjetaRadio);
}

void Tarjeta::setAcento(std::optional<QColor> acento)
{
    // An empty accent brings back the neutral outline. The size does not depend on it, so a
    // repaint is enough.
    acento_ = std::move(acento);
    update();
}
