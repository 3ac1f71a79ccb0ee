/*
 * Takes one card payment on a Mercado Pago Point terminal, as a dialog that moves through the
 * stages of Etapa. Loading the terminals leads to a charge, a choice, an activation page or an
 * error; once a charge is open, alTick() polls its status until it is approved, fails or runs out
 * of time. Closing during a charge goes through cancelarYVerificar(), because the card may already
 * have been charged. The dialog ends with the payment intent's id, with "manual" or with nothing.
 * Each coroutine checks that the dialog is still there before using it after a wait.
 */
#include "screens/point/point_charge_dialog.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/logging.h"
#include "core/theme/app_theme.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/spinner.h"
#include "core/widgets/vista_lista.h"
#include "providers/mercado_pago_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

constexpr auto kIntervalo = 2000ms;
// The tick that ends the polling: 90 s after the intent was opened.
constexpr int kTickCancelar = 45;
constexpr auto kCierreAprobado = 600ms;
constexpr int kAnchoContenido = 320;

const QString kSinTerminales = QStringLiteral("No encontramos ninguna terminal Point en tu cuenta de Mercado Pago.");
const QString kFalloTerminales = QStringLiteral("No pudimos consultar tus terminales Point.");
const QString kFalloInicio = QStringLiteral("No pudimos iniciar el cobro en el Point.");
const QString kPagoFallido = QStringLiteral("El pago no se pudo completar en el Point.");
const QString kPuedeSeguirAbierto = QStringLiteral(
        "El cobro puede seguir abierto: cancelalo en el Point antes de cerrar. Si la tarjeta ya se cobró, no vuelvas "
        "a cobrar y tocá \"Registrar sin Point\".");
// Shown through mostrarError() although it reports success: the terminal has to restart first, so
// this attempt ends either way.
const QString kActivado = QStringLiteral("Listo. Reiniciá el Point y volvé a tocar Cobrar.");
const QString kFalloActivar =
        QStringLiteral("No pudimos activar el modo integrado. Lo puede hacer el administrador del negocio.");

QLabel *textoCentradoCobro(const QString &texto, QWidget *parent)
{
    QLabel *l = AppTheme::label(texto, TextRole::Body, Qt::AlignHCenter, parent);
    l->setWordWrap(true);
    return l;
}

QLabel *iconoCobro(const QString &nombre, const QColor &color, int lado, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setPixmap(iconoPixmap(nombre, color, lado, parent->devicePixelRatioF()));
    l->setAlignment(Qt::AlignHCenter);
    return l;
}

// Each piece comes with the space to leave before it. Centring keeps a piece at its own width
// instead of stretching it, which is why the wrapped texts get a minimum width later.
QWidget *pagina(QWidget *parent, std::initializer_list<std::pair<QWidget *, int>> piezas)
{
    auto *p = new QWidget(parent);
    auto *col = new QVBoxLayout(p);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (const auto &[pieza, espacioAntes] : piezas) {
        if (espacioAntes > 0)
            col->addSpacing(espacioAntes);
        col->addWidget(pieza, 0, Qt::AlignHCenter);
    }
    return p;
}

} // namespace

