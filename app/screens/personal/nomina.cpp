/*
 * Shows one month's payroll as a list of cards and turns the choices made on them into service
 * calls. `dibujar` flattens the month into one row per person, without a payment, followed by one
 * row for each of that person's payments; `tarjeta`, `opciones` and `elegir` tell the two kinds
 * apart by whether the payment is there. `elegir` copies what it needs from the row and launches
 * the matching coroutine, some of which open a dialog first. Changes to a single payment end in
 * `accion`, which invalidates `nominaProvider` on success, so the view reads the month again, and
 * shows a notice on a request error. The payment dialogs only collect values: the calling
 * coroutine reads them once the dialog is accepted and makes the service call itself.
 */
#include "screens/personal/nomina.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/form_values.h"
#include "core/formato.h"
#include "core/navigation/app_navigator.h"
#include "core/network/api_client.h"
#include "core/network/validation_errors.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/boton_icono.h"
#include "core/widgets/cabecera_periodo.h"
#include "core/widgets/campos.h"
#include "core/widgets/desplazable.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/vaciar.h"
#include "core/widgets/vista_asincrona.h"
#include "core/widgets/vista_lista.h"
#include "models/quelvara_model.h"
#include "providers/personal_providers.h"
#include "screens/personal/montos.h"
#include "screens/personal/widgets/contar_y_avisar.h"

#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QColor kVerdeNomina = QColor::fromRgba(AppColors::success);
const QColor kAmbarNomina = QColor::fromRgba(AppColors::warning);
const QColor kRojoNomina = QColor::fromRgba(AppColors::error);
const QColor kGris = QColor::fromRgba(AppColors::muted);
const QColor kMoradoNomina = QColor::fromRgba(AppColors::purple);

// A plain text label with a text role and a tone of the theme (none when empty).
QLabel *textoNomina(const QString &t, const QString &rol = {}, const QString &tono = {})
{
    auto *l = new QLabel(t);
    // Without this QLabel guesses the format, and a name or alias with tags in it would be drawn
    // as rich text.
    l->setTextFormat(Qt::PlainText);
    if (!rol.isEmpty() || !tono.isEmpty())
        AppTheme::darRol(l, rol, tono);
    return l;
}

QLabel *icono(const QString &nombre, const QColor &color, int lado)
{
    auto *l = new QLabel;
    l->setPixmap(iconoPixmap(nombre, color, lado));
    l->setFixedSize(lado, lado);
    return l;
}

// A stored concept that the list does not know is shown by its raw value, so titles and questions
// still name it.
QString etiquetaConcepto(const QString &valor)
{
    return etiquetaDe(conceptosPago(), valor).value_or(valor);
}

// "Pagado el 05/03/2025 · Transferencia", or "Pendiente".
QString estadoPago(const PagoModel &p)
{
    // `pagado()` must imply that `pagadoAt` is set: the date is dereferenced below with no further
    // test.
    if (!p.pagado())
        return QStringLiteral("Pendiente");
    QString t = QStringLiteral("Pagado el ") + fechaCorta(*p.pagadoAt);
    // The means of payment is optional twice over: with none stored, or one the list does not
    // know, the text ends after the date.
    if (p.medio) {
        if (const std::optional<QString> medio = etiquetaDe(mediosPago(), *p.medio))
            t += QStringLiteral(" · ") + *medio;
    }
    return t;
}

} // namespace

// ---- tile ----

CifraNomina::CifraNomina(const QString &etiqueta, const QString &valor, const QColor &color, const QString &nombreIcono,
                         QWidget *parent)
    : QFrame(parent), color_(color)
{
    setObjectName(QStringLiteral("cifraNomina"));
    setFixedWidth(kAncho);
    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(4);
    col->addWidget(icono(nombreIcono, color, 24));
    valor_ = textoNomina(valor, QStringLiteral("cifra"), AppTheme::nombreTono(color));
    etiqueta_ = textoNomina(etiqueta, QStringLiteral("pequena"), QStringLiteral("gris"));
    col->addWidget(valor_);
    col->addWidget(etiqueta_);
}

QString CifraNomina::etiqueta() const
{
    return etiqueta_->text();
}

QString CifraNomina::valor() const
{
    return valor_->text();
}

