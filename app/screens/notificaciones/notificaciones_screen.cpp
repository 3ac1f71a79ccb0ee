#include "screens/notificaciones/notificaciones_screen.h"

#include "core/navigation/app_navigator.h"
#include "core/navigation/pantallas.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/desplazable.h"
#include "core/widgets/iconos.h"
#include "core/widgets/spinner.h"
#include "core/widgets/vaciar.h"
#include "providers/notificaciones_providers.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

constexpr int kInsignia = 40;
constexpr int kMargen = 16;

QLabel *iconoFijo(const QString &nombre, const QColor &color, int lado)
{
    auto *l = new QLabel;
    l->setPixmap(iconoPixmap(nombre, color, lado, l->devicePixelRatioF()));
    l->setFixedSize(lado, lado);
    return l;
}

// A text in a role of the theme; outside text shows as it is, never as markup.
QLabel *texto(const QString &t, TextRole rol, const QString &nombre, bool fuerte = false)
{
    QLabel *l = AppTheme::label(t, rol);
    AppTheme::setRole(l, rol, fuerte);
    l->setObjectName(nombre);
    return l;
}

// "Todo en orden": a green check, the heading and the explanation, centred.
QWidget *todoEnOrden()
{
    auto *caja = new QWidget;
    caja->setObjectName(QStringLiteral("todoEnOrden"));
    auto *columna = new QVBoxLayout(caja);
    columna->setContentsMargins(0, 32, 0, 16);
    columna->setSpacing(8);
    columna->addWidget(iconoFijo(QStringLiteral("check_circle"), AppTheme::tone(Tone::Success), 56), 0,
                       Qt::AlignHCenter);
    auto *titulo
            = texto(QStringLiteral("Todo en orden"), TextRole::Subtitle, QStringLiteral("todoEnOrdenTitulo"));
    titulo->setAlignment(Qt::AlignHCenter);
    columna->addWidget(titulo);
    auto *detalle = texto(QStringLiteral("No hay productos en el stock mínimo ni cobros pendientes."),
                          TextRole::Caption, QStringLiteral("todoEnOrdenDetalle"));
    detalle->setAlignment(Qt::AlignHCenter);
    columna->addWidget(detalle);
    return caja;
}

} // namespace

Aviso::Aviso(const NotificacionModel &notificacion, QWidget *parent)
    : QAbstractButton(parent), notificacion_(notificacion)
{
    setObjectName(QStringLiteral("aviso"));
    setText(notificacion.titulo);
    setAccessibleName(notificacion.titulo);
    setCursor(Qt::PointingHandCursor);

    auto *insignia = new QLabel;
    insignia->setObjectName(QStringLiteral("avisoInsignia"));
    insignia->setFixedSize(kInsignia, kInsignia);
    insignia->setPixmap(iconoEnCirculo(icono(), color(), kInsignia, 22, devicePixelRatioF()));

    auto *textos = new QVBoxLayout;
    textos->setSpacing(2);
    textos->addWidget(texto(notificacion.titulo, TextRole::Body, QStringLiteral("avisoTitulo"), true));
    textos->addWidget(texto(notificacion.detalle, TextRole::Caption, QStringLiteral("avisoDetalle")));

    auto *fila = new QHBoxLayout(this);
    fila->setContentsMargins(14, 12, 10, 12);
    fila->setSpacing(12);
    fila->addWidget(insignia, 0, Qt::AlignVCenter);
    fila->addLayout(textos, 1);
    fila->addWidget(iconoFijo(QStringLiteral("chevron_right"), QColor::fromRgba(AppColors::muted), 22), 0,
                    Qt::AlignVCenter);
}

QColor Aviso::color() const
{
    return AppTheme::tone(notificacion_.esAlerta() ? Tone::Error : Tone::Warning);
}

QString Aviso::icono() const
{
    const QString &tipo = notificacion_.tipo;
    if (tipo == QLatin1String("stock"))
        return notificacion_.esAlerta() ? QStringLiteral("remove_shopping_cart")
                                        : QStringLiteral("inventory");
    if (tipo == QLatin1String("point"))
        return QStringLiteral("point_of_sale");
    if (tipo == QLatin1String("presupuesto"))
        return QStringLiteral("quote_request");
    return QStringLiteral("notifications");
}

QSize Aviso::sizeHint() const
{
    return layout()->sizeHint();
}

QSize Aviso::minimumSizeHint() const
{
    return layout()->minimumSize();
}

void Aviso::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tinte = color();
    tinte.setAlphaF(isDown() ? 0.16 : 0.08);
    QColor borde = color();
    borde.setAlphaF(0.55);
    p.setPen(QPen(borde, 1));
    p.setBrush(tinte);
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

