/*
 * Builds the incident form and runs its save as a coroutine over the repository. Clicks on the
 * chips go through setTipo and setGravedad, which keep the chosen keys beside the checked state,
 * and guardar turns those keys and the fields into one request body. The progress of a save lives
 * in creada_ and subidas_, which outlast a failed attempt and let the next guardar resume instead
 * of starting again. Since the dialog can be closed during any await, the coroutines hold it
 * through a QPointer and test it after resuming.
 */
#include "screens/residentes/widgets/form_incidencia.h"

#include "core/theme/app_theme.h"
#include "core/async.h"
#include "core/network/validation_errors.h"
#include "core/theme/app_colors.h"
#include "core/widgets/campos.h"
#include "core/formato.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "providers/quelvara_providers.h"
#include "screens/comun/anotaciones.h"
#include "core/widgets/dialogos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Makes one checkable chip. Its key travels in the "clave" property, which marcar() compares
// later, so the visible label can change freely. The button has no parent until a layout takes it.
QPushButton *chipIncidencia(const QString &texto, const QString &clave, const char *nombre, bool marcado)
{
    auto *b = new QPushButton(texto);
    b->setObjectName(QLatin1String(nombre));
    b->setProperty("class", QStringLiteral("chip"));
    b->setProperty("clave", clave);
    b->setCheckable(true);
    b->setChecked(marcado);
    return b;
}

// Checks the chip that carries the key, so a choice set from code looks the same as a click. The
// group is exclusive by default: checking one chip unchecks the previous one, and a key that no
// chip carries leaves the previous chip checked.
void marcar(QButtonGroup *grupo, const QString &clave)
{
    for (QAbstractButton *b : grupo->buttons())
        b->setChecked(b->property("clave").toString() == clave);
}

} // namespace

