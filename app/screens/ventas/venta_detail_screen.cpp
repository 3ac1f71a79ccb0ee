/*
 * Builds the widgets of one sale's page once and refills them whenever ventaDetailProvider
 * delivers a sale. dibujar() stores the sale in venta_, writes or hides the rows that depend on it
 * and ends in ponerAcciones(), which decides whether the two action buttons show. The credit notes
 * come through a separate watch and dibujarNotas(), so they may arrive before or after the sale.
 * Voiding runs through guardarAnulacion_, whose busy callback sets ocupada_; after a void the
 * providers are read again instead of the labels being edited by hand. The widgets must exist
 * before the view is bound to its provider, because dibujar() uses them without checks.
 */
#include "screens/ventas/venta_detail_screen.h"

#include "core/async.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/state/releer.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/campos.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/desplazable.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/piezas.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/auth_providers.h"
#include "providers/notas_credito_providers.h"
#include "providers/ventas_providers.h"
#include "screens/comun/anulacion_dialog.h"
#include "screens/comun/permisos.h"
#include "screens/pantallas.h"
#include "screens/ventas/widgets/factura_arca_seccion.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoPaginaVenta = 820;

// Wrapping is on by default so a long customer name or void reason grows downwards. The sale
// number and the "Anulada" chip turn it off again, as they share one row with a stretch after
// them.
QLabel *etiquetaVenta(const QString &texto, const QString &rol = {}, const QString &tono = {})
{
    QLabel *l = operaciones::texto(texto, rol, tono);
    l->setWordWrap(true);
    return l;
}

// A label at the left and "$" with the amount at the right, both in one style: 18 bold for the
// emphasised row (the total), 14 regular otherwise.
QWidget *TotalRow(const QString &texto, bool destacada, QLabel **monto)
{
    // Two pointers go back to the caller: the row, to show or hide it as a whole, and the amount
    // label through `monto`, to change its text later. `monto` is written without a check, so it
    // must point to a real variable.
    auto *fila = new QWidget;
    fila->setObjectName(QStringLiteral("filaTotal"));
    auto *h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 2, 0, 2);
    const QString rol = destacada ? QStringLiteral("tituloFicha") : QString();
    // Only the label has a stretch, so it takes the spare width and the amounts stay aligned at
    // the right edge.
    h->addWidget(etiquetaVenta(texto, rol), 1);
    *monto = etiquetaVenta(QString(), rol);
    (*monto)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    h->addWidget(*monto);
    return fila;
}

// setModel() does not take ownership: both models passed here are children of the screen. `nombre`
// becomes the object name and is read as Latin-1.
QListView *listaAjustada(QAbstractItemModel *modelo, const char *nombre)
{
    auto *vista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    vista->setObjectName(QString::fromLatin1(nombre));
    vista->setModel(modelo);
    vista->setAjustada(true);
    return vista;
}

} // namespace

