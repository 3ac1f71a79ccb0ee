/*
 * Runs the point of sale on a desktop page and a compact one. construir() builds both pages and
 * one set of shared parts, and colocar() moves those parts to the page that suits the window.
 * Cart, sale, invoicing state and user live in the state container: edits go to its notifiers and
 * the watches redraw the widgets. cobrarVenta() checks the sale, takes the cash or the Point
 * charge and confirms it. The finished sale comes back through ventaPorMostrarProvider, so its
 * result can wait until the screen is visible.
 */
#include "screens/pos/pos_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/fiscal_printer/fiscal_printer_registry.h"
#include "core/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/piezas.h"
#include "core/widgets/responsive.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "providers/arca_providers.h"
#include "providers/auth_providers.h"
#include "providers/cart_providers.h"
#include "providers/mercado_pago_providers.h"
#include "providers/ventas_providers.h"
#include "screens/comun/articulo_search_field.h"
#include "screens/comun/cliente_selector_field.h"
#include "screens/comun/forma_pago_selector.h"
#include "screens/comun/permisos.h"
#include "screens/pos/widgets/cart_list.h"
#include "screens/pos/widgets/efectivo_pago_dialog.h"
#include "screens/pos/widgets/pairing_dialog.h"
#include "screens/pos/widgets/point_charge_dialog.h"
#include "services/factura_pdf.h"

#include <QCheckBox>
#include <QEasingCurve>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPropertyAnimation>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedLayout>
#include <QTimer>
#include <QUuid>

namespace {

constexpr int kAnchoPanel = 400;

// One key hint: the key drawn as a cap, then what it does in small grey text.
QWidget *atajo(const QString &tecla, const QString &texto)
{
    auto *w = new QWidget;
    auto *fila = new QHBoxLayout(w);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(6);
    auto *cap = new QLabel(tecla);
    AppTheme::darRol(cap, QStringLiteral("teclaAtajo"));
    fila->addWidget(cap);
    fila->addWidget(operaciones::texto(texto, QStringLiteral("pequena"), QStringLiteral("gris")));
    return w;
}

// White card with a vertical layout and no margins. With a null `contenido` it starts empty;
// construir() then casts the card's layout to QVBoxLayout and fills it, so the layout type must
// not change.
QFrame *marco(QWidget *contenido, const QString &nombre)
{
    auto *f = new QFrame;
    f->setObjectName(nombre);
    AppTheme::darRol(f, QStringLiteral("tarjetaBlanca"));
    auto *l = new QVBoxLayout(f);
    l->setContentsMargins(0, 0, 0, 0);
    if (contenido)
        l->addWidget(contenido);
    return f;
}

// On the purple title row, in white as every action there.
BotonIcono *nuevoBotonEmparejar()
{
    auto *b = new BotonIcono(QStringLiteral("smartphone"), QColor::fromRgba(AppColors::white),
                             QStringLiteral("Emparejar celular"));
    // The constructor finds the button again by this name, because it is created inside the
    // argument list of the base class.
    b->setObjectName(QStringLiteral("emparejar"));
    return b;
}

// A label and its amount at the two ends of a row of the total's block.
QHBoxLayout *filaDelTotalPos(QLabel *etiqueta, QLabel *importe)
{
    auto *fila = new QHBoxLayout;
    fila->setContentsMargins(0, 0, 0, 0);
    fila->addWidget(etiqueta);
    fila->addStretch();
    // Amounts are shown literally; a label would otherwise guess whether its text is rich text.
    importe->setTextFormat(Qt::PlainText);
    fila->addWidget(importe);
    return fila;
}

} // namespace

// ---- CifraAjustada

