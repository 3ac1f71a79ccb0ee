/*
 * Charges an amount on a Mercado Pago Point terminal and gives pedir()'s caller the payment's id,
 * "manual" when it is to be registered without the terminal, or none. The dialog lists the
 * terminals, opens an intent on one, asks for its state at each tick and closes once it is
 * settled; ponerEtapa makes each change of stage. Its coroutines hold the dialog weakly and test
 * it after a wait before using it. Seguimiento, shared by the dialog, its coroutines and pedir(),
 * outlives the window, so a charge left half way is still cancelled and checked.
 */
#include "screens/pos/widgets/point_charge_dialog.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/theme/app_theme.h"
#include "core/errors.h"
#include "core/widgets/dialogos.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "core/widgets/vista_lista.h"
#include "providers/mercado_pago_providers.h"
#include "screens/pos/pos_logging.h"

#include <QFuture>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <QCoro/QCoroFuture>

#include <algorithm>

using namespace std::chrono_literals;

namespace {

// The time between two questions. Together with the tick limit below it sets how long a charge may
// wait, 45 x 2000 ms = 90 s, so changing either one moves that limit.
constexpr auto kIntervalo = 2000ms;
// The tick that ends the polling: 90 s after the intent was opened.
constexpr int kTickCancelar = 45;
// How long the approval stays in view before the dialog closes by itself.
constexpr auto kCierreAprobado = 600ms;
constexpr int kAnchoContenido = 320;

const QString kSinTerminales = QStringLiteral("No encontramos ninguna terminal Point en tu cuenta de Mercado Pago.");
const QString kFalloTerminales = QStringLiteral("No pudimos consultar tus terminales Point.");
const QString kFalloInicio = QStringLiteral("No pudimos iniciar el cobro en el Point.");
const QString kPagoFallido = QStringLiteral("El pago no se pudo completar en el Point.");
const QString kPuedeSeguirAbierto = QStringLiteral(
        "El cobro puede seguir abierto: cancelalo en el Point antes de cerrar. Si la tarjeta ya se cobró, no vuelvas "
        "a cobrar y tocá \"Registrar sin Point\".");
const QString kActivado = QStringLiteral("Listo. Reiniciá el Point y volvé a tocar Cobrar.");
const QString kFalloActivar =
        QStringLiteral("No pudimos activar el modo integrado. Lo puede hacer el administrador del negocio.");
const QString kEsperando = QStringLiteral("Esperando que el cliente pase la tarjeta en el Point...");
const QString kCancelando = QStringLiteral("Cancelando el cobro en el Point...");
const QString kSinSaber = QStringLiteral(
        "No sabemos si se cobró con Point: fijate en el Point o en \"Cobros con Point\" antes de volver a cobrar.");
const QString kBuscandoAnterior = QStringLiteral(
        "Todavía estamos viendo cómo terminó el cobro anterior con Point. Esperá un momento y volvé a tocar Cobrar.");
// How long the window shows that a charge's outcome is unknown: long enough to be read.
constexpr auto kDuracionSinSaber = 12000ms;

// A value that comes once and is awaited by any number of coroutines, on the window's thread. One
// that never came is given the type's empty value when it goes, so no wait is left hanging.
template<typename T>
class ValorQueLlega
{
public:
    ValorQueLlega() { promesa_.start(); }
    ~ValorQueLlega() { dar(T {}); }
    ValorQueLlega(const ValorQueLlega &) = delete;
    ValorQueLlega &operator=(const ValorQueLlega &) = delete;

    // The first value wins and later ones are ignored. The destructor relies on this: its empty
    // value has an effect only when nothing was given before.
    void dar(T valor)
    {
        if (dado_)
            return;
        dado_ = true;
        promesa_.addResult(std::move(valor));
        promesa_.finish();
    }
    bool dado() const { return dado_; }
    // Each call gives another future of the same value, and one taken after the value came is
    // already finished.
    QFuture<T> futuro() { return promesa_.future(); }

private:
    QPromise<T> promesa_;
    bool dado_ = false;
};

} // namespace

