/*
 * Collects a supplier, article lines and payment details, and registers them as one purchase. The
 * lines live in lineas_, which runs the line dialog, reports changes through mostrarLineas() and
 * asks guardando() whether a save is under way. On saving, guardar() checks the form, copies its
 * values and hands a task to accionGuardar_, whose busy state is what guardando() reports. The
 * screen therefore keeps no separate flag for sending.
 */
#include "screens/compras/compra_form_screen.h"

#include "core/async.h"
#include "core/formato.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/campos.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/primary_button.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_lista.h"
#include "providers/proveedores_providers.h"
#include "screens/compras/widgets/compra_item_dialog.h"
#include "screens/comun/proveedor_selector_field.h"
#include "screens/comun/lineas_formulario.h"
#include "screens/comun/articulo_search_field.h"
#include "screens/comun/forma_pago_selector.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

// The functions given to lineas_ capture this before the widgets exist. They must not run until
// the constructor has set total_ and accionGuardar_, which have no initial value. Rows are
// identified by the article's id, which works because there is one line per article.
CompraFormScreen::CompraFormScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Nueva compra"), new QWidget, {}, parent),
      lineas_(this, &CompraItemDialog::pedir, [this]() { mostrarLineas(); }, [this]() { return guardando(); }),
      modelo_(new ModeloLista<CompraItemDraft>([](const CompraItemDraft &d) { return d.articulo.id; },
                                               &CompraFormScreen::tarjetaLinea, this))
{
    setObjectName(QStringLiteral("CompraFormScreen"));
    auto *pagina = new QWidget;
    auto *col = new QVBoxLayout(pagina);
    col->setContentsMargins(16, 16, 16, 16);
    col->setSpacing(10);

    // The form starts without a supplier. A choice goes through setProveedor(), which stores it
    // and writes it back to the selector, so both hold the same one.
    selector_ = new ProveedorSelectorField(std::nullopt, [this](const ProveedorModel &p) { setProveedor(p); });
    col->addWidget(selector_);
    factura_ = new CampoTexto(QStringLiteral("Número de factura (opcional)"));
    factura_->setObjectName(QStringLiteral("campoFactura"));
    col->addWidget(factura_);
    const LineasFormulario partes =
            agregarLineasFormulario(col, this, modelo_, QStringLiteral("lineasCompra"), QStringLiteral("totalCompra"));
    buscador_ = partes.buscador;
    listaLineas_ = partes.lista;
    total_ = partes.total;

    // The selector starts on formaPago_, "efectivo" by default, so a payment method is set from
    // the beginning and guardar() needs no check for it. A choice is stored first and then marked
    // in the selector.
    formaPagoSelector_ = new FormaPagoSelector(
            formaPago_,
            [this](const QString &valor) {
                formaPago_ = valor;
                formaPagoSelector_->setSeleccionado(valor);
            },
            {QStringLiteral("efectivo"), QStringLiteral("tarjeta"), QStringLiteral("cuenta_corriente")}, false);
    col->addWidget(formaPagoSelector_);
    actualizaCosto_ = new QCheckBox(QStringLiteral("Actualizar costo de los artículos"));
    actualizaCosto_->setObjectName(QStringLiteral("actualizaCosto"));
    actualizaCosto_->setChecked(true);
    col->addWidget(actualizaCosto_);

    boton_ = botonGuardarFormulario(QStringLiteral("Registrar compra"), QStringLiteral("registrarCompra"),
                                    [this]() { guardar(); });
    col->addWidget(boton_);

    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(new ColumnaCentrada(pagina, 820));

    // While the purchase is being sent, what it is made of cannot change.
    const QList<QWidget *> controles {selector_, factura_, buscador_, listaLineas_, formaPagoSelector_, actualizaCosto_};
    // Made after the controls, because the list above copies their pointers; a control created
    // later would not be in it.
    accionGuardar_ = new AccionGuardar(this, ocupadoConControles(boton_, controles), controles);
    accionGuardar_->fallo(QStringLiteral("No se pudo guardar: "));
    // Shows the total for the still empty list, so that the label does not wait for the first
    // line.
    mostrarLineas();
}

