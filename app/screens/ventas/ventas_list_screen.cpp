/*
 * Shows the sales section as four panels: totals per period, best-selling products, the list of
 * operations and a six-month chart. Each panel owns an asynchronous view bound to its own
 * provider, so one can fail or load without holding up the others; the filter and period chips
 * only write their choice to a provider. The constructor builds the panels once, and disponer()
 * then moves those same widgets between a two-by-two grid and a single scrolling column, on each
 * resize and show. The order of paneles_ is shared by both layouts and by disponer(), which picks
 * the operations by index. After any change of layout or totals, ajustarEstadisticas() must run to
 * set the height of the totals.
 */
#include "screens/ventas/ventas_list_screen.h"

#include "core/app_sections.h"
#include "core/clock.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/piezas.h"
#include "core/widgets/responsive.h"
#include "core/widgets/spinner.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/ventas_providers.h"
#include "screens/comun/venta_historial_item.h"
#include "screens/pantallas.h"
#include "screens/ventas/widgets/grafico_mensual.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include <optional>

namespace {

// Heights used only in the column; in the grid the panels share the window's height equally.
constexpr int kAltoRanking = 320;
constexpr int kAltoTendencia = 220;
constexpr double kFraccionOperaciones = 0.6;

// A title text with a margin: the head of a panel.
QLabel *SectionHeader(const QString &titulo)
{
    auto *l = operaciones::texto(titulo, QStringLiteral("tituloSeccion"));
    l->setObjectName(QStringLiteral("tituloPanel"));
    l->setContentsMargins(4, 4, 4, 4);
    return l;
}

// A panel: its title over its content, which fills the rest. In the grid it is a bordered box with
// rounded corners; in the column only the title and the content, the content at a fixed height.
class Panel : public QFrame
{
public:
    // The content is kept as well as laid out, because enCaja() changes its height limits later.
    // The title doubles as the accessible name of the panel.
    Panel(const QString &titulo, QWidget *contenido) : contenido_(contenido)
    {
        setObjectName(QStringLiteral("panelVentas"));
        setAccessibleName(titulo);
        auto *col = new QVBoxLayout(this);
        col->setSpacing(8);
        col->addWidget(SectionHeader(titulo));
        col->addWidget(contenido, 1);
    }

    // In a box (the grid) or open (the column, with the content `alto` high; 0: its own height).
    void enCaja(bool caja, int alto)
    {
        AppTheme::darRol(this, caja ? QStringLiteral("tarjetaBlanca") : QString());
        layout()->setContentsMargins(caja ? QMargins(12, 10, 12, 12) : QMargins(0, 8, 0, 0));
        // A fixed height sets both the minimum and the maximum, so both must be lifted here.
        // Otherwise a ranking that came from the column would stay 320 high inside its grid box.
        if (caja || alto <= 0) {
            contenido_->setMinimumHeight(0);
            contenido_->setMaximumHeight(QWIDGETSIZE_MAX);
        } else {
            contenido_->setFixedHeight(alto);
        }
    }

private:
    QWidget *contenido_;
};

// A small grey label over "$" and the amount with two decimals.
class DesgloseFormaPago : public QWidget
{
public:
    explicit DesgloseFormaPago(const QString &etiquetaTexto)
    {
        setObjectName(QStringLiteral("desgloseFormaPago"));
        auto *col = new QVBoxLayout(this);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(0);
        etiqueta_ = operaciones::texto(etiquetaTexto, QStringLiteral("pequena"), QStringLiteral("gris"));
        monto_ = operaciones::texto(QString(), QStringLiteral("negrita"));
        col->addWidget(etiqueta_);
        col->addWidget(monto_);
    }
    void setMonto(qint64 centavos) { monto_->setText(dinero(centavos)); }
    // Needed for the one label that changes after construction, the one that carries a count.
    void setEtiqueta(const QString &texto) { etiqueta_->setText(texto); }

private:
    QLabel *etiqueta_;
    QLabel *monto_;
};

// One period: its label, total and count in a column 130 wide, a thin line, and the split by payment
// method flowing onto more lines as space runs out. Tinted teal.
class EstadisticaCard : public QFrame
{
public:
    explicit EstadisticaCard(const QString &titulo)
    {
        setObjectName(QStringLiteral("estadisticaCard"));
        AppTheme::darRol(this, QStringLiteral("panel"), QStringLiteral("turquesa"));
        auto *fila = new QHBoxLayout(this);
        fila->setContentsMargins(14, 12, 14, 12);
        fila->setSpacing(12);

        auto *resumen = new QWidget;
        // Must agree with the 130 used to elide the total in setResumen().
        resumen->setFixedWidth(130);
        auto *col = new QVBoxLayout(resumen);
        col->setContentsMargins(0, 0, 0, 0);
        col->setSpacing(2);
        col->addWidget(operaciones::texto(titulo, QStringLiteral("pequena"), QStringLiteral("gris")));
        total_ = operaciones::texto(QString(), QStringLiteral("cifra"));
        total_->setObjectName(QStringLiteral("estadisticaTotal"));
        col->addWidget(total_);
        cantidad_ = operaciones::texto(QString(), QStringLiteral("pequena"));
        cantidad_->setObjectName(QStringLiteral("estadisticaCantidad"));
        col->addWidget(cantidad_);
        fila->addWidget(resumen, 0, Qt::AlignVCenter);

        auto *linea = new QFrame;
        linea->setFrameShape(QFrame::VLine);
        linea->setFixedHeight(40);
        fila->addWidget(linea, 0, Qt::AlignVCenter);

        auto *desglose = new QWidget;
        auto *flujo = new Flujo(16, 6, desglose);
        // The order here fixes the order of `montos` in setResumen(), where amounts and labels are
        // paired by index alone. A new payment method has to be added at the same position in
        // both.
        for (const char *texto : {"Efectivo", "Tarjeta", "Cta. cte.", "Transferencia", "Mercado Pago",
                                  "Cobrado con Point", "Point sin venta"}) {
            auto *item = new DesgloseFormaPago(QString::fromUtf8(texto));
            items_.append(item);
            flujo->addWidget(item);
        }
        fila->addWidget(desglose, 1);
    }

