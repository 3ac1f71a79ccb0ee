/*
 * Decides from the authentication state whether the contract screen covers the wrapped child. A
 * watch on that state blocks or unblocks, while a timer and the return to the foreground only ask
 * for the user to be read again; what they bring back acts through the watch.
 */
#include "screens/contrato/contrato_gate.h"

#include "core/app_lifecycle.h"
#include "core/async.h"
#include "core/clock.h"
#include "providers/auth_providers.h"
#include "screens/contrato/contrato_screen.h"

ContratoGate::ContratoGate(QWidget *child, QWidget *parent)
    : GatedBox(child, parent), timer_(new Ticker(
                                       kTick, [this]() { tick(); }, this))
{
    setObjectName(QStringLiteral("contratoGate"));
    connect(&AppLifecycle::instance(), &AppLifecycle::resumed, this, &ContratoGate::consultar);
    timer_->start();

    // Without a state container nothing is watched and the gate stays open; the timer still
    // counts, and consultar() checks for a container itself.
    if (!state::Container::current())
        return;
    watch_ = state::watch(this, authControllerProvider, [this](const AuthState &s) {
        std::optional<QString> pendiente;
        if (s.hasValue() && s.value() && s.value()->hasRole(UserModel::kAdminRole))
            pendiente = s.value()->contratoPendiente;
        if (!pendiente) {
            unblock();
            return;
        }
        // The same version keeps its screen (and what the user ticked) across refreshes.
        if (ContratoScreen *shown = contratoScreen(); shown && shown->version() == *pendiente)
            return;
        // Reached with no contract screen up, or with one for another version, which the new
        // screen replaces.
        block(new ContratoScreen(*pendiente));
    });
}

ContratoGate::~ContratoGate() = default;

ContratoScreen *ContratoGate::contratoScreen() const
{
    return qobject_cast<ContratoScreen *>(blockingView());
}

void ContratoGate::tick()
{
    ++ticks_;
    // The counter is not reset, so ticks 30, 60 and 90 each trigger a read.
    if (ticks_ % kTicksPorConsulta == 0)
        consultar();
}

void ContratoGate::consultar()
{
    auto *container = state::Container::current();
    if (!container)
        return;
    const AuthState s = container->read(authControllerProvider);
    if (!s.hasValue() || !s.value())
        return;
    const auto controller = container->read(authControllerNotifierProvider);
    launch(this, [controller]() -> QCoro::Task<> { co_await controller->refrescarUsuario(); });
}