// Paints only the rounded background; the child labels draw themselves on top.
// `QFrame::paintEvent` is not called, so no frame style would show.
void CifraNomina::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The alpha is lowered on a copy: `color_` has to keep its full strength for the next paint.
    QColor fondo = color_;
    fondo.setAlphaF(0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(fondo);
    p.drawRoundedRect(QRectF(rect()), 14, 14);
}

// ---- payment dialog ----

QString PagoDialog::conceptoInicial(const FilaNominaModel &fila, const std::optional<PagoModel> &pago)
{
    if (pago)
        return pago->concepto;
    // For a new payment the salary is proposed first. Once the person has a "sueldo" this month,
    // paid or pending, an advance is proposed instead, so the same salary is not suggested twice.
    for (const PagoModel &p : fila.pagos) {
        if (p.concepto == QLatin1String("sueldo"))
            return QStringLiteral("adelanto");
    }
    return QStringLiteral("sueldo");
}

QString PagoDialog::montoInicial(const FilaNominaModel &fila, const std::optional<PagoModel> &pago)
{
    if (pago)
        return montoEditable(pago->monto);
    // The base salary is filled in only when the proposed concept is the salary. With a base of
    // 450000 and no payments yet the field opens with "450000"; with a "sueldo" already in the
    // list it opens empty.
    if (conceptoInicial(fila, pago) == QLatin1String("sueldo") && fila.sueldoBase)
        return montoEditable(*fila.sueldoBase);
    return {};
}

// With a payment the dialog edits it, without one it adds one to the person. The name appears only
// in the title for adding, because "+" binds tighter than the conditional.
PagoDialog::PagoDialog(const FilaNominaModel &fila, const std::optional<PagoModel> &pago, QWidget *parent)
    : MarcoDialogo(pago ? QStringLiteral("Editar") : QStringLiteral("Agregar a ") + fila.nombre, parent)
{
    setObjectName(QStringLiteral("dialogoPago"));
    setWindowModality(Qt::WindowModal);
    setFixedWidth(400);
    QVBoxLayout *col = cuerpo();
    col->setSpacing(10);

    concepto_ = new QComboBox;
    concepto_->setObjectName(QStringLiteral("concepto"));
    for (const Opcion &o : conceptosPago())
        concepto_->addItem(o.etiqueta, o.valor);
    const QString inicial = conceptoInicial(fila, pago);
    if (concepto_->findData(inicial) < 0)
        concepto_->addItem(inicial, inicial); // a stored concept outside the list stays as it is
    // Looked up again because the item may have just been added; the index is therefore valid for
    // an unlisted concept too.
    concepto_->setCurrentIndex(concepto_->findData(inicial));
    col->addWidget(conEtiqueta(QStringLiteral("Concepto"), concepto_));

    monto_ = new CampoTexto(QStringLiteral("Monto"), OpcionesCampoTexto {.teclado = Teclado::Numero});
    monto_->setObjectName(QStringLiteral("monto"));
    monto_->setText(montoInicial(fila, pago));
    col->addWidget(monto_);
    error_ = lineaRoja(QStringLiteral("errorMonto"));
    col->addWidget(error_);
    detalle_ = new CampoTexto(QStringLiteral("Detalle (opcional)"),
                              OpcionesCampoTexto {.ayuda = QStringLiteral("Ej.: 12 horas extra, medio aguinaldo")});
    detalle_->setObjectName(QStringLiteral("detalle"));
    detalle_->setText(pago ? pago->detalle.value_or(QString()) : QString());
    col->addWidget(detalle_);
    // Only a new payment can be marked as paid here. The box does not exist while editing, so
    // `editarPago` tests for it before reading it.
    if (!pago) {
        pagado_ = new QCheckBox(QStringLiteral("Ya está pagado (hoy)"));
        pagado_->setObjectName(QStringLiteral("yaPagado"));
        col->addWidget(pagado_);
    }
    // `last()` picks "Guardar" because it closes the list: reordering the pairs would connect
    // `intentar` to another button.
    guardar_ = acciones({{QStringLiteral("Cancelar"), Cancelar, "cancelar"},
                         {QStringLiteral("Guardar"), Confirmar, "guardar"}})
                       .last();
    connect(guardar_, &QPushButton::clicked, this, &PagoDialog::intentar);
}