// Everything the look-up after the dialog needs, so that it never touches the dialog.
struct PointChargeDialog::Seguimiento
{
    // The intent's answer: its id, or none when it failed; `sinRespuesta` when no reply came (the
    // intent may exist on the terminal all the same).
    struct Apertura
    {
        std::optional<QString> intent;
        bool sinRespuesta = false;
    };

    // Empty until cancelarYVerificar() or done() fills it; verificarCobro() uses it without a
    // test, so one of them must have run first.
    std::shared_ptr<MercadoPagoRepository> repo;
    // Set when the dialog is left with a charge pending. It is weak, since the window may close
    // while the look-up goes on.
    QPointer<QWidget> ventana;
    std::optional<QString> terminal;
    std::optional<QString> intent;
    // Given by iniciarCobro once the opening ends, well or badly, and awaited by a look-up that
    // began before that.
    ValorQueLlega<Apertura> apertura;
    // The cancel check's finding (none: no answer); it runs once per charge.
    std::optional<ValorQueLlega<std::optional<PointPaymentEstado>>> verificacion;
    // Set while the charge is looked up after the dialog; then what pedir() gives.
    bool buscando = false;
    ValorQueLlega<std::optional<QString>> desenlace;
};

namespace {

using Seguimiento = PointChargeDialog::Seguimiento;

// The look-ups under way, so that no second charge starts over the same window meanwhile.
QList<std::weak_ptr<Seguimiento>> &busquedas()
{
    // Weak entries: the list keeps no look-up alive, and buscandoEn() drops the dead ones each
    // time it is asked.
    static QList<std::weak_ptr<Seguimiento>> lista;
    return lista;
}

bool buscandoEn(const QWidget *ventana)
{
    auto &lista = busquedas();
    lista.removeIf([](const std::weak_ptr<Seguimiento> &s) { return s.expired(); });
    return std::any_of(lista.cbegin(), lista.cend(), [ventana](const std::weak_ptr<Seguimiento> &s) {
        const auto vivo = s.lock();
        // `buscando` is tested too because pedir() may still hold a look-up that has ended. A
        // window that is gone, or a null one, matches nothing.
        return vivo && vivo->buscando && vivo->ventana && vivo->ventana == ventana;
    });
}

// The cancel check: the cancel on the terminal (a failure ignored) and one question of its state (a
// failure: no answer). A second call, from the dialog or from the look-up after it, awaits the first
// one's finding instead of asking again.
QCoro::Task<std::optional<PointPaymentEstado>> verificarCobro(std::shared_ptr<Seguimiento> s)
{
    if (s->verificacion)
        co_return co_await s->verificacion->futuro();
    // Put in place before the first wait, so that a second call arriving during it finds it and
    // waits instead of cancelling again.
    s->verificacion.emplace();
    const QString terminal = s->terminal.value_or(QString());
    const QString intent = s->intent.value_or(QString());
    try {
        co_await s->repo->cancelarCobro(terminal, intent);
    } catch (const std::exception &e) {
        qCDebug(lcUiPos) << "No se pudo cancelar el cobro con Point:" << e.what();
    }
    std::optional<PointPaymentEstado> estado;
    try {
        estado = co_await s->repo->consultarEstado(intent);
    } catch (const std::exception &e) {
        qCDebug(lcUiPos) << "No se pudo consultar el cobro cancelado:" << e.what();
    }
    // Given even when there is no answer, because a second caller may be waiting on it.
    s->verificacion->dar(estado);
    co_return estado;
}

// The charge the person left while it could still go through: its intent awaited when it was still
// being opened, then cancelled and checked. Approved: its id; failed: none; unknown: none, and the
// window says so.
QCoro::Task<> buscarCobroDejado(std::shared_ptr<Seguimiento> s)
{
    std::optional<QString> desenlace;
    bool sinSaber = false;
    // No id yet means that the terminal has not answered the opening, so its answer is awaited. A
    // refusal with a reply ends with none and no message; an opening without a reply counts as
    // unknown.
    if (!s->intent) {
        const Seguimiento::Apertura apertura = co_await s->apertura.futuro();
        sinSaber = !apertura.intent && apertura.sinRespuesta;
    }
    if (s->intent) {
        const std::optional<PointPaymentEstado> estado = co_await verificarCobro(s);
        qCDebug(lcUiPos) << "Cobro con Point dejado:" << (estado ? ::textoDe(*estado) : QStringLiteral("sin respuesta"));
        // Only an approval gives the id. A failed payment gives none in silence, while any other
        // state, or no answer at all, counts as unknown and brings up the message.
        if (estado == PointPaymentEstado::aprobado)
            desenlace = s->intent;
        else
            sinSaber = estado != PointPaymentEstado::fallido;
    }
    if (sinSaber && s->ventana)
        SnackBar::showMessage(s->ventana, kSinSaber, kDuracionSinSaber);
    // Cleared before the outcome is given: whoever resumes on it may start another charge over the
    // same window, and buscandoEn() must no longer count this one.
    s->buscando = false;
    s->desenlace.dar(desenlace);
}

QLabel *textoCentradoCobro(const QString &texto, QWidget *parent)
{
    QLabel *l = AppTheme::label(texto, TextRole::Body, Qt::AlignHCenter, parent);
    l->setWordWrap(true);
    return l;
}

QLabel *iconoCobro(const QString &nombre, const QColor &color, int lado, QWidget *parent)
{
    auto *l = new QLabel(parent);
    // Drawn for the screen's pixel ratio, so the icon stays sharp on dense displays.
    l->setPixmap(iconoPixmap(nombre, color, lado, parent->devicePixelRatioF()));
    l->setAlignment(Qt::AlignHCenter);
    return l;
}

// Builds one page as a column; the number paired with each widget is the space in pixels left
// above it.
QWidget *pagina(QWidget *parent, std::initializer_list<std::pair<QWidget *, int>> piezas)
{
    auto *p = new QWidget(parent);
    auto *col = new QVBoxLayout(p);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (const auto &[pieza, espacioAntes] : piezas) {
        if (espacioAntes > 0)
            col->addSpacing(espacioAntes);
        // Aligned, a widget keeps its own width instead of being stretched over the column.
        col->addWidget(pieza, 0, Qt::AlignHCenter);
    }
    return p;
}

} // namespace

