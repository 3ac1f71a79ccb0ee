/*
 * Shows an incident in two forms, a widget card and a data record for painted lists, and lets the
 * user mark it as resolved or the family as told. The card's buttons go through cambiar(), while
 * the painted rows use menu() and marcar(). Both routes send a one-field change to the repository
 * and call alCambiar after a success. Neither updates what is on screen, so the caller's callback
 * has to bring in the new state.
 */
#include "screens/residentes/widgets/tarjeta_incidencia.h"
#include "core/formato.h"

#include "core/theme/app_theme.h"
#include "core/async.h"
#include "core/clock.h"
#include "core/json/json.h"
#include "core/navigation/app_navigator.h"
#include "core/network/validation_errors.h"
#include "core/theme/app_colors.h"
#include "core/widgets/flujo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "providers/quelvara_providers.h"
#include "screens/residentes/widgets/anotaciones.h"
#include "screens/residentes/widgets/pestana_clinica.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QMenu>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Writes a colour in style sheet form with alpha from 0 to 255: red 200, green 30, blue 30 with
// alpha 128 gives "rgba(200, 30, 30, 128)", about half opaque.
QString rgba(const QColor &c, int alfa)
{
    return QStringLiteral("rgba(%1, %2, %3, %4)").arg(c.red()).arg(c.green()).arg(c.blue()).arg(alfa);
}

QPushButton *botonTexto(const QString &texto, const char *nombre)
{
    auto *b = new QPushButton(texto);
    b->setObjectName(QLatin1String(nombre));
    b->setProperty("class", QStringLiteral("text"));
    return b;
}

} // namespace

// One colour drives the whole chip: it picks the tone name for the frame's role and paints the
// icon.
QWidget *chipEstado(const QString &icono, const QColor &color, const QString &texto, QWidget *parent)
{
    auto *chip = new QFrame(parent);
    chip->setObjectName(QStringLiteral("chipEstado"));
    AppTheme::darRol(chip, QStringLiteral("chip"), AppTheme::nombreTono(color));
    auto *fila = new QHBoxLayout(chip);
    fila->setContentsMargins(8, 3, 10, 3);
    fila->setSpacing(4);
    auto *i = new QLabel;
    i->setPixmap(iconoPixmap(icono, color, 16, chip->devicePixelRatioF()));
    fila->addWidget(i);
    auto *t = new QLabel(texto);
    t->setObjectName(QStringLiteral("chipTexto"));
    t->setTextFormat(Qt::PlainText);
    fila->addWidget(t);
    return chip;
}

