#include "screens/proveedores/proveedor_detail_screen.h"

#include "core/async.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/network/validation_errors.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/piezas.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "providers/proveedores_providers.h"
#include "screens/camas/widgets/comunes.h"
#include "screens/clientes/widgets/movimiento_cta_cte_item.h"
#include "screens/clientes/widgets/pago_cta_cte_dialog.h"
#include "screens/compras/compra_detail_screen.h"
#include "screens/compras/compras_list_screen.h"
#include "screens/proveedores/proveedor_form_screen.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kModificar = QStringLiteral("modificar_proveedores");

QLabel *encabezadoProveedor(const QString &texto)
{
    QLabel *l = AppTheme::label(texto, TextRole::Subtitle);
    AppTheme::setRole(l, TextRole::Subtitle, true);
    return l;
}

} // namespace

ProveedorDetailScreen::ProveedorDetailScreen(const QString &proveedorId, QWidget *parent)
    : AppScaffold(QStringLiteral("Detalle del proveedor"), new QWidget,
                  {.acciones = [] {
                       QList<QWidget *> acciones;
                       if (operaciones::puede(kModificar)) {
                           auto *editar = new BotonIcono(QStringLiteral("edit"), QColor::fromRgba(AppColors::white),
                                                         QStringLiteral("Editar proveedor"));
                           editar->setObjectName(QStringLiteral("botonEditarProveedor"));
                           acciones.append(editar);
                       }
                       return acciones;
                   }()},
                  parent),
      proveedorId_(proveedorId),
      movimientos_(new ModeloLista<CuentaCorrienteMovimientoModel>(
              [](const CuentaCorrienteMovimientoModel &m) { return m.id; }, &MovimientoCtaCteItem::tarjeta, this)),
      comprasModelo_(new ModeloLista<CompraModel>([](const CompraModel &c) { return c.id; }, &CompraListItem::tarjeta,
                                                  this))
{
    setObjectName(QStringLiteral("ProveedorDetailScreen"));
    editar_ = findChild<BotonIcono *>(QStringLiteral("botonEditarProveedor"));
    if (editar_)
        connect(editar_, &QToolButton::clicked, this, &ProveedorDetailScreen::_editar);

    // Every block is made (and starts its read) before the page shows: the three requests leave
    // together.
    auto *pagina = new ColumnaCentrada(820, {.margenes = QMargins(16, 16, 16, 32), .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    QVBoxLayout *col = pagina->column();
    col->setSpacing(12);
    col->addWidget(bloqueProveedor());
    col->addWidget(operaciones::divisor());
    col->addWidget(bloqueCuenta());
    col->addWidget(operaciones::divisor());
    col->addWidget(encabezadoProveedor(QStringLiteral("Historial de compras")));
    col->addWidget(bloqueCompras());

    proveedor_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar el proveedor."));
    proveedor_->setObjectName(QStringLiteral("vistaProveedor"));
    proveedor_->mostrar(proveedorDetailProvider(proveedorId_), [this](const ProveedorModel &p) { mostrarProveedor(p); });
    cuenta_->mostrar(proveedorCuentaCorrienteProvider(proveedorId_),
                     [this](const ProveedorCuentaCorrienteModel &c) { mostrarCuenta(c); });
    compras_->mostrar(proveedorComprasProvider(proveedorId_),
                      [this](const PaginatedResponse<CompraModel> &p) { comprasModelo_->setFilas(p.data); });

    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(proveedor_);
}

ProveedorDetailScreen::~ProveedorDetailScreen() = default;

QWidget *ProveedorDetailScreen::bloqueProveedor()
{
    auto *bloque = new QWidget;
    auto *col = new QVBoxLayout(bloque);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(12);
    nombre_ = AppTheme::label(QString(), TextRole::Title);
    nombre_->setObjectName(QStringLiteral("nombreProveedor"));
    fila->addWidget(nombre_, 1);
    inactivo_ = new QLabel(QStringLiteral("Inactivo"));
    AppTheme::darRol(inactivo_, QStringLiteral("insignia"), QStringLiteral("error"));
    inactivo_->setObjectName(QStringLiteral("chipInactivo"));
    inactivo_->hide();
    fila->addWidget(inactivo_, 0, Qt::AlignVCenter);
    col->addLayout(fila);
    datos_ = AppTheme::label(QString(), TextRole::Body);
    datos_->setObjectName(QStringLiteral("datosProveedor"));
    col->addWidget(datos_);
    return bloque;
}

QWidget *ProveedorDetailScreen::bloqueCuenta()
{
    auto *bloque = new QWidget;
    auto *col = new QVBoxLayout(bloque);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto *cabecera = new QHBoxLayout;
    cabecera->addWidget(encabezadoProveedor(QStringLiteral("Cuenta corriente")), 1);
    if (operaciones::puede(kModificar)) {
        pago_ = new QPushButton(QStringLiteral("Registrar pago"));
        pago_->setObjectName(QStringLiteral("botonRegistrarPago"));
        pago_->setProperty("class", QStringLiteral("outlined"));
        pago_->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), QColor::fromRgba(AppColors::purple), 18)));
        connect(pago_, &QPushButton::clicked, this, &ProveedorDetailScreen::_registrarPago);
        cabecera->addWidget(pago_);
    }
    col->addLayout(cabecera);

    auto *contenido = new QWidget;
    auto *c = new QVBoxLayout(contenido);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(6);
    saldo_ = new QLabel;
    saldo_->setTextFormat(Qt::PlainText);
    saldo_->setObjectName(QStringLiteral("saldo"));
    c->addWidget(saldo_);
    auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    lista->setModel(movimientos_);
    lista->setAjustada(true);
    auto *listaMovimientos = new VistaLista(lista);
    listaMovimientos->setTextoVacio(QStringLiteral("Todavía no tiene movimientos."));
    c->addWidget(listaMovimientos);

    cuenta_ = new VistaAsincrona(contenido, QStringLiteral("Error al cargar cuenta corriente."));
    cuenta_->setObjectName(QStringLiteral("vistaCuenta"));
    cuenta_->setMinimumHeight(90);
    col->addWidget(cuenta_);
    return bloque;
}

