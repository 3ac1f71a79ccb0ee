/*
 * Builds the pieces that record pages are assembled from and the current account block with its
 * payment flow. The tienda functions hand back widgets without a parent, so the caller has to
 * place them in a layout. BloqueCuentaCorriente is built once with its optional parts and then
 * filled by mostrar(), which also keeps the balance that registrarPago() offers to the payment
 * dialog. A payment goes through the dialog, the caller's send and the caller's reread, in that
 * order, while setPagando() holds the button disabled. The block fetches nothing by itself:
 * reading the account is left to the caller.
 */
#include "screens/comun/cuenta_corriente.h"

#include "core/async.h"
#include "core/formato.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/iconos.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "screens/comun/movimiento_cta_cte_item.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

QLabel *tienda::encabezado(const QString &texto)
{
    QLabel *l = AppTheme::label(texto, TextRole::Subtitle);
    AppTheme::setRole(l, TextRole::Subtitle, true);
    return l;
}

// The name starts empty and the badge hidden, so the page fills in both once it has its record.
// Lines that the page adds to `columna` land under the row of name and badge.
tienda::CabeceraRegistro tienda::cabeceraRegistro(const QString &nombreObjeto)
{
    CabeceraRegistro c {};
    c.bloque = new QWidget;
    c.columna = new QVBoxLayout(c.bloque);
    c.columna->setContentsMargins(0, 0, 0, 0);
    c.columna->setSpacing(6);
    auto *fila = new QHBoxLayout;
    fila->setSpacing(12);
    c.nombre = AppTheme::label(QString(), TextRole::Title);
    c.nombre->setObjectName(nombreObjeto);
    c.nombre->setWordWrap(true);
    fila->addWidget(c.nombre, 1);
    c.inactivo = new QLabel(QStringLiteral("Inactivo"));
    AppTheme::darRol(c.inactivo, QStringLiteral("insignia"), QStringLiteral("error"));
    c.inactivo->setObjectName(QStringLiteral("chipInactivo"));
    // An explicit hide() survives the showing of the parent, so the badge stays out of sight until
    // the page shows it.
    c.inactivo->hide();
    fila->addWidget(c.inactivo, 0, Qt::AlignVCenter);
    c.columna->addLayout(fila);
    return c;
}

// The button comes back without a click handler, so the caller connects it. Without the permission
// the list is empty and there is no disabled button to deal with.
QList<QWidget *> tienda::accionesEditar(bool puede, const QString &texto, const QString &nombre)
{
    if (!puede)
        return {};
    auto *editar = new BotonIcono(QStringLiteral("edit"), QColor::fromRgba(AppColors::white), texto);
    editar->setObjectName(nombre);
    return {editar};
}

ColumnaCentrada *tienda::paginaRegistro()
{
    auto *pagina = new ColumnaCentrada(820, {.margenes = QMargins(16, 16, 16, 32), .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    pagina->column()->setSpacing(12);
    return pagina;
}

BloqueCuentaCorriente::BloqueCuentaCorriente(bool conPago, bool conLimite, TitularCuenta titular, QWidget *parent)
    : QWidget(parent),
      movimientos_(new ModeloLista<CuentaCorrienteMovimientoModel>(
              [](const CuentaCorrienteMovimientoModel &m) { return m.id; },
              [titular](const CuentaCorrienteMovimientoModel &m) { return MovimientoCtaCteItem::tarjeta(m, titular); },
              this))
{
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(8);
    auto *cabecera = new QHBoxLayout;
    cabecera->addWidget(tienda::encabezado(QStringLiteral("Cuenta corriente")), 1);
    // Without `conPago` both pago_ and accionPago_ stay null; setPagando() and registrarPago()
    // test for that.
    if (conPago) {
        pago_ = new QPushButton(QStringLiteral("Registrar pago"));
        pago_->setObjectName(QStringLiteral("botonRegistrarPago"));
        pago_->setProperty("class", QStringLiteral("outlined"));
        pago_->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), QColor::fromRgba(AppColors::purple), 18)));
        cabecera->addWidget(pago_);
        accionPago_ = new AccionGuardar(this, [this](bool pagando) { setPagando(pagando); }, {pago_});
        accionPago_->exito(QStringLiteral("Pago registrado")).fallo(QStringLiteral("No se pudo registrar: "));
    }
    col->addLayout(cabecera);

    auto *contenido = new QWidget;
    auto *c = new QVBoxLayout(contenido);
    c->setContentsMargins(0, 0, 0, 0);
    c->setSpacing(6);
    saldo_ = new QLabel;
    saldo_->setTextFormat(Qt::PlainText);
    saldo_->setObjectName(QStringLiteral("saldo"));
    // limite_ exists only in this branch. In a block built without it, mostrar() ignores whatever
    // limit it is given.
    if (conLimite) {
        auto *filaSaldo = new QHBoxLayout;
        filaSaldo->setSpacing(8);
        limite_ = AppTheme::label(QString(), TextRole::Caption);
        limite_->setObjectName(QStringLiteral("limite"));
        filaSaldo->addWidget(saldo_);
        filaSaldo->addWidget(limite_, 0, Qt::AlignBottom);
        filaSaldo->addStretch(1);
        c->addLayout(filaSaldo);
    } else {
        c->addWidget(saldo_);
    }
    auto *filas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    filas->setModel(movimientos_);
    filas->setAjustada(true);
    lista_ = new VistaLista(filas);
    lista_->setTextoVacio(QStringLiteral("Todavía no tiene movimientos."));
    c->addWidget(lista_);

    // Only the balance and the movements go inside the asynchronous view. The heading and the
    // payment button sit outside it, so they stay in place while the account loads or fails.
    vista_ = new VistaAsincrona(contenido, QStringLiteral("Error al cargar cuenta corriente."));
    vista_->setObjectName(QStringLiteral("vistaCuenta"));
    vista_->setMinimumHeight(90);
    col->addWidget(vista_);
}

