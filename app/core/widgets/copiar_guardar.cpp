/*
 * Adds copy, save and closing buttons to a dialogue and connects the first two to coroutines that
 * make the text anew on each click. Copying puts the text on the clipboard; saving encodes it as
 * UTF-8 and passes it to the file selector. Both share one immutable set of options and hold the
 * dialogue through a guarded pointer, because it may be destroyed while they wait. Results are
 * reported in a snack bar on that dialogue.
 */
#include "core/widgets/copiar_guardar.h"

#include "core/async.h"
#include "core/platform/app_services.h"
#include "core/segundo_plano.h"
#include "core/theme/app_colors.h"
#include "core/widgets/accion_guardar.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/iconos.h"
#include "core/widgets/snack_bar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>

#include <memory>

namespace {

using HacerTexto = std::function<QCoro::Task<QString>()>;

void copiarTexto(QPointer<MarcoDialogo> dialogo, std::shared_ptr<const OpcionesCopiarGuardar> opciones,
                 HacerTexto texto)
{
    launch(dialogo, [dialogo, opciones, texto]() -> QCoro::Task<> {
        QCoro::Task<QString> hecho = texto();
        const QString t = co_await std::move(hecho);
        // The dialogue may have gone while the text was being made; the clipboard is then left as
        // it was.
        if (!dialogo)
            co_return;
        QGuiApplication::clipboard()->setText(t);
        SnackBar::showMessage(dialogo, opciones->copiado);
    });
}

void guardarTexto(QPointer<MarcoDialogo> dialogo, std::shared_ptr<const OpcionesCopiarGuardar> opciones,
                  HacerTexto texto)
{
    launch(dialogo, [dialogo, opciones, texto]() -> QCoro::Task<> {
        // Declared outside the try block so that the code after it can tell how far the work got:
        // a set text with a failure means that encoding or saving failed, not the making of the
        // text.
        std::optional<QString> hecho;
        std::optional<QString> ruta;
        std::exception_ptr fallo;
        try {
            QCoro::Task<QString> haciendo = texto();
            hecho = co_await std::move(haciendo);
            QCoro::Task<QByteArray> codificado = enSegundoPlano([t = *hecho]() { return t.toUtf8(); });
            const QByteArray bytes = co_await std::move(codificado);
            QCoro::Task<std::optional<QString>> guardado = appservices::fileSelector().saveFile(
                    opciones->tituloArchivo, opciones->archivo, opciones->extensiones, bytes);
            ruta = co_await std::move(guardado);
        } catch (...) {
            fallo = std::current_exception();
        }
        // Checked before the failure is handled, so once the dialogue is gone neither an error nor
        // a saved path is reported.
        if (!dialogo)
            co_return;
        if (fallo) {
            QString mensaje = opciones->falloGuardar + AccionGuardar::textoDeError(fallo, QString());
            // The text goes to the clipboard as a fallback only if the options carry a message for
            // it and the text was made.
            if (opciones->copiadoAlFallar && hecho) {
                QGuiApplication::clipboard()->setText(*hecho);
                mensaje += *opciones->copiadoAlFallar;
            }
            SnackBar::showMessage(dialogo, mensaje);
        } else if (ruta && !opciones->guardadoEn.isEmpty()) {
            SnackBar::showMessage(dialogo, opciones->guardadoEn + *ruta);
        }
    });
}

} // namespace

std::pair<QPushButton *, QPushButton *> accionesCopiarGuardar(MarcoDialogo *dialogo, OpcionesCopiarGuardar opciones,
                                                              HacerTexto texto)
{
    const QList<QPushButton *> botones
            = dialogo->acciones({{opciones.copiar.texto, MarcoDialogo::Otra, opciones.copiar.nombre},
                                 {opciones.guardar.texto, MarcoDialogo::Otra, opciones.guardar.nombre},
                                 {QStringLiteral("Listo"), MarcoDialogo::Primaria, opciones.nombreListo}});
    // These positions follow the order of the list above: 0 copies, 1 saves.
    QPushButton *copiar = botones.value(0);
    QPushButton *guardar = botones.value(1);
    const QColor violeta = QColor::fromRgba(AppColors::purple);
    copiar->setIcon(QIcon(iconoPixmap(QStringLiteral("content_copy"), violeta, 18)));
    guardar->setIcon(QIcon(iconoPixmap(QStringLiteral("save"), violeta, 18)));
    // The options are moved from here, so the button texts and names must be read before this
    // line.
    const auto compartidas = std::make_shared<const OpcionesCopiarGuardar>(std::move(opciones));
    const QPointer<MarcoDialogo> guardia(dialogo);
    QObject::connect(copiar, &QPushButton::clicked, dialogo,
                     [guardia, compartidas, texto]() { copiarTexto(guardia, compartidas, texto); });
    QObject::connect(guardar, &QPushButton::clicked, dialogo,
                     [guardia, compartidas, texto]() { guardarTexto(guardia, compartidas, texto); });
    return {copiar, guardar};
}
