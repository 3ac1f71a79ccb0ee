/*
 * Edits one prescription, or creates one when none is given, and returns true to the screen that
 * opened it once the save succeeds. The constructor copies the prescription into the fields and
 * into members for what no text field holds: catalogue id, route, times and dates. The handlers
 * keep those members current, and cuerpoActual joins them with the texts into the body that
 * guardar sends. The time chips are a drawing of horarios_: each change goes through
 * marcarHorario, which updates the list and redraws them all.
 */
#include "screens/residentes/prescripcion_form_screen.h"

#include "core/theme/app_theme.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/form_values.h"
#include "core/navigation/app_navigator.h"
#include "core/theme/app_colors.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/campos.h"
#include "core/widgets/centered_column.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/primary_button.h"
#include "providers/quelvara_providers.h"
#include "core/widgets/lineas_error.h"
#include "screens/residentes/widgets/buscadores.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTimeEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// The fields that have their own red line. The constructor creates a line for each key and
// registers it with the save action under the same key; a new key also needs its place in the
// layout and its control in the table at the end of the constructor.
const QStringList kClavesError {QStringLiteral("medicamento"), QStringLiteral("horarios"), QStringLiteral("hasta")};
const QString kNotaLibre = QStringLiteral("Buscalo en el vademécum o escribilo");
const QString kNotaCatalogo = QStringLiteral("Del vademécum");

// A small window-modal dialog with a time field; the picked time, or none when cancelled.
QCoro::Task<std::optional<QTime>> elegirHora(QWidget *parent, QTime inicial)
{
    // The dialog belongs to the window and can be destroyed with it during the wait, hence the
    // guarded pointer.
    QPointer<MarcoDialogo> d = new MarcoDialogo(QStringLiteral("Otro horario"), parent ? parent->window() : nullptr);
    d->setObjectName(QStringLiteral("dialogoHora"));
    auto *hora = new QTimeEdit(inicial);
    hora->setObjectName(QStringLiteral("hora"));
    hora->setAccessibleName(QStringLiteral("Hora"));
    hora->setDisplayFormat(QStringLiteral("HH:mm"));
    d->cuerpo()->addWidget(hora);
    d->acciones({{QStringLiteral("Cancelar")}, {QStringLiteral("Aceptar"), MarcoDialogo::Primaria, "aceptarHora"}});
    const int r = co_await abrirDialogo(d, hora);
    std::optional<QTime> elegida;
    // The time field lives inside the dialog, so it may be read only while the dialog still
    // exists.
    if (d && r == QDialog::Accepted)
        elegida = hora->time();
    if (d)
        d->deleteLater();
    co_return elegida;
}

} // namespace

const QStringList &PrescripcionFormScreen::vias()
{
    // "Otra" has to stay in this list, because the constructor falls back to its position for a
    // route it does not find.
    static const QStringList v {QStringLiteral("Oral"),        QStringLiteral("Sublingual"), QStringLiteral("Subcutánea"),
                                QStringLiteral("Intramuscular"), QStringLiteral("Endovenosa"), QStringLiteral("Tópica"),
                                QStringLiteral("Inhalatoria"), QStringLiteral("Oftálmica"),  QStringLiteral("Otra")};
    return v;
}

const QStringList &PrescripcionFormScreen::horariosFijos()
{
    // Built once: every two hours from "06:00" to "22:00", nine in all. The padding to two digits
    // matters, since chips() sorts these as text and contains() compares them with the times
    // picked by hand.
    static const QStringList h = []() {
        QStringList l;
        for (int hora = 6; hora <= 22; hora += 2)
            l << QStringLiteral("%1:00").arg(hora, 2, 10, QLatin1Char('0'));
        return l;
    }();
    return h;
}

// Writes a number for a text field without padding, so 12.0 becomes "12" and 2.5 becomes "2.5".
// The decimal sign is a point whatever the system's language.
QString PrescripcionFormScreen::cantidad(double valor)
{
    // Every significant digit: an unrelated edit sends back the value as it was stored.
    return QString::number(valor, 'g', 15);
}

