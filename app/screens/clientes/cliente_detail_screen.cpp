/*
 * Shows one client's page from four separate reads: the client, the purchase totals, the current
 * account and the sales. The constructor first builds the blocks, which fill the label and view
 * members, and then binds each view to its provider with a callback that writes into those
 * members. The client's view wraps the whole page, while the other three sit inside it with their
 * own loading and error states. Editing starts from the last client received, and a payment goes
 * through the account block, which is given the write and the re-read as two functions.
 */
#include "screens/clientes/cliente_detail_screen.h"

#include "screens/pantallas.h"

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
#include "providers/clientes_providers.h"
#include "screens/clientes/cliente_form_screen.h"
#include "screens/comun/cuenta_corriente.h"
#include "screens/comun/permisos.h"
#include "screens/comun/venta_historial_item.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// Permissions are read once, while the page is being built, so a later change of user does not add
// or remove the edit action here. The sales model is made in the initializer list because
// bloqueVentas needs it in the body.
ClienteDetailScreen::ClienteDetailScreen(const QString &clienteId, QWidget *parent)
    : AppScaffold(QStringLiteral("Detalle del cliente"), new QWidget,
                  {.acciones = tienda::accionesEditar(operaciones::puede(QStringLiteral("modificar_clientes")),
                                                      QStringLiteral("Editar cliente"),
                                                      QStringLiteral("botonEditarCliente"))},
                  parent),
      clienteId_(clienteId),
      ventasModelo_(new ModeloLista<VentaModel>([](const VentaModel &v) { return v.id; }, &VentaHistorialItem::tarjeta,
                                                this))
{
    setObjectName(QStringLiteral("ClienteDetailScreen"));
    // The base class receives the actions ready-made, so the button is recovered by its object
    // name; the name must match the one passed above. The result is null when there is no such
    // button.
    botonEditar_ = findChild<BotonIcono *>(QStringLiteral("botonEditarCliente"));
    if (botonEditar_)
        connect(botonEditar_, &QToolButton::clicked, this, &ClienteDetailScreen::editar);

    // Every block is made (and starts its read) before the page shows: the four requests leave
    // together.
    ColumnaCentrada *pagina = tienda::paginaRegistro();
    QVBoxLayout *col = pagina->column();
    col->addWidget(bloqueCliente());
    col->addWidget(operaciones::divisor());
    col->addWidget(tienda::encabezado(QStringLiteral("Total comprado")));
    col->addWidget(bloqueEstadisticas());
    col->addWidget(operaciones::divisor());
    cuenta_ = new BloqueCuentaCorriente(operaciones::puede(QStringLiteral("actualizar_caja")), true);
    // The block may have no payment button, hence the test before connecting.
    if (QPushButton *pago = cuenta_->botonPago())
        connect(pago, &QPushButton::clicked, this, &ClienteDetailScreen::registrarPago);
    col->addWidget(cuenta_);
    col->addWidget(operaciones::divisor());
    col->addWidget(tienda::encabezado(QStringLiteral("Historial de ventas")));
    col->addWidget(bloqueVentas());

    // The views inside the page must already exist here: bloqueEstadisticas and bloqueVentas
    // create estadisticas_ and ventas_, which are used just below.
    cliente_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar el cliente."));
    cliente_->setObjectName(QStringLiteral("vistaCliente"));
    cliente_->mostrar(clienteDetailProvider(clienteId_), [this](const ClienteModel &c) { mostrarCliente(c); });
    estadisticas_->mostrar(clienteEstadisticasProvider(clienteId_), [this](const ClienteEstadisticasModel &e) {
        // Same order as the cards built in bloqueEstadisticas: today, month, year. Changing one
        // order without the other would put figures under the wrong title.
        const ClienteResumenPeriodo periodos[] = {e.hoy, e.mes, e.anio};
        for (int i = 0; i < 3; ++i) {
            // Each period owns two neighbouring labels, the total at the even index and the count
            // after it. The month is i = 1, so its total is label 2 and its count label 3.
            periodos_.at(i * 2)->setText(dinero(periodos[i].total));
            periodos_.at(i * 2 + 1)->setText(textoVentas(periodos[i].cantidad));
        }
    });
    cuenta_->vista()->mostrar(clienteCuentaCorrienteProvider(clienteId_), [this](const ClienteCuentaCorrienteModel &c) {
        // The colour is worked out here from balance and limit, so the account block only receives
        // the result.
        cuenta_->mostrar(c.saldo, colorSaldo(c.saldo, c.limite), c.limite, c.movimientos.data);
    });
    ventas_->mostrar(clienteVentasProvider(clienteId_),
                     [this](const PaginatedResponse<VentaModel> &p) { ventasModelo_->setFilas(p.data); });

    // The scaffold was given an empty body widget; the client's view becomes its only content,
    // without margins.
    auto *exterior = new QVBoxLayout(cuerpo());
    exterior->setContentsMargins(0, 0, 0, 0);
    exterior->addWidget(cliente_);
}

ClienteDetailScreen::~ClienteDetailScreen() = default;

