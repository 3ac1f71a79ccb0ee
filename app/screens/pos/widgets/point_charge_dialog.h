#pragma once
// "Cobrar con Point": charges the amount of a card sale on a Point terminal of the linked Mercado
// Pago account before the sale is registered. It finds a terminal (asks which one when there are
// several, offers the integrated mode when none can take charges), opens a payment intent on it,
// asks for its state every 2 s on the application clock (one query at a time) and closes with the
// outcome:
//  - the payment intent's id: the charge was approved (shown as "¡Pago aprobado!" for 600 ms);
//  - "manual": the user chose "Registrar sin Point" after an error;
//  - none: closed, or the charge was cancelled and found failed.
// 90 s after the intent was opened (the 45th tick) it cancels the intent and asks its state once
// more; a charge that may still be open ends on a warning, never silently.
//
// The person can always leave. Escape and the window's close button do what the dialog's own closing
// button does: "Cancelar" while waiting for the card runs the cancel and its check in the dialog when
// the intent is open (the page says "Cancelando el cobro en el Point..." and the button turns into
// "Cerrar"); leaves at once while the intent is still being opened or the check still runs; nothing
// while approved (it closes by itself); "Cerrar" elsewhere. Nothing a request answers after the
// dialog closed changes it.
//
// Leaving while a charge may have been made (its intent being opened, open, or being checked) does
// not drop it: the charge is looked up after the dialog is gone, as the check does when a reply is
// lost. The intent's answer is awaited, the intent cancelled and its state asked once (the check
// already running is awaited instead). pedir() ends only then: with the intent's id when the card was
// charged after all (the sale goes on as when approved here), with none otherwise; when the state
// cannot be known, the window says so, so that nobody charges the card again blindly. While such a
// look-up runs, pedir() over the same window opens no second charge: it says so and gives none.

#include "core/widgets/dialogo.h"
#include "core/widgets/modelo_lista.h"
#include "models/mercado_pago_model.h"

#include <QPointer>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class MercadoPagoRepository;
class QLabel;
class QPushButton;
class QStackedLayout;
class Ticker;
class VistaLista;
namespace state {
class Container;
}

class PointChargeDialog : public MarcoDialogo
{
    Q_OBJECT
public:
    // The repository comes from `contenedor` (the current container when none).
    explicit PointChargeDialog(qint64 montoCentavos, state::Container *contenedor = nullptr,
                               QWidget *parent = nullptr);
    ~PointChargeDialog() override;

    // Shown window-modal over `parent`'s window, a click outside does not close it; its result.
    static QCoro::Task<std::optional<QString>> pedir(QWidget *parent, qint64 montoCentavos,
                                                     state::Container *contenedor = nullptr);

    std::optional<QString> resultado() const { return resultado_; }
    // The stage as "_Etapa.esperandoPago", for debug lines.
    QString etapa() const;
    bool cerrado() const { return cerrado_; }

    // The text of the stage shown (the waiting, approval, activation or error text).
    QString texto() const;
    QPushButton *botonCerrar() const { return cerrar_; }
    QPushButton *botonActivar() const { return activar_; }
    QPushButton *botonRegistrar() const { return registrar_; }
    VistaLista *terminales() const { return terminales_; }

    // Escape and the window's close button: the closing button's action, nothing while approved.
    void reject() override;
    // However the dialog ends (its own actions, a gate that closes every dialog), it stops polling
    // and nothing answered afterwards changes it; a charge that may have been made is looked up.
    void done(int resultado) override;

    // What is known of the charge, shared with the look-up that outlives the dialog.
    struct Seguimiento;

private:
    enum class Etapa { cargandoDispositivos, eligiendoDispositivo, activandoModo, esperandoPago, aprobado, error };
    static QString textoDe(Etapa etapa);

    std::shared_ptr<MercadoPagoRepository> repo() const;
    bool sigue() const { return !cerrado_; }
    void ponerEtapa(Etapa etapa);
    void mostrarError(const QString &texto);
    void actualizarAcciones();
    void cerrarCon(std::optional<QString> resultado);

    void cargarDispositivos();
    void iniciarCobro(const PointDeviceModel &terminal);
    void alTick();
    void cerrarAprobado(const QString &paymentIntentId);
    void cancelar();
    void cancelarYVerificar();
    void activarModoIntegrado();

    qint64 monto_;
    QPointer<state::Container> contenedor_;
    Etapa etapa_ = Etapa::cargandoDispositivos;
    QList<PointDeviceModel> noIntegrados_;
    bool activando_ = false;
    std::optional<QString> error_;
    Ticker *ticker_;
    std::optional<QString> terminalId_;
    std::optional<QString> paymentIntentId_;
    bool cancelando_ = false;
    bool consultando_ = false;
    // The cancel check found the charge failed: leaving has nothing to look up.
    bool descartado_ = false;
    int ticks_ = 0;
    bool cerrado_ = false;
    std::optional<QString> resultado_;
    std::shared_ptr<Seguimiento> seguimiento_;

    QStackedLayout *paginas_;
    ModeloLista<PointDeviceModel> *modeloTerminales_;
    VistaLista *terminales_;
    QLabel *textoActivar_;
    QLabel *textoError_;
    QLabel *textoEsperando_;
    QLabel *textoAprobado_;
    QPushButton *activar_;
    QPushButton *registrar_;
    QPushButton *cerrar_;
};
