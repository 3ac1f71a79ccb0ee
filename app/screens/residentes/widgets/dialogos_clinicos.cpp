/*
 * Asks for a line of text or a yes-or-no answer in a modal dialog and returns it to the awaiting
 * caller. Each pedir() creates its dialog over the parent's window, waits in mostrar(), reads the
 * answer and only then schedules the deletion. The dialog sits in a QPointer because its owner may
 * destroy it during the wait, which counts as not accepted.
 */
#include "screens/residentes/widgets/dialogos_clinicos.h"

#include "core/widgets/campos.h"
#include "core/widgets/dialogo.h"
#include "core/widgets/dialogos.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Shows `d` window-modal, focuses `foco` and waits; true when accepted. The dialog goes afterwards.
QCoro::Task<bool> mostrar(QPointer<QDialog> d, QWidget *foco)
{
    const int r = co_await abrirDialogo(d, foco);
    // d is tested after the wait: a dialog that no longer exists gives false whatever the result
    // says.
    co_return d && r == QDialog::Accepted;
}

} // namespace

void ponerAyuda(CampoTexto *campo, const QString &ayuda)
{
    // Both editors have a placeholder but share no base class that offers it, hence the two casts.
    // An editor of another kind is left without a hint.
    if (auto *linea = qobject_cast<QLineEdit *>(campo->editor()))
        linea->setPlaceholderText(ayuda);
    else if (auto *area = qobject_cast<QPlainTextEdit *>(campo->editor()))
        area->setPlaceholderText(ayuda);
}

TextoDialog::TextoDialog(const QString &titulo, const QString &etiqueta, const QString &ayuda,
                          const QString &accion, QWidget *parent)
    : MarcoDialogo(titulo, parent)
{
    setObjectName(QStringLiteral("dialogoTexto"));
    setMinimumWidth(400);
    campo_ = new CampoTexto(etiqueta);
    campo_->setObjectName(QStringLiteral("campoDialogo"));
    if (!ayuda.isEmpty())
        ponerAyuda(campo_, ayuda);
    cuerpo()->addWidget(campo_);
    acciones({{QStringLiteral("Cancelar"), Cancelar, "dialogoCancelar"}, {accion, Primaria, "dialogoConfirmar"}});
}

QCoro::Task<std::optional<QString>> TextoDialog::pedir(QWidget *parent, QString titulo, QString etiqueta,
                                                       QString ayuda, QString accion)
{
    QPointer<TextoDialog> d = new TextoDialog(titulo, etiqueta, ayuda, accion, dialogos::ventana(parent));
    const bool ok = co_await mostrar(d.data(), d->campo_->editor());
    // The text is neither trimmed nor checked, so accepting an empty field gives an empty string,
    // which differs from none.
    std::optional<QString> r = ok && d ? std::optional<QString>(d->campo_->text()) : std::nullopt;
    if (d)
        d->deleteLater();
    co_return r;
}

ConfirmarDialog::ConfirmarDialog(const QString &titulo, const QString &texto, const QString &no,
                                  const QString &si, QWidget *parent)
    : MarcoDialogo(titulo, parent)
{
    setObjectName(QStringLiteral("dialogoConfirmar"));
    setMinimumWidth(380);
    auto *t = new QLabel(texto);
    t->setObjectName(QStringLiteral("dialogoTexto"));
    // Keeps a text that contains something like "<b>" from being read as markup.
    t->setTextFormat(Qt::PlainText);
    t->setWordWrap(true);
    cuerpo()->addWidget(t);
    acciones({{no, Cancelar, "dialogoCancelar"}, {si, Primaria, "dialogoConfirmar"}});
    // What cannot be undone is never the default: Enter on the question does not confirm it.
    primaria()->setDefault(false);
}

QCoro::Task<bool> ConfirmarDialog::pedir(QWidget *parent, QString titulo, QString texto, QString no, QString si)
{
    QPointer<ConfirmarDialog> d = new ConfirmarDialog(titulo, texto, no, si, dialogos::ventana(parent));
    const bool ok = co_await mostrar(d.data(), nullptr);
    if (d)
        d->deleteLater();
    co_return ok;
}