PointChargeDialog::PointChargeDialog(qint64 montoCentavos, state::Container *contenedor, QWidget *parent)
    : MarcoDialogo(QStringLiteral("Cobrar con Point"), parent), monto_(montoCentavos),
      contenedor_(contenedor ? contenedor : state::Container::current()),
      ticker_(new Ticker(kIntervalo, [this]() { alTick(); }, this)),
      modeloTerminales_(new ModeloLista<PointDeviceModel>(
              [](const PointDeviceModel &d) -> QString { return d.id; },
              [](const PointDeviceModel &d) {
                  return DatosTarjeta {.titulo = d.id, .icono = QStringLiteral("point_of_sale")};
              },
              this))
{
    setObjectName(QStringLiteral("pointChargeDialog"));
    setWindowTitle(QStringLiteral("Cobrar con Point"));

    auto *contenido = new QWidget(this);
    contenido->setFixedWidth(kAnchoContenido);
    // ponerEtapa() uses the stage's number as the page index, so the pages must be added in the
    // order of Etapa; a page put in between would shift every later stage.
    paginas_ = new QStackedLayout(contenido);

    // cargandoDispositivos
    paginas_->addWidget(cargandoCentrado(24, contenido));

    // eligiendoDispositivo
    auto *eligiendo = new QWidget(contenido);
    auto *colEligiendo = new QVBoxLayout(eligiendo);
    colEligiendo->setContentsMargins(0, 0, 0, 0);
    colEligiendo->addWidget(AppTheme::label(QStringLiteral("Elegí la terminal:"), TextRole::Body));
    auto *lista = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    lista->setModel(modeloTerminales_);
    lista->setAjustada(true);
    terminales_ = new VistaLista(lista, eligiendo);
    terminales_->setObjectName(QStringLiteral("pointTerminales"));
    connect(terminales_, &VistaLista::activada, this, [this](int fila) {
        // Ignores a second activation: iniciarCobro() changes the stage at once, so a double click
        // cannot open two charges.
        if (etapa_ == Etapa::eligiendoDispositivo)
            iniciarCobro(modeloTerminales_->fila(fila));
    });
    colEligiendo->addWidget(terminales_);
    paginas_->addWidget(eligiendo);

    // activandoModo
    textoActivar_ = AppTheme::label(QStringLiteral("Tu Point todavía no puede recibir cobros desde la app. Hay que "
                                                   "activarle el modo integrado y después reiniciarlo."),
                                    TextRole::Body);
    textoActivar_->setWordWrap(true);
    paginas_->addWidget(pagina(contenido, {{textoActivar_, 0}}));

    // esperandoPago
    textoEsperando_ = textoCentradoCobro(
            QStringLiteral("Esperando que el cliente pase la tarjeta en el Point..."), contenido);
    QWidget *spinner = cargandoCentrado(0, contenido);
    paginas_->addWidget(pagina(contenido, {{spinner, 0}, {textoEsperando_, 20}}));

    // aprobado
    textoAprobado_ = textoCentradoCobro(QStringLiteral("¡Pago aprobado!"), contenido);
    paginas_->addWidget(pagina(
            contenido,
            {{iconoCobro(QStringLiteral("check_circle"), AppTheme::tone(Tone::Success), 48, contenido), 0},
             {textoAprobado_, 12}}));

    // error
    textoError_ = textoCentradoCobro(QString(), contenido);
    textoError_->setObjectName(QStringLiteral("pointError"));
    paginas_->addWidget(
            pagina(contenido,
                   {{iconoCobro(QStringLiteral("error"), AppTheme::tone(Tone::Error), 40, contenido), 0},
                    {textoError_, 12}}));
    textoError_->setMinimumWidth(kAnchoContenido);
    textoEsperando_->setMinimumWidth(kAnchoContenido);
    textoAprobado_->setMinimumWidth(kAnchoContenido);
    textoActivar_->setMinimumWidth(kAnchoContenido);
    cuerpo()->addWidget(contenido);

    // Every action is handled here: the closing one is the cancel check while a charge waits.
    const QList<QPushButton *> botones =
            acciones({{QStringLiteral("Activar modo integrado"), Otra, "pointActivar"},
                      {QStringLiteral("Registrar sin Point"), Otra, "pointRegistrarSinPoint"},
                      {QStringLiteral("Cerrar"), Otra, "pointCerrar"}});
    activar_ = botones.at(0);
    registrar_ = botones.at(1);
    cerrar_ = botones.at(2);
    connect(activar_, &QPushButton::clicked, this, [this]() { activarModoIntegrado(); });
    connect(registrar_, &QPushButton::clicked, this, [this]() { cerrarCon(QStringLiteral("manual")); });
    connect(cerrar_, &QPushButton::clicked, this, [this]() { cancelar(); });

    // The stage is set first because cargarDispositivos() moves on from it; it also needs the
    // buttons and pages made above.
    ponerEtapa(Etapa::cargandoDispositivos);
    cargarDispositivos();
}

PointChargeDialog::~PointChargeDialog() = default;