// Without a given container the current one is used; it may be null, and then the first call to
// repo() throws and the dialog shows the error page. The ticker is only created here, and starts
// once an intent is open.
PointChargeDialog::PointChargeDialog(qint64 montoCentavos, state::Container *contenedor, QWidget *parent)
    : MarcoDialogo(QStringLiteral("Cobrar con Point"), parent), monto_(montoCentavos),
      contenedor_(contenedor ? contenedor : state::Container::current()),
      ticker_(new Ticker(kIntervalo, [this]() { alTick(); }, this)), seguimiento_(std::make_shared<Seguimiento>()),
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
    // ponerEtapa() shows the page whose index is the stage's number, so the pages must be added in
    // the order of Etapa's values; a page put in between would shift all those after it.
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
        // The first activation leaves this stage at once, so a second one, as from a double click,
        // does not open another intent.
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
    textoEsperando_ = textoCentradoCobro(kEsperando, contenido);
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
    // pagina() does not stretch its widgets, so without a minimum the wrapped texts could settle
    // on a narrower column than the page offers.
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
    // "manual" travels in the same string as a payment's id, so the caller must tell it apart
    // before using the result as an id.
    connect(registrar_, &QPushButton::clicked, this, [this]() { cerrarCon(QStringLiteral("manual")); });
    connect(cerrar_, &QPushButton::clicked, this, [this]() { cancelar(); });

    // The stage is set before loading starts, because a failure that needs no wait, such as a
    // missing container, may already move the dialog to the error page.
    ponerEtapa(Etapa::cargandoDispositivos);
    cargarDispositivos();
}

PointChargeDialog::~PointChargeDialog() = default;