// Accepts the dialog only when the amount reads; otherwise it stays open with the reason in red
// under the field.
void PagoDialog::intentar()
{
    const MontoLeido m = leerMonto(monto_->text());
    // An empty field gives neither value nor error, so its message is supplied here. The test on
    // `m.valor` asks whether there is a value, not whether it differs from zero: a typed "0" is
    // not taken for an empty field.
    const QString error = !m.error.isEmpty() ? m.error : m.valor ? QString() : QStringLiteral("Poné el monto.");
    error_->setText(error);
    error_->setVisible(!error.isEmpty());
    if (!error.isEmpty())
        return;
    // Stored before accepting, as `editarPago` takes the amount from the dialog as soon as it
    // closes.
    montoLeido_ = *m.valor;
    accept();
}

// ---- pay dialog ----

PagarDialog::PagarDialog(const FilaNominaModel &fila, const PagoModel &pago, QWidget *parent)
    : MarcoDialogo(QStringLiteral("Pagar ") + etiquetaConcepto(pago.concepto).toLower() + QStringLiteral(" a ")
                           + fila.nombre,
                   parent),
      fecha_(appClock().now().toLocalTime().date()), cbu_(fila.cbuAlias)
{
    setObjectName(QStringLiteral("dialogoPagar"));
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(380);
    QVBoxLayout *col = cuerpo();
    col->setSpacing(10);
    auto *monto = textoNomina(pesos(pago.monto), QStringLiteral("montoGrande"));
    monto->setObjectName(QStringLiteral("montoPagar"));
    col->addWidget(monto);
    campoFecha_ = new CampoFecha(
            QStringLiteral("Fecha de pago"), fecha_,
            [this](std::optional<QDate> d) {
                if (d) // clearing the field keeps the date there was
                    setFecha(*d);
            },
            std::nullopt, ultimoDia());
    campoFecha_->setObjectName(QStringLiteral("fechaPago"));
    col->addWidget(campoFecha_);
    medios_ = new QComboBox;
    medios_->setObjectName(QStringLiteral("medio"));
    for (const Opcion &o : mediosPago())
        medios_->addItem(o.etiqueta, o.valor);
    // A means already stored in the payment wins over the default, a transfer.
    const int i = medios_->findData(pago.medio.value_or(QStringLiteral("transferencia")));
    // `findData` gives -1 for a means outside the list, which would leave the box blank; the first
    // entry is chosen instead.
    medios_->setCurrentIndex(i >= 0 ? i : 0);
    // `activated` fires for the user's choices only, not for `setCurrentIndex` above, which is why
    // the constructor also calls `mostrarCbu` once itself.
    connect(medios_, &QComboBox::activated, this, [this](int) { mostrarCbu(); });
    col->addWidget(conEtiqueta(QStringLiteral("Cómo se pagó"), medios_));

    lineaCbu_ = new QWidget;
    lineaCbu_->setObjectName(QStringLiteral("lineaCbu"));
    auto *fila2 = new QHBoxLayout(lineaCbu_);
    fila2->setContentsMargins(0, 0, 0, 0);
    // Without a CBU or alias the line stays empty and `mostrarCbu` keeps it hidden, whatever means
    // is chosen.
    if (cbu_) {
        auto *l = textoNomina(QStringLiteral("CBU/alias: ") + *cbu_);
        l->setProperty("secondary", true);
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        fila2->addWidget(l, 1);
        copiar_ = new BotonIcono(QStringLiteral("content_copy"), kGris, QStringLiteral("Copiar"), 18);
        copiar_->setObjectName(QStringLiteral("copiarCbu"));
        const QString valor = *cbu_;
        connect(copiar_, &QToolButton::clicked, this,
                [valor]() { QGuiApplication::clipboard()->setText(valor); });
        fila2->addWidget(copiar_);
    }
    // Placed in the layout before `mostrarCbu` runs: making a widget visible while it has no
    // parent would open it as a window of its own.
    col->addWidget(lineaCbu_);
    mostrarCbu();

    acciones({{QStringLiteral("Cancelar"), Cancelar, "cancelar"},
              {QStringLiteral("Marcar pagado"), Primaria, "marcarPagado"}});
}

// Tomorrow in local time by the app's clock. The date field gets it once, when the dialog is
// built: opened on 5 March it allows up to 6 March, even if it is left open past midnight.
QDate PagarDialog::ultimoDia() const
{
    return appClock().now().toLocalTime().date().addDays(1);
}

// Changes the kept date and the shown one together, so that the two cannot drift apart when the
// date is set from code.
void PagarDialog::setFecha(QDate fecha)
{
    fecha_ = fecha;
    campoFecha_->setValor(fecha);
}

