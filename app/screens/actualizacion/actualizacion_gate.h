#pragma once
// The update gate: wraps the whole application, outside the contract gate. It asks the service
// for the application's builds at start, every 6 hours and on returns to the foreground. A newer
// build is offered in a banner under the application; a build that may no longer be used is covered
// by a blocking screen that nothing gets past (dialogs included) until a later check lifts it.

#include "core/widgets/gated_box.h"
#include "models/info_version.h"

#include <QDateTime>
#include <QPointer>

#include <memory>
#include <optional>

class ActualizacionService;
namespace state {
class Container;
}
class QLabel;
class QPushButton;
class Ticker;

class ActualizacionGate : public GatedBox
{
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kIntervalo {21600}; // 6 hours
    static constexpr qint64 kEsperaAlVolverSegundos = 3600;

    // `buildNumber` is the application's own build, compared with the service's builds. The
    // service comes from the current state container (a default one without a container). The
    // check at start goes out on the turn after the window first draws the gate.
    ActualizacionGate(int buildNumber, QWidget *child, QWidget *parent = nullptr);
    ~ActualizacionGate() override;

    int buildNumber() const { return buildNumber_; }

    EstadoActualizacion estado() const;
    // The banner of a newer build shows: the state is `disponible` and its build was not dismissed.
    bool mostrarAviso() const;
    const std::optional<InfoVersion> &ultimaRespuesta() const { return info_; }
    bool consultando() const { return consultando_; }

    // A check, unless one is under way ("Volver a verificar", the timer, a return to the foreground).
    void consultar();

    // The views, for tests: the banner and the blocking screen (null while not shown).
    QWidget *aviso() const;
    QWidget *obligatoria() const;

private:
    void alVolver();
    void abrirDescarga();
    void masTarde();
    void mostrar();
    void hacerAviso();
    const std::shared_ptr<ActualizacionService> &servicio();

    int buildNumber_;
    QPointer<state::Container> container_;
    std::shared_ptr<ActualizacionService> service_;
    std::optional<InfoVersion> info_;
    std::optional<qint64> descartada_;
    bool consultando_ = false;
    std::optional<QDateTime> ultimaConsulta_;
    Ticker *timer_;

    QWidget *aviso_ = nullptr;
    QLabel *avisoTitulo_ = nullptr;
    QLabel *avisoNotas_ = nullptr;
};
