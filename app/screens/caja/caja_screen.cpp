/*
 * Builds both faces of the register page once, open and closed, and afterwards only switches
 * visibility and texts. Register values arrive from cajaControllerProvider through dibujar, the
 * only writer of caja_, while session changes arrive through aplicarPermisos. The three operations
 * share operar, which asks with a dialog first and then calls the controller with the busy flag
 * set. None of them redraws the page itself: what is on screen changes when the provider delivers
 * a new value.
 */
#include "screens/caja/caja_screen.h"

#include "core/app_sections.h"
#include "core/async.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/piezas.h"
#include "core/widgets/vista_asincrona.h"
#include "providers/auth_providers.h"
#include "providers/caja_providers.h"
#include "screens/caja/widgets/caja_dialogs.h"
#include "screens/caja/widgets/operaciones_retenidas.h"
#include "screens/comun/permisos.h"
#include "screens/pantallas.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kAnchoMaximoCaja = 720;

// Returned without a parent: the layout it is added to gives it one, and with it an owner.
QFrame *separador()
{
    auto *linea = new QFrame;
    linea->setFrameShape(QFrame::HLine);
    linea->setProperty("secondary", true);
    return linea;
}

// Keeps the two totals that the closing dialog takes. A register without a summary gives nullopt,
// which stays distinct from a summary whose totals are 0.
std::optional<ResumenCierre> resumenCierre(const std::optional<CajaResumenModel> &resumen)
{
    if (!resumen)
        return std::nullopt;
    return ResumenCierre {resumen->totalEfectivo, resumen->totalCuentaCorriente};
}

// A register without a closing time shows a dash. Otherwise 5 March 2024 at 9:07 reads "05/03/2024
// 09:07", in whatever time zone the value already carries, since nothing is converted here.
QString horaDeCierre(const std::optional<QDateTime> &cuando)
{
    if (!cuando)
        return QStringLiteral("-");
    return cuando->toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// The labels and the figure of each line of the summary, in the order shown; the emphasised ones
// follow the divider.
struct LineaResumen
{
    const char *etiqueta;
    // A pointer to member, so the constructor can build the rows before there is any summary and
    // dibujar can later read the same field from whichever one arrives.
    qint64 CajaResumenModel::*monto;
    bool destacada;
};

// The position in this table identifies a line: montos_ is filled in the same order and dibujar
// pairs the two by index. Moving an entry also changes the object name of its amount; "cajaMonto4"
// is now "Total efectivo". Keep the first entry plain and the emphasised ones together at the end,
// because the constructor looks at the previous entry to place its single divider.
constexpr LineaResumen kLineas[] = {
        {"Monto inicial", &CajaResumenModel::montoInicial, false},
        {"Ventas", &CajaResumenModel::ventas, false},
        {"Ingresos", &CajaResumenModel::ingresos, false},
        {"Retiros", &CajaResumenModel::retiros, false},
        {"Total efectivo", &CajaResumenModel::totalEfectivo, true},
        {"Total tarjeta", &CajaResumenModel::totalTarjeta, true},
        {"Total transferencia", &CajaResumenModel::totalTransferencia, true},
        {"Total Mercado Pago", &CajaResumenModel::totalMercadoPago, true},
        {"Total cuenta corriente", &CajaResumenModel::totalCuentaCorriente, true},
};

} // namespace

// ---- CajaHistorialItem

QColor CajaHistorialItem::colorDiferencia(std::optional<qint64> diferencia)
{
    const qint64 d = diferencia.value_or(0);
    return QColor::fromRgba(d == 0 ? AppColors::success : d < 0 ? AppColors::error : AppColors::warning);
}

