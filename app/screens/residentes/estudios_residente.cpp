/*
 * Lists a resident's files as cards and uploads, opens and deletes them through the repository.
 * The cards come from adjuntosResProvider; a card's action leads to borrar() and a click on it to
 * ver(). Uploads run through subida_ and deletes through borrado_, each with its own failure text,
 * and both read the list again once the service took a change. The tab may be destroyed during a
 * wait, so the coroutines hold it through a QPointer and carry the repository, ids and reread
 * function as copies.
 */
#include "screens/residentes/estudios_residente.h"

#include "core/theme/app_theme.h"
#include "core/async.h"
#include "core/navigation/app_navigator.h"
#include "core/platform/app_services.h"
#include "core/state/releer.h"
#include "core/theme/app_colors.h"
#include "core/widgets/accion_confirmada.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"
#include "core/widgets/spinner.h"
#include "providers/quelvara_providers.h"
#include "screens/comun/anotaciones.h"
#include "screens/residentes/widgets/dialogos_clinicos.h"
#include "screens/residentes/widgets/visor_estudio.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>

namespace {

// What the upload's question gathers: the files chosen and their one description.
struct SubidaEstudios
{
    QList<appservices::PickedFile> archivos;
    std::optional<QString> descripcion;
};

} // namespace

// Built on the first call and shared afterwards, so the returned reference stays valid for the
// rest of the run.
const QStringList &EstudiosResidente::extensiones()
{
    static const QStringList e {QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("png"),
                                QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("pdf")};
    return e;
}

QString EstudiosResidente::tituloSubida(qsizetype archivos)
{
    return archivos == 1 ? QStringLiteral("Subir estudio")
                         : QStringLiteral("Subir ") + QString::number(archivos) + QStringLiteral(" estudios");
}

EstudiosResidente::EstudiosResidente(const QString &residenteId, QWidget *parent)
    : PestanaClinica(residenteId, 820, parent)
{
    setObjectName(QStringLiteral("EstudiosResidente"));
    auto *acciones = new QWidget;
    auto *filaAcciones = new QHBoxLayout(acciones);
    filaAcciones->setContentsMargins(0, 0, 0, 0);
    spinner_ = new Spinner(QColor::fromRgba(AppColors::purple), 18, 2);
    spinner_->hide();
    filaAcciones->addWidget(spinner_);
    subir_ = boton(QStringLiteral("Subir foto o PDF"), QStringLiteral("upload"), "subirEstudio", false);
    connect(subir_, &QPushButton::clicked, this, &EstudiosResidente::subir);
    filaAcciones->addWidget(subir_);
    columna()->addWidget(encabezado(QStringLiteral("Estudios y documentos"), acciones));
    // An upload says the service's message about the file (or its general one); a delete its
    // prefix and the message. Without a reply the list is read again.
    subida_ = new AccionGuardar(this, [this](bool ocupada) { setSubiendo(ocupada); }, {subir_});
    subida_->fallo(QString(), QStringLiteral("archivo")).sinRespuesta(state::releer(adjuntosResProvider(residenteId)));
    // Deletes get no busy callback and no controls: the upload button is left alone during one,
    // and subiendo() speaks of uploads only.
    borrado_ = new AccionGuardar(this, AccionGuardar::Ocupado(), {});
    borrado_->fallo(QStringLiteral("No se pudo borrar el estudio: "))
            .sinRespuesta(state::releer(adjuntosResProvider(residenteId)));
    listarTarjetas<AdjuntoResModel>(
            adjuntosResProvider(residenteId), QStringLiteral("No pudimos cargar los estudios."),
            QStringLiteral("Todavía no hay estudios cargados."), [](const AdjuntoResModel &a) { return a.id; },
            &EstudiosResidente::tarjeta, [this](const AdjuntoResModel &a) { borrar(a); },
            [this](const AdjuntoResModel &a) { ver(a); });
}

// With the description "Control" and the file rx.png, the title is "Control" and the second line
// is the date followed by rx.png. Without a description, or with an empty one, rx.png becomes the
// title and the second line is the date alone, so the name is not shown twice.
DatosTarjeta EstudiosResidente::tarjeta(const AdjuntoResModel &a)
{
    const bool pdf = VisorEstudio::esPdf(a);
    const bool conDescripcion = a.descripcion && !a.descripcion->isEmpty();
    QString linea = fechaHora(a.createdAt);
    if (conDescripcion)
        linea += QStringLiteral(" · ") + a.nombreOriginal;
    return DatosTarjeta {.titulo = conDescripcion ? *a.descripcion : a.nombreOriginal,
                         .subtitulo = linea,
                         .icono = pdf ? QStringLiteral("picture_as_pdf") : QStringLiteral("image"),
                         .colorIcono = QColor::fromRgba(pdf ? AppColors::error : AppColors::purple),
                         .insigniaIcono = true,
                         .accion = QStringLiteral("delete_outline"),
                         .nombreAccion = QStringLiteral("Borrar")};
}

// The button's icon is taken away while the spinner shows, and built again afterwards with the
// same name, colour and size, so only one of the two marks is seen at a time.
void EstudiosResidente::setSubiendo(bool subiendo)
{
    subiendo_ = subiendo;
    subir_->setEnabled(!subiendo);
    spinner_->setVisible(subiendo);
    subir_->setIcon(subiendo ? QIcon() : QIcon(iconoPixmap(QStringLiteral("upload"), QColor::fromRgba(AppColors::purple), 18, 2.0)));
}