QString PagarDialog::medio() const
{
    return medios_->currentData().toString();
}

void PagarDialog::mostrarCbu()
{
    // The account is of use only for a transfer, so both conditions are needed: the person has one
    // and the transfer is the chosen means.
    lineaCbu_->setVisible(cbu_ && medio() == QLatin1String("transferencia"));
}

// ---- rows ----

QStringList Nomina::chips(const FilaNominaModel &persona)
{
    QStringList t;
    // A total of zero gives no chip, as there is nothing to be up to date with. With a total of
    // 300000, a pending 0 gives "Al día" and a pending 50000 gives "Falta" with that amount.
    // `tarjeta` repeats these tests to add tone and icon, so a change in one belongs in the other.
    if (persona.total > 0 && persona.pendiente == 0)
        t << QStringLiteral("Al día");
    if (persona.pendiente > 0)
        t << QStringLiteral("Falta ") + pesos(persona.pendiente);
    return t;
}

QString Nomina::linea(const FilaNominaModel &persona)
{
    // The position always opens the line; the parts that are missing are not added, so `join`
    // leaves no stray separator.
    QStringList partes {persona.puesto};
    if (persona.antiguedad)
        partes << textoAntiguedad(persona.antiguedad);
    if (persona.sueldoBase)
        partes << QStringLiteral("sueldo ") + pesos(*persona.sueldoBase);
    return partes.join(QStringLiteral(" · "));
}

DatosTarjeta Nomina::tarjeta(const FilaNomina &fila)
{
    DatosTarjeta t {.accion = QStringLiteral("more_vert"), .nombreAccion = QStringLiteral("Más opciones")};
    // A row without a payment is the person's own: name, summary and what is still owed. The rest
    // of the method draws a payment.
    if (!fila.pago) {
        const FilaNominaModel &p = fila.persona;
        t.titulo = p.nombre;
        if (!p.activo)
            t.titulo += QStringLiteral(" (dado de baja)");
        t.subtitulo = linea(p);
        t.avatar = DatosTarjeta::iniciales(p.nombre);
        if (!p.activo)
            t.colorAvatar = kGris;
        if (p.total > 0 && p.pendiente == 0)
            t.chips << ChipTarjeta {QStringLiteral("Al día"), Tone::Success, QStringLiteral("check_circle")};
        if (p.pendiente > 0)
            t.chips << ChipTarjeta {QStringLiteral("Falta ") + pesos(p.pendiente), Tone::Error, QStringLiteral("schedule")};
        return t;
    }
    const PagoModel &pago = *fila.pago;
    t.titulo = etiquetaConcepto(pago.concepto);
    if (pago.detalle && !pago.detalle->isEmpty())
        t.titulo += QStringLiteral(" · ") + *pago.detalle;
    t.subtitulo = estadoPago(pago);
    t.icono = pago.pagado() ? QStringLiteral("check_circle") : QStringLiteral("schedule");
    t.colorIcono = pago.pagado() ? kVerdeNomina : kAmbarNomina;
    t.chips << ChipTarjeta {pesos(pago.monto), pago.pagado() ? std::optional(Tone::Success) : std::optional(Tone::Warning), {}};
    // Set last because it takes the finished title, detail included, which tells the button of one
    // payment from that of the next.
    t.nombreAccion = QStringLiteral("Más opciones de ") + t.titulo;
    return t;
}

// The order matters, since activating a row runs the first entry: "Pagar" has to come before
// "Editar" in a pending payment. The texts are also the keys that `elegir` compares, so rewording
// one here without changing it there would leave the entry doing nothing.
QStringList Nomina::opciones(const FilaNomina &fila)
{
    if (!fila.pago)
        return {QStringLiteral("Agregar pago"), QStringLiteral("Historial")};
    QStringList o;
    if (!fila.pago->pagado())
        o << QStringLiteral("Pagar");
    o << QStringLiteral("Editar");
    if (fila.pago->pagado())
        o << QStringLiteral("Volver a pendiente");
    o << QStringLiteral("Borrar");
    return o;
}

