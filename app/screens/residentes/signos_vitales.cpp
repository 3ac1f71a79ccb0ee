/*
 * Turns stored vital-sign controls into cards and runs the dialog that posts a new one. For
 * display, SignosVitales gives FilaSigno::tarjeta to the shared list, and the card takes its chips
 * and red marks from chips(). For entry, cargar() awaits FormSignos::pedir(), the dialog's save
 * handler reads the fields and posts them, and only a successful post accepts the dialog. That
 * acceptance comes back as true and makes cargar() invalidate the provider the list was built on,
 * so the tab never inserts the new control itself.
 */
#include "screens/residentes/signos_vitales.h"
#include "core/formato.h"

#include "core/theme/app_theme.h"
#include "core/async.h"
#include "core/form_values.h"
#include "core/navigation/app_navigator.h"
#include "core/network/validation_errors.h"
#include "core/theme/app_colors.h"
#include "core/widgets/campos.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/iconos.h"
#include "providers/quelvara_providers.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace {

// Plain text is forced because a QLabel otherwise guesses the format: a message holding markup
// would be rendered instead of shown as written. The error line of the dialog depends on this.
QLabel *textoSignos(const QString &t, const char *nombre = nullptr)
{
    auto *l = new QLabel(t);
    l->setTextFormat(Qt::PlainText);
    l->setWordWrap(true);
    if (nombre)
        l->setObjectName(QLatin1String(nombre));
    return l;
}

// A missing value becomes a dash, so a half-filled blood pressure still reads as a pair, for
// example "TA 150/–".
QString entero(const std::optional<qint64> &v)
{
    return v ? QString::number(*v) : QStringLiteral("–");
}

} // namespace

// ---- card ----

QList<ChipSigno> FilaSigno::chips(const SignoVitalModel &s)
{
    // Each test below asks whether the measure is present, not whether it is non-zero, so a stored
    // 0 still gets its chip.
    QList<ChipSigno> c;
    if (s.presionSistolica || s.presionDiastolica) {
        const qint64 max = s.presionSistolica.value_or(120);
        const qint64 min = s.presionDiastolica.value_or(80);
        c << ChipSigno {QStringLiteral("bloodtype"),
                        QStringLiteral("TA ") + entero(s.presionSistolica) + QLatin1Char('/') + entero(s.presionDiastolica),
                        max >= 140 || max < 90 || min >= 90 || min < 60};
    }
    // 50 and 100 themselves count as normal; 49 and 101 are marked.
    if (s.pulso)
        c << ChipSigno {QStringLiteral("favorite_border"), QString::number(*s.pulso) + QStringLiteral(" lpm"),
                        *s.pulso > 100 || *s.pulso < 50};
    // The limits differ at each end: 35.5 is normal, while 37.5 is already marked. The comparison
    // uses the stored number, not the text made for the chip.
    if (s.temperatura)
        c << ChipSigno {QStringLiteral("thermostat"), decimal(*s.temperatura, 1) + QStringLiteral(" °C"),
                        *s.temperatura >= 37.5 || *s.temperatura < 35.5};
    // Saturation has a lower limit only: 92 is normal, 91 is marked.
    if (s.saturacion)
        c << ChipSigno {QStringLiteral("air"), QStringLiteral("Sat ") + QString::number(*s.saturacion) + QLatin1Char('%'),
                        *s.saturacion < 92};
    if (s.glucemia)
        c << ChipSigno {QStringLiteral("water_drop"), QStringLiteral("Gluc ") + QString::number(*s.glucemia) + QStringLiteral(" mg/dl"),
                        *s.glucemia > 180 || *s.glucemia < 70};
    // Weight has no range here, so its chip is never marked.
    if (s.pesoKg)
        c << ChipSigno {QStringLiteral("monitor_weight"), decimal(*s.pesoKg, 1) + QStringLiteral(" kg"), false};
    return c;
}

// An abnormal chip gets the error tone; a normal one carries no tone at all, which leaves its look
// to the card.
DatosTarjeta FilaSigno::tarjeta(const SignoVitalModel &s)
{
    DatosTarjeta t {.titulo = fechaHora(s.tomadoAt)};
    if (s.nota)
        t.subtitulo = *s.nota;
    for (const ChipSigno &c : chips(s))
        t.chips << ChipTarjeta {c.texto, c.anormal ? std::optional(Tone::Error) : std::nullopt, c.icono};
    return t;
}

// ---- dialog ----