// The base class is constructed before any member, so the lambda that makes the two buttons cannot
// store them in notaCredito_ and anular_. It gives them object names instead, and the body finds
// them again by those names.
VentaDetailScreen::VentaDetailScreen(const QString &ventaId, QWidget *parent)
    : AppScaffold(QStringLiteral("Detalle de venta"), new QWidget,
                  {.acciones = [] {
                       auto *nota = new BotonIcono(QStringLiteral("undo"), QColor::fromRgba(AppColors::white),
                                                   QStringLiteral("Nota de crédito"));
                       nota->setObjectName(QStringLiteral("accionNotaCredito"));
                       auto *anular = new BotonIcono(QStringLiteral("block"), QColor::fromRgba(AppColors::white),
                                                     QStringLiteral("Anular venta"));
                       anular->setObjectName(QStringLiteral("accionAnular"));
                       return QList<QWidget *> {nota, anular};
                   }()},
                  parent),
      ventaId_(ventaId),
      lineas_(new ModeloLista<VentaItemModel>([](const VentaItemModel &i) { return i.id; }, &tarjetaLinea, this)),
      notas_(new ModeloLista<NotaCreditoModel>([](const NotaCreditoModel &n) { return n.id; }, &tarjetaNota, this))
{
    setObjectName(QStringLiteral("VentaDetailScreen"));
    setProperty("ventaId", ventaId);
    // These names must match the ones set in the initialiser above: findChild() returns null for
    // an unknown name and the next lines use both pointers unchecked.
    notaCredito_ = findChild<BotonIcono *>(QStringLiteral("accionNotaCredito"));
    anular_ = findChild<BotonIcono *>(QStringLiteral("accionAnular"));
    // Both start hidden, since nothing is known yet about the sale or the user's permission;
    // ponerAcciones() reveals them.
    notaCredito_->hide();
    anular_->hide();
    connect(notaCredito_, &BotonIcono::clicked, this, &VentaDetailScreen::abrirNotaCredito);
    connect(anular_, &BotonIcono::clicked, this, &VentaDetailScreen::anularVenta);

    auto *contenido = new QWidget;
    auto *col = new QVBoxLayout(contenido);
    col->setContentsMargins(20, 20, 20, 20);
    col->setSpacing(6);

    auto *cabecera = new QHBoxLayout;
    cabecera->setSpacing(10);
    numero_ = etiquetaVenta(QString(), QStringLiteral("tituloFicha"));
    numero_->setObjectName(QStringLiteral("numeroVenta"));
    numero_->setWordWrap(false);
    cabecera->addWidget(numero_);
    chipAnulada_
            = etiquetaVenta(QStringLiteral("Anulada"), QStringLiteral("insignia"), QStringLiteral("error"));
    chipAnulada_->setObjectName(QStringLiteral("chipAnulada"));
    chipAnulada_->setWordWrap(false);
    cabecera->addWidget(chipAnulada_);
    cabecera->addStretch(1);
    col->addLayout(cabecera);

    fecha_ = etiquetaVenta(QString(), {}, QStringLiteral("gris"));
    fecha_->setObjectName(QStringLiteral("fechaVenta"));
    col->addWidget(fecha_);
    vendedor_ = etiquetaVenta(QString());
    vendedor_->setObjectName(QStringLiteral("vendedorVenta"));
    col->addWidget(vendedor_);
    cliente_ = etiquetaVenta(QString());
    cliente_->setObjectName(QStringLiteral("clienteVenta"));
    col->addWidget(cliente_);
    formaPago_ = etiquetaVenta(QString());
    formaPago_->setObjectName(QStringLiteral("formaPagoVenta"));
    col->addWidget(formaPago_);

    // Starts with an empty sale, replaced by setVenta() on each dibujar(). The callback captures
    // the id by value, not the screen, and invalidates only this sale's detail, leaving the sales
    // list as it is.
    factura_ = new FacturaArcaSeccion(VentaModel {}, [id = ventaId_]() {
        if (state::Container *c = state::Container::current())
            c->invalidate(ventaDetailProvider(id));
    });
    col->addWidget(factura_);

    point_ = new QWidget;
    point_->setObjectName(QStringLiteral("cobradaConPoint"));
    auto *filaPoint = new QHBoxLayout(point_);
    filaPoint->setContentsMargins(0, 0, 0, 0);
    auto *check = new QLabel;
    // The pixmap is rendered once, at the pixel ratio the screen has while it is being built.
    check->setPixmap(iconoPixmap(QStringLiteral("check_circle"), QColor::fromRgba(AppColors::success), 20, devicePixelRatioF()));
    filaPoint->addWidget(check);
    filaPoint->addWidget(etiquetaVenta(QStringLiteral("Cobrada con Mercado Pago")), 1);
    col->addWidget(point_);

    motivoAnulacion_ = etiquetaVenta(QString(), {}, QStringLiteral("error"));
    motivoAnulacion_->setObjectName(QStringLiteral("motivoAnulacion"));
    col->addWidget(motivoAnulacion_);

    col->addSpacing(6);
    col->addWidget(operaciones::divisor());
    col->addWidget(etiquetaVenta(QStringLiteral("Artículos"), QStringLiteral("tituloSeccion")));
    col->addWidget(listaAjustada(lineas_, "lineasVenta"));
    col->addWidget(operaciones::divisor());
    filaSubtotal_ = TotalRow(QStringLiteral("Subtotal"), false, &subtotal_);
    subtotal_->setObjectName(QStringLiteral("subtotalVenta"));
    col->addWidget(filaSubtotal_);
    filaDescuento_ = TotalRow(QStringLiteral("Descuento"), false, &descuento_);
    descuento_->setObjectName(QStringLiteral("descuentoVenta"));
    col->addWidget(filaDescuento_);
    filaTotal_ = TotalRow(QStringLiteral("Total"), true, &total_);
    total_->setObjectName(QStringLiteral("totalVenta"));
    col->addWidget(filaTotal_);

    // The credit notes: nothing while they load, after a failure, or when there are none.
    bloqueNotas_ = new QWidget;
    bloqueNotas_->setObjectName(QStringLiteral("bloqueNotasCredito"));
    auto *colNotas = new QVBoxLayout(bloqueNotas_);
    colNotas->setContentsMargins(0, 0, 0, 0);
    colNotas->addWidget(operaciones::divisor());
    colNotas->addWidget(etiquetaVenta(QStringLiteral("Notas de crédito"), QStringLiteral("tituloSeccion")));
    colNotas->addWidget(listaAjustada(notas_, "notasVenta"));
    bloqueNotas_->hide();
    col->addWidget(bloqueNotas_);
    col->addStretch(1);

    vista_ = new VistaAsincrona(nuevoDesplazable(new ColumnaCentrada(contenido, kAnchoPaginaVenta)),
                                QString());
    vista_->mostrarMotivo();
    // Bound only after all the labels, rows and lists exist, so a sale that is already available
    // can be drawn at once.
    vista_->mostrar(ventaDetailProvider(ventaId_), [this](const VentaModel &v) { dibujar(v); });
    // The buttons depend on the view's state as well as on the sale: when the view leaves its
    // content state they must disappear, even though venta_ still holds the last sale.
    connect(vista_, &VistaAsincrona::estadoCambiado, this, &VentaDetailScreen::ponerAcciones);

    auto *cuerpoLayout = new QVBoxLayout(cuerpo());
    cuerpoLayout->setContentsMargins(0, 0, 0, 0);
    cuerpoLayout->addWidget(vista_);

    // The callback copies the action's busy state into ocupada_ and refreshes the buttons, so the
    // void button is disabled while a void is under way and enabled again when it ends, whatever
    // the outcome.
    guardarAnulacion_ = AnulacionDialog::accionDeAnular(
            this,
            [this](bool ocupada) {
                ocupada_ = ocupada;
                ponerAcciones();
            },
            {}, state::releer(ventaDetailProvider(ventaId_), ventasListProvider));
    guardarAnulacion_->exito(QStringLiteral("Venta anulada"));

    // Without a current container there are no watches: the credit notes block stays hidden and a
    // change of user does not refresh the buttons.
    if (state::Container *c = state::Container::current()) {
        watchNotas_ = state::watch(this, *c, notasCreditoPorVentaProvider(ventaId_),
                                   [this](const auto &) { dibujarNotas(); });
        // The permission belongs to the logged-in user, so a change of session has to evaluate the
        // buttons again even if the sale stays the same.
        watchUsuario_ = state::watch(this, *c, authControllerProvider, [this](const AuthState &) { ponerAcciones(); });
    }
}

