#pragma once
// Adding, editing or deleting one staff member: a centred column at most 720 wide. A save or a
// delete that the service accepts closes the page with true (AppNavigator::setResult); leaving it
// with "Volver" hands back nothing. A refused save keeps every value typed and shows the service's
// message for "nombre" under the name, or the general message above "Guardar" when no shown field
// got one. A position or an application user outside the offered lists is kept and sent back until
// another entry is chosen.

#include "core/network/validation_errors.h"
#include "core/state/state.h"
#include "core/widgets/app_scaffold.h"
#include "models/empleado_model.h"
#include "models/personal_model.h"
#include "services/personal_repository.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class AccionGuardar;
class CampoFecha;
class CampoTexto;
class PrimaryButton;
class QCheckBox;
class QComboBox;
class QLabel;
class QToolButton;

class PersonalFormScreen : public AppScaffold
{
    Q_OBJECT
public:
    explicit PersonalFormScreen(std::optional<PersonalModel> persona, QWidget *parent = nullptr);
    ~PersonalFormScreen() override;

    // The positions offered, in order; a new member starts as the first.
    static const QStringList &puestos();

    bool nuevo() const { return !persona_; }
    // The body a save sends now; none, with the salary's message shown, while the typed salary
    // cannot be read.
    std::optional<CuerpoPersonal> cuerpoActual();
    // Saves the form; on success the page closes with true as its result.
    void guardar();
    void borrarPersona();

    CampoTexto *campo(const QString &clave) const { return campos_.value(clave); }
    QComboBox *puesto() const { return puestoCombo_; }
    QComboBox *usuario() const { return usuarioCombo_; }
    CampoFecha *ingreso() const { return ingresoCampo_; }
    QCheckBox *activo() const { return activoCheck_; }
    QLabel *subtituloActivo() const { return activoSub_; }
    QLabel *antiguedad() const { return antiguedad_; }
    QToolButton *borrar() const { return borrar_; }
    PrimaryButton *boton() const { return boton_; }
    QLabel *errorNombre() const { return errorNombre_; }
    QLabel *errorSueldo() const { return errorSueldo_; }
    QLabel *errorGeneral() const { return general_; }

private:
    void armarUsuarios(const QList<EmpleadoModel> &empleados);
    void mostrarActivo();

    std::optional<PersonalModel> persona_;
    QString puesto_;
    std::optional<QDate> ingreso_;
    std::optional<QString> userId_;
    bool activo_ = true;

    QHash<QString, CampoTexto *> campos_;
    QComboBox *puestoCombo_;
    QComboBox *usuarioCombo_;
    CampoFecha *ingresoCampo_;
    QCheckBox *activoCheck_ = nullptr;
    QLabel *activoSub_ = nullptr;
    QLabel *antiguedad_ = nullptr;
    QToolButton *borrar_ = nullptr;
    PrimaryButton *boton_;
    AccionGuardar *guardar_;
    QLabel *errorNombre_;
    QLabel *errorSueldo_;
    QLabel *general_;
    state::Watch empleados_;
};