CompraFormScreen::~CompraFormScreen() = default;

bool CompraFormScreen::guardando() const
{
    return accionGuardar_->ocupada();
}

std::optional<qint64> CompraFormScreen::total(const QList<CompraItemDraft> &lineas)
{
    // The sum is in cents: lines of 45000 and 500 give 45500. An empty result is a distinct
    // outcome, not zero; mostrarLineas() shows it as "-" and guardar() refuses to send.
    return sumaLineas(lineas, [](const CompraItemDraft &d) { return d.subtotal(); });
}

DatosTarjeta CompraFormScreen::tarjetaLinea(const CompraItemDraft &d)
{
    return tarjetaLineaArticulo(d.articulo, d.cantidad, d.precioUnitario, d.subtotal());
}

void CompraFormScreen::setProveedor(const ProveedorModel &proveedor)
{
    // A choice arriving during a save is dropped, so the form keeps showing the supplier that is
    // being sent.
    if (guardando())
        return;
    proveedor_ = proveedor;
    selector_->setProveedor(proveedor_);
}

void CompraFormScreen::mostrarLineas()
{
    // Rows and total are both rebuilt from the same list, so they cannot disagree after an
    // addition, an edit or a removal.
    modelo_->setFilas(lineas());
    const std::optional<qint64> t = total(lineas());
    total_->setText(t ? dinero(*t) : QStringLiteral("-"));
}

QCoro::Task<> CompraFormScreen::agregarArticulo(ArticuloModel articulo)
{
    // No refresh is needed here or in the two methods below: lineas_ received mostrarLineas() for
    // that in the constructor.
    return lineas_.agregar(std::move(articulo));
}

QCoro::Task<> CompraFormScreen::editarItem(int fila)
{
    return lineas_.editar(fila);
}

void CompraFormScreen::quitar(int fila)
{
    lineas_.quitar(fila);
}

void CompraFormScreen::guardar()
{
    if (guardando())
        return;
    // The checks run in a fixed order and stop at the first that fails, so one message is shown at
    // a time. The supplier must be checked before proveedor_ is dereferenced further down.
    if (!proveedor_) {
        SnackBar::showMessage(this, QStringLiteral("Elegí un proveedor"));
        return;
    }
    if (lineas().isEmpty()) {
        SnackBar::showMessage(this, QStringLiteral("Agregá al menos un artículo"));
        return;
    }
    // The total serves only as a gate; it is not among the values passed to crear(), which
    // receives the lines.
    if (!total(lineas())) {
        SnackBar::showMessage(this, QStringLiteral("El total de la compra es demasiado grande."));
        return;
    }
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    const auto repo = contenedor->read(comprasRepositoryProvider);
    QPointer<state::Container> c(contenedor);
    const QString proveedorId = proveedor_->id;
    const QString formaPago = formaPago_;
    const bool actualiza = actualizaCosto_->isChecked();
    const QString factura = factura_->text().trimmed();
    // The local name hides the method, hence this->. Like the other copies above, it fixes what is
    // sent at this moment, and the task needs nothing from the form afterwards.
    const QList<CompraItemDraft> lineas = this->lineas();
    accionGuardar_->ejecutarYCerrar(
            [repo, c, proveedorId, formaPago, actualiza, factura, lineas]() -> QCoro::Task<QVariant> {
                // A purchase the service took is done even when its reply cannot be read.
                co_await repo->crear(proveedorId, formaPago, actualiza, factura, lineas);
                // Runs only if crear() did not throw, and only if the container still exists after
                // the wait.
                if (c)
                    c->invalidate(comprasListProvider);
                // The empty result means the page closes without handing back a purchase id.
                co_return QVariant();
            });
}