// The base class is initialised before the members, so the title can still test `p` before it is
// moved into p_.
PrescripcionFormScreen::PrescripcionFormScreen(const QString &residenteId, std::optional<PrescripcionModel> p,
                                               QWidget *parent)
    : AppScaffold(p ? QStringLiteral("Editar indicación") : QStringLiteral("Nueva indicación"), new QWidget, {}, parent),
      residenteId_(residenteId), p_(std::move(p))
{
    setObjectName(QStringLiteral("PrescripcionFormScreen"));
    // An empty model stands in for a new prescription, so most fields are filled the same way in
    // both cases. Where its default would be wrong, as with the start date or the units per dose,
    // the code asks p_ instead.
    const PrescripcionModel m = p_.value_or(PrescripcionModel {});
    medicamentoId_ = p_ ? m.medicamentoId : std::nullopt;
    viaElegida_ = m.via && !m.via->isEmpty() ? *m.via : QStringLiteral("Oral");
    // Repeated times are dropped, so each one has a single chip and is sent once. marcarHorario
    // keeps the list free of duplicates afterwards.
    for (const QString &h : m.horarios) {
        if (!horarios_.contains(h))
            horarios_ << h;
    }
    desdeFecha_ = p_ ? m.desde.date() : appClock().now().date();
    hastaFecha_ = m.hasta ? std::optional(m.hasta->date()) : std::nullopt;

    auto *pagina = new ColumnaCentrada(720, {.margenes = QMargins(16, 16, 16, 32), .desplazable = true,
                                             .vertical = ColumnaCentrada::Vertical::Arriba});
    auto *outer = new QVBoxLayout(cuerpo());
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(pagina);
    QVBoxLayout *col = pagina->column();
    col->setSpacing(10);

    // Creates a text field and files it under its key. cuerpoActual looks it up by the same key
    // and uses the result unchecked, so a key changed here must change there too.
    auto texto = [this](const QString &clave, const QString &etiqueta, const QString &valor, OpcionesCampoTexto o = {}) {
        auto *c = new CampoTexto(etiqueta, std::move(o));
        c->setObjectName(QStringLiteral("campo_") + clave);
        c->setText(valor);
        campos_.insert(clave, c);
        return c;
    };
    for (const QString &clave : kClavesError)
        errorLineas_.insert(clave, lineaRoja(QStringLiteral("error_") + clave));

    auto *medicamento = texto(QStringLiteral("medicamento"), QStringLiteral("Medicamento *"), m.medicamento,
                              {.ayuda = kNotaLibre});
    // The help line under the field doubles as the note telling whether the medicine comes from
    // the catalogue. The search by name can find nothing, so each later use checks the pointer.
    notaMedicamento_ = medicamento->findChild<QLabel *>(QStringLiteral("campoAyuda"));
    auto *vademecum = new QPushButton(QStringLiteral("Vademécum"));
    vademecum->setObjectName(QStringLiteral("botonVademecum"));
    vademecum->setProperty("class", QStringLiteral("tonal"));
    vademecum->setIcon(QIcon(iconoPixmap(QStringLiteral("search"), QColor::fromRgba(AppColors::purple), 18)));
    connect(vademecum, &QPushButton::clicked, this, &PrescripcionFormScreen::buscar);
    auto *filaMedicamento = new QHBoxLayout;
    filaMedicamento->setSpacing(12);
    filaMedicamento->addWidget(medicamento, 1);
    filaMedicamento->addWidget(vademecum, 0, Qt::AlignTop);
    filaMedicamento->setContentsMargins(0, 0, 0, 0);
    col->addLayout(filaMedicamento);
    col->addWidget(errorLineas_.value(QStringLiteral("medicamento")));

    via_ = new QComboBox;
    via_->setObjectName(QStringLiteral("via"));
    via_->addItems(vias());
    // A stored route outside the list is shown as "Otra" but kept in viaElegida_: with "Rectal",
    // indexOf gives -1, the box shows "Otra", and saving without touching it still sends "Rectal".
    const int i = vias().indexOf(viaElegida_);
    via_->setCurrentIndex(i >= 0 ? i : vias().indexOf(QStringLiteral("Otra")));
    // activated fires only when the user picks an entry, even the one already shown, so filling
    // the box from code never overwrites the stored route.
    connect(via_, &QComboBox::activated, this, [this](int i) { viaElegida_ = via_->itemText(i); });
    auto *viaCaja = new QWidget;
    auto *viaCol = new QVBoxLayout(viaCaja);
    viaCol->setContentsMargins(0, 0, 0, 0);
    viaCol->setSpacing(4);
    auto *viaEtiqueta = new QLabel(QStringLiteral("Vía"));
    viaEtiqueta->setObjectName(QStringLiteral("campoEtiqueta"));
    viaCol->addWidget(viaEtiqueta);
    viaCol->addWidget(via_);
    viaCol->addStretch(1);
    col->addLayout(filaDeDos(texto(QStringLiteral("dosis"), QStringLiteral("Dosis"), m.dosis.value_or(QString()),
                              {.ayuda = QStringLiteral("Ej.: 1 comprimido, 10 gotas, 50 mg")}),
                        viaCaja, 3, 2));

    auto *titulo = new QLabel(QStringLiteral("Horarios *"));
    AppTheme::darRol(titulo, QStringLiteral("negrita"));
    titulo->setContentsMargins(0, 6, 0, 0);
    col->addWidget(titulo);
    chips_ = new QWidget;
    chips_->setObjectName(QStringLiteral("chipsHorarios"));
    flujo_ = new Flujo(8, 8, chips_);
    col->addWidget(chips_);
    col->addWidget(errorLineas_.value(QStringLiteral("horarios")));

    const QDate primero(2020, 1, 1);
    desde_ = new CampoFecha(
            QStringLiteral("Desde"), desdeFecha_,
            [this](std::optional<QDate> d) {
                // The start cannot be removed: a cleared date keeps the one before.
                if (d)
                    desdeFecha_ = *d;
                // Puts the kept date back in the field, which would otherwise not match the one
                // that will be sent.
                desde_->setValor(desdeFecha_);
            },
            primero);
    desde_->setObjectName(QStringLiteral("desde"));
    hasta_ = new CampoFecha(
            QStringLiteral("Hasta (opcional)"), hastaFecha_,
            [this](std::optional<QDate> d) {
                // Unlike the start, the end may be removed; an empty value means the prescription
                // has no end date.
                hastaFecha_ = d;
                hasta_->setValor(d);
            },
            primero);
    hasta_->setObjectName(QStringLiteral("hasta"));
    col->addLayout(filaDeDos(desde_, hasta_));
    col->addWidget(errorLineas_.value(QStringLiteral("hasta")));

    col->addWidget(texto(QStringLiteral("indicaciones"), QStringLiteral("Indicaciones"), m.indicaciones.value_or(QString()),
                         {.ayuda = QStringLiteral("Ej.: Con las comidas, triturado")}));
    auto *nota = new QLabel(QStringLiteral(
            "Stock (opcional): si lo cargás, se descuenta con cada toma y te avisa cuando quedan 3 días."));
    nota->setWordWrap(true);
    nota->setProperty("secondary", true);
    col->addWidget(nota);
    // A new prescription starts with an empty stock and one unit per dose; an existing one shows
    // its own figures, with the stock left empty when it has none.
    col->addLayout(filaDeDos(texto(QStringLiteral("stock"), QStringLiteral("Unidades en stock"),
                              m.stockUnidades ? cantidad(*m.stockUnidades) : QString(), {.teclado = Teclado::Numero}),
                        texto(QStringLiteral("por_toma"), QStringLiteral("Unidades por toma"),
                              p_ ? cantidad(m.unidadesPorToma) : QStringLiteral("1"), {.teclado = Teclado::Numero})));

    general_ = lineaRoja(QStringLiteral("errorGeneral"));
    col->addWidget(general_);
    boton_ = new PrimaryButton(QStringLiteral("Guardar indicación"), [this]() { guardar(); });
    boton_->setObjectName(QStringLiteral("guardarIndicacion"));
    boton_->setIcon(QIcon(iconoPixmap(QStringLiteral("check"), Qt::white, 18)));
    col->addSpacing(8);
    col->addWidget(boton_);

    guardar_ = new AccionGuardar(this, boton_);
    // Messages that belong to no single field go to the line above the button.
    guardar_->general(enLinea(general_));
    const QHash<QString, QWidget *> controles {{QStringLiteral("medicamento"), medicamento},
                                              {QStringLiteral("horarios"), chips_},
                                              {QStringLiteral("hasta"), hasta_}};
    // Ties each key's red line to the control it speaks about, so an error reported under
    // "horarios", for example, lands below the chips.
    for (auto it = errorLineas_.cbegin(); it != errorLineas_.cend(); ++it)
        guardar_->campo(it.key(), enLinea(it.value()), controles.value(it.key()));

    if (medicamentoId_ && notaMedicamento_)
        notaMedicamento_->setText(kNotaCatalogo);
    dibujarChips();
}

