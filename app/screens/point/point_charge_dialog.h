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
// Escape and the window's close button do what the dialog's own closing button does: "Cancelar"
// while waiting for the card (the cancel and its check, so an intent that can still be approved is
// never dropped), nothing while approved, "Cerrar" elsewhere. Nothing a request answers after the
// dialog closed changes it.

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

    // Escape and the window's close button: the closing button's action (inert while disabled),
    // nothing while approved.
    void reject() override;
    // However the dialog ends (its own actions, a gate that closes every dialog), it stops polling
    // and nothing answered afterwards changes it.
    void done(int resultado) override;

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
    int ticks_ = 0;
    bool cerrado_ = false;
    std::optional<QString> resultado_;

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
