#include "screens/clientes/cliente_detail_screen.h"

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
#include "providers/auth_providers.h"
#include "providers/clientes_providers.h"
#include "screens/camas/widgets/comunes.h"
#include "screens/clientes/cliente_form_screen.h"
#include "screens/clientes/widgets/movimiento_cta_cte_item.h"
#include "screens/clientes/widgets/pago_cta_cte_dialog.h"
#include "screens/clientes/widgets/venta_historial_item.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoPagina = 820;

QLabel *encabezado(const QString &texto)
{
    QLabel *l = AppTheme::label(texto, TextRole::Subtitle);
    AppTheme::setRole(l, TextRole::Subtitle, true);
    return l;
}

} // namespace

ClienteDetailScreen::ClienteDetailScreen(const QString &clienteId, QWidget *parent)
    : AppScaffold(QStringLiteral("Detalle del cliente"), new QWidget,
                  {.acciones = [] {
                       QList<QWidget *> acciones;
                       if (operaciones::puede(QStringLiteral("modificar_clientes"))) {
                           auto *editar = new BotonIcono(QStringLiteral("edit"), QColor::fromRgba(AppColors::white),
                                                         QStringLiteral("Editar cliente"));
                           editar->setObjectName(QStringLiteral("botonEditarCliente"));
                           acciones.append(editar);
                       }
                       return acciones;
                   }()},
                  parent),
      clienteId_(clienteId),
      movimientos_(new ModeloLista<CuentaCorrienteMovimientoModel>(
              [](const CuentaCorrienteMovimientoModel &m) { return m.id; }, &MovimientoCtaCteItem::tarjeta, this)),
      ventasModelo_(new ModeloLista<VentaModel>([](const VentaModel &v) { return v.id; }, &VentaHistorialItem::tarjeta,
                                                this))
{
    setObjectName(QStringLiteral("ClienteDetailScreen"));
    editar_ = findChild<BotonIcono *>(QStringLiteral("botonEditarCliente"));
    if (editar_)
        connect(editar_, &QToolButton::clicked, this, &ClienteDetailScreen::_editar);

    // Every block is made (and starts its read) before the page shows: the four requests leave
    // together.
    auto *pagina = new ColumnaCentrada(kAnchoPagina, {.margenes = QMargins(16, 16, 16, 32), .desplazable = true,
                                                      .vertical = ColumnaCentrada::Vertical::Arriba});
    QVBoxLayout *col = pagina->column();
    col->setSpacing(12);
    col->addWidget(bloqueCliente());
    col->addWidget(operaciones::divisor());
    col->addWidget(encabezado(QStringLiteral("Total comprado")));
    col->addWidget(bloqueEstadisticas());
    col->addWidget(operaciones::divisor());
    col->addWidget(bloqueCuenta());
    col->addWidget(operaciones::divisor());
    col->addWidget(encabezado(QStringLiteral("Historial de ventas")));
    col->addWidget(bloqueVentas());

    cliente_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar el cliente."));
    cliente_->setObjectName(QStringLiteral("vistaCliente"));
    cliente_->mostrar(clienteDetailProvider(clienteId_), [this](const ClienteModel &c) { mostrarCliente(c); });
    estadisticas_->mostrar(clienteEstadisticasProvider(clienteId_), [this](const ClienteEstadisticasModel &e) {
        const ClienteResumenPeriodo periodos[] = {e.hoy, e.mes, e.anio};
        for (int i = 0; i < 3; ++i) {
            periodos_.at(i * 2)->setText(dinero(periodos[i].total));
            periodos_.at(i * 2 + 1)->setText(textoVentas(periodos[i].cantidad));
        }
    });
    cuenta_->mostrar(clienteCuentaCorrienteProvider(clienteId_),
                     [this](const ClienteCuentaCorrienteModel &c) { mostrarCuenta(c); });
    ventas_->mostrar(clienteVentasProvider(clienteId_),
                     [this](const PaginatedResponse<VentaModel> &p) { ventasModelo_->setFilas(p.data); });

    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(cliente_);
}

ClienteDetailScreen::~ClienteDetailScreen() = default;