QCoro::Task<std::optional<QString>> PointChargeDialog::pedir(QWidget *parent, qint64 montoCentavos,
                                                             state::Container *contenedor)
{
    auto *dialogo = new PointChargeDialog(montoCentavos, contenedor, dialogos::ventana(parent));
    co_return co_await dialogos::esperar<PointChargeDialog, QString>(dialogo);
}

QString PointChargeDialog::textoDe(Etapa etapa)
{
    switch (etapa) {
    case Etapa::cargandoDispositivos:
        return QStringLiteral("_Etapa.cargandoDispositivos");
    case Etapa::eligiendoDispositivo:
        return QStringLiteral("_Etapa.eligiendoDispositivo");
    case Etapa::activandoModo:
        return QStringLiteral("_Etapa.activandoModo");
    case Etapa::esperandoPago:
        return QStringLiteral("_Etapa.esperandoPago");
    case Etapa::aprobado:
        return QStringLiteral("_Etapa.aprobado");
    case Etapa::error:
        break;
    }
    return QStringLiteral("_Etapa.error");
}

QString PointChargeDialog::etapa() const
{
    return textoDe(etapa_);
}

QString PointChargeDialog::texto() const
{
    switch (etapa_) {
    case Etapa::activandoModo:
        return textoActivar_->text();
    case Etapa::esperandoPago:
        return textoEsperando_->text();
    case Etapa::aprobado:
        return textoAprobado_->text();
    case Etapa::error:
        return textoError_->text();
    case Etapa::cargandoDispositivos:
    case Etapa::eligiendoDispositivo:
        break;
    }
    return QString();
}

// Throws when neither the constructor's argument nor the current container gave one.
// cargarDispositivos() calls it inside its try, so there it ends in the message that the terminals
// could not be read.
std::shared_ptr<MercadoPagoRepository> PointChargeDialog::repo() const
{
    if (!contenedor_)
        throw std::logic_error("el cobro con Point no tiene contenedor de estado");
    return contenedor_->read(mercadoPagoRepositoryProvider);
}

void PointChargeDialog::ponerEtapa(Etapa etapa)
{
    etapa_ = etapa;
    qCDebug(lcUi) << "Cobro con Point:" << textoDe(etapa);
    paginas_->setCurrentIndex(int(etapa));
    if (etapa == Etapa::error)
        textoError_->setText(error_.value_or(QStringLiteral("Ocurrió un error.")));
    actualizarAcciones();
}

void PointChargeDialog::mostrarError(const QString &texto)
{
    // error_ goes first because ponerEtapa() copies it into the label.
    error_ = texto;
    ponerEtapa(Etapa::error);
}

// Derives the three buttons from etapa_, activando_, cancelando_ and paymentIntentId_, so it has
// to run again after a change to any of them.
void PointChargeDialog::actualizarAcciones()
{
    activar_->setVisible(etapa_ == Etapa::activandoModo);
    activar_->setEnabled(!activando_);
    activar_->setText(activando_ ? QStringLiteral("Activando...") : QStringLiteral("Activar modo integrado"));
    registrar_->setVisible(etapa_ == Etapa::error);
    cerrar_->setVisible(etapa_ != Etapa::aprobado);
    cerrar_->setText(cancelando_                         ? QStringLiteral("Cancelando...")
                     : etapa_ == Etapa::esperandoPago ? QStringLiteral("Cancelar")
                                                       : QStringLiteral("Cerrar"));
    // Between opening the stage and receiving the intent's id there is nothing to name in a cancel
    // request, yet a charge may be starting on the terminal. The button stays disabled for that
    // time, and reject() follows it.
    cerrar_->setEnabled(!cancelando_ && !(etapa_ == Etapa::esperandoPago && !paymentIntentId_));
}

void PointChargeDialog::cerrarCon(std::optional<QString> resultado)
{
    // The first result stands; a later call is ignored.
    if (cerrado_)
        return;
    resultado_ = std::move(resultado);
    done(resultado_ ? QDialog::Accepted : QDialog::Rejected);
}

// Accepting, rejecting and cerrarCon() all end here, so the polling stops and cerrado_ is set
// whichever way the dialog closes.
void PointChargeDialog::done(int resultado)
{
    cerrado_ = true;
    ticker_->stop();
    QDialog::done(resultado);
}