// Works in three stages: a question that collects the files and their description, the upload
// itself, and a message that depends on how many files were sent. A nullopt from the question
// means there is nothing to send.
void EstudiosResidente::subir()
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    auto repo = contenedor->read(quelvaraRepositoryProvider);
    const QString id = residenteId();
    const std::function<void()> releer = state::releer(adjuntosResProvider(id));
    QPointer<EstudiosResidente> self(this);
    subida_->preguntarYEjecutar<SubidaEstudios>(
            [self]() -> QCoro::Task<std::optional<SubidaEstudios>> {
                SubidaEstudios subida;
                try {
                    QCoro::Task<QList<appservices::PickedFile>> pedido
                            = appservices::fileSelector().openFiles(QStringLiteral("Subir foto o PDF"), extensiones());
                    subida.archivos = co_await std::move(pedido);
                } catch (const AppError &e) {
                    // A failure to open the files is told here and then treated as a cancelled
                    // question, so it does not reach subida_ as a failed upload.
                    if (self && self->muestra())
                        SnackBar::showMessage(self, e.message());
                    co_return std::nullopt;
                }
                // An empty choice ends quietly. The tab is checked as well, so that the
                // description is not asked over another page.
                if (!self || subida.archivos.isEmpty() || !self->muestra())
                    co_return std::nullopt;
                QCoro::Task<std::optional<QString>> dialogo
                        = TextoDialog::pedir(self, tituloSubida(subida.archivos.size()), QStringLiteral("Descripción"),
                                             QStringLiteral("Ej.: Laboratorio de octubre"), QStringLiteral("Subir"));
                const std::optional<QString> texto = co_await std::move(dialogo);
                // Closing the dialog cancels the whole upload, while accepting it blank goes on
                // without a description: "  " sends none and " Octubre " sends "Octubre".
                if (!texto)
                    co_return std::nullopt;
                if (!texto->trimmed().isEmpty())
                    subida.descripcion = texto->trimmed();
                co_return subida;
            },
            [repo, id, releer](SubidaEstudios subida) -> QCoro::Task<QVariant> {
                int enviados = 0;
                try {
                    for (const appservices::PickedFile &archivo : std::as_const(subida.archivos)) {
                        // Empty files are skipped and not counted. Of three files with one empty,
                        // two are sent and the message is "Guardado."; if all three are empty the
                        // count stays 0 and the other message is shown.
                        if (archivo.bytes.isEmpty())
                            continue;
                        // Each file is awaited before the next one starts, so enviados is exactly
                        // the number the service had taken when a failure comes.
                        co_await repo->subirAdjunto(id, archivo.bytes, subida.descripcion, archivo.name);
                        ++enviados;
                    }
                } catch (...) {
                    // The files sent before the failure are kept: the list shows them.
                    if (enviados > 0)
                        releer();
                    // Rethrown so that subida_ can tell the failure. If the second of three files
                    // fails, enviados is 1: the list is read again for the first file and the
                    // third is not tried.
                    throw;
                }
                if (enviados > 0)
                    releer();
                co_return QVariant(enviados);
            },
            [self](const QVariant &enviados) {
                SnackBar::showMessage(self, enviados.toInt() > 0
                                                    ? QStringLiteral("Guardado.")
                                                    : QStringLiteral("No se subió nada: los archivos elegidos están vacíos."));
            });
}

// The whole file is fetched before a page is opened, so a failed download leaves the user on the
// list with a message.
void EstudiosResidente::ver(const AdjuntoResModel &adjunto)
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    auto repo = contenedor->read(quelvaraRepositoryProvider);
    QPointer<EstudiosResidente> self(this);
    launch(this, [self, repo, adjunto]() -> QCoro::Task<> {
        QByteArray bytes;
        try {
            bytes = co_await repo->bajarAdjunto(adjunto.id);
        } catch (const RequestError &) {
            if (self && self->muestra())
                SnackBar::showMessage(self, QStringLiteral("No se pudo abrir el archivo."));
            co_return;
        }
        // The download can end after the user has moved on; in that case the file is dropped
        // instead of opening a page over whatever is shown now.
        if (!self || !self->muestra())
            co_return;
        if (AppNavigator *nav = AppNavigator::of(self))
            nav->push(new VisorEstudio(adjunto, bytes));
    });
}

void EstudiosResidente::borrar(const AdjuntoResModel &adjunto)
{
    state::Container *contenedor = state::Container::current();
    if (!contenedor)
        return;
    auto repo = contenedor->read(quelvaraRepositoryProvider);
    const std::function<void()> releer = state::releer(adjuntosResProvider(residenteId()));
    QPointer<EstudiosResidente> self(this);
    // adjunto is only a reference, and the question may stay open long after this method returns,
    // so the name and the id are copied for the two functions below.
    const QString nombre = adjunto.nombreOriginal;
    const QString adjuntoId = adjunto.id;
    confirmarYEjecutar(
            borrado_,
            [self, nombre]() {
                return ConfirmarDialog::pedir(
                        self, QStringLiteral("¿Borrar este estudio?"),
                        QStringLiteral("Se borra \"") + nombre + QStringLiteral("\" del servidor. No se puede deshacer."),
                        QStringLiteral("Volver"), QStringLiteral("Borrar"));
            },
            [repo, adjuntoId, releer]() -> QCoro::Task<QVariant> {
                // The list is read again only after the delete went through; an exception skips
                // that step and is left to borrado_.
                co_await repo->borrarAdjunto(adjuntoId);
                releer();
                co_return QVariant();
            });
}
