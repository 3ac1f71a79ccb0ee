#pragma once
// The profile: the signed-in user's own name and, for the business administrator, the business's
// name and logo, the link of its Mercado Pago account, the entry to the electronic-invoice set-up
// and its fiscal printer. After every successful business change the page re-reads the signed-in
// user, whose business data the rest of the application shows.

#include "controllers/auth_controller.h"
#include "core/widgets/app_scaffold.h"

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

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

class PerfilScreen : public AppScaffold
{
    Q_OBJECT
public:
    enum class EstadoMercadoPago { desconocido, conectado, desconectado };

    explicit PerfilScreen(QWidget *parent = nullptr);
    ~PerfilScreen() override;

    // The error text of a failure for the field `campo`: for a failed request, the service's message
    // for that field, else its general message; any other failure, its own text.
    static QString _mensajeError(const std::exception_ptr &error, const QString &campo);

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
    QCoro::Task<> _consultarEstadoMercadoPago();

private:
    QFrame *_tarjeta(const QString &titulo, QWidget *contenido);
    QWidget *panelPerfil(const std::optional<UserModel> &user);
    QWidget *panelComercio(const std::optional<UserModel> &user);
    QWidget *panelMercadoPago();
    QWidget *panelArca();
    QWidget *panelImpresora(const std::optional<UserModel> &user);

    void _guardarNombreUsuario();
    void _guardarNombreComercio();
    void _cambiarLogo();
    void _guardarImpresoraFiscal();
    void _conectarMercadoPago();
    void _desconectarMercadoPago();

    void onSessionState(const AuthState &s);
    void setEstadoMercadoPago(EstadoMercadoPago estado);
    void setLogoOcupado(bool ocupado);
    void setMercadoPagoOcupado(bool ocupado);
    void mostrar(const QString &texto);
    std::optional<UserModel> usuario() const;

    bool admin_ = false;
    EstadoMercadoPago estadoMp_ = EstadoMercadoPago::desconocido;
    std::optional<QString> marca_;
    bool logoOcupado_ = false;
    bool mpOcupado_ = false;

    QVBoxLayout *columna_ = nullptr;
    QWidget *avatarUsuarioCaja_ = nullptr;
    UserAvatar *avatarUsuario_ = nullptr;
    QLabel *email_ = nullptr;
    AppTextField *nombreUsuario_ = nullptr;
    PrimaryButton *guardarUsuario_ = nullptr;

    QWidget *logo_ = nullptr;
    UserAvatar *avatarComercio_ = nullptr;
    QLabel *lapiz_ = nullptr;
    Spinner *logoSpinner_ = nullptr;
    AppTextField *nombreComercio_ = nullptr;
    PrimaryButton *guardarComercio_ = nullptr;

    QStackedWidget *mp_ = nullptr;
    QPushButton *desconectar_ = nullptr;
    PrimaryButton *conectar_ = nullptr;

    QComboBox *marcaCombo_ = nullptr;
    AppTextField *puerto_ = nullptr;
    AppTextField *baudRate_ = nullptr;
    PrimaryButton *guardarImpresora_ = nullptr;

    // What the avatars show (name and picture address).
    std::pair<QString, std::optional<QString>> avatarUsuarioDe_;
    std::pair<QString, std::optional<QString>> avatarComercioDe_;

    state::Watch sesion_;
};