PrescripcionFormScreen::~PrescripcionFormScreen() = default;

QStringList PrescripcionFormScreen::chips() const
{
    // Joins the fixed times with the chosen ones that are not among them. A time such as "08:30"
    // comes only from horarios_, so once unticked it disappears at the next redraw, while a fixed
    // one stays as an unticked chip.
    QStringList todos = horariosFijos();
    for (const QString &h : horarios_) {
        if (!todos.contains(h))
            todos << h;
    }
    // Sorting as text gives the order of the day because the times are written as HH:mm: "08:30"
    // falls between "08:00" and "10:00".
    std::sort(todos.begin(), todos.end());
    return todos;
}

void PrescripcionFormScreen::dibujarChips()
{
    // Taking an item out of the layout does not delete its widget, so both are deleted here;
    // otherwise the old chips would stay visible on the panel.
    while (QLayoutItem *item = flujo_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    for (const QString &h : chips()) {
        auto *chip = new QPushButton(h, chips_);
        chip->setObjectName(QStringLiteral("chipHora"));
        chip->setProperty("class", QStringLiteral("chip"));
        chip->setCheckable(true);
        // Set before toggled is connected. The other way round, drawing a ticked chip would itself
        // queue marcarHorario, which redraws, and the chips would be rebuilt without end.
        chip->setChecked(horarios_.contains(h));
        chip->setAutoDefault(false);
        connect(chip, &QPushButton::toggled, this, [this, h](bool marcado) {
            // Redrawn after the click has ended: the chip being clicked goes with the redraw.
            QMetaObject::invokeMethod(this, [this, h, marcado]() { marcarHorario(h, marcado); }, Qt::QueuedConnection);
        });
        flujo_->addWidget(chip);
    }
    auto *otro = new QPushButton(QStringLiteral("Otro"), chips_);
    otro->setObjectName(QStringLiteral("chipOtro"));
    otro->setProperty("class", QStringLiteral("chip"));
    otro->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), QColor::fromRgba(AppColors::purple), 16)));
    otro->setAutoDefault(false);
    connect(otro, &QPushButton::clicked, this, &PrescripcionFormScreen::otroHorario);
    flujo_->addWidget(otro);
    // The number of chips may have changed, and with it the height the panel needs.
    chips_->updateGeometry();
}