// A missing or empty counter or user is left out rather than leaving a gap: counter "Barra"
// without a user gives "Barra · Inicial: " and the amount. The amount is added unconditionally, so
// the subtitle is never empty.
DatosTarjeta CajaHistorialItem::tarjeta(const CajaModel &caja)
{
    QStringList partes;
    if (caja.nombreDispositivo && !caja.nombreDispositivo->isEmpty())
        partes << *caja.nombreDispositivo;
    if (caja.usuarioNombre && !caja.usuarioNombre->isEmpty())
        partes << *caja.usuarioNombre;
    partes << QStringLiteral("Inicial: ") + dinero(caja.montoInicial);
    // The explicit QString gives both branches of the conditional the same type even where Qt's +
    // yields a string builder instead of a QString.
    DatosTarjeta t {.titulo = caja.estaAbierta() ? QStringLiteral("Abierta")
                                                 : QString(QStringLiteral("Cerrada — ") + horaDeCierre(caja.cerradaAt)),
                    .subtitulo = partes.join(QStringLiteral(" · "))};
    if (caja.estaAbierta()) {
        t.iconoFinal = QStringLiteral("circle_outline");
        t.colorIconoFinal = QColor::fromRgba(AppColors::success);
    } else {
        // The difference with its sign, in its tone.
        const qint64 d = caja.diferencia.value_or(0);
        // The same split as colorDiferencia, as a Tone instead of a colour, so the two must change
        // together: -300 gives Error, 300 gives Warning, and 0 or a missing difference gives
        // Success.
        t.chips = {{dinero(d), d == 0 ? Tone::Success : d < 0 ? Tone::Error : Tone::Warning}};
    }
    return t;
}

// ---- CajaScreen

