/*
 * Builds small themed widgets and icons for the operation screens. The functions keep no state,
 * and the widgets they return have no parent unless a called helper gives one, so the caller
 * places them in a layout or parent that takes them over. Object names set here let other code
 * find the pieces.
 */
#include "core/widgets/piezas.h"

#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "core/theme/app_theme.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace operaciones {

QLabel *texto(const QString &t, const QString &rol, const QString &tono)
{
    auto *l = new QLabel(t);
    // Plain text keeps Qt from reading markup in the data, so a name with "<b>" shows those
    // characters.
    l->setTextFormat(Qt::PlainText);
    AppTheme::darRol(l, rol, tono);
    return l;
}

QColor conAlfa(QRgb color, double opacidad)
{
    QColor c = QColor::fromRgba(color);
    c.setAlphaF(opacidad);
    return c;
}

QPushButton *boton(const QString &t, const QString &clase, const QString &icono, const char *nombre)
{
    auto *b = new QPushButton(t);
    if (!clase.isEmpty())
        b->setProperty("class", clase);
    if (nombre)
        b->setObjectName(QLatin1String(nombre));
    if (!icono.isEmpty()) {
        // The icon is white on the filled primary button and purple on the others, to match their
        // text.
        const QColor color = clase == QLatin1String("primary") ? QColor(Qt::white) : QColor::fromRgba(AppColors::purple);
        b->setIcon(QIcon(iconoPixmap(icono, color, 18)));
    }
    return b;
}

QFrame *divisor()
{
    auto *linea = new QFrame;
    linea->setFrameShape(QFrame::HLine);
    linea->setProperty("divider", true);
    return linea;
}

QLabel *icono(const QString &nombre, const QColor &color, int lado)
{
    auto *l = new QLabel;
    // The pixmap is drawn at twice the density and scaled into the fixed square, which keeps it
    // sharp on dense screens.
    l->setPixmap(iconoPixmap(nombre, color, lado, 2.0));
    l->setFixedSize(lado, lado);
    l->setScaledContents(true);
    return l;
}

QIcon iconoConInsignia(const QString &nombre, const QColor &color, int n)
{
    const qreal escala = 2.0;
    const QPixmap base = iconoPixmap(nombre, color, 24, escala);
    if (n <= 0)
        return QIcon(base);
    // The canvas is 34 by 24 logical pixels, 68 by 48 real ones. The icon keeps the left 24 and
    // the other 10 give the badge room to stick out.
    QPixmap px(QSize(34, 24) * escala);
    px.setDevicePixelRatio(escala);
    px.fill(Qt::transparent);
    QPainter p(&px);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPixmap(QRect(0, 0, 24, 24), base);
    // Counts above 99 become "99+", which bounds the badge's width.
    const QString t = n > 99 ? QStringLiteral("99+") : QString::number(n);
    QFont f(AppTheme::fontFamily());
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    // The minimum of 16 equals the height, so a narrow digit gets a circle. A text 20 wide gives
    // 28, and the badge then starts at 6, since it grows leftwards from the right edge.
    const int ancho = std::max(16, QFontMetrics(f).horizontalAdvance(t) + 8);
    const QRectF r(34 - ancho, 0, ancho, 16);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(AppColors::error));
    p.drawRoundedRect(r, 8, 8);
    p.setPen(Qt::white);
    p.drawText(r, Qt::AlignCenter, t);
    return QIcon(px);
}

QWidget *cargando()
{
    auto *w = cargandoCentrado(40);
    w->setObjectName(QStringLiteral("cargando"));
    return w;
}

QLabel *mensajeCentrado()
{
    auto *l = AppTheme::label(QString(), TextRole::Body, Qt::AlignCenter);
    l->setObjectName(QStringLiteral("mensajeTab"));
    l->setWordWrap(true);
    return l;
}

QHBoxLayout *accionesDialogo(QDialog *dialogo, const QList<QPushButton *> &botones)
{
    auto *fila = new QHBoxLayout;
    fila->setSpacing(8);
    // The stretch before the buttons pushes them to the right end.
    fila->addStretch(1);
    auto *cancelar = boton(QStringLiteral("Cancelar"), QStringLiteral("text"), {}, "cancelar");
    // Only the cancel button is connected here; the caller connects the ones it passes.
    QObject::connect(cancelar, &QPushButton::clicked, dialogo, &QDialog::reject);
    fila->addWidget(cancelar);
    for (QPushButton *b : botones)
        fila->addWidget(b);
    return fila;
}

void avisar(const QWidget *pagina, const QString &mensaje)
{
    // An answer may arrive after the user has left the page, and its message is then dropped. The
    // cast is needed because the snack bar takes a non-const widget.
    if (pagina && AppNavigator::muestra(pagina))
        SnackBar::showMessage(const_cast<QWidget *>(pagina), mensaje);
}

} // namespace operaciones
