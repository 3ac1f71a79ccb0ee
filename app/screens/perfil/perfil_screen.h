#pragma once
// The profile: the signed-in user's own name and, for the business administrator, the business's
// name and logo, the link of its Mercado Pago account, the entry to the electronic-invoice set-up
// and its fiscal printer. Every save runs on AccionGuardar, and the link's state is a read shown by a
// VistaAsincrona; after a successful business change the page re-reads the signed-in user, whose
// business data the rest of the application shows.

#include "controllers/auth_controller.h"
#include "core/widgets/app_scaffold.h"

#include <QCoro/QCoroFwd>

#include <optional>

class AccionGuardar;
class AppTextField;
class PrimaryButton;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;
class Spinner;
class UserAvatar;
class VistaAsincrona;

class PerfilScreen : public AppScaffold
{
    Q_OBJECT
public:
    enum class EstadoMercadoPago { desconocido, conectado, desconectado };

    explicit PerfilScreen(QWidget *parent = nullptr);
    ~PerfilScreen() override;

    bool esAdministrador() const { return admin_; }
    EstadoMercadoPago estadoMercadoPago() const { return estadoMp_; }
    std::optional<QString> marcaImpresora() const { return marca_; }

    // The panels' pieces, for tests.
    AppTextField *nombreUsuarioField() const { return nombreUsuario_; }
    AppTextField *nombreComercioField() const { return nombreComercio_; }
    AppTextField *puertoField() const { return puerto_; }
    AppTextField *baudRateField() const { return baudRate_; }
    QComboBox *marcaCombo() const { return marcaCombo_; }
    QWidget *logoButton() const { return logo_; }
    QList<QFrame *> tarjetas() const;

    // Re-reads the link's state (the page's refresh); it ends when the answer came.
    QCoro::Task<void> consultarEstadoMercadoPago();

private:
    QFrame *tarjeta(const QString &titulo, QWidget *contenido);
    QWidget *panelPerfil(const std::optional<UserModel> &user);
    QWidget *panelComercio(const std::optional<UserModel> &user);
    QWidget *panelMercadoPago();
    QWidget *panelArca();
    QWidget *panelImpresora(const std::optional<UserModel> &user);

    void guardarNombreUsuario();
    void guardarNombreComercio();
    void cambiarLogo();
    void guardarImpresoraFiscal();
    void conectarMercadoPago();
    void desconectarMercadoPago();

    void onSessionState(const AuthState &s);
    void setEstadoMercadoPago(EstadoMercadoPago estado);
    void setLogoOcupado(bool ocupado);
    void setMercadoPagoOcupado(bool ocupado);
    std::optional<UserModel> usuario() const;

    bool admin_ = false;
    EstadoMercadoPago estadoMp_ = EstadoMercadoPago::desconocido;
    std::optional<QString> marca_;

    QVBoxLayout *columna_ = nullptr;
    UserAvatar *avatarUsuario_ = nullptr;
    QLabel *email_ = nullptr;
    AppTextField *nombreUsuario_ = nullptr;
    QWidget *logo_ = nullptr;
    UserAvatar *avatarComercio_ = nullptr;
    QLabel *lapiz_ = nullptr;
    Spinner *logoSpinner_ = nullptr;
    AppTextField *nombreComercio_ = nullptr;
    QStackedWidget *mp_ = nullptr;
    VistaAsincrona *vistaMp_ = nullptr;
    QPushButton *desconectar_ = nullptr;
    PrimaryButton *conectar_ = nullptr;
    QComboBox *marcaCombo_ = nullptr;
    AppTextField *puerto_ = nullptr;
    AppTextField *baudRate_ = nullptr;

    AccionGuardar *guardarUsuario_ = nullptr;
    AccionGuardar *guardarComercio_ = nullptr;
    AccionGuardar *guardarLogo_ = nullptr;
    AccionGuardar *guardarImpresora_ = nullptr;
    AccionGuardar *conectarMp_ = nullptr;
    AccionGuardar *desconectarMp_ = nullptr;

    state::Watch sesion_;
};