CajaScreen::CajaScreen(QWidget *parent)
    : AppScaffold(QStringLiteral("Caja"), new QWidget,
                  {.seccion = AppSection::caja, .acciones = [] {
                       // These buttons are created while the base class is being initialised,
                       // before the members of this class exist, so they cannot be stored in a
                       // field yet. Their object names let the constructor body find them again.
                       auto *dispositivos = new BotonIcono(QStringLiteral("devices"),
                                                           QColor::fromRgba(AppColors::white), QStringLiteral("Dispositivos"));
                       dispositivos->setObjectName(QStringLiteral("accionDispositivos"));
                       auto *historial = new BotonIcono(QStringLiteral("history"), QColor::fromRgba(AppColors::white),
                                                        QStringLiteral("Historial"));
                       historial->setObjectName(QStringLiteral("accionHistorial"));
                       return QList<QWidget *> {dispositivos, historial};
                   }()},
                  parent)
{
    setObjectName(QStringLiteral("CajaScreen"));
    // Depends on the scaffold having placed the actions somewhere below this widget, and on the
    // name matching the one given in the initialiser; otherwise findChild returns null.
    dispositivos_ = findChild<BotonIcono *>(QStringLiteral("accionDispositivos"));
    // The field is a plain QWidget, since later code only shows or hides it. The cast restores the
    // type just found, which the clicked signal needs.
    connect(static_cast<BotonIcono *>(dispositivos_), &QToolButton::clicked, this,
            [this]() { abrirPagina(QStringLiteral("DispositivosListScreen")); });
    connect(findChild<BotonIcono *>(QStringLiteral("accionHistorial")), &QToolButton::clicked, this,
            [this]() { abrirPagina(QStringLiteral("CajaHistorialScreen")); });

    // An open register: the offline warning, the summary card and the buttons.
    abierta_ = new QWidget;
    abierta_->setObjectName(QStringLiteral("cajaAbierta"));
    auto *columnaAbierta = new QVBoxLayout(abierta_);
    columnaAbierta->setContentsMargins(0, 0, 0, 0);
    columnaAbierta->setSpacing(12);

    auto *aviso = new QFrame;
    aviso->setObjectName(QStringLiteral("cajaAvisoOffline"));
    AppTheme::darRol(aviso, QStringLiteral("banner"), QStringLiteral("aviso"));
    auto *filaAviso = new QHBoxLayout(aviso);
    filaAviso->setContentsMargins(14, 12, 14, 12);
    filaAviso->setSpacing(10);
    filaAviso->addWidget(operaciones::icono(QStringLiteral("sync_problem"), QColor::fromRgba(AppColors::warning), 22));
    auto *textoAviso = new QLabel(QStringLiteral("Caja abierta sin conexión — se sincroniza sola."));
    textoAviso->setWordWrap(true);
    filaAviso->addWidget(textoAviso, 1);
    avisoOffline_ = aviso;
    columnaAbierta->addWidget(aviso);

    auto *tarjeta = new QFrame;
    tarjeta->setObjectName(QStringLiteral("cajaResumen"));
    AppTheme::darRol(tarjeta, QStringLiteral("tarjetaBlanca"));
    auto *columnaTarjeta = new QVBoxLayout(tarjeta);
    columnaTarjeta->setContentsMargins(18, 16, 18, 16);
    columnaTarjeta->setSpacing(10);
    tituloResumen_ = operaciones::texto(QStringLiteral("Resumen"), QStringLiteral("tituloSeccion"));
    tituloResumen_->setObjectName(QStringLiteral("cajaTituloResumen"));
    columnaTarjeta->addWidget(tituloResumen_);
    columnaTarjeta->addWidget(separador());
    // Takes the place of the amounts while an open register has no summary; dibujar shows one or
    // the other, never both.
    sinResumen_ = operaciones::texto(QStringLiteral("Sin conexión: el resumen se actualiza al sincronizar."),
                                     QString(), QStringLiteral("gris"));
    sinResumen_->setObjectName(QStringLiteral("cajaSinResumen"));
    sinResumen_->setWordWrap(true);
    columnaTarjeta->addWidget(sinResumen_);
    filasResumen_ = new QWidget;
    auto *grilla = new QGridLayout(filasResumen_);
    grilla->setContentsMargins(0, 0, 0, 0);
    grilla->setHorizontalSpacing(12);
    grilla->setVerticalSpacing(8);
    // Counts grid rows, not table entries. The divider takes a row of its own, so from there on
    // the two differ by one: entries 0 to 3 sit in rows 0 to 3, the divider in row 4, and "Total
    // efectivo", entry 4, in row 5.
    int fila = 0;
    for (const LineaResumen &linea : kLineas) {
        // True just at the step from plain to emphasised lines. The pointer difference is the
        // index of the entry, and the check on linea.destacada comes first, so a plain first entry
        // never reads index -1.
        if (linea.destacada && !kLineas[&linea - kLineas - 1].destacada)
            grilla->addWidget(separador(), fila++, 0, 1, 2);
        const QString rol = linea.destacada ? QStringLiteral("destacada") : QString();
        auto *etiqueta = operaciones::texto(QString::fromUtf8(linea.etiqueta), rol);
        auto *monto = operaciones::texto(QString(), rol);
        monto->setObjectName(QStringLiteral("cajaMonto%1").arg(int(&linea - kLineas)));
        monto->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grilla->addWidget(etiqueta, fila, 0);
        grilla->addWidget(monto, fila++, 1);
        // One label per table entry, in table order; dibujar relies on it.
        montos_.append(monto);
    }
    grilla->setColumnStretch(0, 1);
    columnaTarjeta->addWidget(filasResumen_);
    columnaAbierta->addWidget(tarjeta);

    movimiento_ = operaciones::boton(QStringLiteral("Registrar movimiento"), QStringLiteral("outlined"),
                                     QStringLiteral("swap_horiz"), "botonMovimiento");
    connect(movimiento_, &QPushButton::clicked, this, &CajaScreen::registrarMovimiento);
    cerrar_ = operaciones::boton(QStringLiteral("Cerrar caja"), QStringLiteral("primary"),
                                 QStringLiteral("lock"), "botonCerrarCaja");
    connect(cerrar_, &QPushButton::clicked, this, &CajaScreen::cerrarCaja);
    columnaAbierta->addWidget(movimiento_);
    columnaAbierta->addWidget(cerrar_);

    // No register: the icon, the sentence and "Abrir caja".
    sinCaja_ = new QWidget;
    sinCaja_->setObjectName(QStringLiteral("cajaCerrada"));
    auto *columnaSinCaja = new QVBoxLayout(sinCaja_);
    columnaSinCaja->setContentsMargins(0, 40, 0, 0);
    columnaSinCaja->setSpacing(16);
    columnaSinCaja->addWidget(operaciones::icono(QStringLiteral("point_of_sale_outlined"),
                                                 QColor::fromRgba(AppColors::neutral), 72),
                              0, Qt::AlignHCenter);
    auto *noHay
            = operaciones::texto(QStringLiteral("No hay una caja abierta."), QStringLiteral("tituloSeccion"));
    noHay->setAlignment(Qt::AlignHCenter);
    columnaSinCaja->addWidget(noHay);
    abrir_ = operaciones::boton(QStringLiteral("Abrir caja"), QStringLiteral("primary"),
                                QStringLiteral("lock_open"), "botonAbrirCaja");
    connect(abrir_, &QPushButton::clicked, this, &CajaScreen::abrirCaja);
    columnaSinCaja->addWidget(abrir_, 0, Qt::AlignHCenter);

    auto *contenido = new QWidget;
    auto *columna = new QVBoxLayout(contenido);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);
    // Above the register, whatever its state: the cash operations the sync held back.
    columna->addWidget(new OperacionesRetenidasPanel);
    columna->addWidget(abierta_);
    columna->addWidget(sinCaja_);
    columna->addStretch(1);

    auto *pagina = new ColumnaCentrada(contenido, kAnchoMaximoCaja,
                                       {.margenes = QMargins(16, 16, 16, 16),
                                        .desplazable = true,
                                        .vertical = ColumnaCentrada::Vertical::Arriba});
    // Set before the first dibujar, which reads the session through it to decide which buttons
    // show.
    contenedor_ = state::Container::current();
    // Puts the page in its "no register" state before the provider has delivered anything. It must
    // come after the widgets above, because dibujar and aplicarPermisos touch the two faces, the
    // three buttons and the devices action without checking them for null.
    dibujar(std::nullopt);
    vista_ = new VistaAsincrona(pagina, QStringLiteral("No pudimos cargar el estado de la caja."));
    vista_->mostrar(cajaControllerProvider, [this](const std::optional<CajaModel> &caja) { dibujar(caja); });
    // The refresh reads this device's register again through its controller.
    setRefresco([self = QPointer<CajaScreen>(this)]() -> QCoro::Task<> {
        // The closure is kept by the scaffold and can run later, so it holds a QPointer and does
        // nothing once the page or the container has gone.
        state::Container *contenedor = self ? self->contenedor_.data() : nullptr;
        if (!contenedor)
            co_return;
        // The local shared pointer keeps the controller alive across the await.
        const auto controlador = contenedor->read(cajaControllerNotifierProvider);
        co_await controlador->refresh();
    });

    auto *cuerpoLayout = new QVBoxLayout(cuerpo());
    cuerpoLayout->setContentsMargins(0, 0, 0, 0);
    cuerpoLayout->addWidget(vista_);

    contenedor_ = state::Container::current();
    if (state::Container *contenedor = contenedor_) {
        // The watch is kept in a field so that the buttons follow later session changes too. A
        // session without a value is treated as having no user.
        sesion_ = state::watch(this, *contenedor, authControllerProvider,
                               [this](const AuthState &s) { aplicarPermisos(s.valueOr(std::nullopt)); });
    } else {
        // Without a container there is no session to follow, so the page settles on what a missing
        // user may do.
        aplicarPermisos(std::nullopt);
    }
}

