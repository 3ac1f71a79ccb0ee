/*
 * Holds two tabs of a resident's record that follow one pattern: write a short entry, then read
 * the list again. Evoluciones has a form with a chip per kind and a text, sent by anotar().
 * CuidadosResidente has a tile per kind of care, and registrar() asks for a detail only for some
 * of them before sending. Each tab lists its entries from its own provider and reads it again
 * after a write that succeeded or got no reply.
 */
#include "screens/residentes/evoluciones.h"

#include "core/theme/app_colors.h"
#include "core/theme/app_theme.h"
#include "core/theme/color_dato.h"
#include "core/async.h"
#include "core/state/releer.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/campos.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "providers/quelvara_providers.h"
#include "screens/comun/anotaciones.h"
#include "screens/residentes/widgets/dialogos_clinicos.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace std::chrono_literals;

namespace {

QLabel *subtitulo(const QString &texto)
{
    auto *l = new QLabel(texto);
    AppTheme::darRol(l, QStringLiteral("tituloSeccion"));
    return l;
}

// The hint of the detail of a care type; none for "otro".
QString ayudaDetalle(const QString &tipo)
{
    if (tipo == QLatin1String("comida"))
        return QStringLiteral("Ej.: Comió la mitad");
    if (tipo == QLatin1String("deposicion"))
        return QStringLiteral("Ej.: Normal");
    return QString();
}

// Kinds outside these three are recorded straight from the click, without a dialog. "otro" does
// open one, but ayudaDetalle() has no hint for it.
bool pideDetalle(const QString &tipo)
{
    return tipo == QLatin1String("otro") || tipo == QLatin1String("comida") || tipo == QLatin1String("deposicion");
}

// The key both tabs' lists use to tell their entries apart.
QString claveAnotacion(const AnotacionModel &a)
{
    return a.id;
}

} // namespace

// ---- evolutions ----

Evoluciones::Evoluciones(const QString &residenteId, QWidget *parent) : PestanaClinica(residenteId, 900, parent)
{
    setObjectName(QStringLiteral("Evoluciones"));
    auto *form = new QFrame;
    form->setObjectName(QStringLiteral("formEvolucion"));
    form->setProperty("card", true);
    form->setProperty("static", true);
    auto *col = new QVBoxLayout(form);
    col->setContentsMargins(16, 14, 16, 14);
    col->setSpacing(10);

    auto *fila = new Flujo(8);
    chips_ = new QButtonGroup(this);
    chips_->setExclusive(true);
    for (const Vocablo &v : tiposEvolucion()) {
        auto *chip = new QPushButton(v.etiqueta);
        chip->setObjectName(QStringLiteral("chipEvolucion"));
        chip->setProperty("class", QStringLiteral("chip"));
        // setTipo() finds the chip by this property, so it must carry the key and not the visible
        // label.
        chip->setProperty("clave", v.clave);
        chip->setCheckable(true);
        chip->setChecked(v.clave == tipo_);
        chips_->addButton(chip);
        // Copied because v refers to an element of the loop, while the lambda runs on later
        // clicks.
        const QString clave = v.clave;
        connect(chip, &QPushButton::clicked, this, [this, clave]() { setTipo(clave); });
        fila->addWidget(chip);
    }
    col->addLayout(fila);

    texto_ = new CampoTexto(QString(), {.lineas = 3});
    texto_->setObjectName(QStringLiteral("textoEvolucion"));
    // The field is made with an empty label; hiding it keeps the layout from reserving room for
    // it.
    if (auto *etiqueta = texto_->findChild<QLabel *>(QStringLiteral("campoEtiqueta")))
        etiqueta->hide();
    ponerAyuda(texto_, QStringLiteral("¿Cómo estuvo? Ej.: Descansó bien, comió todo el almuerzo, sin dolor."));
    col->addWidget(texto_);

    auto *pie = new QHBoxLayout;
    pie->addStretch(1);
    anotar_ = boton(QStringLiteral("Anotar"), QStringLiteral("send"), "botonAnotar", true);
    connect(anotar_, &QPushButton::clicked, this, &Evoluciones::anotar);
    anotacion_ = new AccionGuardar(
            this,
            [this](bool ocupada) {
                // anotar() tests this flag too, so a call that does not come from the disabled
                // button is also refused while a request runs.
                ocupada_ = ocupada;
                anotar_->setEnabled(!ocupada);
            },
            {anotar_});
    anotacion_->fallo(QStringLiteral("No se pudo guardar la evolución: "))
            .sinRespuesta(state::releer(evolucionesProvider(residenteId)));
    pie->addWidget(anotar_);
    col->addLayout(pie);
    columna()->addWidget(form);

    listarTarjetas<AnotacionModel>(evolucionesProvider(residenteId), QStringLiteral("No pudimos cargar las evoluciones."),
                           QStringLiteral("Todavía no hay evoluciones."),
                           claveAnotacion, [](const AnotacionModel &a) { return LineaAnotacion::tarjeta(a, false); });
}

// Serves clicks and calls from code alike. In an exclusive group Qt ignores unchecking the current
// button; it is checking the matching chip that releases the old one. A key that is not in
// tiposEvolucion() would change tipo_ while the chips went on showing the former kind.
void Evoluciones::setTipo(const QString &tipo)
{
    tipo_ = tipo;
    for (QAbstractButton *b : chips_->buttons())
        b->setChecked(b->property("clave").toString() == tipo);
}

