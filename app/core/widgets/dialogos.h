#pragma once
// What the sale, customer and cash dialogs share: the title, the row of actions (a text "Cancelar"
// and the confirming button, the dialog's default: Enter in a field confirms, Esc cancels) and
// awaiting the dialog.

#include "core/widgets/dialogo.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class TimerHandle;
class QLabel;
class QPushButton;

namespace dialogos {

// The window of `parent` (the dialog's owner), or none.
QWidget *ventana(QWidget *parent);
QLabel *titulo(const QString &texto, QWidget *parent);
// Adds "Cancelar" (rejects) and the confirming button to `layout`; returns the confirming button,
// the dialog's default one: Enter in a field presses it (while it is enabled), as in every dialog.
QPushButton *acciones(QDialog *dialogo, QBoxLayout *layout, const QString &confirmar,
                      std::function<void()> alConfirmar);

// Shows `dialogo` window-modal with the focus on its focus proxy and waits for it to finish; its
// resultado() when it was accepted, none otherwise. The dialog is deleted afterwards.
template<typename D, typename R>
QCoro::Task<std::optional<R>> esperar(D *dialogo)
{
    QPointer<D> d(dialogo);
    co_await abrirDialogo(d);
    if (!d)
        co_return std::nullopt;
    std::optional<R> r = d->result() == QDialog::Accepted ? d->resultado() : std::nullopt;
    d->deleteLater();
    co_return r;
}

// The pause of a search field: every change of the text restarts it; a blank text cancels it and
// runs `alVaciar` at once; when a pause ends, `buscar` runs with the text as typed (launched on
// `contexto`, its failure logged). The pending pause goes with the object or with cancelar().
class PausaBusqueda
{
public:
    explicit PausaBusqueda(std::chrono::milliseconds pausa);
    ~PausaBusqueda();
    void cambio(QObject *contexto, const QString &texto, const std::function<void()> &alVaciar,
                std::function<QCoro::Task<>(QString)> buscar);
    void cancelar();

private:
    std::chrono::milliseconds pausa_;
    std::unique_ptr<TimerHandle> pendiente_;
};

} // namespace dialogos