FormSignos::FormSignos(const QString &residenteId, QWidget *parent)
    : MarcoDialogo(QStringLiteral("Cargar control"), parent), residenteId_(residenteId)
{
    setObjectName(QStringLiteral("FormSignos"));
    QVBoxLayout *exterior = cuerpo();

    // The fields scroll when the window is too low for them.
    auto *scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *contenido = new QWidget;
    contenido->setFixedWidth(460);
    auto *col = new QVBoxLayout(contenido);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(10);
    struct Def
    {
        const char *clave;
        const char *etiqueta;
        const char *unidad;
        bool decimal;
    };
    // The table order is the order on screen. The keys must match the literals used in
    // cuerpoActual() and pedir(), because campo() returns null for an unknown key and both use the
    // result directly.
    static const Def defs[] = {{"presion_sistolica", "Máxima", "mmHg", false}, {"presion_diastolica", "Mínima", "mmHg", false},
                               {"pulso", "Pulso", "lpm", false},              {"temperatura", "Temperatura", "°C", true},
                               {"saturacion", "Saturación", "%", false},      {"glucemia", "Glucemia", "mg/dl", false},
                               {"peso_kg", "Peso", "kg", true}};
    QHBoxLayout *fila = nullptr;
    for (const Def &d : defs) {
        // A new row starts when there is none or the current one holds two fields, so the seven
        // measures fill rows of 2, 2, 2 and 1.
        if (!fila || fila->count() == 2) {
            fila = new QHBoxLayout;
            fila->setSpacing(12);
            col->addLayout(fila);
        }
        auto *c = new CampoTexto(QString::fromUtf8(d.etiqueta),
                                 OpcionesCampoTexto {.teclado = Teclado::Numero, .sufijo = QString::fromUtf8(d.unidad)});
        c->setObjectName(QLatin1String(d.clave));
        c->setProperty("decimal", d.decimal);
        campos_ << qMakePair(QLatin1String(d.clave), c);
        fila->addWidget(c, 1);
    }
    // The pointer still refers to the last row, where the weight stands alone; the stretch takes
    // the other half so that the field does not spread over the full width.
    fila->addStretch(1);
    auto *nota = new CampoTexto(QStringLiteral("Nota"));
    nota->setObjectName(QStringLiteral("nota"));
    campos_ << qMakePair(QStringLiteral("nota"), nota);
    col->addWidget(nota);
    error_ = textoSignos(QString(), "errorSignos");
    AppTheme::darRol(error_, {}, QStringLiteral("error"));
    error_->hide();
    col->addWidget(error_);
    col->addStretch(1);
    scroll->setWidget(contenido);
    // The minimum leaves room for the vertical scroll bar beside the fixed 460 of content, so its
    // appearance does not force sideways scrolling.
    scroll->setMinimumWidth(460 + scroll->verticalScrollBar()->sizeHint().width() + 8);
    exterior->addWidget(scroll, 1);

    const QList<QPushButton *> botones = acciones({{QStringLiteral("Cancelar"), Cancelar, "cancelarSignos"},
                                                   {QStringLiteral("Guardar"), Confirmar, "guardarSignos"}});
    cancelar_ = botones.first();
    guardar_ = botones.last();
    connect(guardar_, &QPushButton::clicked, this, &FormSignos::guardarControl);
    resize(560, 640);
}

// A linear search in insertion order; null when no field has the key.
CampoTexto *FormSignos::campo(const QString &clave) const
{
    for (const auto &[k, c] : campos_) {
        if (k == clave)
            return c;
    }
    return nullptr;
}

CuerpoSignos FormSignos::cuerpoActual() const
{
    auto t = [this](const char *clave) { return campo(QLatin1String(clave))->text(); };
    return CuerpoSignos {.presionSistolica = enteroONull(t("presion_sistolica")),
                         .presionDiastolica = enteroONull(t("presion_diastolica")),
                         .pulso = enteroONull(t("pulso")),
                         .temperatura = numeroONull(t("temperatura")),
                         .saturacion = enteroONull(t("saturacion")),
                         .glucemia = enteroONull(t("glucemia")),
                         .pesoKg = numeroONull(t("peso_kg")),
                         .nota = textoONull(t("nota"))};
}

