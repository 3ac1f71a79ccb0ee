/*
 * Builds a dialog around one text field and two buttons, and runs it as a coroutine that returns
 * the trimmed text. An accepted blank field gives an empty string, which differs from the none of
 * a cancel.
 */
#include "core/widgets/campo_dialog.h"

#include "core/widgets/campos.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

CampoDialog::CampoDialog(const Textos &textos, QWidget *parent) : MarcoDialogo(textos.titulo, parent)
{
    setMinimumWidth(textos.anchoMinimo);
    campo_ = new CampoTexto(textos.etiqueta);
    campo_->setObjectName(QLatin1String(textos.nombreCampo));
    // The editor of a CampoTexto can also be a multi-line area, so the hint is set after a checked
    // cast.
    if (auto *e = qobject_cast<QLineEdit *>(campo_->editor()))
        e->setPlaceholderText(textos.ayuda);
    cuerpo()->addWidget(campo_);
    const QList<QPushButton *> botones
            = acciones({{QStringLiteral("Cancelar"), Cancelar, "cancelar"}, {textos.accion, Primaria, textos.nombreAccion}});
    accion_ = botones.last();
}

QCoro::Task<std::optional<QString>> CampoDialog::esperar(CampoDialog *dialogo)
{
    QPointer<CampoDialog> d(dialogo);
    // The dialog deletes itself on closing, hence the QPointer and the test after the wait, before
    // the field is read.
    d->setAttribute(Qt::WA_DeleteOnClose);
    const int r = co_await abrirDialogo(d, d->campo_->editor());
    if (!d || r != QDialog::Accepted)
        co_return std::nullopt;
    co_return d->campo_->text().trimmed();
}
