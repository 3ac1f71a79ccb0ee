#pragma once
// The desktop's "pull to refresh": a refresh button and the F5 key over one page. Pressing either
// runs the page's refresh; while it runs the button is disabled and further presses do nothing.

#include "core/widgets/boton_icono.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>

class QShortcut;

class BotonRefrescar : public BotonIcono
{
    Q_OBJECT
public:
    using Accion = std::function<QCoro::Task<>()>;

    // F5 works while `pagina` is shown in the active window.
    BotonRefrescar(QWidget *pagina, Accion accion, const QColor &color, QWidget *parent = nullptr);
    ~BotonRefrescar() override;

    bool ocupado() const { return ocupado_; }
    // Runs the refresh unless one is running.
    void refrescar();

Q_SIGNALS:
    // The refresh has ended (well or not).
    void terminado();

private:
    void terminar();

    Accion accion_;
    QPointer<QShortcut> atajo_;
    bool ocupado_ = false;
};