// Escape and the window's close button arrive here. An approved payment ignores them, since
// closing now would report none and lose the intent's id; the dialog closes itself shortly after.
// Otherwise it acts as the Close button and, like it, does nothing while that is disabled.
void PointChargeDialog::reject()
{
    if (etapa_ == Etapa::aprobado)
        return;
    if (cerrar_->isEnabled())
        cancelar();
}

void PointChargeDialog::cargarDispositivos()
{
    QPointer<PointChargeDialog> self(this);
    launch(this, [self]() -> QCoro::Task<> {
        QList<PointDeviceModel> listos;
        QList<PointDeviceModel> otros;
        bool fallo = false;
        try {
            const auto repo = self->repo();
            listos = co_await repo->listarDispositivos();
            if (!self || !self->sigue())
                co_return;
            // The second request is made only when no terminal is ready. One ready terminal is
            // charged at once, two or more give the list, none ready but others found gives the
            // activation page, and none at all is an error.
            if (listos.isEmpty())
                otros = co_await repo->listarDispositivosNoIntegrados();
        } catch (const std::exception &e) {
            qCDebug(lcUi) << "No se pudieron listar las terminales Point:" << e.what();
            fallo = true;
        }
        if (!self || !self->sigue())
            co_return;
        if (fallo) {
            self->mostrarError(kFalloTerminales);
        } else if (listos.size() == 1) {
            self->iniciarCobro(listos.first());
        } else if (listos.size() > 1) {
            self->modeloTerminales_->setFilas(listos);
            self->ponerEtapa(Etapa::eligiendoDispositivo);
        } else if (!otros.isEmpty()) {
            self->noIntegrados_ = otros;
            self->ponerEtapa(Etapa::activandoModo);
        } else {
            self->mostrarError(kSinTerminales);
        }
    });
}

void PointChargeDialog::iniciarCobro(const PointDeviceModel &terminal)
{
    terminalId_ = terminal.id;
    ponerEtapa(Etapa::esperandoPago);
    QPointer<PointChargeDialog> self(this);
    // Copies the id and the amount, as the reference to terminal may not outlive the request.
    launch(this, [self, id = terminal.id, monto = monto_]() -> QCoro::Task<> {
        std::optional<QString> intent;
        try {
            const auto repo = self->repo();
            intent = co_await repo->crearCobro(id, monto);
        } catch (const std::exception &e) {
            qCDebug(lcUi) << "No se pudo abrir el cobro en el Point:" << e.what();
        }
        if (!self || !self->sigue())
            co_return;
        if (!intent) {
            self->mostrarError(kFalloInicio);
            co_return;
        }
        // The id comes before the ticker, whose ticks only count without it, and the counter
        // restarts so that the 45 ticks begin with this charge. The last call enables Cancel.
        self->paymentIntentId_ = intent;
        self->ticks_ = 0;
        self->ticker_->start();
        self->actualizarAcciones();
    });
}

void PointChargeDialog::alTick()
{
    ++ticks_;
    // 45 ticks of 2 s make the 90 s limit. Stopping the ticker would not stop the terminal, so the
    // charge is cancelled and its final status read.
    if (ticks_ >= kTickCancelar) {
        ticker_->stop();
        if (!cancelando_)
            cancelarYVerificar();
        return;
    }
    // One query at a time. If the one sent at tick 3 takes 5 s, ticks 4 and 5 are counted and
    // skipped, and tick 6 asks again; slow answers therefore do not stretch the 90 s.
    if (consultando_ || !paymentIntentId_)
        return;
    consultando_ = true;
    QPointer<PointChargeDialog> self(this);
    launch(this, [self, intent = *paymentIntentId_]() -> QCoro::Task<> {
        std::optional<PointPaymentEstado> estado;
        try {
            const auto repo = self->repo();
            estado = co_await repo->consultarEstado(intent);
        } catch (const std::exception &e) {
            qCDebug(lcUi) << "No se pudo consultar el cobro con Point:" << e.what();
        }
        if (!self)
            co_return;
        // Cleared before the other exits, or a failed query would block all later ones.
        self->consultando_ = false;
        // A failed query leaves estado empty and the next tick tries again. While cancelling,
        // cancelarYVerificar() reads the status itself, so this answer is dropped and the outcome
        // is decided once.
        if (!self->sigue() || self->cancelando_ || !estado)
            co_return;
        // The :: is needed: inside this class a plain textoDe finds the member that takes an
        // Etapa.
        qCDebug(lcUi) << "Cobro con Point:" << ::textoDe(*estado);
        if (*estado == PointPaymentEstado::aprobado) {
            self->ticker_->stop();
            self->cerrarAprobado(intent);
        } else if (*estado == PointPaymentEstado::fallido) {
            self->ticker_->stop();
            self->mostrarError(kPagoFallido);
        }
    });
}