QCoro::Task<std::optional<QString>> PointChargeDialog::pedir(QWidget *parent, qint64 montoCentavos,
                                                             state::Container *contenedor)
{
    QWidget *ventana = dialogos::ventana(parent);
    // An earlier charge over this window may still turn out approved, so a new one is refused
    // until that is settled; otherwise the customer could be charged twice.
    if (buscandoEn(ventana)) {
        SnackBar::showMessage(parent, kBuscandoAnterior);
        co_return std::nullopt;
    }
    auto *dialogo = new PointChargeDialog(montoCentavos, contenedor, ventana);
    // Taken before the wait, as the dialog may no longer exist after it.
    const std::shared_ptr<Seguimiento> seguimiento = dialogo->seguimiento_;
    const std::optional<QString> resultado = co_await dialogos::esperar<PointChargeDialog, QString>(dialogo);
    // A result, or a close with no charge pending, is the answer at once. Otherwise done() has set
    // `buscando`, and the answer comes later: closing the dialog may still end in a payment's id.
    if (resultado || !seguimiento->buscando)
        co_return resultado;
    // Left while the card could still be charged: the outcome of the look-up.
    co_return co_await seguimiento->desenlace.futuro();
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

// The message of the page in view, or an empty string for the two stages that have no single
// message.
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

// Throws when there is no container, neither given nor current, so a caller that must show the
// failure has to catch it.
std::shared_ptr<MercadoPagoRepository> PointChargeDialog::repo() const
{
    if (!contenedor_)
        throw std::logic_error("el cobro con Point no tiene contenedor de estado");
    return contenedor_->read(mercadoPagoRepositoryProvider);
}

// etapa_ changes first, since actualizarAcciones() reads it, and error_ must already hold its text
// when the stage is the error; mostrarError() keeps that order.
void PointChargeDialog::ponerEtapa(Etapa etapa)
{
    etapa_ = etapa;
    qCDebug(lcUiPos) << "Cobro con Point:" << textoDe(etapa);
    paginas_->setCurrentIndex(int(etapa));
    if (etapa == Etapa::error)
        textoError_->setText(error_.value_or(QStringLiteral("Ocurrió un error.")));
    actualizarAcciones();
}

void PointChargeDialog::mostrarError(const QString &texto)
{
    error_ = texto;
    ponerEtapa(Etapa::error);
}

// Sets the buttons and the waiting text from etapa_, activando_ and cancelando_ alone, so it has
// to run after a change to any of them. The closing button is hidden once approved, because the
// dialog then closes by itself with the id.
void PointChargeDialog::actualizarAcciones()
{
    activar_->setVisible(etapa_ == Etapa::activandoModo);
    activar_->setEnabled(!activando_);
    activar_->setText(activando_ ? QStringLiteral("Activando...") : QStringLiteral("Activar modo integrado"));
    registrar_->setVisible(etapa_ == Etapa::error);
    cerrar_->setVisible(etapa_ != Etapa::aprobado);
    // Always enabled: while the check runs it leaves the dialog, the check going on after it.
    cerrar_->setText(etapa_ == Etapa::esperandoPago && !cancelando_ ? QStringLiteral("Cancelar")
                                                                     : QStringLiteral("Cerrar"));
    textoEsperando_->setText(cancelando_ ? kCancelando : kEsperando);
}

// cerrado_ is tested here but set in done(), which needs its old value to tell a first close from
// a repeated one. The result is stored before done(), since finishing the dialog may resume
// whoever awaits it.
void PointChargeDialog::cerrarCon(std::optional<QString> resultado)
{
    if (cerrado_)
        return;
    resultado_ = std::move(resultado);
    done(resultado_ ? QDialog::Accepted : QDialog::Rejected);
}

void PointChargeDialog::done(int resultado)
{
    // The look-up starts only on the first close, without a result, with a charge waiting that the
    // check has not found failed. Leaving while the intent is still being opened counts too, as
    // the stage is already esperandoPago.
    const bool seguir = !cerrado_ && resultado != QDialog::Accepted && etapa_ == Etapa::esperandoPago && !descartado_;
    cerrado_ = true;
    ticker_->stop();
    if (seguir) {
        // The card may still be charged: the charge is looked up after the dialog is gone.
        try {
            seguimiento_->repo = repo();
            seguimiento_->ventana = parentWidget() ? parentWidget()->window() : nullptr;
            // Set before QDialog::done() below: pedir() resumes after that and reads it to know
            // whether an outcome is still to come.
            seguimiento_->buscando = true;
            busquedas().append(seguimiento_);
            // Launched with no owner and holding only the shared state, so it does not depend on
            // this dialog.
            launch(nullptr, [s = seguimiento_]() { return buscarCobroDejado(s); });
        } catch (const std::exception &e) {
            qCWarning(lcUiPos) << "No se pudo seguir el cobro con Point dejado:" << e.what();
            // No look-up will run, so pedir() must not wait for an outcome that nobody would give.
            seguimiento_->buscando = false;
        }
    }
    QDialog::done(resultado);
}

// Escape and the window's close button arrive here. Once approved they are ignored, because
// closing without a result would lose the id that cerrarAprobado() is about to return.
void PointChargeDialog::reject()
{
    if (etapa_ == Etapa::aprobado)
        return;
    cancelar();
}

// One ready terminal is charged at once, several are offered for choice, and with none ready the
// others lead to the activation page. With no terminal of either kind, or a failed query, it ends
// in an error.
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
            // The terminals outside integrated mode are asked for only when no ready one exists,
            // since they matter only for offering the activation.
            if (listos.isEmpty())
                otros = co_await repo->listarDispositivosNoIntegrados();
        } catch (const std::exception &e) {
            qCDebug(lcUiPos) << "No se pudieron listar las terminales Point:" << e.what();
            fallo = true;
        }
        // Tested again because both the second query and a failure of the first arrive here after
        // a wait.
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