QWidget *ClienteDetailScreen::bloqueCliente()
{
    auto *bloque = new QWidget;
    auto *col = new QVBoxLayout(bloque);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(6);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(12);
    nombre_ = AppTheme::label(QString(), TextRole::Title);
    nombre_->setObjectName(QStringLiteral("nombreCliente"));
    nombre_->setWordWrap(true);
    fila->addWidget(nombre_, 1);
    inactivo_ = new QLabel(QStringLiteral("Inactivo"));
    AppTheme::darRol(inactivo_, QStringLiteral("insignia"), QStringLiteral("error"));
    inactivo_->setObjectName(QStringLiteral("chipInactivo"));
    inactivo_->hide();
    fila->addWidget(inactivo_, 0, Qt::AlignVCenter);
    col->addLayout(fila);
    condicion_ = AppTheme::label(QString(), TextRole::Body);
    condicion_->setObjectName(QStringLiteral("condicionIva"));
    col->addWidget(condicion_);
    datos_ = AppTheme::label(QString(), TextRole::Body);
    datos_->setObjectName(QStringLiteral("datosCliente"));
    datos_->setWordWrap(true);
    col->addWidget(datos_);
    return bloque;
}

QWidget *ClienteDetailScreen::bloqueEstadisticas()
{
    auto *tarjetas = new QWidget;
    auto *fila = new QHBoxLayout(tarjetas);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(12);
    for (const QString &titulo : {QStringLiteral("Hoy"), QStringLiteral("Este mes"), QStringLiteral("Este año")}) {
        // _ResumenPeriodoCard: the title, the total in bold and the number of sales.
        auto *card = new QFrame;
        card->setProperty("card", true);
        card->setObjectName(QStringLiteral("resumenPeriodo"));
        auto *c = new QVBoxLayout(card);
        c->setContentsMargins(12, 10, 12, 10);
        c->setSpacing(2);
        QLabel *t = AppTheme::label(titulo, TextRole::Caption);
        t->setProperty("secondary", true);
        QLabel *total = AppTheme::label(QString(), TextRole::Subtitle);
        AppTheme::setRole(total, TextRole::Subtitle, true);
        total->setObjectName(QStringLiteral("totalPeriodo"));
        QLabel *cantidad = AppTheme::label(QString(), TextRole::Caption);
        cantidad->setObjectName(QStringLiteral("cantidadPeriodo"));
        c->addWidget(t);
        c->addWidget(total);
        c->addWidget(cantidad);
        periodos_ << total << cantidad;
        fila->addWidget(card, 1);
    }
    estadisticas_ = new VistaAsincrona(tarjetas, QStringLiteral("Error al cargar estadísticas."));
    estadisticas_->setObjectName(QStringLiteral("vistaEstadisticas"));
    estadisticas_->setMinimumHeight(90);
    return estadisticas_;
}

QWidget *ClienteDetailScreen::bloqueCuenta()
{
    auto *bloque = new QWidget;
    auto *col = new QVBoxLayout(bloque);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto *cabecera = new QHBoxLayout;
    cabecera->addWidget(encabezado(QStringLiteral("Cuenta corriente")), 1);
    if (operaciones::puede(QStringLiteral("actualizar_caja"))) {
        pago_ = new QPushButton(QStringLiteral("Registrar pago"));
        pago_->setObjectName(QStringLiteral("botonRegistrarPago"));
        pago_->setProperty("class", QStringLiteral("outlined"));
        pago_->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), QColor::fromRgba(AppColors::purple), 18)));
        connect(pago_, &QPushButton::clicked, this, &ClienteDetailScreen::_registrarPago);
        cabecera->addWidget(pago_);
    }
    col->addLayout(cabecera);

    auto *contenido = new QWidget;
    auto *c = new QVBoxLayout(contenido);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(6);
    auto *filaSaldo = new QHBoxLayout;
    filaSaldo->setSpacing(8);
    saldo_ = new QLabel;
    saldo_->setTextFormat(Qt::PlainText);
    saldo_->setObjectName(QStringLiteral("saldo"));
    limite_ = AppTheme::label(QString(), TextRole::Caption);
    limite_->setObjectName(QStringLiteral("limite"));
    filaSaldo->addWidget(saldo_);
    filaSaldo->addWidget(limite_, 0, Qt::AlignBottom);
    filaSaldo->addStretch(1);
    c->addLayout(filaSaldo);
    auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    lista->setModel(movimientos_);
    lista->setAjustada(true);
    listaMovimientos_ = new VistaLista(lista);
    listaMovimientos_->setTextoVacio(QStringLiteral("Todavía no tiene movimientos."));
    c->addWidget(listaMovimientos_);

    cuenta_ = new VistaAsincrona(contenido, QStringLiteral("Error al cargar cuenta corriente."));
    cuenta_->setObjectName(QStringLiteral("vistaCuenta"));
    cuenta_->setMinimumHeight(90);
    col->addWidget(cuenta_);
    return bloque;
}

