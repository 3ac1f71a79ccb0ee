#include "screens/home/widgets/acceso_seccion.h"

#include "core/theme/app_colors.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vaciar.h"

#include <QPainter>

namespace {

constexpr int kAlto = 68;
constexpr int kCuadro = 40;
constexpr int kIcono = 22;
constexpr int kMargen = 14;

} // namespace

AccesoSeccion::AccesoSeccion(const QString &icono, const QString &etiqueta, const QColor &color,
                             std::function<void()> accion, QWidget *parent)
    : QAbstractButton(parent), icono_(icono), color_(color)
{
    setObjectName(QStringLiteral("accesoSeccion"));
    setText(etiqueta);
    setAccessibleName(etiqueta);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    if (accion)
        connect(this, &QAbstractButton::clicked, this, std::move(accion));
}

QSize AccesoSeccion::sizeHint() const
{
    return QSize(200, kAlto);
}

QSize AccesoSeccion::minimumSizeHint() const
{
    return QSize(kMargen * 2 + kCuadro, kAlto);
}

void AccesoSeccion::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF tarjeta = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(underMouse() ? color_ : QColor::fromRgba(AppColors::border), 1));
    p.setBrush(isDown() ? QColor(0xFA, 0xF8, 0xFD) : QColor(Qt::white));
    p.drawRoundedRect(tarjeta, 14, 14);

    QColor suave = color_;
    suave.setAlphaF(0.13);
    const QRectF cuadro(kMargen, (height() - kCuadro) / 2.0, kCuadro, kCuadro);
    p.setPen(Qt::NoPen);
    p.setBrush(suave);
    p.drawRoundedRect(cuadro, 10, 10);
    const QPointF esquina = cuadro.center() - QPointF(kIcono / 2.0, kIcono / 2.0);
    p.drawPixmap(esquina, iconoPixmap(icono_, color_, kIcono, devicePixelRatioF()));

    QFont fuente = font();
    fuente.setPixelSize(15);
    fuente.setBold(true);
    p.setFont(fuente);
    p.setPen(QColor::fromRgba(AppColors::darkPurple));
    const int x = kMargen + kCuadro + 12;
    const QRect zona(x, 0, width() - x - kMargen, height());
    p.drawText(zona, Qt::AlignVCenter | Qt::AlignLeft,
               QFontMetrics(fuente).elidedText(text(), Qt::ElideRight, zona.width()));
}

GrillaAccesos::GrillaAccesos(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("grillaAccesos"));
    QSizePolicy politica(QSizePolicy::Preferred, QSizePolicy::Preferred);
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
        a->show();
    }
    updateGeometry();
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

int GrillaAccesos::columnas(int anchoDisponible) const
{
    if (ancho_)
        return 4;
    return anchoDisponible > 520 ? 3 : 2;
}

int GrillaAccesos::heightForWidth(int ancho) const
{
    if (accesos_.isEmpty())
        return 0;
    const int cols = columnas(ancho);
    const int filas = int((accesos_.size() + cols - 1) / cols);
    const int alto = accesos_.first()->sizeHint().height();
    return filas * alto + (filas - 1) * kEspacio;
}

QSize GrillaAccesos::sizeHint() const
{
    const int ancho = qMax(width(), 400);
    return QSize(ancho, heightForWidth(ancho));
}

QSize GrillaAccesos::minimumSizeHint() const
{
    return QSize(0, heightForWidth(qMax(width(), 1)));
}

void GrillaAccesos::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    colocar();
}

void GrillaAccesos::colocar()
{
    if (accesos_.isEmpty())
        return;
    const int cols = columnas();
    const int anchoTile = qMax(0, (width() - kEspacio * (cols - 1)) / cols);
    const int alto = accesos_.first()->sizeHint().height();
    for (int i = 0; i < accesos_.size(); ++i) {
        const int col = i % cols;
        const int fila = i / cols;
        accesos_[i]->setGeometry(col * (anchoTile + kEspacio), fila * (alto + kEspacio), anchoTile, alto);
    }
}
