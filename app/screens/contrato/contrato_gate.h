#pragma once
// The contract gate: wraps the navigator, inside the update gate. When the signed-in user is the
// business administrator and the user record carries a contract version still to accept, it lays
// the contract screen over the whole application, which stays inert until the version is accepted
// or the user signs out. It also keeps the user record current: every 30 minutes (30 ticks of a
// 60-second timer) and on every return to the foreground it re-reads the user.

#include "core/state/state.h"
#include "core/widgets/gated_box.h"

#include <QPointer>

class ContratoScreen;
class Ticker;

class ContratoGate : public GatedBox
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kTick {60};
    static constexpr int kTicksPorConsulta = 30;

    explicit ContratoGate(QWidget *child, QWidget *parent = nullptr);
    ~ContratoGate() override;

    int ticks() const { return ticks_; }
    // The contract screen shown now, or null.
    ContratoScreen *contratoScreen() const;

private:
    // Re-reads the signed-in user (not awaited); nothing without a user.
    void consultar();
    void tick();

    state::Watch watch_;
    Ticker *timer_;
    int ticks_ = 0;
};