void PrescripcionFormScreen::marcarHorario(const QString &horario, bool marcado)
{
    // New times go at the end, so horarios_ keeps the order in which they were ticked and only the
    // chips are sorted. Adding a time that is already there changes nothing.
    if (marcado && !horarios_.contains(horario))
        horarios_ << horario;
    else if (!marcado)
        horarios_.removeAll(horario);
    dibujarChips();
}

void PrescripcionFormScreen::otroHorario()
{
    QPointer<PrescripcionFormScreen> self(this);
    launch(this, [self]() -> QCoro::Task<> {
        // The dialog opens at 09:00, which is not one of the fixed times.
        QCoro::Task<std::optional<QTime>> dialogo = elegirHora(self, QTime(9, 0));
        const std::optional<QTime> hora = co_await std::move(dialogo);
        // The form may have been closed during the wait, and a cancelled dialog gives no time;
        // either way there is nothing to mark.
        if (!self || !hora)
            co_return;
        // The same format as the fixed times, so picking 08:00 here ticks the existing chip
        // instead of adding a second one.
        self->marcarHorario(hora->toString(QStringLiteral("HH:mm")), true);
    });
}

void PrescripcionFormScreen::buscar()
{
    QPointer<PrescripcionFormScreen> self(this);
    launch(this, [self]() -> QCoro::Task<> {
        QCoro::Task<std::optional<MedicamentoCatalogoModel>> dialogo = BuscadorMedicamento::pedir(self);
        const std::optional<MedicamentoCatalogoModel> m = co_await std::move(dialogo);
        // Same check as in otroHorario: without the form or a chosen medicine, the fields stay as
        // they were.
        if (!self || !m)
            co_return;
        self->elegirMedicamento(*m);
    });
}

