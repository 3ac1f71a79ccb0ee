/*
 * Draws the home's access tiles and lays them out in a grid. A tile is a button painted by hand,
 * with its icon beside the label or above it. The grid picks the number of columns from its width,
 * asks the tiles whether their labels fit beside the icon, and stacks all of them if one does not.
 * Reported height and actual placement use the same helpers, so a change to one calculation has to
 * reach the other.
 */
#include "screens/home/widgets/acceso_seccion.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vaciar.h"

#include <QPainter>

namespace {

constexpr int kAlto = 68;
constexpr int kAltoApilado = 100;
constexpr int kEspacioEtiqueta = 12;
constexpr int kCuadro = 40;
constexpr int kIconoAcceso = 22;
constexpr int kMargenAcceso = 14;

} // namespace

AccesoSeccion::AccesoSeccion(const QString &icono, const QString &etiqueta, const QColor &color,
                             std::function<void()> accion, QWidget *parent)
    : QAbstractButton(parent), icono_(icono), color_(color)
{
    setObjectName(QStringLiteral("accesoSeccion"));
    // The label is kept as the button's text, which both the measuring and the painting read.
    setText(etiqueta);
    setAccessibleName(etiqueta);
    setCursor(Qt::PointingHandCursor);
    // Repaints the tile as the pointer enters and leaves; the border colour in paintEvent depends
    // on it.
    setAttribute(Qt::WA_Hover);
    // An empty function is not connected, since calling it on a click would throw.
    if (accion)
        connect(this, &QAbstractButton::clicked, this, std::move(accion));
}

// Shared by anchoEnFila and paintEvent, so the width measured is that of the text drawn.
QFont AccesoSeccion::fuenteEtiqueta() const
{
    QFont fuente = font();
    fuente.setPixelSize(15);
    fuente.setBold(true);
    return fuente;
}

// The width needed to show the whole label beside the icon: 14 + 40 + 12 + label + 14, so a label
// of 100 pixels needs 180.
int AccesoSeccion::anchoEnFila() const
{
    return kMargenAcceso + kCuadro + kEspacioEtiqueta
            + QFontMetrics(fuenteEtiqueta()).horizontalAdvance(text()) + kMargenAcceso;
}

void AccesoSeccion::setApilado(bool apilado)
{
    if (apilado == apilado_)
        return;
    apilado_ = apilado;
    // Both size hints depend on the stacking, so the layout has to be told as well as the
    // painting.
    updateGeometry();
    update();
}

int AccesoSeccion::alto(bool apilado)
{
    return apilado ? kAltoApilado : kAlto;
}

QSize AccesoSeccion::sizeHint() const
{
    return QSize(200, alto(apilado_));
}

QSize AccesoSeccion::minimumSizeHint() const
{
    return QSize(kMargenAcceso * 2 + kCuadro, alto(apilado_));
}

void AccesoSeccion::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side, so the one-pixel border falls on whole pixels and is not cut
    // at the edge.
    const QRectF tarjeta = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(underMouse() ? color_ : QColor::fromRgba(AppColors::border), 1));
    p.setBrush(QColor::fromRgba(isDown() ? AppColors::pressedCard : AppColors::white));
    p.drawRoundedRect(tarjeta, 14, 14);

    QColor suave = color_;
    suave.setAlphaF(0.13);
    const QFont fuente = fuenteEtiqueta();
    const QFontMetrics medidas(fuente);
    QRectF cuadro;
    QRect zona;
    Qt::Alignment alineacion;
    if (apilado_) {
        const int altoTexto = medidas.height();
        // Centres square, gap and label as one block. In a tile 100 high with text 18 high, the
        // square starts at 17, the label runs from 65 to 83, and 17 remain below.
        const qreal arriba = (height() - kCuadro - 8 - altoTexto) / 2.0;
        cuadro = QRectF((width() - kCuadro) / 2.0, arriba, kCuadro, kCuadro);
        zona = QRect(4, int(cuadro.bottom()) + 8, width() - 8, altoTexto);
        alineacion = Qt::AlignHCenter | Qt::AlignVCenter;
    } else {
        cuadro = QRectF(kMargenAcceso, (height() - kCuadro) / 2.0, kCuadro, kCuadro);
        const int x = kMargenAcceso + kCuadro + kEspacioEtiqueta;
        zona = QRect(x, 0, width() - x - kMargenAcceso, height());
        alineacion = Qt::AlignLeft | Qt::AlignVCenter;
    }
    p.setPen(Qt::NoPen);
    p.setBrush(suave);
    p.drawRoundedRect(cuadro, 10, 10);
    const QPointF esquina = cuadro.center() - QPointF(kIconoAcceso / 2.0, kIconoAcceso / 2.0);
    p.drawPixmap(esquina, iconoPixmap(icono_, color_, kIconoAcceso, devicePixelRatioF()));

    // A stacked label that is still too long for its tile takes a smaller size before it is cut.
    QFont letra = fuente;
    // Goes from 15 down to 12 pixels at the smallest; what still does not fit is elided below.
    while (apilado_ && QFontMetrics(letra).horizontalAdvance(text()) > zona.width() && letra.pixelSize() > 12)
        letra.setPixelSize(letra.pixelSize() - 1);
    p.setFont(letra);
    p.setPen(QColor::fromRgba(AppColors::darkPurple));
    p.drawText(zona, alineacion, QFontMetrics(letra).elidedText(text(), Qt::ElideRight, zona.width()));
    if (hasFocus())
        AppTheme::drawFocusRing(p, this, QRectF(rect()), 14);
}

