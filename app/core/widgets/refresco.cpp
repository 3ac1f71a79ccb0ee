/*
 * Runs a page's refresh action as a coroutine, one at a time, from a click, F5 or a direct call.
 * refrescar raises ocupado_ and disables the button before launching; a guard object inside the
 * coroutine calls terminar when it is destroyed, which undoes both and emits terminado.
 */
#include "core/widgets/refresco.h"

#include "core/async.h"

#include <QPointer>
#include <QShortcut>

BotonRefrescar::BotonRefrescar(QWidget *pagina, Accion accion, const QColor &color, QWidget *parent)
    : BotonIcono(QStringLiteral("refresh"), color, QStringLiteral("Actualizar (F5)"), 22, parent),
      accion_(std::move(accion)), atajo_(new QShortcut(QKeySequence(Qt::Key_F5), pagina))
{
    setObjectName(QStringLiteral("botonRefrescar"));
    setAccessibleName(QStringLiteral("Actualizar"));
    atajo_->setContext(Qt::WindowShortcut);
    connect(atajo_, &QShortcut::activated, this, &BotonRefrescar::refrescar);
    connect(this, &QToolButton::clicked, this, &BotonRefrescar::refrescar);
}

BotonRefrescar::~BotonRefrescar()
{
    // If the page went first, the QPointer is already null and this does nothing.
    delete atajo_; // it lives on the page, which may outlast the button
}

void BotonRefrescar::refrescar()
{
    if (ocupado_ || !accion_)
        return;
    ocupado_ = true;
    setEnabled(false);
    auto tarea = [self = QPointer<BotonRefrescar>(this), accion = accion_]() -> QCoro::Task<> {
        // Ends the busy state however the refresh ends; a failure is then logged by launch.
        struct AlTerminar
        {
            // The button may be destroyed while the action is suspended; the guard then finds
            // null.
            QPointer<BotonRefrescar> boton;
            ~AlTerminar()
            {
                if (boton)
                    boton->terminar();
            }
        } alTerminar {self};
        co_await accion();
    };
    launch(this, std::move(tarea));
}

void BotonRefrescar::terminar()
{
    // Cleared before the signal, so a slot on terminado can start another refresh.
    ocupado_ = false;
    setEnabled(true);
    Q_EMIT terminado();
}