// The header helper supplies the name and inactive labels and the column; this adds the tax
// condition and the optional details below them. The labels stay empty until mostrarCliente runs.
QWidget *ClienteDetailScreen::bloqueCliente()
{
    const tienda::CabeceraRegistro cabecera = tienda::cabeceraRegistro(QStringLiteral("nombreCliente"));
    nombre_ = cabecera.nombre;
    inactivo_ = cabecera.inactivo;
    QVBoxLayout *col = cabecera.columna;
    condicion_ = AppTheme::label(QString(), TextRole::Body);
    condicion_->setObjectName(QStringLiteral("condicionIva"));
    col->addWidget(condicion_);
    datos_ = AppTheme::label(QString(), TextRole::Body);
    datos_->setObjectName(QStringLiteral("datosCliente"));
    datos_->setWordWrap(true);
    col->addWidget(datos_);
    return cabecera.bloque;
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
        // The total goes in before the count, card by card, giving six labels in all; the
        // statistics callback finds them by position.
        periodos_ << total << cantidad;
        fila->addWidget(card, 1);
    }
    estadisticas_ = new VistaAsincrona(tarjetas, QStringLiteral("Error al cargar estadísticas."));
    estadisticas_->setObjectName(QStringLiteral("vistaEstadisticas"));
    // Keeps room for the view even while the cards have no figures.
    estadisticas_->setMinimumHeight(90);
    return estadisticas_;
}

QWidget *ClienteDetailScreen::bloqueVentas()
{
    auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::tarjeta);
    lista->setModel(ventasModelo_);
    lista->setAjustada(true);
    listaVentas_ = new VistaLista(lista);
    listaVentas_->setTextoVacio(QStringLiteral("Todavía no tiene ventas."));
    connect(listaVentas_, &VistaLista::activada, this, [this](int fila) {
        // The row is checked against the current rows before it is used as an index, since the
        // model's content is replaced on every new result.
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
    // Kept for editar, which opens the form with this copy and does nothing until a first client
    // has arrived.
    ultimo_ = c;
    nombre_->setText(c.nombre);
    inactivo_->setVisible(!c.activo);
    condicion_->setText(QStringLiteral("Condición IVA: ") + etiquetaCondicionIva(c.condicionIva));
    QStringList lineas;
    // Adds a line only when the optional holds a value, so absent data leaves no bare label. A
    // value that is present but empty would still print its label.
    auto linea = [&lineas](const QString &etiqueta, const std::optional<QString> &valor) {
        if (valor)
            lineas.append(etiqueta + *valor);
    };
    linea(QStringLiteral("DNI/CUIT: "), c.dniCuit);
    linea(QStringLiteral("Dirección: "), c.direccion);
    linea(QStringLiteral("Teléfono: "), c.telefono);
    linea(QStringLiteral("Email: "), c.email);
    linea(QStringLiteral("Zona: "), c.zona);
    // A discount of 0 is left out; 15 gives "Descuento: 15%", the last percent sign being literal
    // because no digit follows it.
    if (c.porcentajeDescuento > 0)
        lineas.append(QStringLiteral("Descuento: %1%").arg(c.porcentajeDescuento));
    datos_->setText(lineas.join(QLatin1Char('\n')));
    // With no lines the label is hidden, so it takes no space in the column.
    datos_->setVisible(!lineas.isEmpty());
}

// A positive balance is what gets compared with the limit. With a limit of 1000, a balance of 0 or
// less is Success, 1 to 1000 is Warning and 1001 is Error. Without a limit a positive balance
// stays at Warning, however large.
QColor ClienteDetailScreen::colorSaldo(qint64 saldo, const std::optional<qint64> &limite)
{
    if (saldo <= 0)
        return AppTheme::tone(Tone::Success);
    if (!limite || saldo <= *limite)
        return AppTheme::tone(Tone::Warning);
    return AppTheme::tone(Tone::Error);
}

// Only 1 takes the singular: 0 gives "0 ventas" and 1 gives "1 venta".
QString ClienteDetailScreen::textoVentas(qint64 cantidad)
{
    return QString::number(cantidad) + (cantidad == 1 ? QStringLiteral(" venta") : QStringLiteral(" ventas"));
}

void ClienteDetailScreen::abrirVenta(const VentaModel &venta)
{
    AppNavigator *nav = AppNavigator::of(this);
    if (!nav)
        return;
    nav->push(crearDetalleVenta(venta.id)); // the sale's own page, from the page table
}

void ClienteDetailScreen::editar()
{
    AppNavigator *nav = AppNavigator::of(this);
    // The optional is dereferenced below, so a click before the client has loaded must stop here.
    if (!nav || !ultimo_)
        return;
    nav->push(new ClienteFormScreen(*ultimo_));
}

void ClienteDetailScreen::registrarPago()
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    // The id and the repository are copied into the functions below, so neither of them needs this
    // page to be alive when it runs.
    const QString id = clienteId_;
    const auto repo = contenedor->read(clientesRepositoryProvider);
    cuenta_->registrarPago(
            [repo, id](const PagoCtaCte &p) { return repo->registrarPago(id, p.formaPago, p.monto, p.nota); },
            [c = QPointer<state::Container>(contenedor), id]() { return detail::releer(c, clienteCuentaCorrienteProvider(id)); });
}

// These accessors forward to the account block and are valid once the constructor has created it.
// botonPago can return null, as the constructor's own test allows for.
VistaAsincrona *ClienteDetailScreen::vistaCuenta() const { return cuenta_->vista(); }
QLabel *ClienteDetailScreen::saldo() const { return cuenta_->saldo(); }
QLabel *ClienteDetailScreen::limite() const { return cuenta_->limite(); }
QPushButton *ClienteDetailScreen::botonPago() const { return cuenta_->botonPago(); }
VistaLista *ClienteDetailScreen::listaMovimientos() const { return cuenta_->lista(); }
const ModeloLista<CuentaCorrienteMovimientoModel> *ClienteDetailScreen::movimientos() const { return cuenta_->movimientos(); }
