/*
 * Builds a window-modal dialog with one text field and waits for its answer as a coroutine: the
 * constructor lays out the field and the accept button, then esperar shows the dialog, suspends
 * until it finishes and returns the text.
 */
#include "screens/camas/widgets/dialogo_campo.h"

#include "core/theme/app_theme.h"
#include "core/widgets/campos.h"
#include "core/widgets/espera_dialogo.h"
#include "screens/camas/widgets/comunes.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

DialogoCampo::DialogoCampo(const Textos &textos, QWidget *parent) : QDialog(parent)
{
    setWindowTitle(textos.titulo);
    setMinimumWidth(textos.anchoMinimo);
    auto *col = new QVBoxLayout(this);
    col->addWidget(AppTheme::label(textos.titulo, TextRole::Title));
    campo_ = new CampoTexto(QString());
    campo_->setObjectName(QLatin1String(textos.nombreCampo));
    if (auto *e = qobject_cast<QLineEdit *>(campo_->editor()))
        e->setPlaceholderText(textos.ayuda);
    col->addWidget(campo_);
    accion_ = operaciones::boton(textos.accion, QStringLiteral("primary"), {}, textos.nombreAccion);
    accion_->setDefault(true);
    connect(accion_, &QPushButton::clicked, this, &QDialog::accept);
    col->addLayout(operaciones::accionesDialogo(this, {accion_}));
}

QCoro::Task<std::optional<QString>> DialogoCampo::esperar(DialogoCampo *dialogo)
{
    // The dialog deletes itself on close and can also go with its parent during the wait, so this
    // guarded pointer is tested before the field is read.
    QPointer<DialogoCampo> d(dialogo);
    d->setAttribute(Qt::WA_DeleteOnClose);
    d->setWindowModality(Qt::WindowModal);
    d->show();
    d->campo_->editor()->setFocus();
    const int r = co_await EsperaDialogo(d);
    if (!d || r != QDialog::Accepted)
        co_return std::nullopt;
    // Accepting a blank field gives an empty string, which callers can tell apart from the nullopt
    // of a cancel.
    co_return d->campo_->text().trimmed();
}