// Turns a closed register into texts without touching any widget. One closed offline returns early
// with the declared amount alone; its empty diferencia later tells mostrarResultadoCierre to leave
// out the bold line, and its colour stays invalid because nothing uses it.
CajaScreen::ResultadoCierre CajaScreen::resultadoCierre(const CajaModel &caja)
{
    if (caja.offline) {
        return {QStringLiteral("Caja cerrada sin conexión"),
                {QStringLiteral("Declarado: ") + dinero(caja.montoFinalDeclarado.value_or(0)),
                 QStringLiteral("El total calculado y la diferencia se van a ver una vez que sincronice.")},
                QString(),
                QColor()};
    }
    ResultadoCierre r {QStringLiteral("Caja cerrada"),
                       {QStringLiteral("Calculado: ") + dinero(caja.montoFinalCalculado.value_or(0)),
                        QStringLiteral("Declarado: ") + dinero(caja.montoFinalDeclarado.value_or(0))},
                       QString(),
                       QColor()};
    // Card and current account are listed even at 0, transfer and Mercado Pago only when they are
    // not. With card 500 and the rest at 0 the lines are Calculado, Declarado, Tarjeta and Cuenta
    // corriente.
    if (caja.resumen) {
        const CajaResumenModel &s = *caja.resumen;
        r.lineas << QStringLiteral("Tarjeta: ") + dinero(s.totalTarjeta);
        if (s.totalTransferencia != 0)
            r.lineas << QStringLiteral("Transferencia: ") + dinero(s.totalTransferencia);
        if (s.totalMercadoPago != 0)
            r.lineas << QStringLiteral("Mercado Pago: ") + dinero(s.totalMercadoPago);
        r.lineas << QStringLiteral("Cuenta corriente: ") + dinero(s.totalCuentaCorriente);
    }
    // The word carries the sign and the amount is shown positive: -300 gives "Faltan " with
    // dinero(300), and 300 gives "Sobran " with the same figure. A missing difference reads as 0,
    // that is, as a register that matched.
    const qint64 d = caja.diferencia.value_or(0);
    r.color = CajaHistorialItem::colorDiferencia(d);
    if (d == 0)
        r.diferencia = QStringLiteral("La caja cerró sin diferencia.");
    else if (d > 0)
        r.diferencia = QStringLiteral("Sobran ") + dinero(d);
    else
        r.diferencia = QStringLiteral("Faltan ") + dinero(-d);
    return r;
}

