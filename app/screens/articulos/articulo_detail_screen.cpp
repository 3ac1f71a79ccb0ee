/*
 * Shows one article with its stock movements and lets permitted users edit it or adjust its stock.
 * Two asynchronous views feed the screen: the outer one hands the article to dibujar, and the one
 * nested inside it fills the movements model. An adjustment goes from the dialog to the repository
 * and then invalidates the providers, so new figures come back through those same views instead of
 * being patched in by hand. The adjust button's enabled state guards against a second adjustment,
 * while its visibility depends on permissions alone.
 */
#include "screens/articulos/articulo_detail_screen.h"

#include "core/async.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/imagen_remota.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/articulos_providers.h"
#include "screens/articulos/articulo_form_screen.h"
#include "screens/articulos/permisos.h"
#include "screens/articulos/widgets/ajustar_stock_dialog.h"
#include "screens/articulos/widgets/articulo_filas.h"

#include <QLabel>
#include <QNetworkReply>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoMaximoArticulo = 820;
constexpr int kAltoImagen = 220;

// Formats the date as the QDateTime holds it, with no time zone conversion here; an absent moment
// gives an empty text.
QString dia(const std::optional<QDateTime> &momento)
{
    return momento ? momento->date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Scales the image to a fixed logical height, keeping its proportions, and clips it to rounded
// corners. At escala 2 an 800x880 image becomes 400x440 device pixels, shown as 200x220 logical
// ones.
QPixmap redondeada(const QImage &imagen, qreal escala)
{
    const QImage ajustada = imagen.scaledToHeight(int(kAltoImagen * escala), Qt::SmoothTransformation);
    QPixmap p(ajustada.size());
    p.fill(Qt::transparent);
    QPainter pintor(&p);
    pintor.setRenderHint(QPainter::Antialiasing);
    QPainterPath forma;
    // The painting is done in device pixels, so the radius is multiplied too: 24 at escala 2,
    // which shows as 12.
    forma.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(ajustada.size())), 12 * escala, 12 * escala);
    pintor.setClipPath(forma);
    pintor.drawImage(0, 0, ajustada);
    pintor.end();
    // Set only after painting: a ratio set earlier would make the painter scale its coordinates a
    // second time.
    p.setDevicePixelRatio(escala);
    return p;
}

} // namespace