// Enters the waiting stage before the intent is asked for, so that from this moment closing the
// dialog counts as leaving a possible charge.
void PointChargeDialog::iniciarCobro(const PointDeviceModel &terminal)
{
    terminalId_ = terminal.id;
    seguimiento_->terminal = terminal.id;
    ponerEtapa(Etapa::esperandoPago);
    QPointer<PointChargeDialog> self(this);
    launch(this, [self, s = seguimiento_, id = terminal.id, monto = monto_]() -> QCoro::Task<> {
        Seguimiento::Apertura apertura;
        try {
            const auto repo = self->repo();
            apertura.intent = co_await repo->crearCobro(id, monto);
        } catch (const RequestError &e) {
            qCDebug(lcUiPos) << "No se pudo abrir el cobro en el Point:" << e.what();
            apertura.sinRespuesta = !e.hasReply();
        } catch (const std::exception &e) {
            qCDebug(lcUiPos) << "No se pudo abrir el cobro en el Point:" << e.what();
        }
        // Told first: the look-up of a dialog left meanwhile waits for it.
        s->intent = apertura.intent;
        // Comes after s->intent is set: a look-up that wakes on this value then reads s->intent to
        // decide whether there is a charge to check.
        s->apertura.dar(apertura);
        const std::optional<QString> intent = apertura.intent;
        // If the dialog was left meanwhile, its look-up has just been told and takes over from
        // here.
        if (!self || !self->sigue())
            co_return;
        if (!intent) {
            self->mostrarError(kFalloInicio);
            co_return;
        }
        // From here on cancelar() runs the check inside the dialog instead of closing it, and the
        // ticks have an intent to ask about.
        self->paymentIntentId_ = intent;
        self->ticks_ = 0;
        self->ticker_->start();
        self->actualizarAcciones();
    });
}