FormIncidencia::FormIncidencia(const QString &residenteId, QWidget *parent)
    : MarcoDialogo(QStringLiteral("Registrar incidencia"), parent), residenteId_(residenteId)
{
    setObjectName(QStringLiteral("FormIncidencia"));
    setFixedWidth(480);
    QVBoxLayout *exterior = cuerpo();

    auto *contenido = new QWidget;
    auto *col = new QVBoxLayout(contenido);
    col->setContentsMargins(0, 0, 4, 0);
    col->setSpacing(12);

    auto *filaTipos = new QWidget;
    auto *tiposFila = new Flujo(8, filaTipos);
    tipos_ = new QButtonGroup(this);
    // The member initialisers have already run, so the chip whose key is "caida" starts checked;
    // the severity loop below does the same with "leve".
    for (const Vocablo &v : tiposIncidencia()) {
        auto *b = chipIncidencia(v.etiqueta, v.clave, "chipTipoIncidencia", v.clave == tipo_);
        tipos_->addButton(b);
        // The slot runs long after the loop, so it captures its own copy of the key and not the
        // loop's reference.
        const QString clave = v.clave;
        connect(b, &QPushButton::clicked, this, [this, clave]() { setTipo(clave); });
        tiposFila->addWidget(b);
    }
    col->addWidget(filaTipos);

    auto *segmentos = new QHBoxLayout;
    segmentos->setSpacing(0);
    gravedades_ = new QButtonGroup(this);
    for (const Vocablo &v : gravedades()) {
        auto *b = chipIncidencia(v.etiqueta, v.clave, "segmentoGravedad", v.clave == gravedad_);
        gravedades_->addButton(b);
        const QString clave = v.clave;
        connect(b, &QPushButton::clicked, this, [this, clave]() { setGravedad(clave); });
        segmentos->addWidget(b, 1);
    }
    col->addLayout(segmentos);

    quePaso_ = new CampoTexto(QStringLiteral("Qué pasó *"), {.lineas = 3});
    quePaso_->setObjectName(QStringLiteral("campoQuePaso"));
    col->addWidget(quePaso_);
    queSeHizo_ = new CampoTexto(QStringLiteral("Qué se hizo"), {.lineas = 2});
    queSeHizo_->setObjectName(QStringLiteral("campoQueSeHizo"));
    col->addWidget(queSeHizo_);
    familia_ = new QCheckBox(QStringLiteral("Ya se avisó a la familia"));
    familia_->setObjectName(QStringLiteral("familiaAvisada"));
    col->addWidget(familia_);
    // These are the widgets guardar() disables once the incident exists. Disabling filaTipos
    // covers its chips, but the severity buttons sit in a bare layout and have to be added one by
    // one. The photo button stays out because photos can still be sent then.
    datosIncidencia_ << filaTipos << quePaso_ << queSeHizo_ << familia_;
    for (QAbstractButton *b : gravedades_->buttons())
        datosIncidencia_ << b;

    fotos_ = new QPushButton(QStringLiteral("Agregar fotos"));
    fotos_->setObjectName(QStringLiteral("agregarFotos"));
    fotos_->setProperty("class", QStringLiteral("outlined"));
    fotos_->setIcon(QIcon(iconoPixmap(QStringLiteral("add_a_photo"), QColor::fromRgba(AppColors::purple), 18, 2.0)));
    connect(fotos_, &QPushButton::clicked, this, &FormIncidencia::elegirFotos);
    col->addWidget(fotos_, 0, Qt::AlignLeft);

    error_ = new QLabel;
    error_->setObjectName(QStringLiteral("errorIncidencia"));
    // The text can come from a failed request, so it is shown literally and never read as rich
    // text.
    error_->setTextFormat(Qt::PlainText);
    error_->setWordWrap(true);
    AppTheme::darRol(error_, {}, QStringLiteral("error"));
    error_->hide();
    col->addWidget(error_);
    col->addStretch(1);

    // Only the rows scroll; the action buttons are added outside this area. The height is measured
    // after every row is in place: a hint of 430 gives a minimum of 486, while 520 would give 576
    // and stops at 560.
    desplazable_ = new QScrollArea;
    desplazable_->setWidgetResizable(true);
    desplazable_->setFrameShape(QFrame::NoFrame);
    desplazable_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    desplazable_->setWidget(contenido);
    // Room for everything and a two-line error, as far as a low window allows.
    desplazable_->setMinimumHeight(qMin(contenido->sizeHint().height() + 56, 560));
    exterior->addWidget(desplazable_, 1);

    // guardar_ is taken as the last button returned, so "Guardar" has to stay last in this list.
    guardar_ = acciones({{QStringLiteral("Cancelar")}, {QStringLiteral("Guardar"), Confirmar, "guardarIncidencia"}})
                       .last();
    connect(guardar_, &QPushButton::clicked, this, [this]() { guardar(); });
}

void FormIncidencia::setTipo(const QString &tipo)
{
    tipo_ = tipo;
    marcar(tipos_, tipo);
}

void FormIncidencia::setGravedad(const QString &gravedad)
{
    gravedad_ = gravedad;
    marcar(gravedades_, gravedad);
}

// Asks isHidden() and not isVisible(), because a line that was never hidden counts as not visible
// while the dialog itself is not on screen.
QString FormIncidencia::error() const
{
    return error_->isHidden() ? QString() : error_->text();
}

// An empty text clears and hides the line. Any other text is scrolled into view, as the line sits
// at the bottom of the scrolling rows.
void FormIncidencia::mostrarError(const QString &texto)
{
    error_->setText(texto);
    error_->setVisible(!texto.isEmpty());
    if (!texto.isEmpty())
        desplazable_->ensureWidgetVisible(error_);
}

void FormIncidencia::setGuardando(bool guardando)
{
    guardando_ = guardando;
    guardar_->setEnabled(!guardando);
}

void FormIncidencia::elegirFotos()
{
    QPointer<FormIncidencia> self(this);
    launch(this, [self]() -> QCoro::Task<> {
        QList<appservices::PickedFile> elegidas;
        try {
            QCoro::Task<QList<appservices::PickedFile>> pedido = appservices::fileSelector().openFiles(
                    QStringLiteral("Agregar fotos"),
                    {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("webp"),
                     QStringLiteral("heic")});
            elegidas = co_await std::move(pedido);
        } catch (const AppError &e) {
            if (self)
                self->mostrarError(e.message());
            co_return;
        }
        // An empty list means nothing was chosen, so the earlier choice and its upload marks stay.
        if (!self || elegidas.isEmpty())
            co_return;
        // subidas_ holds positions in the old list, so it is cleared together with the
        // replacement; otherwise new photos at those positions would be skipped as already sent.
        self->elegidas_ = elegidas;
        self->subidas_.clear();
        self->fotos_->setText(cantidad(elegidas.size(), QStringLiteral("foto elegida"), QStringLiteral("fotos elegidas")));
    });
}

