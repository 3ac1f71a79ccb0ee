/*
 * Opens an address in the browser and falls back to a dialog that lets the user copy it.
 * abrirDireccion waits for the launcher; if that reports the address as not opened and the asking
 * widget is still shown, ofrecerDireccion builds the dialog and returns without waiting for it to
 * close.
 */
#include "core/widgets/abrir_direccion.h"

#include "core/navigation/app_navigator.h"
#include "core/widgets/dialogo.h"
#include "core/platform/app_services.h"

#include <QClipboard>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <QCoro/QCoroTask>

QDialog *ofrecerDireccion(QWidget *from, const QString &url)
{
    if (!from)
        return nullptr;
    // A child of the widget that asks: it goes with its page.
    auto *dialogo = new MarcoDialogo(QStringLiteral("No se pudo abrir el navegador"), from);
    dialogo->setObjectName(QStringLiteral("direccionNoAbierta"));
    dialogo->setWindowModality(Qt::WindowModal);
    // Closing destroys the dialog, so a caller that keeps the returned pointer needs a QPointer.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);

    auto *texto = new QLabel(QStringLiteral("Copiá esta dirección y abrila en tu navegador:"));
    texto->setWordWrap(true);
    auto *direccion = new QLineEdit(url);
    direccion->setObjectName(QStringLiteral("direccionParaCopiar"));
    direccion->setReadOnly(true);
    direccion->setAccessibleName(QStringLiteral("Dirección"));
    // A long address shows its beginning rather than its end.
    direccion->setCursorPosition(0);
    direccion->setMinimumWidth(360);
    dialogo->cuerpo()->addWidget(texto);
    dialogo->cuerpo()->addWidget(direccion);

    const QList<QPushButton *> botones
            = dialogo->acciones({{QStringLiteral("Cerrar"), MarcoDialogo::Cancelar, "cerrarDireccion"},
                                 {QStringLiteral("Copiar dirección"), MarcoDialogo::Confirmar, "copiarDireccion"}});
    // Relies on the copy action being the last one listed above.
    QPushButton *copiar = botones.last();
    QObject::connect(copiar, &QPushButton::clicked, dialogo, [url, copiar]() {
        QGuiApplication::clipboard()->setText(url);
        copiar->setText(QStringLiteral("Dirección copiada"));
    });
    dialogo->show();
    copiar->setFocus(Qt::OtherFocusReason);
    return dialogo;
}

// Both parameters are taken by value because the coroutine outlives the call's arguments while
// suspended.
QCoro::Task<bool> abrirDireccion(QPointer<QWidget> from, QString url)
{
    try {
        co_await appservices::urlLauncher().openOrThrow(url);
        // Any exception other than DireccionNoAbierta leaves through the task to whoever awaits
        // it.
        co_return true;
    } catch (const appservices::DireccionNoAbierta &) {
    }
    // The page may have closed during the wait, which leaves the QPointer null.
    if (AppNavigator::muestra(from))
        ofrecerDireccion(from, url);
    co_return false;
}