    void setResumen(const VentaResumenPeriodo &r)
    {
        // The full total is kept apart from the label's text, which may end up shortened; the
        // tooltip shows the full one.
        nombreTotal_ = dinero(r.total);
        total_->setText(nombreTotal_);
        cantidad_->setText(QString::number(r.cantidad) + (r.cantidad == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas")));
        // The names do not match the labels one to one: "Mercado Pago" shows mercadoPagoDirecto,
        // "Cobrado con Point" shows mercadoPago and "Point sin venta" shows
        // mercadoPagoSinRegistrar. The array needs an entry for each item in items_, as the loop
        // below reads it by the item's index.
        const qint64 montos[] = {r.efectivo, r.tarjeta, r.cuentaCorriente, r.transferencia, r.mercadoPagoDirecto,
                                 r.mercadoPago, r.mercadoPagoSinRegistrar};
        for (int i = 0; i < items_.size(); ++i) {
            items_.at(i)->setMonto(montos[i]);
            // The first three always; the rest only with an amount above 0.
            items_.at(i)->setVisible(i < 3 || montos[i] > 0);
        }
        // Relies on "Point sin venta" being the last item. With 3 such payments it reads "Point
        // sin venta (3)"; the text is updated even while the item is hidden.
        items_.last()->setEtiqueta(QStringLiteral("Point sin venta (") + QString::number(r.mercadoPagoSinRegistrarCantidad)
                                   + QLatin1Char(')'));
        // The label elides the total when the column cannot hold it.
        total_->setText(total_->fontMetrics().elidedText(nombreTotal_, Qt::ElideRight, 130));
        // Set on every update, so the whole amount can be read even when the label shows it cut.
        total_->setToolTip(nombreTotal_);
    }

private:
    QLabel *total_;
    QLabel *cantidad_;
    QString nombreTotal_;
    QList<DesgloseFormaPago *> items_;
};

// A row of exclusive choice chips; `elegir` gets the index of the one tapped.
QList<QPushButton *> chips(QWidget *fila, const QStringList &textos, int elegido, const std::function<void(int)> &elegir)
{
    // Installs the layout on `fila`, which must not have one yet. productosContent() later casts
    // that layout back to QHBoxLayout, so the type matters.
    auto *layout = new QHBoxLayout(fila);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto *grupo = new QButtonGroup(fila);
    grupo->setExclusive(true);
    QList<QPushButton *> botones;
    for (int i = 0; i < textos.size(); ++i) {
        auto *chip = new QPushButton(textos.at(i));
        chip->setProperty("class", QStringLiteral("chip"));
        chip->setCheckable(true);
        // With `elegido` at -1, which indexOf() gives for an unknown value, no chip starts
        // checked.
        chip->setChecked(i == elegido);
        grupo->addButton(chip, i);
        layout->addWidget(chip);
        botones.append(chip);
        // Connected to clicked and not to toggled: checking the initial chip in code does not call
        // `elegir`, and neither does the chip that loses its check. Tapping the chip already
        // chosen does call it again with the same index.
        QObject::connect(chip, &QPushButton::clicked, fila, [elegir, i]() { elegir(i); });
    }
    return botones;
}

// The filter values in the order of their chips: "Todas" is no value at all, so index 0 maps to
// nullopt and index 2 to "anulada". Used both ways, from stored value to chip and from chip to
// value.
const QList<std::optional<QString>> &filtros()
{
    static const QList<std::optional<QString>> valores {std::nullopt, QStringLiteral("completada"),
                                                        QStringLiteral("anulada")};
    return valores;
}

// The ranking periods in the order of their chips "Hoy", "Este mes" and "Este año"; reordering one
// list means reordering the other.
const QStringList &periodos()
{
    static const QStringList valores {QStringLiteral("dia"), QStringLiteral("mes"), QStringLiteral("anio")};
    return valores;
}

// The panels in a two-by-two grid of equal boxes, the page not scrolling.
struct QuadrantLayout
{
    static void aplicar(QGridLayout *grilla, const QList<QWidget *> &paneles)
    {
        for (int i = 0; i < paneles.size(); ++i) {
            // The casts here and in StackedLayout are unchecked: paneles_ may hold only Panel
            // objects. Panel has no Q_OBJECT, so qobject_cast could not tell them apart.
            static_cast<Panel *>(paneles.at(i))->enCaja(true, 0);
            // Index to cell: 0 goes to row 0 column 0, 1 to row 0 column 1, 2 to row 1 column 0
            // and 3 to row 1 column 1. The totals and the ranking are therefore on top, the
            // operations and the chart below.
            grilla->addWidget(paneles.at(i), i / 2, i % 2);
        }
        grilla->setRowStretch(0, 1);
        grilla->setRowStretch(1, 1);
        grilla->setColumnStretch(0, 1);
        grilla->setColumnStretch(1, 1);
        // A grid layout keeps the stretch of rows that no longer hold a panel, so rows 2 and 3,
        // used by the column, are set to take no share of the height.
        for (int i = 2; i < 4; ++i)
            grilla->setRowStretch(i, 0);
    }
};

// The panels one under the other in one scrolling column: the totals at their height, the ranking
// 320 high, the operations 60 % of the window's height, the chart 220 high.
struct StackedLayout
{
    static void aplicar(QGridLayout *grilla, const QList<QWidget *> &paneles, int altoVentana)
    {
        // One height per panel, in the order of paneles_; the 0 leaves the totals to
        // ajustarEstadisticas(). The operations' share is truncated: a window 901 high gives
        // 540.6, so 540.
        const int altos[] = {0, kAltoRanking, int(altoVentana * kFraccionOperaciones), kAltoTendencia};
        for (int i = 0; i < paneles.size(); ++i) {
            static_cast<Panel *>(paneles.at(i))->enCaja(false, altos[i]);
            grilla->addWidget(paneles.at(i), i, 0);
            // Clears the stretch the grid gave to rows 0 and 1; the panels then keep their own
            // heights and the page scrolls. The second column is likewise left without a share
            // below.
            grilla->setRowStretch(i, 0);
        }
        grilla->setColumnStretch(0, 1);
        grilla->setColumnStretch(1, 0);
    }
};

} // namespace

// The ranking's row id joins the position and the article id with a separator character, so
// position 1 with article "23" and position 12 with article "3" give different ids. An article
// that moves to another position gets a new id.
VentasListScreen::VentasListScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Ventas"), new QWidget, {.seccion = AppSection::ventas}, parent),
      operaciones_(new ModeloLista<VentaModel>([](const VentaModel &v) { return v.id; }, &VentaHistorialItem::tarjeta, this)),
      ranking_(new ModeloLista<FilaRanking>(
              [](const FilaRanking &f) -> QString { return QString::number(f.posicion) + QChar(0x1F) + f.producto.articuloId; },
              &VentasListScreen::tarjetaRanking, this))
{
    setObjectName(QStringLiteral("VentasListScreen"));

    auto *hoja = new QWidget;
    hoja->setObjectName(QStringLiteral("hojaVentas"));
    grilla_ = new QGridLayout(hoja);
    grilla_->setContentsMargins(16, 16, 16, 16);
    grilla_->setSpacing(16);
    // The order counts: it decides the grid cell and the column height of each panel, and
    // disponer() takes the operations as index 2. Each content method also sets the members that
    // disponer() uses, so all four run before it.
    paneles_ = {new Panel(QStringLiteral("Estadísticas de ventas"), estadisticasContent()),
                new Panel(QStringLiteral("Productos más vendidos"), productosContent()),
                new Panel(QStringLiteral("Operaciones"), operacionesContent()),
                new Panel(QStringLiteral("Últimos 6 meses"), tendenciaMensualContent())};

    hoja_ = new QScrollArea;
    hoja_->setObjectName(QStringLiteral("desplazableVentas"));
    hoja_->setFrameShape(QFrame::NoFrame);
    // The sheet follows the size of the viewport, which lets the grid fill the page exactly and
    // the column take the full width without a horizontal bar.
    hoja_->setWidgetResizable(true);
    hoja_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    hoja_->setWidget(hoja);

    auto *cuerpoLayout = new QVBoxLayout(cuerpo());
    cuerpoLayout->setContentsMargins(0, 0, 0, 0);
    cuerpoLayout->addWidget(hoja_);

    // The title row's refresh: the four reads again, at once; the panels show them as they come.
    setRefresco([]() -> QCoro::Task<> {
        if (state::Container *c = state::Container::current()) {
            c->invalidate(ventasListProvider);
            c->invalidate(ventasEstadisticasProvider);
            c->invalidate(productosMasVendidosProvider);
            c->invalidate(ventasEstadisticasMensualesProvider);
        }
        co_return;
    });

    // Gives the panels a first arrangement. The screen may not have its final size yet, so
    // resizeEvent() and showEvent() call it again.
    disponer();
}

QWidget *VentasListScreen::estadisticasContent()
{
    auto *tarjetas = new QWidget;
    auto *col = new QVBoxLayout(tarjetas);
    col->setContentsMargins(0, 0, 4, 0);
    col->setSpacing(8);
    // These titles and the `periodos` array in the callback below go together by index.
    for (const char *titulo : {"Hoy", "Esta semana", "Este mes", "Este año"}) {
        auto *card = new EstadisticaCard(QString::fromUtf8(titulo));
        tarjetas_.append(card);
        col->addWidget(card);
    }
    col->addStretch(1);

    vistaEstadisticas_ = new VistaAsincrona(tarjetas, QString());
    vistaEstadisticas_->setObjectName(QStringLiteral("vistaEstadisticas"));
    vistaEstadisticas_->setCargando(cargandoCentrado(16));
    vistaEstadisticas_->setError(new QWidget); // a failure shows nothing
    vistaEstadisticas_->mostrar(ventasEstadisticasProvider, [this](const VentasEstadisticasModel &m) {
        const VentaResumenPeriodo *periodos[] = {&m.hoy, &m.semana, &m.mes, &m.anio};
        // The cards are held as plain widgets and cast back unchecked, so tarjetas_ must contain
        // nothing but EstadisticaCard.
        for (int i = 0; i < tarjetas_.size(); ++i)
            static_cast<EstadisticaCard *>(tarjetas_.at(i))->setResumen(*periodos[i]);
        // Delayed to the next turn of the event loop, because the new amounts may show or hide
        // items and change how they wrap; the height is measured after that. With `this` as
        // context, the call is dropped if the screen is destroyed first.
        QTimer::singleShot(0, this, &VentasListScreen::ajustarEstadisticas);
    });
    // The loading, error and content states have different heights, so the column has to be
    // measured again on each change and not only when data arrives.
    connect(vistaEstadisticas_, &VistaAsincrona::estadoCambiado, this, [this]() {
        QTimer::singleShot(0, this, &VentasListScreen::ajustarEstadisticas);
    });

    areaEstadisticas_ = new QScrollArea;
    areaEstadisticas_->setObjectName(QStringLiteral("areaEstadisticas"));
    areaEstadisticas_->setFrameShape(QFrame::NoFrame);
    areaEstadisticas_->setWidgetResizable(true);
    areaEstadisticas_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    areaEstadisticas_->setWidget(vistaEstadisticas_);
    return areaEstadisticas_;
}

QWidget *VentasListScreen::operacionesContent()
{
    auto *cabecera = new QWidget;
    auto *filaCabecera = new QHBoxLayout(cabecera);
    filaCabecera->setContentsMargins(0, 0, 0, 8);
    filaCabecera->setSpacing(8);
    auto *filaChips = new QWidget;
    filaChips->setObjectName(QStringLiteral("filtrosVentas"));
    state::Container *contenedor = state::Container::current();
    // The chips start from the stored filter, so reopening the screen shows the choice still in
    // force. Without a container the filter counts as empty and "Todas" is checked.
    const std::optional<QString> actual = contenedor ? contenedor->read(ventaFiltroEstadoProvider) : std::nullopt;
    chipsFiltro_ = chips(filaChips, {QStringLiteral("Todas"), QStringLiteral("Completadas"), QStringLiteral("Anuladas")},
                         int(filtros().indexOf(actual)), [](int i) {
                             if (state::Container *c = state::Container::current())
                                 c->set(ventaFiltroEstadoProvider, filtros().at(i));
                         });
    filaCabecera->addWidget(filaChips);
    filaCabecera->addStretch(1);
    auto *point = new QPushButton(QStringLiteral("Cobros con Point"));
    point->setObjectName(QStringLiteral("botonCobrosPoint"));
    point->setProperty("class", QStringLiteral("text"));
    point->setIcon(QIcon(iconoPixmap(QStringLiteral("point_of_sale"), QColor::fromRgba(AppColors::purple), 20,
                                     devicePixelRatioF())));
    connect(point, &QPushButton::clicked, this, [this]() {
        if (AppNavigator *navegador = AppNavigator::of(this))
            navegador->push(crearPantalla(QStringLiteral("PointCobrosScreen")));
    });
    filaCabecera->addWidget(point);

    auto *vista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    vista->setObjectName(QStringLiteral("listaOperaciones"));
    vista->setModel(operaciones_);
    listaOperaciones_ = new VistaLista(vista);
    listaOperaciones_->setTextoVacio(QStringLiteral("No hay ventas para mostrar."));
    // The row number is turned into a sale through the model's current rows, and only its id is
    // passed on to the detail screen.
    connect(listaOperaciones_, &VistaLista::activada, this, [this](int fila) {
        if (AppNavigator *navegador = AppNavigator::of(this))
            navegador->push(crearDetalleVenta(operaciones_->fila(fila).id));
    });

    vistaOperaciones_ = new VistaAsincrona(listaOperaciones_, QStringLiteral("No pudimos cargar las ventas."));
    vistaOperaciones_->setObjectName(QStringLiteral("vistaOperaciones"));
    vistaOperaciones_->setCabecera(cabecera);
    // Each delivery replaces all the rows with those of the page received.
    vistaOperaciones_->mostrar(ventasListProvider,
                               [this](const PaginatedResponse<VentaModel> &p) { operaciones_->setFilas(p.data); });
    contenidoOperaciones_ = vistaOperaciones_;
    return vistaOperaciones_;
}

QWidget *VentasListScreen::productosContent()
{
    auto *filaChips = new QWidget;
    filaChips->setObjectName(QStringLiteral("periodosRanking"));
    state::Container *contenedor = state::Container::current();
    // Falls back to the month, the second chip, when there is no container to ask.
    const QString actual = contenedor ? contenedor->read(productoRankingPeriodoProvider) : QStringLiteral("mes");
    auto *envoltura = new QWidget;
    auto *col = new QVBoxLayout(envoltura);
    col->setContentsMargins(0, 0, 0, 8);
    col->addWidget(filaChips);
    chipsPeriodo_ = chips(filaChips, {QStringLiteral("Hoy"), QStringLiteral("Este mes"), QStringLiteral("Este año")},
                          int(periodos().indexOf(actual)), [](int i) {
                              if (state::Container *c = state::Container::current())
                                  c->set(productoRankingPeriodoProvider, periodos().at(i));
                          });
    // Keeps the chips together at the left; it has to come after chips(), which creates this
    // layout.
    qobject_cast<QHBoxLayout *>(filaChips->layout())->addStretch(1);

    auto *vista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    vista->setObjectName(QStringLiteral("listaRanking"));
    vista->setModel(ranking_);
    auto *lista = new VistaLista(vista);
    lista->setTextoVacio(QStringLiteral("Todavía no hay ventas en este período."));

    vistaRanking_ = new VistaAsincrona(lista, QStringLiteral("No pudimos cargar el ranking."));
    vistaRanking_->setObjectName(QStringLiteral("vistaRanking"));
    vistaRanking_->setCabecera(envoltura);
    vistaRanking_->mostrar(productosMasVendidosProvider, [this](const QList<ProductoMasVendidoModel> &productos) {
        // The position is not part of the model: it is the product's place in the list as
        // received, starting at 1. The provider's order is therefore the ranking, and nothing
        // sorts it here.
        QList<FilaRanking> filas;
        filas.reserve(productos.size());
        for (int i = 0; i < productos.size(); ++i)
            filas.append(FilaRanking {i + 1, productos.at(i)});
        ranking_->setFilas(filas);
    });
    contenidoRanking_ = vistaRanking_;
    return vistaRanking_;
}

QWidget *VentasListScreen::tendenciaMensualContent()
{
    grafico_ = new GraficoMensual;
    vistaTendencia_ = new VistaAsincrona(grafico_, QStringLiteral("No pudimos cargar la tendencia."));
    vistaTendencia_->setObjectName(QStringLiteral("vistaTendencia"));
    vistaTendencia_->mostrar(ventasEstadisticasMensualesProvider, [this](const QList<EstadisticaMensualModel> &meses) {
        // Today is read from the application's clock at each delivery, not once when the panel is
        // built, so a refresh after midnight passes the new date.
        grafico_->setMeses(meses, appClock().now().date());
    });
    contenidoTendencia_ = vistaTendencia_;
    return vistaTendencia_;
}

DatosTarjeta VentasListScreen::tarjetaRanking(const FilaRanking &f)
{
    // The avatar circle carries the position, so the number shown is the one assigned when the
    // rows were built.
    return DatosTarjeta {.titulo = f.producto.descripcion,
                         .subtitulo = QString::number(f.producto.cantidadVendida) + QStringLiteral(" vendidos"),
                         .textoFinal = dinero(f.producto.totalVendido),
                         .avatar = QString::number(f.posicion),
                         .colorAvatar = QColor::fromRgba(AppColors::teal)};
}

void VentasListScreen::disponer()
{
    const bool ancho = esAncho(this);
    // Most of the work is skipped while the width stays on the same side of the limit; dispuesto_
    // makes sure the first call does not stop here, whatever the initial value of cuadrantes_.
    if (dispuesto_ && ancho == cuadrantes_) {
        // The same layout: in the column only the operations follow the window's height.
        if (!ancho)
            static_cast<Panel *>(paneles_.at(2))->enCaja(false, int(window()->height() * kFraccionOperaciones));
        ajustarEstadisticas();
        return;
    }
    dispuesto_ = true;
    cuadrantes_ = ancho;
    // Takes the panels out of their cells before they are placed again. removeWidget() neither
    // deletes nor reparents them, so their data, chips and scroll positions survive the change.
    for (QWidget *panel : paneles_)
        grilla_->removeWidget(panel);
    if (cuadrantes_) {
        QuadrantLayout::aplicar(grilla_, paneles_);
        // Only one of the two areas may scroll vertically: in the grid the totals scroll inside
        // their box, and in the column the whole page does. Swapping the policies avoids a
        // scrolling area inside another.
        hoja_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        areaEstadisticas_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    } else {
        StackedLayout::aplicar(grilla_, paneles_, window()->height());
        hoja_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        areaEstadisticas_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }
    // Must follow the layout change: enCaja() has just lifted the height limits of the totals
    // area, and in the column they need to be fixed again.
    ajustarEstadisticas();
}

void VentasListScreen::ajustarEstadisticas()
{
    // In the grid the box decides the height, so any height fixed earlier for the column is
    // released.
    if (cuadrantes_) {
        areaEstadisticas_->setMinimumHeight(0);
        areaEstadisticas_->setMaximumHeight(QWIDGETSIZE_MAX);
        return;
    }
    QWidget *contenido = areaEstadisticas_->widget();
    const int ancho = areaEstadisticas_->viewport()->width();
    // The payment methods wrap, so the height depends on the width: a narrower window means more
    // lines and taller cards. The size hint serves only when the content does not report a height
    // for a width.
    const int alto = contenido->hasHeightForWidth() ? contenido->heightForWidth(ancho) : contenido->sizeHint().height();
    // Never less than the content's minimum, because the area has no vertical bar in the column
    // and anything taller would be cut off.
    areaEstadisticas_->setFixedHeight(qMax(alto, contenido->minimumSizeHint().height()));
}

void VentasListScreen::resizeEvent(QResizeEvent *event)
{
    // The base class goes first, so the screen is measured after it has handled the new size.
    AppScaffold::resizeEvent(event);
    disponer();
}

// Arranges again on showing, since the window that esAncho() and the operations' height depend on
// may have changed while the screen was hidden.
void VentasListScreen::showEvent(QShowEvent *event)
{
    AppScaffold::showEvent(event);
    disponer();
}