QString VentaDetailScreen::fecha(const std::optional<QDateTime> &momento)
{
    return momento ? momento->toString(QStringLiteral("dd/MM/yyyy HH:mm")) : QString();
}

DatosTarjeta VentaDetailScreen::tarjetaLinea(const VentaItemModel &i)
{
    // The subtotal is taken from the line as it comes, not computed as quantity times price: 2
    // units at 70000 cents show "2 x $700.00" beside whatever subtotal the model holds.
    return DatosTarjeta {.titulo = i.descripcion,
                         .subtitulo = QString::number(i.cantidad) + QStringLiteral(" x ") + dinero(i.precioUnitario),
                         .textoFinal = dinero(i.subtotal)};
}

DatosTarjeta VentaDetailScreen::tarjetaNota(const NotaCreditoModel &n)
{
    // The minus sign is put in front by hand, so `total` is expected to be a positive amount.
    return DatosTarjeta {.titulo = QStringLiteral("NC #") + QString::number(n.numero) + QStringLiteral(" — ") + n.motivo,
                         .textoFinal = QStringLiteral("-") + dinero(n.total)};
}

void VentaDetailScreen::dibujar(const VentaModel &v)
{
    // Stored first, because ponerAcciones() at the end decides from venta_ and not from the
    // argument.
    venta_ = v;
    // A sale without a number shows just "Venta #".
    numero_->setText(QStringLiteral("Venta #") + (v.numero ? QString::number(*v.numero) : QString()));
    chipAnulada_->setVisible(v.estaAnulada());
    fecha_->setText(fecha(v.createdAt));
    vendedor_->setText(QStringLiteral("Vendedor: ") + v.vendedor.value_or(QString()));
    vendedor_->setVisible(v.vendedor.has_value());
    cliente_->setText(QStringLiteral("Cliente: ") + v.cliente.value_or(QString()));
    cliente_->setVisible(v.cliente.has_value());
    formaPago_->setText(QStringLiteral("Forma de pago: ") + etiquetaFormaPago(v.formaPago));
    factura_->setVenta(v);
    point_->setVisible(v.cobradaConPoint);
    // A reason is shown only on a voided sale that has one; a reason on a sale that is not voided
    // stays hidden.
    const bool conMotivo = v.estaAnulada() && v.motivoAnulacion.has_value();
    motivoAnulacion_->setText(QStringLiteral("Motivo de anulación: ") + v.motivoAnulacion.value_or(QString()));
    motivoAnulacion_->setVisible(conMotivo);
    // A sale that comes without its items empties the list, so no lines of an earlier reading
    // remain.
    lineas_->setFilas(v.items.value_or(QList<VentaItemModel>()));
    subtotal_->setText(dinero(v.subtotal.value_or(0)));
    // A subtotal of 0 is still shown and only a missing one hides the row, while the discount row
    // below needs an amount above 0. The discount is stored positive and negated for display: 5000
    // is written as minus 50.00.
    filaSubtotal_->setVisible(v.subtotal.has_value());
    descuento_->setText(dinero(-v.descuento.value_or(0)));
    filaDescuento_->setVisible(v.descuento.value_or(0) > 0);
    total_->setText(dinero(v.total));
    ponerAcciones();
}

