#include "core/widgets/abrir_direccion.h"

#include "core/navigation/app_navigator.h"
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
    auto *dialogo = new QDialog(from);
    dialogo->setObjectName(QStringLiteral("direccionNoAbierta"));
    dialogo->setWindowTitle(QStringLiteral("No se pudo abrir el navegador"));
    dialogo->setWindowModality(Qt::WindowModal);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);

    auto *texto = new QLabel(QStringLiteral("No se pudo abrir el navegador. Copiá esta dirección y "
                                            "abrila en tu navegador:"));
    texto->setWordWrap(true);
    auto *direccion = new QLineEdit(url);
    direccion->setObjectName(QStringLiteral("direccionParaCopiar"));
    direccion->setReadOnly(true);
    direccion->setAccessibleName(QStringLiteral("Dirección"));
    direccion->setCursorPosition(0);
    direccion->setMinimumWidth(360);

    auto *botones = new QDialogButtonBox;
    auto *copiar = botones->addButton(QStringLiteral("Copiar dirección"), QDialogButtonBox::ActionRole);
    copiar->setObjectName(QStringLiteral("copiarDireccion"));
    auto *cerrar = botones->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    cerrar->setObjectName(QStringLiteral("cerrarDireccion"));
    QObject::connect(copiar, &QPushButton::clicked, dialogo, [url, copiar]() {
        QGuiApplication::clipboard()->setText(url);
        copiar->setText(QStringLiteral("Dirección copiada"));
    });
    QObject::connect(botones, &QDialogButtonBox::rejected, dialogo, &QDialog::reject);

    auto *layout = new QVBoxLayout(dialogo);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->setSpacing(12);
    layout->addWidget(texto);
    layout->addWidget(direccion);
    layout->addWidget(botones);
    dialogo->show();
    copiar->setFocus(Qt::OtherFocusReason);
    return dialogo;
}

QCoro::Task<bool> abrirDireccion(QPointer<QWidget> from, QString url)
{
    try {
        co_await appservices::urlLauncher().openOrThrow(url);
        co_return true;
    } catch (const appservices::DireccionNoAbierta &) {
    }
    if (AppNavigator::muestra(from))
        ofrecerDireccion(from, url);
    co_return false;
}