CifraAjustada::CifraAjustada(QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

// Finds the largest font, from the label's own size down to kMinimo, in which the text fits on one
// line. The size drops one pixel at a time; when not even kMinimo fits, kMinimo is used all the
// same.
QFont CifraAjustada::fuenteAjustada() const
{
    QFont f = font();
    // The same width paintEvent draws in: the contents less the label's margin on both sides. If
    // the two differed, a text that fits here could be cut there.
    const int ancho = contentsRect().width() - 2 * margin();
    // A font set in points has no pixel size (-1), so its line height serves as the starting size.
    const int base = f.pixelSize() > 0 ? f.pixelSize() : QFontMetrics(f).height();
    for (int tam = base; tam >= kMinimo; --tam) {
        f.setPixelSize(tam);
        if (QFontMetrics(f).horizontalAdvance(text()) <= ancho)
            return f;
    }
    f.setPixelSize(kMinimo);
    return f;
}

QSize CifraAjustada::minimumSizeHint() const
{
    // As high as the full figure, as narrow as the smallest one.
    QFont f = font();
    // Measured at the smallest size, so a long figure does not force the row or the panel to grow;
    // the height comes from the full size, so the row keeps its height while the figure shrinks.
    f.setPixelSize(kMinimo);
    const QMargins m = contentsMargins();
    return {QFontMetrics(f).horizontalAdvance(text()) + m.left() + m.right() + 2 * margin(), sizeHint().height()};
}

void CifraAjustada::paintEvent(QPaintEvent *)
{
    QPainter pintor(this);
    // Replaces the label's own painting, which would use the full font. The pen takes the
    // palette's text colour because nothing else sets it here.
    pintor.setFont(fuenteAjustada());
    pintor.setPen(palette().color(foregroundRole()));
    pintor.drawText(contentsRect().marginsRemoved(QMargins(margin(), margin(), margin(), margin())), int(alignment()),
                    text());
}

// ---- PosScreen

const QStringList PosScreen::kFormasPago {QStringLiteral("efectivo"), QStringLiteral("tarjeta"),
                                          QStringLiteral("transferencia"), QStringLiteral("mercado_pago"),
                                          QStringLiteral("cuenta_corriente")};

// Order matters: the watches' callbacks write to widgets that construir() creates and colocar()
// places, so both run before the first watch.
PosScreen::PosScreen(state::Container *container, QWidget *parent)
    : AppScaffold(QStringLiteral("Nueva Venta"), new QWidget,
                  {.seccion = AppSection::nuevaVenta,
                   .acciones = {nuevoBotonEmparejar()},
                   .teclado = true},
                  parent),
      container_(container ? container : state::Container::current())
{
    setObjectName(QStringLiteral("PosScreen"));
    emparejar_ = findChild<BotonIcono *>(QStringLiteral("emparejar"));
    construir();
    // A width of 0 means the window has no size yet, and the desktop page is assumed; showEvent
    // and resizeEvent correct it once the width is real.
    escritorio_ = anchoDeVentana(this) == 0 || esAncho(this);
    colocar(escritorio_);

    state::Container &c = contenedor();
    ventaFallidaVista_ = c.read(ventaControllerProvider).hasError(); // an earlier failure is not told again
    carritoWatch_ = state::watch(this, c, cartProvider, [this](const QList<CartItem> &l) { alCambiarCarrito(l); });
    ventaWatch_ = state::watch(this, c, ventaControllerProvider, [this](const VentaState &) { alCambiarVenta(); });
    arcaWatch_ = state::watch(this, c, arcaEstadoProvider, [this](const state::AsyncValue<ArcaEstado> &v) {
        // Without a current value there is no invoicing state, which arcaActivo() reads as
        // inactive and mostrarArca() as a hidden invoice block.
        arca_ = v.hasCurrentValue() ? std::optional<ArcaEstado>(v.value()) : std::nullopt;
        mostrarArca();
    });
    usuarioWatch_ = state::watch(this, c, authControllerProvider, [this](const AuthState &s) {
        const std::optional<UserModel> u = s.hasValue() ? s.value() : std::nullopt;
        // Pairing a phone needs both permissions; with just one the button stays hidden.
        emparejar_->setVisible(operaciones::puede(u, QStringLiteral("ingresar_ventas"))
                               && operaciones::puede(u, QStringLiteral("modificar_articulos")));
    });
    // Covers a sale that finishes while the screen is shown; showEvent covers one that finished
    // while it was hidden.
    porMostrarWatch_ = state::watch(this, c, ventaPorMostrarProvider,
                                    [this](const std::optional<VentaModel> &) { mostrarResultadoPendiente(); });
    leerCuentaVinculada();
}

PosScreen::~PosScreen() = default;

state::Container &PosScreen::contenedor() const
{
    // Precondition for the callers: the container is alive. Code that goes on after a wait tests
    // its own QPointer instead of calling this.
    Q_ASSERT(container_);
    return *container_;
}

// Builds the two pages once, plus the parts they share: cart, total, customer, invoice switch,
// payment method and "Cobrar". The shared parts belong to no page until colocar() places them, so
// changing the layout loses nothing the user chose.
void PosScreen::construir()
{
    cuerpo_ = cuerpo();
    cuerpo_->setFocusPolicy(Qt::StrongFocus);
    pila_ = new QStackedLayout(cuerpo_);

    connect(emparejar_, &QAbstractButton::clicked, this, [this]() {
        QPointer<state::Container> c = container_;
        launch(this, [self = QPointer<PosScreen>(this), c]() -> QCoro::Task<> {
            if (self && c)
                co_await PairingDialog::abrir(self, c.data());
        });
    });

    // Used by both search fields. A false from the cart means the article did not fit, and the
    // user is told.
    const auto agregar = [this](const ArticuloModel &a) {
        if (!contenedor().read(cartNotifierProvider)->agregar(a))
            avisar(CartNotifier::textoNoCabe());
    };

    // The desktop page: the search, the key hints and the cart on the left; the panel on the right.
    paginaEscritorio_ = new QWidget;
    auto *fila = new QHBoxLayout(paginaEscritorio_);
    fila->setContentsMargins(16, 12, 16, 16);
    fila->setSpacing(16);
    auto *izquierda = new QVBoxLayout;
    izquierda->setSpacing(10);
    // After an addition the focus goes back into the search, so a reader can scan the next code.
    auto *foco = new QWidget(cuerpo_);
    // The search field needs its focus target as a constructor argument, before it exists itself.
    // This hidden widget is that target, and its focus proxy passes the focus on to the field.
    foco->hide();
    buscadorEscritorio_ = new ArticuloSearchField(agregar, false, foco, container_.data());
    foco->setFocusProxy(buscadorEscritorio_);
    izquierda->addWidget(buscadorEscritorio_);
    atajos_ = new QWidget;
    auto *hints = new QHBoxLayout(atajos_);
    hints->setContentsMargins(0, 0, 0, 0);
    hints->setSpacing(18);
    hints->addWidget(atajo(QStringLiteral("F2"), QStringLiteral("buscar")));
    hints->addWidget(atajo(QStringLiteral("Enter"), QStringLiteral("agrega el primero de la lista")));
    hints->addWidget(atajo(QStringLiteral("F12"), QStringLiteral("cobrar")));
    hints->addStretch();
    izquierda->addWidget(atajos_);
    auto *cajaCarrito = marco(nullptr, QStringLiteral("cajaCarrito"));
    // marco() gives its frame a QVBoxLayout, which makes this cast valid; colocar() puts the cart
    // in it.
    carritoEscritorio_ = static_cast<QVBoxLayout *>(cajaCarrito->layout());
    izquierda->addWidget(cajaCarrito, 1);
    fila->addLayout(izquierda, 1);

    auto *panel = marco(nullptr, QStringLiteral("panelCobro"));
    panel->setFixedWidth(kAnchoPanel);
    auto *panelLayout = static_cast<QVBoxLayout *>(panel->layout());
    panelLayout->setContentsMargins(16, 16, 16, 16);
    panelLayout->setSpacing(12);
    panelArriba_ = new QVBoxLayout;
    panelLayout->addLayout(panelArriba_);
    auto *divisor = new QFrame;
    divisor->setFrameShape(QFrame::HLine);
    panelLayout->addWidget(divisor);
    auto *scrollPanel = new QScrollArea;
    scrollPanel->setFocusPolicy(Qt::NoFocus); // no stop of Tab's: the controls inside it are
    scrollPanel->setObjectName(QStringLiteral("opcionesPanel"));
    scrollPanel->setWidgetResizable(true);
    scrollPanel->setFrameShape(QFrame::NoFrame);
    auto *opciones = new QWidget;
    opcionesEscritorio_ = new QVBoxLayout(opciones);
    opcionesEscritorio_->setContentsMargins(0, 0, 0, 0);
    // Holds the customer, the invoice block and the payment method on the desktop page. They
    // scroll, while the total above and "Cobrar" below stay in view.
    opcionesEscritorio_->setSpacing(14);
    scrollPanel->setWidget(opciones);
    panelLayout->addWidget(scrollPanel, 1);
    panelAbajo_ = new QVBoxLayout;
    panelLayout->addLayout(panelAbajo_);
    fila->addWidget(panel);

    // The compact page: the search, the scrolling middle and the bottom bar.
    paginaCompacta_ = new QWidget;
    auto *columna = new QVBoxLayout(paginaCompacta_);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    buscadorCompacto_ = new ArticuloSearchField(agregar, true, nullptr, container_.data());
    auto *arriba = new QWidget;
    auto *arribaLayout = new QVBoxLayout(arriba);
    arribaLayout->setContentsMargins(12, 8, 12, 8);
    arribaLayout->addWidget(buscadorCompacto_);
    columna->addWidget(arriba);
    scroll_ = new QScrollArea;
    scroll_->setObjectName(QStringLiteral("medioCompacto"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    auto *medio = new QWidget;
    opcionesCompactas_ = new QVBoxLayout(medio);
    opcionesCompactas_->setContentsMargins(12, 8, 12, 12);
    opcionesCompactas_->setSpacing(14);
    scroll_->setWidget(medio);
    columna->addWidget(scroll_, 1);
    barra_ = new QFrame;
    barra_->setObjectName(QStringLiteral("barraCobro"));
    AppTheme::darRol(barra_, QStringLiteral("barraInferior"));
    barraLayout_ = new QVBoxLayout(barra_);
    barraLayout_->setContentsMargins(12, 8, 12, 12);
    barraLayout_->setSpacing(8);
    columna->addWidget(barra_);

    pila_->addWidget(paginaEscritorio_);
    pila_->addWidget(paginaCompacta_);

    // The parts both pages share; colocar() puts them in the shown page.
    carrito_ = new CartList(
            {},
            [this](const QString &id, qint64 n) {
                // A refused quantity is reported with the same text as an article that does not
                // fit.
                if (!contenedor().read(cartNotifierProvider)->actualizarCantidad(id, n))
                    avisar(CartNotifier::textoNoCabe());
            },
            [this](const QString &id) { contenedor().read(cartNotifierProvider)->quitar(id); }, false);
    // The total's block: with a customer's discount, the subtotal and the discount over the total.
    filaTotal_ = new QWidget;
    auto *bloqueTotal = new QVBoxLayout(filaTotal_);
    bloqueTotal->setContentsMargins(0, 0, 0, 0);
    bloqueTotal->setSpacing(2);
    filasDescuento_ = new QWidget;
    auto *descuentos = new QVBoxLayout(filasDescuento_);
    descuentos->setContentsMargins(0, 0, 0, 0);
    descuentos->setSpacing(2);
    subtotal_ = operaciones::texto(QString(), QString(), QStringLiteral("gris"));
    subtotal_->setObjectName(QStringLiteral("subtotalVenta"));
    descuentos->addLayout(filaDelTotalPos(operaciones::texto(QStringLiteral("Subtotal"), QString(), QStringLiteral("gris")),
                                      subtotal_));
    etiquetaDescuento_ = operaciones::texto(QString(), QString(), QStringLiteral("exito"));
    etiquetaDescuento_->setObjectName(QStringLiteral("etiquetaDescuento"));
    descuento_ = operaciones::texto(QString(), QString(), QStringLiteral("exito"));
    descuento_->setObjectName(QStringLiteral("descuentoVenta"));
    descuentos->addLayout(filaDelTotalPos(etiquetaDescuento_, descuento_));
    filasDescuento_->hide();
    bloqueTotal->addWidget(filasDescuento_);
    total_ = new CifraAjustada;
    total_->setObjectName(QStringLiteral("totalVenta"));
    AppTheme::darRol(total_, QStringLiteral("totalVenta"));
    auto *filaSuma = filaDelTotalPos(operaciones::texto(QStringLiteral("Total"), QStringLiteral("tituloSeccion")), total_);
    filaSuma->setStretch(1, 0);
    // The spare width goes to the figure and not to the spacer between label and amount.
    // CifraAjustada therefore shrinks its font only when the rest of the row is really too narrow.
    filaSuma->setStretchFactor(total_, 1);
    bloqueTotal->addLayout(filaSuma);

    clienteField_ = new ClienteSelectorField(
            std::nullopt, [this](const std::optional<ClienteModel> &c) { setCliente(c); }, container_.data());

    bloqueFactura_ = new QWidget;
    auto *factura = new QVBoxLayout(bloqueFactura_);
    factura->setContentsMargins(0, 0, 0, 0);
    factura->setSpacing(2);
    interruptor_ = new QCheckBox(QStringLiteral("Factura electrónica"));
    interruptor_->setChecked(factura_);
    subtituloFactura_ = operaciones::texto(QString(), QStringLiteral("pequena"), QStringLiteral("gris"));
    factura->addWidget(interruptor_);
    factura->addWidget(subtituloFactura_);
    // The choice is kept even while the block is hidden, so cobrarVenta() combines it with
    // arcaActivo() before asking for an invoice.
    connect(interruptor_, &QCheckBox::toggled, this, [this](bool on) { factura_ = on; });
    bloqueFactura_->hide();

    selector_ = new FormaPagoSelector(formaPago_, [this](const QString &v) { setFormaPago(v); }, kFormasPago, true);

    // "Cobrar" fills a place of the layout's height: the theme's minimum height of a focused button
    // comes and goes with the focus, and with it a height fixed on the button itself.
    lugarCobrar_ = new QWidget;
    auto *lugar = new QVBoxLayout(lugarCobrar_);
    lugar->setContentsMargins(0, 0, 0, 0);
    cobrar_ = new QPushButton;
    cobrar_->setObjectName(QStringLiteral("cobrar"));
    cobrar_->setProperty("class", QStringLiteral("primary"));
    cobrar_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    lugar->addWidget(cobrar_);
    auto *cobrarLayout = new QHBoxLayout(cobrar_);
    spinnerCobrar_ = new Spinner(QColor::fromRgba(AppColors::white), 22, 2.5);
    // The spinner sits inside the button, over the place of its text; actualizarCobrar() empties
    // the text while it turns.
    cobrarLayout->addWidget(spinnerCobrar_, 0, Qt::AlignCenter);
    spinnerCobrar_->hide();
    connect(cobrar_, &QPushButton::clicked, this, [this]() {
        launch(this, [self = QPointer<PosScreen>(this)]() -> QCoro::Task<> {
            if (self)
                co_await self->cobrarVenta();
        });
    });
}

ArticuloSearchField *PosScreen::buscador() const { return escritorio_ ? buscadorEscritorio_ : buscadorCompacto_; }

namespace {

// Takes out the stretches a layout holds (its widgets stay).
void quitarEspacios(QVBoxLayout *layout)
{
    // Goes from the last item to the first, because taking one out shifts those after it. Whatever
    // has no widget counts as a space, so a nested layout would be deleted too; the two option
    // layouts hold only widgets and a stretch.
    for (int i = layout->count() - 1; i >= 0; --i) {
        if (!layout->itemAt(i)->widget())
            delete layout->takeAt(i);
    }
}

} // namespace

// Moves the shared parts to the desktop or the compact page. Adding a widget to a layout takes it
// out of the one it was in and gives it the new page as parent, so nothing is created or copied.
void PosScreen::colocar(bool escritorio)
{
    // Resizing calls this constantly, and only a change of mode has work to do. colocado_ lets the
    // first call through: the constructor has already set escritorio_ to the value it passes.
    if (colocado_ && escritorio == escritorio_)
        return;
    colocado_ = true;
    escritorio_ = escritorio;
    carrito_->setCompacto(!escritorio);
    // Each placement ends with a stretch. Left in place, the old one would stay above the widgets
    // added next and push them down, and the stretches would pile up with each change.
    quitarEspacios(opcionesEscritorio_);
    quitarEspacios(opcionesCompactas_);
    QVBoxLayout *opciones = escritorio ? opcionesEscritorio_ : opcionesCompactas_;
    if (escritorio) {
        carritoEscritorio_->addWidget(carrito_);
        panelArriba_->addWidget(filaTotal_);
    } else {
        // On the compact page the cart scrolls together with the options; the total goes to the
        // bottom bar instead of the top of the panel.
        opciones->addWidget(carrito_);
    }
    opciones->addWidget(clienteField_);
    opciones->addWidget(bloqueFactura_);
    opciones->addWidget(selector_);
    opciones->addStretch();
    if (escritorio) {
        panelAbajo_->addWidget(lugarCobrar_);
    } else {
        barraLayout_->addWidget(filaTotal_);
        barraLayout_->addWidget(lugarCobrar_);
    }
    lugarCobrar_->setFixedHeight(escritorio ? 64 : 56);
    total_->setProperty("compacto", !escritorio);
    // A style sheet rule that depends on a property is not applied again when the property
    // changes; removing and restoring the style makes "compacto" take effect.
    total_->style()->unpolish(total_);
    total_->style()->polish(total_);
    pila_->setCurrentWidget(escritorio ? paginaEscritorio_ : paginaCompacta_);
    // The button's text depends on the mode: just the desktop one names F12.
    actualizarCobrar();
    // Focus on the body, and not in a field, keeps F2 and F12 reaching keyPressEvent. The
    // constructor's call comes before the screen is visible, and showEvent sets the focus then.
    if (escritorio && isVisible())
        cuerpo_->setFocus();
}

void PosScreen::resizeEvent(QResizeEvent *event)
{
    AppScaffold::resizeEvent(event);
    colocar(esAncho(this));
}

void PosScreen::showEvent(QShowEvent *event)
{
    AppScaffold::showEvent(event);
    colocar(esAncho(this));
    if (escritorio_)
        cuerpo_->setFocus();
    // A sale registered while the screen was away shows its result now.
    QTimer::singleShot(0, this, [this]() { mostrarResultadoPendiente(); });
}

// F2 and F12 work only on the desktop page and without modifiers. Both are consumed even when
// there is nothing to do, such as F12 with an empty cart or a sale in progress; other keys go on
// to the base class.
void PosScreen::keyPressEvent(QKeyEvent *event)
{
    if (escritorio_ && event->modifiers() == Qt::NoModifier) {
        if (event->key() == Qt::Key_F2) {
            buscadorEscritorio_->campo()->setFocus(Qt::ShortcutFocusReason);
            return;
        }
        if (event->key() == Qt::Key_F12) {
            if (!contenedor().read(cartProvider).isEmpty() && !cargando()) {
                launch(this, [self = QPointer<PosScreen>(this)]() -> QCoro::Task<> {
                    if (self)
                        co_await self->cobrarVenta();
                });
            }
            return;
        }
    }
    AppScaffold::keyPressEvent(event);
}

// Called both by the selector's own callback and by code, so it also writes the value back to keep
// the selector in step.
void PosScreen::setFormaPago(const QString &valor)
{
    formaPago_ = valor;
    selector_->setSeleccionado(valor);
}

// Changing the customer changes the discount, so the total is drawn again. None clears the field
// and the discount.
void PosScreen::setCliente(std::optional<ClienteModel> cliente)
{
    cliente_ = std::move(cliente);
    clienteField_->setCliente(cliente_);
    dibujarTotal();
}

// The sale controller works out the total for the current customer; the screen does no discount
// arithmetic of its own.
qint64 PosScreen::totalMostrado() const
{
    return contenedor().read(ventaControllerNotifierProvider)->total(cliente_).total;
}

bool PosScreen::cargando() const { return contenedor().read(ventaControllerProvider).isLoading(); }

bool PosScreen::arcaActivo() const { return arca_ && arca_->activo; }

void PosScreen::alCambiarCarrito(const QList<CartItem> &lineas)
{
    carrito_->setLineas(lineas);
    dibujarTotal();
    actualizarCobrar();
    // A new line on a narrow window: the middle scrolls to its end after this frame.
    const bool crecio = lineas.size() > lineasAntes_;
    // Updated on each change, removals and desktop included, so the next comparison is right.
    // Going from 3 lines to 4 scrolls; raising the quantity of a line leaves the count at 4 and
    // does not.
    lineasAntes_ = lineas.size();
    if (crecio && !escritorio_ && scroll_->isVisible()) {
        // The zero timer waits until the layout has counted the new line; read now, the bar's
        // maximum would still be the old one and the scroll would stop short.
        QTimer::singleShot(0, this, [self = QPointer<PosScreen>(this)]() {
            if (!self || !self->scroll_->isVisible())
                return;
            QScrollBar *barra = self->scroll_->verticalScrollBar();
            auto *animacion = new QPropertyAnimation(barra, "value", barra);
            animacion->setDuration(200);
            animacion->setEasingCurve(QEasingCurve::OutCubic);
            animacion->setEndValue(barra->maximum());
            animacion->start(QAbstractAnimation::DeleteWhenStopped);
        });
    }
}

void PosScreen::dibujarTotal()
{
    const qint64 subtotal = contenedor().read(cartTotalProvider);
    const qint64 porcentaje = cliente_ ? cliente_->porcentajeDescuento : 0;
    const qint64 total = totalMostrado();
    // Taken as a difference and not from the percentage, so the three rows add up however the
    // total was rounded. With a subtotal of 100000 centavos and a total of 90000 it is 10000,
    // shown as -10000.
    const qint64 rebaja = subtotal - total;
    total_->setText(pesosDeCentavos(total));
    // An empty cart hides the discount rows even when the customer has a percentage.
    filasDescuento_->setVisible(porcentaje > 0 && subtotal > 0);
    subtotal_->setText(pesosDeCentavos(subtotal));
    etiquetaDescuento_->setText(QStringLiteral("Descuento (%1 %)").arg(porcentaje));
    descuento_->setText(pesosDeCentavos(-rebaja));
}

void PosScreen::actualizarCobrar()
{
    const bool ocupado = cargando();
    // "Cobrar" needs at least one line and no sale in progress. The cart and the sale both change
    // this, so both watches end up here.
    cobrar_->setEnabled(!contenedor().read(cartProvider).isEmpty() && !ocupado);
    cobrar_->setText(ocupado ? QString() : escritorio_ ? QStringLiteral("Cobrar  (F12)") : QStringLiteral("Cobrar"));
    spinnerCobrar_->setVisible(ocupado);
}

void PosScreen::alCambiarVenta()
{
    actualizarCobrar();
    const VentaState v = contenedor().read(ventaControllerProvider);
    // A failure is told once, when it arrives.
    if (v.hasError() && !v.isLoading()) {
        if (!ventaFallidaVista_)
            avisar(QStringLiteral("No pudimos registrar la venta. Probá de nuevo."));
        ventaFallidaVista_ = true;
    } else {
        ventaFallidaVista_ = false;
    }
}

void PosScreen::mostrarArca()
{
    // The block shows only while invoicing is active; the subtitle tells test mode from the real
    // one.
    bloqueFactura_->setVisible(arcaActivo());
    subtituloFactura_->setText(arca_ && arca_->esPrueba() ? QStringLiteral("En modo prueba: no tiene validez fiscal")
                                                          : QStringLiteral("Se pide el CAE a ARCA al cobrar"));
}

void PosScreen::leerCuentaVinculada()
{
    const auto repo = contenedor().read(mercadoPagoRepositoryProvider);
    // Asked once, when the screen is built. The reply may arrive after the screen is gone, hence
    // the check before writing; cobrarVenta() offers the Point dialog only when this says an
    // account is linked.
    launch(this, [self = QPointer<PosScreen>(this), repo]() -> QCoro::Task<> {
        const bool conectado = co_await repo->cuentaVinculada();
        if (self)
            self->cuentaVinculada_ = conectado;
    });
}

void PosScreen::avisar(const QString &mensaje) { operaciones::avisar(this, mensaje); }

// Charges the cart: checks, collects the money when the method needs a dialog, then confirms the
// sale. Each dialog is a wait during which the screen or the container can be destroyed, so both
// are held by QPointer and tested before they are used again.
QCoro::Task<> PosScreen::cobrarVenta()
{
    QPointer<PosScreen> self(this);
    QPointer<state::Container> c = container_;
    if (!c)
        co_return;
    const QList<CartItem> lineas = c->read(cartProvider);
    // The button and F12 check this too, but this coroutine starts through launch, so it tests the
    // state again as it begins.
    if (lineas.isEmpty() || cargando())
        co_return;
    const QString forma = formaPago_;
    const CobroVenta permitido = c->read(ventaControllerNotifierProvider)->cobro(forma, cliente_);
    // The controller can refuse the combination of method and customer; its text is shown and
    // nothing is charged.
    if (permitido.rechazo) {
        avisar(*permitido.rechazo);
        co_return;
    }
    const qint64 total = permitido.total;
    // A charge already stored for this sale. When there is one the terminal is skipped, so trying
    // again after a failed registration does not charge the card twice.
    std::optional<CobroPoint> cobro = permitido.point;
    const bool esTarjeta = forma == QLatin1String("tarjeta");

    if (forma == QLatin1String("efectivo")) {
        auto pedido = EfectivoPagoDialog::pedir(this, total);
        const std::optional<bool> ok = co_await std::move(pedido);
        // Closing the cash dialog gives no value and refusing gives false; either way the sale is
        // not registered and the cart stays as it was.
        if (!self || !c || !ok || !*ok)
            co_return;
    } else if (esTarjeta && cuentaVinculada_ && !cobro) {
        auto pedido = PointChargeDialog::pedir(this, total, c.data());
        const std::optional<QString> resultado = co_await std::move(pedido);
        // Only the container is tested here, not the screen: a charge that was made must be stored
        // even if the screen closed in the meantime.
        if (!c || !resultado)
            co_return;
        cobro = CobroPoint {*resultado, total};
        // Stored before the sale is confirmed, so a failure from here on leaves the charge with
        // the cart, where the next attempt finds it.
        c->read(cartNotifierProvider)->guardarCobroPoint(*cobro);
        if (!self)
            co_return; // the charge stays with the cart; the next "Cobrar" registers it
    }

    // Uses the lines read at the start, the ones the amount was checked for. An invoice is
    // requested only if the switch is on and invoicing is active.
    NuevaVenta venta = VentaController::venta(forma, cliente_, factura_ && arcaActivo(), lineas, cobro);
    const auto ventas = c->read(ventaControllerNotifierProvider);
    // The last step touches no member of the screen, which may close while the sale is being
    // registered; success and failure come back through the watches.
    co_await ventas->confirmar(std::move(venta));
}

void PosScreen::mostrarResultadoPendiente()
{
    // While hidden, or with a result already open, the sale stays in its provider; a hidden screen
    // picks it up in its next showEvent.
    if (!container_ || !isVisible() || resultado_)
        return;
    const std::optional<VentaModel> venta = contenedor().read(ventaPorMostrarProvider);
    if (!venta)
        return;
    // Cleared before the dialog opens, so the sale is shown once. The change calls this method
    // again through the watch, and that call finds nothing and returns.
    contenedor().set(ventaPorMostrarProvider, std::nullopt);
    // The customer goes with the sale; the method and the invoice switch stay.
    setCliente(std::nullopt);
    abrirResultado(*venta);
}

// Works only from its arguments. The invoice line comes from the sale's ARCA document when there
// is one: authorised, rejected or otherwise pending. Without one, only an offline sale with an
// invoice requested gets a line; in the remaining cases it stays empty and abrirResultado() leaves
// it out.
PosScreen::TextosResultado PosScreen::textosResultado(const VentaModel &venta, bool facturaPedida, bool arcaActivo)
{
    TextosResultado t;
    const QString total = QStringLiteral("Total: ") + pesosDeCentavos(venta.total);
    if (venta.offline) {
        t.titulo = QStringLiteral("Venta guardada sin conexión");
        t.texto = QStringLiteral("Se sincroniza sola apenas vuelva internet.\n") + total;
    } else {
        t.titulo = QStringLiteral("¡Venta registrada!");
        // Sale number 152 reads "Venta #152" with its total on the next line.
        t.texto = QStringLiteral("Venta #") + (venta.numero ? QString::number(*venta.numero) : QString()) + u'\n' + total;
    }
    if (const auto &c = venta.comprobanteArca) {
        if (c->autorizado()) {
            t.lineaFactura = c->nombreTipo + u' ' + c->numeroCompleto.value_or(QString()) + QStringLiteral("\nCAE ")
                    + c->cae.value_or(QString());
            t.tono = QStringLiteral("exito");
        } else if (c->rechazado()) {
            t.lineaFactura = QStringLiteral("ARCA rechazó la factura: ") + c->error.value_or(QString());
            t.tono = QStringLiteral("error");
        } else {
            t.lineaFactura = QStringLiteral("La factura queda pendiente: se pide sola apenas ARCA responda.");
            t.tono = QStringLiteral("aviso");
        }
    } else if (venta.offline && facturaPedida && arcaActivo) {
        t.lineaFactura = QStringLiteral("La factura se hace al sincronizar.");
    }
    return t;
}

void PosScreen::abrirResultado(const VentaModel &venta)
{
    const TextosResultado t = textosResultado(venta, factura_, arcaActivo());
    auto *d = new MarcoDialogo(t.titulo, this);
    d->setObjectName(QStringLiteral("resultadoVenta"));
    // The dialog frees itself when it closes; nothing here deletes it.
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto *texto = operaciones::texto(t.texto, QStringLiteral("destacada"));
    texto->setObjectName(QStringLiteral("textoResultado"));
    d->cuerpo()->addWidget(texto);
    if (!t.lineaFactura.isEmpty()) {
        auto *linea = operaciones::texto(t.lineaFactura, QStringLiteral("pequenaNegrita"), t.tono);
        linea->setObjectName(QStringLiteral("lineaFactura"));
        linea->setWordWrap(true);
        d->cuerpo()->addWidget(linea);
    }
    QList<MarcoDialogo::Accion> acciones;
    const bool autorizada = venta.comprobanteArca && venta.comprobanteArca->autorizado();
    if (autorizada) {
        acciones << MarcoDialogo::Accion {QStringLiteral("Ticket"), MarcoDialogo::Otra, "ticket"}
                 << MarcoDialogo::Accion {QStringLiteral("Factura A4"), MarcoDialogo::Otra, "facturaA4"};
    }
    const std::optional<UserModel> u = contenedor().read(authControllerProvider).hasValue()
            ? contenedor().read(authControllerProvider).value()
            : std::nullopt;
    // The fiscal printer's button appears for a user whose settings name a printer brand.
    const bool fiscal = u && u->impresoraFiscalMarca && !u->impresoraFiscalMarca->isEmpty();
    if (fiscal)
        acciones << MarcoDialogo::Accion {QStringLiteral("Imprimir ticket"), MarcoDialogo::Otra, "ticketFiscal"};
    acciones << MarcoDialogo::Accion {QStringLiteral("Nueva venta"), MarcoDialogo::Primaria, "nuevaVenta"};
    const QList<QPushButton *> botones = d->acciones(acciones);
    // The buttons are taken in the order their actions were added, under the same two conditions.
    // With an authorised invoice and a fiscal printer the indexes are 0, 1 and 2; with the printer
    // alone its button is 0. A new action must be added to both places in the same position.
    int i = 0;
    if (autorizada) {
        // The sale is captured by value: the reference received here is gone by the time the
        // button is clicked.
        connect(botones[i++], &QPushButton::clicked, this, [this, venta]() { imprimirFactura(venta, true); });
        connect(botones[i++], &QPushButton::clicked, this, [this, venta]() { imprimirFactura(venta, false); });
    }
    if (fiscal)
        connect(botones[i++], &QPushButton::clicked, this, [this, venta]() { imprimirTicketFiscal(venta); });
    // Accepting the dialog resets the sale controller. The container is captured on its own and
    // tested, so the handler does not depend on contenedor().
    connect(d, &QDialog::accepted, this, [c = container_]() {
        if (c)
            c->read(ventaControllerNotifierProvider)->limpiar();
    });
    resultado_ = d;
    launch(this, [d]() -> QCoro::Task<> { co_await abrirDialogo(d); });
}

// Prints the invoice as a ticket or as an A4 page. It does not close the result dialog, so both
// formats can be printed one after the other; a failure is shown as a message if the screen still
// exists.
void PosScreen::imprimirFactura(const VentaModel &venta, bool ticket)
{
    QPointer<state::Container> c = container_;
    launch(
            this,
            [c, venta, ticket]() -> QCoro::Task<> {
                if (c)
                    co_await ::imprimirFactura(*c, venta, ticket);
            },
            [self = QPointer<PosScreen>(this)](const std::exception &e) {
                if (self)
                    SnackBar::showMessage(self, QString::fromUtf8(e.what()));
            });
}

void PosScreen::imprimirTicketFiscal(const VentaModel &venta)
{
    const AuthState s = contenedor().read(authControllerProvider);
    const std::optional<UserModel> u = s.hasValue() ? s.value() : std::nullopt;
    // Brand and port must both be present and not empty, because the next step reads them without
    // further checks. The baud rate is passed on as it is.
    if (!u || !u->impresoraFiscalMarca || u->impresoraFiscalMarca->isEmpty() || !u->impresoraFiscalPuerto
        || u->impresoraFiscalPuerto->isEmpty())
        return;
    FiscalPrinterConfig config {*u->impresoraFiscalMarca, *u->impresoraFiscalPuerto, u->impresoraFiscalBaudRate};
    // Only the id and a copy of the settings go into the task, so it needs neither the screen nor
    // the sale while the printer works.
    const QString ventaId = venta.id;
    launch(
            this,
            [config, ventaId]() -> QCoro::Task<> {
                std::shared_ptr<FiscalPrinterDriver> driver = driverParaMarca(config.marca);
                // A brand without a driver gives null, and then nothing is sent to a printer.
                if (driver)
                    co_await driver->imprimirTicket(ventaId, config);
            },
            [self = QPointer<PosScreen>(this)](const std::exception &e) {
                if (self)
                    SnackBar::showMessage(self, QString::fromUtf8(e.what()));
            });
}