// Everything shown is read from the incident once, here. A later change needs a new card, as no
// method refreshes the labels.
TarjetaIncidencia::TarjetaIncidencia(const IncidenciaModel &inc, std::function<void()> alCambiar,
                                     bool mostrarResidente, QWidget *parent)
    : QFrame(parent), incidencia_(inc), alCambiar_(std::move(alCambiar))
{
    setObjectName(QStringLiteral("tarjetaIncidencia"));
    const QColor color = colorGravedad(inc.gravedad);
    const bool resuelta = inc.resueltaAt.has_value();
    // A resolved incident loses its severity colour on the border and falls back to the neutral
    // one; an open one keeps it at half strength.
    const QString borde = resuelta ? QColor::fromRgba(AppColors::border).name() : rgba(color, 128);
    setProperty("bordeIncidencia", borde);
    AppTheme::darRol(this, QStringLiteral("tarjetaBlanca"), resuelta ? QString() : AppTheme::nombreTono(color));

    auto *col = new QVBoxLayout(this);
    col->setContentsMargins(16, 12, 16, 10);
    col->setSpacing(6);

    auto *cabecera = new Flujo(8);
    if (mostrarResidente && inc.residente && !inc.residente->isEmpty())
        cabecera->addWidget(textoNegrita(*inc.residente, "incidenciaResidente"));
    // A type key missing from the table is shown as it is, so the heading is not blank.
    cabecera->addWidget(textoNegrita(etiquetaDe(tiposIncidencia(), inc.tipo).value_or(inc.tipo), "incidenciaTipo"));
    auto *gravedad = new QLabel(inc.gravedad);
    gravedad->setObjectName(QStringLiteral("incidenciaGravedad"));
    gravedad->setTextFormat(Qt::PlainText);
    AppTheme::darRol(gravedad, QStringLiteral("insignia"), AppTheme::nombreTono(color));
    cabecera->addWidget(gravedad);
    cabecera->addWidget(textoCuando(inc.ocurridaAt, inc.autor, "incidenciaHora"));
    col->addLayout(cabecera);

    auto *descripcion = new QLabel(inc.descripcion);
    descripcion->setObjectName(QStringLiteral("incidenciaDescripcion"));
    descripcion->setTextFormat(Qt::PlainText);
    descripcion->setWordWrap(true);
    col->addWidget(descripcion);
    if (inc.acciones) {
        auto *acciones = new QLabel(QStringLiteral("Qué se hizo: ") + *inc.acciones);
        acciones->setObjectName(QStringLiteral("incidenciaAcciones"));
        acciones->setTextFormat(Qt::PlainText);
        acciones->setWordWrap(true);
        acciones->setProperty("secondary", true);
        col->addWidget(acciones);
    }

    auto *pie = new Flujo(8);
    const QColor verde = QColor::fromRgba(AppColors::success);
    const QColor rojo = QColor::fromRgba(AppColors::error);
    pie->addWidget(inc.familiaAvisada ? chipEstado(QStringLiteral("check"), verde, QStringLiteral("Familia avisada"))
                                      : chipEstado(QStringLiteral("close"), rojo,
                                                   QStringLiteral("Falta avisar a la familia")));
    if (inc.fotos >= 1)
        pie->addWidget(chipEstado(QStringLiteral("photo"), QColor::fromRgba(AppColors::muted),
                                  cantidad(inc.fotos, QStringLiteral("foto"), QStringLiteral("fotos"))));
    if (resuelta)
        pie->addWidget(chipEstado(QStringLiteral("task_alt"), verde,
                                  QStringLiteral("Resuelta ") + fechaCorta(*inc.resueltaAt)));
    // The button needs both conditions. A resolved incident whose family was not told still shows
    // the red chip above, but offers no button for it.
    if (!resuelta && !inc.familiaAvisada) {
        auto *avisar = botonTexto(QStringLiteral("Marcar familia avisada"), "marcarFamiliaAvisada");
        connect(avisar, &QPushButton::clicked, this, &TarjetaIncidencia::marcarFamiliaAvisada);
        pie->addWidget(avisar);
    }
    if (!resuelta) {
        auto *resolver = botonTexto(QStringLiteral("Marcar resuelta"), "marcarResuelta");
        connect(resolver, &QPushButton::clicked, this, &TarjetaIncidencia::marcarResuelta);
        pie->addWidget(resolver);
    }
    col->addLayout(pie);
}

// Builds the same content as the widget card for a row that is painted without widgets. Everything
// under the title goes into one subtitle with line breaks: time and author, then the description,
// then what was done if that is known.
DatosTarjeta TarjetaIncidencia::tarjeta(const IncidenciaModel &inc, bool mostrarResidente)
{
    const QColor color = colorGravedad(inc.gravedad);
    const bool resuelta = inc.resueltaAt.has_value();
    QString titulo = etiquetaDe(tiposIncidencia(), inc.tipo).value_or(inc.tipo);
    if (mostrarResidente && inc.residente && !inc.residente->isEmpty())
        titulo = *inc.residente + QStringLiteral(" · ") + titulo;
    QString subtitulo = fechaHora(inc.ocurridaAt);
    if (inc.autor)
        subtitulo += QStringLiteral(" · ") + *inc.autor;
    subtitulo += QLatin1Char('\n') + inc.descripcion;
    if (inc.acciones)
        subtitulo += QStringLiteral("\nQué se hizo: ") + *inc.acciones;
    DatosTarjeta t {.titulo = titulo, .subtitulo = subtitulo, .icono = QStringLiteral("report"),
                    .colorIcono = resuelta ? QColor::fromRgba(AppColors::muted) : color,
                    .insigniaIcono = true};
    // A resolved incident gets no tint and a muted icon, so the open ones stand out in a mixed
    // list.
    if (!resuelta)
        t.tinte = color;
    // Any severity other than "grave" and "moderada" falls to the success tone, including a key
    // this code does not know.
    const Tone tono = inc.gravedad == QLatin1String("grave")      ? Tone::Error
            : inc.gravedad == QLatin1String("moderada") ? Tone::Warning
                                                        : Tone::Success;
    t.chips << ChipTarjeta {inc.gravedad, tono};
    t.chips << (inc.familiaAvisada ? ChipTarjeta {QStringLiteral("Familia avisada"), Tone::Success, QStringLiteral("check")}
                                   : ChipTarjeta {QStringLiteral("Falta avisar a la familia"), Tone::Error,
                                                  QStringLiteral("close")});
    if (inc.fotos >= 1)
        t.chips << ChipTarjeta {cantidad(inc.fotos, QStringLiteral("foto"), QStringLiteral("fotos")), {}, QStringLiteral("photo")};
    if (resuelta)
        t.chips << ChipTarjeta {QStringLiteral("Resuelta ") + fechaCorta(*inc.resueltaAt), Tone::Success,
                                QStringLiteral("task_alt")};
    // The trailing action appears only when its menu would have at least one entry, which leaves
    // resolved incidents without it.
    if (!marcas(inc).isEmpty()) {
        t.accion = QStringLiteral("more_vert");
        t.nombreAccion = QStringLiteral("Acciones");
    }
    return t;
}

