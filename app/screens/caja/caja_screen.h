#pragma once
// The cash register of this device: whether it is open, its running summary, and opening it,
// recording a cash movement and closing it, each through its dialog (widgets/caja_dialogs.h). The
// buttons follow the signed-in user's permissions ("abrir_caja" opens; "actualizar_caja" records and
// closes); administrators also reach the devices list. While an operation runs its buttons are
// disabled; a refused one shows the service's general message and leaves the register as it was.

#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "core/widgets/tarjeta.h"
#include "models/caja_model.h"
#include "models/user_model.h"

#include <QColor>
#include <QPointer>
#include <QStringList>

#include <optional>

class QLabel;
class QPushButton;
class QWidget;
class VistaAsincrona;

// One register of the history: "Abierta" or "Cerrada — dd/MM/yyyy HH:mm", the counter, the user and
// the initial amount, and the difference (or a green dot while open).
struct CajaHistorialItem
{
    static DatosTarjeta tarjeta(const CajaModel &caja);
    // "$-12.50" in the tone of the difference: green for none or 0, red below, amber above.
    static QColor colorDiferencia(std::optional<qint64> diferencia);
};

class CajaScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit CajaScreen(QWidget *parent = nullptr);

    // What the closing result shows for a closed register.
    struct ResultadoCierre
    {
        QString titulo;
        QStringList lineas;
        QString diferencia; // the bold line; empty for a register closed offline
        QColor color;
    };
    static ResultadoCierre resultadoCierre(const CajaModel &caja);

    bool ocupado() const { return ocupado_; }
    VistaAsincrona *vista() const { return vista_; }

private:
    void dibujar(const std::optional<CajaModel> &caja);
    void aplicarPermisos(const std::optional<UserModel> &usuario);
    void ponerOcupado(bool ocupado);
    void abrirCaja();
    void registrarMovimiento();
    void cerrarCaja();
    void mostrarError();
    // Shows a dialog and, with its result, runs `accion` on this device's register with the busy
    // flag set; a failure shows its message. Nothing once the page has gone.
    template<typename R, typename Dialogo, typename Accion>
    void operar(Dialogo dialogo, Accion accion);
    void mostrarResultadoCierre(const CajaModel &caja);
    void abrirPagina(const QString &pantalla);

    VistaAsincrona *vista_;
    QWidget *abierta_;
    QWidget *sinCaja_;
    QWidget *avisoOffline_;
    QLabel *tituloResumen_;
    QWidget *filasResumen_;
    QLabel *sinResumen_;
    QList<QLabel *> montos_;
    QPushButton *movimiento_;
    QPushButton *cerrar_;
    QPushButton *abrir_;
    QWidget *dispositivos_;
    QPointer<state::Container> contenedor_;
    std::optional<CajaModel> caja_;
    bool puedeAbrir_ = false;
    bool puedeActualizar_ = false;
    bool ocupado_ = false;
    state::Watch sesion_;
};
