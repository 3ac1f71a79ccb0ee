/*
 * Shows the business's notices as cards and leads from a card to the screen that deals with it.
 * vista_ reads notificacionesProvider and hands the notices to avisos_, the model lista_ paints
 * through tarjetaDe. An activated card comes back as a row number, which becomes a kind, then a
 * screen name, and abrir pushes that page. The report button joins the same path at its last step,
 * with a fixed name.
 */
#include "screens/notificaciones/notificaciones_screen.h"

#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/notificaciones_providers.h"
#include "screens/pantallas.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString iconoDe(const NotificacionModel &n)
{
    if (n.tipo == QLatin1String("stock"))
        return n.esAlerta() ? QStringLiteral("remove_shopping_cart") : QStringLiteral("inventory");
    if (n.tipo == QLatin1String("point"))
        return QStringLiteral("point_of_sale");
    if (n.tipo == QLatin1String("presupuesto"))
        return QStringLiteral("quote_request");
    return QStringLiteral("notifications");
}

} // namespace

// The first function given to the model makes one text from kind and title. The U+001F between
// them keeps different pairs apart: without it "a" with "bc" and "ab" with "c" would both give
// "abc".
NotificacionesScreen::NotificacionesScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Notificaciones"), new QWidget, {}, parent),
      avisos_(new ModeloLista<NotificacionModel>(
              [](const NotificacionModel &n) -> QString { return n.tipo + QChar(0x1F) + n.titulo; }, &tarjetaDe, this))
{
    setObjectName(QStringLiteral("NotificacionesScreen"));

    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    tarjetas->setModel(avisos_);
    tarjetas->setAjustada(true);
    lista_ = new VistaLista(tarjetas);
    lista_->setVacio(bloqueVacio(QStringLiteral("check_circle"), AppTheme::tone(Tone::Success), QStringLiteral("Todo en orden"),
                                 QStringLiteral("No hay productos en el stock mínimo ni cobros pendientes.")));
    // The row is looked up in avisos_ when it is activated, so the kind comes from the rows held
    // at that moment, also after a refresh.
    connect(lista_, &VistaLista::activada, this,
            [this](int fila) { abrir(pantallaPara(avisos_->fila(fila).tipo)); });

    auto *informe = new QPushButton(QStringLiteral("Ver informe de stock faltante"));
    informe->setObjectName(QStringLiteral("botonStockFaltante"));
    informe->setProperty("class", QStringLiteral("outlined"));
    informe->setIcon(QIcon(iconoPixmap(QStringLiteral("inventory"), QColor::fromRgba(AppColors::purple), 20,
                                       devicePixelRatioF())));
    connect(informe, &QPushButton::clicked, this, [this]() { abrir(QStringLiteral("StockFaltanteScreen")); });

    auto *pagina = new QWidget;
    auto *columna = new QVBoxLayout(pagina);
    columna->setContentsMargins(16, 16, 16, 16);
    columna->setSpacing(0);
    columna->addWidget(lista_);
    columna->addSpacing(12);
    columna->addWidget(informe);
    // The stretch takes the spare height, which keeps the list and the button together at the top.
    columna->addStretch(1);

    vista_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar las notificaciones."));
    // The callback passes the whole list to setFilas, so the model takes the new notices in one
    // step.
    vista_->mostrar(notificacionesProvider, [this](const NotificacionesModel &m) { avisos_->setFilas(m.data); });
    vista_->refrescarDesde(this);

    auto *cuerpoLayout = new QVBoxLayout(cuerpo());
    cuerpoLayout->setContentsMargins(0, 0, 0, 0);
    cuerpoLayout->addWidget(new ColumnaCentrada(vista_, kAnchoMaximo));
}

QString NotificacionesScreen::pantallaPara(const QString &tipo)
{
    if (tipo == QLatin1String("stock"))
        return QStringLiteral("StockFaltanteScreen");
    if (tipo == QLatin1String("point"))
        return QStringLiteral("PointCobrosScreen");
    if (tipo == QLatin1String("presupuesto"))
        return QStringLiteral("PresupuestosListScreen");
    // An unknown kind gives an empty name, which abrir takes as "stay here".
    return QString();
}

DatosTarjeta NotificacionesScreen::tarjetaDe(const NotificacionModel &n)
{
    return DatosTarjeta {.titulo = n.titulo,
                    .subtitulo = n.detalle,
                    .icono = iconoDe(n),
                    .tinte = AppTheme::tone(n.esAlerta() ? Tone::Error : Tone::Warning),
                    .chevron = true};
}

void NotificacionesScreen::abrir(const QString &pantalla)
{
    // Both checks come before the page is made. crearPantalla would answer an empty name with a
    // blank page, and a page made without a navigator would have nobody to take it.
    AppNavigator *navegador = AppNavigator::of(this);
    if (navegador && !pantalla.isEmpty())
        navegador->push(crearPantalla(pantalla));
}