NotificacionesScreen::NotificacionesScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Notificaciones"), new QWidget, {}, parent),
      contenedor_(state::Container::current()), estados_(new QStackedWidget), cargando_(new QWidget),
      error_(new QWidget), lista_(new QWidget), listaLayout_(new QVBoxLayout(lista_))
{
    setObjectName(QStringLiteral("NotificacionesScreen"));

    auto *cargandoLayout = new QVBoxLayout(cargando_);
    cargandoLayout->addWidget(new Spinner(QColor::fromRgba(AppColors::purple), 36, 3), 0, Qt::AlignCenter);

    error_->setObjectName(QStringLiteral("notificacionesError"));
    auto *errorLayout = new QVBoxLayout(error_);
    errorLayout->addStretch(1);
    auto *mensaje = texto(QStringLiteral("No pudimos cargar las notificaciones."), TextRole::Caption,
                          QStringLiteral("notificacionesErrorTexto"));
    mensaje->setAlignment(Qt::AlignHCenter);
    errorLayout->addWidget(mensaje);
    auto *reintentar = new QPushButton(QStringLiteral("Reintentar"));
    reintentar->setObjectName(QStringLiteral("botonReintentar"));
    reintentar->setProperty("class", QStringLiteral("outlined"));
    connect(reintentar, &QPushButton::clicked, this, [this]() {
        if (contenedor_)
            contenedor_->invalidate(notificacionesProvider);
    });
    errorLayout->addSpacing(12);
    errorLayout->addWidget(reintentar, 0, Qt::AlignHCenter);
    errorLayout->addStretch(1);

    lista_->setObjectName(QStringLiteral("notificacionesLista"));
    listaLayout_->setContentsMargins(kMargen, kMargen, kMargen, kMargen);
    listaLayout_->setSpacing(10);
    QScrollArea *desplazable = nuevoDesplazable(lista_);

    estados_->addWidget(cargando_);
    estados_->addWidget(error_);
    estados_->addWidget(desplazable);

    auto *cuerpoLayout = new QVBoxLayout(cuerpo());
    cuerpoLayout->setContentsMargins(0, 0, 0, 0);
    cuerpoLayout->addWidget(new ColumnaCentrada(estados_, kAnchoMaximo));

    QPointer<state::Container> contenedor = contenedor_;
    setRefresco([contenedor]() -> QCoro::Task<> {
        if (!contenedor)
            co_return;
        try {
            co_await contenedor->refresh(notificacionesProvider);
        } catch (const std::exception &) {
            // The failure is the entry's state now, and the screen shows it.
        }
    });

    if (contenedor_) {
        watch_ = state::watch(this, *contenedor_, notificacionesProvider,
                              [this](const state::AsyncValue<NotificacionesModel> &v) { mostrar(v); });
    }
}

QString NotificacionesScreen::pantallaPara(const QString &tipo)
{
    if (tipo == QLatin1String("stock"))
        return QStringLiteral("StockFaltanteScreen");
    if (tipo == QLatin1String("point"))
        return QStringLiteral("PointCobrosScreen");
    if (tipo == QLatin1String("presupuesto"))
        return QStringLiteral("PresupuestosListScreen");
    return QString();
}

QList<Aviso *> NotificacionesScreen::avisos() const
{
    return lista_->findChildren<Aviso *>();
}

void NotificacionesScreen::mostrar(const state::AsyncValue<NotificacionesModel> &valor)
{
    // The last notices read stay on screen while a reload runs and after one fails.
    if (valor.hasValue()) {
        mostrarLista(valor.value());
        estados_->setCurrentIndex(2);
    } else if (valor.hasError() && !valor.isLoading()) {
        estados_->setCurrentWidget(error_);
    } else {
        estados_->setCurrentWidget(cargando_);
    }
}

void NotificacionesScreen::mostrarLista(const NotificacionesModel &modelo)
{
    vaciarLayout(listaLayout_);
    if (modelo.data.isEmpty()) {
        listaLayout_->addWidget(todoEnOrden());
    } else {
        for (const NotificacionModel &n : modelo.data) {
            auto *aviso = new Aviso(n);
            connect(aviso, &QAbstractButton::clicked, this, [this, n]() { abrir(n); });
            listaLayout_->addWidget(aviso);
        }
    }
    listaLayout_->addSpacing(12);
    auto *informe = new QPushButton(QStringLiteral("Ver informe de stock faltante"));
    informe->setObjectName(QStringLiteral("botonStockFaltante"));
    informe->setProperty("class", QStringLiteral("outlined"));
    informe->setIcon(QIcon(iconoPixmap(QStringLiteral("inventory"), QColor::fromRgba(AppColors::purple), 20,
                                       devicePixelRatioF())));
    connect(informe, &QPushButton::clicked, this,
            [this]() { abrirPantalla(QStringLiteral("StockFaltanteScreen")); });
    listaLayout_->addWidget(informe);
    listaLayout_->addStretch(1);
}

void NotificacionesScreen::abrir(const NotificacionModel &notificacion)
{
    const QString pantalla = pantallaPara(notificacion.tipo);
    if (!pantalla.isEmpty())
        abrirPantalla(pantalla);
}

void NotificacionesScreen::abrirPantalla(const QString &nombre)
{
    if (AppNavigator *navegador = AppNavigator::of(this))
        navegador->push(crearPantalla(nombre));
}
