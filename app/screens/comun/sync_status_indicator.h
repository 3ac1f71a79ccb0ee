#pragma once
// The top bar's sync status: a dot coloured by the sync state and, when operations wait to be
// sent, their number beside it; the tooltip says the state and how many wait. Its first display
// makes the sync controller, which starts synchronising. It reacts to nothing else (no click).
//
// "Sincronizado" is said only when nothing waits: with operations still to send it says
// "Sincronizando..." (the next run sends them). Operations the service refused are never sent again:
// while any is left, a state that would say "Sincronizado" says an error with their number instead.

#include "controllers/sync_controller.h"
#include "core/state/state.h"

#include <QRgb>
#include <QWidget>

class QLabel;
class ConteoObservado;

class SyncStatusIndicator : public QWidget
{
    Q_OBJECT
public:
    explicit SyncStatusIndicator(QWidget *parent = nullptr);
    ~SyncStatusIndicator() override;

    // What the indicator shows for a state and the counts of waiting and refused operations.
    struct Vista
    {
        QString texto;
        QRgb color = 0;
        QString tooltip;
        qint64 cantidad = 0; // the number beside the dot (0: none shown)
    };
    static Vista vistaDe(const SyncState &estado, qint64 pendientes, qint64 fallidas);

    const Vista &vista() const { return vista_; }

private:
    void mostrar();

    QWidget *punto_;
    QLabel *cantidad_;
    state::Watch watch_;
    std::shared_ptr<ConteoObservado> pendientes_;
    std::shared_ptr<ConteoObservado> fallidas_;
    SyncState estado_;
    Vista vista_;
};