QWidget *ProveedorDetailScreen::bloqueCompras()
{
    auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    lista->setModel(comprasModelo_);
    lista->setAjustada(true);
    listaCompras_ = new VistaLista(lista);
    listaCompras_->setTextoVacio(QStringLiteral("Todavía no tiene compras."));
    connect(listaCompras_, &VistaLista::activada, this, [this](int fila) {
        AppNavigator *nav = AppNavigator::of(this);
        if (nav && fila >= 0 && fila < comprasModelo_->filas().size())
            nav->push(new CompraDetailScreen(comprasModelo_->fila(fila).id));
    });
    compras_ = new VistaAsincrona(listaCompras_, QStringLiteral("Error al cargar compras."));
    compras_->setObjectName(QStringLiteral("vistaCompras"));
    compras_->setMinimumHeight(90);
    return compras_;
}

QString ProveedorDetailScreen::datos(const ProveedorModel &p)
{
    QStringList lineas;
    const std::pair<QString, const std::optional<QString> *> campos[] = {
            {QStringLiteral("CUIT: "), &p.cuit},           {QStringLiteral("Contacto: "), &p.contacto},
            {QStringLiteral("Dirección: "), &p.direccion}, {QStringLiteral("Teléfono: "), &p.telefono},
            {QStringLiteral("Email: "), &p.email}};
    for (const auto &[etiqueta, valor] : campos) {
        if (*valor)
            lineas.append(etiqueta + **valor);
    }
    return lineas.join(QLatin1Char('\n'));
}

void ProveedorDetailScreen::mostrarProveedor(const ProveedorModel &p)
{
    ultimo_ = p;
    nombre_->setText(p.nombre);
    inactivo_->setVisible(!p.activo);
    datos_->setText(datos(p));
    datos_->setVisible(!datos_->text().isEmpty());
}

void ProveedorDetailScreen::mostrarCuenta(const ProveedorCuentaCorrienteModel &cuenta)
{
    saldoCargado_ = cuenta.saldo;
    saldo_->setText(QStringLiteral("Saldo: ") + dinero(cuenta.saldo));
    AppTheme::darRol(saldo_, QStringLiteral("tituloFicha"), AppTheme::nombreTono(colorSaldo(cuenta.saldo)));
    movimientos_->setFilas(cuenta.movimientos.data);
}

QColor ProveedorDetailScreen::colorSaldo(qint64 saldo)
{
    return AppTheme::tone(saldo <= 0 ? Tone::Success : Tone::Warning);
}

void ProveedorDetailScreen::_editar()
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav || !ultimo_)
        return;
    nav->push(new ProveedorFormScreen(*ultimo_));
}

void ProveedorDetailScreen::setPagando(bool pagando)
{
    pagando_ = pagando;
    if (pago_)
        pago_->setEnabled(!pagando);
}

void ProveedorDetailScreen::_registrarPago()
{
    state::Container *contenedor = state::Container::current();
    if (pagando_ || !pago_ || !contenedor)
        return;
    setPagando(true);
    // The balance as loaded now; none loaded (reading or failed) is 0, so no amount passes.
    const qint64 saldo = cuenta_->estado() == VistaAsincrona::Estado::contenido ? saldoCargado_.value_or(0) : 0;
    const QString id = proveedorId_;
    const auto repo = contenedor->read(proveedoresRepositoryProvider);
    QPointer<state::Container> c(contenedor);
    QPointer<ProveedorDetailScreen> self(this);
    launch(this, [self, c, repo, id, saldo]() -> QCoro::Task<> {
        QCoro::Task<std::optional<PagoCtaCte>> dialogo = PagoCtaCteDialog::pedir(self, saldo);
        const std::optional<PagoCtaCte> pago = co_await std::move(dialogo);
        if (!self)
            co_return;
        if (!pago) {
            self->setPagando(false);
            co_return;
        }
        std::optional<QString> fallo;
        try {
            // Any 2xx is a payment made, whatever its reply says of the balance.
            co_await repo->registrarPago(id, pago->formaPago, pago->monto, pago->nota);
        } catch (const RequestError &e) {
            fallo = ValidationErrors::fromRequestError(e).message();
        } catch (const AppError &e) {
            fallo = e.message();
        }
        if (!fallo && c) {
            QCoro::Task<> lectura = detail::releer(c, proveedorCuentaCorrienteProvider(id));
            co_await std::move(lectura);
        }
        if (!self)
            co_return;
        self->setPagando(false);
        if (AppNavigator::muestra(self))
            SnackBar::showMessage(self, fallo ? QStringLiteral("No se pudo registrar: ") + *fallo
                                              : QStringLiteral("Pago registrado"));
    });
}