// Validates, then creates and uploads in one coroutine. It accepts the dialog only when the whole
// sequence ends without a request error; after a failure the dialog stays open for another try.
void FormIncidencia::guardar()
{
    if (guardando_)
        return;
    const QString descripcion = quePaso_->text().trimmed();
    if (descripcion.isEmpty()) {
        mostrarError(QStringLiteral("Contá qué pasó."));
        return;
    }
    // This exit comes before setGuardando(true), so the button is not left disabled with no
    // request running.
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    setGuardando(true);
    mostrarError(QString());
    auto repo = contenedor->read(quelvaraRepositoryProvider);
    const QString acciones = queSeHizo_->text().trimmed();
    // Both texts are trimmed first, so a "Qué se hizo" of spaces alone is sent as no value, not as
    // an empty string.
    CuerpoIncidencia cuerpo {tipo_, gravedad_, descripcion,
                             acciones.isEmpty() ? std::nullopt : std::optional<QString>(acciones),
                             familia_->isChecked()};
    const QString leyenda = QStringLiteral("Incidencia: ") + etiquetaDe(tiposIncidencia(), tipo_).value_or(tipo_);
    QPointer<FormIncidencia> self(this);
    launch(this, [self, repo, cuerpo, leyenda]() -> QCoro::Task<> {
        try {
            // A retry after a failed photo finds creada_ set and skips this step, so the incident
            // is not created twice.
            if (!self->creada_) {
                const IncidenciaModel nueva = co_await repo->crearIncidencia(self->residenteId_, cuerpo);
                if (!self)
                    co_return;
                self->creada_ = nueva.id;
                self->subidas_.clear();
            }
            // The photos go one after another; each one sent is remembered, so that a retry after a
            // failure sends only the rest.
            for (int i = 0; self && i < self->elegidas_.size(); ++i) {
                const appservices::PickedFile foto = self->elegidas_.at(i);
                // With three photos where the second fails, subidas_ is {0}; the next save skips
                // position 0 and sends 1 and 2. A file with no bytes is passed over.
                if (foto.bytes.isEmpty() || self->subidas_.contains(i))
                    continue;
                const QString residente = self->residenteId_;
                const QString incidencia = *self->creada_;
                co_await repo->subirAdjunto(residente, foto.bytes, leyenda, foto.name, incidencia);
                if (self)
                    self->subidas_.insert(i);
            }
        } catch (const RequestError &e) {
            if (!self)
                co_return;
            QString texto = ValidationErrors::fromRequestError(e).message();
            // If creating the incident failed, creada_ is empty and the fields stay editable, so
            // the next save sends what they hold then.
            if (self->creada_) {
                // What is written stays as it went; only the photos are left to send.
                texto += QStringLiteral(" La incidencia ya quedó registrada: tocá Guardar para reintentar las fotos.");
                for (QWidget *w : self->datosIncidencia_)
                    w->setEnabled(false);
            }
            self->mostrarError(texto);
            self->setGuardando(false);
            co_return;
        }
        if (!self)
            co_return;
        self->setGuardando(false);
        self->accept();
    });
}

QCoro::Task<bool> FormIncidencia::pedir(QWidget *parent, QString residenteId)
{
    QPointer<FormIncidencia> d = new FormIncidencia(residenteId, dialogos::ventana(parent));
    const int r = co_await abrirDialogo(d, d->quePaso_);
    // Read before the dialog is released. A user who cancels after a failed photo gets a rejected
    // result, yet the caller must still learn that an incident was recorded.
    const bool creada = d && d->creada_.has_value();
    if (d)
        d->deleteLater();
    co_return r == QDialog::Accepted || creada;
}
