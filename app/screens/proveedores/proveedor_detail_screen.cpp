/*
 * Shows one supplier with its current account and purchase history, and lets a user with the
 * permission edit it or record a payment. The constructor builds the blocks first and then ties
 * each to its own provider for the supplier's id, whose callback fills that block. The supplier
 * last received is kept, because editing starts from it. A payment goes through the account block,
 * which gets one function to send it and another to read the account again.
 */
#include "screens/proveedores/proveedor_detail_screen.h"

#include "core/async.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/piezas.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/proveedores_providers.h"
#include "screens/comun/compra_list_item.h"
#include "screens/comun/cuenta_corriente.h"
#include "screens/comun/permisos.h"
#include "screens/pantallas.h"
#include "screens/proveedores/proveedor_form_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One permission governs both the edit action and the payment button.
const QString kModificar = QStringLiteral("modificar_proveedores");

} // namespace

ProveedorDetailScreen::ProveedorDetailScreen(const QString &proveedorId, QWidget *parent)
    : AppScaffold(QStringLiteral("Detalle del proveedor"), new QWidget,
                  {.acciones = tienda::accionesEditar(operaciones::puede(kModificar), QStringLiteral("Editar proveedor"),
                                                      QStringLiteral("botonEditarProveedor"))},
                  parent),
      proveedorId_(proveedorId),
      comprasModelo_(new ModeloLista<CompraModel>([](const CompraModel &c) { return c.id; }, &CompraListItem::tarjeta,
                                                  this))
{
    setObjectName(QStringLiteral("ProveedorDetailScreen"));
    // The button is made by the base from the actions given above, so it is found by its object
    // name. It can be null, and the click is then not connected.
    botonEditar_ = findChild<BotonIcono *>(QStringLiteral("botonEditarProveedor"));
    if (botonEditar_)
        connect(botonEditar_, &QToolButton::clicked, this, &ProveedorDetailScreen::editar);

    // Every block is made (and starts its read) before the page shows: the three requests leave
    // together.
    ColumnaCentrada *pagina = tienda::paginaRegistro();
    QVBoxLayout *col = pagina->column();
    col->addWidget(bloqueProveedor());
    col->addWidget(operaciones::divisor());
    // The permission is read once, while the page is built; the block takes it as a flag, and its
    // payment button is tested for null before use.
    cuenta_ = new BloqueCuentaCorriente(operaciones::puede(kModificar), false, TitularCuenta::proveedor);
    if (QPushButton *pago = cuenta_->botonPago())
        connect(pago, &QPushButton::clicked, this, &ProveedorDetailScreen::registrarPago);
    col->addWidget(cuenta_);
    col->addWidget(operaciones::divisor());
    col->addWidget(tienda::encabezado(QStringLiteral("Historial de compras")));
    col->addWidget(bloqueCompras());

    proveedor_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar el proveedor."));
    proveedor_->setObjectName(QStringLiteral("vistaProveedor"));
    proveedor_->mostrar(proveedorDetailProvider(proveedorId_), [this](const ProveedorModel &p) { mostrarProveedor(p); });
    // The colour is worked out here from the same balance that is passed along, so the two cannot
    // disagree within one update.
    cuenta_->vista()->mostrar(proveedorCuentaCorrienteProvider(proveedorId_), [this](const ProveedorCuentaCorrienteModel &c) {
        cuenta_->mostrar(c.saldo, colorSaldo(c.saldo), std::nullopt, c.movimientos.data);
    });
    compras_->mostrar(proveedorComprasProvider(proveedorId_),
                      [this](const PaginatedResponse<CompraModel> &p) { comprasModelo_->setFilas(p.data); });

    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(proveedor_);
}

ProveedorDetailScreen::~ProveedorDetailScreen() = default;

QWidget *ProveedorDetailScreen::bloqueProveedor()
{
    // The helper builds the heading; the name and inactive labels are kept from it because
    // mostrarProveedor fills them on every read.
    const tienda::CabeceraRegistro cabecera = tienda::cabeceraRegistro(QStringLiteral("nombreProveedor"));
    nombre_ = cabecera.nombre;
    inactivo_ = cabecera.inactivo;
    QVBoxLayout *col = cabecera.columna;
    datos_ = AppTheme::label(QString(), TextRole::Body);
    datos_->setObjectName(QStringLiteral("datosProveedor"));
    col->addWidget(datos_);
    return cabecera.bloque;
}