QWidget *ClienteDetailScreen::bloqueVentas()
{
    auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    lista->setModel(ventasModelo_);
    lista->setAjustada(true);
    listaVentas_ = new VistaLista(lista);
    listaVentas_->setTextoVacio(QStringLiteral("Todavía no tiene ventas."));
    connect(listaVentas_, &VistaLista::activada, this, [this](int fila) {
        if (fila >= 0 && fila < ventasModelo_->filas().size())
            abrirVenta(ventasModelo_->fila(fila));
    });
    ventas_ = new VistaAsincrona(listaVentas_, QStringLiteral("Error al cargar ventas."));
    ventas_->setObjectName(QStringLiteral("vistaVentas"));
    ventas_->setMinimumHeight(90);
    return ventas_;
}

void ClienteDetailScreen::mostrarCliente(const ClienteModel &c)
{
    ultimo_ = c;
    nombre_->setText(c.nombre);
    inactivo_->setVisible(!c.activo);
    condicion_->setText(QStringLiteral("Condición IVA: ") + etiquetaCondicionIva(c.condicionIva));
    QStringList lineas;
    auto linea = [&lineas](const QString &etiqueta, const std::optional<QString> &valor) {
        if (valor)
            lineas.append(etiqueta + *valor);
    };
    linea(QStringLiteral("DNI/CUIT: "), c.dniCuit);
    linea(QStringLiteral("Dirección: "), c.direccion);
    linea(QStringLiteral("Teléfono: "), c.telefono);
    linea(QStringLiteral("Email: "), c.email);
    linea(QStringLiteral("Zona: "), c.zona);
    if (c.porcentajeDescuento > 0)
        lineas.append(QStringLiteral("Descuento: %1%").arg(c.porcentajeDescuento));
    datos_->setText(lineas.join(QLatin1Char('\n')));
    datos_->setVisible(!lineas.isEmpty());
}

void ClienteDetailScreen::mostrarCuenta(const ClienteCuentaCorrienteModel &cuenta)
{
    saldoCargado_ = cuenta.saldo;
    saldo_->setText(QStringLiteral("Saldo: ") + dinero(cuenta.saldo));
    AppTheme::darRol(saldo_, QStringLiteral("tituloFicha"),
                     AppTheme::nombreTono(colorSaldo(cuenta.saldo, cuenta.limite)));
    limite_->setText(cuenta.limite ? QStringLiteral("(límite ") + dinero(*cuenta.limite) + QStringLiteral(")")
                                   : QString());
    limite_->setVisible(cuenta.limite.has_value());
    movimientos_->setFilas(cuenta.movimientos.data);
}

QColor ClienteDetailScreen::colorSaldo(qint64 saldo, const std::optional<qint64> &limite)
{
    if (saldo <= 0)
        return AppTheme::tone(Tone::Success);
    if (!limite || saldo <= *limite)
        return AppTheme::tone(Tone::Warning);
    return AppTheme::tone(Tone::Error);
}

QString ClienteDetailScreen::textoVentas(qint64 cantidad)
{
    return QString::number(cantidad) + (cantidad == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
}

void ClienteDetailScreen::abrirVenta(const VentaModel &venta)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    // The sale's own page is the sales screens'; until it is part of the program it opens titled
    // with the sale's number.
    auto *pagina = new AppScaffold(
            QStringLiteral("Venta #") + (venta.numero ? QString::number(*venta.numero) : QString()), new QWidget);
    pagina->setObjectName(QStringLiteral("VentaDetailScreen"));
    pagina->setProperty("ventaId", venta.id);
    nav->push(pagina);
}

void ClienteDetailScreen::_editar()
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav || !ultimo_)
        return;
    nav->push(new ClienteFormScreen(*ultimo_));
}

void ClienteDetailScreen::setPagando(bool pagando)
{
    pagando_ = pagando;
    if (pago_)
        pago_->setEnabled(!pagando);
}

void ClienteDetailScreen::_registrarPago()
{
    state::Container *contenedor = state::Container::current();
    if (pagando_ || !pago_ || !contenedor)
        return;
    setPagando(true);
    const qint64 saldo = cuenta_->estado() == VistaAsincrona::Estado::contenido ? saldoCargado_.value_or(0) : 0;
    const QString id = clienteId_;
    const auto repo = contenedor->read(clientesRepositoryProvider);
    QPointer<state::Container> c(contenedor);
    QPointer<ClienteDetailScreen> self(this);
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
        bool releer = true;
        try {
            co_await repo->registrarPago(id, pago->formaPago, pago->monto, pago->nota);
        } catch (const RequestError &e) {
            // Refused: nothing changed. Without a reply it may have been recorded: read the account
            // before saying so, so the user sees it before paying again.
            releer = !e.hasReply();
            fallo = ValidationErrors::fromRequestError(e).message();
        } catch (const AppError &e) {
            releer = false;
            fallo = e.message();
        }
        if (releer && c) {
            QCoro::Task<> lectura = detail::releer(c, clienteCuentaCorrienteProvider(id));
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