// A text of blanks only counts as empty: nothing is sent and no message appears.
void Evoluciones::anotar()
{
    const QString texto = texto_->text().trimmed();
    state::Container *contenedor = state::Container::current();
    if (texto.isEmpty() || ocupada_ || !contenedor)
        return;
    auto repo = contenedor->read(quelvaraRepositoryProvider);
    const QString id = residenteId();
    // Copied with the text and the id, so picking another chip during the request does not change
    // what is being sent.
    const QString tipo = tipo_;
    const std::function<void()> releer = state::releer(evolucionesProvider(id));
    QPointer<Evoluciones> self(this);
    // The list is read again inside the request, once crearEvolucion() has returned. The field is
    // emptied only by the success handler, so a failure leaves the text there to be sent again;
    // the chosen kind stays in both cases.
    anotacion_->ejecutar(
            [repo, id, tipo, texto, releer]() -> QCoro::Task<QVariant> {
                co_await repo->crearEvolucion(id, texto, tipo);
                releer();
                co_return QVariant();
            },
            [self](const QVariant &) { self->texto_->setText(QString()); });
}

// ---- care ----

CuidadosResidente::CuidadosResidente(const QString &residenteId, QWidget *parent)
    : PestanaClinica(residenteId, 900, parent)
{
    setObjectName(QStringLiteral("CuidadosResidente"));
    columna()->addWidget(subtitulo(QStringLiteral("Registrar")));
    auto *tiles = new QWidget;
    auto *fila = new Flujo(10, tiles);
    for (const Vocablo &v : tiposCuidado()) {
        const EstiloCuidado e = estiloCuidado(v.clave);
        auto *t = new QToolButton;
        t->setObjectName(QStringLiteral("tileCuidado"));
        t->setProperty("clave", v.clave);
        t->setText(v.etiqueta);
        t->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        t->setIcon(QIcon(iconoPixmap(e.icono, e.color, 28, 2.0)));
        t->setIconSize(QSize(28, 28));
        t->setFixedSize(128, 88);
        t->setCursor(Qt::PointingHandCursor);
        AppTheme::darRol(t, QStringLiteral("tileCuidado"));
        // Each kind of care has its own colour; the theme gives the shape.
        darColorDato(t, e.color, UsoColorDato::fondoSuave);
        const QString clave = v.clave;
        connect(t, &QToolButton::clicked, this, [this, clave]() { registrar(clave); });
        fila->addWidget(t);
    }
    columna()->addWidget(tiles);
    // With no busy callback and no controls, this tab does not disable its tiles while an entry is
    // being sent.
    registro_ = new AccionGuardar(this, AccionGuardar::Ocupado(), {});
    registro_->fallo(QStringLiteral("No se pudo registrar: ")).sinRespuesta(state::releer(cuidadosProvider(residenteId)));
    columna()->addSpacing(8);
    columna()->addWidget(subtitulo(QStringLiteral("Últimos registros")));
    listarTarjetas<AnotacionModel>(cuidadosProvider(residenteId), QStringLiteral("No pudimos cargar los cuidados."),
                           QStringLiteral("Todavía no hay cuidados registrados."),
                           claveAnotacion, [](const AnotacionModel &a) { return LineaAnotacion::tarjeta(a, false); });
}

// The tiles share one object name, so the "clave" property tells them apart. A kind without a tile
// gives nullptr, which callers have to expect.
QToolButton *CuidadosResidente::tile(const QString &tipo) const
{
    for (QToolButton *t : findChildren<QToolButton *>(QStringLiteral("tileCuidado"))) {
        if (t->property("clave").toString() == tipo)
            return t;
    }
    return nullptr;
}

// Asks for the detail if the kind wants one, sends the entry, reads the list again and names the
// kind in a short message. What the request needs is copied before the first wait, so it does not
// go back to the tab for it.
void CuidadosResidente::registrar(const QString &tipo)
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    auto repo = contenedor->read(quelvaraRepositoryProvider);
    const QString id = residenteId();
    // A kind missing from the vocabulary is shown by its key, so the dialog's title and the final
    // message still have a name.
    const QString etiqueta = etiquetaDe(tiposCuidado(), tipo).value_or(tipo);
    const std::function<void()> releer = state::releer(cuidadosProvider(id));
    QPointer<CuidadosResidente> self(this);
    // The answer is the detail, trimmed; empty when the type asks for none or none was written.
    registro_->preguntarYEjecutar<QString>(
            [self, tipo, etiqueta]() -> QCoro::Task<std::optional<QString>> {
                // An empty string here means "go on without a detail", which is different from the
                // nullopt below.
                if (!pideDetalle(tipo))
                    co_return QString();
                QCoro::Task<std::optional<QString>> dialogo = TextoDialog::pedir(
                        self, etiqueta, QStringLiteral("Detalle (opcional)"), ayudaDetalle(tipo), QStringLiteral("Registrar"));
                const std::optional<QString> texto = co_await std::move(dialogo);
                // Closing the dialog cancels the entry; accepting it empty still records the care.
                // For "comida", " Comió la mitad " is sent as "Comió la mitad", and a blank answer
                // is sent as no detail at all.
                if (!texto)
                    co_return std::nullopt;
                co_return texto->trimmed();
            },
            [repo, id, tipo, releer](QString detalle) -> QCoro::Task<QVariant> {
                // Built before the request: GCC 12 mishandles such temporaries inside a co_await.
                const std::optional<QString> conDetalle
                        = detalle.isEmpty() ? std::nullopt : std::optional<QString>(detalle);
                QCoro::Task<> envio = repo->crearCuidado(id, conDetalle, tipo);
                co_await std::move(envio);
                // Comes after the wait, so the new entry is already with the service when the list
                // is read; a failed request does not get here.
                releer();
                co_return QVariant();
            },
            [self, etiqueta](const QVariant &) {
                SnackBar::showMessage(self, etiqueta + QStringLiteral(" registrado."), 2000ms);
            });
}