// Runs once from the constructor and then for the values the provider delivers. It keeps a copy of
// the register because cerrarCaja needs its summary later. A register that is present but not open
// shows the same face as none at all.
void CajaScreen::dibujar(const std::optional<CajaModel> &caja)
{
    caja_ = caja;
    const bool abierta = caja && caja->estaAbierta();
    abierta_->setVisible(abierta);
    sinCaja_->setVisible(!abierta);
    if (abierta) {
        // Texts are updated only for an open register. Labels may keep older figures while their
        // face or the amounts grid is hidden, and are written again whenever a summary makes them
        // visible.
        avisoOffline_->setVisible(caja->offline);
        const bool conNombre = caja->nombreDispositivo && !caja->nombreDispositivo->isEmpty();
        tituloResumen_->setText(conNombre ? QString(QStringLiteral("Resumen — ") + *caja->nombreDispositivo)
                                          : QStringLiteral("Resumen"));
        sinResumen_->setVisible(!caja->resumen);
        filasResumen_->setVisible(caja->resumen.has_value());
        if (caja->resumen) {
            // The index is valid in both sequences because the constructor added one label per
            // entry of kLineas; the member pointer of entry i selects the amount for label i.
            for (qsizetype i = 0; i < montos_.size(); ++i)
                montos_.at(i)->setText(dinero((*caja->resumen).*kLineas[i].monto));
        }
    }
    // Reads the session afresh instead of keeping the user in a field, so a redraw cannot bring
    // back the permissions of an earlier one.
    aplicarPermisos(contenedor_ ? contenedor_->read(authControllerProvider).valueOr(std::nullopt) : std::nullopt);
}

// Permission decides whether a button is visible, and the busy flag whether it is enabled, so
// neither overrides the other. A button allowed here still appears only when the face that holds
// it does: "Abrir caja" stays out of sight while a register is open, even for a user who may open
// one.
void CajaScreen::aplicarPermisos(const std::optional<UserModel> &usuario)
{
    puedeAbrir_ = operaciones::puede(usuario, QStringLiteral("abrir_caja"));
    puedeActualizar_ = operaciones::puede(usuario, QStringLiteral("actualizar_caja"));
    const bool administrador = usuario && usuario->hasRole(QStringLiteral("admin_comercio"));
    dispositivos_->setVisible(administrador);
    abrir_->setVisible(puedeAbrir_);
    movimiento_->setVisible(puedeActualizar_);
    cerrar_->setVisible(puedeActualizar_);
    // Applies the current flag again, so a permission change in the middle of an operation leaves
    // the buttons disabled.
    ponerOcupado(ocupado_);
}

// Disables the three operations together, including those on the hidden face, because the register
// may change face before the running one ends.
void CajaScreen::ponerOcupado(bool ocupado)
{
    ocupado_ = ocupado;
    abrir_->setEnabled(!ocupado);
    movimiento_->setEnabled(!ocupado);
    cerrar_->setEnabled(!ocupado);
}

// Does nothing when the page is not inside a navigator; the new page is created only once there is
// one to receive it.
void CajaScreen::abrirPagina(const QString &pantalla)
{
    if (AppNavigator *navegador = AppNavigator::of(this))
        navegador->push(crearPantalla(pantalla));
}

// Call it only from inside a catch block: std::current_exception is null anywhere else, and the
// message is built from it.
void CajaScreen::mostrarError()
{
    operaciones::avisar(this, AccionGuardar::textoDeError(std::current_exception(), QString()));
}