void PointChargeDialog::cerrarAprobado(const QString &paymentIntentId)
{
    ponerEtapa(Etapa::aprobado);
    QPointer<PointChargeDialog> self(this);
    // The id is copied into the lambda because the reference may be gone when the sleep ends.
    launch(this, [self, paymentIntentId]() -> QCoro::Task<> {
        co_await appClock().sleep(kCierreAprobado);
        if (self && self->sigue())
            self->cerrarCon(paymentIntentId);
    });
}

void PointChargeDialog::cancelar()
{
    // With no charge waiting there is nothing to cancel, so the dialog closes with none. From the
    // error page this is also the way out after an unsettled cancel, with no second check.
    if (etapa_ != Etapa::esperandoPago || !paymentIntentId_) {
        cerrarCon(std::nullopt);
        return;
    }
    cancelarYVerificar();
}

void PointChargeDialog::cancelarYVerificar()
{
    if (!paymentIntentId_ || !terminalId_)
        return;
    // Set before the request starts, so the button shows it and is disabled, and a poll still in
    // flight drops its answer.
    cancelando_ = true;
    ticker_->stop();
    actualizarAcciones();
    QPointer<PointChargeDialog> self(this);
    launch(this, [self, terminal = *terminalId_, intent = *paymentIntentId_]() -> QCoro::Task<> {
        const auto repo = self->repo();
        try {
            co_await repo->cancelarCobro(terminal, intent);
        } catch (const std::exception &e) {
            // A failed cancel is not final: the status read next decides the outcome.
            qCDebug(lcUi) << "No se pudo cancelar el cobro con Point:" << e.what();
        }
        std::optional<PointPaymentEstado> estado;
        try {
            estado = co_await repo->consultarEstado(intent);
        } catch (const std::exception &e) {
            qCDebug(lcUi) << "No se pudo consultar el cobro cancelado:" << e.what();
        }
        if (!self || !self->sigue())
            co_return;
        // The payment went through before the cancel could stop it, so it counts as approved. If
        // the cancel throws and the status then says aprobado, the dialog still closes with the
        // intent's id.
        if (estado == PointPaymentEstado::aprobado) {
            self->cancelando_ = false;
            self->cerrarAprobado(intent);
        } else if (estado == PointPaymentEstado::fallido) {
            self->cerrarCon(std::nullopt);
        } else {
            // An empty estado equals neither value, so a failed query lands here along with a
            // charge still pending. Nothing proves the charge is over, hence the warning.
            self->cancelando_ = false;
            self->mostrarError(kPuedeSeguirAbierto);
        }
    });
}

void PointChargeDialog::activarModoIntegrado()
{
    if (activando_)
        return;
    // Not reset afterwards: both outcomes lead to the error stage, where the activation button is
    // hidden.
    activando_ = true;
    actualizarAcciones();
    QPointer<PointChargeDialog> self(this);
    launch(this, [self, terminales = noIntegrados_]() -> QCoro::Task<> {
        const auto api = self->repo()->api();
        bool ok = true;
        for (const PointDeviceModel &t : terminales) {
            try {
                co_await api->activarModoIntegrado(t.id);
            } catch (const std::exception &e) {
                qCDebug(lcUi) << "No se pudo activar el modo integrado:" << e.what();
                ok = false;
                // Stops at the first failure; later terminals are not tried, and the failure
                // message is shown even if earlier ones were switched.
                break;
            }
        }
        if (!self || !self->sigue())
            co_return;
        self->mostrarError(ok ? kActivado : kFalloActivar);
    });
}