void Nomina::elegir(const FilaNomina &fila, const QString &opcion)
{
    // The coroutines below outlive this call, and the rows can be replaced or the widget destroyed
    // meanwhile. They therefore capture copies of the row's data and a guarded pointer, which they
    // test before use.
    QPointer<Nomina> self(this);
    const FilaNominaModel persona = fila.persona;
    const QString periodo = fila.periodo;
    const std::optional<PagoModel> pago = fila.pago;
    // Both entries lead to the same dialog: a person's row carries no payment, and that absence is
    // what makes `editarPago` add instead of edit.
    if (opcion == QLatin1String("Agregar pago") || opcion == QLatin1String("Editar")) {
        launch(this, [self, persona, periodo, pago]() -> QCoro::Task<> {
            if (self)
                co_await self->editarPago(persona, periodo, pago);
        });
    } else if (opcion == QLatin1String("Historial")) {
        launch(this, [self, persona]() -> QCoro::Task<> {
            if (self)
                co_await self->historial(persona);
        });
    } else if (opcion == QLatin1String("Pagar") && pago) {
        launch(this, [self, persona, pago]() -> QCoro::Task<> {
            if (self)
                co_await self->pagar(persona, *pago);
        });
    } else if (pago && (opcion == QLatin1String("Volver a pendiente") || opcion == QLatin1String("Borrar"))) {
        // Deleting and going back to pending share this branch; only deleting asks first, as it
        // cannot be undone.
        auto repo = state::Container::current()->read(personalRepositoryProvider);
        const bool borrar = opcion == QLatin1String("Borrar");
        const QString titulo = QStringLiteral("¿Borrar el pago ") + etiquetaConcepto(pago->concepto)
                               + QStringLiteral(" de ") + pesos(pago->monto) + QStringLiteral("?");
        launch(this, [self, repo, borrar, titulo, id = pago->id]() -> QCoro::Task<> {
            if (!self)
                co_return;
            if (borrar) {
                QCoro::Task<bool> pregunta = confirmar(self, titulo, QStringLiteral("Se borra de la nómina. No se puede deshacer."));
                // The widget may have been destroyed while the question was open, so `self` is
                // tested again even after a yes.
                if (!co_await std::move(pregunta) || !self)
                    co_return;
            }
            QCoro::Task<> cambio = self->accion([repo, borrar, id]() {
                // Going back to pending sends false with neither date nor means.
                return borrar ? repo->borrarPago(id) : repo->marcarPagado(id, false, std::nullopt, std::nullopt);
            });
            co_await std::move(cambio);
        });
    }
}

// The parameters are taken by value so that they live in the coroutine's frame: a reference to a
// row could dangle by the time the dialog closes.
QCoro::Task<> Nomina::editarPago(FilaNominaModel persona, QString periodo, std::optional<PagoModel> pago)
{
    QPointer<Nomina> self(this);
    auto *dialogo = new PagoDialog(persona, pago, this);
    const int r = co_await abrirDialogo(dialogo);
    // This test comes before any use of `dialogo`: the dialog is a child of this widget and would
    // have been destroyed with it.
    if (!self)
        co_return;
    // Deletion waits until control is back in the event loop, so the fields can still be read
    // below. No `co_await` may be put between this line and the last read of the dialog.
    dialogo->deleteLater();
    if (r != QDialog::Accepted || !AppNavigator::muestra(this))
        co_return;
    CuerpoPago cuerpo;
    cuerpo.personalId = persona.personalId;
    cuerpo.periodo = periodo;
    cuerpo.concepto = dialogo->concepto()->currentData().toString();
    cuerpo.monto = dialogo->montoLeido();
    cuerpo.detalle = textoONull(dialogo->detalle()->text());
    // The payment date travels only with a new payment whose box is ticked, as today in local
    // time; an edit leaves it unset in the body.
    if (!pago && dialogo->pagado() && dialogo->pagado()->isChecked())
        cuerpo.pagadoAt = appClock().now().toLocalTime().date();
    // No id means a new payment; with one, the call is for that existing payment.
    const std::optional<QString> id = pago ? std::optional(pago->id) : std::nullopt;
    auto repo = state::Container::current()->read(personalRepositoryProvider);
    QCoro::Task<> cambio = accion([repo, id, cuerpo]() { return repo->guardarPago(id, cuerpo); });
    co_await std::move(cambio);
}