// The two buttons are built inside the base class's arguments, before this class's members exist,
// so they carry object names by which the body finds them again.
ArticuloDetailScreen::ArticuloDetailScreen(QString articuloId, QWidget *parent)
    : AppScaffold(QStringLiteral("Detalle del artículo"), new QWidget,
                  {.acciones = {[] {
                       auto *b = new BotonIcono(QStringLiteral("edit"), Qt::white, QStringLiteral("Editar"), 22);
                       b->setObjectName(QStringLiteral("editarArticulo"));
                       return b;
                   }()},
                   .botonFlotante = [] {
                       auto *b = new QPushButton(QStringLiteral("Ajustar stock"));
                       b->setObjectName(QStringLiteral("ajustarStock"));
                       b->setProperty("class", QStringLiteral("primary"));
                       b->setIcon(QIcon(iconoPixmap(QStringLiteral("tune"), Qt::white, 20)));
                       return b;
                   }()},
                  parent),
      articuloId_(std::move(articuloId)),
      movimientos_(new ModeloLista<MovimientoStockModel>([](const MovimientoStockModel &m) { return m.id; },
                                                         &MovimientoStockItem::tarjeta, this))
{
    setObjectName(QStringLiteral("ArticuloDetailScreen"));
    // These names must match the ones given in the initializer; a mismatch yields null, and the
    // pointers are used unchecked from here on.
    editar_ = findChild<BotonIcono *>(QStringLiteral("editarArticulo"));
    ajustar_ = findChild<QPushButton *>(QStringLiteral("ajustarStock"));
    connect(editar_, &QToolButton::clicked, this, [this]() { editar(); });
    connect(ajustar_, &QPushButton::clicked, this, [this]() { ajustarStock(); });
    accionAjuste_
            = new AccionGuardar(this, [this](bool ocupada) { ajustar_->setEnabled(!ocupada); }, {ajustar_});
    accionAjuste_->exito(QStringLiteral("Stock ajustado")).fallo(QStringLiteral("Error al ajustar stock: "));

    // The larger bottom margin leaves room to scroll the last movement clear of the floating
    // button.
    auto *contenido = new ColumnaCentrada(kAnchoMaximoArticulo,
                                          {.margenes = QMargins(16, 16, 16, 88),
                                           .desplazable = true,
                                           .vertical = ColumnaCentrada::Vertical::Arriba});
    QVBoxLayout *col = contenido->column();
    col->setSpacing(8);
    imagen_ = new QLabel;
    imagen_->setObjectName(QStringLiteral("imagenArticulo"));
    // A hidden widget takes no room in the layout, so an article without an image leaves no gap
    // above its title.
    imagen_->hide();
    col->addWidget(imagen_, 0, Qt::AlignLeft);
    titulo_ = AppTheme::label(QString(), TextRole::Title);
    titulo_->setObjectName(QStringLiteral("descripcionArticulo"));
    titulo_->setWordWrap(true);
    col->addWidget(titulo_);
    // A container of its own for the lines that dibujar deletes and rebuilds, so they stay between
    // the title and the divider however often they are redrawn.
    auto *datos = new QWidget;
    datos_ = new QVBoxLayout(datos);
    datos_->setContentsMargins(0, 0, 0, 0);
    datos_->setSpacing(6);
    col->addWidget(datos);

    auto *divisor = new QFrame;
    divisor->setProperty("divider", true);
    col->addSpacing(8);
    col->addWidget(divisor);
    col->addWidget(AppTheme::label(QStringLiteral("Historial de movimientos"), TextRole::Subtitle));

    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setObjectName(QStringLiteral("movimientosStock"));
    filas->setModel(movimientos_);
    filas->setAjustada(true);
    listaMovimientos_ = new VistaLista(filas);
    listaMovimientos_->setTextoVacio(QStringLiteral("Todavía no hay movimientos."));
    // The history has its own view and error text, so a failure to load it is reported in its
    // place, apart from the article's.
    vistaMovimientos_ = new VistaAsincrona(listaMovimientos_, QStringLiteral("Error al cargar movimientos"));
    vistaMovimientos_->setObjectName(QStringLiteral("vistaMovimientos"));
    vistaMovimientos_->mostrarMotivo();
    col->addWidget(vistaMovimientos_);
    col->addStretch(1);

    vista_ = new VistaAsincrona(contenido, QStringLiteral("No pudimos cargar el artículo."));
    vista_->mostrarMotivo();
    vista_->mostrar(articuloDetailProvider(articuloId_), [this](const ArticuloModel &a) { dibujar(a); });
    vistaMovimientos_->mostrar(articuloMovimientosProvider(articuloId_),
                               [this](const QList<MovimientoStockModel> &m) { movimientos_->setFilas(m); });
    setRefresco([this]() -> QCoro::Task<> {
        QPointer<ArticuloDetailScreen> self(this);
        // A QCoro task starts running when called, so the history is already being refreshed while
        // the article is awaited; the second await only waits for what remains.
        QCoro::Task<> movimientos = vistaMovimientos_->refrescar();
        co_await vista_->refrescar();
        co_await std::move(movimientos);
    });

    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(vista_);

    // Applied once for the current session, then again on each change of the authentication state.
    mostrarPermisos();
    if (state::Container *c = state::Container::current())
        sesion_ = state::watch(this, *c, authControllerProvider, [this](const auto &) { mostrarPermisos(); });
}

ArticuloDetailScreen::~ArticuloDetailScreen()
{
    // Stops an image download still running, since its callback draws into this screen's label.
    if (cargaImagen_)
        cargaImagen_->abort();
}

void ArticuloDetailScreen::mostrarPermisos()
{
    // Only visibility changes here. Whether the adjust button is enabled belongs to the
    // adjustment, so a session change halfway through cannot turn it back on.
    const bool puede = puedeModificarArticulos(state::Container::current());
    editar_->setVisible(puede);
    ajustar_->setVisible(puede);
}

// A promotion in force wins and falls back to the sale price when it has no price of its own.
// Otherwise a promotional price alone makes it a scheduled one, and either date may be missing:
// with only a start of 1 March 2024 the line ends in " desde 01/03/2024".
QString ArticuloDetailScreen::lineaPromocion(const ArticuloModel &a)
{
    if (a.enPromocion)
        return QStringLiteral("Precio promocional vigente: ") + dinero(a.precioPromocional.value_or(a.precioVenta));
    if (!a.precioPromocional)
        return QString();
    QString linea = QStringLiteral("Promoción programada: ") + dinero(*a.precioPromocional);
    if (a.promocionDesde)
        linea += QStringLiteral(" desde ") + dia(a.promocionDesde);
    if (a.promocionHasta)
        linea += QStringLiteral(" hasta ") + dia(a.promocionHasta);
    return linea;
}

QStringList ArticuloDetailScreen::lineas() const
{
    QStringList l;
    for (QLabel *label : lineas_)
        l << label->text();
    return l;
}

