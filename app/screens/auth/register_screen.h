#pragma once
// The registration of a new residence: its business account and its administrator in one step,
// which signs the administrator in. Opened from the login, in the sign-in frame with the back bar and
// without the brand block. On success the home is left as the only page.

#include "controllers/auth_controller.h"
#include "core/network/validation_errors.h"
#include "core/state/state.h"
#include "core/widgets/campos.h"
#include "models/tenant_registration.h"

#include <QHash>
#include <QWidget>

#include <optional>

class AccionGuardar;
class AppTextField;
class CondicionIvaDropdown;
class ContratoCheckbox;
class PrimaryButton;
class QLabel;
class QVBoxLayout;

class RegisterScreen : public QWidget
{
    Q_OBJECT
public:
    explicit RegisterScreen(QWidget *parent = nullptr);
    ~RegisterScreen() override;

    // The field of an error key ("nombre_comercio", "titular", ..., "password_confirmation").
    AppTextField *campo(const QString &key) const { return campos_.value(key); }
    CondicionIvaDropdown *condicionIva() const { return condicion_; }
    ContratoCheckbox *contrato() const { return contrato_; }
    PrimaryButton *submitButton() const { return crear_; }
    const std::optional<ValidationErrors> &errores() const { return errores_; }

    // The registration as the form holds it now (texts trimmed but the passwords).
    TenantRegistrationData datos(CondicionIva condicion) const;

private:
    struct CampoOpciones
    {
        bool oculto = false;
        Teclado teclado = Teclado::Texto;
    };
    AppTextField *crearCampo(QVBoxLayout *column, const QString &label, const QString &key,
                             CampoOpciones opciones);
    AppTextField *crearCampo(QVBoxLayout *column, const QString &label, const QString &key)
    {
        return crearCampo(column, label, key, CampoOpciones {});
    }
    QLabel *seccion(QVBoxLayout *column, const QString &text);

    void submit();
    void onSessionState(const AuthState &s);
    void mostrarErrorContrato();

    QHash<QString, AppTextField *> campos_;
    CondicionIvaDropdown *condicion_;
    ContratoCheckbox *contrato_;
    PrimaryButton *crear_;
    AccionGuardar *mensajes_;

    std::optional<CondicionIva> condicionElegida_;
    std::optional<ValidationErrors> errores_;
    bool aceptado_ = false;
    bool mostrarErrorContrato_ = false;
    bool sessionHeard_ = false;
    state::Watch watch_;
};