QCoro::Task<> Nomina::pagar(FilaNominaModel persona, PagoModel pago)
{
    QPointer<Nomina> self(this);
    auto *dialogo = new PagarDialog(persona, pago, this);
    const int r = co_await abrirDialogo(dialogo);
    if (!self)
        co_return;
    dialogo->deleteLater();
    if (r != QDialog::Accepted || !AppNavigator::muestra(this))
        co_return;
    // Read into locals before the call is awaited, since the dialog may already be deleted while
    // the request is under way.
    const QDate fecha = dialogo->fecha();
    const QString medio = dialogo->medio();
    auto repo = state::Container::current()->read(personalRepositoryProvider);
    QCoro::Task<> cambio = accion([repo, id = pago.id, fecha, medio]() {
        return repo->marcarPagado(id, true, fecha, medio);
    });
    co_await std::move(cambio);
}

QCoro::Task<> Nomina::historial(FilaNominaModel persona)
{
    auto *dialogo = new MarcoDialogo(QStringLiteral("Pagos a ") + persona.nombre, this);
    dialogo->setObjectName(QStringLiteral("historialPagos"));
    // The dialog deletes itself on closing and takes the model, its child, along. Nothing is read
    // from it afterwards, so this method needs neither `deleteLater` nor a guarded pointer.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    QVBoxLayout *col = dialogo->cuerpo();

    auto *pagos = new ModeloLista<PagoModel>(
            [](const PagoModel &p) { return p.id; },
            [](const PagoModel &p) {
                QString titulo = p.periodo + QStringLiteral(" · ") + etiquetaConcepto(p.concepto);
                if (p.detalle && !p.detalle->isEmpty())
                    titulo += QStringLiteral(" (") + *p.detalle + QStringLiteral(")");
                return DatosTarjeta {.titulo = titulo,
                                     .subtitulo = estadoPago(p),
                                     .icono = p.pagado() ? QStringLiteral("check_circle")
                                                         : QStringLiteral("schedule"),
                                     .colorIcono = p.pagado() ? kVerdeNomina : kAmbarNomina,
                                     .chips = {ChipTarjeta {pesos(p.monto), {}, {}}}};
            },
            dialogo);
    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    tarjetas->setObjectName(QStringLiteral("listaHistorial"));
    tarjetas->setModel(pagos);
    auto *lista = new VistaLista(tarjetas);
    lista->setTextoVacio(QStringLiteral("Todavía no hay pagos."));
    auto *vista = new VistaAsincrona(lista, QStringLiteral("No pudimos cargar el historial."));
    vista->setFixedSize(460, 420);
    // Reads the payments of this person alone, across periods, which is why each title starts with
    // its period.
    vista->mostrar(historialPagosProvider(persona.personalId), [pagos](const QList<PagoModel> &lista) { pagos->setFilas(lista); });
    col->addWidget(vista);
    dialogo->acciones({{QStringLiteral("Cerrar"), MarcoDialogo::Cancelar, "cerrar"}});
    co_await abrirDialogo(dialogo);
}

// ---- tab ----

