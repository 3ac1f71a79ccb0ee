/*
 * Turns an incident into the data of a card and carries out the marks a user can set on it.
 * tarjeta() asks marcas() whether an action button is needed, menu() offers those same marks, and
 * picking one goes to marcar(), which launches the edit through the repository. A mark's text is
 * also its identifier, so the wording in marcas() and the comparison in marcar() must change
 * together.
 */
#include "screens/comun/tarjeta_incidencia.h"
#include "core/formato.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/json/json.h"
#include "core/navigation/app_navigator.h"
#include "core/network/validation_errors.h"
#include "core/theme/app_colors.h"
#include "core/widgets/snack_bar.h"
#include "providers/quelvara_providers.h"
#include "screens/comun/anotaciones.h"
#include "screens/comun/enviar_o_avisar.h"

#include <QCursor>
#include <QMenu>
#include <QPointer>

DatosTarjeta TarjetaIncidencia::tarjeta(const IncidenciaModel &inc, bool mostrarResidente)
{
    const QColor color = colorGravedad(inc.gravedad);
    const bool resuelta = inc.resueltaAt.has_value();
    // A type without a label in the list is shown as its raw value.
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
    if (!resuelta)
        t.tinte = color;
    // A severity other than "grave" or "moderada", even an unknown one, gets the Success tone.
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
    // A resolved incident has no marks, so its card gets no button that would open an empty menu.
    if (!marcas(inc).isEmpty()) {
        t.accion = QStringLiteral("more_vert");
        t.nombreAccion = QStringLiteral("Acciones");
    }
    return t;
}

// An open incident whose family was not told offers both marks; once told, only "Marcar resuelta";
// once resolved, none.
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

// The parameters are taken by value so they live in the coroutine's frame while the send is
// awaited. `alCambiar` runs only when the send gives true, and may be empty.
QCoro::Task<> enviarMarca(QPointer<QWidget> pagina, std::shared_ptr<QuelvaraRepository> repo, QString id, Json cambio,
                          std::function<void()> alCambiar)
{
    QCoro::Task<bool> envio = enviarOAvisar(pagina, repo->editarIncidencia(id, cambio),
                                            QStringLiteral("No se pudo actualizar la incidencia: "));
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
    // Any text other than "Marcar resuelta" is sent as the family being told, so a new mark needs
    // its own case here. The resolution carries the app clock's date without a time.
    const Json cambio = marca == QLatin1String("Marcar resuelta")
            ? Json {{"resuelta_at", fechaIso(appClock().now().date()).toStdString()}}
            : Json {{"familia_avisada", true}};
    auto repo = contenedor->read(quelvaraRepositoryProvider);
    const QString id = inc.id;
    QPointer<QWidget> guardia(pagina);
    // The lambda only passes its captures on to enviarMarca(), which holds its own copies; the
    // page is passed weakly because it may close during the send.
    launch(pagina, [guardia, repo, id, cambio, alCambiar]() {
        return enviarMarca(guardia, repo, id, cambio, alCambiar);
    });
}

void TarjetaIncidencia::menu(QWidget *pagina, const IncidenciaModel &inc, std::function<void()> alCambiar)
{
    auto *m = new QMenu(pagina);
    // popup() returns at once, so the menu has to outlive this call; closing it deletes it,
    // otherwise each opening would leave one more child on the page.
    m->setAttribute(Qt::WA_DeleteOnClose);
    for (const QString &marca : marcas(inc)) {
        QAction *a = m->addAction(marca);
        // With the page as context object the connection ends when the page is destroyed, so the
        // raw `pagina` is still valid when the lambda runs. The incident is copied, since the
        // caller's may be gone by then.
        QObject::connect(a, &QAction::triggered, pagina,
                         [pagina, inc, marca, alCambiar]() { marcar(pagina, inc, marca, alCambiar); });
    }
    m->popup(QCursor::pos());
}
