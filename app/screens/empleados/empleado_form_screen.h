#pragma once
// "Nuevo empleado": name, e-mail, a temporary password (hidden), the role and an optional commission.
// A save checks the form first (a message and nothing sent when it is incomplete), then creates the
// user and closes; a refusal keeps everything typed. The password is sent as typed and never logged.

#include "core/widgets/app_scaffold.h"

class AccionGuardar;
class CampoTexto;
class PrimaryButton;
class QComboBox;

class EmpleadoFormScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit EmpleadoFormScreen(QWidget *parent = nullptr);
    ~EmpleadoFormScreen() override;

    static const QString kIncompleto;

    CampoTexto *nombre() const { return nombre_; }
    CampoTexto *email() const { return email_; }
    CampoTexto *password() const { return password_; }
    QComboBox *rol() const { return rol_; }
    CampoTexto *comision() const { return comision_; }
    PrimaryButton *boton() const { return boton_; }

    void guardar();

private:
    CampoTexto *nombre_;
    CampoTexto *email_;
    CampoTexto *password_;
    QComboBox *rol_;
    CampoTexto *comision_;
    PrimaryButton *boton_;
    AccionGuardar *accionGuardar_;
};