BloqueCuentaCorriente::~BloqueCuentaCorriente() = default;

void BloqueCuentaCorriente::mostrar(qint64 saldo, const QColor &color, const std::optional<qint64> &limite,
                                    const QList<CuentaCorrienteMovimientoModel> &movimientos)
{
    // Kept as a number for registrarPago(), since the label holds only formatted text.
    saldoCargado_ = saldo;
    saldo_->setText(QStringLiteral("Saldo: ") + dinero(saldo));
    AppTheme::darRol(saldo_, QStringLiteral("tituloFicha"), AppTheme::nombreTono(color));
    if (limite_) {
        // A limit gives a text such as "(límite $500.00)"; without one the label is emptied and
        // hidden, so a limit from an earlier read does not linger.
        limite_->setText(limite ? QStringLiteral("(límite ") + dinero(*limite) + QStringLiteral(")") : QString());
        limite_->setVisible(limite.has_value());
    }
    movimientos_->setFilas(movimientos);
}

void BloqueCuentaCorriente::setPagando(bool pagando)
{
    if (pago_)
        pago_->setEnabled(!pagando);
}

void BloqueCuentaCorriente::registrarPago(Enviar enviar, std::function<QCoro::Task<>()> releer)
{
    if (!accionPago_ || accionPago_->ocupada() || accionPago_->preguntando())
        return;
    // Without a reply the payment may have been recorded: the account is read again and the user is
    // told to look at it before paying again.
    accionPago_->sinRespuesta([releer]() { launch(nullptr, releer); },
                              QStringLiteral("No hubo respuesta: no sabemos si se registró el pago. "
                                             "Revisá la cuenta antes de reintentar."));
    // The stored balance counts only while the view shows content. During a reload or after a
    // failure saldoCargado_ may still hold an older figure, and the dialog then gets 0 instead.
    const qint64 saldo = vista_->estado() == VistaAsincrona::Estado::contenido ? saldoCargado_.value_or(0) : 0;
    // The dialog is awaited, and the page may be destroyed meanwhile; the pointer then turns null
    // and the check after the wait skips the button.
    QPointer<BloqueCuentaCorriente> self(this);
    accionPago_->preguntarYEjecutar<PagoCtaCte>(
            [self, saldo]() -> QCoro::Task<std::optional<PagoCtaCte>> {
                // "Registrar pago" stays off from the dialog's opening to the end of the payment.
                self->setPagando(true);
                QCoro::Task<std::optional<PagoCtaCte>> dialogo = PagoCtaCteDialog::pedir(self, saldo);
                std::optional<PagoCtaCte> pago = co_await std::move(dialogo);
                // Only a cancelled dialog frees the button here. With a payment in hand it stays
                // disabled, and the callback given to accionPago_ in the constructor takes over.
                if (self && !pago)
                    self->setPagando(false);
                co_return pago;
            },
            [enviar = std::move(enviar),
             releer = std::move(releer)](PagoCtaCte pago) -> QCoro::Task<QVariant> {
                // Any 2xx is a payment made, whatever its reply says of the balance; the account is
                // read again before the outcome is told.
                QCoro::Task<std::optional<qint64>> envio = enviar(pago);
                // The returned balance is dropped on purpose. If the send throws, the reread below
                // is not reached.
                co_await std::move(envio);
                QCoro::Task<> lectura = releer();
                co_await std::move(lectura);
                co_return QVariant();
            });
}