GrillaAccesos::GrillaAccesos(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("grillaAccesos"));
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Without this flag a layout would not ask heightForWidth, and the height would not follow the
    // number of rows.
    politica.setHeightForWidth(true);
    setSizePolicy(politica);
}

void GrillaAccesos::setAccesos(const QList<AccesoSeccion *> &accesos)
{
    for (AccesoSeccion *viejo : std::as_const(accesos_))
        retirarWidget(viejo);
    accesos_ = accesos;
    for (AccesoSeccion *a : accesos_) {
        a->setParent(this);
        // Changing a widget's parent hides it, so each tile has to be shown again.
        a->show();
    }
    updateGeometry();
    // New tiles may leave the grid's size unchanged, and then no resize event would come to place
    // them.
    colocar();
}

void GrillaAccesos::setAncho(bool ancho)
{
    if (ancho == ancho_)
        return;
    ancho_ = ancho;
    updateGeometry();
    colocar();
}

// The wide mode fixes four columns whatever the width; otherwise 521 gives three and 520 gives
// two.
int GrillaAccesos::columnas(int anchoDisponible) const
{
    if (ancho_)
        return 4;
    return anchoDisponible > 520 ? 3 : 2;
}

// One label that does not fit stacks the whole grid, so the tiles keep one height and the rows
// stay even.
bool GrillaAccesos::apilados(int anchoDisponible) const
{
    const int cols = columnas(anchoDisponible);
    const int anchoTile = qMax(0, (anchoDisponible - kEspacio * (cols - 1)) / cols);
    for (const AccesoSeccion *a : accesos_) {
        if (a->anchoEnFila() > anchoTile)
            return true;
    }
    return false;
}

int GrillaAccesos::heightForWidth(int ancho) const
{
    if (accesos_.isEmpty())
        return 0;
    const int cols = columnas(ancho);
    // Rounds up to whole rows: 7 tiles in 4 columns give (7 + 3) / 4 = 2 rows, and the height
    // counts one gap between them.
    const int filas = int((accesos_.size() + cols - 1) / cols);
    const int alto = AccesoSeccion::alto(apilados(ancho));
    return filas * alto + (filas - 1) * kEspacio;
}

QSize GrillaAccesos::sizeHint() const
{
    const int ancho = qMax(width(), 400);
    return QSize(ancho, heightForWidth(ancho));
}

// The height follows the width (heightForWidth); a minimum taken at another width would leave an
// empty band under the tiles.
QSize GrillaAccesos::minimumSizeHint() const
{
    return QSize(0, 0);
}

void GrillaAccesos::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    colocar();
}

// Fills row by row: with 4 columns, tile 5 goes to column 1 of row 1, counting from zero. Tile
// widths are whole numbers, so a few spare pixels may stay at the right.
void GrillaAccesos::colocar()
{
    if (accesos_.isEmpty())
        return;
    const int cols = columnas();
    const int anchoTile = qMax(0, (width() - kEspacio * (cols - 1)) / cols);
    const bool apilar = apilados(width());
    const int alto = AccesoSeccion::alto(apilar);
    for (AccesoSeccion *a : std::as_const(accesos_))
        a->setApilado(apilar);
    for (int i = 0; i < accesos_.size(); ++i) {
        const int col = i % cols;
        const int fila = i / cols;
        accesos_[i]->setGeometry(col * (anchoTile + kEspacio), fila * (alto + kEspacio), anchoTile, alto);
    }
}