void PrescripcionFormScreen::elegirMedicamento(const MedicamentoCatalogoModel &m)
{
    // The visible name joins brand and presentation: "Ibuprofeno" with "400 mg" gives "Ibuprofeno
    // 400 mg"; with no presentation the brand stands alone.
    QString nombre = m.nombreComercial;
    if (m.presentacion && !m.presentacion->isEmpty())
        nombre += QLatin1Char(' ') + *m.presentacion;
    campos_.value(QStringLiteral("medicamento"))->setText(nombre);
    // An id of 0 counts as no catalogue entry: the name is kept as free text, no id is sent, and
    // the note goes back to the one for a typed medicine.
    medicamentoId_ = m.id == 0 ? std::nullopt : std::optional(m.id);
    if (notaMedicamento_)
        notaMedicamento_->setText(medicamentoId_ ? kNotaCatalogo : kNotaLibre);
}

CuerpoPrescripcion PrescripcionFormScreen::cuerpoActual() const
{
    auto valor = [this](const QString &clave) { return campos_.value(clave)->text(); };
    CuerpoPrescripcion c;
    c.medicamentoId = medicamentoId_;
    c.medicamento = valor(QStringLiteral("medicamento")).trimmed();
    c.dosis = textoONull(valor(QStringLiteral("dosis")));
    // The route comes from the member and not from the box, which may be showing "Otra" in place
    // of a stored route that is not in its list.
    c.via = viaElegida_;
    c.horarios = horarios_;
    c.desde = desdeFecha_;
    c.hasta = hastaFecha_;
    c.indicaciones = textoONull(valor(QStringLiteral("indicaciones")));
    c.stockUnidades = numeroONull(valor(QStringLiteral("stock")));
    c.unidadesPorToma = numeroONull(valor(QStringLiteral("por_toma")));
    return c;
}

void PrescripcionFormScreen::guardar()
{
    // The body is a snapshot taken before the request starts, so anything typed while it is
    // running does not change what is sent.
    const CuerpoPrescripcion cuerpo = cuerpoActual();
    auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
    // The presence of an id decides the call: with one the prescription is edited, without one a
    // new one is created for the resident.
    const std::optional<QString> id = p_ ? std::optional(p_->id) : std::nullopt;
    const QString residenteId = residenteId_;
    guardar_->ejecutarYCerrar([repo, id, residenteId, cuerpo]() -> QCoro::Task<QVariant> {
        if (id)
            co_await repo->editarPrescripcion(*id, cuerpo);
        else
            co_await repo->crearPrescripcion(residenteId, cuerpo);
        // Reached only when the service accepted the call, since a failure leaves by exception.
        // This true is what makes the medication tab read its list again.
        co_return QVariant(true);
    });
}