void VentaDetailScreen::dibujarNotas()
{
    state::Container *c = state::Container::current();
    if (!c)
        return;
    // The watch passes no value on, so the current state is read here. While loading, the block is
    // hidden but its rows are kept; once loading ends they are replaced, or cleared if an error
    // came with an older value. An error without any value leaves the rows alone, and the block is
    // hidden all the same.
    const auto v = c->read(notasCreditoPorVentaProvider(ventaId_));
    const bool hay = v.hasCurrentValue() && !v.isLoading() && !v.hasError() && !v.value().isEmpty();
    if (v.hasCurrentValue() && !v.isLoading())
        notas_->setFilas(v.hasError() ? QList<NotaCreditoModel>() : v.value());
    bloqueNotas_->setVisible(hay);
}

bool VentaDetailScreen::puedeDevolver() const
{
    return operaciones::puede(QStringLiteral("ingresar_devoluciones"));
}

void VentaDetailScreen::ponerAcciones()
{
    // All four conditions must hold: the view shows its content, a sale has arrived, it is not
    // voided and the user may take returns. venta_ is tested before it is dereferenced.
    const bool mostrar = vista_->estado() == VistaAsincrona::Estado::contenido && venta_ && !venta_->estaAnulada()
            && puedeDevolver();
    notaCredito_->setVisible(mostrar);
    anular_->setVisible(mostrar);
    // Busy disables the void button without hiding it, so the row of actions does not jump during
    // the request.
    anular_->setEnabled(!ocupada_);
}

void VentaDetailScreen::abrirNotaCredito()
{
    // The form is built from the sale itself, not from its id, so there is nothing to open until
    // one has been drawn.
    if (!venta_)
        return;
    if (AppNavigator *navegador = AppNavigator::of(this))
        navegador->push(crearNotaCredito(*venta_));
}

void VentaDetailScreen::anularVenta()
{
    state::Container *contenedor = state::Container::current();
    // Stops a second void from starting while one is in progress, checking both the screen's flag
    // and the action's own state. Without a container there is no repository to call.
    if (ocupada_ || guardarAnulacion_->ocupada() || !contenedor)
        return;
    // The repository is read before the dialog opens, and the request captures it, the id and the
    // re-read by value instead of the screen. releer() comes after the co_await, so if anular()
    // throws, neither the sale nor the list is invalidated by it.
    const auto repo = contenedor->read(ventasRepositoryProvider);
    AnulacionDialog::anular(guardarAnulacion_, QStringLiteral("Anular venta"),
                            [repo, id = ventaId_, releer = state::releer(ventaDetailProvider(ventaId_), ventasListProvider)](
                                    QString motivo) -> QCoro::Task<> {
                                co_await repo->anular(id, motivo);
                                releer();
                            });
}
