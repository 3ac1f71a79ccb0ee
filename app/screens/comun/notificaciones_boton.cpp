/*
 * Paints a bell with a count badge and keeps the count fresh. The timer and the return to the
 * foreground both invalidate notificacionesProvider, and the watch on it passes values to mostrar,
 * which stores the total and the alert flag and schedules a repaint. Painting takes the badge from
 * those two fields and never starts a read. Without a container at construction nothing is watched
 * or reloaded, and no badge appears.
 */
#include "screens/comun/notificaciones_boton.h"

#include "core/clock.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/iconos.h"
#include "providers/notificaciones_providers.h"
#include "screens/pantallas.h"

#include <QGuiApplication>
#include <QPainter>

namespace {

constexpr int kLado = 40;
constexpr int kIconoNotificaciones = 24;

} // namespace

// The container current at this moment is the one used for the bell's whole life. estado_ starts
// from the application's real state, so the first change is compared with a true predecessor.
NotificacionesBoton::NotificacionesBoton(QWidget *parent)
    : QAbstractButton(parent), contenedor_(state::Container::current()),
      timer_(new Ticker(
              kIntervalo, [this]() { recargar(); }, this)),
      estado_(QGuiApplication::applicationState())
{
    setObjectName(QStringLiteral("notificacionesBoton"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kLado, kLado);
    // Makes Qt repaint the button when the pointer enters or leaves; the hover circle in
    // paintEvent depends on it.
    setAttribute(Qt::WA_Hover);
    setToolTip(QStringLiteral("Notificaciones"));
    setAccessibleName(QStringLiteral("Notificaciones"));
    if (contenedor_) {
        watch_ = state::watch(this, *contenedor_, notificacionesProvider,
                              [this](const state::AsyncValue<NotificacionesModel> &v) { mostrar(v); });
    }
    timer_->start();
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState estado) {
        // Only a move into the active state from another one reloads: inactive to active does,
        // active to inactive is merely recorded.
        const bool vuelve = estado == Qt::ApplicationActive && estado_ != Qt::ApplicationActive;
        estado_ = estado;
        if (vuelve)
            recargar();
    });
    connect(this, &QAbstractButton::clicked, this, [this]() {
        if (AppNavigator *navegador = AppNavigator::of(this))
            navegador->push(crearPantalla(QStringLiteral("NotificacionesScreen")));
    });
}

QString NotificacionesBoton::textoInsignia(qint64 total)
{
    if (total <= 0)
        return QString();
    return total > 99 ? QStringLiteral("99+") : QString::number(total);
}

QColor NotificacionesBoton::colorInsignia(bool alerta)
{
    // The red is adjusted against white because colorTextoInsignia writes in white on it; changing
    // one of the two colours means revisiting the other.
    return alerta ? AppTheme::legible(AppTheme::tone(Tone::Error), QColor::fromRgba(AppColors::white))
                  : QColor::fromRgba(AppColors::attention);
}

QColor NotificacionesBoton::colorTextoInsignia(bool alerta)
{
    return QColor::fromRgba(alerta ? AppColors::white : AppColors::darkPurple);
}

QSize NotificacionesBoton::sizeHint() const
{
    return QSize(kLado, kLado);
}

void NotificacionesBoton::mostrar(const state::AsyncValue<NotificacionesModel> &valor)
{
    // The last notices read stay while a reload runs or after it failed; with none read yet there
    // is nothing to count.
    total_ = valor.hasValue() ? valor.value().total : 0;
    alerta_ = valor.hasValue() && valor.value().hayAlerta();
    // The tooltip gives the full count where the badge is capped: 150 notices read "Notificaciones
    // (150)" beside a "99+" badge.
    setToolTip(total_ == 0 ? QStringLiteral("Notificaciones")
                           : QStringLiteral("Notificaciones (%1)").arg(total_));
    update();
}

void NotificacionesBoton::recargar()
{
    if (contenedor_)
        contenedor_->invalidate(notificacionesProvider);
}

void NotificacionesBoton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown()) {
        p.setPen(Qt::NoPen);
        QColor sombra = QColor::fromRgba(AppColors::white);
        sombra.setAlphaF(isDown() ? 0.24 : 0.12);
        p.setBrush(sombra);
        p.drawEllipse(rect());
    }
    if (hasFocus())
        AppTheme::drawFocusRing(p, this, QRectF(rect()), kLado / 2.0);
    // Centres the icon: (40 - 24) / 2 puts its corner at 8, 8.
    const QPoint esquina((kLado - kIconoNotificaciones) / 2, (kLado - kIconoNotificaciones) / 2);
    p.drawPixmap(esquina,
                 iconoPixmap(QStringLiteral("notifications"), QColor::fromRgba(AppColors::white),
                             kIconoNotificaciones, devicePixelRatioF()));

    const QString texto = insignia();
    if (texto.isEmpty())
        return;
    QFont fuente = font();
    fuente.setPixelSize(10);
    fuente.setBold(true);
    const int alto = 16;
    // The width never drops below the height, so a narrow digit gets a circle: 6 pixels of text
    // plus 8 is 14, raised to 16. Text 20 wide gives 28.
    const int ancho = qMax(alto, QFontMetrics(fuente).horizontalAdvance(texto) + 8);
    // The right edge stays one pixel inside the button and wider text grows to the left: a 28 wide
    // badge starts at 40 - 28 - 1 = 11.
    const QRectF insigniaRect(kLado - ancho - 1, 2, ancho, alto);
    p.setPen(Qt::NoPen);
    p.setBrush(colorInsignia());
    p.drawRoundedRect(insigniaRect, alto / 2.0, alto / 2.0);
    p.setFont(fuente);
    p.setPen(colorTextoInsignia(alerta_));
    p.drawText(insigniaRect, Qt::AlignCenter, texto);
}