// Runs each time the article arrives, including after an adjustment, so it must be repeatable:
// lines are rebuilt from scratch, and the image is touched only when its address changes.
void ArticuloDetailScreen::dibujar(const ArticuloModel &a)
{
    articulo_ = a;
    titulo_->setText(a.descripcion);
    // Deleting a label also takes it out of its layout. The list must be cleared at once, because
    // lineas() reads through these pointers.
    qDeleteAll(lineas_);
    lineas_.clear();
    auto linea = [this](const QString &texto, const char *nombre) {
        QLabel *l = AppTheme::label(texto, TextRole::Body);
        l->setObjectName(QLatin1String(nombre));
        l->setWordWrap(true);
        datos_->addWidget(l);
        lineas_.append(l);
        return l;
    };
    // An unknown stock shows "-", while a stock of zero shows "0".
    linea(QStringLiteral("Stock actual: ") + (a.stockActual ? QString::number(*a.stockActual) : QStringLiteral("-")),
          "lineaStock");
    linea(QStringLiteral("Precio de costo: ") + dinero(a.precioCosto), "lineaCosto");
    linea(QStringLiteral("Precio de venta: ") + dinero(a.precioVenta), "lineaVenta");
    const QString promo = lineaPromocion(a);
    if (!promo.isEmpty()) {
        QLabel *l = linea(promo, "lineaPromocion");
        if (a.enPromocion) {
            AppTheme::darRol(l, QStringLiteral("negrita"), QStringLiteral("exito"));
        } else {
            AppTheme::setRole(l, TextRole::Caption);
        }
    }
    if (a.marca)
        linea(QStringLiteral("Marca: ") + *a.marca, "lineaMarca");
    if (a.rubro)
        linea(QStringLiteral("Rubro: ") + *a.rubro, "lineaRubro");
    if (a.codigoBarras)
        linea(QStringLiteral("Código de barras: ") + *a.codigoBarras, "lineaCodigo");

    const QString url = a.imagenUrl.value_or(QString());
    // Without this comparison every re-read of the article would hide the picture and download it
    // again.
    if (url != imagenUrl_) {
        imagenUrl_ = url;
        imagen_->hide();
        imagen_->clear();
        // The previous download is dropped first, so that a late reply cannot put the old picture
        // over the new one.
        if (cargaImagen_)
            cargaImagen_->abort();
        if (!url.isEmpty()) {
            cargaImagen_ = cargarImagenRemota(this, url, [this](const QImage &img) {
                imagen_->setPixmap(redondeada(img, devicePixelRatioF()));
                imagen_->show();
            });
        }
    }
}

void ArticuloDetailScreen::editar()
{
    // Until the first load succeeds there is no article to hand to the form, so the click does
    // nothing.
    if (!articulo_)
        return;
    if (AppNavigator *nav = AppNavigator::of(this))
        nav->push(new ArticuloFormScreen(*articulo_));
}

// Asks for the quantity and note, sends them and has the data read again. The work may outlast the
// screen, so the lambdas capture the repository and the id by value, and the container and the
// screen through QPointers, never a bare this.
void ArticuloDetailScreen::ajustarStock()
{
    state::Container *c = state::Container::current();
    if (!c || !ajustar_->isEnabled())
        return;
    const auto repo = c->read(articulosRepositoryProvider);
    const QString id = articuloId_;
    QPointer<state::Container> contenedor(c);
    QPointer<ArticuloDetailScreen> self(this);
    // The article, its history and the list, read again after the adjustment, or after one that got
    // no reply (it may have been made).
    const auto releer = [contenedor, id]() {
        if (contenedor) {
            contenedor->invalidate(articuloDetailProvider(id));
            contenedor->invalidate(articuloMovimientosProvider(id));
            contenedor->invalidate(articulosListProvider);
        }
    };
    // Registered before the action starts, because a lost reply leaves the outcome unknown: the
    // data is read again to show what really happened.
    accionAjuste_->sinRespuesta(releer, QStringLiteral("No hubo respuesta: no sabemos si se ajustó el stock. "
                                                       "Revisalo antes de reintentar."));
    accionAjuste_->preguntarYEjecutar<AjusteStock>(
            [self]() -> QCoro::Task<std::optional<AjusteStock>> {
                // The button stays off from the dialog's opening to the end of the adjustment.
                self->ajustar_->setEnabled(false);
                QCoro::Task<std::optional<AjusteStock>> pedido = AjustarStockDialog::pedir(self);
                std::optional<AjusteStock> ajuste = co_await std::move(pedido);
                // The screen may have been destroyed while the dialog was open, hence the check on
                // self. Only a cancelled dialog turns the button back on here; after a confirmed
                // one, the busy callback given to accionAjuste_ governs it.
                if (self && !ajuste)
                    self->ajustar_->setEnabled(true);
                co_return ajuste;
            },
            [repo, id, releer](AjusteStock ajuste) -> QCoro::Task<QVariant> {
                // If this throws, the re-read below is skipped; the case without a reply gets its
                // own through sinRespuesta.
                co_await repo->ajustarStock(id, ajuste.cantidad, ajuste.nota);
                releer();
                co_return QVariant();
            });
}