// Lists the marks still open to the user: both for a new incident, only "Marcar resuelta" once the
// family was told, none after it is resolved. These texts are also what marcar() compares, so a
// change of wording must be made in both places.
QStringList TarjetaIncidencia::marcas(const IncidenciaModel &inc)
{
    QStringList m;
    if (inc.resueltaAt)
        return m;
    if (!inc.familiaAvisada)
        m << QStringLiteral("Marcar familia avisada");
    m << QStringLiteral("Marcar resuelta");
    return m;
}

namespace {

// Takes its arguments by value because a coroutine keeps its parameters in its own frame, where
// they outlive the caller's variables during the await.
QCoro::Task<> enviarMarca(QPointer<QWidget> pagina, std::shared_ptr<QuelvaraRepository> repo, QString id, Json cambio,
                          std::function<void()> alCambiar)
{
    QCoro::Task<bool> envio = enviarOAvisar(pagina, repo->editarIncidencia(id, cambio),
                                            QStringLiteral("No se pudo actualizar la incidencia: "));
    // A false result means the change did not go through, so the callback is not run and nothing
    // is reloaded for it. The callback itself may be empty.
    if (co_await std::move(envio) && alCambiar)
        alCambiar();
}

} // namespace

void TarjetaIncidencia::marcar(QWidget *pagina, const IncidenciaModel &inc, const QString &marca,
                               std::function<void()> alCambiar)
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    // Only the exact text "Marcar resuelta" sets the resolution date; any other mark is sent as
    // the family having been told. The date comes from the app's clock and carries no time of day.
    const Json cambio = marca == QLatin1String("Marcar resuelta")
            ? Json {{"resuelta_at", fechaIso(appClock().now().date()).toStdString()}}
            : Json {{"familia_avisada", true}};
    auto repo = contenedor->read(quelvaraRepositoryProvider);
    const QString id = inc.id;
    // The page can be closed while the request runs, so the coroutine gets a guarded pointer that
    // turns null.
    QPointer<QWidget> guardia(pagina);
    launch(pagina, [guardia, repo, id, cambio, alCambiar]() {
        return enviarMarca(guardia, repo, id, cambio, alCambiar);
    });
}

// popup() returns at once and the choice comes later, so each action holds its own copies of the
// incident, the mark and the callback. The menu deletes itself on closing, and using the page as
// the connection's context drops the actions if the page goes first.
void TarjetaIncidencia::menu(QWidget *pagina, const IncidenciaModel &inc, std::function<void()> alCambiar)
{
    auto *m = new QMenu(pagina);
    m->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &marca : marcas(inc)) {
        QAction *a = m->addAction(marca);
        QObject::connect(a, &QAction::triggered, pagina,
                         [pagina, inc, marca, alCambiar]() { marcar(pagina, inc, marca, alCambiar); });
    }
    m->popup(QCursor::pos());
}

void TarjetaIncidencia::marcarFamiliaAvisada()
{
    cambiar(Json {{"familia_avisada", true}});
}

// Sends today's date from the app's clock, in the same form as marcar() does for painted rows.
void TarjetaIncidencia::marcarResuelta()
{
    cambiar(Json {{"resuelta_at", fechaIso(appClock().now().date()).toStdString()}});
}

// The common path of the card's two buttons. Only the given field is sent, so the rest of the
// incident is not overwritten with what this card read earlier. Without a current container
// nothing is sent.
void TarjetaIncidencia::cambiar(Json cambio)
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    auto repo = contenedor->read(quelvaraRepositoryProvider);
    const QString id = incidencia_.id;
    // The card may be destroyed before the answer arrives, for example when its list is rebuilt.
    // The change is still sent then, but the callback stored in the card is not called.
    QPointer<TarjetaIncidencia> self(this);
    launch(this, [self, repo, id, cambio = std::move(cambio)]() -> QCoro::Task<> {
        QCoro::Task<bool> envio = enviarOAvisar(self.data(), repo->editarIncidencia(id, cambio),
                                                QStringLiteral("No se pudo actualizar la incidencia: "));
        if (!co_await std::move(envio))
            co_return;
        if (self && self->alCambiar_)
            self->alCambiar_();
    });
}