QWidget *ProveedorDetailScreen::bloqueCompras()
{
    auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    lista->setModel(comprasModelo_);
    lista->setAjustada(true);
    listaCompras_ = new VistaLista(lista);
    listaCompras_->setTextoVacio(QStringLiteral("Todavía no tiene compras."));
    // The row number is checked against the current rows before it is used, since each read of the
    // purchases replaces them and an index outside 0 to size - 1 has no purchase to open.
    connect(listaCompras_, &VistaLista::activada, this, [this](int fila) {
        if (fila >= 0 && fila < comprasModelo_->filas().size())
            abrirPantalla(this, QStringLiteral("CompraDetailScreen"), comprasModelo_->fila(fila).id);
    });
    compras_ = new VistaAsincrona(listaCompras_, QStringLiteral("Error al cargar compras."));
    compras_->setObjectName(QStringLiteral("vistaCompras"));
    compras_->setMinimumHeight(90);
    return compras_;
}

QString ProveedorDetailScreen::datos(const ProveedorModel &p)
{
    QStringList lineas;
    // The array holds pointers to the model's optionals, so nothing but the labels is built for
    // absent fields, and p must outlive the loop. Its order is the order of the lines: a supplier
    // with a CUIT and an e-mail gives two lines, CUIT first.
    const std::pair<QString, const std::optional<QString> *> campos[] = {
            {QStringLiteral("CUIT: "), &p.cuit},           {QStringLiteral("Contacto: "), &p.contacto},
            {QStringLiteral("Dirección: "), &p.direccion}, {QStringLiteral("Teléfono: "), &p.telefono},
            {QStringLiteral("Email: "), &p.email}};
    for (const auto &[etiqueta, valor] : campos) {
        // The first star follows the pointer and tests the optional; the two stars below reach the
        // text itself.
        if (*valor)
            lineas.append(etiqueta + **valor);
    }
    return lineas.join(QLatin1Char('\n'));
}

void ProveedorDetailScreen::mostrarProveedor(const ProveedorModel &p)
{
    // The copy is what editar() hands to the form, so it must be renewed on every read or the form
    // would open with old data.
    ultimo_ = p;
    nombre_->setText(p.nombre);
    inactivo_->setVisible(!p.activo);
    datos_->setText(datos(p));
    // With no data the label is hidden, so that it takes no room in the column.
    datos_->setVisible(!datos_->text().isEmpty());
}

QColor ProveedorDetailScreen::colorSaldo(qint64 saldo)
{
    return AppTheme::tone(saldo <= 0 ? Tone::Success : Tone::Warning);
}

void ProveedorDetailScreen::editar()
{
    AppNavigator *nav = AppNavigator::of(this);
    // Until the supplier has been read once there is nothing to edit, and the click does nothing.
    if (!nav || !ultimo_)
        return;
    nav->push(new ProveedorFormScreen(*ultimo_));
}

void ProveedorDetailScreen::registrarPago()
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    // The id and the repository are copied into the functions below instead of capturing this, so
    // neither function touches the page while a request is under way. The container is held by
    // QPointer because it is used later, when the account is read again.
    const QString id = proveedorId_;
    const auto repo = contenedor->read(proveedoresRepositoryProvider);
    cuenta_->registrarPago(
            [repo, id](const PagoCtaCte &p) { return repo->registrarPago(id, p.formaPago, p.monto, p.nota); },
            [c = QPointer<state::Container>(contenedor), id]() {
                return detail::releer(c, proveedorCuentaCorrienteProvider(id));
            });
}

VistaAsincrona *ProveedorDetailScreen::vistaCuenta() const { return cuenta_->vista(); }
QLabel *ProveedorDetailScreen::saldo() const { return cuenta_->saldo(); }
QPushButton *ProveedorDetailScreen::botonPago() const { return cuenta_->botonPago(); }
const ModeloLista<CuentaCorrienteMovimientoModel> *ProveedorDetailScreen::movimientos() const
{
    return cuenta_->movimientos();
}