void PointChargeDialog::alTick()
{
    ++ticks_;
    // Ticks 1 to 44 may ask for the state; the 45th asks nothing, stops the ticker and starts the
    // cancel check, unless one is already running.
    if (ticks_ >= kTickCancelar) {
        ticker_->stop();
        if (!cancelando_)
            cancelarYVerificar();
        return;
    }
    // Questions do not overlap: while one is slow, the ticks pass without asking but still count
    // towards the limit.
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
            qCDebug(lcUiPos) << "No se pudo consultar el cobro con Point:" << e.what();
        }
        if (!self)
            co_return;
        // Cleared before the tests below, so that after a failed question the next tick asks
        // again.
        self->consultando_ = false;
        // An answer that comes during the cancel check is dropped, because the check decides the
        // outcome. With no answer, the next tick tries again.
        if (!self->sigue() || self->cancelando_ || !estado)
            co_return;
        qCDebug(lcUiPos) << "Cobro con Point:" << ::textoDe(*estado);
        // Only these two states end the polling; with any other the ticker goes on.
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
    launch(this, [self, paymentIntentId]() -> QCoro::Task<> {
        co_await appClock().sleep(kCierreAprobado);
        // The dialog may have been closed or destroyed during the pause, in which case there is
        // nothing left to close.
        if (self && self->sigue())
            self->cerrarCon(paymentIntentId);
    });
}

// With the intent open and no check running, the cancel and its check run in the dialog; anywhere
// else the dialog closes at once (done() looks up a charge that may have been made).
void PointChargeDialog::cancelar()
{
    // A second press during the check skips this branch and closes the dialog; done() then starts
    // the look-up, which awaits the finding of the same check.
    if (etapa_ == Etapa::esperandoPago && paymentIntentId_ && !cancelando_) {
        cancelarYVerificar();
        return;
    }
    cerrarCon(std::nullopt);
}

// Reached from the closing button and from the last tick. A payment approved in spite of the
// cancel still closes with its id, a failed one closes with none, and an unknown one goes to the
// error page, which warns that the charge may be open and offers to register it without the
// terminal.
void PointChargeDialog::cancelarYVerificar()
{
    if (!paymentIntentId_ || !terminalId_)
        return;
    // Set before the wait, so that a poll still under way drops its answer and the closing button
    // changes from "Cancelar" to "Cerrar".
    cancelando_ = true;
    ticker_->stop();
    actualizarAcciones();
    QPointer<PointChargeDialog> self(this);
    try {
        // verificarCobro() works from the shared state alone, so the repository has to be there
        // before it is launched.
        seguimiento_->repo = repo();
    } catch (const std::exception &e) {
        qCWarning(lcUiPos) << "No se pudo cancelar el cobro con Point:" << e.what();
        cancelando_ = false;
        mostrarError(kPuedeSeguirAbierto);
        return;
    }
    launch(this, [self, s = seguimiento_, intent = *paymentIntentId_]() -> QCoro::Task<> {
        const std::optional<PointPaymentEstado> estado = co_await verificarCobro(s);
        if (!self || !self->sigue())
            co_return;
        if (estado == PointPaymentEstado::aprobado) {
            self->cancelando_ = false;
            self->cerrarAprobado(intent);
        } else if (estado == PointPaymentEstado::fallido) {
            // Set before closing: the stage is still esperandoPago, and without this mark done()
            // would start a look-up of a charge already known to have failed.
            self->descartado_ = true;
            self->cerrarCon(std::nullopt);
        } else {
            self->cancelando_ = false;
            self->mostrarError(kPuedeSeguirAbierto);
        }
    });
}

// Activates the terminals one after another and stops at the first failure. Success also ends on
// the error page, used here for the final message: the terminal has to be restarted and the charge
// begun anew.
void PointChargeDialog::activarModoIntegrado()
{
    if (activando_)
        return;
    activando_ = true;
    actualizarAcciones();
    QPointer<PointChargeDialog> self(this);
    launch(this, [self, terminales = noIntegrados_]() -> QCoro::Task<> {
        // Taken before the first wait; with it and the copied list of terminals the loop can go on
        // without touching the dialog, which may be gone by then.
        const auto api = self->repo()->api();
        bool ok = true;
        for (const PointDeviceModel &t : terminales) {
            try {
                co_await api->activarModoIntegrado(t.id);
            } catch (const std::exception &e) {
                qCDebug(lcUiPos) << "No se pudo activar el modo integrado:" << e.what();
                ok = false;
                break;
            }
        }
        if (!self || !self->sigue())
            co_return;
        self->mostrarError(ok ? kActivado : kFalloActivar);
    });
}
