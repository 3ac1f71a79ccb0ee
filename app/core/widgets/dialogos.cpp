/*
 * Builds the common parts of a dialog, its title and its row of actions, and holds a search back
 * until typing rests. The confirming button only runs the caller's callback, which has to accept
 * the dialog itself. The search pause keeps at most one pending timer, which a change of text
 * replaces, and passes the search to launch() when it ends.
 */
#include "core/widgets/dialogos.h"

#include "core/async.h"
#include "core/clock.h"
#include "core/theme/app_theme.h"

#include <QBoxLayout>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

namespace dialogos {

QWidget *ventana(QWidget *parent)
{
    return parent ? parent->window() : nullptr;
}

QLabel *titulo(const QString &texto, QWidget *parent)
{
    auto *t = new QLabel(texto, parent);
    t->setObjectName(QStringLiteral("dialogoTitulo"));
    t->setWordWrap(true);
    AppTheme::darRol(t, QStringLiteral("tituloDialogo"));
    // The dialog the title heads takes the frame's look.
    if (auto *d = qobject_cast<QDialog *>(parent))
        enmarcar(d);
    return t;
}

QPushButton *acciones(QDialog *dialogo, QBoxLayout *layout, const QString &confirmar,
                      std::function<void()> alConfirmar)
{
    auto *fila = new QHBoxLayout;
    fila->addStretch(1);
    auto *cancelar = new QPushButton(QStringLiteral("Cancelar"), dialogo);
    cancelar->setProperty("class", "text");
    // Buttons in a dialog are auto-default unless told otherwise, and this one would take the
    // default from the confirming button on getting the focus.
    cancelar->setAutoDefault(false);
    QObject::connect(cancelar, &QPushButton::clicked, dialogo, &QDialog::reject);
    fila->addWidget(cancelar);
    auto *ok = new QPushButton(confirmar, dialogo);
    ok->setObjectName(QStringLiteral("dialogoConfirmar"));
    ok->setProperty("class", "primary");
    ok->setAutoDefault(false);
    ok->setDefault(true);
    // With the dialog as context, the connection ends when the dialog is destroyed.
    QObject::connect(ok, &QPushButton::clicked, dialogo, std::move(alConfirmar));
    fila->addWidget(ok);
    layout->addLayout(fila);
    return ok;
}

PausaBusqueda::PausaBusqueda(std::chrono::milliseconds pausa) : pausa_(pausa) { }

// Defined here because the unique_ptr needs the complete TimerHandle, which the header only
// declares.
PausaBusqueda::~PausaBusqueda() = default;

void PausaBusqueda::cambio(QObject *contexto, const QString &texto, const std::function<void()> &alVaciar,
                           std::function<QCoro::Task<>(QString)> buscar)
{
    pendiente_.reset();
    // Only the test trims: the search gets the text with its spaces.
    if (texto.trimmed().isEmpty()) {
        alVaciar();
        return;
    }
    QPointer<QObject> ctx(contexto);
    pendiente_ = appClock().schedule(pausa_, [this, ctx, texto, buscar = std::move(buscar)]() {
        // Copies first: releasing the pause below may free this very callback.
        const QPointer<QObject> contextoVivo = ctx;
        auto tarea = [buscar, texto]() -> QCoro::Task<> { co_await buscar(texto); };
        pendiente_.reset(); // `this` lives while its pause is pending
        // If the context was destroyed during the pause, no search starts.
        if (contextoVivo)
            launch(contextoVivo, std::move(tarea));
    });
}

// Drops a pause still running; a search already launched goes on.
void PausaBusqueda::cancelar()
{
    pendiente_.reset();
}

} // namespace dialogos