void FormSignos::guardarControl()
{
    // The disabled button stops a second click, but this method is public, so the flag also stops
    // direct calls while a post is pending.
    if (guardando_)
        return;
    guardando_ = true;
    guardar_->setEnabled(false);
    error_->hide();
    // The fields are read before the coroutine starts, so edits made during the wait do not change
    // what is posted.
    const CuerpoSignos cuerpo = cuerpoActual();
    auto repo = state::Container::current()->read(quelvaraRepositoryProvider);
    const QString id = residenteId_;
    QPointer<FormSignos> self(this);
    launch(this, [self, repo, id, cuerpo]() -> QCoro::Task<> {
        std::optional<ValidationErrors> errores;
        try {
            co_await repo->crearSigno(id, cuerpo);
        } catch (const std::exception &e) {
            errores = ValidationErrors::fromException(e);
        }
        // The dialog may have been closed or destroyed during the wait. This check must come
        // before any use of its members, on success and failure alike.
        if (!self || !self->isVisible())
            co_return;
        self->guardando_ = false;
        self->guardar_->setEnabled(true);
        // Accepting is what makes pedir() return true. After a failure the dialog stays open with
        // its values, and the button is enabled again for another try.
        if (!errores) {
            self->accept();
            co_return;
        }
        // The first field message in the reply's order, else the general one.
        const auto &campos = errores->fieldErrors();
        self->error_->setText(campos.isEmpty() ? errores->message() : campos.first().second);
        self->error_->show();
    });
}

// The id is taken by value because a coroutine may outlive the caller's string; a reference could
// dangle after the first wait.
QCoro::Task<bool> FormSignos::pedir(QWidget *parent, QString residenteId)
{
    QPointer<FormSignos> d = new FormSignos(residenteId, parent ? parent->window() : nullptr);
    const int r = co_await abrirDialogo(d, d->campo(QStringLiteral("presion_sistolica"))->editor());
    // The dialog is a child of the parent's window when there is one, and may be destroyed with it
    // while open; the guarded pointer is then null and there is nothing left to delete.
    if (d)
        d->deleteLater();
    co_return r == QDialog::Accepted;
}

// ---- tab ----

SignosVitales::SignosVitales(const QString &residenteId, QWidget *parent) : PestanaClinica(residenteId, 900, parent)
{
    setObjectName(QStringLiteral("SignosVitales"));
    auto *cabecera = new QHBoxLayout;
    auto *titulo = textoSignos(QStringLiteral("Controles"));
    AppTheme::darRol(titulo, QStringLiteral("tituloSeccion"));
    cabecera->addWidget(titulo, 1);
    auto *botonCargar = new QPushButton(QStringLiteral("Cargar control"));
    botonCargar->setObjectName(QStringLiteral("cargarControl"));
    botonCargar->setProperty("class", QStringLiteral("primary"));
    botonCargar->setIcon(QIcon(iconoPixmap(QStringLiteral("add"), Qt::white, 18)));
    connect(botonCargar, &QPushButton::clicked, this, &SignosVitales::cargar);
    cabecera->addWidget(botonCargar);
    columna()->addLayout(cabecera);
    // The provider is keyed by the resident's id, and cargar() must invalidate it with the same
    // key for this list to be read again.
    listarTarjetas<SignoVitalModel>(signosProvider(residenteId), QStringLiteral("No pudimos cargar los controles."),
                                    QStringLiteral("Todavía no hay controles."),
                                    [](const SignoVitalModel &s) { return s.id; }, &FilaSigno::tarjeta);
    columna()->addStretch(1);
}

// Emptiness is only consulted once content has arrived, so a list that is still loading or has
// failed is not reported as "vacio".
QString SignosVitales::estado() const
{
    switch (vista()->estado()) {
    case VistaAsincrona::Estado::cargando:
        return QStringLiteral("cargando");
    case VistaAsincrona::Estado::error:
        return QStringLiteral("error");
    case VistaAsincrona::Estado::contenido:
        break;
    }
    return listaTarjetas()->vacia() ? QStringLiteral("vacio") : QStringLiteral("lista");
}

void SignosVitales::cargar()
{
    // The id is copied so that nothing needs to be read from the tab once the dialog has closed.
    const QString id = residenteId();
    QPointer<SignosVitales> self(this);
    launch(this, [self, id]() -> QCoro::Task<> {
        QCoro::Task<bool> dialogo = FormSignos::pedir(self, id);
        const bool guardado = co_await std::move(dialogo);
        // A cancelled dialog leaves the list as it is. The container is looked up after the wait,
        // and without one the refresh is skipped.
        if (guardado) {
            if (state::Container *c = state::Container::current())
                c->invalidate(signosProvider(id));
        }
    });
}