Nomina::Nomina(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Nomina"));
    auto *columna = new QVBoxLayout(this);
    columna->setContentsMargins(0, 0, 0, 0);
    columna->setSpacing(0);

    cabecera_ = new CabeceraPeriodo(CabeceraPeriodo::Paso::mes);
    cabecera_->setContentsMargins(16, 12, 16, 4);
    generar_ = new QPushButton(QStringLiteral("Cargar sueldos del mes"));
    generar_->setObjectName(QStringLiteral("cargarSueldos"));
    generar_->setIcon(QIcon(iconoPixmap(QStringLiteral("playlist_add"), kMoradoNomina, 18)));
    cabecera_->agregar(generar_);
    QPointer<Nomina> self(this);
    connect(generar_, &QPushButton::clicked, this, [self]() {
        launch(self, [self]() -> QCoro::Task<> {
            if (self)
                co_await self->generarSueldos();
        });
    });

    auto *contenido = new QWidget;
    auto *c = new QVBoxLayout(contenido);
    c->setContentsMargins(16, 8, 16, 24);
    c->setSpacing(12);
    cifrasCaja_ = new QWidget;
    cifras_ = new Flujo(12, cifrasCaja_);
    c->addWidget(cifrasCaja_);
    nota_ = new QLabel;
    nota_->setObjectName(QStringLiteral("notaSinCargar"));
    nota_->setWordWrap(true);
    nota_->setTextFormat(Qt::PlainText);
    nota_->setProperty("secondary", true);
    c->addWidget(nota_);
    vacio_ = new QLabel(QStringLiteral("No hay personal activo."));
    vacio_->setObjectName(QStringLiteral("nominaVacia"));
    vacio_->setProperty("secondary", true);
    c->addWidget(vacio_);
    filas_ = new ModeloLista<FilaNomina>(
            [](const FilaNomina &f) -> QString {
                // The row's key: person, a separator, payment, the last part being empty in the
                // person's own row. The separator keeps different pairs apart: person "7" with
                // payment "12" and person "71" with payment "2" would otherwise both give "712".
                return f.persona.personalId + QChar(0x1F) + (f.pago ? f.pago->id : QString());
            },
            &Nomina::tarjeta, this);
    auto *tarjetas = new ListaTarjetas(DelegadoTarjeta::Estilo::fila);
    tarjetas->setObjectName(QStringLiteral("listaNomina"));
    tarjetas->setAjustada(true);
    tarjetas->setModel(filas_);
    lista_ = new VistaLista(tarjetas);
    connect(lista_, &VistaLista::accion, this, [this, tarjetas](int fila) {
        // Copied, not looked up again later: the list may be redrawn while the menu is open, and
        // the same index could then hold another payment.
        const FilaNomina f = filas_->fila(fila);
        auto *menu = new QMenu(this);
        menu->setObjectName(QStringLiteral("menuPago"));
        menu->setAttribute(Qt::WA_DeleteOnClose);
        for (const QString &o : opciones(f))
            connect(menu->addAction(o), &QAction::triggered, this, [this, f, o]() { elegir(f, o); });
        const QRect celda = tarjetas->visualRect(filas_->index(fila, 0));
        // The button is painted by the delegate and is no widget, so its place has to be computed
        // from the row's rectangle to open the menu under it. If there is no such rectangle, the
        // menu opens at the centre of the row.
        const QRect boton = DelegadoTarjeta::rectAccion(filas_->tarjeta(fila), DelegadoTarjeta::Estilo::fila, celda);
        menu->popup(tarjetas->viewport()->mapToGlobal(boton.isEmpty() ? celda.center() : boton.bottomLeft()));
    });
    // Choosing a row: a member's "Agregar pago", a pending payment's "Pagar", a paid one's "Editar".
    connect(lista_, &VistaLista::activada, this, [this](int fila) {
        const FilaNomina f = filas_->fila(fila);
        // `first()` needs a list that is not empty, and `opciones` returns at least two entries
        // for each kind of row.
        elegir(f, opciones(f).first());
    });
    c->addWidget(lista_);
    c->addStretch(1);
    auto *ancho = new QWidget;
    auto *centro = new QHBoxLayout(ancho);
    centro->setContentsMargins(0, 0, 0, 0);
    contenido->setMaximumWidth(960);
    centro->addWidget(contenido);
    centro->addStretch(0);

    vista_ = new VistaAsincrona(nuevoDesplazable(ancho), QStringLiteral("No pudimos cargar la nómina."));
    vista_->setCabecera(cabecera_);
    columna->addWidget(vista_, 1);
    // Another month shows the loading page, then that month's cards: each card posts to the
    // month it was read for (its own `periodo`).
    cabecera_->vincular(periodoNominaProvider);
    // `dibujar` runs with what the provider delivers, so the other methods never redraw by hand:
    // they invalidate `nominaProvider`.
    vista_->mostrar(nominaProvider, [this](const NominaModel &n) { dibujar(n); });
}

Nomina::~Nomina() = default;

QString Nomina::notaSinCargar(qint64 cuantos)
{
    // `dibujar` hides the label under this same limit, so the empty text takes up no room.
    if (cuantos < 1)
        return {};
    return cantidad(cuantos, QStringLiteral("persona"), QStringLiteral("personas"))
            + QStringLiteral(" sin nada cargado este mes. Con \"Cargar sueldos del mes\" se suma el sueldo "
                             "de quienes lo tienen en su ficha.");
}

QList<CifraNomina *> Nomina::cifras() const
{
    // The tiles are kept in no list of their own; they are found as direct children of the box,
    // which they become when `dibujar` adds them to its layout.
    return cifrasCaja_->findChildren<CifraNomina *>(Qt::FindDirectChildrenOnly);
}

QList<FilaNominaModel> Nomina::personas() const
{
    QList<FilaNominaModel> out;
    for (const FilaNomina &f : filas_->filas()) {
        // Only the rows without a payment are taken, so a person with two payments, who fills
        // three rows, comes out once.
        if (!f.pago)
            out << f.persona;
    }
    return out;
}