// R is the type of the dialog's answer; it cannot be deduced from the arguments, so callers name
// it, as in operar<qint64>. dialogo receives the parent widget and returns a task with an optional
// R. accion receives the controller, the answer and a guarded pointer to the page. The page can be
// destroyed during either await, which is why self is checked again after each.
template<typename R, typename Dialogo, typename Accion>
void CajaScreen::operar(Dialogo dialogo, Accion accion)
{
    if (ocupado_)
        return;
    QPointer<CajaScreen> self(this);
    launch(this, [self, dialogo, accion]() -> QCoro::Task<> {
        QCoro::Task<std::optional<R>> pedido = dialogo(self.data());
        const std::optional<R> resultado = co_await std::move(pedido);
        state::Container *contenedor = self ? self->contenedor_.data() : nullptr;
        // Ends quietly if the page has gone, the dialog gave no answer or the container no longer
        // exists. The busy flag is not set yet, so there is nothing to undo.
        if (!self || !resultado || !contenedor)
            co_return;
        // Held by shared pointer, so the controller outlives the call even if the container drops
        // it meanwhile.
        const std::shared_ptr<CajaController> caja = contenedor->read(cajaControllerNotifierProvider);
        // Set after the answer and not before, so a cancelled dialog never disables the buttons.
        self->ponerOcupado(true);
        try {
            QCoro::Task<> paso = accion(caja, *resultado, self);
            co_await std::move(paso);
        } catch (const std::exception &) {
            if (self)
                self->mostrarError();
        }
        // Reached both after success and after a reported failure, so the buttons come back in
        // either case.
        if (self)
            self->ponerOcupado(false);
    });
}

void CajaScreen::abrirCaja()
{
    // The counter name is already saved by the dialog; the repository reads it from there.
    operar<AperturaCaja>(&AbrirCajaDialog::pedir,
                         [](std::shared_ptr<CajaController> caja, AperturaCaja apertura,
                            QPointer<CajaScreen>) -> QCoro::Task<> { co_await caja->abrir(apertura.montoInicial); });
}

// Shows nothing on success: the new figures appear when the provider delivers the updated register
// to dibujar.
void CajaScreen::registrarMovimiento()
{
    operar<MovimientoCaja>(&MovimientoDialog::pedir,
                           [](std::shared_ptr<CajaController> caja, MovimientoCaja m,
                              QPointer<CajaScreen>) -> QCoro::Task<> {
                               co_await caja->registrarMovimiento(m.monto, m.nota, m.tipo);
                           });
}

// The summary is copied from the register on screen before the dialog opens, so the dialog keeps
// one set of totals even if dibujar replaces caja_ while it is up. Without a register there is
// nothing to close and no dialog appears.
void CajaScreen::cerrarCaja()
{
    if (!caja_)
        return;
    const std::optional<ResumenCierre> resumen = resumenCierre(caja_->resumen);
    operar<qint64>([resumen](QWidget *padre) { return CerrarCajaDialog::pedir(padre, resumen); },
                   [](std::shared_ptr<CajaController> caja, qint64 contado,
                      QPointer<CajaScreen> self) -> QCoro::Task<> {
                       const CajaModel cerrada = co_await caja->cerrar(contado);
                       // By now the register is closed. If the page has gone or the navigator is
                       // not showing it, only the result dialog is skipped.
                       if (self && AppNavigator::muestra(self))
                           self->mostrarResultadoCierre(cerrada);
                   });
}

// Lays out the texts of resultadoCierre in a dialog with a single button. It does not await that
// dialog, so the closing operation does not depend on when it is accepted.
void CajaScreen::mostrarResultadoCierre(const CajaModel &caja)
{
    const ResultadoCierre r = resultadoCierre(caja);
    auto *d = new MarcoDialogo(r.titulo, this);
    d->setObjectName(QStringLiteral("resultadoCierre"));
    // Closing the dialog frees it; if the page is destroyed first, the dialog goes with it as its
    // child.
    d->setAttribute(Qt::WA_DeleteOnClose);
    auto *lineas = new QLabel(r.lineas.join(QLatin1Char('\n')));
    lineas->setObjectName(QStringLiteral("resultadoLineas"));
    // In plain text the newlines that join the lines stay line breaks; rich text would fold them
    // into spaces.
    lineas->setTextFormat(Qt::PlainText);
    lineas->setWordWrap(true);
    d->cuerpo()->addWidget(lineas);
    if (!r.diferencia.isEmpty()) {
        auto *diferencia = operaciones::texto(r.diferencia, QStringLiteral("destacada"),
                                              AppTheme::nombreTono(r.color));
        diferencia->setObjectName(QStringLiteral("resultadoDiferencia"));
        d->cuerpo()->addWidget(diferencia);
    }
    d->acciones({{QStringLiteral("Aceptar"), MarcoDialogo::Primaria, "resultadoAceptar"}});
    launch(d, [d]() -> QCoro::Task<> { co_await abrirDialogo(d); });
}