void Nomina::dibujar(const NominaModel &n)
{
    // The tiles are built anew on each draw; without emptying the layout first, a reload would add
    // three more.
    vaciarLayout(cifras_);
    cifras_->addWidget(new CifraNomina(QStringLiteral("Total del mes"), pesos(n.total), kMoradoNomina,
                                       QStringLiteral("wallet")));
    cifras_->addWidget(new CifraNomina(QStringLiteral("Pagado"), pesos(n.pagado), kVerdeNomina,
                                       QStringLiteral("check_circle")));
    cifras_->addWidget(new CifraNomina(QStringLiteral("Falta pagar"), pesos(n.pendiente),
                                       n.pendiente > 0 ? kRojoNomina : kGris, QStringLiteral("schedule")));
    nota_->setText(notaSinCargar(n.sinCargar));
    nota_->setVisible(n.sinCargar >= 1);
    vacio_->setVisible(n.data.isEmpty());
    // A person with a salary and an advance gives three rows: their own, then the two payments in
    // the order received. Each row carries its own copy of the person and the period, so an action
    // needs nothing but its row.
    QList<FilaNomina> filas;
    for (const FilaNominaModel &f : n.data) {
        filas << FilaNomina {f, n.periodo, std::nullopt};
        for (const PagoModel &p : f.pagos)
            filas << FilaNomina {f, n.periodo, p};
    }
    filas_->setFilas(filas);
}

void Nomina::aviso(const QString &texto)
{
    // A request can finish after the user has moved to another screen; the notice is then dropped
    // instead of appearing there.
    if (AppNavigator::muestra(this))
        SnackBar::showMessage(this, texto);
}

QCoro::Task<> Nomina::generarSueldos()
{
    state::Container *c = state::Container::current();
    // `recargar` may be called after the request, when the container could be gone, so it holds a
    // guarded pointer and does nothing in that case.
    QPointer<state::Container> contenedor(c);
    const QString periodo = periodoTexto(cabecera_->periodo()); // the month the header shows
    auto repo = c->read(personalRepositoryProvider);
    const std::function<void()> recargar = [contenedor]() {
        if (contenedor)
            contenedor->invalidate(nominaProvider);
    };
    const std::function<QString(qint64)> hecho = [](qint64 cuantos) -> QString {
        // Zero is a success with its own wording: nobody was left to add, as happens on repeating
        // the action in the same month.
        return cuantos == 0 ? QStringLiteral("Todos los que tienen sueldo cargado ya tienen el de este mes.")
                            : QStringLiteral("Se cargó el sueldo de ") + cantidad(cuantos, QStringLiteral("persona"), QStringLiteral("personas"))
                                      + QStringLiteral(", pendiente de pago.");
    };
    QCoro::Task<> tarea = contarYAvisar(this, repo->generarSueldos(periodo),
                                        QStringLiteral("No se pudieron cargar los sueldos: "), recargar, hecho);
    co_await std::move(tarea);
}

// Runs one change and then has the month read again. `operacion` is taken by value, so the
// function and what it captured stay alive in the frame until the awaited call ends.
QCoro::Task<> Nomina::accion(std::function<QCoro::Task<>()> operacion)
{
    QPointer<Nomina> self(this);
    QPointer<state::Container> contenedor(state::Container::current());
    try {
        // Called inside the `try` so that an error thrown while the task is being created is
        // caught as well as one thrown while awaiting it. Only `RequestError` is handled; anything
        // else reaches the caller.
        QCoro::Task<> tarea = operacion();
        co_await std::move(tarea);
    } catch (const RequestError &e) {
        const ValidationErrors errores = ValidationErrors::fromRequestError(e);
        // The first field error is preferred, being more specific than the general message.
        const QString t = errores.hasFieldErrors() ? errores.fieldErrors().first().second : errores.message();
        if (self)
            self->aviso(t);
        // After a refusal the list is left as it was, with no reload.
        co_return;
    }
    // Does not depend on `self`: the change has been made even if this widget is gone, and the
    // payroll held by the container is out of date either way.
    if (contenedor)
        contenedor->invalidate(nominaProvider);
}

QCoro::Task<> Nomina::refrescar()
{
    // Hands over the view's task without being a coroutine itself, so `this` is not used once the
    // task has been returned.
    return vista_->refrescar();
}
